// Closing a fiscal year: the month columns roll, opening rows are staged that sum to zero per
// department (a profit reaches the equity account as a credit), the year is raised, all in one
// transaction per company; the refusals of a second run and of forward mode.
#include "test_posting_fixture.h"
#include "ledger/PostTransactions.h"
#include "ledger/YearEnd.h"
#include "ledger/forms/CloseYear.h"
#include "core/clsReport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <map>

using namespace YearEnd;

namespace {

// These are the keys of the accounts added in SetUp. The underlying type matches the qint64
// account parameters, so the names can be passed without a cast.
enum : qint64 { Cash = 1, Payable = 2, Equity = 3, Rent = 4, Repairs = 5 };

// Tests post real transactions first, then close through closeCompany, run or the window, and read
// the tables directly. Debits are positive and credits negative throughout, so income is a
// negative amount.
class YearEndTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // The last argument decides what closing does with an account: those in 001_ and 002_ get
        // opening rows of their own, while the balances in 004_ and 005_ are summed into the
        // chosen equity account.
        addAccount(Cash, QStringLiteral("Cash"), QStringLiteral("1000"), QStringLiteral("001_"));
        addAccount(Payable, QStringLiteral("Payable"), QStringLiteral("2000"), QStringLiteral("002_"));
        addAccount(Equity, QStringLiteral("Retained"), QStringLiteral("3000"), QStringLiteral("003_"));
        addAccount(Rent, QStringLiteral("Rent"), QStringLiteral("4000"), QStringLiteral("004_"));
        addAccount(Repairs, QStringLiteral("Repairs"), QStringLiteral("5000"), QStringLiteral("005_"));
    }
    // Stages and posts the rows, so Balances holds what posting makes of them.
    void posted(const std::vector<Staged>& rows)
    {
        for (const Staged& s : rows) stage(s);
        TavrelGlobal::postStagingRows(ledger());
        // The staging table must be empty here, or staged() would later mix these rows with the
        // opening rows. An ASSERT in a helper only leaves the helper; the calling test goes on.
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TransactionTemp")), 0);
    }
    static Staged row(qint32 company, qint32 department, qint64 account, QDate date, const char* amount)
    {
        Staged s;
        s.company = company;
        s.department = department;
        s.account = account;
        s.date = date;
        s.amount = amount;
        return s;
    }
    // A year of company 1 (calendar year 2025): departments 0, 101 and 102.
    void yearOfCompanyOne()
    {
        // The second argument is the last month of the fiscal year, so 12 with 2025 means a year
        // that starts on 1 January 2025.
        addCompany(1, 12, 2025, QStringLiteral("Alder Court"));
        // Department 101 earns 1000 and spends 600, a profit of 400 that matches its cash of 1000
        // - 600. Department 102 has income only, and department 0 has neither income nor expense.
        // Each pair of rows sums to zero.
        posted({row(1, 101, Cash, {2025, 2, 1}, "1000"), row(1, 101, Rent, {2025, 2, 1}, "-1000"),
                row(1, 101, Repairs, {2025, 11, 5}, "600"), row(1, 101, Cash, {2025, 11, 5}, "-600"),
                row(1, 0, Cash, {2025, 12, 31}, "50"), row(1, 0, Payable, {2025, 12, 31}, "-50"),
                row(1, 102, Rent, {2025, 1, 1}, "-200"), row(1, 102, Cash, {2025, 1, 1}, "200"),
                // before the year: in no opening row
                row(1, 102, Cash, {2024, 12, 31}, "7"), row(1, 102, Payable, {2024, 12, 31}, "-7")});
    }
    Request request(Mode mode, int year, bool forward)
    {
        Request r;
        r.mode = mode;
        r.newYear = qint16(year);
        r.forward = forward;
        // The cast makes the QVariant hold a plain integer key rather than the enum type.
        r.profitLossAccount = qint64(Equity);
        return r;
    }
    // Reads the companies anew at each call, so a row fetched after a close carries the raised
    // year. The refusals of a second run depend on this.
    CompanyRow company(qint32 number)
    {
        for (const CompanyRow& c : companies())
            if (c.number == number) return c;
        // ADD_FAILURE marks the test as failed without stopping it, so an empty row is still
        // returned to the caller.
        ADD_FAILURE() << "no company " << number;
        return {};
    }
    // "department account amount date" of every staged row, in that order.
    QStringList staged()
    {
        QStringList rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM TransactionTemp ORDER BY CompanyNumber, DepartmentNumber, AccountNumber")); q.next();) {
            // Values shared by all opening rows are checked here, which keeps them out of the
            // expected lists.
            EXPECT_EQ(q.text(QStringLiteral("Source")), OpeningSource);
            EXPECT_EQ(q.text(QStringLiteral("Description")), QStringLiteral("Openning Balance"));
            EXPECT_EQ(q.text(QStringLiteral("Journal")), QStringLiteral(" "));
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(q.integer(QStringLiteral("DepartmentNumber")))
                        .arg(q.integer(QStringLiteral("AccountNumber")))
                        .arg(q.currency(QStringLiteral("Amount")).toString(), q.date(QStringLiteral("Date")).toString(Qt::ISODate))
                        .arg(q.integer(QStringLiteral("FiscalYear")));
        }
        return rows;
    }
    // Adds up the twelve month columns of one year. The month is padded to two digits, so prefix
    // "P_Month" with m = 3 reads "P_Month03".
    Currency yearSum(const char* prefix, qint32 company, qint32 department, qint64 account)
    {
        Currency sum;
        for (int m = 1; m <= 12; ++m)
            sum += column(QStringLiteral("Balances"), QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(m, 2, 10, QLatin1Char('0')),
                          company, department, account);
        return sum;
    }
    // Reads the year from the table and not from the cached value, so a test can check the two
    // separately.
    qint64 storedYear(qint32 company)
    {
        return count(QStringLiteral("SELECT CurrentFiscalYear FROM Company WHERE CompanyNumber = ?"), {company});
    }
};

}  // namespace

