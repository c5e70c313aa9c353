// Start-up and shutdown of the main program: settings, paths, sign-in, opening the databases,
// the Control values and what closing writes.
#include "test_startup_fixture.h"
#include "core/DatabaseCommands.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "platform/Workgroup.h"
#include <QDir>
#include <QFile>

using namespace TavrelGlobal;

// Several arguments are joined with single spaces into one name; with no arguments the login name
// is used.
TEST(StartupUserId, CommandLineWholeOrTheLoginName)
{
    EXPECT_EQ(Startup::userIdFrom({QStringLiteral("jones")}), QStringLiteral("jones"));
    EXPECT_EQ(Startup::userIdFrom({QStringLiteral("mary"), QStringLiteral("ann"), QStringLiteral("smith")}),
              QStringLiteral("mary ann smith"));
    const QString login = Startup::systemUserName();
    EXPECT_FALSE(login.isEmpty());
    EXPECT_EQ(Startup::userIdFrom({}), login);
}

// An inch has 1440 twips, so 96 dots per inch give 1440 / 96 = 15 and 120 give 12.
TEST(StartupPlacement, TwipsPerPixel)
{
    EXPECT_DOUBLE_EQ(Startup::twipsPerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(Startup::twipsPerPixel(120), 12.0);
}

// With nothing stored, the data folder is the Hestra path up to and including its last backslash,
// and the ledger and workgroup files are looked for in that folder.
TEST_F(StartupTest, DefaultsWithoutAnySetting)
{
    const Startup::Placement p = Startup::readPlacement();
    EXPECT_EQ(p.left, 1000);
    EXPECT_EQ(p.top, 1000);
    EXPECT_EQ(p.width, 6500);
    EXPECT_EQ(p.height, 6500);
    EXPECT_EQ(p.windowState, 0);

    const Startup::DatabasePaths paths = Startup::readPaths();
    EXPECT_EQ(paths.hestraDb, QStringLiteral("\\hestrasys\\hestra.mdb"));
    EXPECT_EQ(paths.dataFolder, QStringLiteral("\\hestrasys\\"));
    EXPECT_EQ(paths.ledgerDb, QStringLiteral("\\hestrasys\\tavrel.mdb"));
    EXPECT_EQ(paths.workgroup, QStringLiteral("\\hestrasys\\hestrasys.mdw"));
    EXPECT_EQ(Startup::workgroupUser(), QStringLiteral("Admin"));
}

// A bare file name has no backslash to cut at. The folder then becomes a single backslash, and the
// two other paths follow from it.
TEST_F(StartupTest, HestraPathWithoutAFolderUsesTheRoot)
{
    Settings::SaveSetting(QStringLiteral("Hestra"), QStringLiteral("Options"), QStringLiteral("DefaultDataBase"),
                          QStringLiteral("hestra.mdb"));
    const Startup::DatabasePaths paths = Startup::readPaths();
    EXPECT_EQ(paths.dataFolder, QStringLiteral("\\"));
    EXPECT_EQ(paths.ledgerDb, QStringLiteral("\\tavrel.mdb"));
    EXPECT_EQ(paths.workgroup, QStringLiteral("\\hestrasys.mdw"));
}

// The ledger's own setting is taken whole, so it may lie outside the data folder.
TEST_F(StartupTest, OwnLedgerSettingWinsOverTheDataFolder)
{
    Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), QStringLiteral("DefaultDataBase"),
                          QStringLiteral("\\books\\ledger.mdb"));
    EXPECT_EQ(Startup::readPaths().ledgerDb, QStringLiteral("\\books\\ledger.mdb"));
}

