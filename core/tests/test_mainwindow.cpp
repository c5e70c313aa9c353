// The main window: its menus and toolbar, entries enabled by what later layers register, the
// balance-window limit, the report drop-down, help and about, and closing.
#include "platform/StatusLine.h"
#include "test_startup_fixture.h"
#include "core/MenuRegistry.h"
#include <QMenuBar>
#include "core/LedgerDb.h"
#include "core/DatabaseCommands.h"
#include "core/forms/frmAbout.h"
#include "core/forms/frmMain.h"
#include "core/forms/frmSignIn.h"
#include "core/forms/frmSplash.h"
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QScreen>
#include <QToolButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace TavrelGlobal;

namespace {

// Runs a real frmMain, with its sign-in, about and splash forms, against the fixture's temporary
// state and checks what a user would see. Most tests put functions or window factories into
// MenuRegistry first, then build the main window, then run entries by name through runEntry or a
// triggered action. Message boxes end up in the fixture's host, which supplies the answers and
// keeps what was shown. The registry and the TavrelGlobal variables are shared by the whole
// process, so their state has to be set before the window or refreshEntries reads it.
class MainWindowTest : public StartupTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the registry is then emptied, so an entry is enabled only
        // by what the test itself registers.
        StartupTest::SetUp();
        MenuRegistry::clear();
    }
    void TearDown() override
    {
        // Registered lambdas often hold references to a test's local variables. Emptying the
        // registry here keeps a later test from calling into a stack frame that is gone.
        MenuRegistry::clear();
        StartupTest::TearDown();
    }
    // TAVREL_SCREENSHOTS names a folder to keep pictures of the windows in, for a look by eye.
    static void keepPicture(QWidget& w, const char* name)
    {
        // An unset variable reads as an empty string, so an ordinary run writes no pictures.
        const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOTS");
        // grab() renders the widget even when it was never shown, which the splash test relies on.
        // The result of save() is not checked, so the folder must already exist for a picture to
        // appear.
        if (!folder.isEmpty()) w.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    // Makes the window that a registered factory hands out. It has no parent yet, and its title is
    // what the Window menu and the tests later read back.
    static QWidget* newChild(const QString& title)
    {
        auto* w = new QWidget;
        w->setWindowTitle(title);
        return w;
    }
};

// While Wardrel runs the main window keeps painting, with its menus, toolbar and child
// windows waiting; afterwards every entry is as it was.
TEST_F(MainWindowTest, EntriesWaitWhileTheSecurityAdministratorRuns)
{
    // The data folder must exist before MDIForm_Load, which opens the databases in it.
    makeDataFolder();
    DatabaseCommands::install();
    std::function<void()> running;
    // Takes the place of starting a program: it keeps the completion callback and reports success,
    // so the program counts as running until the test calls that callback.
    DatabaseCommands::setProgramRunner([&running](const QString&, const QStringList&, const std::function<void()>& finished) {
        running = finished;
        return true;
    });
    frmMain w;
    ASSERT_TRUE(w.MDIForm_Load({QStringLiteral("jones")}, typedPassword(), chosenPassword()).databasesOpen);
    w.show();
    // A mixed set on purpose: About needs no registration while the vendors entry does. Their
    // states are recorded beforehand, because a blanket enable afterwards would switch on entries
    // that had been off.
    const QStringList names{QStringLiteral("mnudatadata_copy"), QStringLiteral("mnudatadata_security"), QStringLiteral("Secur02a"),
                            QStringLiteral("mnuHelpAbout"), QStringLiteral("mnutaskstasks_vendors")};
    QList<bool> before;
    for (const QString& name : names) before << w.entry(name)->isEnabled();

    w.entry(QStringLiteral("mnudatadata_security"))->trigger();
    // Shows that the trigger reached the runner. Calling an empty std::function further down would
    // throw instead of failing cleanly.
    ASSERT_TRUE(running);
    EXPECT_FALSE(w.menuBar()->isEnabled());
    EXPECT_FALSE(w.toolBar()->isEnabled());
    EXPECT_FALSE(w.workspace()->isEnabled());
    // Disabling the menu bar widget does not disable the QActions in it, and those can also be
    // reached by shortcut or from code, so each entry is checked by itself.
    for (const QString& name : names) EXPECT_FALSE(w.entry(name)->isEnabled()) << name.toStdString();
    QApplication::processEvents();   // the event loop runs on
    EXPECT_TRUE(w.isVisible());

    // Plays the end of the program; the window has to come back within this call, as no events are
    // processed before the checks.
    running();
    EXPECT_TRUE(w.menuBar()->isEnabled());
    EXPECT_TRUE(w.toolBar()->isEnabled());
    EXPECT_TRUE(w.workspace()->isEnabled());
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(w.entry(names[i])->isEnabled(), before[i]) << names[i].toStdString();
    EXPECT_TRUE(hasLedgerDb());
    // The runner captured the local variable running by reference, so it is replaced before that
    // variable goes out of scope.
    DatabaseCommands::setProgramRunner({});
}

}  // namespace

