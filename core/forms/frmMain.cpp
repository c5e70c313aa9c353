/*
 * Builds the main window with its menus, toolbar and status bar, and hosts the child windows in an
 * MDI workspace. Menu entries, toolbar buttons and reports are registered by name: the name finds
 * the action in m_entries, the way an entry runs in m_targets, and the window or command behind it
 * in MenuRegistry. A click goes through runEntry, runReport or runBuiltin, or from a toolbar
 * button straight to the registry. MDIForm_Load restores the placement and loads the program,
 * showRestored then shows the window, and closeEvent closes the children before it saves the
 * placement.
 */
#include "core/forms/frmMain.h"
#include "platform/StatusLine.h"
#include "core/BatchInvoiceTimer.h"
#include "core/DatabaseCommands.h"
#include "core/LogError.h"
#include "core/MenuRegistry.h"
#include "core/TavrelGlobal.h"
#include "core/forms/frmAbout.h"
#include "core/forms/frmMessage.h"
#include "core/forms/frmOptions.h"
#include "platform/Clock.h"
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace TavrelGlobal {
// The constructor does not set this pointer. The destructor clears it, provided it still points to
// the window being destroyed.
frmMain* gMainForm = nullptr;
}

namespace {

// Named here because this entry follows a rule of its own: besides being registered it needs
// gBatchOn.
const QString kBatchInvoices = QStringLiteral("mnutaskstasks_recurringinvoices");
const QString kNoHelp =
    QStringLiteral("Unable to display Help Contents. There is no Help associated with this project.");

// The key serves twice, as object name of the menu action and as the name under which MenuRegistry
// knows the report.
struct ReportEntry { const char* text; const char* key; };
const ReportEntry kReports[] = {
    {"Account Master List", "rpt_acct"},   {"Vendor Master List", "rpt_vendors"},
    {"Company Master List", "rpt_company"}, {"Distribution Report", "rpt_dist"},
    {"Invoice Payment List", "rpt_paylist"}, {"Check Register", "rpt_checkreg"},
    {"Payroll Report", "rpt_payroll"},      {"1099 Report", "rpt_f1099"},
    {"Transaction Edit List", "rpt_editlist"}, {"General Ledger", "rpt_ledger"},
    {"Operating Statement", "rpt_opstmt"},  {"Balance Sheet", "rpt_balance"},
    {"Journal Reports", "rpt_journal"},     {"Disbursement Report", "rpt_disbrpt"},
    {"Trial Balance", "rpt_trial"},         {"Batch Reporting", "rpt_batch"},
};

// Toolbar buttons by key, and the menu entry each repeats.
struct ToolButton { const char* key; const char* text; const char* entry; const char* theme; QStyle::StandardPixmap icon; };
const ToolButton kToolButtons[] = {
    {"Camera", "Copy Database", "mnudatadata_copy", "edit-copy", QStyle::SP_DialogSaveButton},
    {"Disks04", "Compact Database", "mnudatadata_compact", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {"Wrench", "Repair Database", "mnudatadata_repair", "tools-check-spelling", QStyle::SP_BrowserReload},
    {"Exclem", "Error Log", "mnudatadata_error", "dialog-warning", QStyle::SP_MessageBoxWarning},
    {"Secur02a", "User Security", "mnudatadata_security", "system-users", QStyle::SP_DialogYesButton},
};

// Rounds, then holds the result inside 16 bits. A position of 3000 pixels at 15 twips each is
// 45000 and becomes 32767, where a bare conversion would wrap to a negative number.
qint16 toShort(double v)
{
    return qint16(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(TavrelGlobal::AppTitle);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // Must follow the three build steps, because it looks up their actions by name and uses them
    // without a null test.
    refreshEntries();
    // The handler captures this window, so the destructor has to take it back.
    DatabaseCommands::setBusyHandler([this](bool busy) { setCommandsBusy(busy); });
    DatabaseCommands::setWaitWindow(&frmMessage::ShowMessage, &frmMessage::UnloadMessage);
}

// Switches all commands off while a database command runs and restores them afterwards. The saved
// map doubles as the busy flag: it is filled while busy and empty otherwise.
void frmMain::setCommandsBusy(bool busy)
{
    // Returns when the state asked for is already in force. Without this, a second call with true
    // would save the disabled state of every action, and they would all stay off afterwards.
    if (busy == !m_enabledBeforeBusy.isEmpty()) return;
    if (busy) {
        // m_entries holds menus, menu entries, toolbar buttons and reports alike. Disabling the
        // actions themselves also stops their keyboard shortcuts.
        for (QAction* action : std::as_const(m_entries)) {
            m_enabledBeforeBusy.insert(action, action->isEnabled());
            action->setEnabled(false);
        }
    } else {
        // Each action gets back its own earlier state, so an entry that was off before the command
        // stays off.
        for (auto it = m_enabledBeforeBusy.cbegin(); it != m_enabledBeforeBusy.cend(); ++it) it.key()->setEnabled(it.value());
        m_enabledBeforeBusy.clear();
    }
    menuBar()->setEnabled(!busy);
    m_toolBar->setEnabled(!busy);
    m_mdi->setEnabled(!busy);
}

frmMain::~frmMain()
{
    // Both callbacks are removed first, so that a database command can no longer reach a window
    // that is being taken down.
    DatabaseCommands::setBusyHandler({});
    DatabaseCommands::setWaitWindow({}, {});
    // The workspace's windows go after this object: they must not count into it.
    for (const QPointer<QWidget>& w : std::as_const(m_balanceWindows))
        if (w) disconnect(w, nullptr, this, nullptr);
    m_balanceWindows.clear();
    // Nothing updates the count once the connections are cut, so it is set to zero by hand.
    TavrelGlobal::gBalanceWindowCount = 0;
    if (TavrelGlobal::gMainForm == this) TavrelGlobal::gMainForm = nullptr;
    StatusLine::setSink({});
}

// Without a parent the menu goes on the menu bar. Its action is entered in m_entries so that the
// busy state covers it, but it gets no target, so refreshEntries leaves it alone.
QMenu* frmMain::addMenu(QMenu* parent, const QString& name, const QString& caption)
{
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_entries.insert(name, menu->menuAction());
    return menu;
}

// Ties one name to an action, a target and a click. The name must be unique, since a second insert
// would replace the first in both maps. The action is returned so that the caller can add a
// shortcut or a check mark.
QAction* frmMain::addEntry(QMenu* menu, const QString& name, const QString& caption, Target target, bool ignoreErrors)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    m_entries.insert(name, action);
    m_targets.insert(name, {name, target, ignoreErrors});
    // The name is captured by value and the target is looked up at the time of the click.
    connect(action, &QAction::triggered, this, [this, name] { runEntry(name); });
    return action;
}

// The names are the link to the rest of the program: refreshEntries and runEntry pass them to
// MenuRegistry, and runBuiltin compares against them. Renaming one here alone disables the entry
// or makes it do nothing. The target says how the entry runs: inside this class, as a command, or
// as a window with a given placing. A final true makes runEntry swallow an AppError from that
// entry.
void frmMain::buildMenus()
{
    QMenu* data = addMenu(nullptr, QStringLiteral("mnudata"), QStringLiteral("&Data"));
    addEntry(data, QStringLiteral("mnudatadata_copy"), QStringLiteral("&Copy Database"), Target::Command);
    addEntry(data, QStringLiteral("mnudatadata_compact"), QStringLiteral("C&ompact Database"), Target::Command);
    addEntry(data, QStringLiteral("mnudatadata_repair"), QStringLiteral("&Repair Database"), Target::Command);
    data->addSeparator();
    addEntry(data, QStringLiteral("mnudatadata_error"), QStringLiteral("View &Error Log"), Target::Command);
    addEntry(data, QStringLiteral("mnudatadata_security"), QStringLiteral("User &Security"), Target::Command);
    data->addSeparator();
    addEntry(data, QStringLiteral("mnudatadata_exit"), QStringLiteral("&Exit"), Target::Builtin);

    QMenu* edit = addMenu(nullptr, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    addEntry(edit, QStringLiteral("mnuEditCut"), QStringLiteral("Cu&t"), Target::Builtin)->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    addEntry(edit, QStringLiteral("mnuEditCopy"), QStringLiteral("&Copy"), Target::Builtin)->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    addEntry(edit, QStringLiteral("mnuEditPaste"), QStringLiteral("&Paste"), Target::Builtin)->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));

    QMenu* view = addMenu(nullptr, QStringLiteral("mnuView"), QStringLiteral("&View"));
    QAction* toolbar = addEntry(view, QStringLiteral("mnuViewToolbar"), QStringLiteral("&Toolbar"), Target::Builtin);
    // The check mark starts out matching the visible toolbar. Setting it from code does not emit
    // triggered, so nothing runs here.
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    QAction* status = addEntry(view, QStringLiteral("mnuViewStatusBar"), QStringLiteral("Status &Bar"), Target::Builtin);
    status->setCheckable(true);
    status->setChecked(true);
    view->addSeparator();
    addEntry(view, QStringLiteral("mnuViewOptions"), QStringLiteral("&Options..."), Target::Builtin);

    QMenu* tasks = addMenu(nullptr, QStringLiteral("mnutasks"), QStringLiteral("&Tasks"));
    addEntry(tasks, QStringLiteral("mnutaskstasks_vendors"), QStringLiteral("&Vendors"), Target::ChildAtOrigin, true);
    addEntry(tasks, QStringLiteral("mnutaskstasks_categories"), QStringLiteral("C&ategrories and Accounts"), Target::Child);
    addEntry(tasks, QStringLiteral("mnutaskstasks_company"), QStringLiteral("&Company/Department Master"), Target::ChildAtOrigin, true);
    addEntry(tasks, QStringLiteral("mnutaskstasks_journalnames"), QStringLiteral("&Journal Names"), Target::ChildAtOrigin);
    tasks->addSeparator();
    addEntry(tasks, kBatchInvoices, QStringLiteral("&Batch Invoices"), Target::ChildMaximized);
    addEntry(tasks, QStringLiteral("mnutaskstasks_invoices"), QStringLiteral("Invoice Entry and Edit"), Target::ChildAtOrigin, true);
    QMenu* check = addMenu(tasks, QStringLiteral("check"), QStringLiteral("A/P &Check Processing"));
    addEntry(check, QStringLiteral("mnutaskstasks_invoiceselection"), QStringLiteral("Invoice Payment Selection"), Target::ChildAtOrigin);
    addEntry(check, QStringLiteral("check_laser"), QStringLiteral("Print A/P Checks"), Target::ChildAtOrigin);
    addEntry(check, QStringLiteral("check_post"), QStringLiteral("Post Invoices"), Target::Command);
    addEntry(check, QStringLiteral("check_recon"), QStringLiteral("Check Reconciliation"), Target::Modal);
    tasks->addSeparator();
    addEntry(tasks, QStringLiteral("mnutaskstasks_manual"), QStringLiteral("&Manual Journal Entries"), Target::Child);
    addEntry(tasks, QStringLiteral("mnutaskstasks_batch"), QStringLiteral("&Edit Batch Journal Entries"), Target::Child);
    addEntry(tasks, QStringLiteral("mnutaskstasks_receivable"), QStringLiteral("Load From Accounts &Receivable"), Target::Command);
    addEntry(tasks, QStringLiteral("mnutaskstasks_payable"), QStringLiteral("Load From Accounts &Payable"), Target::Command);
    tasks->addSeparator();
    QMenu* balances = addMenu(tasks, QStringLiteral("disp_balances"), QStringLiteral("Display Account Balances"));
    addEntry(balances, QStringLiteral("disp_balance_cmp"), QStringLiteral("Balances By Company"), Target::Balance);
    addEntry(balances, QStringLiteral("disp_balance_cmpdpt"), QStringLiteral("Balances By Company/Department"), Target::Balance);
    addEntry(balances, QStringLiteral("disp_balance_acct"), QStringLiteral("Balances By Account"), Target::Balance);
    addEntry(balances, QStringLiteral("disp_balance_budgets"), QStringLiteral("Display Budgets"), Target::Child);
    addEntry(balances, QStringLiteral("disp_balance_budmaint"), QStringLiteral("Edit Budgets"), Target::Child);
    QMenu* maint = addMenu(tasks, QStringLiteral("mnutasksmaint"), QStringLiteral("Maintenance &Tasks"));
    addEntry(maint, QStringLiteral("mnutasksmaint_company"), QStringLiteral("Get Companies From Hestra"), Target::ChildAtOrigin);
    addEntry(maint, QStringLiteral("mnutasksmaint_department"), QStringLiteral("Get Departments From Hestra"), Target::ChildAtOrigin);
    addEntry(maint, QStringLiteral("mnt_balfwddos"), QStringLiteral("Bring Balances Forward From DOS Version"), Target::Child);
    addEntry(maint, QStringLiteral("mnt_jrndesign"), QStringLiteral("Journal Reports Design"), Target::Child);
    addEntry(maint, QStringLiteral("mnt_correct"), QStringLiteral("Update Orphaned Transactions"), Target::Child);
    QMenu* yearEnd = addMenu(tasks, QStringLiteral("yearend"), QStringLiteral("Year End"));
    addEntry(yearEnd, QStringLiteral("yearend_vendor"), QStringLiteral("Close Vendor Year"), Target::Command);
    addEntry(yearEnd, QStringLiteral("yearend_gl"), QStringLiteral("Close G/L Year"), Target::Child);
    addEntry(yearEnd, QStringLiteral("yearend_balances"), QStringLiteral("Bring Prior Balances Forward"), Target::Child);

    m_windowMenu = addMenu(nullptr, QStringLiteral("mnuWindow"), QStringLiteral("&Window"));
    addEntry(m_windowMenu, QStringLiteral("mnuWindowCascade"), QStringLiteral("&Cascade"), Target::Builtin);
    addEntry(m_windowMenu, QStringLiteral("mnuWindowTileHorizontal"), QStringLiteral("Tile &Horizontal"), Target::Builtin);
    addEntry(m_windowMenu, QStringLiteral("mnuWindowTileVertical"), QStringLiteral("Tile &Vertical"), Target::Builtin);
    // Marks where the list of open windows begins. It has to stay the last fixed item of this
    // menu, because refreshWindowList removes everything after it.
    m_windowListStart = m_windowMenu->addSeparator();
    // The list is rebuilt each time the menu opens, so opening and closing windows need not keep
    // it up to date.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &frmMain::refreshWindowList);

    QMenu* help = addMenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    addEntry(help, QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents"), Target::Builtin);
    addEntry(help, QStringLiteral("mnuHelpSearchForHelpOn"), QStringLiteral("&Search For Help On..."), Target::Builtin);
    help->addSeparator();
    addEntry(help, QStringLiteral("mnuHelpWeb"), QStringLiteral("The Corbane Web Site"), Target::Command);
    addEntry(help, QStringLiteral("mnuHelpUpdates"), QStringLiteral("Check for Updates"), Target::Builtin);
    help->addSeparator();
    addEntry(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About "), Target::Builtin);
}

// The desktop's icon when it has one, else the style's.
QIcon frmMain::icon(const char* themeName, QStyle::StandardPixmap fallback) const
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), style()->standardIcon(fallback));
}

