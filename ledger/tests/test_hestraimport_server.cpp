// The Hestra import on a server data set reads Hestra's owners on the connection start-up opened
// as the signed-in account: the server's grants decide what it may read.
#include "core/LedgerDb.h"
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include "ledger/HestraImport.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>

namespace {

TEST(HestraImportOnServer, ReadsOwnersAsTheSignedInAccount)
{
    // Skips before any setting is touched, so a run without a server leaves nothing to put back.
    if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
    testsupport::TempFolder tmp;
    const QString previousRoot = Settings::root();
    // The settings root is shared by the whole process, so it is pointed at a temporary folder and
    // put back at the end.
    Settings::setRoot(tmp.file(QStringLiteral("settings")));
    ScriptedMessageHost host;
    ScopedMessageHost scoped{host};
    const testsupport::ServerDataSet dataSet(tmp);
    // Start-up learns from this setting which data set to open, so it is written before the first
    // load.
    Settings::SaveSetting(TavrelGlobal::AppTitle, Startup::SettingsSection, Startup::ServerKey, dataSet.target());
    {
        Workgroup admin = Workgroup::openAs(dataSet.target(), Workgroup::AdminUser, testsupport::ServerDataSet::AdminPassword);
        admin.addUser(QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass"));
        auto hestra = db::Database::open(dataSet.target(), admin.serverOptions(Workgroup::HestraSchema,
                                                                               testsupport::ServerDataSet::AdminPassword));
        // A single owner is enough: a company count of 1 later means it was read, and 0 means it
        // was not.
        hestra->execute(QStringLiteral("INSERT INTO Owner (\"Owner Number\", \"Owner Name\") VALUES (7, 'Pell')"));
    }
    // The user name travels through the settings, the password through the callback that load()
    // calls.
    const auto loadAs = [](const QString& user, const QString& password) {
        Settings::SaveSetting(TavrelGlobal::AppTitle, Startup::WorkgroupSection, Startup::WorkgroupUserKey, user);
        return Startup::load({}, [password](const QString&) { return std::optional<QString>(password); },
                             [](const QString&) { return std::optional<QString>(); });
    };
    const auto companies = [] {
        return TavrelGlobal::ledgerDb().scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt();
    };

    ASSERT_TRUE(loadAs(QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass")).databasesOpen);
    host.answer(Msg::Yes);
    // The refusal arrives as a message, with an empty list returned and nothing thrown.
    EXPECT_TRUE(HestraImport::getRecords(HestraImport::Mode::Companies, {}).isEmpty());
    ASSERT_FALSE(host.shown.empty());
    EXPECT_TRUE(host.shown.back().text.contains(QLatin1String("3112"))) << host.shown.back().text.toStdString();
    EXPECT_EQ(companies(), 0);
    // Closed before the next sign-in, so that Admin does not read over connections opened for the
    // clerk.
    Startup::closeDatabases();

    host.shown.clear();
    ASSERT_TRUE(loadAs(QStringLiteral("Admin"), testsupport::ServerDataSet::AdminPassword).databasesOpen);
    host.answer(Msg::Yes);
    EXPECT_EQ(HestraImport::getRecords(HestraImport::Mode::Companies, {}), QStringList());
    // The list is empty for the clerk as well, so it is this count that tells success from
    // refusal.
    EXPECT_EQ(companies(), 1);
    EXPECT_TRUE(TavrelGlobal::gHestraDb && TavrelGlobal::gHestraDb->isOpen());   // still start-up's
    Startup::closeDatabases();
    Settings::setRoot(previousRoot);
}

}  // namespace
