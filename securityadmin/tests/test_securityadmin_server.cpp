// Wardrel with the setting "Server": it administers the data set's roles, and what it sets is
// what the server then enforces on the accounts' own connections.
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include "securityadmin/SecurityAdmin.h"
#include <gtest/gtest.h>

using Wardrel::SecurityAdmin;
using testsupport::errorNumber;

namespace {

class SecurityAdminOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
        m_previousRoot = Settings::root();
        Settings::setRoot(tmp.file(QStringLiteral("settings")));
        dataSet.emplace(tmp);
        Settings::SaveSetting(TavrelGlobal::AppTitle, Startup::SettingsSection, Startup::ServerKey, dataSet->target());
    }
    void TearDown() override
    {
        if (!m_previousRoot.isEmpty()) Settings::setRoot(m_previousRoot);
    }
    bool startAs(SecurityAdmin& admin, const QString& user, const QString& password)
    {
        Settings::SaveSetting(Wardrel::AppName, Wardrel::WorkgroupSection, Wardrel::WorkgroupUserKey, user);
        return admin.start([password](const QString&) { return std::optional<QString>(password); },
                           [](const QString&) { return std::optional<QString>(); });
    }
    // Hestra's tables as the account itself sees them on its own connection.
    std::shared_ptr<db::Database> hestraAs(const QString& user, const QString& password) const
    {
        const Workgroup wg = Workgroup::openAs(dataSet->target(), user, password);
        return db::Database::open(dataSet->target(), wg.serverOptions(Workgroup::HestraSchema, password));
    }
    testsupport::TempFolder tmp;
    std::optional<testsupport::ServerDataSet> dataSet;
    ScriptedMessageHost host;
    ScopedMessageHost scoped{host};

private:
    QString m_previousRoot;
};

TEST_F(SecurityAdminOnServer, AClerkAddedWithoutRightsIsRefusedByTheServerUntilGranted)
{
    SecurityAdmin admin;
    ASSERT_TRUE(startAs(admin, QStringLiteral("Admin"), testsupport::ServerDataSet::AdminPassword));
    EXPECT_EQ(admin.tableNames(), (QStringList{QStringLiteral("Building"), QStringLiteral("Error Log"), QStringLiteral("Owner")}));
    host.answerInput(QStringLiteral("Clerk"));
    ASSERT_EQ(admin.newUser([](const QString&) { return std::optional<QString>(QStringLiteral("Cl3rk-pass")); }),
              QStringLiteral("Clerk"));
    EXPECT_EQ(admin.userNames(), (QStringList{QStringLiteral("Admin"), QStringLiteral("Clerk")}));
    EXPECT_EQ(admin.groupsOf(QStringLiteral("clerk")), QStringList{Workgroup::UsersGroup});

    auto clerk = hestraAs(QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass"));
    EXPECT_EQ(errorNumber([&] { clerk->scalar(QStringLiteral("SELECT count(*) FROM Owner")); }), JetError::NoReadPermission);

    ASSERT_TRUE(admin.applyPermissions({QStringLiteral("Owner"), QStringLiteral("Building")}, QStringLiteral("Clerk"),
                                       {true, false, true, false}));   // read and insert
    EXPECT_EQ(admin.permissions(QStringLiteral("Owner"), QStringLiteral("clerk")), (Wardrel::Ticks{true, false, true, false}));
    EXPECT_EQ(clerk->scalar(QStringLiteral("SELECT count(*) FROM Owner")).toInt(), 0);
    clerk->execute(QStringLiteral("INSERT INTO Building (\"Building Number\") VALUES (4)"));
    EXPECT_EQ(errorNumber([&] { clerk->execute(QStringLiteral("DELETE FROM Building")); }), JetError::NoPermission);

    // Read only from now on: the insert right is taken back on the server too.
    ASSERT_TRUE(admin.applyPermissions({QStringLiteral("Building")}, QStringLiteral("Clerk"), {true, false, false, false}));
    EXPECT_EQ(errorNumber([&] { clerk->execute(QStringLiteral("INSERT INTO Building (\"Building Number\") VALUES (5)")); }),
              JetError::NoPermission);
    EXPECT_TRUE(host.shown.empty()) << testsupport::shownTexts(host).join(QLatin1Char('\n')).toStdString();
}

TEST_F(SecurityAdminOnServer, AClerkChangesNothingButItsOwnPassword)
{
    {
        SecurityAdmin admin;
        ASSERT_TRUE(startAs(admin, QStringLiteral("Admin"), testsupport::ServerDataSet::AdminPassword));
        host.answerInput(QStringLiteral("clerk"));
        ASSERT_TRUE(admin.newUser([](const QString&) { return std::optional<QString>(QStringLiteral("Cl3rk-pass")); }));
    }
    SecurityAdmin wrong, clerk;
    EXPECT_FALSE(startAs(wrong, QStringLiteral("clerk"), QStringLiteral("guess-again")));
    ASSERT_TRUE(startAs(clerk, QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass")));
    host.shown.clear();
    host.answerInput(QStringLiteral("Clerks"));
    EXPECT_FALSE(clerk.newGroup());
    EXPECT_FALSE(clerk.applyGroups(QStringLiteral("clerk"), {Workgroup::AdminsGroup, Workgroup::UsersGroup}));
    EXPECT_FALSE(clerk.applyPermissions({QStringLiteral("Owner")}, QStringLiteral("clerk"), {true, true, true, true}));
    EXPECT_EQ(host.shown.size(), 3u);
    EXPECT_EQ(clerk.groupsOf(QStringLiteral("clerk")), QStringList{Workgroup::UsersGroup});

    ASSERT_TRUE(clerk.changeOwnPassword([](const QString&) {
        return std::optional<Startup::PasswordChange>({QStringLiteral("Cl3rk-pass"), QStringLiteral("N3w-clerk-pass")});
    }));
    EXPECT_EQ(errorNumber([&] { Workgroup::openAs(dataSet->target(), QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass")); }),
              JetError::NotLoggedIn);
    Workgroup::openAs(dataSet->target(), QStringLiteral("clerk"), QStringLiteral("N3w-clerk-pass"));
}

}  // namespace