TEST_F(StartupTest, FreshDataFolderOpensUpgradesAndNamesTheCaption)
{
    makeDataFolder();
    const Startup::LoadResult r = loadAsAdmin({QStringLiteral("jones")});
    EXPECT_TRUE(r.databasesOpen);
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(prompts, 0);                     // "Admin" has no password in a new workgroup file,
    EXPECT_EQ(newPasswordPrompts, 1);          // so one is set before anything else
    EXPECT_TRUE(host.shown.empty());
    ASSERT_TRUE(gLedgerDb && gHestraDb);
    EXPECT_TRUE(gLedgerDb->tableExists(QStringLiteral("InvoicesBatch")));   // the upgrade ran
    EXPECT_EQ(gUserID, QStringLiteral("jones"));
    // The two-argument form of arg() fills both places in one pass, so a percent sign inside the
    // first path is not taken for a place marker.
    EXPECT_EQ(r.captionSuffix, QStringLiteral(" userid <jones> - database <%1> <%2>").arg(gLedgerDbPath, gDataFolder));
    EXPECT_TRUE(gLedgerDbPath.endsWith(QStringLiteral("tavrel.mdb")));
    ASSERT_TRUE(Startup::session());
    EXPECT_EQ(Startup::session()->user(), QStringLiteral("Admin"));
    EXPECT_EQ(gBalanceWindowCount, 0);
}

// The administrator of a new workgroup file sets a password at the first start; from then on
// the password is asked at sign-in, and the empty one no longer signs in.
TEST_F(StartupTest, FirstStartSetsTheAdministratorsPasswordAndTheNextAsksForIt)
{
    makeDataFolder();
    ASSERT_TRUE(loadAsAdmin().databasesOpen);
    EXPECT_EQ(gAdmins, QStringLiteral("Admins"));
    // Ends the first session so that the next load is a start of its own. The name of the
    // administrators' group is set by loading and emptied by closing.
    Startup::closeDatabases();
    EXPECT_TRUE(gAdmins.isEmpty());

    // The empty password that worked for the new file must now be refused, while the chosen one
    // signs in.
    EXPECT_EQ(testsupport::errorNumber([this] { Workgroup::signIn(workgroupFile(), Workgroup::AdminUser, QString()); }),
              JetError::NotLoggedIn);
    EXPECT_NO_THROW(Workgroup::signIn(workgroupFile(), Workgroup::AdminUser, AdminPassword));
    // Goes through every key of the section, so the password would be noticed under whatever name
    // it was stored.
    for (const QString& key : Settings::GetAllKeys(AppTitle, Startup::WorkgroupSection))
        EXPECT_NE(Settings::GetSetting(AppTitle, Startup::WorkgroupSection, key), AdminPassword);

    ASSERT_TRUE(loadAsAdmin().databasesOpen);
    // The counters run over both loads: the first start asked only for a new password, the second
    // only for the existing one.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(newPasswordPrompts, 1);
}

// Cancelling "Set Password" ends the program with nothing opened or changed; a password the
// rules refuse is never stored.
TEST_F(StartupTest, NoFirstPasswordNoProgram)
{
    makeDataFolder();
    // No answer stands for Cancel and ends the program without a message. A refused password shows
    // one message and leaves the program running with no database open.
    const struct { std::optional<QString> answer; bool ends; int shown; } cases[] = {
        {std::nullopt, true, 0},
        {QStringLiteral("short"), false, 1},
    };
    for (const auto& c : cases) {
        host.shown.clear();
        // Calls load directly because loadAsAdmin brings its own answer for the new password.
        const Startup::LoadResult r = Startup::load({QStringLiteral("jones")}, typedPassword(),
                                                    [&c](const QString&) { return c.answer; });
        EXPECT_FALSE(r.databasesOpen);
        EXPECT_EQ(r.endProgram, c.ends);
        EXPECT_FALSE(gLedgerDb || gHestraDb || Startup::session());
        EXPECT_EQ(int(host.shown.size()), c.shown);
        // The account still has no password, so the second case begins from the same state as the
        // first.
        EXPECT_FALSE(Workgroup::open(workgroupFile()).hasPassword(Workgroup::AdminUser));
    }
    EXPECT_EQ(prompts, 0);
}