// Builds the window with an empty registry: the whole menu tree exists whether or not anything is
// registered, and registration only decides what is enabled.
TEST_F(MainWindowTest, MenuTreeCaptionsAndShortcuts)
{
    frmMain w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tavrel"));
    // Captions are compared character for character, including the accelerator marks and the blank
    // at the end of the About caption. Changing a caption in the form means changing it here too.
    const struct { const char* name; const char* caption; } entries[] = {
        {"mnudata", "&Data"},
        {"mnudatadata_compact", "C&ompact Database"},
        {"mnudatadata_security", "User &Security"},
        {"mnudatadata_exit", "&Exit"},
        {"mnuViewOptions", "&Options..."},
        {"mnutaskstasks_categories", "C&ategrories and Accounts"},
        {"mnutaskstasks_recurringinvoices", "&Batch Invoices"},
        {"check", "A/P &Check Processing"},
        {"check_recon", "Check Reconciliation"},
        {"mnutaskstasks_receivable", "Load From Accounts &Receivable"},
        {"disp_balance_acct", "Balances By Account"},
        {"mnutasksmaint", "Maintenance &Tasks"},
        {"mnt_balfwddos", "Bring Balances Forward From DOS Version"},
        {"yearend_balances", "Bring Prior Balances Forward"},
        {"mnuWindowTileHorizontal", "Tile &Horizontal"},
        {"mnuHelpSearchForHelpOn", "&Search For Help On..."},
        {"mnuHelpAbout", "&About "},
    };
    for (const auto& e : entries) {
        const QAction* a = w.entry(QString::fromLatin1(e.name));
        // Stops the test at an unknown name, before the null pointer is used on the next line.
        ASSERT_TRUE(a) << e.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(e.caption)) << e.name;
    }
    EXPECT_EQ(w.entry(QStringLiteral("mnuEditCut"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(w.entry(QStringLiteral("mnuEditPaste"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    EXPECT_TRUE(w.entry(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_TRUE(w.entry(QStringLiteral("mnuViewStatusBar"))->isChecked());
    EXPECT_EQ(w.toolBar()->objectName(), QStringLiteral("tbToolBar"));
    ASSERT_TRUE(w.reportButton()->menu());
    // The count together with the first and last entries pins both ends of the report list; adding
    // a report changes the count.
    EXPECT_EQ(w.reportButton()->menu()->actions().size(), 16);
    EXPECT_EQ(w.reportButton()->menu()->actions().first()->text(), QStringLiteral("Account Master List"));
    EXPECT_EQ(w.reportButton()->menu()->actions().last()->objectName(), QStringLiteral("rpt_batch"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("sbStatus"))->text(), QStringLiteral("Status"));
    // No events have been processed yet, so the time must be filled in while the window is built
    // and not by the first tick of a timer.
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("sbTime"))->text().isEmpty());
    // What work without a window of its own reports (a print, a saved entry) shows there.
    StatusLine::show(QStringLiteral("Printed to /tmp/x.pdf"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("sbStatus"))->text(), QStringLiteral("Printed to /tmp/x.pdf"));
}

TEST_F(MainWindowTest, EntriesFollowTheRegistry)
{
    // Registration comes before the window is built, because the constructor already sets the
    // enabled states that are checked below.
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_copy"), [] {});
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_recurringinvoices"), [] { return newChild(QStringLiteral("Batch")); });
    MenuRegistry::registerReport(QStringLiteral("rpt_trial"), [] {});
    // The batch entry needs two things, a registered window and this flag. With the flag off, the
    // registration alone must not enable it.
    gBatchOn = false;
    frmMain w;
    EXPECT_TRUE(w.entry(QStringLiteral("mnudatadata_copy"))->isEnabled());
    EXPECT_TRUE(w.entry(QStringLiteral("Camera"))->isEnabled());          // its toolbar button
    EXPECT_FALSE(w.entry(QStringLiteral("mnudatadata_repair"))->isEnabled());
    EXPECT_FALSE(w.entry(QStringLiteral("Wrench"))->isEnabled());
    EXPECT_FALSE(w.entry(QStringLiteral("mnutaskstasks_vendors"))->isEnabled());
    EXPECT_TRUE(w.entry(QStringLiteral("rpt_trial"))->isEnabled());
    EXPECT_FALSE(w.entry(QStringLiteral("rpt_ledger"))->isEnabled());
    EXPECT_FALSE(w.entry(QStringLiteral("mnutaskstasks_recurringinvoices"))->isEnabled());   // gBatchOn false
    gBatchOn = true;
    // Entries are worked out again here after the flag has changed; the registration itself is
    // still the one made above.
    w.refreshEntries();
    EXPECT_TRUE(w.entry(QStringLiteral("mnutaskstasks_recurringinvoices"))->isEnabled());
    // About and Options are handled by the main window itself and are enabled with nothing
    // registered for them.
    EXPECT_TRUE(w.entry(QStringLiteral("mnuHelpAbout"))->isEnabled());
    EXPECT_TRUE(w.entry(QStringLiteral("mnuViewOptions"))->isEnabled());
}

TEST_F(MainWindowTest, LoadSetsTheCaptionAndBatchInvoicesFromControl)
{
    makeDataFolder();
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_recurringinvoices"), [] { return newChild(QStringLiteral("Batch")); });
    // -1 is how Visual Basic stores True. The row is changed before loading, and the test never
    // sets gBatchOn itself, so the enabled entry below shows that the load took the value from the
    // row.
    changeLedger(QStringLiteral("UPDATE \"Control\" SET \"BatchOn\" = -1"));
    frmMain w;
    const Startup::LoadResult r = w.MDIForm_Load({QStringLiteral("jones")}, typedPassword(), chosenPassword());
    ASSERT_TRUE(r.databasesOpen);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Tavrel userid <jones> - database <")));
    EXPECT_TRUE(w.entry(QStringLiteral("mnutaskstasks_recurringinvoices"))->isEnabled());
    // A first start: 1000 twips from the corner, and most of the screen instead of the
    // 6500 twips square that holds little more than the toolbar; all of it on the screen.
    EXPECT_EQ(w.pos(), QPoint(67, 67));
    // Compared with the available area, without task bars, and by proportion, so that the test
    // does not depend on the size of the screen it runs on.
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_GT(w.width(), screen.width() * 3 / 4);
    EXPECT_GT(w.height(), screen.height() * 3 / 4);
    EXPECT_TRUE(screen.contains(QRect(w.pos(), w.size()))) << w.width() << "x" << w.height();

    // A size kept at shutdown is taken as it is, small or not.
    Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("6000"));
    // Settings are kept in twips, at 15 to the pixel: 6000 / 15 = 400 wide and 4500 / 15 = 300
    // high.
    Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), QStringLiteral("MainHeight"), QStringLiteral("4500"));
    // A second window is needed because the kept size is applied during MDIForm_Load.
    frmMain again;
    ASSERT_TRUE(again.MDIForm_Load({QStringLiteral("jones")}, typedPassword(), chosenPassword()).databasesOpen);
    EXPECT_EQ(again.size(), QSize(400, 300));
}

// Two different entries share one limit. The counter goes up inside the factories, so it tells a
// window that was never made from one that was made and thrown away.
TEST_F(MainWindowTest, AtMostTwoBalanceWindows)
{
    int made = 0;
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_cmp"), [&made] {
        ++made;
        return newChild(QStringLiteral("Balances %1").arg(made));
    });
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_acct"), [&made] {
        ++made;
        return newChild(QStringLiteral("By account %1").arg(made));
    });
    frmMain w;
    w.runEntry(QStringLiteral("disp_balance_cmp"));
    w.runEntry(QStringLiteral("disp_balance_acct"));
    w.runEntry(QStringLiteral("disp_balance_cmp"));
    // The third run is refused before its factory is called: three runs, two windows made.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(gBalanceWindowCount, 2);
    ASSERT_EQ(w.childWindows().size(), 2);
    // Deleting the frame deletes the child inside it, and the count must drop at once, without
    // help from the event loop.
    delete w.workspace()->subWindowList().first();    // one closes
    EXPECT_EQ(gBalanceWindowCount, 1);
    w.runEntry(QStringLiteral("disp_balance_cmp"));
    EXPECT_EQ(made, 3);
    EXPECT_EQ(gBalanceWindowCount, 2);
    // The one opened while another was open stands 1000 twips from the corner.
    const QList<QMdiSubWindow*> frames = w.workspace()->subWindowList();
    // The list is in order of creation, so the last frame is the newest. 1000 twips / 15 = 66.7,
    // which rounds to 67 pixels.
    EXPECT_EQ(frames.last()->pos(), QPoint(67, 67));
}