// Builds three groups: database commands, the report menu and the edit buttons. The database
// buttons call the registered action directly and do not pass through runEntry, so an error is
// logged here rather than reported in its way.
void frmMain::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    for (const ToolButton& b : kToolButtons) {
        QAction* a = m_toolBar->addAction(icon(b.theme, b.icon), QString::fromLatin1(b.text));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.text));
        // Toolbar keys share one map with the menu names, so the two sets must not overlap.
        m_entries.insert(a->objectName(), a);
        const QString target = QString::fromLatin1(b.entry);
        connect(a, &QAction::triggered, this, [this, target] {
            // The toolbar does not stop on what its commands raise; it logs it.
            try {
                // Looked up at each click, so an action registered after the toolbar was built is
                // found, and a missing one does nothing.
                if (const MenuRegistry::Action act = MenuRegistry::action(target)) act();
            } catch (const std::exception&) {
                LogError::LogCaught(QStringLiteral("A toolbar command failed."));
            }
        });
    }
    m_toolBar->addSeparator();

    auto* reports = new QMenu(this);
    reports->setObjectName(QStringLiteral("mnuReports"));
    for (const ReportEntry& r : kReports) {
        QAction* a = reports->addAction(QString::fromLatin1(r.text));
        const QString key = QString::fromLatin1(r.key);
        a->setObjectName(key);
        m_entries.insert(key, a);
        // Reports have no entry in m_targets, so they are run by key through runReport and not
        // through runEntry.
        connect(a, &QAction::triggered, this, [this, key] { runReport(key); });
    }
    m_reportButton = new QToolButton(m_toolBar);
    m_reportButton->setObjectName(QStringLiteral("Print"));
    m_reportButton->setText(QStringLiteral("Print Reports"));
    m_reportButton->setToolTip(QStringLiteral("Print Reports"));
    m_reportButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_reportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reportButton->setMenu(reports);
    // A click on the button itself does nothing; the arrow opens the reports.
    m_reportButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_toolBar->addWidget(m_reportButton);
    m_toolBar->addSeparator();

    const struct { const char* key; const char* entry; const char* theme; QStyle::StandardPixmap icon; } edits[] = {
        {"Cut", "mnuEditCut", "edit-cut", QStyle::SP_DialogDiscardButton},
        {"Copy", "mnuEditCopy", "edit-copy", QStyle::SP_FileIcon},
        {"Paste", "mnuEditPaste", "edit-paste", QStyle::SP_DialogApplyButton},
    };
    // These repeat entries of the Edit menu under keys of their own. refreshEntries does not touch
    // them, since they need nothing from the registry.
    for (const auto& e : edits) {
        QAction* a = m_toolBar->addAction(icon(e.theme, e.icon), QString::fromLatin1(e.key));
        a->setObjectName(QString::fromLatin1(e.key));
        a->setToolTip(QString::fromLatin1(e.key));
        m_entries.insert(a->objectName(), a);
        const QString entryName = QString::fromLatin1(e.entry);
        // Calls runBuiltin with the name of the menu entry, not the button's own key, which
        // runBuiltin would not recognise.
        connect(a, &QAction::triggered, this, [this, entryName] { runBuiltin(entryName); });
    }
}

void frmMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    m_status = new QLabel(QStringLiteral("Status"), this);
    m_status->setObjectName(QStringLiteral("sbStatus"));
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("sbTime"));
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_clock);
    // The sink holds a guarded pointer, so status text that arrives after the label is gone is
    // dropped.
    StatusLine::setSink([label = QPointer<QLabel>(m_status)](const QString& text) {
        if (label) label->setText(text);
    });
    auto tick = [this] { m_clock->setText(Clock::now().time().toString(QStringLiteral("h:mm AP"))); };
    // Run once by hand, or the clock would stay blank until the timer first fires.
    tick();
    m_clockTimer = new QTimer(this);
    // The clock shows whole minutes, but a check every second keeps it from lagging a new minute
    // by more than about a second.
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, tick);
    m_clockTimer->start();
}

// Gives null for an unknown name. The callers here use names that the build functions have
// registered, and they do not test the result.
QAction* frmMain::entry(const QString& name) const { return m_entries.value(name); }

// Switches each entry on or off by whether MenuRegistry has something behind it. It can be called
// again whenever the registry or gBatchOn may have changed.
void frmMain::refreshEntries()
{
    for (auto it = m_targets.cbegin(); it != m_targets.cend(); ++it) {
        // Builtin entries are carried out by this class and need no registration.
        if (it->target == Target::Builtin) continue;
        m_entries.value(it.key())->setEnabled(MenuRegistry::hasEntry(it.key()));
    }
    // Must come after the loop, which has just set this entry from the registry alone.
    entry(kBatchInvoices)->setEnabled(TavrelGlobal::gBatchOn && MenuRegistry::hasEntry(kBatchInvoices));
    // A button is looked up by its own key but judged by the menu entry it repeats.
    for (const ToolButton& b : kToolButtons)
        entry(QString::fromLatin1(b.key))->setEnabled(MenuRegistry::hasEntry(QString::fromLatin1(b.entry)));
    for (const ReportEntry& r : kReports) {
        const QString key = QString::fromLatin1(r.key);
        entry(key)->setEnabled(MenuRegistry::hasReport(key));
    }
}

