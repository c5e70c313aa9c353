// The general ledger: opening balances from the fiscal year that holds the start date, the
// transaction lines, account totals and category totals, consolidated and per department;
// totals at the billion edge; the dialog's refusals.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/LedgerStructure.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsLedger.h"
#include "reports/forms/frmLedger.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QTest>

using namespace TavrelGlobal;

namespace {

// The fixture posts a small year around the February 2026 range. Tests take a clsLedger from
// report(), change its choices and check the lines from run(). The chart is also held in the
// global gLedgerStructure, which SetUp fills after the accounts are stored and TearDown empties.
// The dialog tests use the form itself or put a function in its place with setDialog.
class LedgerReportTest : public LedgerTest {
protected:
    // The base chart brings the categories alone; the accounts and the extra category 006_ are
    // added in SetUp.
    LedgerReportTest() : LedgerTest(DataFolder::Chart::BaseCategories) {}
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        addCompany(1, 6, 2025, QStringLiteral("Alder Court"));   // fiscal year from 1 July 2025
        // Stored out of number order: the report lists them by number.
        addDepartment(102, 1, QStringLiteral("South"));
        addDepartment(101, 1, QStringLiteral("North"));
        // A category below 005_, so that Repairs and Snow Removal sit one level deeper than the
        // other accounts.
        ledger().execute(QStringLiteral("INSERT INTO Category (Key, SubOf, CategoryDescription, Sequence) "
                                        "VALUES ('006_', '005_', 'Maintenance', 6)"));
        account(1, "Cash in Bank", "001_", "001_");
        account(3, "Rent Income", "004_", "004_");
        account(4, "Repairs", "005_", "006_");
        account(5, "Snow Removal", "005_", "006_");   // never posted
        entry(101, 1, QDate(2025, 6, 30), "5000", "Before the fiscal year");   // not in any opening
        // This row and the next make up the opening balance of account 1 on 1 February: 1200 - 200
        // = 1000 consolidated, or 1200 for North and -200 for South. The second is dated 31
        // January, the last day before the range.
        entry(101, 1, QDate(2025, 8, 1), "1200", "Deposit");
        entry(102, 1, QDate(2026, 1, 31), "-200", "Transfer out");
        // A long description with blanks to break at; the rent row below has one long word with
        // none.
        entry(101, 1, QDate(2026, 2, 3), "950.25", "Rent collected for February from the tenants of unit 4", 1001,
              "Cash Receipts", "Accounts Receivable");
        entry(102, 1, QDate(2026, 2, 3), "-75", "Withdrawal", 0, "Manual");
        entry(101, 3, QDate(2026, 2, 3), "-950.25", "Unit4FebruaryRentAsOneVeryLongWordWithoutBlanks");
        entry(102, 4, QDate(2026, 2, 14), "75", "Boiler service", 2002, "Payables", "Accounts Payable");
        entry(101, 1, QDate(2026, 3, 1), "10", "After the range");
        // Has to come last, because it reads the chart as it stands; accounts added later need
        // another call.
        getLedgerStructure();
    }
    void TearDown() override
    {
        gLedgerStructure.clear();
        gReportStop = false;
        // The dialog function is shared by the whole class, so one set by a test is removed before
        // the next test starts.
        clsLedger::setDialog({});
        LedgerTest::TearDown();
    }
    // The key is bound twice, as Key and as "Account Number", so both hold the same value.
    void account(qint64 key, const char* description, const char* major, const char* minor)
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                        "\"Account Number\") VALUES (?, ?, ?, ?, ?)"),
                         {key, QString::fromLatin1(description), QString::fromLatin1(major), QString::fromLatin1(minor), key});
    }
    // As in the journal tests, positive amounts are debits and negative ones credits; the company
    // is fixed at 1.
    void entry(qint32 department, qint32 account, const QDate& date, const char* amount, const char* description,
               qint32 check = 0, const char* journal = "General", const char* source = "J-000001")
    {
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Amount, Description, CheckNumber, Journal, Source) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {department, account, date, QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))),
                          QString::fromLatin1(description), check, QString::fromLatin1(journal), QString::fromLatin1(source)});
    }
    std::shared_ptr<clsLedger> report()
    {
        auto gl = makeReportObject<clsLedger>();
        gl->Company = 1;
        // The name is filled to 50 characters, the same form in which the dialog hands over a
        // department name.
        gl->CompanyName = QStringLiteral("Alder Court").leftJustified(50);
        gl->StartDate = QDate(2026, 2, 1);
        gl->EndDate = QDate(2026, 2, 28);
        return gl;
    }
    static QStringList run(clsLedger& gl, qint16 target = clsReport::PreviewTarget)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(target);
        gl.print_report(r);
        return r.capturedText();
    }
};

