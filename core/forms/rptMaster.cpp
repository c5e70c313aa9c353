/*
 * Shows a report's lines in a list and runs the same report object again, either to a printer or
 * back into the list. installReportWindows gives the engine a factory for previews; a run hands
 * over its two objects through attach and its lines through addLine. A double-click picks a
 * handler by report name, opens the record through it and refreshes the list with rerunInPlace.
 * Closing saves the printer and condense choices under the window caption, then lets go of the
 * report object and the clsReport, in that order. From then on alive() is false and unload() does
 * nothing.
 */
#include "core/forms/rptMaster.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/frmMessage.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <map>

namespace {
std::map<rptMaster::DrillDown, rptMaster::DrillDownHandler>& handlers()
{
    // The map is built on first use, so a handler can be registered whatever the order in which
    // static objects are set up.
    static std::map<rptMaster::DrillDown, rptMaster::DrillDownHandler> map;
    return map;
}

const rptMaster::DrillDownHandler* handlerFor(rptMaster::DrillDown kind)
{
    // An empty std::function counts as no handler, because calling one throws
    // std::bad_function_call.
    const auto it = handlers().find(kind);
    return (it != handlers().end() && it->second) ? &it->second : nullptr;
}

constexpr int KeyRole = Qt::UserRole + 1;
const QString PrintersSection = QStringLiteral("Printers");
const QString FontsSection = QStringLiteral("Fonts");
}  // namespace

void rptMaster::setDrillDownHandler(DrillDown kind, DrillDownHandler handler)
{
    // A later call for the same kind replaces the handler, and an empty one turns that kind off.
    handlers()[kind] = std::move(handler);
}

void rptMaster::installReportWindows(std::function<void(QWidget*)> showChild)
{
    ReportWindows windows;
    // showChild is captured by value since the lambda outlives this call. The preview is created
    // without a parent and deletes itself on close, so the returned pointer does not own it.
    windows.createPreview = [showChild]() -> ReportPreview* {
        auto* preview = new rptMaster();
        if (showChild) showChild(preview);
        else preview->showMaximized();
        return preview;
    };
    windows.showPleaseWait = [](const QString& caption) { frmMessage::ShowMessage(caption); };
    windows.unloadPleaseWait = [] { frmMessage::UnloadMessage(); };
    clsReport::installWindows(std::move(windows));
}

