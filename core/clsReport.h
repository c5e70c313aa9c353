#pragma once
// The report engine: one clsReport per run writes a report's lines either into the preview
// window (Target 0) or onto the printer (Target 1), and keeps the fonts, page length, new pages
// and the end of the document. Lines are built in one 256-character buffer by Send.
//
// The engine shows its windows through hooks (ReportWindows) that the program fills with
// rptMaster and frmMessage (rptMaster::installReportWindows) and tests with recording ones, so
// it runs headless. captureText(true) sends every line into capturedText() instead of a window
// or the printer, exactly as it would have gone there.
#include "core/ReportObject.h"
#include "platform/Currency.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class clsReport;

namespace report_items {
// A Send item: texts, numbers, money and dates.
inline QVariant item(const QVariant& v) { return v; }
inline QVariant item(const QString& s) { return s; }
inline QVariant item(const char* s) { return QString::fromUtf8(s); }
inline QVariant item(QChar c) { return QString(c); }
inline QVariant item(const QDate& d) { return d; }
inline QVariant item(Currency c) { return QVariant::fromValue(c); }
template <class T>
    requires std::is_arithmetic_v<T>
QVariant item(T v) { return QVariant::fromValue(v); }
}  // namespace report_items

// What the engine needs of the window that shows a run on the screen.
class ReportPreview {
public:
    ReportPreview() : m_life(std::make_shared<bool>(true)) {}
    virtual ~ReportPreview() { *m_life = false; }
    ReportPreview(const ReportPreview&) = delete;
    ReportPreview& operator=(const ReportPreview&) = delete;
    // Lets the engine notice a preview that has been destroyed.
    std::shared_ptr<const bool> lifeToken() const { return m_life; }

    // First Send of the run: the preview keeps both for re-runs (print, refresh after an edit).
    virtual void attach(std::shared_ptr<ReportObject> rptObject, std::shared_ptr<clsReport> ctlObject) = 0;
    // One finished line (256 characters) and the key of the record behind it (may be null).
    virtual void addLine(const QString& line, const QVariant& key) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setActivateList(bool on) = 0;
    virtual void setListFontName(const QString& name) = 0;
    virtual void setListFontSize(double points) = 0;
    virtual void setListFontBold(bool bold) = 0;
    virtual void setListFontUnderline(bool underline) = 0;
    // The run's clsReport is released: the window goes (nothing when it is already closing).
    virtual void unload() = 0;
    // False once the window is closing or gone; the engine then writes nowhere.
    virtual bool alive() const { return true; }

private:
    std::shared_ptr<bool> m_life;
};

struct ReportWindows {
    // A new preview, already shown; the preview owns itself. Null: runs on the screen show nothing.
    std::function<ReportPreview*()> createPreview;
    std::function<void(const QString& caption)> showPleaseWait;
    std::function<void()> unloadPleaseWait;
};

// What the engine passes over so that a report can go on: a line the preview could not take, a
// font or page-length change that failed, a window that would not close. Each is counted (and
// written to the program's warnings), never swallowed unseen.
enum class ReportDrop { Line, Font, Window };

// The printer and condense choice of the batch-reporting window while a batch list prints.
struct BatchPrinterChoice {
    bool usePerReportSettings = false;   // "Use default printer settings for each report"
    QString printerName;                 // the printer list's text
    bool condense = false;               // "Condense Print"
};

class clsReport : public std::enable_shared_from_this<clsReport> {
public:
    static constexpr int BufferWidth = 256;
    static constexpr qint16 PreviewTarget = 0;
    static constexpr qint16 PrinterTarget = 1;
    // A page break in capturedText() of a printer run.
    static inline const QString PageBreak = QStringLiteral("\f");
    static inline const QString PleaseWaitCaption = QStringLiteral("Processing Report . . .");
    // A long run says how far it got every so many pages.
    static constexpr int ProgressPages = 20;
    static inline const QString SettingsApp = QStringLiteral("Tavrel");

    // A run that a preview may hand back for re-runs is made with std::make_shared.
    static std::shared_ptr<clsReport> create() { return std::make_shared<clsReport>(); }
    clsReport();
    ~clsReport();
    clsReport(const clsReport&) = delete;
    clsReport& operator=(const clsReport&) = delete;

    bool Batch() const { return m_batch; }
    // Takes the printer and condense choice (batchChoice) for ReportName; set ReportName first.
    void setBatch(bool batch);

    bool ActivateList() const { return m_activateList; }
    void setActivateList(bool on);

    bool CondensePrint() const { return m_condense; }
    void setCondensePrint(bool on);

    std::shared_ptr<ReportObject> rptObject() const { return m_rptObject.lock(); }
    // The engine keeps no ownership of the object: its run (or the preview) does.
    void setRptObject(const std::shared_ptr<ReportObject>& object);
    void dropRptObject() { m_rptObject.reset(); }

    qint16 Target() const { return m_target; }
    void setTarget(qint16 target);

    qint16 PageSize() const { return m_pageSize; }
    void setPageSize(qint16 lines) { m_pageSize = lines; }

    QString ReportName() const { return m_reportName; }
    void setReportName(const QString& name);

    QString Device() const { return m_device; }
    // Makes the named installed printer current for this run (and the rest of the program).
    void setDevice(const QString& deviceName);

    void FontName(const QString& name);
    void FontSize(double points);
    void FontBold(bool bold);
    void FontUnderline(bool underline);

    void NewPage();
    void EndDoc();
    // A run that failed: its printer document is abandoned, so nothing half-printed goes out and
    // the next run starts a fresh document.
    void AbandonDoc();