TEST_F(LedgerReportTest, ConsolidatedWithOpeningBalancesAndCategoryTotals)
{
    auto gl = report();
    gl->Consolidated = true;
    testsupport::expectLines(run(*gl), QStringLiteral("reports/tests/expected/ledger_consolidated.txt"));
    // A second run starts its category totals from nothing.
    EXPECT_EQ(run(*gl), run(*gl));
}

TEST_F(LedgerReportTest, PerDepartmentOnPaperWithZeroBalances)
{
    // Consolidated stays off, so the entries split by department: account 1 opens at 1200 for
    // North and at -200 for South, not at 1000.
    auto gl = report();
    gl->ZeroBalances = true;
    testsupport::expectLines(run(*gl, clsReport::PrinterTarget), QStringLiteral("reports/tests/expected/ledger_departments.txt"));
}

TEST_F(LedgerReportTest, OneAccountForOneDepartmentOrNotFound)
{
    auto gl = report();
    gl->Account = 1;
    gl->Department = 102;
    gl->DepartmentName = QStringLiteral("South");
    const QStringList lines = run(*gl);
    EXPECT_TRUE(lines.contains(QStringLiteral("Dept: South")));
    // The opening of -200 is a credit: the debit part is twelve blanks and 200.00 stands behind
    // the bar without a sign.
    EXPECT_TRUE(lines.contains(QString(55, QLatin1Char(' ')) + QStringLiteral("Opening Balance     ") + QString(12, QLatin1Char(' '))
                               + QStringLiteral(" |       200.00")));
    // The blank after TOTAL matters: "ACCOUNT TOTALS=>" still appears for a single account and
    // must not match.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("TOTAL ")));   // no category totals
    // Number 99 is not in the chart. The notice is a line of the report, not a message box.
    gl->Account = 99;
    EXPECT_TRUE(run(*gl).contains(QStringLiteral("    **** Account Not Found ****")));
}

TEST_F(LedgerReportTest, OpeningBalanceCountsFromTheFiscalYearHoldingTheStart)
{
    // The company's stored year begins on 1 July 2025, and earlier start dates go back by whole
    // years. For example, 10 March 2025 lies between 1 July 2024 and 30 June 2025, so its year
    // starts on 1 July 2024.
    const struct { QDate start; QDate fiscal; } cases[] = {
        {QDate(2026, 2, 1), QDate(2025, 7, 1)},
        {QDate(2025, 7, 1), QDate(2025, 7, 1)},    // on the fiscal start: no opening balance
        {QDate(2025, 6, 30), QDate(2024, 7, 1)},
        {QDate(2025, 3, 10), QDate(2024, 7, 1)},
        {QDate(2024, 8, 1), QDate(2024, 7, 1)},
    };
    for (const auto& c : cases) {
        auto gl = report();
        gl->StartDate = c.start;
        EXPECT_EQ(gl->fiscalStart(), c.fiscal) << c.start.toString(Qt::ISODate).toStdString();
    }
    auto gl = report();
    gl->Consolidated = true;
    gl->Account = 1;
    // Openings count from the fiscal start up to the day before StartDate. With both on 1 July
    // that span is empty and the line is left out.
    gl->StartDate = QDate(2025, 7, 1);
    EXPECT_FALSE(run(*gl).join(QLatin1Char('\n')).contains(QStringLiteral("Opening Balance")));
    // Now the span is the single day 1 July. The 5000 posted on 30 June lies just before it and
    // must not be carried in.
    gl->StartDate = QDate(2025, 7, 2);
    EXPECT_FALSE(run(*gl).join(QLatin1Char('\n')).contains(QStringLiteral("5000.00")));
}

