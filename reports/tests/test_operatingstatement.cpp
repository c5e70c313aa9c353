// The operating statement for a company whose fiscal year starts in July: the month, the
// fiscal quarter and the fiscal year to date with percentages, the column from 1 January and
// the prior year; the periods and the years refused; the definitions dialog.
#include "core/LedgerDb.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/AccountRanges.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/OpStmt.h"
#include "reports/clsOperatingStatement.h"
#include "reports/forms/frmOperatingStatement.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace TavrelGlobal;

namespace {

// Runs clsOperatingStatement and its options dialog against a ledger that SetUp fills with a fixed
// set of postings. A test takes a report from report(), changes a few options, and run() prints it
// into captured lines that are compared with an expected text or checked for being empty. The
// dialog tests reuse the same ledger, put a report object behind frmOperatingStatement and press
// its buttons by calling Cmd_Click with a button index. Both sides meet in the AccountRanges rows
// keyed by "OpStmt:" plus the definition's name. The expected texts depend on the postings in
// SetUp, so a changed amount there changes them too.
class OperatingStatementTest : public LedgerTest {
protected:
    OperatingStatementTest() : LedgerTest(DataFolder::Chart::BaseCategories) {}
    // Income is posted negative and expenses positive. The postings reach back to August 2023
    // because the year to date for March 2025 with its prior year column begins on 1 July 2023.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The flag is global, so a true left behind by a cancelled dialog would carry over into
        // this test.
        gReportStop = false;
        // Fiscal year from 1 July 2025 to 30 June 2026.
        addCompany(1, 6, 2025, QStringLiteral("Birch Row"));
        addDepartment(101, 1, QStringLiteral("East"));
        addDepartment(102, 1, QStringLiteral("West"));
        account(8, "Rent", "004_");
        account(10, "Late Fees", "004_");
        account(9, "Repairs", "005_");
        account(11, "Utilities", "005_");
        account(12, "Insurance", "005_");
        // Rent twice in a row prints once with the sum; entered again further down, again.
        ranges(OpStmt::IncomeSection, {8, 8, 0, 10, 8});
        // Insurance is listed but never posted: an account with no amount in any period, for the
        // runs with and without ShowZero.
        ranges(OpStmt::ExpenseSection, {9, 11, 12});
        post(101, 8, QDate(2023, 8, 1), "-700");
        post(101, 8, QDate(2024, 3, 1), "-800");
        post(101, 8, QDate(2024, 7, 15), "-900");
        post(101, 8, QDate(2024, 10, 10), "-1000");
        post(101, 8, QDate(2025, 2, 1), "-1100");
        post(101, 8, QDate(2025, 3, 1), "-1100");
        // October 2025 is split between the departments, 1200 for East and 300 for West, so a
        // consolidated run and a run for department 101 differ.
        post(101, 8, QDate(2025, 10, 5), "-1200");
        post(102, 8, QDate(2025, 10, 20), "-300");
        post(101, 8, QDate(2025, 11, 5), "-1200");
        post(101, 10, QDate(2024, 11, 2), "-40");
        post(101, 10, QDate(2025, 3, 10), "-25");
        post(101, 10, QDate(2025, 10, 12), "-50");
        post(102, 9, QDate(2024, 10, 3), "250");
        post(101, 9, QDate(2024, 12, 1), "100");
        post(101, 9, QDate(2025, 1, 15), "600");
        post(102, 9, QDate(2025, 10, 3), "400");
        post(101, 11, QDate(2024, 10, 15), "80");   // nothing in October 2025
        post(101, 11, QDate(2025, 3, 20), "90");
    }
    void TearDown() override
    {
        gReportStop = false;
        // The dialog hook is static and would otherwise stay in place for later tests.
        clsOperatingStatement::setDialog({});
        LedgerTest::TearDown();
    }
    // Major and minor category get the same key, and the account's key doubles as its account
    // number.
    void account(qint64 key, const char* description, const char* major)
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                        "\"Account Number\") VALUES (?, ?, ?, ?, ?)"),
                         {key, QString::fromLatin1(description), QString::fromLatin1(major), QString::fromLatin1(major), key});
    }
    // The rows carry no sequence number, so the order of the list is kept only as the order of
    // insertion. A key of 0 stands for a heading and not an account. SetUp calls this twice, so
    // ensureTable has to accept a table that is already there.
    void ranges(qint32 section, std::initializer_list<qint32> keys, const QString& name = QStringLiteral("OpStmt:Monthly"))
    {
        AccountRanges::ensureTable(ledger());
        for (const qint32 key : keys)
            ledger().execute(QStringLiteral("INSERT INTO AccountRanges (ReportName, ReportSection, AccountNumber) VALUES (?, ?, ?)"),
                             {name, section, key});
    }
    // Fixes the company at 1. This overload hides the one in LedgerTest, hence the qualified call
    // inside.
    void post(qint32 department, qint32 account, const QDate& date, const char* amount)
    {
        LedgerTest::post(1, department, account, date, amount);
    }
    // A consolidated statement for 2025 with all optional columns off. ReportName is the key into
    // AccountRanges and must match the name that ranges() wrote, or the report finds no accounts.
    // The period is 0 for the month, 1 for the fiscal quarter and 2 for the fiscal year to date.
    std::shared_ptr<clsOperatingStatement> report(qint16 period, qint16 month)
    {
        auto os = makeReportObject<clsOperatingStatement>();
        os->StmtName = QStringLiteral("Monthly");
        os->ReportName = QStringLiteral("OpStmt:Monthly");
        os->Company = 1;
        os->CompanyName = QStringLiteral("Birch Row").leftJustified(50);
        os->Consolidated = true;
        os->Department = -1;
        os->rptYear = 2025;
        os->rptMonth = month;
        os->CurrentQtdYtd = period;
        return os;
    }
    // Prints straight into a clsReport, with neither dialog nor preview window. Text capture has
    // to be on before print_report, since the lines are collected while printing.
    static QStringList run(clsOperatingStatement& os)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(clsReport::PreviewTarget);
        os.print_report(r);
        return r.capturedText();
    }
};