// An empty problem text means the password is usable. Eight characters are just enough and seven
// are not. Spaces count: "   spaces   " has 3 + 6 + 3 = 12 characters, and trimmed to 6 it would
// be refused.
TEST(StartupPasswordRules, AtLeastEightCharactersTypedTheSameTwice)
{
    const struct { const char* password; const char* confirmation; bool usable; } cases[] = {
        {"12345678", "12345678", true},
        {"1234567", "1234567", false},
        {"", "", false},
        {"abcdefgh", "abcdefgH", false},
        {"   spaces   ", "   spaces   ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Startup::newPasswordProblem(QString::fromLatin1(c.password), QString::fromLatin1(c.confirmation)).isEmpty(),
                  c.usable)
            << c.password << " / " << c.confirmation;
}

TEST_F(StartupTest, OpenFailureIsCriticalAndLeavesNoDatabase)
{
    makeDataFolder();
    // Only the ledger is missing, yet the Hestra database must not stay open either: the two are
    // open together or not at all.
    QFile::remove(ledgerFile());
    const Startup::LoadResult r = loadAsAdmin();
    EXPECT_FALSE(r.databasesOpen);
    // An open failure does not end the program, unlike a missing Control table, and the caption is
    // still filled in.
    EXPECT_FALSE(r.endProgram);
    EXPECT_FALSE(gLedgerDb);
    EXPECT_FALSE(gHestraDb);
    EXPECT_FALSE(r.captionSuffix.isEmpty());
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, Msg::Critical);
    EXPECT_EQ(host.shown[0].title, QStringLiteral("frmMain_MDIForm_Load"));
    EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Error 3024"))) << host.shown[0].text.toStdString();
}

TEST_F(StartupTest, ALedgerThatIsNoDatabaseFailsTheSameWay)
{
    makeDataFolder();
    QFile::remove(ledgerFile());
    QFile junk(ledgerFile());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists and can be read but is no database, so the error number differs from the
    // 3024 of a missing file.
    junk.write("not a database at all, just text that is long enough to be read as a header.....");
    junk.close();
    const Startup::LoadResult r = loadAsAdmin();
    EXPECT_FALSE(r.databasesOpen);
    EXPECT_FALSE(gLedgerDb || gHestraDb);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Error 3343"))) << host.shown[0].text.toStdString();
}

// A damaged ledger is named damaged at start-up, never "already in use".
TEST_F(StartupTest, ADamagedLedgerIsReportedAsDamaged)
{
    // The first case cuts the file to 4096 + 700 = 4796 bytes; the second keeps its length and
    // overwrites all but the first 100 bytes.
    const struct { const char* what; qint64 keep; } cases[] = {{"cut short", 4096 + 700}, {"garbage after the header", 100}};
    for (const auto& c : cases) {
        makeDataFolder();
        QFile ledger(ledgerFile());
        ASSERT_TRUE(ledger.open(QIODevice::ReadWrite));
        const qint64 size = ledger.size();
        // The file must be longer than the part kept: otherwise resize would lengthen it instead
        // of cutting it, and the filler's length would not be positive.
        ASSERT_GT(size, c.keep) << c.what;
        if (c.keep > 100) {
            ledger.resize(c.keep);
        } else {
            ledger.seek(c.keep);
            // Writes exactly the bytes that remain, so the file size stays the same and only the
            // content is wrong.
            ledger.write(QByteArray(int(size - c.keep), '\x5a'));
        }
        ledger.close();
        host.shown.clear();
        const Startup::LoadResult r = loadAsAdmin();
        EXPECT_FALSE(r.databasesOpen) << c.what;
        ASSERT_EQ(host.shown.size(), 1u) << c.what;
        const QString text = host.shown[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("Error 3049")) && text.contains(QStringLiteral("damaged")))
            << c.what << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("in use"))) << c.what;
        Startup::closeDatabases();
        // The damaged folder goes away after the databases are closed, so the next case builds a
        // whole one before harming it.
        QDir(dataFolder()).removeRecursively();
    }
}