TEST_F(LedgerReportTest, AmountsOfABillionCountInTheTotals)
{
    // The fixture's rows go, so that the totals come from the two amounts below alone.
    ledger().execute(QStringLiteral("DELETE FROM Transactions"));
    // With its cents this takes 13 characters, while 999999999.99 takes 12 and fills the column
    // exactly.
    entry(101, 1, QDate(2026, 2, 2), "1000000000", "Too wide for its column");
    entry(101, 1, QDate(2026, 2, 3), "-999999999.99", "Just fits");
    auto gl = report();
    gl->Consolidated = true;
    const QStringList lines = run(*gl);
    // The billion is too wide for its column and prints as an empty part, but still counts:
    // the net is one cent, not a credit of nearly a billion.
    EXPECT_TRUE(lines.contains(QString(58, QLatin1Char(' ')) + QStringLiteral("ACCOUNT TOTALS=>  | 999999999.99         0.01")));
    // The category total is built from the same net: 1000000000.00 - 999999999.99 = 0.01.
    EXPECT_TRUE(lines.contains(QStringLiteral("TOTAL Assets") + QString(44 + 11, QLatin1Char(' ')) + QStringLiteral("$0.01")));
}

TEST_F(LedgerReportTest, AChartNumberedOutOfOrderKeepsEveryAccountsRows)
{
    // Account 2 sorts among the expenses, after the income account 3 and before 4.
    account(2, "Petty Cash", "005_", "006_");
    entry(101, 2, QDate(2026, 2, 10), "12.5", "Stamps");
    // Dated before the range, so it reaches the report as the opening balance of 7.00.
    entry(102, 2, QDate(2026, 1, 5), "7", "January stamps");
    // The structure from SetUp does not know account 2 yet, so it is read again.
    getLedgerStructure();
    auto gl = report();
    gl->Consolidated = true;
    const QString text = run(*gl).join(QLatin1Char('\n'));
    const qsizetype rent = text.indexOf(QStringLiteral("Rent Income")), petty = text.indexOf(QStringLiteral("Petty Cash")),
                    repairs = text.indexOf(QStringLiteral("Repairs"));
    // indexOf gives -1 for a name that is absent. With the first position at least 0 and the other
    // two larger, the three names are known to be found.
    ASSERT_GE(rent, 0);
    EXPECT_LT(rent, petty);
    EXPECT_LT(petty, repairs);
    // The text from one account name to the next holds the rows of account 2 alone, so a row
    // printed under the wrong account is noticed.
    const QString block = text.mid(petty, repairs - petty);
    EXPECT_TRUE(block.contains(QStringLiteral("Stamps")));
    EXPECT_TRUE(block.contains(QStringLiteral("Opening Balance             7.00 |")));
    // The opening counts among the debits: 7.00 + 12.50 = 19.50, and with no credits the net is
    // the same.
    EXPECT_TRUE(block.contains(QStringLiteral("ACCOUNT TOTALS=>        19.50 |         0.00        19.50")));
    // The neighbours are checked too, as an account out of number order could cost the one before
    // or after it its rows.
    EXPECT_TRUE(text.mid(rent, petty - rent).contains(QStringLiteral("Unit4FebruaryRent")));
    EXPECT_TRUE(text.mid(repairs).contains(QStringLiteral("Boiler service")));
}