TEST_F(OperatingStatementTest, MonthWithPercentagesAndThePriorYear)
{
    auto os = report(0, 10);
    os->ShowPercentage = true;
    os->ShowPriorYear = true;
    testsupport::expectLines(run(*os), QStringLiteral("reports/tests/expected/opstmt_month.txt"));
}

// With a year starting in July, November lies in the second quarter, so the period runs from 1
// October to 30 November. East's rent in it is 1200 + 1200 = 2400; West's 300 of rent and 400 of
// repairs must stay out.
TEST_F(OperatingStatementTest, FiscalQuarterToDateForOneDepartment)
{
    auto os = report(1, 11);
    os->Consolidated = false;
    os->Department = 101;
    os->DepartmentName = QStringLiteral("East");
    testsupport::expectLines(run(*os), QStringLiteral("reports/tests/expected/opstmt_quarter.txt"));
}

// Rent shows the three ranges apart: 900 + 1000 + 1100 + 1100 = 4100 from 1 July 2024 to 31 March
// 2025, 1100 + 1100 = 2200 from 1 January 2025, and 700 + 800 = 1500 for the prior year from 1
// July 2023.
TEST_F(OperatingStatementTest, FiscalYearToDateBeforeTheStartMonthWithEveryColumn)
{
    // March lies before July: the year runs from 1 July of the year before.
    auto os = report(2, 3);
    os->ShowPercentage = true;
    os->ShowPriorYear = true;
    os->ShowYTD = true;
    os->ShowZero = true;
    testsupport::expectLines(run(*os), QStringLiteral("reports/tests/expected/opstmt_ytd.txt"));
}

