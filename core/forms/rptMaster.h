#pragma once
// The report preview: the lines of a run on the screen in a fixed-pitch list, the printers,
// "Condense Print?", a print button that runs the same report object again on the printer, and
// for the reports that allow it, a double-click that opens the record behind a line and then
// refreshes the report in place. The printer and condense choice are kept per report name.
#include "core/clsReport.h"
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class rptMaster : public QWidget, public ReportPreview {
    Q_OBJECT
public:
    // The edit windows a double-click opens, by the report whose line it was.
    enum class DrillDown {
        StagingRow,   // "TransEditList": the key is the staging row's IndexNumber
        Invoice,      // "InvoiceSelectionList": the key is the InvoiceKey
        Check,        // "CheckRegister": the key is the check key text ("000123(*001/0002*)")
    };
    // Opens the record behind the key modally and returns when the window has closed; false
    // when there is no such record (for an invoice the preview then shows "Invalid Invoice.").
    using DrillDownHandler = std::function<bool(const QVariant& key)>;
    static void setDrillDownHandler(DrillDown kind, DrillDownHandler handler);

    // Makes the engine show its runs in rptMaster and its please-wait window as frmMessage.
    // showChild places a new preview (the main window puts it into its workspace, maximized);
    // without it the preview shows as a maximized window of its own.
    static void installReportWindows(std::function<void(QWidget*)> showChild = {});

    explicit rptMaster(QWidget* parent = nullptr);
    ~rptMaster() override;

    // Set by the run's clsReport on its first Send.
    std::shared_ptr<ReportObject> rptObject;
    std::shared_ptr<clsReport> ctlObject;

    // ReportPreview
    void attach(std::shared_ptr<ReportObject> object, std::shared_ptr<clsReport> report) override;
    void addLine(const QString& line, const QVariant& key) override;
    void setCaption(const QString& caption) override;
    void setActivateList(bool on) override;
    void setListFontName(const QString& name) override;
    void setListFontSize(double points) override;
    void setListFontBold(bool bold) override;
    void setListFontUnderline(bool underline) override;
    void unload() override;
    bool alive() const override { return !m_closing; }

    // Each time the window becomes the active one: the printers and the saved choices.
    void Form_Activate();
    // 0 print, 1 CLOSE, 2 smaller list font, 3 larger list font.
    void Cmd_Click(int index);
    void lstView_DblClick();

    QListWidget* lstView = nullptr;
    QComboBox* lstPrinters = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* lblEdit = nullptr;
    std::array<QPushButton*, 4> Cmd{};

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Unload();
    void rerunInPlace(int row);
    void changeListFontSize(double delta);

    bool m_closing = false;
    bool m_shown = false;
};
