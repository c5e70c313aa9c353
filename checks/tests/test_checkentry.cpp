// Check entry: loading a posted check, saving its corrections into ApChecks, Transactions and
// Balances, deleting it, and the refusals that write nothing.
#include "CheckFixture.h"
#include "checks/CheckEntry.h"
#include "platform/VbRuntime.h"
#include <algorithm>
#include <functional>

using namespace CheckEntry;

namespace {

// Each test runs one round trip: post a check into the ledger, load it by key, build a Changes
// record that repeats what was loaded, alter that record, hand both to save, then read the tables
// back with plain SQL. save gets the loaded check and the wanted state side by side, so a test
// states its correction as the difference between the two.
class CheckEntryTest : public CheckTest {
protected:
    // The key spells check 123 of company 1, department 10. A failed load is reported with EXPECT
    // because the fatal ASSERT form cannot be used in a function that returns a value, so the test
    // goes on with whatever load left in the check.
    Check loaded()
    {
        Check c;
        EXPECT_TRUE(load(ledger(), parseKey(QStringLiteral("000123(*001/0010*)")), c));
        return c;
    }
    // Builds the state in which nothing was corrected. Amounts go in as text, the way they are
    // typed, so save has to parse them. The ledgerKey goes along with its row; it is what ties an
    // allocation to a ledger row it already has, and 0 stands for none.
    static Changes unchanged(const Check& c)
    {
        Changes ch{c.key.check, c.date, c.vendor, c.reconciled, {}};
        for (const LoadedRow& r : c.rows)
            ch.rows.push_back({false, r.company, r.department, r.account, Vb::Format(r.amount, QStringLiteral("0.00")), r.ledgerKey});
        return ch;
    }
    // The condition is pasted into the statement as it stands; the default holds for any row, so a
    // call without an argument counts the whole table.
    qint64 ledgerCount(const QString& where = QStringLiteral("1 = 1"))
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ") + where);
    }
    // One text per row: check, sequence, vendor or account, company/department, amount. Sequence 0
    // is the header, where the third figure is the vendor and the distribution reads 0/0, as in
    // "123 0 1 0/0 150.00"; on later rows it is the account, as in "123 1 2 1/10 100.00". The
    // owning company is not shown, so checks of two companies with one number look alike here.
    QStringList apChecks()
    {
        QStringList rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM ApChecks ORDER BY CheckNumber, Sequence")); q.next();)
            rows << QStringLiteral("%1 %2 %3 %4/%5 %6").arg(q.integer("CheckNumber")).arg(q.integer("Sequence"))
                        .arg(q.integer("Vendor/Account")).arg(q.integer("DistCompany")).arg(q.integer("DistDepartment"))
                        .arg(Vb::Format(q.currency("Amount"), QStringLiteral("0.00")));
        return rows;
    }
};

// The register, the reconciliation and check entry meet on one key text; a key one of them
// writes must name the same check when check entry reads it, three-digit companies included.
TEST(CheckKey, WrittenAndReadBackNameTheSameCheck)
{
    // The parts are padded with zeros to six, three and four digits. The second case fills each
    // width completely, and the third shows that department 0 is written out as 0000 and comes
    // back as 0.
    const struct { qint64 check, company, department; const char* key; } cases[] = {
        {123, 1, 2, "000123(*001/0002*)"},
        {999999, 999, 9999, "999999(*999/9999*)"},
        {1, 12, 0, "000001(*012/0000*)"},
    };
    for (const auto& c : cases) {
        const QString key = CheckEntry::checkKey(c.check, c.company, c.department);
        EXPECT_EQ(key, QString::fromLatin1(c.key));
        const CheckEntry::CheckKey back = CheckEntry::parseKey(key);
        EXPECT_EQ(back.check, c.check) << c.key;
        EXPECT_EQ(back.company, c.company) << c.key;
        EXPECT_EQ(back.department, c.department) << c.key;
    }
}