rptMaster::rptMaster(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rptMaster"));
    setAttribute(Qt::WA_DeleteOnClose);

    lstView = new QListWidget(this);
    lstView->setObjectName(QStringLiteral("lstView"));
    // One height for all lines spares the list from measuring the items of a long report one by
    // one.
    lstView->setUniformItemSizes(true);
    lstView->setSelectionMode(QAbstractItemView::SingleSelection);
    lstView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont listFont(QStringLiteral("Courier New"));
    listFont.setStyleHint(QFont::TypeWriter);
    listFont.setPointSizeF(10);
    lstView->setFont(listFont);

    lstPrinters = new QComboBox(this);
    lstPrinters->setObjectName(QStringLiteral("lstPrinters"));
    lstPrinters->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    Check1 = new QCheckBox(QStringLiteral("Condense Print?"), this);
    Check1->setObjectName(QStringLiteral("Check1"));

    lblEdit = new QLabel(QStringLiteral("DOUBLE-CLICK A LINE TO EDIT"), this);
    lblEdit->setObjectName(QStringLiteral("lblEdit"));
    lblEdit->setVisible(false);

    const QString texts[4] = {QString(), QStringLiteral("CLOSE"), QStringLiteral("A"), QStringLiteral("A")};
    for (int i = 0; i < 4; ++i) {
        Cmd[i] = new QPushButton(texts[i], this);
        Cmd[i]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        connect(Cmd[i], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    const QIcon printIcon = QIcon::fromTheme(QStringLiteral("document-print"));
    // Cmd[0] starts without a text, so a theme that lacks the icon needs the word instead.
    if (printIcon.isNull()) Cmd[0]->setText(QStringLiteral("PRINT"));
    else Cmd[0]->setIcon(printIcon);
    Cmd[0]->setToolTip(QStringLiteral("Print"));
    QFont small = Cmd[2]->font();
    small.setPointSizeF(7);
    Cmd[2]->setFont(small);
    QFont large = Cmd[3]->font();
    large.setPointSizeF(14);
    Cmd[3]->setFont(large);

    // Enter prints (the default button); Esc presses the larger-font button, the cancel button.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are separate Qt keys. The context limits the shortcut to
        // focus inside this preview, so several previews in one main window do not claim the key
        // together.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { Cmd[0]->click(); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { Cmd[3]->click(); });

    connect(lstView, &QListWidget::itemDoubleClicked, this, [this] { lstView_DblClick(); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : Cmd) buttons->addWidget(b);
    buttons->addWidget(lstPrinters);
    buttons->addWidget(lblEdit);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(lstView, 1);
    layout->addLayout(buttons);
    layout->addWidget(Check1);
}

rptMaster::~rptMaster()
{
    // Destroyed without a close (the workspace went first): the run still ends here.
    m_closing = true;
    // After an ordinary close both pointers are already null and nothing is left to release.
    // Otherwise the clsReport is told to drop the report object before the preview does so, as in
    // Form_Unload.
    if (ctlObject) ctlObject->dropRptObject();
    rptObject.reset();
    // Moving the pointer out first leaves ctlObject null while the clsReport is being released, so
    // code called back from there finds no report here.
    std::shared_ptr<clsReport> last = std::move(ctlObject);
    last.reset();
}

void rptMaster::attach(std::shared_ptr<ReportObject> object, std::shared_ptr<clsReport> report)
{
    rptObject = std::move(object);
    ctlObject = std::move(report);
}

void rptMaster::addLine(const QString& line, const QVariant& key)
{
    auto* item = new QListWidgetItem(line);
    // A line without a key leaves the role unset; lstView_DblClick then reads a null QVariant and
    // takes the line for one with no record behind it.
    if (!key.isNull()) item->setData(KeyRole, key);
    lstView->addItem(item);
}

// The caption doubles as the settings key, so it has to be in place before Form_Activate runs for
// the saved choices to be found.
void rptMaster::setCaption(const QString& caption) { setWindowTitle(caption); }
void rptMaster::setActivateList(bool on) { lblEdit->setVisible(on); }

void rptMaster::setListFontName(const QString& name)
{
    QFont f = lstView->font();
    f.setFamily(name);
    lstView->setFont(f);
}

void rptMaster::setListFontSize(double points)
{
    // QFont needs a size above zero; other values leave the current size alone.
    if (points <= 0) return;
    QFont f = lstView->font();
    f.setPointSizeF(points);
    lstView->setFont(f);
}

void rptMaster::setListFontBold(bool bold)
{
    QFont f = lstView->font();
    f.setBold(bold);
    lstView->setFont(f);
}

void rptMaster::setListFontUnderline(bool underline)
{
    QFont f = lstView->font();
    f.setUnderline(underline);
    lstView->setFont(f);
}

void rptMaster::unload()
{
    if (m_closing) return;
    // In a workspace the frame is closed, and QMdiSubWindow passes the close on to this widget, so
    // both branches lead to closeEvent.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

bool rptMaster::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

void rptMaster::Form_Activate()
{
    const Proc proc("rptMaster_Form_Activate");
    // The list is filled afresh each time, so coming back to the window does not repeat names.
    const QString previous = lstPrinters->currentText();
    lstPrinters->clear();
    lstPrinters->addItems(Printer::instance().deviceNames());
    const QString caption = windowTitle();
    // With nothing saved, the first printer listed is the default.
    const QString saved = Settings::GetSetting(clsReport::SettingsApp, PrintersSection, caption,
                                               lstPrinters->count() > 0 ? lstPrinters->itemText(0) : QString());
    Check1->setChecked(Settings::GetSetting(clsReport::SettingsApp, FontsSection, caption, QStringLiteral("0"))
                       != QStringLiteral("0"));
    // The saved printer wins over the one shown before. If neither is still listed, the combo box
    // keeps its first entry, which it selected while it was being filled.
    int index = lstPrinters->findText(saved, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) index = lstPrinters->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) lstPrinters->setCurrentIndex(index);
}

void rptMaster::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Inside the main window's workspace the first activation may come before the window
    // shows; the printer list must not be empty when the user first sees it.
    if (!m_shown) Form_Activate();
    m_shown = true;
}

void rptMaster::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Focus returns to the list so that the arrow keys move through the report after a resize.
    lstView->setFocus();
}

void rptMaster::Cmd_Click(int index)
{
    const Proc proc("rptMaster_Cmd_Click");
    switch (index) {
    case 0: {
        // Local copies keep both objects alive until the run is over, even if the preview is
        // closed meanwhile and clears its members.
        const std::shared_ptr<clsReport> report = ctlObject;
        const std::shared_ptr<ReportObject> object = rptObject;
        if (!report || !object) return;
        const QString chosen = lstPrinters->currentText();
        if (!chosen.isEmpty() && !Printer::instance().hasDevice(chosen)) {
            // Gone since the list was filled: printing on some other printer instead would
            // surprise the user, so say so and offer the printers there are now.
            LogError::ErrMsgBox(QStringLiteral("The printer \"%1\" is no longer installed. Choose another "
                                               "printer and print again.").arg(chosen),
                                Msg::Critical, windowTitle());
            Form_Activate();
            return;
        }
        // With no printers listed the name is empty, and the report keeps the device it has.
        if (!chosen.isEmpty()) report->setDevice(chosen);
        report->setCondensePrint(Check1->isChecked());
        RunReport([&] {
            report->setTarget(clsReport::PrinterTarget);
            object->print_report(*report);
        }, report.get());
        break;
    }
    case 1: close(); break;
    case 2: changeListFontSize(-1); break;
    case 3: changeListFontSize(+1); break;
    default: break;
    }
}

void rptMaster::changeListFontSize(double delta)
{
    const double size = lstView->font().pointSizeF() + delta;
    // At 9 points a step down gives 8; at 1 it gives 0 and is refused. A font sized in pixels
    // reports -1 and is left alone too.
    if (size < 1) return;
    setListFontSize(size);
    lstView->update();
}

void rptMaster::lstView_DblClick()
{
    const Proc proc("rptMaster_lstView_DblClick");
    if (!ctlObject || !ctlObject->ActivateList()) return;
    const QString reportName = ctlObject->ReportName();
    const int row = lstView->currentRow();
    QListWidgetItem* item = row >= 0 ? lstView->item(row) : nullptr;
    // The current row need not be selected, so both are tested.
    if (!item || !item->isSelected()) {
        MsgBox(QStringLiteral("No record was selected."), Msg::OKOnly, reportName);
        return;
    }
    const QVariant key = item->data(KeyRole);

    if (reportName == QStringLiteral("TransEditList")) {
        // A heading or total line carries no key: nothing opens, the list is still refreshed.
        if (!key.isNull()) {
            if (const auto* open = handlerFor(DrillDown::StagingRow)) (*open)(key);
        }
    } else if (reportName == QStringLiteral("InvoiceSelectionList")) {
        const QString title = QStringLiteral("InvoiceSelectionList");
        if (key.isNull()) {
            MsgBox(QStringLiteral("You must select the main invoice line to edit."), Msg::OKOnly, title);
            return;
        }
        if (const auto* open = handlerFor(DrillDown::Invoice)) {
            // A false result stops before the refresh. Without a handler this test is skipped and
            // the list is still run again.
            if (!(*open)(key)) {
                MsgBox(QStringLiteral("Invalid Invoice."), Msg::OKOnly, title);
                return;
            }
        }
    } else if (reportName == QStringLiteral("CheckRegister")) {
        const QString title = QStringLiteral("CheckRegister");
        const QString checkKey = key.toString();
        // In "000123(*001/0002*)" the marker "(*" is at 6 and the slash is found at 11, so the key
        // passes. A null key gives -1 and is refused like a text without the marker.
        const qsizetype p = key.isNull() ? -1 : checkKey.indexOf(QStringLiteral("(*"));
        if (p < 0) {
            MsgBox(QStringLiteral("You must select the first line of a check entry to edit."),
                   Msg::OKOnly, title);
            return;
        }
        if (checkKey.indexOf(QLatin1Char('/'), p) < 0) {
            MsgBox(QStringLiteral("Cannot obtain department number."), Msg::OKOnly, title);
            return;
        }
        // The result is ignored here, as it is for a staging row: the list is refreshed either
        // way.
        if (const auto* open = handlerFor(DrillDown::Check)) (*open)(checkKey);
    } else {
        // Other reports have no handler to choose and are not run again.
        return;
    }
    rerunInPlace(row);
}

void rptMaster::rerunInPlace(int row)
{
    const std::shared_ptr<clsReport> report = ctlObject;
    const std::shared_ptr<ReportObject> object = rptObject;
    if (!report || !object) return;
    // The re-run after an edit writes into this preview and never opens another; the flag stays,
    // so the report's option dialog does not come back when this preview closes.
    TavrelGlobal::gReportStop = true;
    // addLine appends, so the old lines must go first or the report would stand in the list twice.
    lstView->clear();
    RunReport([&] {
        report->setTarget(clsReport::PreviewTarget);
        object->print_report(*report);
    }, report.get());
    // The edit may have shortened the report: row 9 of a list that now has 9 lines is past the
    // end, and no row is set.
    if (row < lstView->count()) lstView->setCurrentRow(row);
    lstView->setFocus();
}

void rptMaster::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QWidget::closeEvent(e);
}