TEST_F(OperatingStatementTest, PeriodsOfTheCurrentAndPriorFiscalYearOnly)
{
    // The rows cover both edges of the fiscal year. July is its first month and gives a single
    // month; June is its last and gives twelve, starting in the calendar year before. February
    // 2024 ends on the 29th while its prior year ends on 28 February 2023, so the prior end is a
    // real month end and not the same day number.
    const struct { qint16 period, year, month; QDate first, last, priorFirst, priorLast; } cases[] = {
        {0, 2025, 10, QDate(2025, 10, 1), QDate(2025, 10, 31), QDate(2024, 10, 1), QDate(2024, 10, 31)},
        {1, 2025, 8, QDate(2025, 7, 1), QDate(2025, 8, 31), QDate(2024, 7, 1), QDate(2024, 8, 31)},
        {2, 2025, 9, QDate(2025, 7, 1), QDate(2025, 9, 30), QDate(2024, 7, 1), QDate(2024, 9, 30)},
        {2, 2025, 7, QDate(2025, 7, 1), QDate(2025, 7, 31), QDate(2024, 7, 1), QDate(2024, 7, 31)},
        {2, 2025, 6, QDate(2024, 7, 1), QDate(2025, 6, 30), QDate(2023, 7, 1), QDate(2024, 6, 30)},
        {2, 2024, 2, QDate(2023, 7, 1), QDate(2024, 2, 29), QDate(2022, 7, 1), QDate(2023, 2, 28)},
    };
    for (const auto& c : cases) {
        auto os = report(c.period, c.month);
        os->rptYear = c.year;
        const auto p = os->periods();
        ASSERT_TRUE(p.valid) << c.year << "/" << c.month;
        EXPECT_EQ(p.first, c.first) << c.period << " " << c.month;
        EXPECT_EQ(p.last, c.last) << c.period << " " << c.month;
        EXPECT_EQ(p.priorFirst, c.priorFirst) << c.period << " " << c.month;
        EXPECT_EQ(p.priorLast, c.priorLast) << c.period << " " << c.month;
        // The January column follows the calendar year of the period's last day, not the fiscal
        // year: for June 2025 it starts on 1 January 2025, although the period began in July 2024.
        EXPECT_EQ(p.fromJanuary, QDate(c.last.year(), 1, 1));
    }
    // Years other than 2025 and 2024 have no figures under the heading's year.
    for (const qint16 year : {qint16(2026), qint16(2023)}) {
        // March 2026 falls inside the fiscal year begun in July 2025 and is still refused, because
        // rptYear itself must be 2025 or 2024.
        auto os = report(0, 3);
        os->rptYear = year;
        EXPECT_FALSE(os->periods().valid);
        EXPECT_TRUE(run(*os).isEmpty());
    }
    // Two messages for two years: the message comes from printing, and asking periods() alone
    // shows nothing.
    EXPECT_EQ(shownTexts(), QStringList(2, QStringLiteral("The report year must be the current or the prior fiscal year.")));
}

TEST_F(OperatingStatementTest, ADefinitionWithoutASectionPrintsNothing)
{
    auto os = report(0, 10);
    os->ReportName = QStringLiteral("OpStmt:Empty");
    EXPECT_TRUE(run(*os).isEmpty());
    ranges(OpStmt::IncomeSection, {0}, os->ReportName);   // headings only still count as entered
    EXPECT_TRUE(run(*os).isEmpty());
    // One message per run. The first run stops at the missing income section and does not go on to
    // mention expenses, which are missing as well.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("You have not entered Income accounts for this report."),
                                         QStringLiteral("You have not entered Expense accounts for this report.")}));
}

// The options are set away from a new object's defaults, so that a value lost on the way shows up.
TEST_F(OperatingStatementTest, ARecalledJobIsTitledByItsDefinition)
{
    auto os = report(2, 3);
    os->ShowPriorYear = true;
    os->Department = 102;
    os->DepartmentName = QStringLiteral("West");
    QVariantList record;
    os->Serialize(record);
    ASSERT_EQ(record.size(), 15);
    EXPECT_EQ(record[0], QStringLiteral("OS"));
    auto recalled = makeReportObject<clsOperatingStatement>();
    recalled->Unserialize(record);
    EXPECT_EQ(recalled->StmtName, QStringLiteral("Monthly"));
    QVariantList again;
    recalled->Serialize(again);
    // Comparing whole records checks each slot at once; a slot that Unserialize did not restore
    // would be written back with its default.
    EXPECT_EQ(again, record);
}

// Adds an opened dialog to the ledger above. Form_Load comes last because it needs the company
// rows and the report object in clas.
class OperatingStatementDialogTest : public OperatingStatementTest {
protected:
    void SetUp() override
    {
        OperatingStatementTest::SetUp();
        os = makeReportObject<clsOperatingStatement>();
        dialog.clas = os.get();
        dialog.Form_Load();
    }
    // Setting the text from code moves no focus, so the handler that looks the name up is called
    // by hand. It may ask whether to create the definition; a test expecting that question sets
    // the answer first.
    void name(const QString& text)
    {
        dialog.lstStatement->setEditText(text);
        dialog.lstStatement_LostFocus();
    }
    // Row 0 is the only company. The click handler is called explicitly, and it is what refills
    // the list of years.
    void pickCompany()
    {
        dialog.lstCompanies->setCurrentRow(0);
        dialog.lstCompanies_Click();
    }
    QStringList savedNames() { return OpStmt::names(ledger()); }
    std::shared_ptr<clsOperatingStatement> os;
    // Declared after os and therefore destroyed before it, so the raw pointer in clas stays valid
    // for the dialog's whole life.
    frmOperatingStatement dialog;
};