TEST_F(StartupTest, MissingControlTableEndsTheProgram)
{
    makeDataFolder();
    {
        // The inner block closes this connection before the start-up opens the same file.
        auto ledger = db::Database::open(ledgerFile());
        ledger->execute(QStringLiteral("DROP TABLE \"Control\""));
    }
    const Startup::LoadResult r = loadAsAdmin();
    // Without the Control table the program cannot go on, so here, unlike after an open failure,
    // the result asks for its end.
    EXPECT_TRUE(r.endProgram);
    EXPECT_FALSE(r.databasesOpen);
    EXPECT_FALSE(gLedgerDb || gHestraDb);
    ASSERT_FALSE(host.shown.empty());
    EXPECT_TRUE(host.shown.back().text.startsWith(QStringLiteral("Severe Error Opening Control Table: ")));
}

// Sign-in: the password is asked for only when the account has one; a wrong or missing one
// fails like any open failure.
class StartupSignIn : public StartupTest {
protected:
    // The base SetUp comes first, since the data folder is made with what it prepares. The new
    // workgroup file is changed under Admin, who signs in with the empty password before that
    // password is replaced. With a password already set, loading asks for it instead of for a new
    // one.
    void SetUp() override
    {
        StartupTest::SetUp();
        makeDataFolder();
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, QString());
        wg.addUser(QStringLiteral("clerk"), QStringLiteral("ledger-pw"));
        wg.setPassword(Workgroup::AdminUser, QString(), QStringLiteral("admin-pw"));
    }

    // Signs in with a fixed answer and notes which account was asked for. An empty optional stands
    // for a cancelled prompt.
    Startup::LoadResult loadAnswering(std::optional<QString> password)
    {
        return Startup::load(
            {QStringLiteral("jones")},
            [this, password](const QString& user) {
                askedFor << user;
                return password;
            },
            chosenPassword());
    }
    QStringList askedFor;
};

TEST_F(StartupSignIn, AccountFromTheSettingsWithItsPassword)
{
    // The account to sign in with comes from this setting; the name on the command line plays no
    // part in it.
    Settings::SaveSetting(AppTitle, Startup::WorkgroupSection, Startup::WorkgroupUserKey, QStringLiteral("clerk"));
    const Startup::LoadResult r = loadAnswering(QStringLiteral("ledger-pw"));
    EXPECT_TRUE(r.databasesOpen);
    EXPECT_EQ(askedFor, QStringList{QStringLiteral("clerk")});
    ASSERT_TRUE(Startup::session());
    EXPECT_EQ(Startup::session()->user(), QStringLiteral("clerk"));
    EXPECT_FALSE(Startup::session()->isAdmin());
    EXPECT_EQ(gUserID, QStringLiteral("jones"));     // the command line is a label only
    // The password is never kept with the settings.
    for (const QString& key : Settings::GetAllKeys(AppTitle, Startup::WorkgroupSection))
        EXPECT_NE(Settings::GetSetting(AppTitle, Startup::WorkgroupSection, key), QStringLiteral("ledger-pw"));
}

TEST_F(StartupSignIn, WrongOrCancelledPasswordOpensNothing)
{
    // A wrong password and a cancelled prompt end alike, with error 3029 and one critical message.
    const struct { std::optional<QString> answer; } cases[] = {{QStringLiteral("guess")}, {std::nullopt}};
    for (const auto& c : cases) {
        host.shown.clear();
        const Startup::LoadResult r = loadAnswering(c.answer);
        EXPECT_FALSE(r.databasesOpen);
        EXPECT_FALSE(gLedgerDb || gHestraDb);
        EXPECT_FALSE(Startup::session());
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_EQ(host.shown[0].flags, Msg::Critical);
        EXPECT_EQ(host.shown[0].title, QStringLiteral("frmMain_MDIForm_Load"));
        EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Error 3029")));
    }
    // The list grows over both cases, so two entries mean one question per load and no second try
    // after a wrong password.
    EXPECT_EQ(askedFor.size(), 2);
}

TEST_F(StartupSignIn, RightPasswordForAdmin)
{
    const Startup::LoadResult r = loadAnswering(QStringLiteral("admin-pw"));
    EXPECT_TRUE(r.databasesOpen);
    // No account is stored in the settings here, so Admin is the one asked for.
    EXPECT_EQ(askedFor, QStringList{QStringLiteral("Admin")});
    EXPECT_TRUE(Startup::session()->isAdmin());
}

