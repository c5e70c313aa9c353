// The account master list and the company list: exact lines in the preview and on paper,
// the tree's indentation, page breaks, and a company with more departments than it has
// address lines.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/testsupport/ChartFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/clsAccountMaster.h"
#include "reports/clsCompany.h"

using namespace TavrelGlobal;

namespace {

// Takes the common base class, so both lists print through it. The page size is 66 lines unless a
// test gives another, and each call has its own clsReport.
QStringList run(ReportObject& list, qint16 target, qint16 pageSize = 66)
{
    clsReport r;
    r.captureText(true);
    r.setTarget(target);
    r.setPageSize(pageSize);
    list.print_report(r);
    return r.capturedText();
}

// Adds three accounts to the base chart. One name has blanks around it, and the two accounts under
// 007_ are stored with number 3 before number 1, so the exact lines show how the list treats both.
class AccountMasterTest : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        gReportStop = false;
        addAccount(QStringLiteral("001_"), 1, QStringLiteral("  Undeposited Funds  "));
        addAccount(QStringLiteral("007_"), 3, QStringLiteral("First Street Bank"));
        addAccount(QStringLiteral("007_"), 1, QStringLiteral("Harbor Bank"));
    }
};

TEST_F(AccountMasterTest, PreviewShowsTheTreeWithoutHeadings)
{
    // Must exist before create(), which opens the preview itself; the window would not be recorded
    // otherwise.
    RecordingReportWindows windows;
    const auto list = clsAccountMaster::create();
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(windows.previews[0]->caption, QStringLiteral("AccountMaster"));
    testsupport::expectLines(windows.previews[0]->text(), QStringLiteral("reports/tests/expected/accountmaster_preview.txt"));
}

// Pages of a printer run, split at the page breaks.
QList<QStringList> pages(const QStringList& lines)
{
    // Starts with one empty page, so last() is valid from the first line on. A break opens the
    // next page and is itself dropped, so two breaks give three pages.
    QList<QStringList> out{{}};
    for (const QString& l : lines) {
        if (l == clsReport::PageBreak) out.append(QStringList());
        else out.last().append(l);
    }
    return out;
}

TEST_F(AccountMasterTest, PaperIndentsDeeperAndBreaksPages)
{
    const auto list = makeReportObject<clsAccountMaster>();
    testsupport::expectLines(run(*list, clsReport::PrinterTarget), QStringLiteral("reports/tests/expected/accountmaster_paper.txt"));
    // Ninety more accounts, numbered 10 to 99, push the list past one page. The same object prints
    // again and picks them up, so it reads the chart on each run.
    for (int n = 10; n < 100; ++n) addAccount(QStringLiteral("006_"), n, QStringLiteral("Filler %1").arg(n));
    const QList<QStringList> printed = pages(run(*list, clsReport::PrinterTarget));
    ASSERT_EQ(printed.size(), 3);
    for (int p = 0; p < printed.size(); ++p) {
        EXPECT_LE(printed[p].size(), 66) << p;
        // The heading comes back on each page, with the title at index 6 and the page number,
        // counted from 1, at index 7.
        EXPECT_EQ(printed[p][6], QStringLiteral("     Account Master List"));
        EXPECT_TRUE(printed[p][7].endsWith(QStringLiteral("page %1").arg(p + 1)));
    }
}

// The three companies differ on purpose: the first has full address data and four departments, the
// second has nothing but a name and one department, and the third has an address and no
// department.
class CompanyListTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        ledger().execute(QStringLiteral(
            "INSERT INTO Company (CompanyNumber, Name, StreetAddress, City, State, Zip, Telephone, Fax, Email, "
            "FederalID, StateID, FiscalYearEnd, CurrentFiscalYear) VALUES "
            "(1, 'Birch Lane Apartments', '12 Birch Lane', 'Springfield', 'IL', '62701', '217-555-0100', "
            "'217-555-0101', 'office@birch.example', '12-3456789', 'IL-998877', 12, 2026), "
            "(2, 'Alder Court', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 12, 2026), "
            "(3, 'Cedar Row', '3 Cedar Row', 'Dover', 'DE', '19901', NULL, NULL, NULL, NULL, NULL, 12, 2026)"));
        // Stored out of number order: the list shows them by number.
        addDepartment(13, 1, QStringLiteral("Building C"));
        addDepartment(11, 1, QStringLiteral("Building A"));
        addDepartment(12, 1, QStringLiteral("Building B"));
        // A name too long for the rest of the line, to fix how the list handles it.
        addDepartment(14, 1, QStringLiteral("A department whose name runs past the line end"));
        addDepartment(21, 2, QStringLiteral("Main"));
        // Company 3 has no departments and is left out.
    }
};

