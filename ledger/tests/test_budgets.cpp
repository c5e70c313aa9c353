// Budgets: the display's yearly figures, the grid laid out like the chart, its save, copying
// and spreading January, and the percentage raise with its refusals.
#include "ledger/testsupport/ChartFixture.h"
#include "core/TavrelGlobal.h"
#include "ledger/Budgets.h"
#include "ledger/forms/BudgetDisp.h"
#include "ledger/forms/BudgetMaint.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Budgets;

namespace {

// Puts two companies and two departments on top of the chart that ChartTest prepares. Its helpers
// write and read the Budgets table by SQL, so a test compares what is stored and not what a window
// shows. Birch Lane is left without a department, a case the company list has to handle.
class BudgetTest : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no budget test goes on
        // after a failed version check.
        ASSERT_NE(TavrelGlobal::VersionCheck(), TavrelGlobal::VersionCheckResult::Failed);
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addCompany(2, 12, 2026, QStringLiteral("Birch Lane"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        // Clears what the set-up may have shown, so that shownTexts() starts empty for the test
        // itself.
        messages.shown.clear();
    }
    // Every budget month of the row set to the amount, and the given actuals.
    void budgetRow(qint32 company, qint32 department, qint64 account, const char* budget,
                   std::initializer_list<std::pair<int, const char*>> actuals = {})
    {
        // The insert names just the three key columns. The amounts follow as updates, and a month
        // absent from the actuals keeps whatever the table gives a new row.
        ledger().execute(QStringLiteral("INSERT INTO Budgets (CompanyNumber, DepartmentNumber, AccountNumber) VALUES (?, ?, ?)"),
                         {company, department, account});
        for (int m = 1; m <= 12; ++m)
            setColumn(budgetColumn(m), company, department, account, budget);
        // The month is padded to two digits to match the column names: month 3 gives Actual03.
        for (const auto& [month, amount] : actuals)
            setColumn(QStringLiteral("Actual%1").arg(month, 2, 10, QLatin1Char('0')), company, department, account, amount);
    }
    void setColumn(const QString& column, qint32 company, qint32 department, qint64 account, const char* amount)
    {
        // A column name can't be a bound parameter, so it goes into the text through arg, quoted;
        // the amount and the keys are bound.
        ledger().execute(QStringLiteral("UPDATE Budgets SET \"%1\" = ? WHERE CompanyNumber = ? AND DepartmentNumber = ? AND AccountNumber = ?")
                             .arg(column),
                         {QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))), company, department, account});
    }
    // Reads one amount straight from the table. The save test counts on a default Currency coming
    // back for an account that has no row yet.
    Currency stored(const QString& column, qint32 company, qint32 department, qint64 account)
    {
        return ledger().scalar(QStringLiteral("SELECT \"%1\" FROM Budgets WHERE CompanyNumber = ? AND DepartmentNumber = ? AND AccountNumber = ?")
                                   .arg(column),
                               {company, department, account}).value<Currency>();
    }
    static Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }
};

}  // namespace

