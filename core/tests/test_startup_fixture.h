#pragma once
// A data folder made by the shipped setup, with settings of the test's own and a scripted
// message host; the program's shared state is put back after each test.
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>
#include <memory>

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousRoot = Settings::root();
        Settings::setRoot(m_tmp.file(QStringLiteral("settings")));
        m_scoped = std::make_unique<ScopedMessageHost>(host);
        Clock::set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        resetShared();
    }
    void TearDown() override
    {
        Startup::closeDatabases();
        resetShared();
        Clock::reset();
        m_scoped.reset();
        Settings::setRoot(m_previousRoot);
    }

    static void resetShared()
    {
        using namespace TavrelGlobal;
        gUserID.clear();
        gDataFolder.clear();
        gLedgerDbPath.clear();
        gHestraDbPath.clear();
        gReportStop = false;
        gQuitting = false;
        gBatchOn = false;
        gBatchChecked = false;
        gBatchDate = QDate();
        gGLCashAccount = 0;
        gBalanceWindowCount = 0;
    }

    // The data folder, as the setup command makes it; Hestra's setting then points into it.
    QString makeDataFolder()
    {
        const DataFolder::SetupReport report = DataFolder::setupDataFolder(dataFolder());
        EXPECT_TRUE(report.ok) << report.error.toStdString();
        return dataFolder();
    }
    QString dataFolder() const { return m_tmp.file(QStringLiteral("hestrasys")); }
    QString ledgerFile() const { return dataFolder() + QStringLiteral("/tavrel.mdb"); }
    QString workgroupFile() const { return dataFolder() + QStringLiteral("/hestrasys.mdw"); }

    // The administrator's password: chosen in "Set Password" at the first start of a new data
    // folder, typed at every later one.
    static inline const QString AdminPassword = QStringLiteral("first-start-pw");
    Startup::PasswordPrompt typedPassword()
    {
        return [this](const QString&) {
            ++prompts;
            return std::optional<QString>(AdminPassword);
        };
    }
    Startup::NewPasswordPrompt chosenPassword()
    {
        return [this](const QString&) {
            ++newPasswordPrompts;
            return std::optional<QString>(AdminPassword);
        };
    }
    // Start-up as the account the settings name ("Admin" by default).
    Startup::LoadResult loadAsAdmin(const QStringList& args = {QStringLiteral("jones")})
    {
        return Startup::load(args, typedPassword(), chosenPassword());
    }

    // Loads once (which upgrades the ledger), runs the SQL on the ledger, and closes again.
    void changeLedger(const QString& sql, const QVariantList& params = {})
    {
        const Startup::LoadResult first = loadAsAdmin();
        ASSERT_TRUE(first.databasesOpen);
        TavrelGlobal::gLedgerDb->execute(sql, params);
        Startup::closeDatabases();
        resetShared();
    }

    QString setting(const QString& key) const
    {
        return Settings::GetSetting(TavrelGlobal::AppTitle, QStringLiteral("Settings"), key, QStringLiteral("<none>"));
    }

    ScriptedMessageHost host;
    int prompts = 0;              // sign-in passwords asked
    int newPasswordPrompts = 0;   // "Set Password" shown

private:
    testsupport::TempFolder m_tmp;
    QString m_previousRoot;
    std::unique_ptr<ScopedMessageHost> m_scoped;
};