Startup::LoadResult frmMain::MDIForm_Load(const QStringList& arguments, const Startup::PasswordPrompt& askPassword,
                                          const Startup::NewPasswordPrompt& askNewPassword)
{
    // The placement first: it is in twips, as the settings have always kept it.
    m_restored = Startup::readPlacement();
    // At 15 twips per pixel, a stored left of 1500 puts the window at 100 pixels.
    const double tpp = twipsPerPixel();
    move(int(std::lround(m_restored.left / tpp)), int(std::lround(m_restored.top / tpp)));
    // A tiny or zero stored size still gives at least one pixel each way.
    QSize size(std::max(1, int(std::lround(m_restored.width / tpp))), std::max(1, int(std::lround(m_restored.height / tpp))));
    // Without a stored size the window is enlarged to firstSize. That function reads the window
    // position, so the move has to be done before.
    if (!m_restored.sizeStored) size = size.expandedTo(firstSize());
    resize(size);

    const Startup::LoadResult result = Startup::load(arguments, askPassword, askNewPassword);
    setWindowTitle(TavrelGlobal::AppTitle + result.captionSuffix);
    // Runs again after loading, so that the entries match what is registered and switched on by
    // now.
    refreshEntries();
    // Has to follow refreshEntries, which could otherwise turn the entry back on.
    if (!result.batchInvoicesEnabled) entry(kBatchInvoices)->setEnabled(false);
    return result;
}

