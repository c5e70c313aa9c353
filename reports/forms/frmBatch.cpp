/*
 * Builds a list of report jobs, lets the user edit or delete them and prints them in one run. The
 * job data lives in the JobList: handlers that change it call showNodes, which rebuilds the tree,
 * so a row number in the tree is also the node number that edit and remove expect. During a run
 * m_printing and m_stopAsked tie together the print callback, the Escape key and the closing of
 * the window. The two dialogs further down return their results through globals such as
 * gBatchListName and gAdjustDates, not through the result of exec(). install() comes first,
 * because the constructor enables a report button only if its kind is registered by then.
 */
#include "reports/forms/frmBatch.h"
#include "core/LogError.h"
#include "core/MenuRegistry.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/StoreForm.h"
#include "core/forms/frmMain.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include "platform/VbRuntime.h"
#include "core/forms/ReportDialogs.h"
#include "platform/ui/DatePicker.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace TavrelGlobal;

namespace {
const QString kCaption = QStringLiteral("Batch Reporting");
const QString kApp = QStringLiteral("Tavrel");
}  // namespace

frmBatch::frmBatch(QWidget* parent) : QWidget(parent), jobs(kCaption)
{
    setObjectName(QStringLiteral("frmBatch"));
    setWindowTitle(kCaption);
    // The window is created with new in install() and nobody there keeps the pointer, so closing
    // it must also free it.
    setAttribute(Qt::WA_DeleteOnClose);
    lstReports = new QTreeWidget(this);
    lstReports->setObjectName(QStringLiteral("lstReports"));
    lstReports->setHeaderHidden(true);
    lstReports->setRootIsDecorated(false);
    // Key presses go to the tree while it has the focus, so the window sees Delete and Escape only
    // through eventFilter.
    lstReports->installEventFilter(this);
    auto* side = new QVBoxLayout;
    // Every report kind this program has; the others join when their layer registers them.
    const struct { const char* code; const char* caption; } buttons[] = {
        {"CR", "Check Register (CR)"}, {"GL", "General Ledger (GL)"}, {"OS", "Operating Stmnt (OS)"},
        {"BS", "Balance Sheet (BS)"},  {"JR", "Journal Reports (JR)"}, {"TB", "Trial Balance (TB)"},
        {"DR", "Disbursements (DR)"},
    };
    for (int i = 0; i < 7; ++i) {
        const QString code = QString::fromLatin1(buttons[i].code);
        auto* b = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        b->setObjectName(QStringLiteral("cmdReport_%1").arg(i));
        // Looked up once, while the window is built: a kind registered later does not enable the
        // button of a window that is already open.
        b->setEnabled(BatchReports::kind(code) != nullptr);
        // The code is captured by value because the local string is gone by the time the button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, code] { cmdReport_Click(code); });
        side->addWidget(b);
        reportButtons.push_back(b);
    }
    side->addStretch();
    auto* hint = new QLabel(QStringLiteral("Select a line above to Edit (DOUBLE CLICK) or Delete (DEL button)"), this);
    hint->setStyleSheet(QStringLiteral("background: yellow"));
    chkPrinters = new QCheckBox(QStringLiteral("Use default printer settings for each report"), this);
    chkPrinters->setObjectName(QStringLiteral("chkPrinters"));
    chkCondense = new QCheckBox(QStringLiteral("Condense Print"), this);
    chkCondense->setObjectName(QStringLiteral("chkCondense"));
    lstPrinters = new QComboBox(this);
    lstPrinters->setObjectName(QStringLiteral("lstPrinters"));
    auto* commands = new QHBoxLayout;
    const char* captions[4] = {"PRINT", "EXIT", "RECALL", "SAVE"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cmd%1").arg(QString::fromLatin1(captions[i])));
        commands->addWidget(b);
        commandButtons.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            // Clears the row marks left by an earlier run before any of the four commands starts,
            // so marks seen afterwards belong to the latest run.
            whiteNodes();
            if (i == 0) cmdPrint_Click();
            else if (i == 1) cmdExit_Click();
            else if (i == 2) cmdRecall_Click();
            else cmdSave_Click();
        });
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(lstReports, 0, 0, 1, 3);
    grid->addLayout(side, 0, 3, 4, 1);
    grid->addWidget(hint, 1, 0, 1, 3);
    grid->addWidget(chkPrinters, 2, 0, 1, 3);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("Printers:"), this));
    printerRow->addWidget(lstPrinters, 1);
    printerRow->addWidget(chkCondense);
    grid->addLayout(printerRow, 3, 0, 1, 3);
    grid->addLayout(commands, 4, 0, 1, 4);
    resize(640, 376);   // 9570 by 5640 twips

    connect(lstReports, &QTreeWidget::itemDoubleClicked, this, [this] { lstReports_DblClick(); });

    lstPrinters->addItems(Printer::instance().deviceNames());
    // Matches the whole name with its case. A printer that has been removed or renamed gives -1,
    // and the first printer in the list is taken instead.
    const int saved = lstPrinters->findText(Settings::GetSetting(kApp, QStringLiteral("Printers"), QStringLiteral("BatchReports"),
                                                                 QString()),
                                            Qt::MatchFixedString | Qt::MatchCaseSensitive);
    lstPrinters->setCurrentIndex(saved >= 0 ? saved : 0);
    // Any stored value other than "0" ticks the box; closeEvent writes "1" or "0", and a missing
    // setting counts as "0".
    chkCondense->setChecked(Settings::GetSetting(kApp, QStringLiteral("Fonts"), QStringLiteral("BatchReports"), QStringLiteral("0"))
                            != QLatin1String("0"));
}