TEST_F(LedgerReportTest, DialogRefusesThenWritesTheChoices)
{
    auto gl = makeReportObject<clsLedger>();
    frmLedger dialog;
    // The form writes accepted choices into this object, so it is set before a button is pressed.
    dialog.clas = gl.get();
    dialog.Form_Load();
    // No selected row is the first reason to refuse. Each attempt then repairs one choice and runs
    // into the next: company, department, account.
    dialog.lstCompanies->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    dialog.lstCompanies->setCurrentRow(0);
    // The handler is called directly, because moving the current row from code is not a click.
    dialog.lstCompanies_Click();
    dialog.chkDepartment->setChecked(true);
    dialog.lstDepartments->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    // Row 1 is department 102: the list goes by number, although 102 was stored before 101.
    dialog.lstDepartments->setCurrentRow(1);
    dialog.chkAccount->setChecked(true);
    dialog.lstAccounts->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("You must select a company to print."),
                                         QStringLiteral("You must select a department to print."),
                                         QStringLiteral("You must select an account to print.")}));
    EXPECT_EQ(messages.shown[2].title, QStringLiteral("General Ledger Report"));
    // A company was already selected by the third attempt, yet nothing is written while a choice
    // is still refused.
    EXPECT_EQ(gl->Company, 0);
    // Without the tick the missing account is no reason to refuse, and Account ends as -1, which
    // stands for no single account.
    dialog.chkAccount->setChecked(false);
    dialog.dtStart->setDate(QDate(2026, 1, 1));
    dialog.Cmd_Click(0);
    EXPECT_EQ(gl->Company, 1);
    EXPECT_EQ(gl->Department, 102);
    EXPECT_EQ(gl->DepartmentName, QStringLiteral("South").leftJustified(50));
    EXPECT_EQ(gl->Account, -1);
    EXPECT_EQ(gl->StartDate, QDate(2026, 1, 1));
    EXPECT_FALSE(gl->Cancel);
}

TEST_F(LedgerReportTest, DialogDatesAreShownAndTypedAsEveryDateField)
{
    frmLedger dialog;
    dialog.Form_Load();
    dialog.dtStart->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(dialog.dtStart->text(), QStringLiteral("12/01/2026"));
    // Typed month by month: 03 is March, and a 13th month is refused naming the field.
    dialog.dtStart->setFocus();
    // Selecting the month makes the typed digits replace it and leave day and year alone.
    dialog.dtStart->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(dialog.dtStart, QStringLiteral("03"));
    EXPECT_EQ(dialog.dtStart->date(), QDate(2026, 3, 1));
    dialog.dtStart->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(dialog.dtStart, QStringLiteral("13"));
    // The refused month leaves the earlier date in place, so the field still holds 1 March.
    EXPECT_EQ(dialog.dtStart->date(), QDate(2026, 3, 1));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Invalid Date: Start Date")});
}

TEST_F(LedgerReportTest, DialogLoopPreviewsAndCancelEndsIt)
{
    RecordingReportWindows windows;
    // The function takes the form's place and fills in the choices that a user would make.
    clsLedger::setDialog([](clsLedger& clas) {
        clas.Company = 1;
        clas.Consolidated = true;
        clas.StartDate = QDate(2026, 2, 1);
        clas.EndDate = QDate(2026, 2, 28);
    });
    // The call returns with the preview open; the loop goes on once that window closes.
    makeReportObject<clsLedger>()->Ledger(false);
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(windows.previews[0]->caption, QStringLiteral("GeneralLedger"));
    // Exchanged before the preview closes, since closing it brings the dialog up again and this
    // function must then be the one that runs.
    clsLedger::setDialog([](clsLedger& clas) {
        clas.Cancel = true;
        gReportStop = true;
    });
    windows.previews[0]->close();
    // Two rounds of events, so that work queued while the first is handled gets its turn in the
    // second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Still one preview: the cancelled dialog did not start another report.
    EXPECT_EQ(windows.previews.size(), 1u);
    EXPECT_TRUE(gLedgerStructure.empty());
}

}  // namespace
