// The trial balance: exact lines for a small chart, consolidated, per department and for one
// department; the period; page breaks; the dialog loop; the batch record.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/LedgerStructure.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/clsTrialBalance.h"
#include <QCoreApplication>

using namespace TavrelGlobal;

namespace {

// Prints clsTrialBalance for a small chart whose postings balance, and follows it through its
// dialog loop and its batch record. The report takes its categories from the global
// gLedgerStructure, which getLedgerStructure() builds from the ledger; it must be called again
// whenever a test adds accounts or categories, and is cleared afterwards. report() gives company 1
// up to March, and run() returns the printed lines for a chosen target and page size. Several
// tests rest on the same total of 1550.50 on either side.
class TrialBalanceTest : public LedgerTest {
protected:
    TrialBalanceTest() : LedgerTest(DataFolder::Chart::BaseCategories) {}
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        addDepartment(201, 2, QStringLiteral("Elsewhere"));
        // A category below "005_", so that Repairs and Snow Removal sit one level deeper than the
        // other accounts.
        ledger().execute(QStringLiteral("INSERT INTO Category (Key, SubOf, CategoryDescription, Sequence) "
                                        "VALUES ('006_', '005_', 'Maintenance', 6)"));
        account(1, "Cash in Bank", "001_", "001_");
        account(2, "Accounts Payable", "002_", "002_");
        account(3, "Rent Income from the Tenants of Alder", "004_", "004_");   // longer than 30
        account(4, "Repairs", "005_", "006_");
        account(5, "Snow Removal", "005_", "006_");                            // never posted
        // For company 1 up to March, cash is 1000 + 250.50 = 1250.50 and repairs 300, together
        // 1550.50 in debit. Payables of 300 and rent of 1250.50 give the same in credit.
        post(1, 101, 1, QDate(2026, 1, 5), "1000");
        post(1, 102, 1, QDate(2026, 3, 31), "250.5");
        post(1, 101, 2, QDate(2026, 2, 1), "-300");
        post(1, 101, 3, QDate(2026, 1, 5), "-1000");
        post(1, 102, 3, QDate(2026, 3, 1), "-250.5");
        post(1, 102, 4, QDate(2026, 2, 1), "300");
        // This and the next two rows must not be counted. Each has an amount of its own, so a
        // total that is off by 77, 88 or 99 tells which limit failed.
        post(1, 101, 1, QDate(2026, 4, 1), "77");      // after the period
        post(1, 101, 1, QDate(2025, 12, 31), "88");    // the year before
        post(2, 201, 1, QDate(2026, 1, 5), "99");      // another company
        // Comes last, because the structure is built from the rows inserted above.
        getLedgerStructure();
    }
    void TearDown() override
    {
        // The structure is global and would show this chart's categories to the next test.
        gLedgerStructure.clear();
        gReportStop = false;
        LedgerTest::TearDown();
    }
    void account(qint64 key, const char* description, const char* major, const char* minor)
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                        "\"Account Number\") VALUES (?, ?, ?, ?, ?)"),
                         {key, QString::fromLatin1(description), QString::fromLatin1(major), QString::fromLatin1(minor), key});
    }
    // The year is left to the report, which takes it from the clock.
    std::shared_ptr<clsTrialBalance> report()
    {
        auto tb = makeReportObject<clsTrialBalance>();
        tb->Company = 1;
        tb->CompanyName = QStringLiteral("Alder Court").leftJustified(50);
        tb->rptMonth = 3;
        return tb;
    }
    static QStringList run(clsTrialBalance& tb, qint16 target = clsReport::PreviewTarget, qint16 pageSize = 66)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(target);
        r.setPageSize(pageSize);
        tb.print_report(r);
        return r.capturedText();
    }
};