TEST_F(CompanyListTest, OneBlockPerCompanyWithEveryDepartment)
{
    RecordingReportWindows windows;
    const auto list = clsCompany::create();
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(windows.previews[0]->caption, QStringLiteral("Company"));
    testsupport::expectLines(windows.previews[0]->text(), QStringLiteral("reports/tests/expected/companylist.txt"));
}

TEST_F(CompanyListTest, EveryDepartmentOfALargeCompanyIsListed)
{
    // Sixty departments, 100 to 159, join "Main" in the company that has no address lines, so the
    // block has to grow with its departments.
    for (int d = 100; d < 160; ++d) addDepartment(d, 2, QStringLiteral("Unit %1").arg(d));
    const auto list = makeReportObject<clsCompany>();
    const QStringList lines = run(*list, clsReport::PreviewTarget);
    // Alder Court's block: its name line, then one line per further department; none is lost
    // past a fixed number of lines.
    int listed = 0;
    // Department text starts at position 96. The added names run from Unit 100 to Unit 159 and so
    // contain ") Unit 1", which "Main" does not; the length test skips lines that end earlier.
    for (const QString& l : lines)
        if (l.size() > 96 && l.mid(96).contains(QStringLiteral(") Unit 1"))) ++listed;
    EXPECT_EQ(listed, 60);
    // The last department is checked as a whole line, because a list cut short would lose it
    // first.
    EXPECT_TRUE(lines.contains(QString(96, QLatin1Char(' ')) + QStringLiteral(" (159) Unit 159")));
}

TEST_F(CompanyListTest, ACompanyStartingOnAFullPageStartsTheNext)
{
    // Twenty companies with one department each, whose number is ten times the company's, are
    // enough to fill the first page and run onto a second.
    for (int c = 10; c < 30; ++c) {
        ledger().execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, StreetAddress, City, State, Zip) "
                                        "VALUES (?, ?, 'Street', 'Town', 'ST', '00000')"),
                         {c, QStringLiteral("Company %1").arg(c)});
        addDepartment(c * 10, c, QStringLiteral("Only"));
    }
    const auto list = makeReportObject<clsCompany>();
    const QList<QStringList> printed = pages(run(*list, clsReport::PrinterTarget));
    ASSERT_EQ(printed.size(), 2);
    // The block that was waiting when the page filled opens the next page under its heading.
    const QStringList& second = printed[1];
    // Guards the indexes below, which reach up to 12.
    ASSERT_GT(second.size(), 13);
    EXPECT_TRUE(second[7].endsWith(QStringLiteral("page 2")));
    // The heading takes the lines above index 12, and a block's first line follows it directly.
    EXPECT_TRUE(second[12].startsWith(QStringLiteral("     Company ")));
    // The first page closes with the same rule of 132 signs as the end of the list.
    EXPECT_TRUE(printed[0].last() == QString(132, QLatin1Char('=')));
    EXPECT_EQ(second.last(), QString(132, QLatin1Char('=')));
}

TEST_F(CompanyListTest, NoDepartmentsNoList)
{
    // The companies stay in their table. As one without departments is left out, nothing remains
    // to print, and not even a heading appears.
    ledger().execute(QStringLiteral("DELETE FROM Department"));
    const auto list = makeReportObject<clsCompany>();
    EXPECT_TRUE(run(*list, clsReport::PreviewTarget).isEmpty());
}

}  // namespace
