// The balance windows' figures over two fiscal years: month by month with running sums, per
// department for a month and a year earlier, and per company and department year to date.
#include "test_posting_fixture.h"
#include "ledger/BalanceWindows.h"
#include "ledger/PostTransactions.h"
#include "ledger/forms/BalanceDisp.h"
#include "core/clsReport.h"
#include "platform/Settings.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QScrollBar>

using namespace BalanceWindows;

namespace {

// Posts a small ledger of two companies whose amounts are distinct enough to tell from a sum which
// postings went into it. Everything is on account 1; account 2 exists only to give the account
// lists something to sort.
class BalanceWindowTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Settings are pointed at the fixture's folder before any window is built, so the tests do
        // not touch the user's own.
        Settings::setRoot(folder.path());
        addCompany(1, 12, 2025, QStringLiteral("Alder Court"));
        addCompany(2, 12, 2025, QStringLiteral("Birch Lane"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        addDepartment(201, 2, QStringLiteral("East"));
        // The numbers are chosen so that key order and old-number order disagree: 1 before 2 by
        // key, 0900 before 1000 by old number.
        addAccount(1, QStringLiteral("Cash"), QStringLiteral("1000"));
        addAccount(2, QStringLiteral("Bank"), QStringLiteral("0900"));
        // March 31 and April 1 straddle a month end, to catch a to-date sum that stops a day early
        // or late. December 2024 counts in a full prior year but not in its first quarter.
        // Departments 0 and 555 are never added as departments, so their postings test what
        // happens to numbers not on file.
        const struct { qint32 company, department; QDate date; const char* amount; } rows[] = {
            {1, 101, {2024, 1, 10}, "5"},   {1, 101, {2024, 12, 1}, "7"},   {1, 101, {2025, 1, 31}, "100"},
            {1, 101, {2025, 3, 31}, "20"},  {1, 101, {2025, 4, 1}, "1000"}, {1, 102, {2025, 1, 2}, "40"},
            {1, 0, {2025, 1, 3}, "9"},      {1, 555, {2025, 1, 4}, "3"},    {2, 201, {2025, 2, 1}, "60"},
        };
        for (const auto& r : rows) {
            Staged s;
            s.company = r.company;
            s.department = r.department;
            s.account = 1;
            s.date = r.date;
            s.amount = r.amount;
            stage(s);
        }
        // One posting run after all rows are staged; the windows are then tested on posted
        // figures.
        TavrelGlobal::postStagingRows(ledger());
    }
};

}  // namespace

TEST_F(BalanceWindowTest, MonthByMonthThisYearAndLast)
{
    EXPECT_EQ(displayYear(1), 2025);
    // Twelve rows for company 1, department 101 and account 1, with January at index 0.
    const auto rows = monthly(1, 101, 1);
    EXPECT_EQ(rows[0].current, money("100"));
    EXPECT_EQ(rows[0].prior, money("5"));
    // The running sum to March is 100 + 20 = 120; April's 1000 brings it to 1120, where it stays
    // through December. The year before ends at 5 + 7 = 12.
    EXPECT_EQ(rows[2].currentToDate, money("120"));
    EXPECT_EQ(rows[3].current, money("1000"));
    EXPECT_EQ(rows[11].currentToDate, money("1120"));
    EXPECT_EQ(rows[11].priorToDate, money("12"));
    // A fiscal year of 0 counts as not set, so the window falls back to the current date, which
    // the preview test shows as 03/15/2026.
    ledger().execute(QStringLiteral("UPDATE Company SET CurrentFiscalYear = 0 WHERE CompanyNumber = 1"));
    EXPECT_EQ(displayYear(1), 2026);    // today's year
}

