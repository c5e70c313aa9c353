/*
 * Checks how account keys that no account has any more are found and replaced, first through
 * findOrphans and repair directly and then through the frmCorrect window. Each test plants check,
 * transaction, balance or budget rows under such keys, runs the code and reads the tables back.
 * The search reports one entry per missing key, and the repair takes pairs of old and new key.
 * Searching again after a repair shows which keys are still without an account.
 */
#include "ledger/testsupport/ChartFixture.h"
#include "platform/testsupport/WindowSupport.h"
#include "ledger/OrphanRepair.h"
#include "ledger/PostTransactions.h"
#include "ledger/forms/frmCorrect.h"
#include "platform/ui/SpreadGrid.h"

using namespace OrphanRepair;

namespace {

class OrphanTest : public ChartTest {
protected:
    static constexpr qint32 Gone = 90;        // keys no account has any more
    static constexpr qint32 GoneToo = 91;

    // Vendor/Account holds two kinds of number: a vendor in the row with Sequence 0, the check's
    // header, and an account in the rows after it. Tests choose the meaning through sequence, so
    // the same number can be a valid vendor in one row and a missing account in the next.
    void checkRow(qint32 check, int sequence, qint32 vendorOrAccount, const char* amount)
    {
        ledger().execute(QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, \"Date\", Amount, "
                                        "\"Vendor/Account\") VALUES (1, 10, ?, ?, ?, ?, ?)"),
                         {check, sequence, QDate(2026, 2, 3), QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))),
                          vendorOrAccount});
    }
    qint64 vendor(const QString& name)
    {
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorName) VALUES (?)"), {name});
        return ledger().lastInsertId();
    }
    // Month columns in stored order, each given as amount = base + position.
    void monthRow(const QString& table, qint32 company, qint32 department, qint32 account, int base)
    {
        // The three key fields take positions 0 to 2 and the 24 month columns positions 3 to 26.
        // Adding the position to base gives each month its own amount, so a value that lands in a
        // neighbouring column shows up in the comparison.
        QStringList names{QStringLiteral("CompanyNumber"), QStringLiteral("DepartmentNumber"), QStringLiteral("AccountNumber")};
        QVariantList values{company, department, account};
        for (int pos = 3; pos < 27; ++pos) {
            names << columnAt(table, pos);
            values << QVariant::fromValue(Currency::fromUnits(base + pos));
        }
        ledger().execute(QStringLiteral("INSERT INTO %1 (\"%2\") VALUES (%3)")
                             .arg(table, names.join(QStringLiteral("\", \"")), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                         values);
    }
    QString columnAt(const QString& table, int pos) { return ledger().fields(table)[pos].name; }
    // Every month column of the row, in stored order, as whole units.
    QList<qint64> months(const QString& table, qint32 company, qint32 department, qint32 account)
    {
        db::Query q(ledger(), QStringLiteral("SELECT * FROM %1 WHERE CompanyNumber = ? AND DepartmentNumber = ? AND AccountNumber = ?").arg(table),
                    {company, department, account});
        // An empty list means there is no such row, which differs from a row of 24 zeros. The
        // division drops any fraction, which is enough for the whole units that monthRow writes.
        QList<qint64> out;
        if (!q.next()) return out;
        for (int pos = 3; pos < 27; ++pos) out << q.currency(columnAt(table, pos)).raw() / Currency::Scale;
        return out;
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return ledger().scalar(sql, params).toLongLong(); }
};

TEST_F(OrphanTest, EachMissingKeyIsListedOnceWithItsFirstRow)
{
    const qint64 acme = vendor(QStringLiteral("  Acme Plumbing  "));
    checkRow(500, 0, qint32(acme), "120");     // the header keeps the vendor number: no orphan
    checkRow(500, 1, GoneToo, "120");
    checkRow(500, 2, qint32(plumbing), "5");
    post(1, 10, Gone, QDate(2026, 1, 9), "40");
    // The statement has no WHERE, so it has to run before the next post; otherwise the second
    // transaction would get the same description and check number.
    ledger().execute(QStringLiteral("UPDATE Transactions SET Description = ' Pipe ', CheckNumber = 77"));
    post(1, 11, Gone, QDate(2026, 2, 9), "60");
    monthRow(QStringLiteral("Balances"), 1, 10, Gone, 0);
    monthRow(QStringLiteral("Balances"), 2, 20, 92, 100);      // C_Month01..03 = 103 + 104 + 105 in March

    int lastCount = 0;
    // The callback receives the running number of orphans, and its last call must carry the final
    // count.
    const std::vector<Orphan> found = findOrphans(ledger(), [&](int n) { lastCount = n; });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(lastCount, 3);
    // Key 091 comes from a check line, yet its text names the vendor found through the header of
    // check 500, with the outer blanks trimmed. Key 090 has two transactions and a Balances row
    // but appears once, with the first transaction's department and amount. Key 092 exists only in
    // Balances, so its amount is summed from month columns: 103 + 104 + 105 = 312.
    EXPECT_EQ(gridTexts(found[0]), (QStringList{"01 / 010", "500", "091", "REG: 2/3/2026:Acme Plumbing", "120.00"}));
    EXPECT_EQ(gridTexts(found[1]), (QStringList{"01 / 010", "77", "090", "TRN: 1/9/2026:Pipe", "40.00"}));
    EXPECT_EQ(gridTexts(found[2]), (QStringList{"02 / 020", "", "092", "BAL: ", "312.00"}));
}