TEST_F(CheckEntryTest, LoadsTheCheckAndMatchesEachLedgerRowOnce)
{
    postedCheck();
    // A second allocation of the same company, account and amount must get a ledger row of its own.
    checkRow(1, 10, 123, 3, QDate(2026, 3, 10), "100", 2, 1, 10);
    // The rows come in sequence order: 100.00, 50.00, then the added 100.00. checkRow gave the
    // last one no ledger row, so it must stay unmatched and not share the first row's key.
    const Check c = loaded();
    EXPECT_EQ(c.companyName, QStringLiteral("Maple Court"));
    EXPECT_EQ(c.departmentName, QStringLiteral("Building A"));
    EXPECT_EQ(c.vendor, 1);
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_NE(c.rows[0].ledgerKey, 0);
    EXPECT_NE(c.rows[1].ledgerKey, 0);
    EXPECT_EQ(c.rows[2].ledgerKey, 0);   // the one row of 100.00 went to the first
}

// Invoice posting writes one detail row per invoice line, so a check of many rows is ordinary:
// all of them load, and saving it unchanged leaves the check and its ledger rows as they were.
TEST_F(CheckEntryTest, ACheckOfManyRowsLoadsWhole23RowsAndSavesUnchanged)
{
    longCheck();
    const QStringList before = apChecks();
    Check c;
    // The same key in parts: check 300, company 1, department 10.
    ASSERT_TRUE(load(ledger(), {300, 1, 10}, c));
    EXPECT_EQ(c.rows.size(), 23u);
    EXPECT_TRUE(std::all_of(c.rows.begin(), c.rows.end(), [](const LoadedRow& r) { return r.ledgerKey != 0; }));
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_TRUE(save(ledger(), c, unchanged(c)));
    EXPECT_EQ(apChecks(), before);
    // 23 allocations and one cash row. The count would rise if an unchanged save added rows beside
    // the old ones.
    EXPECT_EQ(ledgerCount(QStringLiteral("CheckNumber = 300")), 24);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT SUM(Amount) FROM Transactions WHERE CheckNumber = 300")).toLongLong(), 0);
    // The two expense accounts take 144 and 132, together the 276 that leaves cash.
    EXPECT_EQ(march(1, 10, 2), money("144"));
    EXPECT_EQ(march(1, 10, 3), money("132"));
    EXPECT_EQ(march(1, 10, kCash), money("-276"));
}

TEST_F(CheckEntryTest, SavingCarriesEveryChangeIntoTheLedger)
{
    // Each case holds one correction to the posted check of 150.00 (100.00 to account 2, 50.00 to
    // account 3) and the state expected afterwards. The header total follows from the rows: 120 +
    // 50 gives 170.00, and cash becomes -170.
    const struct {
        const char* name;
        std::function<void(Changes&)> change;
        QStringList apChecks;
        qint64 ledgerRows;
        Currency cash;
    } cases[] = {
        {"amount changed", [](Changes& ch) { ch.rows[0].amount = QStringLiteral("120.00"); },
         {"123 0 1 0/0 170.00", "123 1 2 1/10 120.00", "123 2 3 2/20 50.00"}, 3, money("-170")},
        {"allocation added and one removed",
         [](Changes& ch) {
             // The new row has ledgerKey 0 because the ledger holds nothing for it yet. It takes
             // sequence 2, which the deleted row gives up, and the total becomes 100 + 30 =
             // 130.00.
             ch.rows[1].deleted = true;
             ch.rows.push_back({false, 2, 20, 2, QStringLiteral("30"), 0});
         },
         {"123 0 1 0/0 130.00", "123 1 2 1/10 100.00", "123 2 2 2/20 30.00"}, 3, money("-130")},
        {"allocation moved to another account", [](Changes& ch) { ch.rows[0].account = 3; },
         {"123 0 1 0/0 150.00", "123 1 3 1/10 100.00", "123 2 3 2/20 50.00"}, 3, money("-150")},
        {"vendor changed", [](Changes& ch) { ch.vendor = 2; },
         {"123 0 2 0/0 150.00", "123 1 2 1/10 100.00", "123 2 3 2/20 50.00"}, 3, money("-150")},
        {"renumbered", [](Changes& ch) { ch.checkNumber = 124; },
         {"124 0 1 0/0 150.00", "124 1 2 1/10 100.00", "124 2 3 2/20 50.00"}, 3, money("-150")},
    };
    for (const auto& c : cases) {
        // The cases share one ledger, so what the last one saved has to go before the check is
        // posted again; the whole-table counts below depend on it.
        for (const char* table : {"ApChecks", "Transactions", "Balances", "Budgets"})
            ledger().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        postedCheck();
        const Check check = loaded();
        Changes ch = unchanged(check);
        c.change(ch);
        EXPECT_TRUE(save(ledger(), check, ch)) << c.name << shownTexts().join('|').toStdString();
        EXPECT_EQ(apChecks(), c.apChecks) << c.name;
        EXPECT_EQ(ledgerCount(), c.ledgerRows) << c.name;
        // One cash row, of minus the new total, under the (new) number.
        EXPECT_EQ(ledgerCount(QStringLiteral("AccountNumber = 1")), 1) << c.name;
        EXPECT_EQ(ledgerSum(1, 10, kCash), c.cash) << c.name;
        // This equals the count of the whole table, so after renumbering no row is left under 123.
        EXPECT_EQ(ledgerCount(QStringLiteral("CheckNumber = %1").arg(ch.checkNumber)), c.ledgerRows) << c.name;
        expectBalancesMatchLedger();
        messages.shown.clear();
    }
}