// Critical messages go to Hestra's error log under the signed-in account's rights: a clerk
// without the insert right loses the row, never the program.
TEST_F(StartupSignIn, ErrorLogRowsNeedTheInsertRight)
{
    // Counts over a connection of its own. The rows carry the command-line name "jones", not the
    // workgroup account "clerk".
    const auto logRows = [this] {
        auto hestra = db::Database::open(dataFolder() + QLatin1Char('/') + DataFolder::HestraDbName);
        return hestra->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\" WHERE UserID = 'jones'")).toInt();
    };
    // The rights are given to the Users group and reach the clerk through it. Changing them takes
    // an administrator's sign-in, with the password that SetUp stored.
    const auto setUsersLogRights = [this](int rights) {
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, QStringLiteral("admin-pw"));
        wg.setPermissions(QStringLiteral("Error Log"), Workgroup::UsersGroup, rights);
    };
    setUsersLogRights(Workgroup::ReadData);
    Settings::SaveSetting(AppTitle, Startup::WorkgroupSection, Startup::WorkgroupUserKey, QStringLiteral("clerk"));
    ASSERT_TRUE(loadAnswering(QStringLiteral("ledger-pw")).databasesOpen);
    LogError::ErrMsgBox(QStringLiteral("Disk trouble"), Msg::Critical, QStringLiteral("Test"));
    // The message is still shown when its row cannot be written; only the log entry is lost.
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(logRows(), 0);
    // The session is closed before the rights change, so the next load signs in under the new
    // ones.
    Startup::closeDatabases();

    setUsersLogRights(Workgroup::InsertData);   // as a new data folder grants
    ASSERT_TRUE(loadAnswering(QStringLiteral("ledger-pw")).databasesOpen);
    LogError::ErrMsgBox(QStringLiteral("Disk trouble"), Msg::Critical, QStringLiteral("Test"));
    // One row and not two: the message refused earlier is not kept back and written later.
    EXPECT_EQ(logRows(), 1);
}

// Control at start: "&Batch Invoices" follows BatchOn; an empty or current batch date means
// the recurring-invoice check has run.
TEST_F(StartupTest, BatchInvoicesFollowControl)
{
    makeDataFolder();
    const QDate today = Clock::today();
    // Yesterday's date means the check is still due; today, tomorrow or no date means it is done.
    // An empty BatchOn counts as off. The last case shows that the two flags are independent:
    // batch invoices are off and the check is still due.
    const struct { QVariant batchOn; QVariant batchDate; bool enabled; bool checked; } cases[] = {
        {true, today, true, true},
        {true, today.addDays(-1), true, false},
        {true, today.addDays(1), true, true},
        {QVariant(), QVariant(), false, true},
        {false, today.addDays(-1), false, false},
    };
    for (const auto& c : cases) {
        // The values fill the question marks in order, and an empty QVariant is there to store no
        // value. This has to come before the load, because Control is read at start-up.
        changeLedger(QStringLiteral("UPDATE \"Control\" SET \"BatchOn\" = ?, \"BatchDate\" = ?, \"GLCashAccount\" = 42"),
                     {c.batchOn, c.batchDate});
        const Startup::LoadResult r = loadAsAdmin();
        ASSERT_TRUE(r.databasesOpen);
        EXPECT_EQ(r.batchInvoicesEnabled, c.enabled) << c.batchDate.toString().toStdString();
        EXPECT_EQ(gBatchOn, c.enabled);
        EXPECT_EQ(gBatchChecked, c.checked) << c.batchDate.toString().toStdString();
        EXPECT_EQ(gGLCashAccount, 42);
        // Closes the ledger before the next case changes it from outside.
        Startup::closeDatabases();
    }
}