TEST_F(YearEndTest, CloseWithBalancesForwardRollsTheColumnsAndStagesRowsThatSumToZero)
{
    yearOfCompanyOne();
    // This read also puts the old year in the cache. Without it, the later check could pass on a
    // value read for the first time after the close.
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(1), QDate(2025, 1, 1));   // cached before the close
    const Result r = closeCompany(ledger(), company(1), request(Mode::Close, 2026, true));
    ASSERT_EQ(r.outcome, Outcome::Closed);
    EXPECT_EQ(r.yearAfter, 2026);
    EXPECT_EQ(storedYear(1), 2026);
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(1), QDate(2026, 1, 1));   // the cache follows the close

    // Every current-year column moved to its prior-year column and became 0.
    EXPECT_EQ(yearSum("P_Month", 1, 101, Cash), money("400"));
    EXPECT_EQ(yearSum("C_Month", 1, 101, Cash), money("0"));
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month11"), 1, 101, Repairs), money("600"));
    // Before the close this column held the 7 of December 2024. It now takes the 2025 December
    // column, which is 0 for this department.
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month12"), 1, 102, Cash), money("0"));  // 2024's row goes

    // A profit of 400 in department 101 reaches the equity account as a credit; department 0
    // carries only its own balances; a zero result still gets its row; 2024 is left behind.
    EXPECT_EQ(staged(), (QStringList{"0 1 50 2026-01-01 2026", "0 2 -50 2026-01-01 2026", "0 3 0 2026-01-01 2026",
                                     "101 1 400 2026-01-01 2026", "101 3 -400 2026-01-01 2026",
                                     "102 1 200 2026-01-01 2026", "102 3 -200 2026-01-01 2026"}));
    EXPECT_EQ(r.staged, 7);
    // Lists the departments whose rows do not cancel out, and expects none: in 101, for instance,
    // 400 - 400 = 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT DepartmentNumber FROM TransactionTemp "
                                   "GROUP BY DepartmentNumber HAVING SUM(Amount) <> 0) AS unbalanced")), 0);

    // The same close again changes nothing.
    messages.shown.clear();
    // Each pair holds a company and whether its balances are brought forward. The company is now
    // in 2026 already, so a close into 2026 is refused.
    const RunResult again = run(ledger(), request(Mode::Close, 2026, true), {{company(1), true}});
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(shownTexts(), QStringList{"Alder Court has already had it's year closed.\r\nCannot close year again."});
    EXPECT_EQ(staged().size(), 7);
    // A second roll would have moved the emptied current-year columns over these and left 0.
    EXPECT_EQ(yearSum("P_Month", 1, 101, Cash), money("400"));
}