TEST_F(BalanceWindowTest, PerDepartmentOnlyWhereBalancesHaveARow)
{
    // January 2025 for account 1. Four departments of company 1 have postings on it, two of them
    // without a department record, and they come back in number order.
    const QList<DepartmentRow> rows = byDepartment(1, 1, 1, 2025);
    ASSERT_EQ(rows.size(), 4);
    const struct { const char* number; const char* name; const char* current; } expected[] = {
        {"0000", "* NOT ON FILE *", "9"},   // department 0: its own row, not every department's
        {"0101", "North", "100"},
        {"0102", "South", "40"},
        {"0555", "* NOT ON FILE *", "3"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].number, QLatin1String(expected[i].number));
        EXPECT_EQ(rows[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(rows[i].current, money(expected[i].current)) << i;
    }
    // The same month a year earlier: January 2024 only, without December's 7.
    EXPECT_EQ(rows[1].prior, money("5"));
    EXPECT_EQ(years(1), (QList<int>{2024, 2025, 2026}));    // one year past the last posting
    EXPECT_EQ(years(2), (QList<int>{2025, 2026}));
    // The years come from the company's transactions, so with none left the list is empty rather
    // than holding just the extra year.
    TavrelGlobal::gLedgerDb->execute(QStringLiteral("DELETE FROM Transactions WHERE CompanyNumber = 2"));
    EXPECT_TRUE(years(2).isEmpty());
}

TEST_F(BalanceWindowTest, ByAccountYearToDateWithTotals)
{
    // Account 1 from January to March, one amount per year with the newest first. 2026 has a
    // column although nothing was posted in it.
    const AccountGrid g = byAccount(1, 3);
    EXPECT_EQ(g.years, (QList<int>{2026, 2025, 2024}));
    // The departments on file give the rows: 0101, 0102 and 0201. Departments 0 and 555 get none
    // here, unlike in the per-department list.
    ASSERT_EQ(g.rows.size(), 3);
    EXPECT_EQ(g.rows[0].company, QStringLiteral("Alder Court"));
    EXPECT_EQ(g.rows[1].company, QString());         // the same company's next row
    EXPECT_EQ(g.rows[2].company, QStringLiteral("Birch Lane"));
    EXPECT_EQ(g.rows[0].department, QStringLiteral("0101"));
    EXPECT_EQ(g.rows[0].amounts, (QList<Currency>{money("0"), money("120"), money("5")}));   // to March 31
    EXPECT_EQ(g.rows[2].amounts[1], money("60"));
    // 120 + 40 + 60 = 220 for 2025. The 9 and 3 of the departments not on file are left out, so
    // the totals match the rows shown.
    EXPECT_EQ(g.totals, (QList<Currency>{money("0"), money("220"), money("5")}));
}

TEST_F(BalanceWindowTest, TheWindowsShowTheFiguresAndShareTheAccountOrder)
{
    BalanceByAcct byAccountWindow;
    // Three columns for company, department number and name come before the years, so column 4 is
    // the newest year.
    EXPECT_EQ(byAccountWindow.grdBalance->columnHeader(4), QStringLiteral("2026"));
    byAccountWindow.Option1_Click(2);                // by old account number: Bank (0900) first
    EXPECT_EQ(accountOrder(), 2);
    EXPECT_EQ(byAccountWindow.lstAccounts->key(0).toLongLong(), 2);
    ASSERT_TRUE(byAccountWindow.lstAccounts->selectKey(qint64(1)));
    // The month list counts from 0, so index 2 is March.
    byAccountWindow.lstMonths->setCurrentIndex(2);
    byAccountWindow.showBalances();
    // The totals follow the three department rows, in row 4; column 5 is 2025.
    EXPECT_EQ(byAccountWindow.grdBalance->text(4, 1), QStringLiteral("TOTALS=================>"));
    EXPECT_EQ(byAccountWindow.grdBalance->text(4, 5), QStringLiteral("220.00"));

    BalanceDisp months;                              // a later window takes the same order
    EXPECT_TRUE(months.Option1[2]->isChecked());
    ASSERT_TRUE(months.lstCompanies->selectKey(qint64(1)));
    // selectKey only positions the list here, so the test calls the click handler itself. It runs
    // before a department is picked, because the departments depend on the company.
    months.lstCompanies_Click();
    ASSERT_TRUE(months.lstDepartments->selectKey(qint64(101)));
    ASSERT_TRUE(months.lstAccounts->selectKey(qint64(1)));
    months.lstDepartments_Click();
    // Row 12 is December. Column 3 holds this year's running sum, 1120, and column 4 last year's
    // single month, here January's 5.
    EXPECT_EQ(months.grdBalance->text(12, 3), QStringLiteral("1,120.00"));
    EXPECT_EQ(months.grdBalance->text(1, 4), QStringLiteral("5.00"));

    CmpBalanceDisp departmentsWindow;
    ASSERT_TRUE(departmentsWindow.lstCompanies->selectKey(qint64(1)));
    departmentsWindow.lstCompanies_Click();
    EXPECT_EQ(departmentsWindow.lstYears->count(), 3);
    // The list holds 2024, 2025 and 2026, so index 1 is 2025 whichever end it starts from.
    departmentsWindow.lstYears->setCurrentIndex(1);
    departmentsWindow.lstMonths->setCurrentIndex(0);
    ASSERT_TRUE(departmentsWindow.lstAccounts->selectKey(qint64(1)));
    departmentsWindow.showBalances();
    ASSERT_EQ(departmentsWindow.grdBalance->maxRows(), 4);
    // Department 0 takes row 1, so North's January figure of 100 stands in row 2.
    EXPECT_EQ(departmentsWindow.grdBalance->text(2, 3), QStringLiteral("100.00"));
}

TEST_F(BalanceWindowTest, ByAccountHeadingsFollowAPostingIntoANewYear)
{
    // One window is kept open across the second posting; a new one would read the years afresh and
    // prove nothing about moving headings.
    BalanceByAcct window;
    ASSERT_TRUE(window.lstAccounts->selectKey(qint64(1)));
    window.lstMonths->setCurrentIndex(2);
    window.showBalances();
    EXPECT_EQ(window.grdBalance->columnHeader(4), QStringLiteral("2026"));
    // Posted while the window is open: a new year column comes first and the headings move.
    Staged next;
    next.company = 1;
    next.department = 101;
    next.account = 1;
    // February falls within the January to March range chosen above, so the 30 must show in the
    // new column.
    next.date = QDate(2027, 2, 1);
    next.amount = "30";
    stage(next);
    TavrelGlobal::postStagingRows(ledger());
    window.showBalances();
    const QStringList headings{"2027", "2026", "2025", "2024"};
    for (int i = 0; i < headings.size(); ++i) EXPECT_EQ(window.grdBalance->columnHeader(4 + i), headings[i]) << i;
    // The totals stay in row 4, since no department was added. 2027 takes column 4 and pushes the
    // 220 of 2025 from column 5 to column 6, so figures and headings must move together.
    EXPECT_EQ(window.grdBalance->text(4, 4), QStringLiteral("30.00"));
    EXPECT_EQ(window.grdBalance->text(4, 6), QStringLiteral("220.00"));
}

TEST_F(BalanceWindowTest, PrintShowsTheAccountsBalancesWithAHeadingInAPreview)
{
    // Collects the previews in a list, so the test can count them and read their text.
    RecordingReportWindows windows;
    BalanceByAcct window;
    // Without an account the request ends in a message, and no preview is opened.
    window.printGrid();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("You must select an account to print."));
    EXPECT_TRUE(windows.previews.empty());

    ASSERT_TRUE(window.lstAccounts->selectKey(qint64(1)));
    window.lstMonths->setCurrentIndex(2);
    window.printGrid();
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(windows.previews[0]->caption, QStringLiteral("Balances By Account"));
    const QStringList text = windows.previews[0]->text();
    ASSERT_GE(text.size(), 9);
    EXPECT_EQ(text[0], QStringLiteral("BALANCES BY ACCOUNT          03/15/2026 page 1"));
    EXPECT_TRUE(text[1].startsWith(QStringLiteral("Cash"))) << text[1].toStdString();
    // The period is worded from the chosen month: index 2 gives January to March.
    EXPECT_TRUE(text[1].endsWith(QStringLiteral(" - January to March"))) << text[1].toStdString();
    EXPECT_EQ(text[3], QStringLiteral("Company                        Dept Name                                       2026            2025            2024"));
    EXPECT_EQ(text[5], QStringLiteral("Alder Court                    0101 North                                      0.00          120.00            5.00"));
    // The printed totals are the ones the grid shows for the same account and month.
    EXPECT_EQ(text.last(), QStringLiteral("TOTALS                                                                         0.00          220.00            5.00"));
}