// The global count mirrors the balance windows that a main window really holds; it is not what the
// limit is decided by.
TEST_F(MainWindowTest, TheBalanceCountOutlivesNoMainWindow)
{
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_cmp"), [] { return newChild(QStringLiteral("Balances")); });
    {
        frmMain w;
        w.runEntry(QStringLiteral("disp_balance_cmp"));
        w.runEntry(QStringLiteral("disp_balance_cmp"));
        EXPECT_EQ(gBalanceWindowCount, 2);
        // Someone else's write to the count does not open a third window.
        gBalanceWindowCount = 0;
        // The global now says 0 while two windows are open. The run must still be refused, and it
        // sets the global back to 2.
        w.runEntry(QStringLiteral("disp_balance_cmp"));
        EXPECT_EQ(w.childWindows().size(), 2);
        EXPECT_EQ(gBalanceWindowCount, 2);
    }   // the main window goes with its balance windows open
    // Destroying the main window also destroys its children, and the count has to end at 0 or the
    // next main window would start with its limit used up.
    EXPECT_EQ(gBalanceWindowCount, 0);
    frmMain next;
    next.runEntry(QStringLiteral("disp_balance_cmp"));
    EXPECT_EQ(gBalanceWindowCount, 1);
}

TEST_F(MainWindowTest, ChildWindowsAndTheWindowMenu)
{
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_vendors"), [] { return newChild(QStringLiteral("Categories & Accounts")); });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_manual"), [] { return newChild(QStringLiteral("Journal Entry")); });
    frmMain w;
    // A fixed size and a shown window give the workspace a real area, without which the tiling
    // checks below would mean little.
    w.resize(800, 600);
    w.show();
    w.runEntry(QStringLiteral("mnutaskstasks_manual"));
    w.runEntry(QStringLiteral("mnutaskstasks_vendors"));
    ASSERT_EQ(w.childWindows().size(), 2);
    EXPECT_EQ(w.workspace()->subWindowList().last()->pos(), QPoint(0, 0));    // opens at 0,0
    EXPECT_FALSE(w.workspace()->subWindowList().last()->isMaximized());
    // The numbered entries of the Window menu are made by this call, so they can only be looked up
    // after it.
    w.refreshWindowList();
    const QAction* first = w.findChild<QAction*>(QStringLiteral("mnuWindowList_1"));
    const QAction* second = w.findChild<QAction*>(QStringLiteral("mnuWindowList_2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), QStringLiteral("&1 Journal Entry"));
    // A caption's "&" is shown as written, not taken as an accelerator.
    EXPECT_EQ(second->iconText(), QStringLiteral("2 Categories & Accounts"));
    EXPECT_TRUE(second->isChecked());         // the active one
    w.tileVertical();
    // The frames keep their order of creation through both tilings, so index 0 is the journal
    // window and index 1 the vendors window.
    const QList<QMdiSubWindow*> subs = w.workspace()->subWindowList();
    // Vertical tiles stand side by side: equal tops, and the first ends before the second begins.
    // Horizontal tiles are stacked, so the same checks are made with the axes exchanged.
    EXPECT_EQ(subs[0]->geometry().top(), subs[1]->geometry().top());
    EXPECT_LT(subs[0]->geometry().right(), subs[1]->geometry().left());
    w.tileHorizontal();
    EXPECT_EQ(subs[0]->geometry().left(), subs[1]->geometry().left());
    EXPECT_LT(subs[0]->geometry().bottom(), subs[1]->geometry().top());

    // The batch window opens maximized.
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_recurringinvoices"), [] { return newChild(QStringLiteral("Batch")); });
    gBatchOn = true;
    // This window was registered after the main window was built, so the entry stays disabled
    // until the states are worked out again.
    w.refreshEntries();
    w.runEntry(QStringLiteral("mnutaskstasks_recurringinvoices"));
    EXPECT_TRUE(w.workspace()->subWindowList().last()->isMaximized());
    // The flag is global and would otherwise stay on after this test.
    gBatchOn = false;
}

TEST_F(MainWindowTest, ChildThatClosesItselfTakesItsFrame)
{
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_manual"), [] { return newChild(QStringLiteral("Journal Entry")); });
    frmMain w;
    w.resize(800, 600);
    w.show();
    w.runEntry(QStringLiteral("mnutaskstasks_manual"));
    w.runEntry(QStringLiteral("mnutaskstasks_manual"));
    ASSERT_EQ(w.workspace()->subWindowList().size(), 2);
    // Closes the child widget and not the QMdiSubWindow around it, as a button on the form would.
    // An empty frame must not stay behind.
    w.childWindows().first()->close();                // its EXIT button
    // processEvents() does not carry out deleteLater() requests, so they are sent explicitly. The
    // second round picks up deletions that were requested while the first events were handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w.workspace()->subWindowList().size(), 1);
    // The remaining frame must still hold its child, so closing one window has not emptied the
    // other.
    EXPECT_EQ(w.workspace()->subWindowList().first()->widget()->windowTitle(), QStringLiteral("Journal Entry"));
    delete w.workspace()->subWindowList().first();    // the frame's own close still works
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.workspace()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, LoadsAskFirstAndReportsStartWithTheStopFlagCleared)
{
    int loads = 0;
    // Starts as true, so it can only end as false if the report really ran and saw the flag
    // cleared.
    bool stopSeen = true;
    MenuRegistry::registerAction(QStringLiteral("mnutaskstasks_payable"), [&loads] { ++loads; });
    MenuRegistry::registerReport(QStringLiteral("rpt_trial"), [&stopSeen] { stopSeen = gReportStop; });
    frmMain w;
    host.answer(Msg::No);
    w.runEntry(QStringLiteral("mnutaskstasks_payable"));
    // After No the action must not run at all; the question comes before the work.
    EXPECT_EQ(loads, 0);
    host.answer(Msg::Yes);
    w.runEntry(QStringLiteral("mnutaskstasks_payable"));
    EXPECT_EQ(loads, 1);
    // One question for each run: the earlier answer is not remembered.
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("Post From Accounts Payable to General Ledger?"));
    EXPECT_EQ(host.shown[0].flags, Msg::YesNo);
    EXPECT_EQ(host.shown[0].title, QStringLiteral("Post From Accounts Payable"));

    // Leaves a stop request behind as if from an earlier report. It has to be cleared before the
    // report's function starts, or the new report would end at once.
    gReportStop = true;
    w.entry(QStringLiteral("rpt_trial"))->trigger();
    EXPECT_FALSE(stopSeen);
}