TEST_F(YearEndTest, ForwardModeAfterACloseWithoutItAndNeverTwice)
{
    yearOfCompanyOne();
    // The year is raised without any opening rows, which is the state that forward mode is there
    // to complete.
    EXPECT_EQ(closeCompany(ledger(), company(1), request(Mode::Close, 2026, false)).staged, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TransactionTemp")), 0);

    messages.shown.clear();
    // Forward mode needs the target year to be reached: the company stands at 2026, so 2027 is
    // refused.
    EXPECT_EQ(run(ledger(), request(Mode::Forward, 2027, true), {{company(1), true}}).staged, 0);
    EXPECT_EQ(shownTexts(), QStringList{"Alder Court has not had it's year closed.\r\nCannot bring balances forward yet."});

    // Into an older year: staged, and the company's year is not moved back.
    EXPECT_EQ(closeCompany(ledger(), company(1), request(Mode::Forward, 2025, true)).outcome, Outcome::Closed);
    EXPECT_EQ(storedYear(1), 2026);
    // The rows for 2025 are removed so that the count of the next run, and the posting after it,
    // concern 2026 alone.
    ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));

    const Result forward = closeCompany(ledger(), company(1), request(Mode::Forward, 2026, true));
    // The same seven rows that a close with balances forward stages at once.
    EXPECT_EQ(forward.staged, 7);
    EXPECT_EQ(storedYear(1), 2026);
    // Staged and not yet posted counts as a run; posted, too.
    EXPECT_EQ(closeCompany(ledger(), company(1), request(Mode::Forward, 2026, true)).outcome, Outcome::AlreadyForward);
    // Posting empties the staging table, so the refusal that follows has to find the opening rows
    // among the posted transactions.
    TavrelGlobal::postStagingRows(ledger());
    messages.shown.clear();
    EXPECT_EQ(run(ledger(), request(Mode::Forward, 2026, true), {{company(1), true}}).staged, 0);
    EXPECT_EQ(shownTexts(),
              QStringList{"Alder Court has had it's balances brought forward.\r\nCannot bring balances forward again."});

}

TEST_F(YearEndTest, OpeningRowsOfAnySpellingOfTheSourceCount)
{
    yearOfCompanyOne();
    ASSERT_EQ(closeCompany(ledger(), company(1), request(Mode::Close, 2026, false)).outcome, Outcome::Closed);
    post(1, 101, Cash, QDate(2026, 1, 1), "1");
    // The posted row has the date of an opening row and its source in capitals. It must be
    // recognised whatever the case, or the balances would be brought forward a second time.
    ledger().execute(QStringLiteral("UPDATE Transactions SET Source = 'CLOSE YEAR' WHERE Date = '2026-01-01'"));
    EXPECT_EQ(closeCompany(ledger(), company(1), request(Mode::Forward, 2026, true)).outcome, Outcome::AlreadyForward);
}