TEST_F(TrialBalanceTest, LinesOfEachLayoutMatchTheirExpectedText)
{
    // Department -1 means all departments, one line each. Department 101 alone does not balance,
    // with 1000 in debit against 300 + 1000 in credit, because the 300 of repairs was posted to
    // 102. Repairs and Snow Removal have no amount there, so that case also covers the zero lines.
    const struct {
        const char* expected; bool consolidated; qint32 department; bool workArea; bool zeroBalances;
    } cases[] = {
        {"trialbalance_consolidated.txt", true, 0, false, false},
        {"trialbalance_departments.txt", false, -1, true, false},   // a line per department
        {"trialbalance_zero.txt", false, 101, false, true},          // one department
    };
    for (const auto& c : cases) {
        auto tb = report();
        tb->Consolidated = c.consolidated;
        tb->Department = c.department;
        tb->XWorkArea = c.workArea;
        tb->ZeroBalances = c.zeroBalances;
        testsupport::expectLines(run(*tb), QStringLiteral("reports/tests/expected/") + QLatin1String(c.expected));
    }
}

TEST_F(TrialBalanceTest, TopLevelCategoryAboveTheFifthIsPrintedAndCounted)
{
    // An imported chart can hold a top-level key past "005_"; leaving it out unbalances the totals.
    ledger().execute(QStringLiteral("INSERT INTO Category (Key, SubOf, CategoryDescription, Sequence) "
                                    "VALUES ('007_', '0_', 'Suspense', 7)"));
    account(8, "Clearing", "007_", "007_");
    post(1, 101, 8, QDate(2026, 2, 2), "25");
    post(1, 101, 1, QDate(2026, 2, 2), "-25");
    // The category and account were added after SetUp built the structure, and the report would
    // not know them without this.
    getLedgerStructure();
    auto tb = report();
    tb->Consolidated = true;
    const QStringList lines = run(*tb);
    EXPECT_TRUE(lines.contains(QStringLiteral("     SUSPENSE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("     Clearing                                    25.00               "
                                              "_____________ _____________")));
    // The 25 only moves from cash to Clearing: 1225.50 + 25 + 300 = 1550.50. If the category were
    // left out, the debit side would show 1525.50 against 1550.50.
    EXPECT_EQ(lines.last(), QStringLiteral("     TOTALS=>                                  1550.50       1550.50"));
}