TEST_F(MainWindowTest, ErrorsAreReportedUnlessTheEntryIgnoresThem)
{
    // All three entries fail in the same way, so any difference in what is shown comes from the
    // entry and not from the error.
    const auto fail = [] { throw AppError(3021, QStringLiteral("No current record.")); };
    MenuRegistry::registerAction(QStringLiteral("yearend_vendor"), fail);
    MenuRegistry::registerAction(QStringLiteral("mnutaskstasks_vendors"), fail);
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_copy"), fail);
    frmMain w;
    w.runEntry(QStringLiteral("mnutaskstasks_vendors"));
    // The toolbar button runs the function registered for mnudatadata_copy. trigger() does nothing
    // on a disabled action, which is why the registration precedes the window.
    w.entry(QStringLiteral("Camera"))->trigger();
    EXPECT_TRUE(host.shown.empty());
    w.runEntry(QStringLiteral("yearend_vendor"));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Error 3021")));
}

TEST_F(MainWindowTest, HelpAndAbout)
{
    frmMain w;
    w.runEntry(QStringLiteral("mnuHelpContents"));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text,
              QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
    EXPECT_EQ(host.shown[0].flags, Msg::Information);
    EXPECT_EQ(host.shown[0].title, w.windowTitle());

    frmAbout about(&w);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tavrel"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 2.22"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Tavrel"));
    EXPECT_TRUE(about.lblDescription->text().isEmpty());
    // Emptied so that index 0 below is the message from StartSysInfo and not the one from Help.
    host.shown.clear();
    EXPECT_FALSE(about.StartSysInfo());
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(host.shown[0].flags, 0);
    EXPECT_TRUE(host.shown[0].title.isEmpty());
    // Names a program that exists and ends at once, so the start can succeed without opening
    // anything on the screen.
    Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), Startup::SysInfoKey, QStringLiteral("/bin/true"));
    EXPECT_TRUE(about.StartSysInfo());
}