TEST_F(YearEndTest, BalancesForwardNeedAProfitAndLossAccountOnFile)
{
    yearOfCompanyOne();
    addCompany(2, 12, 2025, QStringLiteral("Birch Lane"));
    // An account is required as soon as one company brings balances forward, and a key that is not
    // on file counts as none. The cases share one ledger: the first three must change nothing, and
    // the last really closes company 1, so it has to stay last.
    const struct { const char* name; QVariant account; Mode mode; bool forward; bool refused; } cases[] = {
        {"none chosen", QVariant(), Mode::Close, true, true},
        {"not on file", qint64(99), Mode::Close, true, true},
        {"forward mode", QVariant(), Mode::Forward, true, true},
        {"close without balances forward", QVariant(), Mode::Close, false, false},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        // Forward mode uses 2025, the year the companies are in, so that only the account can be
        // the reason for refusing. The flag in the request stays false because the pairs below
        // carry it per company.
        Request r = request(c.mode, c.mode == Mode::Close ? 2026 : 2025, false);
        r.profitLossAccount = c.account;
        // Only the second company brings balances forward: the whole run is refused all the same.
        const RunResult out = run(ledger(), r, {{company(1), false}, {company(2), c.forward}});
        EXPECT_EQ(out.refused, c.refused) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TransactionTemp")), 0) << c.name;
        if (c.refused) {
            EXPECT_EQ(shownTexts(), QStringList{"Choose the Account For Profit/Loss before bringing balances forward. "
                                                "Nothing was closed."}) << c.name;
            // Company 1 needed no account for itself. Its unchanged year shows that the check
            // comes before the first company is closed.
            EXPECT_EQ(storedYear(1), 2025) << c.name;
            EXPECT_EQ(yearSum("P_Month", 1, 101, Cash), money("0")) << c.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.name;
            EXPECT_EQ(storedYear(1), 2026) << c.name;
        }
    }
}

TEST_F(YearEndTest, AFailureInTheSecondCompanyLeavesItUntouched)
{
    yearOfCompanyOne();
    addCompany(2, 12, 2025, QStringLiteral("Birch Lane"));
    posted({row(2, 201, Cash, {2025, 5, 1}, "80"), row(2, 201, Payable, {2025, 5, 1}, "-80")});
    // The trigger is installed after posted(), which itself stages rows for company 2 and would
    // otherwise be refused.
    testsupport::refuseWrites(ledger(), QStringLiteral("failing"), QStringLiteral("BEFORE INSERT ON TransactionTemp"),
                              QStringLiteral("NEW.CompanyNumber = 2"), QStringLiteral("injected"));
    const RunResult r = run(ledger(), request(Mode::Close, 2026, true), {{company(1), true}, {company(2), true}});
    EXPECT_TRUE(r.failed);
    // The count covers company 1 alone: its transaction was complete before company 2 failed.
    EXPECT_EQ(r.staged, 7);
    // Years come back in the order in which the companies were passed, and the failed one reports
    // the year it still has.
    EXPECT_EQ(r.yearsAfter, (QList<qint16>{2026, 2025}));
    EXPECT_EQ(storedYear(1), 2026);
    EXPECT_EQ(storedYear(2), 2025);
    EXPECT_EQ(yearSum("C_Month", 2, 201, Cash), money("80"));     // its columns did not roll
    EXPECT_EQ(yearSum("P_Month", 2, 201, Cash), money("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TransactionTemp WHERE CompanyNumber = 2")), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Birch Lane")));
}