void rptMaster::Form_Unload()
{
    if (m_closing) return;
    // Set before anything is released, so an unload() called back during the release returns at
    // once.
    m_closing = true;
    const QString caption = windowTitle();
    try {
        Settings::SaveSetting(clsReport::SettingsApp, PrintersSection, caption, lstPrinters->currentText());
        // Written in the form Form_Activate reads: "0" is off, any other text is on.
        Settings::SaveSetting(clsReport::SettingsApp, FontsSection, caption,
                              Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The printer choice could not be saved. "), Msg::OKOnly,
                              caption);
    }
    // Releasing the report object lets it end; a report with an option dialog then posts it again.
    try {
        // This part has its own try block, so it runs even after a failed save was reported.
        // Exceptions end here as notes because the code runs from closeEvent, and they must not
        // travel through Qt's event handling.
        if (ctlObject) ctlObject->dropRptObject();
        rptObject.reset();
        if (clsReport::windows().unloadPleaseWait) clsReport::windows().unloadPleaseWait();
    } catch (const std::exception& error) {
        clsReport::noteDrop(ReportDrop::Window,
                            QStringLiteral("closing the preview: ") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        clsReport::noteDrop(ReportDrop::Window, QStringLiteral("closing the preview: unknown error"));
    }
    // The run's clsReport ends with the last reference (it clears gReportStop).
    std::shared_ptr<clsReport> last = std::move(ctlObject);
    // If Cmd_Click or rerunInPlace is still running a report, its own copy keeps the clsReport
    // alive until that call returns.
    last.reset();
}