// Twelve months of 1000 make the yearly budget 12000, the actuals 900 + 900 make 1800, and the
// difference is budget less actual, 10200. The second half drives the window through its handlers
// and checks that the one button, Cmd, serves both views.
TEST_F(BudgetTest, TheDisplayShowsYearlyFiguresAndTheMonths)
{
    budgetRow(1, 101, plumbing, "1000", {{1, "900"}, {2, "900"}});
    budgetRow(1, 102, checking, "5");           // another department: not listed
    const QList<OverviewRow> rows = overview(1, 101);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].budget, money("12000"));
    EXPECT_EQ(rows[0].actual, money("1800"));
    EXPECT_EQ(rows[0].difference, money("10200"));

    BudgetDisp w;
    ASSERT_TRUE(w.lstCompanies->selectKey(qint64(1)));
    w.lstCompanies_Click();                       // the first department: North
    ASSERT_EQ(w.grdOverview->maxRows(), 1);
    EXPECT_EQ(w.grdOverview->text(1, 4), QStringLiteral("10,200.00"));
    // Opening a row shows its months and turns Cmd from EXIT into Return; the next Cmd_Click
    // therefore goes back to the overview instead of closing.
    w.grdOverview_DblClick(1);
    EXPECT_EQ(w.Cmd->text(), QStringLiteral("Return"));
    // Grid rows are months and column 3 is the difference: February is 1000 - 900 = 100, while
    // March has no actual and keeps its full 1000.
    EXPECT_EQ(w.grdBudgets->text(2, 3), QStringLiteral("100.00"));
    EXPECT_EQ(w.grdBudgets->text(3, 3), QStringLiteral("1,000.00"));
    w.Cmd_Click();
    EXPECT_EQ(w.Cmd->text(), QStringLiteral("EXIT"));
    // Going back keeps both the list and the chosen company, so the user need not select again.
    EXPECT_EQ(w.grdOverview->maxRows(), 1);
    EXPECT_EQ(w.lstCompanies->currentKey().toLongLong(), 1);

    // EXIT is the cancel button: Escape returns from the months, then closes.
    w.show();
    w.activateWindow();
    // Stops here if the window doesn't become active, as the key presses below are meant for an
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.grdOverview_DblClick(1);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.Cmd->text(), QStringLiteral("EXIT"));
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// Follows one edit from the grid's layout through the January buttons to a refused and then an
// accepted save. Just Checking has a budget row at first, so the save must both update and insert.
TEST_F(BudgetTest, TheGridFollowsTheChartAndSavesInOneGo)
{
    budgetRow(1, 101, checking, "10", {{3, "4"}});
    const QList<GridRow> rows = budgetGrid(1, 101);
    QStringList shown;
    // Joins colour and text so that one comparison checks the order, the colour and the blanks
    // that follow a category's name.
    for (const GridRow& r : rows) shown << QStringLiteral("%1:%2").arg(r.colour).arg(r.text);
    // Banks, and the top categories without accounts, give their rows to the next heading.
    EXPECT_EQ(shown, (QStringList{"0:Assets", "0:Cash   ", "0:Checking", "0:Savings", "0:Petty", "0:Expenses", "0:Repairs   ",
                                  "0:Plumbing"}));
    // The list counts from 0: entry 2 is Checking with its stored 10, and entry 3 is Savings,
    // which has no row and appears with zero.
    EXPECT_EQ(rows[2].budget[0], money("10"));
    EXPECT_EQ(rows[3].budget[0], money("0"));

    BudgetMaint w;
    w.editSelected(1);                            // Alder Court, North
    SpreadGrid& g = *w.grdBudgets;
    // Grid rows count from 1, so list entry 3, Savings, is grid row 4; Petty is row 5 and Plumbing
    // row 8.
    ASSERT_EQ(g.maxRows(), 8);
    // Rows 1 and 2 are the headings Assets and Cash, so the cursor has to pass both before it
    // lands on Checking in row 3.
    w.moveOffLocked(1, BudgetMaint::JanuaryCol);  // a heading: the next account row's cell
    EXPECT_EQ(g.activeRow(), 3);
    g.setText(4, BudgetMaint::JanuaryCol, QStringLiteral("1000"));
    g.setActiveCell(4, BudgetMaint::JanuaryCol);
    // 1000 / 12 is rounded to four decimals, 83.3333, and January itself is replaced by its share.
    // December gets the same amount, with no remainder added to it.
    w.Cmd3_Click(1);                              // divide by 12
    EXPECT_EQ(g.value(4, BudgetMaint::DecemberCol), QStringLiteral("83.3333"));
    EXPECT_EQ(g.value(4, BudgetMaint::JanuaryCol), QStringLiteral("83.3333"));
    g.setText(5, BudgetMaint::JanuaryCol, QStringLiteral("7"));
    g.setActiveCell(5, BudgetMaint::JanuaryCol);
    w.Cmd3_Click(0);                              // copy
    EXPECT_EQ(g.value(5, BudgetMaint::DecemberCol), QStringLiteral("7"));

    // Text that is not a number refuses the whole save, naming the cell.
    g.setText(8, BudgetMaint::JanuaryCol + 2, QStringLiteral("abc"));
    // The bad cell is JanuaryCol + 2, which is March, hence month 3 in the message.
    w.Cmd2_Click(0);
    EXPECT_EQ(shownTexts(), QStringList{notANumber(QStringLiteral("Plumbing"), 3, QStringLiteral("abc"))});
    EXPECT_TRUE(w.editing());
    // Savings stands above the faulty row and was filled correctly, yet it isn't stored either.
    // The window stays in editing, so the typed amounts can be corrected and saved again.
    EXPECT_EQ(stored(budgetColumn(1), 1, 101, savings), Currency());
    g.setText(8, BudgetMaint::JanuaryCol + 2, QStringLiteral("2"));
    w.Cmd2_Click(0);
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(stored(budgetColumn(12), 1, 101, savings), money("83.3333"));   // a row added
    EXPECT_EQ(stored(budgetColumn(6), 1, 101, petty), money("7"));
    EXPECT_EQ(stored(QStringLiteral("Actual03"), 1, 101, checking), money("4"));   // actuals kept
    // One row for each of the four accounts: the headings store nothing, and Checking's row was
    // updated, not doubled.
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Budgets WHERE CompanyNumber = 1 AND DepartmentNumber = 101")).toLongLong(), 4);
}