frmBatch::~frmBatch() = default;

// Connects this window to the rest of the program: it registers the report kinds, hands JobList
// the two dialogs as callbacks and adds the menu action. The callbacks ignore the result of
// exec(), since the dialogs leave their answers in globals.
void frmBatch::install()
{
    BatchReports::registerFinancialReports();
    BatchReports::JobList::setDialogs(
        [](bool adjustVisible) {
            BatchList dialog(adjustVisible);
            dialog.exec();
        },
        [] {
            BatchDates dialog;
            dialog.exec();
        });
    MenuRegistry::registerReport(QStringLiteral("rpt_batch"), [] {
        if (!gMainForm) return;
        // Keeps to one batch window: if one is already among the child windows it gets the focus,
        // and its job list stays as it is. Without this check a second window with its own
        // separate list would open.
        for (QWidget* w : gMainForm->childWindows())
            if (qobject_cast<frmBatch*>(w)) {
                w->setFocus();
                return;
            }
        gMainForm->showChild(new frmBatch, frmMain::Placing::AtOrigin);
    });
}

// Rebuilds the rows in node order, one top-level item for each node. Clearing the tree also loses
// the current row and the background marks, so a caller that needs the selection must set it
// again, as lstReports_DblClick does.
void frmBatch::showNodes()
{
    lstReports->clear();
    for (const BatchReports::JobList::Node& n : jobs.nodes()) {
        auto* item = new QTreeWidgetItem(lstReports, QStringList{n.text});
        item->setData(0, Qt::UserRole, n.key);
    }
}

void frmBatch::whiteNodes()
{
    for (int i = 0; i < lstReports->topLevelItemCount(); ++i) lstReports->topLevelItem(i)->setBackground(0, Qt::white);
}

void frmBatch::cmdReport_Click(const QString& code)
{
    jobs.add(code);
    showNodes();
}

// Remembers the row number before editing, because showNodes destroys the item that was
// double-clicked. With no current item indexOfTopLevelItem gives -1 and nothing happens.
void frmBatch::lstReports_DblClick()
{
    const int node = lstReports->indexOfTopLevelItem(lstReports->currentItem());
    if (node < 0) return;
    jobs.edit(node);
    showNodes();
    lstReports->setCurrentItem(lstReports->topLevelItem(node));
}

// Runs all jobs within this one call, although the callback below lets events through. The printer
// choice is handed over before the run and the controls are then locked, so the choice cannot
// change halfway.
void frmBatch::cmdPrint_Click()
{
    clsReport::setBatchChoice({chkPrinters->isChecked(), lstPrinters->currentText(), chkCondense->isChecked()});
    // Between jobs the window takes its keys, so Escape can stop the run; the controls stay
    // off meanwhile so that nothing else starts or changes the list under the run.
    m_printing = true;
    m_stopAsked = false;
    std::vector<QWidget*> controls{lstReports, lstPrinters, chkCondense, chkPrinters};
    controls.insert(controls.end(), reportButtons.begin(), reportButtons.end());
    controls.insert(controls.end(), commandButtons.begin(), commandButtons.end());
    // Holds just the controls switched off here. A report button whose kind is not registered was
    // off already, and must not come on when the run ends.
    std::vector<QWidget*> disabled;
    for (QWidget* w : controls)
        if (w->isEnabled()) {
            w->setEnabled(false);
            disabled.push_back(w);
        }
    // The tree and the buttons are disabled now and take no keys; with the focus on the window
    // itself, Escape reaches keyPressEvent.
    setFocus();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback marks the row of the given node and tells the run whether to go on: false means
    // stop. The row lookup works because no control can change the list during the run.
    jobs.print([this](int node) {
        if (QTreeWidgetItem* item = lstReports->topLevelItem(node))
            item->setBackground(0, palette().color(QPalette::Disabled, QPalette::Text));
        // Paints the mark at once rather than waiting for the event loop.
        lstReports->repaint();
        // Delivers waiting key presses, so keyPressEvent can run inside this call and set
        // m_stopAsked before the next line reads it. While its question is open, the callback has
        // not returned and the run waits.
        QApplication::processEvents();
        return !m_stopAsked;
    });
    QApplication::restoreOverrideCursor();
    for (QWidget* w : disabled) w->setEnabled(true);
    m_printing = false;
}