TEST_F(OperatingStatementDialogTest, DisplayRefusesWithoutACompanyOrADepartment)
{
    // Nothing saved yet: this month, the second of six years, the first options.
    EXPECT_EQ(dialog.lstMonth->currentText(), QStringLiteral("March"));
    EXPECT_EQ(dialog.lstYear->currentText(), QStringLiteral("2022"));
    EXPECT_TRUE(dialog.optDetail[0]->isChecked() && dialog.optCurrent[0]->isChecked());
    dialog.Cmd_Click(0);
    pickCompany();
    // The fiscal year's starting year and the one before, nothing else.
    ASSERT_EQ(dialog.lstYear->count(), 2);
    EXPECT_EQ(dialog.lstYear->itemText(0), QStringLiteral("2024"));
    EXPECT_EQ(dialog.lstYear->itemText(1), QStringLiteral("2025"));
    // Consolidated is still off here, which is what makes a department necessary.
    dialog.lstDepartments->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("You must select a company to print."),
                                         QStringLiteral("You must select a department when printing a non-consolidated report.")}));
    // Both refusals come before anything is written into the report object.
    EXPECT_EQ(os->Company, 0);
    dialog.chkConsolidated->setChecked(true);
    // The list counts from 0 and the report's months from 1, so index 9 is October and arrives as
    // rptMonth 10.
    dialog.lstMonth->setCurrentIndex(9);
    dialog.lstYear->setCurrentIndex(1);
    // The blanks stay in the title but are trimmed from the key; otherwise the accounts under
    // "OpStmt:Monthly" would not be found.
    dialog.lstStatement->setEditText(QStringLiteral(" Monthly "));
    dialog.Cmd_Click(0);
    EXPECT_EQ(os->Company, 1);
    EXPECT_EQ(os->Department, -1);
    EXPECT_EQ(os->rptMonth, 10);
    EXPECT_EQ(os->rptYear, 2025);
    EXPECT_EQ(os->StmtName, QStringLiteral(" Monthly "));
    EXPECT_EQ(os->ReportName, QStringLiteral("OpStmt:Monthly"));
}