// Shutdown writes the placement only in the normal state, the state unless minimized, and the
// ledger path always; both databases close in every case.
TEST_F(StartupTest, ShutdownKeysByWindowState)
{
    makeDataFolder();
    const struct { Startup::WindowShow show; const char* left; const char* state; } cases[] = {
        {Startup::WindowShow::Normal, "1500", "0"},
        {Startup::WindowShow::Maximized, "<none>", "2"},
        {Startup::WindowShow::Minimized, "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        // Clears the section so that a key written by the case before cannot pass for one written
        // by this case.
        Settings::DeleteSetting(AppTitle, QStringLiteral("Settings"));
        ASSERT_TRUE(loadAsAdmin().databasesOpen);
        Startup::Placement now;
        now.left = 1500;
        now.top = 750;
        now.width = 9000;
        now.height = 6000;
        // The first step of closing: it raises both flags while the databases are still open, and
        // unload then saves the settings and closes them.
        Startup::queryUnload();
        EXPECT_TRUE(gReportStop && gQuitting);
        Startup::unload(c.show, now);
        EXPECT_EQ(setting(QStringLiteral("MainLeft")), QString::fromLatin1(c.left));
        EXPECT_EQ(setting(QStringLiteral("MainHeight")),
                  c.show == Startup::WindowShow::Normal ? QStringLiteral("6000") : QStringLiteral("<none>"));
        EXPECT_EQ(setting(QStringLiteral("WindowState")), QString::fromLatin1(c.state));
        EXPECT_EQ(setting(QStringLiteral("DefaultDataBase")), gLedgerDbPath);
        EXPECT_FALSE(gLedgerDb || gHestraDb);
        EXPECT_TRUE(host.shown.empty());
    }
    // What was saved comes back at the next start.
    Startup::unload(Startup::WindowShow::Normal, Startup::Placement{1500, 750, 9000, 6000, 0});
    // The loop's later cases cleared the section and wrote no placement, so these numbers can only
    // come from the unload just before. That one ran with both databases already closed.
    const Startup::Placement back = Startup::readPlacement();
    EXPECT_EQ(back.left, 1500);
    EXPECT_EQ(back.top, 750);
    EXPECT_EQ(back.width, 9000);
}

TEST_F(StartupTest, ShutdownClosesTheDatabasesWhenASettingCannotBeWritten)
{
    makeDataFolder();
    ASSERT_TRUE(loadAsAdmin().databasesOpen);
    // A settings folder that cannot be made: writing fails.
    QFile blocker(dataFolder() + QStringLiteral("/not-a-folder"));
    // A plain file stands where a folder is needed, so no folder can be made beneath it. The root
    // is switched only after loading, because the start-up reads its own settings first.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings::setRoot(blocker.fileName() + QStringLiteral("/settings"));
    Startup::unload(Startup::WindowShow::Normal, Startup::Placement{});
    EXPECT_FALSE(gLedgerDb || gHestraDb);
    // One plain message is shown for the whole shutdown, and the databases are closed in spite of
    // the failure.
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, 0);
    EXPECT_EQ(host.shown[0].title, QStringLiteral("TAVREL Shutdown"));
}

TEST_F(StartupTest, QuittingOutlivesTheEndOfAReport)
{
    // Raises both flags. Since the end of any report clears gReportStop, only gQuitting can still
    // tell afterwards that the program is closing.
    Startup::queryUnload();
    clsReport::create().reset();     // a run ends: its release clears the stop flag
    EXPECT_FALSE(gReportStop);
    EXPECT_TRUE(gQuitting);
}

// Three steps: nothing stored, a path where no program exists, and one that can run. Only the last
// gives a path back; an empty result means there is nothing to start.
TEST_F(StartupTest, SystemInfoProgramOnlyWhenItCanRun)
{
    EXPECT_TRUE(Startup::systemInfoProgram().isEmpty());
    Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), Startup::SysInfoKey, QStringLiteral("/no/such/program"));
    EXPECT_TRUE(Startup::systemInfoProgram().isEmpty());
    Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), Startup::SysInfoKey, QStringLiteral("/bin/true"));
    EXPECT_EQ(Startup::systemInfoProgram(), QStringLiteral("/bin/true"));
}
