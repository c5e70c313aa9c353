/*
 * Builds the ledger that the reconciliation tests start from and gives them short helpers to add
 * rows and read results. SetUp upgrades the database first, then opens the second database behind
 * a global, and after that inserts companies, departments, accounts and one vendor. item and check
 * insert rows by plain SQL without posting them, so balances stay unchanged until the code under
 * test writes them. column, count and errorLog read back what that code left, while row builds a
 * reconciliation row with no database record behind it.
 */
#pragma once
// A current ledger with one company whose fiscal year starts in July (from 1 July 2025), a
// three-digit company, a chart with a cash account, vendors, and Hestra's database for the
// error-log rows. Today is 15 March 2026.
#include "checks/BankRec.h"
#include "core/TavrelGlobal.h"
#include "ledger/testsupport/LedgerFixture.h"
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class ReconTest : public LedgerTest {
protected:
    static constexpr qint32 Cash = 1000, Income = 4000, Charges = 6000, Rounding = 7000;

    void SetUp() override
    {
        LedgerTest::SetUp();
        // The inserts below need the upgraded tables. When this fails, SetUp stops here and the
        // test body is skipped, but TearDown still runs.
        ASSERT_EQ(TavrelGlobal::VersionCheck(), TavrelGlobal::VersionCheckResult::Upgraded);
        TavrelGlobal::gHestraDb = DataFolder::createHestraDb(hestraTarget());
        TavrelGlobal::gGLCashAccount = Cash;
        addCompany(1, 6, 2025, QStringLiteral("Harbor Rentals"));
        addCompany(123, 12, 2026, QStringLiteral("Cedar Court"));
        addDepartment(10, 1, QStringLiteral("Pier 9"));
        addDepartment(11, 1, QStringLiteral("Dock Street"));
        addDepartment(5, 123, QStringLiteral("Garden"));
        // The same number is stored as Key and as Account Number, so a test can use the constants
        // for either.
        for (auto [key, name] : {std::pair{Cash, "Cash"}, {Income, "Rent Income"}, {Charges, "Bank Charges"},
                                 {Rounding, "Reconciliation Differences"}})
            ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                            "\"Account Number\") VALUES (?, ?, '001_', '001_', ?)"),
                             {key, QString::fromLatin1(name), key});
        acme = addVendor(QStringLiteral("Acme Plumbing"));
        // Drops anything shown during the setup, so tests can count messages from zero.
        messages.shown.clear();
    }
    void TearDown() override
    {
        // Both globals outlive the test object, so they are put back before the base class cleans
        // up.
        TavrelGlobal::gHestraDb.reset();
        TavrelGlobal::gGLCashAccount = 0;
        LedgerTest::TearDown();
    }

    qint32 addVendor(const QString& name)
    {
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorName) VALUES (?)"), {name});
        return qint32(ledger().lastInsertId());
    }
    // A ledger row on an account, as posting leaves it; returns its IndexNumber.
    qint64 item(const QVariant& date, const char* amount, const QString& description = QStringLiteral("Rent"),
                qint32 account = Cash, qint32 department = 10, qint32 check = 0, bool reconciled = false)
    {
        // The company is fixed at 1. The date is a QVariant so that a test can store a time of day
        // with it, and a true flag is stored as -1, the same value that posting writes.
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, "
                                        "Date, Journal, Source, Description, CheckNumber, Amount, RecFlag) "
                                        "VALUES (1, ?, ?, ?, 'Receipts', 'J-000001', ?, ?, ?, ?)"),
                         {department, account, date, description, check, QVariant::fromValue(money(amount)),
                          reconciled ? -1 : 0});
        return ledger().lastInsertId();
    }
    // A posted check: its header and one detail row per amount.
    void check(qint32 number, const QDate& date, qint32 vendor, std::initializer_list<const char*> lines,
               bool reconciled = false, qint32 company = 1, qint32 department = 10)
    {
        const auto add = [&](int sequence, const QVariant& amount, const QVariant& who) {
            ledger().execute(QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Date, "
                                            "Amount, \"Vendor/Account\", ReconFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {company, department, number, sequence, date, amount, who, reconciled ? -1 : 0});
        };
        // The header is Sequence 0 with a zero amount, and the detail rows count from 1: {"100",
        // "25.50"} gives the amounts 0, 100 and 25.50 under 0, 1 and 2. A header that later holds
        // 125.50 was therefore written by the code under test. The Vendor/Account column holds the
        // vendor in the header and an account in the details.
        add(0, QVariant::fromValue(Currency()), vendor);
        int sequence = 0;
        for (const char* amount : lines) add(++sequence, QVariant::fromValue(money(amount)), Charges);
    }

    Currency column(const QString& table, const QString& name, qint32 account, qint32 department = 10)
    {
        // name comes from the test's own expectations
        const QVariant v = ledger().scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE CompanyNumber = 1 AND "
                                                          "DepartmentNumber = ? AND AccountNumber = ?").arg(name, table),
                                           {department, account});
        // Null counts as zero, so an expected zero does not tell an empty column from one holding
        // 0.
        return v.isNull() ? Currency() : v.value<Currency>();
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return ledger().scalar(sql, params).toLongLong(); }
    QStringList errorLog() const
    {
        QStringList rows;
        db::Query q = TavrelGlobal::gHestraDb->query(QStringLiteral("SELECT \"Application Message\" FROM \"Error Log\" ORDER BY \"Key\""));
        while (q.next()) rows << q.value(0).toString();
        return rows;
    }
    static Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }

    // Date and description are fixed, which is why refusal messages in the tests read "02/28/2026
    // Item". The meaning of key depends on the row: a ledger item carries its positive
    // IndexNumber, an adjustment carries its account as a negative number, and 0 means that none
    // is set. diffAccount is the account for the gap between book and statement.
    static BankRec::RecRow row(const QString& type, const char* book, const char* statement, bool cleared,
                               bool adjustment = false, qint64 key = 0, qint64 diffAccount = 0)
    {
        BankRec::RecRow r;
        r.type = type;
        r.date = QDate(2026, 2, 28);
        r.book = money(book);
        r.statement = money(statement);
        r.description = QStringLiteral("Item");
        r.cleared = cleared;
        r.adjustment = adjustment;
        r.key = key;
        r.diffAccount = diffAccount;
        return r;
    }

    qint32 acme = 0;
};
