// Account selection: the grid's headings and ticks, a heading's tick passing to its group,
// saving and reloading a section, the table made on first save, one transaction per save and
// the width of the names the table can key.
#include "core/LedgerDb.h"
#include "ledger/AccountRanges.h"
#include "ledger/forms/AcctSelection.h"
#include "ledger/testsupport/ChartFixture.h"
#include <QTableWidget>

namespace {

// Adds two accounts under the key "004_" to the chart that ChartTest sets up, giving that group a
// heading and two lines. The tests compare whole lists of strings made by shown() and stored(), so
// order counts as well as content.
class AccountRangesTest : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        rent = addAccount(QStringLiteral("004_"), 1, QStringLiteral("Rent"), QStringLiteral("004_"));
        late = addAccount(QStringLiteral("004_"), 2, QStringLiteral("Late Fees"), QStringLiteral("004_"));
    }
    // One string per line: tick mark, key, text. An unticked heading in row 4 reads "- -4" and
    // then its padded text.
    static QStringList shown(const std::vector<AccountRanges::Line>& lines)
    {
        QStringList out;
        for (const auto& l : lines)
            out << QStringLiteral("%1 %2 %3").arg(l.ticked ? QStringLiteral("x") : QStringLiteral("-")).arg(l.key).arg(l.text);
        return out;
    }
    // Reads the table in Seq order, so the result also shows the order in which rows were written:
    // "name|section|account".
    QStringList stored()
    {
        QStringList rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM AccountRanges ORDER BY Seq")); q.next();)
            rows << QStringLiteral("%1|%2|%3").arg(q.text(QStringLiteral("ReportName")))
                        .arg(q.integer(QStringLiteral("ReportSection")))
                        .arg(q.integer(QStringLiteral("AccountNumber")));
        return rows;
    }
    qint64 rent = 0, late = 0;
};

TEST_F(AccountRangesTest, HeadingsAreKeyedByTheirRowAndTicksSpreadToTheirGroup)
{
    // Two group keys give two headings. A heading's key is its row index negated: row 0 gives 0
    // and row 4 gives -4, which keeps headings apart from the positive account keys.
    auto lines = AccountRanges::load(ledger(), QStringLiteral("OpStmt:Monthly"), 2, QStringLiteral("001_"),
                                     QStringLiteral("005_"));
    const QString h = QString(21, QLatin1Char(' '));
    EXPECT_EQ(shown(lines), (QStringList{QStringLiteral("- 0 ") + h + QStringLiteral("<<Assets>>"),
                                         QStringLiteral("- %1 Checking").arg(checking),
                                         QStringLiteral("- %1 Petty").arg(petty),
                                         QStringLiteral("- %1 Savings").arg(savings),
                                         QStringLiteral("- -4 ") + h + QStringLiteral("<<Expenses>>"),
                                         QStringLiteral("- %1 Plumbing").arg(plumbing)}));
    // The tick runs from the heading down to the line before the next heading: rows 1 to 3 change,
    // rows 4 and 5 do not.
    AccountRanges::setTick(lines, 0, true);
    EXPECT_TRUE(lines[1].ticked && lines[2].ticked && lines[3].ticked);
    EXPECT_FALSE(lines[4].ticked || lines[5].ticked);
    // Unticking Petty must not pass to its neighbours. Row 2 is already off when the heading is
    // cleared next, so only rows 1 and 3 are checked after that.
    AccountRanges::setTick(lines, 2, false);   // an account alone
    AccountRanges::setTick(lines, 0, false);
    EXPECT_FALSE(lines[1].ticked || lines[3].ticked);

    // One key given: one heading, keyed 0.
    const auto income = AccountRanges::load(ledger(), QStringLiteral("OpStmt:Monthly"), 1, QStringLiteral("004_"));
    ASSERT_EQ(income.size(), 3u);
    EXPECT_TRUE(income[0].heading);
    EXPECT_EQ(income[0].key, 0);
}