// Shows the window in the state that MDIForm_Load read, so that has to run first.
void frmMain::showRestored()
{
    // The batch timer is made once; a second call just shows the window again.
    if (!m_batchTimer) {
        m_batchTimer = new QTimer(this);
        m_batchTimer->setObjectName(QStringLiteral("BatchInvoiceChecker"));
        connect(m_batchTimer, &QTimer::timeout, this, [this] {
            // The first wait has its own length. From the first timeout on, the timer runs at the
            // regular interval, which is set before the check itself starts.
            m_batchTimer->setInterval(BatchInvoiceTimer::IntervalMs);
            BatchInvoiceTimer::BatchInvoiceChecker_Timer();
        });
        m_batchTimer->start(BatchInvoiceTimer::FirstIntervalMs);
    }
    // 2 stands for maximized and 1 for minimized; any other value shows the window normally.
    if (m_restored.windowState == 2) showMaximized();
    else if (m_restored.windowState == 1) showMinimized();
    else show();
}

QSize frmMain::firstSize() const
{
    // Room for the menus, the toolbar and a few child windows side by side: most of the
    // screen, short of the corner offset, so the frame stays on it.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a screen the result is an invalid size of -1x-1, and expanding to that changes
    // nothing.
    if (!s) return {};
    const QRect area = s->availableGeometry();
    const QPoint corner = pos() - area.topLeft();
    // Takes the smaller of 85 percent and what is left beside the corner. On an area 1920 wide, a
    // corner at 100 gives 1632, while a corner at 400 leaves 1520. A corner outside the top or
    // left edge counts as 0.
    return QSize(std::min(area.width() * 85 / 100, area.width() - std::max(0, corner.x())),
                 std::min(area.height() * 85 / 100, area.height() - std::max(0, corner.y())));
}

// The horizontal resolution serves for both directions, and 96 dots per inch stands in when there
// is no screen.
double frmMain::twipsPerPixel() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return Startup::twipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

