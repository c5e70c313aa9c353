#pragma once
// A current ledger with two companies, a chart and one posted check of two allocations: check
// 123 of company 1, department 10, to vendor 1, with its ledger rows and their balances.
#include "ledger/tests/test_posting_fixture.h"
#include "ledger/BalancesWriter.h"

class CheckTest : public PostingTest {
protected:
    // Serves both as the account's key and as the cash account in Control, so the two cannot drift
    // apart.
    static constexpr qint64 kCash = 1;

    void SetUp() override
    {
        PostingTest::SetUp();
        // The flag is global, so it is cleared before and after each test; a report stopped in one
        // test must not stop the next.
        TavrelGlobal::gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Maple Court"));
        addCompany(2, 12, 2026, QStringLiteral("Birch Row"));
        addDepartment(10, 1, QStringLiteral("Building A"));
        addDepartment(20, 2, QStringLiteral("Building B"));
        addAccount(kCash, QStringLiteral("Cash in Bank"), QStringLiteral("1010"));
        addAccount(2, QStringLiteral("Repairs"), QStringLiteral("6100"));
        addAccount(3, QStringLiteral("Utilities"), QStringLiteral("6200"));
        // Has no WHERE clause and so must follow the addAccount() calls to reach all three
        // accounts.
        ledger().execute(QStringLiteral("UPDATE Accounts SET OldSubNumber = '001'"));
        ledger().execute(QStringLiteral("UPDATE Control SET GLCashAccount = ?, CurrentFiscalYear = 2026"), {kCash});
        // Acme goes in first because the check and ledger rows refer to it as vendor 1.
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorName) VALUES ('Acme Plumbing')"));
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorName) VALUES ('Northside Electric')"));
    }
    void TearDown() override
    {
        TavrelGlobal::gReportStop = false;
        PostingTest::TearDown();
    }

    void checkRow(qint64 company, qint64 department, qint64 check, int sequence, const QDate& date, const char* amount,
                  qint64 vendorOrAccount, const QVariant& distCompany = QVariant(), const QVariant& distDepartment = QVariant(),
                  bool reconciled = false)
    {
        ledger().execute(QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Date, Amount, "
                                        "\"Vendor/Account\", DistCompany, DistDepartment, ReconFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {company, department, check, sequence, date, QVariant::fromValue(money(amount)), vendorOrAccount,
                          distCompany, distDepartment, reconciled});
    }
    // A ledger row as posting leaves it, with its amount in the balances.
    void ledgerRow(qint64 company, qint64 department, qint64 account, qint64 check, const QDate& date, const char* amount)
    {
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Journal, Source, Description, VendorNumber, CheckNumber, Amount, FiscalYear) "
                                        "VALUES (?, ?, ?, ?, '            Payables', 'Accounts Payable', 'Acme Plumbing', 1, ?, ?, 2026)"),
                         {company, department, account, date, check, QVariant::fromValue(money(amount))});
        TavrelGlobal::addToBalances(ledger(), qint32(company), qint32(department), qint32(account), date, money(amount));
    }
    // Check 123: 100.00 to repairs of company 1/10 and 50.00 to utilities of company 2/20.
    void postedCheck()
    {
        const QDate date(2026, 3, 10);
        checkRow(1, 10, 123, 0, date, "150", 1);
        checkRow(1, 10, 123, 1, date, "100", 2, 1, 10);
        checkRow(1, 10, 123, 2, date, "50", 3, 2, 20);
        ledgerRow(1, 10, 2, 123, date, "100");
        ledgerRow(2, 20, 3, 123, date, "50");
        ledgerRow(1, 10, kCash, 123, date, "-150");
    }
    // Check 300 of 23 detail rows of 12.00, alternating repairs and utilities, as invoice
    // posting writes a check paying an invoice of 23 lines.
    void longCheck()
    {
        const QDate date(2026, 3, 10);
        checkRow(1, 10, 300, 0, date, "276", 1);
        for (int i = 1; i <= 23; ++i) {
            checkRow(1, 10, 300, i, date, "12", i % 2 ? 2 : 3, 1, 10);
            ledgerRow(1, 10, i % 2 ? 2 : 3, 300, date, "12");
        }
        ledgerRow(1, 10, kCash, 300, date, "-276");
    }
    Currency march(qint64 company, qint64 department, qint64 account)
    {
        return column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), qint32(company), qint32(department), account);
    }
    // Sum of the ledger rows of one company/department/account.
    Currency ledgerSum(qint64 company, qint64 department, qint64 account)
    {
        const QVariant v = ledger().scalar(QStringLiteral("SELECT SUM(Amount) FROM Transactions WHERE CompanyNumber = ? AND "
                                                          "DepartmentNumber = ? AND AccountNumber = ?"), {company, department, account});
        return v.isNull() ? Currency() : Currency::fromRaw(v.toLongLong());
    }
    // Balances agree with the ledger rows for every key the check touches.
    void expectBalancesMatchLedger()
    {
        for (auto [c, d, a] : {std::tuple{1, 10, 2}, {1, 10, 3}, {2, 20, 3}, {2, 20, 2}, {1, 10, 1}})
            EXPECT_EQ(march(c, d, a), ledgerSum(c, d, a)) << c << "/" << d << " account " << a;
    }
};