TEST_F(AccountRangesTest, SaveCreatesTheTableReplacesOnlyItsSectionAndReloadsTheTicks)
{
    // The first save below has to create the table, so the test is void if it already exists.
    ASSERT_FALSE(ledger().tableExists(AccountRanges::TableName));
    // The report name is prefix, colon and definition name, with the blanks around the definition
    // name trimmed.
    const QString name = AccountRanges::reportName(QStringLiteral("OpStmt"), QStringLiteral("  Monthly "));
    EXPECT_EQ(name, QStringLiteral("OpStmt:Monthly"));
    auto expense = AccountRanges::load(ledger(), name, 2, QStringLiteral("001_"), QStringLiteral("005_"));
    // Row 4 is the second heading, so its tick takes row 5 along. With Checking added, three of
    // the six lines are ticked, and only those three are stored.
    AccountRanges::setTick(expense, 4, true);   // the expense heading and Plumbing
    AccountRanges::setTick(expense, 1, true);   // Checking
    AccountRanges::save(ledger(), name, 2, expense);
    auto income = AccountRanges::load(ledger(), name, 1, QStringLiteral("004_"));
    AccountRanges::setAll(income, true);
    AccountRanges::save(ledger(), name, 1, income);
    const QStringList first = stored();
    // Section 2 comes first because it was saved first. Within a section the rows follow the grid,
    // so Checking precedes the heading -4, and Late Fees precedes Rent.
    EXPECT_EQ(first, (QStringList{QStringLiteral("OpStmt:Monthly|2|%1").arg(checking), QStringLiteral("OpStmt:Monthly|2|-4"),
                                  QStringLiteral("OpStmt:Monthly|2|%1").arg(plumbing), QStringLiteral("OpStmt:Monthly|1|0"),
                                  QStringLiteral("OpStmt:Monthly|1|%1").arg(late), QStringLiteral("OpStmt:Monthly|1|%1").arg(rent)}));

    // Reloaded under a name differing in case: the same ticks, headings included.
    auto again = AccountRanges::load(ledger(), QStringLiteral("OPSTMT:monthly"), 2, QStringLiteral("001_"), QStringLiteral("005_"));
    EXPECT_EQ(shown(again), shown(expense));
    AccountRanges::save(ledger(), name, 2, again);
    // Saving section 2 again deletes its three rows and appends them, so they move from positions
    // 0 to 2 to positions 3 to 5, with section 1 now in front. The content must be the same as
    // before.
    EXPECT_EQ(stored().mid(3), first.mid(0, 3));   // section 2 rewritten after section 1, unchanged
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(AccountRanges::sectionKeys(ledger(), name, 1), (std::vector<qint32>{0, qint32(late), qint32(rent)}));
}

TEST_F(AccountRangesTest, AFailedSaveKeepsTheOldRows)
{
    const QString name = QStringLiteral("OpStmt:Monthly");
    AccountRanges::save(ledger(), name, 1, {{QStringLiteral("Rent"), false, true, qint32(rent)}});
    // The second insert of the next save fails, after the old rows were deleted.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON AccountRanges"),
                              QStringLiteral("NEW.AccountNumber = 666"), QStringLiteral("refused"));
    // The row for Late passes the trigger and the one keyed 666 is refused. By then the old row is
    // deleted and a new one inserted, so both steps must be undone together for Rent to survive
    // alone.
    EXPECT_NE(testsupport::errorNumber([&] {
                  AccountRanges::save(ledger(), name, 1,
                                      {{QStringLiteral("Late"), false, true, qint32(late)}, {QStringLiteral("Bad"), false, true, 666}});
              }),
              0);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("OpStmt:Monthly|1|%1").arg(rent)});
}

TEST_F(AccountRangesTest, NamesMustFitTheTablesKey)
{
    // New tables key "OpStmt:" and a 32-character definition name, and more.
    EXPECT_GE(AccountRanges::maxNameLength(ledger(), QStringLiteral("OpStmt")), 32);
    // Saves with a definition name of exactly 32 characters, so the promised length is also tried
    // on a real write.
    AccountRanges::save(ledger(), AccountRanges::reportName(QStringLiteral("OpStmt"), QString(32, QLatin1Char('N'))), 1,
                        {{QStringLiteral("x"), false, true, 5}});
    EXPECT_EQ(stored().size(), 1);
    // An older, narrower table keys fewer characters.
    ledger().execute(QStringLiteral("DROP TABLE AccountRanges"));
    ledger().execute(QStringLiteral("CREATE TABLE AccountRanges (ReportName TEXT(32) COLLATE NOCASE, ReportSection LONG, "
                                    "AccountNumber LONG)"));
    // The prefix "OpStmt:" takes 7 of the 32 characters, leaving 25 for the definition name.
    EXPECT_EQ(AccountRanges::maxNameLength(ledger(), QStringLiteral("OpStmt")), 32 - 7);
}

TEST_F(AccountRangesTest, WindowTicksAndSaves)
{
    AcctSelection window;
    window.AccountSelection(QStringLiteral("OpStmt"), QStringLiteral("Monthly"), 1, QStringLiteral("004_"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Account Selection: Monthly"));
    // One heading and its two accounts: Late Fees in row 1, Rent in row 2.
    ASSERT_EQ(window.grdAccounts->rowCount(), 3);
    // A click on the heading's tick cell must reach the group in the widget too, hence the look at
    // row 2.
    window.grdAccounts_Click(0, 1);
    EXPECT_EQ(window.grdAccounts->item(2, 1)->checkState(), Qt::Checked);
    // The second click toggles Late Fees off again and leaves the heading ticked, so the save
    // stores the heading's 0 and Rent.
    window.grdAccounts_Click(1, 1);
    window.Cmd_Click(0);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("OpStmt:Monthly|1|0"), QStringLiteral("OpStmt:Monthly|1|%1").arg(rent)}));
    // CANCEL writes nothing; Esc clears every tick.
    AcctSelection second;
    second.AccountSelection(QStringLiteral("OpStmt"), QStringLiteral("Monthly"), 1, QStringLiteral("004_"));
    // The window was loaded with two stored ticks; reject(), which Esc calls in a QDialog, clears
    // them on screen. The two rows must still be in the table after CANCEL.
    second.reject();
    EXPECT_EQ(second.grdAccounts->item(0, 1)->checkState(), Qt::Unchecked);
    second.Cmd_Click(1);
    EXPECT_EQ(stored().size(), 2);
}

}  // namespace