TEST_F(YearEndTest, AFiscalYearEndingInJune)
{
    addCompany(3, 6, 2025, QStringLiteral("Cedar"));    // the year from 1 July 2025
    // The 5 falls one day before the fiscal year, while the 10 and the 20 fall on its first and
    // last days, so both ends of the range are tried.
    posted({row(3, 301, Cash, {2025, 6, 30}, "5"), row(3, 301, Payable, {2025, 6, 30}, "-5"),
            row(3, 301, Cash, {2025, 7, 1}, "10"), row(3, 301, Payable, {2025, 7, 1}, "-10"),
            row(3, 301, Cash, {2026, 6, 30}, "20"), row(3, 301, Payable, {2026, 6, 30}, "-20")});
    // Takes the first month of the fiscal year and the new year: 7 and 2026 give a prior year from
    // 1 July 2025 to 30 June 2026.
    const Periods p = periods(7, 2026);
    EXPECT_EQ(p.priorStart, QDate(2025, 7, 1));
    EXPECT_EQ(p.priorEnd, QDate(2026, 6, 30));
    ASSERT_EQ(closeCompany(ledger(), company(3), request(Mode::Close, 2026, true)).outcome, Outcome::Closed);
    // 10 + 20 = 30, without the 5. There was no income or expense, so the equity account gets a
    // zero row.
    EXPECT_EQ(staged(), (QStringList{"301 1 30 2026-07-01 2026", "301 2 -30 2026-07-01 2026", "301 3 0 2026-07-01 2026"}));
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(3), QDate(2026, 7, 1));
}

TEST_F(YearEndTest, ChoicesAreKeptInControlAddingItsFieldsWhenMissing)
{
    // With the column gone, reading must give a null account instead of failing, and saving must
    // add the column before writing to it.
    ledger().executeScript(QStringLiteral("ALTER TABLE Control DROP COLUMN GLProfitLossAcct"));
    EXPECT_TRUE(readChoices(ledger()).profitLossAccount.isNull());
    saveChoices(ledger(), {2027, qint64(Equity)});
    const Choices back = readChoices(ledger());
    EXPECT_EQ(back.year, 2027);
    EXPECT_EQ(back.profitLossAccount.toLongLong(), Equity);
}

// Needs no ledger, so it is a plain TEST. The month is the calendar month, not the position in the
// fiscal year: 15 July 2025 in a year starting that July is month 7, not 1. A date before the
// start falls in the prior-year columns.
TEST(BalanceMonth, TheColumnOfADate)
{
    const struct { QDate start, date; bool prior; int month; } cases[] = {
        {{2026, 1, 1}, {2025, 12, 31}, true, 12},
        {{2026, 1, 1}, {2026, 1, 1}, false, 1},
        {{2025, 7, 1}, {2025, 6, 15}, true, 6},
        {{2025, 7, 1}, {2025, 7, 15}, false, 7},
    };
    for (const auto& c : cases) {
        const TavrelGlobal::BalanceMonth m = TavrelGlobal::balanceMonth(c.start, c.date);
        EXPECT_EQ(m.priorYear, c.prior) << c.date.toString().toStdString();
        EXPECT_EQ(m.month, c.month);
    }
    // The year starts on the day after the last month ends, so 6 gives 1 July.
    EXPECT_EQ(TavrelGlobal::fiscalYearStart(2003, 6), QDate(2003, 7, 1));
    EXPECT_EQ(TavrelGlobal::fiscalYearStart(1999, 0), QDate(2000, 1, 1));
}