TEST_F(MainWindowTest, ClosingSavesThePlacementInTwipsAndClosesTheDatabases)
{
    makeDataFolder();
    frmMain w;
    ASSERT_TRUE(w.MDIForm_Load({QStringLiteral("jones")}, typedPassword(), chosenPassword()).databasesOpen);
    w.move(100, 40);
    w.resize(600, 400);
    w.show();
    // The globals follow the move before the window is closed: 100 * 15 = 1500 and 40 * 15 = 600
    // twips.
    EXPECT_EQ(gMainLeft, 1500);
    EXPECT_EQ(gMainTop, 600);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(gReportStop);
    EXPECT_TRUE(gQuitting);
    EXPECT_EQ(setting(QStringLiteral("MainLeft")), QStringLiteral("1500"));
    EXPECT_EQ(setting(QStringLiteral("MainTop")), QStringLiteral("600"));
    // 600 * 15 = 9000 and 400 * 15 = 6000, the reverse of the division made when a kept size is
    // loaded.
    EXPECT_EQ(setting(QStringLiteral("MainWidth")), QStringLiteral("9000"));
    EXPECT_EQ(setting(QStringLiteral("MainHeight")), QStringLiteral("6000"));
    EXPECT_EQ(setting(QStringLiteral("WindowState")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("DefaultDataBase")), gLedgerDbPath);
    // Both database handles must be released by the close itself, while the window object still
    // exists.
    EXPECT_FALSE(gLedgerDb || gHestraDb);
}