TEST_F(CheckEntryTest, ChangingTheVendorTwiceKeepsOneCashRow)
{
    postedCheck();
    for (qint64 vendor : {2, 1}) {
        // Loaded again on each pass, so that the second save starts from the ledger rows the first
        // one left and not from keys that may be out of date.
        const Check check = loaded();
        Changes ch = unchanged(check);
        ch.vendor = vendor;
        ASSERT_TRUE(save(ledger(), check, ch));
    }
    EXPECT_EQ(ledgerCount(QStringLiteral("AccountNumber = 1")), 1);
    EXPECT_EQ(march(1, 10, kCash), money("-150"));
    // The rows added take the check's own journal and source.
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Source FROM Transactions WHERE AccountNumber = 1")).toString(),
              QStringLiteral("Accounts Payable"));
}

// The rows a save adds take fiscal year, journal, source, description and categories from the
// check's cash row; a check with no row left in the ledger gets what the payables route writes.
TEST_F(CheckEntryTest, AddedRowsTakeTheTemplateFieldsOrThePayablesDefaults)
{
    // Turns each matching ledger row into one line, cash first because its account number is the
    // lowest. A null is spelled out so that it cannot pass for an empty text or a zero.
    const auto fields = [this](const QString& where) {
        QStringList rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM Transactions WHERE %1 ORDER BY AccountNumber").arg(where)); q.next();) {
            QStringList row;
            for (const char* name : {"AccountNumber", "FiscalYear", "Journal", "Source", "Description", "VendorNumber",
                                     "CheckNumber", "MajorCategory", "MinorCategory"})
                row << (q.isNull(QLatin1String(name)) ? QStringLiteral("null") : q.value(QLatin1String(name)).toString());
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    };
    // The default journal is compared to the letter: 19 blanks and an asterisk, 20 characters.
    const QString star = QString(19, QLatin1Char(' ')) + QLatin1Char('*');
    // In the first case the description stays Acme Plumbing although the vendor number becomes 2:
    // the text comes from the cash row, the number from the correction. Without a cash row the
    // description is Northside Electric and the categories stay null.
    const struct {
        const char* name;
        const char* prepare;
        QStringList added;
    } cases[] = {
        {"template",
         "UPDATE Transactions SET FiscalYear = 2025, MajorCategory = 1, MinorCategory = 4, Journal = 'Checks' "
         "WHERE AccountNumber = 1",
         {"1|2025|Checks|Accounts Payable|Acme Plumbing|2|124|1|4", "3|2025|Checks|Accounts Payable|Acme Plumbing|2|124|1|4"}},
        {"no ledger row of the check", "DELETE FROM Transactions",
         {"1|2026|" + star + "|Accounts Payable|Northside Electric|2|124|null|null",
          "3|2026|" + star + "|Accounts Payable|Northside Electric|2|124|null|null"}},
    };
    for (const auto& c : cases) {
        for (const char* table : {"ApChecks", "Transactions", "Balances", "Budgets"})
            ledger().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        postedCheck();
        ledger().execute(QString::fromLatin1(c.prepare));
        // Loading comes after the preparation, so in the second case the allocations find no
        // ledger rows to match and the check must still load.
        const Check check = loaded();
        Changes ch = unchanged(check);
        ch.checkNumber = 124;
        ch.vendor = 2;
        ch.rows[0].account = 3;   // moved: a row of its own is added
        ASSERT_TRUE(save(ledger(), check, ch)) << c.name << shownTexts().join('|').toStdString();
        // The 50.00 allocation lies in company 2, so this filter leaves the cash row and the moved
        // allocation.
        EXPECT_EQ(fields(QStringLiteral("CheckNumber = 124 AND CompanyNumber = 1")), c.added) << c.name;
        messages.shown.clear();
    }
}