// The reverse of the conversion in MDIForm_Load, so it must use the same factor: 100 pixels at 15
// twips are stored as 1500.
Startup::Placement frmMain::currentPlacement() const
{
    const double tpp = twipsPerPixel();
    Startup::Placement p;
    p.left = std::round(pos().x() * tpp);
    p.top = std::round(pos().y() * tpp);
    p.width = std::round(width() * tpp);
    p.height = std::round(height() * tpp);
    // A minimized window is given as 0 here unless it is also maximized; currentShow reports that
    // state separately.
    p.windowState = isMaximized() ? 2 : 0;
    return p;
}

Startup::WindowShow frmMain::currentShow() const
{
    // Asked first, because Qt can report a window as minimized and maximized at once.
    if (isMinimized()) return Startup::WindowShow::Minimized;
    if (isMaximized()) return Startup::WindowShow::Maximized;
    return Startup::WindowShow::Normal;
}

// Keeps the global copy of the window's corner in twips up to date. It is called on moves as well
// as on resizes, since dragging the left or top edge changes both.
void frmMain::MDIForm_Resize()
{
    const double tpp = twipsPerPixel();
    TavrelGlobal::gMainTop = toShort(pos().y() * tpp);
    TavrelGlobal::gMainLeft = toShort(pos().x() * tpp);
}

void frmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    MDIForm_Resize();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

// Runs the shutdown in steps: queryUnload, closing the child windows, then unload with the
// placement. If a child refuses to close, the last step is skipped and the program stays open.
void frmMain::closeEvent(QCloseEvent* event)
{
    // A further close event after a finished shutdown is accepted at once, so that unload does not
    // run twice.
    if (m_unloaded) {
        event->accept();
        return;
    }
    Startup::queryUnload();
    m_mdi->closeAllSubWindows();
    // Relies on the WA_DeleteOnClose that showChild puts on each frame: Qt takes such a frame out
    // of the list as it closes, so what remains here has refused.
    if (!m_mdi->subWindowList().isEmpty()) {
        // A child window kept itself open (it had work to save): the program goes on.
        TavrelGlobal::gQuitting = false;
        event->ignore();
        return;
    }
    // State and placement are read while the window still exists on screen, before the event is
    // accepted.
    Startup::unload(currentShow(), currentPlacement());
    m_unloaded = true;
    event->accept();
}

// Wraps a window in a frame of the workspace, places it and makes it active. Window and frame both
// delete themselves on close, so the caller must not delete the child or hold an unguarded pointer
// to it.
void frmMain::showChild(QWidget* child, Placing placing)
{
    if (!child) return;
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (its EXIT or CLOSE button) takes its frame along; the frame
    // would otherwise stay behind, empty. Queued, so a frame that is itself going is left alone.
    const QPointer<QMdiSubWindow> frame(sub);
    // The workspace is the receiver, so the connection ends with it and no queued call arrives
    // after it is gone.
    connect(child, &QObject::destroyed, m_mdi, [frame] {
        // A frame that meanwhile holds a widget is left open.
        if (frame && !frame->widget()) frame->close();
    }, Qt::QueuedConnection);
    // Moved before it is shown, so the window does not jump on screen.
    if (placing == Placing::AtOrigin) sub->move(0, 0);
    if (placing == Placing::Maximized) sub->showMaximized();
    else sub->show();
    // The workspace places a window wider than itself partly off its left or top edge.
    if (sub->x() < 0 || sub->y() < 0) sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
    // Showing the frame does not bring back a child that was hidden explicitly.
    child->show();
    m_mdi->setActiveSubWindow(sub);
}

// Drops the guards of windows that are gone, then publishes the number left in
// gBalanceWindowCount. The global is derived from the list each time and should not be changed
// separately.
int frmMain::countBalanceWindows()
{
    m_balanceWindows.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    TavrelGlobal::gBalanceWindowCount = qint16(m_balanceWindows.size());
    return int(m_balanceWindows.size());
}

QList<QWidget*> frmMain::childWindows() const
{
    QList<QWidget*> children;
    // A frame can be without a widget for a moment, between the end of its child and its own
    // closing.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget()) children.append(sub->widget());
    return children;
}