TEST_F(MainWindowTest, SignInBoxHidesThePasswordAndHandsItBackOnce)
{
    // Must be called before ask(), which blocks in its own event loop. The zero timer fires inside
    // that loop, when the box is the active modal widget, and then types and closes it.
    const auto answerWith = [](const char* typed, bool ok) {
        QTimer::singleShot(0, [typed, ok] {
            auto* box = qobject_cast<frmSignIn*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            QTest::keyClicks(field, QString::fromLatin1(typed));
            keepPicture(*box, "frmSignIn");
            ok ? box->accept() : box->reject();
        });
    };
    answerWith("s3cret", true);
    EXPECT_EQ(frmSignIn::ask(QStringLiteral("clerk")), std::optional<QString>(QStringLiteral("s3cret")));
    answerWith("s3cret", false);
    // The same text was typed, but a rejected box gives no value at all, so cancelling can be told
    // from an empty password.
    EXPECT_EQ(frmSignIn::ask(QStringLiteral("clerk")), std::nullopt);
}

TEST_F(MainWindowTest, SplashNamesTheVersion)
{
    // The splash is never shown or loaded; its labels must be filled by the constructor alone.
    frmSplash splash;
    EXPECT_EQ(splash.lblVersion->text(), QStringLiteral("Version 2.22"));
    EXPECT_EQ(splash.lblProductName->text(), QStringLiteral("Tavrel"));
    EXPECT_EQ(splash.lblPlatform->text(), QStringLiteral("Windows 95/98/ME/NT/2000"));
    keepPicture(splash, "frmSplash");
}