TEST_F(OperatingStatementDialogTest, ANewDefinitionIsSavedOnceUnderANonEmptyName)
{
    pickCompany();
    dialog.chkConsolidated->setChecked(true);
    // Unknown and not to be created: nothing saved.
    messages.answer(Msg::No);
    name(QStringLiteral("Quarterly"));
    EXPECT_FALSE(dialog.creating());
    dialog.Cmd_Click(0);
    EXPECT_TRUE(savedNames().isEmpty());

    // NEW with no name: nothing to key a row by.
    dialog.Cmd_Click(3);
    // Company and Consolidated are chosen again so that Display gets past its own checks and only
    // the empty name can prevent a save.
    pickCompany();
    dialog.chkConsolidated->setChecked(true);
    dialog.Cmd_Click(0);
    EXPECT_TRUE(savedNames().isEmpty());

    messages.answer(Msg::Yes);
    name(QStringLiteral("Yearly"));
    EXPECT_TRUE(dialog.creating());
    dialog.optCurrent[2]->setChecked(true);
    dialog.chkPercent->setChecked(true);
    dialog.Cmd_Click(0);
    dialog.Cmd_Click(0);   // the second save edits the row just added
    EXPECT_EQ(savedNames(), QStringList{QStringLiteral("Yearly")});
    // Lookup ignores case, so "YEARLY" and "Yearly" cannot be two definitions.
    const auto saved = OpStmt::find(ledger(), QStringLiteral("YEARLY"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Current, 2);
    EXPECT_TRUE(saved->Percent);
    EXPECT_FALSE(saved->Prior);
    // One question for each unknown name, Quarterly and Yearly. Neither the empty name nor the
    // repeated Display asks.
    EXPECT_EQ(shownTexts(), QStringList(2, QStringLiteral("No Report with that name.  Create it?")));
}

TEST_F(OperatingStatementDialogTest, RecallingADefinitionIsNoChange)
{
    OpStmt::Definition def;
    def.ReportName = QStringLiteral("Monthly");
    def.Detail = 1;
    def.Current = 1;
    def.Prior = def.YTD = true;
    OpStmt::add(ledger(), def);
    name(QStringLiteral("MONTHLY"));   // found whatever the case
    EXPECT_TRUE(dialog.optDetail[1]->isChecked());
    EXPECT_TRUE(dialog.optCurrent[1]->isChecked());
    EXPECT_TRUE(dialog.chkPrior->isChecked());
    EXPECT_TRUE(dialog.chkYTD->isChecked());
    // Recalling sets the same controls a user would click, and that must not leave the definition
    // marked as changed. Otherwise the Cancel below would ask to save.
    EXPECT_FALSE(dialog.changed());
    dialog.Cmd_Click(1);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(os->Cancel);
    // Cancel on the object and the global flag are set together.
    EXPECT_TRUE(gReportStop);
}

TEST_F(OperatingStatementDialogTest, CancelAsksToSaveAChangedDefinition)
{
    OpStmt::Definition def;
    def.ReportName = QStringLiteral("Monthly");
    OpStmt::add(ledger(), def);
    name(QStringLiteral("Monthly"));
    dialog.chkZero->setChecked(true);
    messages.answer(Msg::Cancel);
    dialog.Cmd_Click(1);
    // Answering Cancel to the question withdraws the closing as well as the save, and the change
    // stays pending: the second attempt asks again.
    EXPECT_FALSE(os->Cancel);   // still open
    EXPECT_FALSE(OpStmt::find(ledger(), QStringLiteral("Monthly"))->Zero);
    messages.answer(Msg::Yes);
    dialog.Cmd_Click(1);
    EXPECT_TRUE(os->Cancel);
    EXPECT_TRUE(OpStmt::find(ledger(), QStringLiteral("Monthly"))->Zero);
    EXPECT_EQ(shownTexts(), QStringList(2, QStringLiteral("Save changes?")));
}

TEST_F(OperatingStatementDialogTest, DeleteKeepsTheAccountsForANewDefinitionOfTheSameName)
{
    OpStmt::Definition def;
    def.ReportName = QStringLiteral("Monthly");
    OpStmt::add(ledger(), def);
    name(QStringLiteral("Monthly"));
    messages.answer(Msg::Yes);
    dialog.Cmd_Click(4);
    EXPECT_TRUE(savedNames().isEmpty());
    EXPECT_TRUE(dialog.lstStatement->currentText().isEmpty());
    // Delete removes the OpStmt row only. The five entries are 8, 8, 0, 10, 8, with the repeats
    // and the heading still in place.
    EXPECT_EQ(AccountRanges::sectionKeys(ledger(), QStringLiteral("OpStmt:Monthly"), OpStmt::IncomeSection).size(), 5u);
}

TEST_F(OperatingStatementDialogTest, AFailedDeleteIsReportedAndKeepsTheDefinition)
{
    OpStmt::Definition def;
    def.ReportName = QStringLiteral("Monthly");
    OpStmt::add(ledger(), def);
    // Makes the database itself refuse deletes on OpStmt, so the dialog meets a genuine failure
    // after the user has confirmed.
    testsupport::refuseWrites(ledger(), QStringLiteral("KeepOpStmt"), QStringLiteral("BEFORE DELETE ON \"OpStmt\""), QString(),
                              QStringLiteral("locked"));
    name(QStringLiteral("Monthly"));
    messages.answer(Msg::Yes);
    dialog.Cmd_Click(4);
    EXPECT_EQ(savedNames(), QStringList{QStringLiteral("Monthly")});
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 2);
    // The first message is the confirmation question, the second the failure. Only its beginning
    // is compared, as an error number and text follow.
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("The Operating Statement could not be deleted. Error "))) << qPrintable(shown[1]);
}

TEST_F(OperatingStatementDialogTest, NamesAreNoLongerThanTheRangeTableCanKey)
{
    EXPECT_EQ(dialog.lstStatement->lineEdit()->maxLength(), OpStmt::NameWidth);
    // An older data folder's range table keys 32 characters in all: 25 after "OpStmt:".
    ledger().execute(QStringLiteral("DROP TABLE AccountRanges"));
    ledger().execute(QStringLiteral("CREATE TABLE AccountRanges (ReportName TEXT(32) COLLATE NOCASE, ReportSection INTEGER, "
                                    "AccountNumber INTEGER)"));
    dialog.Cmd_Click(2);
    // The line edit cuts text set from code as well as typed text: of 30 characters 25 remain, and
    // 7 for "OpStmt:" plus 25 fill the 32 exactly.
    dialog.lstStatement->setEditText(QString(30, QLatin1Char('N')));
    EXPECT_EQ(dialog.lstStatement->currentText().size(), 25);
}

}  // namespace