// Opens the window behind an entry as a balance window, as a modal one or as an ordinary child.
// The maker is called without a test, so the caller must have checked that the registry has a
// window under this name, as runEntry does.
void frmMain::openWindow(const MenuEntry& e)
{
    const MenuRegistry::WindowMaker maker = MenuRegistry::window(e.name);
    if (e.target == Target::Balance) {
        // At most two balance windows at a time. The count is always the number of balance
        // windows alive, never raised or lowered on its own, so no path can leave it wrong.
        if (countBalanceWindows() >= 2) return;
        // Taken before the new window is added, so it is 0 for the first and 1 for the second; the
        // offset further down depends on that.
        const int before = countBalanceWindows();
        QWidget* w = maker();
        // If the maker gives no window, nothing has been counted yet and there is nothing to undo.
        if (!w) return;
        m_balanceWindows.append(QPointer<QWidget>(w));
        countBalanceWindows();
        // This window is the receiver, so its destructor can cut the connection with a single
        // disconnect.
        connect(w, &QObject::destroyed, this, [this](QObject* gone) {
            // A widget tells of its going before its guards are cleared.
            m_balanceWindows.removeIf([gone](const QPointer<QWidget>& p) { return p.data() == gone; });
            countBalanceWindows();
        });
        showChild(w);
        // Each one 1000 twips further from the workspace's corner than the count before it.
        const int offset = int(std::lround(1000.0 * before / twipsPerPixel()));
        // The parent is the frame that showChild has just put around the window. At 15 twips per
        // pixel, the second balance window lands at 67 pixels from the corner each way.
        if (QWidget* frame = w->parentWidget()) frame->move(offset, offset);
        return;
    }
    QWidget* w = maker();
    if (!w) return;
    if (e.target == Target::Modal) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            // Setting a parent alone would clear the window flags and turn the dialog into a plain
            // child widget, so the flags are passed along.
            if (!dialog->parent()) dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
            dialog->exec();
            // exec returns when the dialog is closed, and the dialog is then deleted from the
            // event loop.
            dialog->deleteLater();
        } else {
            // show returns at once, unlike exec, so this window has to delete itself when it
            // closes.
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
        return;
    }
    showChild(w, e.target == Target::ChildAtOrigin    ? Placing::AtOrigin
                 : e.target == Target::ChildMaximized ? Placing::Maximized
                                                      : Placing::Shown);
}

// Runs a menu entry by name: a builtin here, otherwise a registered window, otherwise a registered
// action. An unknown name, or one with nothing registered behind it, does nothing.
void frmMain::runEntry(const QString& name)
{
    const Proc proc(QStringLiteral("frmMain_") + name + QStringLiteral("_Click"));
    const auto it = m_targets.constFind(name);
    if (it == m_targets.constEnd()) return;
    const MenuEntry e = *it;
    // Builtins run outside the try block below, so an error from one of them is not caught here.
    if (e.target == Target::Builtin) {
        runBuiltin(name);
        return;
    }
    try {
        // A window takes precedence: if a name has both a window and an action, the action is not
        // run.
        if (MenuRegistry::window(name)) {
            openWindow(e);
            return;
        }
        const MenuRegistry::Action act = MenuRegistry::action(name);
        if (!act) return;
        // The two loads that post to the general ledger ask first, and any answer but Yes leaves
        // without running them.
        if (name == QLatin1String("mnutaskstasks_receivable")) {
            if (MsgBox(QStringLiteral("Post From Accounts Receivable to General Ledger?"), Msg::YesNo,
                       QStringLiteral("Post From Accounts Rreceivable")) != Msg::Yes)
                return;
        } else if (name == QLatin1String("mnutaskstasks_payable")) {
            if (MsgBox(QStringLiteral("Post From Accounts Payable to General Ledger?"), Msg::YesNo,
                       QStringLiteral("Post From Accounts Payable")) != Msg::Yes)
                return;
        }
        if (name == QLatin1String("check_post")) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The destructor restores the cursor on an exception too. The stack unwinds before the
            // catch block runs, so the error message appears with the normal cursor.
            struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
            act();
            return;
        }
        act();
    } catch (const AppError& err) {
        // For entries added with ignoreErrors the error ends here without a message. Exceptions of
        // other types are not caught at this point.
        if (!e.ignoreErrors) LogError::ReportError(err, QString(), Msg::Critical, TavrelGlobal::AppTitle);
    }
}

void frmMain::runReport(const QString& key)
{
    const Proc proc("frmMain_tbToolBar_ButtonMenuClick");
    const MenuRegistry::Action act = MenuRegistry::report(key);
    if (!act) return;
    // Cleared before each report, so that a stop requested during an earlier one does not carry
    // over.
    TavrelGlobal::gReportStop = false;
    try {
        act();
    } catch (const AppError& err) {
        LogError::ReportError(err, QString(), Msg::Critical, TavrelGlobal::AppTitle);
    }
}