TEST_F(CheckEntryTest, AMissingBalancesRowIsAddedAndAnEarlierYearReachesBudgets)
{
    postedCheck();
    ledger().execute(QStringLiteral("DELETE FROM Balances WHERE CompanyNumber = 2"));
    // Only the ledger row moves to 2024; the check itself keeps its 2026 date, so the year used
    // must come from the ledger row.
    ledger().execute(QStringLiteral("UPDATE Transactions SET Date = '2024-03-10' WHERE CompanyNumber = 2"));
    const Check check = loaded();
    Changes ch = unchanged(check);
    // From 50 to 80 is a difference of 30. The Balances row was deleted, so the new one starts
    // from nothing and shows 30, not 80.
    ch.rows[1].amount = QStringLiteral("80");
    ASSERT_TRUE(save(ledger(), check, ch));
    // The difference goes into the row's own month of its own year, never lost.
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month03"), 2, 20, 3), money("30"));
    EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Actual03"), 2, 20, 3), money("30"));
}

TEST_F(CheckEntryTest, RefusalsWriteNothing)
{
    // The setup statement changes the ledger after the check was loaded, so save must look at the
    // tables as they are now. Two cases change nothing in the check and are refused all the same.
    // Row numbers in messages count from 1: "row 2" is rows[1].
    const struct { const char* name; std::function<void(Changes&)> change; const char* setup; const char* says; } cases[] = {
        {"empty date", [](Changes& ch) { ch.date = QDate(); }, nullptr, "Enter the check date."},
        {"account gone", [](Changes&) {}, "DELETE FROM Accounts WHERE Key = 3", "The account of row 2 is not on file."},
        {"amount too large", [](Changes& ch) { ch.rows[0].amount = QStringLiteral("999999999999999"); }, nullptr,
         "is not an amount within the currency range"},
        {"amount not a number", [](Changes& ch) { ch.rows[0].amount = QStringLiteral("12x"); }, nullptr,
         "is not an amount within the currency range"},
        {"lines still waiting in payables", [](Changes&) {},
         "INSERT INTO ApTrans (Company, Department, Account, Date, Amount, CheckNumber) VALUES (1, 10, 2, '2026-03-10', 0, 123)",
         "This check cannot be changed. First post G/L transactions."},
        {"duplicate number", [](Changes& ch) { ch.checkNumber = 200; },
         "INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence) VALUES (1, 10, 200, 0)",
         "You have chosen a duplicate check number."},
    };
    for (const auto& c : cases) {
        for (const char* table : {"ApChecks", "ApTrans", "Transactions", "Balances"})
            ledger().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        // Puts back account 3, which one case deletes; the condition keeps it from being added
        // twice when it is still there.
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, \"Account Number\", "
                                        "OldAccountNumber) SELECT 3, 'Utilities', '001_', '001_', 3, '6200' "
                                        "WHERE NOT EXISTS (SELECT 1 FROM Accounts WHERE Key = 3)"));
        postedCheck();
        const Check check = loaded();
        if (c.setup) ledger().execute(QString::fromLatin1(c.setup));
        // Taken after the setup, because the duplicate case adds an ApChecks row of its own that
        // must also be there afterwards.
        const QStringList before = apChecks();
        Changes ch = unchanged(check);
        c.change(ch);
        messages.shown.clear();
        EXPECT_FALSE(save(ledger(), check, ch)) << c.name;
        // Stops the test if the count is wrong, since the next line reads the first message.
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromLatin1(c.says))) << messages.shown[0].text.toStdString();
        EXPECT_EQ(apChecks(), before) << c.name;
        EXPECT_EQ(ledgerCount(), 3) << c.name;
        EXPECT_EQ(march(1, 10, 2), money("100")) << c.name;
    }
}