TEST_F(YearEndTest, TheWindowClosesTheTickedCompaniesAndShowsTheOpeningRows)
{
    yearOfCompanyOne();
    addCompany(2, 12, 2025, QStringLiteral("Birch Lane"));
    RecordingReportWindows windows;
    TavrelGlobal::gReportStop = true;
    // Must be set before Form_Load: the window takes its title and its visible columns from this
    // flag.
    TavrelGlobal::gCloseYearMode = false;
    {
        CloseYear w;
        w.Form_Load();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Close G/L Year"));
        ASSERT_EQ(w.grdCompanies->maxRows(), 2);
        EXPECT_EQ(w.grdCompanies->text(1, CloseYear::NameCol), QStringLiteral("Alder Court"));
        EXPECT_EQ(w.grdCompanies->text(1, CloseYear::YearCol), QStringLiteral("2025"));
        w.lstYear->setCurrentIndex(w.lstYear->findText(QStringLiteral("2026")));
        w.lstYear_Click();
        ASSERT_TRUE(w.lstAccounts->selectKey(qint64(Equity)));
        w.lstAccounts_Click();
        // A company is closed only if its box is ticked, and the second box asks for its opening
        // rows. Row 2 is left unticked to show that its year stays.
        w.grdCompanies_Click(1, CloseYear::CloseCol);
        w.grdCompanies_Click(1, CloseYear::ForwardCol);
        w.cmdClose_Click();
        EXPECT_EQ(w.grdCompanies->text(1, CloseYear::YearCol), QStringLiteral("2026"));
        EXPECT_EQ(w.grdCompanies->text(2, CloseYear::YearCol), QStringLiteral("2025"));   // not ticked
        EXPECT_EQ(w.sbStatus->text(), QStringLiteral("Processing Completed"));
        EXPECT_TRUE(w.staged());
        // Queued before close(), since the question whether to post comes up while the window is
        // closing.
        messages.answer(Msg::No);    // not posted when the list goes
        w.close();
    }
    // The window stored its year and account in Control, where the next window finds them.
    const Choices kept = readChoices(ledger());
    EXPECT_EQ(kept.year, 2026);
    EXPECT_EQ(kept.profitLossAccount.toLongLong(), Equity);
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_TRUE(windows.previews[0]->text().join(QLatin1Char('\n')).contains(QStringLiteral("Openning Balance")));

    TavrelGlobal::gCloseYearMode = true;
    CloseYear forward;
    forward.Form_Load();
    EXPECT_EQ(forward.windowTitle(), QStringLiteral("Bring Prior Year Balances Forward"));
    EXPECT_TRUE(forward.grdCompanies->isColumnHidden(CloseYear::CloseCol - 1));
    // The flag is global, so it goes back to false for the window created next.
    TavrelGlobal::gCloseYearMode = false;

    // Without a profit-and-loss account the window refuses the run and stages nothing.
    ledger().execute(QStringLiteral("UPDATE Control SET GLProfitLossAcct = NULL"));
    ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
    CloseYear unchosen;
    unchosen.Form_Load();
    EXPECT_EQ(unchosen.lstAccounts->currentRow(), -1);
    unchosen.lstYear->setCurrentIndex(unchosen.lstYear->findText(QStringLiteral("2026")));
    unchosen.lstYear_Click();
    // Row 2 is used because company 1 already stands at 2026 and would be refused for that reason
    // instead.
    unchosen.grdCompanies_Click(2, CloseYear::CloseCol);
    unchosen.grdCompanies_Click(2, CloseYear::ForwardCol);
    messages.shown.clear();
    unchosen.cmdClose_Click();
    EXPECT_EQ(shownTexts(), QStringList{"Choose the Account For Profit/Loss before bringing balances forward. Nothing was closed."});
    EXPECT_EQ(unchosen.grdCompanies->text(2, CloseYear::YearCol), QStringLiteral("2025"));
    EXPECT_FALSE(unchosen.staged());
}

TEST_F(YearEndTest, TheWindowOpensWithEveryColumnOfItsLongestCompanyInView)
{
    addCompany(1, 12, 2025, QStringLiteral("Harborview Residential Property Management Company"));
    addCompany(2, 12, 2025, QStringLiteral("Willow Creek Apartments and Townhomes Association"));
    TavrelGlobal::gCloseYearMode = false;
    CloseYear w;
    w.show();                                   // the companies are read when it first shows
    // Lets the pending show and layout events run, so the rows are read and the columns have their
    // final widths before they are measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(w.grdCompanies->maxRows(), 2);
    // A maximum of 0 means that there is nothing to scroll to: all visible columns fit.
    EXPECT_EQ(w.grdCompanies->horizontalScrollBar()->maximum(), 0);   // "Close Year?" and "Balances Forward?" too
    EXPECT_GE(w.grdCompanies->columnWidth(CloseYear::NameCol - 1),
              w.grdCompanies->fontMetrics().horizontalAdvance(w.grdCompanies->text(1, CloseYear::NameCol)));
    w.close();
}
