/*
 * Tests build on this fixture by adding accounts, staging rows in TransactionTemp, running the
 * posting code and reading the resulting tables back. All helpers work on the one connection that
 * ledger() returns, so setup must finish before any of them is used.
 */
#pragma once
// A current ledger (the shipped base database brought up to date) with helpers to stage rows
// and read back what posting wrote.
#include "ledger/testsupport/LedgerFixture.h"
#include "core/TavrelGlobal.h"

class PostingTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A failed ASSERT leaves only this function, so a derived SetUp still runs on after the
        // call.
        ASSERT_NE(TavrelGlobal::VersionCheck(), TavrelGlobal::VersionCheckResult::Failed);
        ASSERT_NE(TavrelGlobal::VersionCheck(), TavrelGlobal::VersionCheckResult::ControlTableError);
        // Tests count the messages posting shows, so anything shown during setup must not remain.
        messages.shown.clear();
    }

    void addAccount(qint64 key, const QString& description, const QString& oldNumber = QStringLiteral("1000"),
                    const QString& category = QStringLiteral("001_"))
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                        "\"Account Number\", OldAccountNumber) VALUES (?, ?, ?, ?, ?, ?)"),
                         {key, description, category, category, key, oldNumber});
    }

    // Designated initializers must follow this field order. An empty QVariant as account or date
    // stages a NULL.
    struct Staged {
        qint32 company = 1;
        qint32 department = 1;
        QVariant account = 1;
        QVariant date = QDate(2026, 3, 1);
        const char* amount = "0";
        QString description;
        QString journal;
        QString source;
        qint32 check = 0;
    };
    // Returns the new row's IndexNumber, which tests use to find or alter that row later.
    qint64 stage(const Staged& s)
    {
        ledger().execute(QStringLiteral("INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, "
                                        "Date, Journal, Source, Description, CheckNumber, Amount) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {s.company, s.department, s.account, s.date, s.journal, s.source, s.description, s.check,
                          QVariant::fromValue(Currency::parse(QString::fromLatin1(s.amount)))});
        return ledger().lastInsertId();
    }

    // A NULL result reads as a zero amount, so use count() to prove that a row is absent.
    Currency column(const QString& table, const QString& name, qint32 company, qint32 department, qint64 account)
    {
        // name comes from the test's own table of expectations
        const QVariant v = ledger().scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE CompanyNumber = ? AND "
                                                          "DepartmentNumber = ? AND AccountNumber = ?").arg(name, table),
                                           {company, department, account});
        return v.isNull() ? Currency() : v.value<Currency>();
    }
    // Also serves sums: an amount column totals in raw units, comparable with Currency::raw().
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return ledger().scalar(sql, params).toLongLong();
    }
    static Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }
};