// Carries out the entries this class handles itself. It is reached from runEntry and from the edit
// buttons of the toolbar; a name without a branch simply falls through.
void frmMain::runBuiltin(const QString& name)
{
    if (name == QLatin1String("mnudatadata_exit")) {
        // Goes through closeEvent like the window's own close button, so a child window with
        // unsaved work can still prevent the exit.
        close();
    } else if (name == QLatin1String("mnuEditCut")) {
        editCommand("cut");
    } else if (name == QLatin1String("mnuEditCopy")) {
        editCommand("copy");
    } else if (name == QLatin1String("mnuEditPaste")) {
        editCommand("paste");
    } else if (name == QLatin1String("mnuViewToolbar")) {
        // Qt flips the check mark before it emits triggered, so isChecked already gives the new
        // state.
        m_toolBar->setVisible(entry(name)->isChecked());
    } else if (name == QLatin1String("mnuViewStatusBar")) {
        statusBar()->setVisible(entry(name)->isChecked());
    } else if (name == QLatin1String("mnuViewOptions")) {
        showOptions();
    } else if (name == QLatin1String("mnuWindowCascade")) {
        m_mdi->cascadeSubWindows();
    } else if (name == QLatin1String("mnuWindowTileHorizontal")) {
        tileHorizontal();
    } else if (name == QLatin1String("mnuWindowTileVertical")) {
        tileVertical();
    } else if (name == QLatin1String("mnuHelpContents") || name == QLatin1String("mnuHelpSearchForHelpOn")) {
        MsgBox(kNoHelp, Msg::Information, windowTitle());
    } else if (name == QLatin1String("mnuHelpAbout")) {
        frmAbout about(this);
        about.exec();
    }
    // "Check for Updates" does nothing.
}

// The inner block destroys the options dialog before the batch entry is set again, so the entry
// follows gBatchOn as the dialog left it. The dialog is not run when its Form_Load returns false.
void frmMain::showOptions()
{
    {
        frmOptions options(this);
        if (options.Form_Load()) options.exec();
    }
    entry(kBatchInvoices)->setEnabled(TavrelGlobal::gBatchOn && MenuRegistry::hasEntry(kBatchInvoices));
}

// The Edit entries act on the text field that has the focus in the active window.
void frmMain::editCommand(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this) return;
    // Finds the method by its signature, such as "cut()", so this works for any widget that has it
    // as a slot, a line edit or a text edit alike. A focused button has none and is left alone.
    const int index = focus->metaObject()->indexOfMethod(QByteArray(slot) + "()");
    if (index >= 0) QMetaObject::invokeMethod(focus, slot);
}

// Stacks the windows as bands of full width. With a height of 900 and three windows, each is 300
// high and they start at 0, 300 and 600. Pixels left over by the division stay free at the bottom.
void frmMain::tileHorizontal()
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (w->isVisible() && !w->isMinimized()) windows.append(w);
    // Leaving here also keeps the division below from dividing by zero.
    if (windows.isEmpty()) return;
    const QRect area = m_mdi->viewport()->rect();
    // With more windows than pixels the division gives 0, and each window still gets a height of
    // 1.
    const int h = std::max(1, area.height() / int(windows.size()));
    for (int i = 0; i < windows.size(); ++i) {
        // A maximized frame has to return to its normal state first, so that the geometry set next
        // belongs to that state.
        windows[i]->showNormal();
        windows[i]->setGeometry(0, i * h, area.width(), h);
    }
}

// Works like tileHorizontal with columns in place of bands: 1200 pixels and four windows give
// columns of 300 at 0, 300, 600 and 900. Hidden and minimized windows are left out of the count
// and are not moved.
void frmMain::tileVertical()
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (w->isVisible() && !w->isMinimized()) windows.append(w);
    if (windows.isEmpty()) return;
    const QRect area = m_mdi->viewport()->rect();
    const int w = std::max(1, area.width() / int(windows.size()));
    for (int i = 0; i < windows.size(); ++i) {
        windows[i]->showNormal();
        windows[i]->setGeometry(i * w, 0, w, area.height());
    }
}

// Rebuilds the numbered list of open windows at the end of the Window menu, just before the menu
// appears.
void frmMain::refreshWindowList()
{
    // The loop works on this copy, so removing actions from the menu does not shift the positions
    // it goes through.
    const QList<QAction*> actions = m_windowMenu->actions();
    const qsizetype start = actions.indexOf(m_windowListStart);
    for (qsizetype i = start + 1; i < actions.size(); ++i) {
        m_windowMenu->removeAction(actions[i]);
        // removeAction takes the item off the menu but does not delete it, so without this the old
        // items would pile up.
        actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    // Without open windows the separator would stand at the end of the menu with nothing below it.
    m_windowListStart->setVisible(!windows.isEmpty());
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        ++n;
        QString caption = sub->windowTitle();
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));     // shown as written, not as an accelerator
        // The first window reads "&1" and its caption, which makes the digit the key to press.
        // From the tenth on, the marked digit is the first one, so 10 shares the key 1. The number
        // is filled in before the caption, so a "%1" within a caption stays as it is.
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(caption));
        a->setObjectName(QStringLiteral("mnuWindowList_%1").arg(n));
        a->setCheckable(true);
        // The tick marks the active window. The menu is rebuilt at each opening, so the ticks need
        // no other upkeep.
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The guarded pointer covers a window that closes between the opening of the menu and the
        // click.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub) m_mdi->setActiveSubWindow(sub);
        });
    }
}