    // One line or part of one: texts, numbers and dates; "tab(n)" moves to column n; a line
    // whose text ends with ";" stays open for the next Send.
    void SendItems(const QVariantList& items, const QVariant& key = QVariant());
    template <class... Items>
    void Send(const Items&... items) { SendItems(QVariantList{report_items::item(items)...}); }
    // One text alone, as the above sends it, without making an item list for it.
    void Send(const QString& text);
    // The same, with the key of the record behind the line, for the preview's drill-down.
    template <class... Items>
    void SendKeyed(const QVariant& key, const Items&... items)
    {
        SendItems(QVariantList{report_items::item(items)...}, key);
    }

    // Text of a Send item, as it goes into the buffer.
    static QString itemText(const QVariant& item);

    // Tests and tools: lines go into capturedText() (trailing blanks dropped; PageBreak for a
    // printer page break), nowhere else. Set it before Target.
    void captureText(bool on) { m_capture = on; }
    const QStringList& capturedText() const { return m_captured; }
    // One per captured line, invalid where the line had no key.
    const QList<QVariant>& capturedKeys() const;
    ReportPreview* preview() const;

    static void installWindows(ReportWindows windows);
    static const ReportWindows& windows();
    static void setBatchChoice(const BatchPrinterChoice& choice);
    static const BatchPrinterChoice& batchChoice();

    // Counts what the engine passed over (see ReportDrop), with what happened.
    static void noteDrop(ReportDrop kind, const QString& what);
    static int dropCount(ReportDrop kind);
    static void resetDropCounts();

private:
    void SetPageSize();
    void applyPrinterFont();
    // The line's first `shown` characters are what it shows; the rest are blanks.
    void emitLine(const QString& line, qsizetype shown, const QVariant& key);
    void resetLine();
    void blankBuffer();
    void startSend(const QVariant& key);
    void putText(const QString& text);
    void finishSend();
    bool toPrinter() const { return m_target == PrinterTarget; }

    bool m_batch = false;
    bool m_activateList = false;
    bool m_condense = false;
    std::weak_ptr<ReportObject> m_rptObject;
    qint16 m_target = PreviewTarget;
    qint16 m_pageSize = 66;
    QString m_reportName;
    QString m_device;

    // The printer font of this run; applied to the shared printer whenever the run prints.
    QString m_printerFontName = QStringLiteral("Courier New");
    double m_printerFontSize = 12.0;
    QString m_requestedFontName = QStringLiteral("Courier New");
    double m_requestedFontSize = 12.0;
    bool m_printerBold = false;
    bool m_printerUnderline = false;

    bool previewUsable() const;

    ReportPreview* m_preview = nullptr;
    std::shared_ptr<const bool> m_previewLife;
    bool m_docOpen = false;
    int m_pages = 1;                     // the page the run is on, for the progress caption

    QString m_buffer;
    qsizetype m_used = 0;                // m_buffer is blank from here on
    int m_column = 1;
    QVariant m_lineKey;
    bool m_firstSend = true;

    bool m_capture = false;
    QStringList m_captured;
    // Only the lines that have a key keep one: most have none, and a long run captures thousands.
    std::vector<std::pair<qsizetype, QVariant>> m_keyedLines;
    mutable QList<QVariant> m_capturedKeys;   // made from them when asked for
};

// Runs one start of a report at the run's edge: an entry method from a menu, print_report from
// the preview, a reopened option dialog. An error raised while the report is built (the
// printer's included) is reported through the message routine (flags 16, title the report
// name), the please-wait window is closed and the printer document of `report`, when given, is
// abandoned. False when an error was reported.
bool RunReport(const std::function<void()>& start, clsReport* report = nullptr,
               const QString& title = QString());
// True while RunReport is running a start (reopened dialogs wait for it).
bool reportRunning();

// A preview that records instead of showing: for the tests of report objects. It lives until
// the test drops it, so its lines can be read after the run has ended.
class RecordingPreview : public ReportPreview {
public:
    void attach(std::shared_ptr<ReportObject> object, std::shared_ptr<clsReport> report) override
    {
        rptObject = std::move(object);
        ctlObject = std::move(report);
    }
    void addLine(const QString& line, const QVariant& key) override
    {
        lines.append(line);
        keys.append(key);
    }
    void setCaption(const QString& text) override { caption = text; }
    void setActivateList(bool on) override { activateList = on; }
    void setListFontName(const QString& name) override { fontName = name; }
    void setListFontSize(double points) override { fontSize = points; }
    void setListFontBold(bool on) override { bold = on; }
    void setListFontUnderline(bool on) override { underline = on; }
    void unload() override
    {
        unloaded = true;
        rptObject.reset();
        ctlObject.reset();
    }
    bool alive() const override { return !unloaded; }

    // The lines with their trailing blanks dropped.
    QStringList text() const;
    // Closing the window: drops both references as the preview does.
    void close();

    std::shared_ptr<ReportObject> rptObject;
    std::shared_ptr<clsReport> ctlObject;
    QStringList lines;
    QList<QVariant> keys;
    QString caption;
    bool activateList = false;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool underline = false;
    bool unloaded = false;
};

// Installs recording windows for a test's scope and puts the previous ones back.
class RecordingReportWindows {
public:
    RecordingReportWindows();
    ~RecordingReportWindows();
    RecordingReportWindows(const RecordingReportWindows&) = delete;
    RecordingReportWindows& operator=(const RecordingReportWindows&) = delete;

    std::vector<std::unique_ptr<RecordingPreview>> previews;   // in the order they were made
    QStringList pleaseWaitShown;
    int pleaseWaitUnloads = 0;
    bool pleaseWaitVisible = false;

private:
    ReportWindows m_previous;
};