TEST_F(TrialBalanceTest, PeriodRunsFromJanuaryToTheMonthsEnd)
{
    // The period starts on 1 January of the clock's year, or of the year before when PriorYear is
    // set. February 2024 checks the leap day.
    const struct { QDate today; bool prior; qint16 month; QDate first; QDate last; } cases[] = {
        {QDate(2026, 3, 15), false, 3, QDate(2026, 1, 1), QDate(2026, 3, 31)},
        {QDate(2026, 3, 15), true, 12, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {QDate(2024, 5, 1), false, 2, QDate(2024, 1, 1), QDate(2024, 2, 29)},
        {QDate(2027, 1, 2), false, 6, QDate(2027, 1, 1), QDate(2027, 6, 30)},
    };
    for (const auto& c : cases) {
        Clock::set(QDateTime(c.today, QTime(9, 0)));
        auto tb = report();
        tb->PriorYear = c.prior;
        tb->rptMonth = c.month;
        tb->rptYear = 1999;                 // a stored year does not move the period
        EXPECT_EQ(tb->firstDay(), c.first) << c.month;
        EXPECT_EQ(tb->lastDay(), c.last) << c.month;
    }
}

TEST_F(TrialBalanceTest, PagesBreakBeforeTheyOverflowAndTotalsStayOnThePage)
{
    // Thirty more accounts, enough to fill more than one page even at 66 lines. Their postings
    // have no counterpart, which does no harm as this test looks at the place of the totals and
    // not at their amounts.
    for (int key = 10; key < 40; ++key) {
        account(key, "Filler", "001_", "001_");
        post(1, 101, key, QDate(2026, 1, 2), "1");
    }
    getLedgerStructure();
    auto tb = report();
    tb->Consolidated = true;
    for (const qint16 pageSize : {qint16(66), qint16(30), qint16(15)}) {
        const QStringList lines = run(*tb, clsReport::PrinterTarget, pageSize);
        // Starts with one empty page to take the lines before the first break.
        QList<QStringList> pages{{}};
        for (const QString& l : lines) {
            if (l == clsReport::PageBreak) pages.append(QStringList());
            else pages.last().append(l);
        }
        ASSERT_GT(pages.size(), 1) << pageSize;
        for (int p = 0; p < pages.size(); ++p) {
            EXPECT_LE(pages[p].size(), pageSize) << "page " << p + 1 << " of size " << pageSize;
            // An assertion that ends the test, because the next two checks read the sixth and
            // seventh line of the page.
            ASSERT_GT(pages[p].size(), 6);
            EXPECT_TRUE(pages[p][5].startsWith(QStringLiteral("     TRIAL BALANCE as of March, 2026")));
            EXPECT_TRUE(pages[p][6].endsWith(QStringLiteral("page %1").arg(p + 1)));
        }
        EXPECT_TRUE(pages.last().last().startsWith(QStringLiteral("     TOTALS=>"))) << pageSize;
        // The double rule must be right above the totals, so a page break may not come between
        // them.
        EXPECT_TRUE(pages.last()[pages.last().size() - 2].contains(QStringLiteral("=============")));
    }
}

// The dialog is replaced by a function that fills in the report object as a user would. The first
// one chooses a report, the second cancels.
TEST_F(TrialBalanceTest, DialogLoopShowsPreviewAndCancelEndsIt)
{
    RecordingReportWindows windows;
    int asked = 0;
    clsTrialBalance::setDialog([&](clsTrialBalance& clas) {
        ++asked;
        clas.Company = 1;
        clas.CompanyName = QStringLiteral("Alder Court");
        clas.Consolidated = true;
        clas.rptMonth = 3;
    });
    makeReportObject<clsTrialBalance>()->TrialBalance(false);
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(windows.previews[0]->text().contains(QStringLiteral("     TOTALS=>                                  1550.50       1550.50")));

    // Closing the preview brings the dialog back; cancelling it ends the loop.
    clsTrialBalance::setDialog([&](clsTrialBalance& clas) {
        // The function keeps a reference to the local counter, so both calls add to the same
        // number.
        ++asked;
        clas.Cancel = true;
        // Sets the flag along with Cancel, as the real dialog does when it is cancelled.
        gReportStop = true;
    });
    windows.previews[0]->close();
    // Runs whatever closing the preview has queued before the calls are counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(windows.previews.size(), 1u);
    // Ending the loop releases the structure, even though SetUp had filled it.
    EXPECT_TRUE(gLedgerStructure.empty());
    // The hook is static and the function refers to a local variable, so it must be removed before
    // the test returns.
    clsTrialBalance::setDialog({});
}

TEST_F(TrialBalanceTest, BatchRecordRoundTrip)
{
    auto tb = report();
    tb->Department = 102;
    tb->rptYear = 2025;
    tb->PriorYear = true;
    tb->XWorkArea = true;
    // The caller provides the 17 slots and Serialize fills them by index.
    QVariantList record(17);
    tb->Serialize(record);
    EXPECT_EQ(record[0], QVariant(QStringLiteral("TB")));
    EXPECT_EQ(record[1], QVariant(1));
    EXPECT_EQ(record[3], QVariant(102));
    auto back = makeReportObject<clsTrialBalance>();
    back->Unserialize(record);
    EXPECT_EQ(back->Company, 1);
    EXPECT_EQ(back->CompanyName, tb->CompanyName);
    EXPECT_EQ(back->Department, 102);
    EXPECT_EQ(back->rptMonth, 3);
    EXPECT_EQ(back->rptYear, 2025);
    EXPECT_TRUE(back->PriorYear && back->XWorkArea && !back->Consolidated && !back->ZeroBalances);
    // A batch run can move a stored job to another month and year without unpacking a new record.
    back->setDates(7, 2031);
    EXPECT_EQ(back->rptMonth, 7);
    EXPECT_EQ(back->rptYear, 2031);
}

}  // namespace