TEST_F(BalanceWindowTest, AmountsAreRightAlignedAndEveryMonthIsInView)
{
    // Tests the horizontal flag alone, so a vertical alignment set along with it does not matter.
    const auto right = [](const SpreadGrid* g, int row, int col) { return bool(g->alignment(row, col) & Qt::AlignRight); };
    BalanceDisp months;
    // The month column has no heading of its own, not the grid's number "1".
    EXPECT_TRUE(months.grdBalance->model()->headerData(0, Qt::Horizontal).toString().trimmed().isEmpty());
    ASSERT_TRUE(months.lstCompanies->selectKey(qint64(1)));
    months.lstCompanies_Click();
    ASSERT_TRUE(months.lstDepartments->selectKey(qint64(101)));
    ASSERT_TRUE(months.lstAccounts->selectKey(qint64(1)));
    months.lstDepartments_Click();
    // Columns 2 to 5 hold the amounts and column 1 the month name, which must keep its left
    // alignment.
    for (int col = 2; col <= 5; ++col) EXPECT_TRUE(right(months.grdBalance, 12, col)) << col;
    EXPECT_FALSE(right(months.grdBalance, 12, 1));
    months.show();
    // Scroll bar ranges are only known once the window has been laid out, so pending events run
    // first. A maximum of 0 means there is nothing to scroll.
    QCoreApplication::processEvents();
    EXPECT_EQ(months.grdBalance->verticalScrollBar()->maximum(), 0);      // January to December
    EXPECT_EQ(months.grdBalance->horizontalScrollBar()->maximum(), 0);

    CmpBalanceDisp departments;
    ASSERT_TRUE(departments.lstCompanies->selectKey(qint64(1)));
    departments.lstCompanies_Click();
    ASSERT_TRUE(departments.lstAccounts->selectKey(qint64(1)));
    departments.lstYears->setCurrentIndex(1);
    departments.showBalances();
    ASSERT_GT(departments.grdBalance->maxRows(), 0);
    EXPECT_TRUE(right(departments.grdBalance, 1, 3) && right(departments.grdBalance, 1, 4));
    EXPECT_FALSE(right(departments.grdBalance, 1, 2));

    BalanceByAcct byAccount;
    byAccount.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(byAccount.lstAccounts->selectKey(qint64(1)));
    // Filled after it is shown, so the grid has to grow in an open window; events run again before
    // the scroll bar is read.
    byAccount.showBalances();
    QCoreApplication::processEvents();
    EXPECT_EQ(byAccount.grdBalance->verticalScrollBar()->maximum(), 0);    // grown to show every department
    const SpreadGrid* g = byAccount.grdBalance;
    // The last row holds the totals. The loop runs to maxCols because the number of year columns
    // depends on the ledger.
    for (int col = 4; col <= g->maxCols(); ++col) EXPECT_TRUE(right(g, g->maxRows(), col)) << col;   // the totals too
    // Wide enough for the largest amount the format shows.
    EXPECT_GE(g->columnWidth(3), g->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999.99")));
}
