// Faultlens with the setting "Server": the log is read as the signed-in account, and only the
// server decides who may clear it.
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include "logviewer/ErrorLogView.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>

using Faultlens::ErrorLogView;

namespace {

// Runs only where a test server is configured and skips otherwise. One administrator view stays
// open through the whole test, so that it can first write the row the clerk sees and later check
// that the row survived.
TEST(ErrorLogOnServer, SignsInAsTheAccountAndTheServerKeepsTheLogFromClerks)
{
    if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
    testsupport::TempFolder tmp;
    // The settings root is shared state, so the old one is kept here and put back on the last
    // line. The server setting below is saved after the switch and therefore lands in the
    // temporary folder.
    const QString previousRoot = Settings::root();
    Settings::setRoot(tmp.file(QStringLiteral("settings")));
    ScriptedMessageHost host;
    ScopedMessageHost scoped{host};
    const testsupport::ServerDataSet dataSet(tmp);
    Settings::SaveSetting(TavrelGlobal::AppTitle, Startup::SettingsSection, Startup::ServerKey, dataSet.target());
    Workgroup::openAs(dataSet.target(), Workgroup::AdminUser, testsupport::ServerDataSet::AdminPassword)
        .addUser(QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass"));
    const auto answer = [](const QString& password) { return [password](const QString&) { return std::optional<QString>(password); }; };
    const auto noNewPassword = [](const QString&) { return std::optional<QString>(); };

    ErrorLogView admin;
    // An assertion that stops the test, because everything below works through this signed-in
    // connection.
    ASSERT_EQ(admin.load(QStringLiteral("admin"), answer(testsupport::ServerDataSet::AdminPassword), noNewPassword),
              ErrorLogView::Opened::Loaded);
    EXPECT_TRUE(admin.isAdmin());
    admin.database().execute(QStringLiteral("INSERT INTO \"Error Log\" (\"Application Name\", \"Application Message\") "
                                            "VALUES ('Tavrel', 'disk')"));

    // Two different failures: an unknown account with a password that is valid for the clerk, then
    // a known account with a wrong password.
    ErrorLogView stranger, wrong, clerk;
    EXPECT_EQ(stranger.load(QStringLiteral("stranger"), answer(QStringLiteral("Cl3rk-pass")), noNewPassword), ErrorLogView::Opened::Failed);
    EXPECT_EQ(wrong.load(QStringLiteral("clerk"), answer(QStringLiteral("guess-again")), noNewPassword), ErrorLogView::Opened::Failed);
    // Both refusals give the same text, so the message does not reveal whether the account exists.
    // Comparing the whole list also proves that the administrator's sign-in showed nothing.
    EXPECT_EQ(testsupport::shownTexts(host), QStringList(2, QStringLiteral("Not a valid account name or password.")));
    ASSERT_EQ(clerk.load(QStringLiteral("clerk"), answer(QStringLiteral("Cl3rk-pass")), noNewPassword), ErrorLogView::Opened::Loaded);
    EXPECT_FALSE(clerk.isAdmin());
    EXPECT_EQ(clerk.shownCount(), 1);
    // The statement goes straight to the clerk's connection, so the refusal comes from the
    // database and not from the view.
    EXPECT_EQ(testsupport::errorNumber([&] { clerk.database().execute(QStringLiteral("DELETE FROM \"Error Log\"")); }),
              JetError::NoPermission);
    EXPECT_EQ(admin.database().scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\"")).toInt(), 1);
    Settings::setRoot(previousRoot);
}

}  // namespace