void frmBatch::cmdExit_Click() { close(); }

void frmBatch::cmdRecall_Click()
{
    // The callback lets recall refresh the rows while it is still working; the call after it shows
    // the final state of the list.
    jobs.recall([this] { showNodes(); });
    showNodes();
}

void frmBatch::cmdSave_Click() { jobs.save(); }

// Removes the job in the current row. The tree is rebuilt only if remove() reports true; otherwise
// the rows and the selection stay untouched. Exceptions are reported here so that they do not pass
// through the Qt event code that called the filter.
void frmBatch::deleteSelected()
{
    const int node = lstReports->indexOfTopLevelItem(lstReports->currentItem());
    if (node < 0) return;
    try {
        if (jobs.remove(node)) showNodes();
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report could not be removed from the batch. "));
    }
}

// Takes Delete and Escape away from the tree and returns true so that it does not handle them as
// well. Escape is passed to keyPressEvent, which keeps the rule for stopping a run in one place.
// All other events follow the normal way.
bool frmBatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstReports && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmBatch::keyPressEvent(QKeyEvent* event)
{
    // Only Escape during a run asks; Yes prints no further job and the list stays.
    if (event->key() == Qt::Key_Escape) {
        // Once a stop has been agreed, further presses of Escape do not ask again. Outside a run
        // the key is swallowed without any effect.
        if (m_printing && !m_stopAsked
            && MsgBox(QStringLiteral("Stop printing?"), Msg::YesNo, kCaption) == Msg::Yes)
            m_stopAsked = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmBatch::closeEvent(QCloseEvent* event)
{
    // The run holds the jobs: the window goes only after it.
    if (m_printing) {
        event->ignore();
        return;
    }
    try {
        // The question about saving needs the jobs, so it comes before jobs.clear().
        jobs.askSaveOnExit();
        // Stored under the same keys that the constructor reads, so the next window starts with
        // this printer and print width.
        Settings::SaveSetting(kApp, QStringLiteral("Printers"), QStringLiteral("BatchReports"), lstPrinters->currentText());
        Settings::SaveSetting(kApp, QStringLiteral("Fonts"), QStringLiteral("BatchReports"),
                              chkCondense->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        jobs.clear();
        lstReports->clear();
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The batch reports could not be saved on closing. "));
    }
    // Reached after an error too: a failure to save is reported but does not keep the window open.
    event->accept();
}

// ---- BatchList ----

BatchList::BatchList(bool adjustVisible, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchList"));
    setWindowTitle(QStringLiteral("Batch Reports Lists"));
    setModal(true);
    lstLists = new QListWidget(this);
    lstLists->setObjectName(QStringLiteral("lstLists"));
    lstLists->addItems(BatchReports::listNames());
    chkAdjust = new QCheckBox(QStringLiteral("Adjust Dates"), this);
    chkAdjust->setObjectName(QStringLiteral("chkAdjust"));
    // The flag gives the dialog one of two forms: with it the date box shows and ADD is hidden,
    // without it ADD shows and the date box is hidden.
    chkAdjust->setVisible(adjustVisible);
    auto* buttons = new QHBoxLayout;
    const char* captions[4] = {"OK", "CANCEL", "DELETE", "ADD"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        Cmd.push_back(b);
    }
    Cmd[3]->setVisible(!adjustVisible);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstLists);
    layout->addWidget(chkAdjust);
    layout->addLayout(buttons);
    connect(lstLists, &QListWidget::itemDoubleClicked, this, [this] { Cmd_Click(0); });
    // Drops the name left by an earlier use, so that a dialog closed without a choice does not
    // hand back an old list.
    gBatchListName.clear();
    ReportDialogs::centre(this);
}

// Puts the answer into gBatchListName before closing. OK without a selected line is accepted and
// gives an empty name. DELETE keeps the dialog open, so several lists can be removed one after
// another.
void BatchList::Cmd_Click(int index)
{
    const QListWidgetItem* item = lstLists->currentItem();
    const bool selected = item && item->isSelected();
    switch (index) {
    case 0:
        gBatchListName = selected ? item->text() : QString();
        // Must be read before accept(): that call hides the dialog, after which isVisible() is
        // false and the tick would be lost. The visibility test makes the answer false in the form
        // without the date box.
        gAdjustDates = chkAdjust->isVisible() && chkAdjust->isChecked();
        accept();
        break;
    case 1:
        gBatchListName.clear();
        reject();
        break;
    case 2: {
        if (!selected) {
            MsgBox(QStringLiteral("You must select a Report List to delete."), Msg::OKOnly, windowTitle());
            return;
        }
        gBatchListName = item->text();
        if (MsgBox(QStringLiteral("Delete this Report List?"), Msg::YesNo, windowTitle()) != Msg::Yes) return;
        // With no path there is no file to remove, yet the line still leaves the list below.
        if (const std::optional<QString> path = BatchReports::listPath(gBatchListName, windowTitle())) QFile::remove(*path);
        // takeItem only detaches the item and passes ownership to the caller, so it has to be
        // deleted here.
        delete lstLists->takeItem(lstLists->currentRow());
        break;
    }
    default: {
        const std::optional<QString> answer =
            MessageHost::current().inputBox(QStringLiteral("Name of New Batch List:"), QStringLiteral("Batch Reporting List"), QString());
        // No answer and an answer of blanks both become an empty name, and the dialog is accepted
        // in either case.
        gBatchListName = Vb::Trim(answer.value_or(QString()));
        accept();
    }
    }
}

// ---- BatchDates ----

BatchDates::BatchDates(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchDates"));
    setWindowTitle(QStringLiteral("Adjust Batch Reports Dates"));
    setModal(true);
    const QDate today = Clock::today();
    dtStart = new DatePicker(this);
    dtStart->setDate(QDate(today.year(), 1, 1));
    dtStart->setObjectName(QStringLiteral("dtStart"));
    dtStart->setAccessibleName(QStringLiteral("Start Date"));
    dtEnd = new DatePicker(this);
    dtEnd->setDate(today);
    dtEnd->setObjectName(QStringLiteral("dtEnd"));
    dtEnd->setAccessibleName(QStringLiteral("End Date"));
    lstMonths = new QComboBox(this);
    lstMonths->setObjectName(QStringLiteral("lstMonths"));
    for (int m = 1; m <= 12; ++m) lstMonths->addItem(BatchReports::monthName(m));
    lstMonths->setCurrentIndex(today.month() - 1);
    lstYears = new QComboBox(this);
    lstYears->setObjectName(QStringLiteral("lstYears"));
    // Runs from 25 years back to next year, 27 entries in all. With 2024 as the current year the
    // list is 1999 to 2025, and index 25 is 2024; changing the range means changing that index.
    for (int y = today.year() - 25; y <= today.year() + 1; ++y) lstYears->addItem(QString::number(y));
    lstYears->setCurrentIndex(25);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 0, 0);
    grid->addWidget(dtStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Date"), this), 1, 0);
    grid->addWidget(dtEnd, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Month"), this), 2, 0);
    grid->addWidget(lstMonths, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Year"), this), 3, 0);
    grid->addWidget(lstYears, 3, 1);
    auto* buttons = new QHBoxLayout;
    const char* captions[2] = {"SAVE", "CANCEL"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    grid->addLayout(buttons, 4, 0, 1, 2);
    // Escape and the close box do not pass through Cmd_Click, but they do emit rejected, so the
    // date adjustment is dropped for them as well.
    connect(this, &QDialog::rejected, this, [] { gAdjustDates = false; });
    try {
        // Comes after the defaults have been set and the lists filled, so that recalled values
        // replace the defaults and find their entries. If it fails, the dialog still opens.
        TavrelGlobal::RecallForm(this);
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    ReportDialogs::centre(this);
}

// SAVE copies the dates, the month and the year to the globals; gAdjustDates stays as it was, so
// the adjustment goes ahead. Combo indexes start at 0 and months at 1: index 2 gives month 3.
void BatchDates::Cmd_Click(int index)
{
    if (index == 0) {
        gBatchStartDate = dtStart->date();
        gBatchEndDate = dtEnd->date();
        gBatchRptMonth = qint16(lstMonths->currentIndex() + 1);
        gBatchRptYear = qint16(lstYears->currentText().toInt());
        accept();
    } else {
        gAdjustDates = false;
        reject();
    }
}

// Keeps the choices for either result, so even a cancelled dialog shows them the next time. An
// error is only logged, and the dialog closes regardless.
void BatchDates::done(int result)
{
    try {
        TavrelGlobal::StoreForm(this);
    } catch (...) {
        LogError::LogCaught(QStringLiteral("The report choices could not be kept."));
    }
    QDialog::done(result);
}
