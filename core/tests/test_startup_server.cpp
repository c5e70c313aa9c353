// Start-up with the setting "Server": signing in is connecting as the workgroup account, and both
// the ledger and Hestra's tables are opened as that account, so the server enforces its rights.
#include "core/DatabaseCommands.h"
#include "core/LogError.h"
#include "test_startup_fixture.h"
#include <QDirIterator>

using namespace TavrelGlobal;
using testsupport::errorNumber;

namespace {

class StartupOnServer : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
        dataSet.emplace(folder);
        Settings::SaveSetting(AppTitle, Startup::SettingsSection, Startup::ServerKey, dataSet->target());
        Workgroup::openAs(dataSet->target(), Workgroup::AdminUser, Admin)
            .addUser(QStringLiteral("clerk"), ClerkPassword);
    }
    Startup::LoadResult loadAs(const QString& user, std::optional<QString> password)
    {
        Settings::SaveSetting(AppTitle, Startup::WorkgroupSection, Startup::WorkgroupUserKey, user);
        return Startup::load({QStringLiteral("jones")},
                             [this, password](const QString& asked) {
                                 askedFor << asked;
                                 return password;
                             },
                             chosenPassword());
    }
    // Every settings file, for a password that must never be there.
    bool settingsHold(const QString& text) const
    {
        for (QDirIterator it(Settings::root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) return true;
        }
        return false;
    }
    static inline const QString Admin = testsupport::ServerDataSet::AdminPassword;
    static inline const QString ClerkPassword = QStringLiteral("Cl3rk-pass");
    testsupport::TempFolder folder;
    std::optional<testsupport::ServerDataSet> dataSet;
    QStringList askedFor;
};

TEST_F(StartupOnServer, AdminSignsInAndTheCaptionNamesTheServer)
{
    const Startup::LoadResult r = loadAs(QStringLiteral("Admin"), Admin);
    ASSERT_TRUE(r.databasesOpen) << testsupport::shownTexts(host).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(askedFor, QStringList{QStringLiteral("Admin")});   // always asked: the server checks it
    EXPECT_EQ(newPasswordPrompts, 0);
    ASSERT_TRUE(gLedgerDb && gHestraDb);
    EXPECT_TRUE(gLedgerDb->isServer() && gHestraDb->isServer());
    EXPECT_TRUE(gLedgerDb->tableExists(QStringLiteral("InvoicesBatch")));   // the upgrade ran
    EXPECT_TRUE(gHestraDb->tableExists(QStringLiteral("Error Log")));
    EXPECT_EQ(r.captionSuffix, QStringLiteral(" userid <jones> - server <%1>").arg(dataSet->target()));
    EXPECT_TRUE(Startup::session()->isAdmin());
    EXPECT_EQ(gAdmins, Workgroup::AdminsGroup);
    Startup::unload(Startup::WindowShow::Normal, Startup::Placement());
    EXPECT_FALSE(settingsHold(Admin));
}

TEST_F(StartupOnServer, WrongCancelledOrForeignSignInOpensNothing)
{
    const struct { const char* user; std::optional<QString> password; } cases[] = {
        {"Admin", QStringLiteral("guess-again")},
        {"Admin", std::nullopt},
        {"Admin", QString()},
        {"nobody", ClerkPassword},
        {"Users", ClerkPassword},
    };
    for (const auto& c : cases) {
        host.shown.clear();
        const Startup::LoadResult r = loadAs(QString::fromUtf8(c.user), c.password);
        EXPECT_FALSE(r.databasesOpen) << c.user;
        EXPECT_FALSE(gLedgerDb || gHestraDb || Startup::session()) << c.user;
        ASSERT_EQ(host.shown.size(), 1u) << c.user;
        EXPECT_EQ(host.shown[0].flags, Msg::Critical);
        EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Error 3029"))) << host.shown[0].text.toStdString();
    }
}

// A clerk works in the ledger and writes error-log rows, but the server refuses it Hestra's owners.
TEST_F(StartupOnServer, TheServerRefusesAClerkWhatItWasNotGranted)
{
    ASSERT_TRUE(loadAs(QStringLiteral("clerk"), ClerkPassword).databasesOpen);
    EXPECT_FALSE(Startup::session()->isAdmin());
    EXPECT_EQ(errorNumber([] { gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM Owner")); }), JetError::NoReadPermission);
    EXPECT_EQ(errorNumber([] { gHestraDb->execute(QStringLiteral("INSERT INTO Owner (\"Owner Number\") VALUES (1)")); }),
              JetError::NoPermission);
    EXPECT_EQ(errorNumber([] { gLedgerDb->execute(QStringLiteral("UPDATE Control SET GLSourceNumber = 3")); }), 0);
    LogError::ErrMsgBox(QStringLiteral("Disk trouble"), Msg::Critical, QStringLiteral("Test"));
    EXPECT_EQ(gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\" WHERE UserID = 'jones'")).toInt(), 1);

    // Given the right in Wardrel, the next start reads them.
    Startup::closeDatabases();
    Workgroup::openAs(dataSet->target(), Workgroup::AdminUser, Admin)
        .setPermissions(QStringLiteral("owner"), QStringLiteral("Clerk"), Workgroup::ReadData);
    ASSERT_TRUE(loadAs(QStringLiteral("clerk"), ClerkPassword).databasesOpen);
    EXPECT_EQ(gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM Owner")).toInt(), 0);
    EXPECT_FALSE(settingsHold(ClerkPassword));
}

// The Data menu on a server ledger: Wardrel runs with the session kept open (there is no file to
// free, and the password is gone), the membership is read again as the account; copy, compact and
// repair say what to do instead and change nothing.
TEST_F(StartupOnServer, DataCommandsKeepTheServerSessionOpen)
{
    ASSERT_TRUE(loadAs(QStringLiteral("clerk"), ClerkPassword).databasesOpen);
    bool ledgerOpenDuringRun = false;
    DatabaseCommands::setProgramRunner([&](const QString&, const QStringList&, const std::function<void()>& finished) {
        ledgerOpenDuringRun = gLedgerDb && gLedgerDb->isOpen();
        Workgroup::openAs(dataSet->target(), Workgroup::AdminUser, Admin).addMember(QStringLiteral("clerk"), Workgroup::AdminsGroup);
        if (finished) finished();
        return true;
    });
    DatabaseCommands::UserSecurity();
    DatabaseCommands::setProgramRunner({});
    EXPECT_TRUE(ledgerOpenDuringRun);
    EXPECT_EQ(gAdmins, Workgroup::AdminsGroup);
    ASSERT_TRUE(gLedgerDb && gLedgerDb->isServer());
    EXPECT_EQ(errorNumber([] { gLedgerDb->scalar(QStringLiteral("SELECT count(*) FROM Control")); }), 0);

    for (const auto& command : {DatabaseCommands::CopyDatabase, DatabaseCommands::CompactDatabase, DatabaseCommands::RepairDatabase}) {
        host.shown.clear();
        command();
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_TRUE(host.shown[0].text.contains(QLatin1String("keeps its own copies and maintenance"))) << host.shown[0].text.toStdString();
        EXPECT_TRUE(gLedgerDb && gLedgerDb->isOpen());
    }
    EXPECT_TRUE(host.prompts.isEmpty());
}

}  // namespace