TEST_F(OrphanTest, RepairMovesEveryReferenceAndAddsAllMonthColumns)
{
    const qint64 acme = vendor(QStringLiteral("Acme"));
    checkRow(500, 0, Gone, "120");             // a vendor numbered like the key: its header stays
    checkRow(500, 1, Gone, "120");
    post(1, 10, Gone, QDate(2026, 1, 9), "40");
    post(1, 10, GoneToo, QDate(2026, 1, 9), "7");
    ledger().execute(QStringLiteral("INSERT INTO VendorCategories (VendorNumber, Account) VALUES (?, ?)"), {acme, Gone});
    for (const QString& table : {QStringLiteral("Balances"), QStringLiteral("Budgets")}) {
        monthRow(table, 1, 10, Gone, 1000);            // merged into the existing row below
        monthRow(table, 1, 10, qint32(plumbing), 0);
        monthRow(table, 1, 11, Gone, 2000);            // no row of the new account: takes its key
    }

    // Only Gone is paired with a new account here. GoneToo is left out on purpose, so that the
    // checks below can tell a repair limited to the given keys from one that touches any missing
    // key.
    repair(ledger(), {{Gone, qint32(plumbing)}});

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ApChecks WHERE Sequence = 0 AND \"Vendor/Account\" = ?"), {Gone}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ApChecks WHERE Sequence = 1 AND \"Vendor/Account\" = ?"), {plumbing}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountNumber = ?"), {plumbing}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountNumber = ?"), {GoneToo}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VendorCategories WHERE Account = ?"), {plumbing}), 1);
    for (const QString& table : {QStringLiteral("Balances"), QStringLiteral("Budgets")}) {
        QList<qint64> merged, moved;
        for (int pos = 3; pos < 27; ++pos) {
            // In department 10 both rows exist and are added column by column: position 3 holds
            // 1003 and 3, giving 1006, which is 1000 + 2 * 3. In department 11 the old row just
            // changes its key, so position 3 stays 2003.
            merged << 1000 + 2 * pos;
            moved << 2000 + pos;
        }
        EXPECT_EQ(months(table, 1, 10, qint32(plumbing)), merged) << table.toStdString();
        EXPECT_EQ(months(table, 1, 11, qint32(plumbing)), moved) << table.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE AccountNumber = ?").arg(table), {Gone}), 0);
    }
    // The pair left out is still found; the repaired key no longer is.
    const std::vector<Orphan> again = findOrphans(ledger());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].key, GoneToo);
}

TEST_F(OrphanTest, AFailedRepairChangesNothing)
{
    post(1, 10, Gone, QDate(2026, 1, 9), "40");
    post(1, 10, GoneToo, QDate(2026, 1, 9), "7");
    // The progress callback doubles as the point of failure: an exception thrown from it leaves
    // repair in the middle of its work, with the Budgets table reached and more than one pair to
    // process.
    const auto failOnSecond = [](const QString& table, int done, int) {
        if (done == 1 && table == QLatin1String("Budgets")) throw AppError(JetError::LockedByUser, QStringLiteral("Locked."));
    };
    EXPECT_EQ(testsupport::errorNumber([&] {
                  repair(ledger(), {{Gone, qint32(plumbing)}, {GoneToo, qint32(checking)}}, failOnSecond);
              }),
              JetError::LockedByUser);
    // Both keys must still be found, including the first pair's, and no transaction may stay open
    // on the connection, or later statements would run inside it.
    EXPECT_EQ(findOrphans(ledger()).size(), 2u);
    EXPECT_EQ(ledger().transactionDepth(), 0);
}

TEST_F(OrphanTest, WindowProcessesOnlyTheChosenRows)
{
    {
        // With nothing to correct, constructing the window is enough to show the message; show()
        // is not called.
        frmCorrect empty;
        EXPECT_EQ(shownTexts(), QStringList{"There are no orphaned transactions"});
    }
    post(1, 10, Gone, QDate(2026, 1, 9), "40");
    post(1, 10, GoneToo, QDate(2026, 1, 9), "7");
    frmCorrect window;
    window.show();
    SpreadGrid* grid = control<SpreadGrid>(&window, QStringLiteral("XGrid1"));
    ASSERT_EQ(grid->maxRows(), 2);
    EXPECT_TRUE(window.chosenRepairs().empty());
    press(&window, QStringLiteral("Cmd_0"));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("You have not associated any orphan transactions with new accounts."));

    // A second window is built after the first run. Messages are not cleared in between, which is
    // why only the last text is compared.
    frmCorrect again;
    again.show();
    SpreadGrid* g = control<SpreadGrid>(&again, QStringLiteral("XGrid1"));
    // Column 6 takes the new account by its description. Row 2 belongs to GoneToo, and row 1 is
    // left without a choice, so Gone must survive the run as an orphan.
    ASSERT_TRUE(g->setText(2, 6, QStringLiteral("Savings")));
    press(&again, QStringLiteral("Cmd_0"));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("Updates are Done!"));
    const std::vector<Orphan> left = findOrphans(ledger());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key, Gone);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountNumber = ?"), {savings}), 1);
}

}  // namespace
