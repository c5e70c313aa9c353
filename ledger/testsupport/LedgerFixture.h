/*
 * SetUp fixes the clock, builds the ledger database in a temporary folder and publishes it through
 * gLedgerDb; TearDown takes these back in reverse. The helpers insert their rows with plain SQL
 * through that same global, so a test and the ledger code it calls work on the same tables. A
 * derived fixture picks the chart through the constructor, because the database is built only
 * later, in SetUp.
 */
#pragma once
// A new ledger database, as a data folder receives it, installed as gLedgerDb for one test,
// with the clock fixed and a scripted message host.
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>
#include <memory>

class LedgerTest : public ::testing::Test {
protected:
    explicit LedgerTest(DataFolder::Chart chart = DataFolder::Chart::Empty) : m_chart(chart) {}

    void SetUp() override
    {
        Clock::set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        TavrelGlobal::gLedgerDb = DataFolder::createLedgerDb(ledgerDb.target(), m_chart);
        // The company cache is dropped once the new database is installed, and again in TearDown
        // before it goes, so that no test answers from another test's companies.
        TavrelGlobal::InvalidateCompanyCache();
    }
    void TearDown() override
    {
        TavrelGlobal::InvalidateCompanyCache();
        TavrelGlobal::gLedgerDb.reset();
        Clock::reset();
    }

    // Dereferences the global, so it may be called only between SetUp and TearDown.
    db::Database& ledger() { return *TavrelGlobal::gLedgerDb; }

    void addCompany(qint32 number, const QVariant& fiscalYearEnd, const QVariant& currentYear,
                    const QString& name = QStringLiteral("Company"))
    {
        ledger().execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) "
                                        "VALUES (?, ?, ?, ?)"),
                         {number, name, fiscalYearEnd, currentYear});
    }
    void addDepartment(qint32 number, qint32 company, const QString& name = QStringLiteral("Department"))
    {
        ledger().execute(QStringLiteral("INSERT INTO Department (\"Department Number\", Name, \"Company Number\") "
                                        "VALUES (?, ?, ?)"),
                         {number, name, company});
    }
    // The amount is text, so a value such as "10.10" reaches Currency::parse without being rounded
    // through a double.
    void post(qint32 company, qint32 department, qint32 account, const QVariant& date, const char* amount)
    {
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, "
                                        "Date, Amount) VALUES (?, ?, ?, ?, ?)"),
                         {company, department, account, date, QVariant::fromValue(Currency::parse(QString::fromLatin1(amount)))});
    }

    QStringList shownTexts() const { return testsupport::shownTexts(messages); }

    // Declaration order matters from here on: hostScope is built on messages and the databases on
    // folder, and destruction runs in reverse, so what is referred to outlives its user.
    ScriptedMessageHost messages;
    ScopedMessageHost hostScope{messages};
    testsupport::TempFolder folder;
    testsupport::TestDatabase ledgerDb{folder, DataFolder::LedgerDbName};   // a file here, or a server database

    // Hestra's database of this test, made on the first call; later calls give the same one.
    QString hestraTarget()
    {
        if (!m_hestraDb) m_hestraDb = std::make_unique<testsupport::TestDatabase>(folder, DataFolder::HestraDbName);
        return m_hestraDb->target();
    }

private:
    std::unique_ptr<testsupport::TestDatabase> m_hestraDb;
    DataFolder::Chart m_chart;
};