// Alder Court's two departments, then Birch Lane without one: a line under each company's last row.
TEST_F(BudgetTest, EachCompanysLastListRowHasABottomBorder)
{
    BudgetMaint w;
    ASSERT_EQ(w.grdCompDept->maxRows(), 3);
    // North is followed by South of the same company, so it gets no line. Birch Lane still takes a
    // row of its own, which is both its first and its last.
    const bool bordered[] = {false, true, true};
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(w.grdCompDept->cellBottomBorder(row, col).isValid(), bordered[row - 1]) << row << " " << col;
}

// The cases run in order on the same rows and build on each other: 1000 raised by 5.5% is 1055,
// the next three must leave that alone, and -100% brings both departments to 0. Index 0 raises the
// selected department, index 1 all departments.
TEST_F(BudgetTest, RaisesAndTheirRefusals)
{
    budgetRow(1, 101, checking, "1000");
    budgetRow(1, 102, checking, "1000");
    BudgetMaint w;
    w.grdCompDept->setActiveCell(1, BudgetMaint::CompanyNumberCol);   // Alder Court, North
    const struct { const char* typed; int index; int answer; const char* shown; const char* north; const char* south; } cases[] = {
        {"5.5", 0, Msg::Yes, "Change SELECTED DEPARTMENT by 5.5%", "1055", "1000"},
        {"5.5", 0, Msg::No, "Change SELECTED DEPARTMENT by 5.5%", "1055", "1000"},
        {"150", 1, Msg::Yes, "The increase must lie between -100% and 100%.", "1055", "1000"},   // refused before asking
        {"0", 1, Msg::Yes, "Increase percentage must be non-zero", "1055", "1000"},
        {"-100", 1, Msg::Yes, "Change ALL DEPARTMENTS by -100%", "0", "0"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        // The answer has to be ready before the click, because the question comes up inside
        // Cmd1_Click. The two refused percentages show their refusal and no question, so their Yes
        // goes unasked.
        messages.answer(c.answer);
        w.txtIncrease->letText(QString::fromLatin1(c.typed));
        w.Cmd1_Click(c.index);
        EXPECT_EQ(shownTexts(), QStringList{QString::fromLatin1(c.shown)}) << c.typed;
        // Month 7 can stand for the row, since budgetRow gave the twelve months the same amount.
        EXPECT_EQ(stored(budgetColumn(7), 1, 101, checking), money(c.north)) << c.typed;
        EXPECT_EQ(stored(budgetColumn(7), 1, 102, checking), money(c.south)) << c.typed;
    }
}

TEST(BudgetMonths, JanuaryDividedByTwelveIsExactToTheTenThousandth)
{
    // Beyond what a double holds: the share is still the exact one, rounded once.
    const struct { const char* january; const char* month; } cases[] = {
        {"99999999999999.9999", "8333333333333.3333"},
        {"100", "8.3333"},
        {"0.0006", "0"},          // 0.00005: a half, to even
        {"0.0018", "0.0002"},     // 0.00015: a half, to even
        {"-100", "-8.3333"},
    };
    // Element 11 is December, the last of the twelve shares. The first case has 18 digits, more
    // than a double can keep exactly.
    for (const auto& c : cases)
        EXPECT_EQ(divideJanuary(Currency::parse(QString::fromLatin1(c.january)))[11], Currency::parse(QString::fromLatin1(c.month)))
            << c.january;
}

// The trigger refuses updates of department 102 alone, so North's update could succeed before
// South's fails. North must still read 1000 afterwards; a raise of 100% that stayed would show
// 2000. The error also has to reach the caller.
TEST_F(BudgetTest, ARaiseIsOneTransaction)
{
    budgetRow(1, 101, checking, "1000");
    budgetRow(1, 102, checking, "1000");
    testsupport::refuseWrites(ledger(), QStringLiteral("failing"), QStringLiteral("BEFORE UPDATE ON Budgets"),
                              QStringLiteral("NEW.DepartmentNumber = 102"), QStringLiteral("injected"));
    EXPECT_NE(testsupport::errorNumber([&] { raise(ledger(), 100, Scope::AllDepartments); }), 0);
    EXPECT_EQ(stored(budgetColumn(1), 1, 101, checking), money("1000"));
}

TEST_F(BudgetTest, BothWindowsOpenWithTheirNamesInViewAndAmountsRightAligned)
{
    budgetRow(1, 101, plumbing, "1000", {{1, "900"}});
    const auto right = [](const SpreadGrid* g, int row, int col) { return bool(g->alignment(row, col) & Qt::AlignRight); };
    BudgetMaint w;
    w.show();
    // Lets the pending show and layout events run, so that the scroll range is read from the
    // finished window.
    QCoreApplication::processEvents();
    // The list's current cell is its company number; the company names stay in view beside it.
    EXPECT_EQ(w.grdCompDept->activeCol(), BudgetMaint::CompanyNumberCol);
    // A scroll bar maximum of 0 means that the columns fit the view and nothing is hidden
    // sideways.
    EXPECT_EQ(w.grdCompDept->horizontalScrollBar()->maximum(), 0);
    w.editSelected(1);
    // Opening for editing leaves the cursor on a row, and that row is the one whose twelve month
    // cells are checked.
    const int account = w.grdBudgets->activeRow();
    for (int col = BudgetMaint::JanuaryCol; col <= BudgetMaint::DecemberCol; ++col)
        EXPECT_TRUE(right(w.grdBudgets, account, col)) << col;
    EXPECT_TRUE(w.grdBudgets->isColumnHidden(BudgetMaint::KeyCol - 1));
    w.close();

    BudgetDisp display;
    ASSERT_TRUE(display.lstCompanies->selectKey(qint64(1)));
    display.lstCompanies_Click();
    ASSERT_EQ(display.grdOverview->maxRows(), 1);
    for (int col = 2; col <= 4; ++col) EXPECT_TRUE(right(display.grdOverview, 1, col)) << col;
    // Column 1 must not be right-aligned: the check covers the amounts in columns 2 to 4 without
    // letting the whole grid pass by one common alignment.
    EXPECT_FALSE(right(display.grdOverview, 1, 1));
    display.grdOverview_DblClick(1);
    for (int col = 1; col <= 3; ++col) EXPECT_TRUE(right(display.grdBudgets, 1, col)) << col;
}