TEST_F(CheckEntryTest, DeleteRemovesExactlyThatCheck)
{
    postedCheck();
    // Another company's check of the same number and date, and its payables line.
    checkRow(2, 20, 123, 0, QDate(2026, 3, 10), "40", 1);
    checkRow(2, 20, 123, 1, QDate(2026, 3, 10), "40", 2, 2, 20);
    ledgerRow(2, 20, 2, 123, QDate(2026, 3, 10), "40");
    ledger().execute(QStringLiteral("INSERT INTO ApTrans (Company, Department, Account, Date, Amount, CheckNumber) "
                                    "VALUES (2, 20, 2, '2026-03-10', 40, 123)"));
    // Lines of this check loaded and staged but not posted (its allocation in company 2 and its
    // cash line), beside the other company's staged line and an unrelated one.
    for (const char* values : {"1, 10, 1, '2026-03-10', -150, 123", "2, 20, 3, '2026-03-10', 50, 123",
                               "2, 20, 2, '2026-03-10', 40, 123", "1, 10, 2, '2026-03-10', 7, 0"})
        ledger().execute(QStringLiteral("INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Amount, CheckNumber) VALUES (%1)").arg(QLatin1String(values)));
    // The key names company 1, so the check of company 2 with the same number and date must
    // survive.
    const Check check = loaded();
    ASSERT_TRUE(deleteCheck(ledger(), check));
    EXPECT_EQ(apChecks(), (QStringList{"123 0 1 0/0 40.00", "123 1 2 2/20 40.00"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ApTrans")), 1);
    QStringList staged;
    for (db::Query q(ledger(), QStringLiteral("SELECT CompanyNumber, AccountNumber, CheckNumber FROM TransactionTemp "
                                             "ORDER BY IndexNumber")); q.next();)
        staged << QStringLiteral("%1/%2 #%3").arg(q.integer(0)).arg(q.integer(1)).arg(q.integer(2));
    // The staged 50.00 in company 2 goes because it is this check's allocation, while the 40.00 of
    // the same company, department, date and number stays. Company and number alone cannot tell
    // them apart.
    EXPECT_EQ(staged, (QStringList{"2/2 #123", "1/2 #0"}));
    EXPECT_EQ(ledgerCount(), 1);
    EXPECT_EQ(march(1, 10, 2), Currency());
    EXPECT_EQ(march(2, 20, 3), Currency());
    EXPECT_EQ(march(1, 10, kCash), Currency());
    EXPECT_EQ(march(2, 20, 2), money("40"));
}

// A load in batch form sums the checks' cash lines into one staged row without a check number:
// the check's other staged lines stay with it, so what waits to be posted still balances.
TEST_F(CheckEntryTest, DeleteLeavesABatchFormLoadBalanced)
{
    postedCheck();
    // 100 + 50 - 150 = 0. The cash line carries number 0, so removing the two lines numbered 123
    // would leave -150 with nothing against it.
    for (const char* values : {"1, 10, 2, '2026-03-10', 100, 123", "2, 20, 3, '2026-03-10', 50, 123",
                               "1, 10, 1, '2026-03-10', -150, 0"})
        ledger().execute(QStringLiteral("INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Amount, CheckNumber) VALUES (%1)").arg(QLatin1String(values)));
    ASSERT_TRUE(deleteCheck(ledger(), loaded()));
    // The staged lines all stay, yet the posted check itself is gone from ApChecks.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TransactionTemp")), 3);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT SUM(Amount) FROM TransactionTemp")).toLongLong(), 0);
    EXPECT_TRUE(apChecks().isEmpty());
}

TEST_F(CheckEntryTest, LoadRefusals)
{
    Check c;
    EXPECT_FALSE(load(ledger(), {999, 1, 10}, c));
    // A single row of sequence 1 with no sequence 0 row, so check 5 has an allocation but no
    // header.
    checkRow(1, 10, 5, 1, QDate(2026, 3, 1), "1", 2, 1, 10);
    EXPECT_FALSE(load(ledger(), {5, 1, 10}, c));
    // The same key now gets a different message, which shows that the cash account is tested
    // before the header.
    ledger().execute(QStringLiteral("UPDATE Control SET GLCashAccount = NULL"));
    EXPECT_FALSE(load(ledger(), {5, 1, 10}, c));
    EXPECT_EQ(shownTexts(), (QStringList{"No Check Records", "No Header Record for 000005(*001/0010*)",
                                         "Cannot edit checks without a valid Cash Account."}));
}

}  // namespace
