// The balance sheet: sections with sub-category titles and subtotals, net income in the
// profit/loss account or on no line, the title owed after a zero subtotal, the period, and
// the dialog's checks and close box.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/LedgerStructure.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsBalanceSheet.h"
#include "reports/forms/frmBalanceSheet.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>

using namespace TavrelGlobal;

namespace {

// Builds a small ledger whose postings can be added up by hand, and runs the report on it as
// captured text or through its dialog. Debits are positive and credits negative. Up to 31 March
// the assets come to 50 + 100 - 100 + 10000 + 1250 = 11300; liabilities of 1300, capital of 8100
// and a net income of 2500 - 600 = 1900 make the same 11300. Changing a posting means checking
// this balance and the expected text files again.
class BalanceSheetTest : public LedgerTest {
protected:
    BalanceSheetTest() : LedgerTest(DataFolder::Chart::BaseCategories) {}
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A stop left over from another test would otherwise be carried into this one.
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        // The new categories hang under top categories that the base chart supplies; the accounts
        // below refer to both kinds by key.
        category("006_", "001_", "Clearing", 6);
        category("007_", "001_", "Bank Accounts", 7);
        category("008_", "002_", "Current Liabilities", 8);
        account(1, "Petty Cash", "001_", "001_");            // straight under the top category
        account(2, "Clearing In", "001_", "006_");
        account(3, "Clearing Out", "001_", "006_");          // the two sum to 0
        account(4, "Operating Account", "001_", "007_");
        account(5, "Security Deposits Held", "002_", "008_");
        account(6, "Owner Capital", "003_", "003_");
        account(7, "Retained Earnings", "003_", "003_");
        account(8, "Rent", "004_", "004_");
        account(9, "Repairs", "005_", "005_");
        post(1, 101, 1, QDate(2026, 1, 5), "50");
        post(1, 101, 2, QDate(2026, 1, 5), "100");
        post(1, 102, 3, QDate(2026, 1, 5), "-100");
        post(1, 101, 4, QDate(2026, 2, 1), "10000");
        post(1, 102, 4, QDate(2026, 3, 31), "1250");
        post(1, 101, 5, QDate(2026, 2, 1), "-1500");
        post(1, 101, 5, QDate(2026, 3, 2), "200");             // a debit in the liabilities
        post(1, 101, 6, QDate(2026, 1, 1), "-8100");   // the books balance
        post(1, 101, 8, QDate(2026, 2, 1), "-2500");
        post(1, 102, 9, QDate(2026, 3, 1), "600");
        post(1, 101, 4, QDate(2026, 4, 1), "999");             // after the period
        // Comes last, after the categories and accounts it is to cover have been inserted.
        getLedgerStructure();
    }
    void TearDown() override
    {
        // The ledger structure, the stop flag and the dialog hook are shared by the whole program
        // and outlive the fixture, so they are reset here. The close box test, for one, leaves
        // gReportStop set.
        gLedgerStructure.clear();
        gReportStop = false;
        clsBalanceSheet::setDialog({});
        LedgerTest::TearDown();
    }
    void category(const char* key, const char* subOf, const char* description, int sequence)
    {
        ledger().execute(QStringLiteral("INSERT INTO Category (Key, SubOf, CategoryDescription, Sequence) VALUES (?, ?, ?, ?)"),
                         {QString::fromLatin1(key), QString::fromLatin1(subOf), QString::fromLatin1(description), sequence});
    }
    void account(qint64 key, const char* description, const char* major, const char* minor)
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                        "\"Account Number\") VALUES (?, ?, ?, ?, ?)"),
                         {key, QString::fromLatin1(description), QString::fromLatin1(major), QString::fromLatin1(minor), key});
    }
    // A consolidated report for March, which keeps the posting of 1 April out. No profit/loss
    // account is set; a test that wants one adds it.
    std::shared_ptr<clsBalanceSheet> report()
    {
        auto bs = makeReportObject<clsBalanceSheet>();
        bs->Company = 1;
        // Padded with blanks to 50 characters, like the account name in the profit/loss test.
        bs->CompanyName = QStringLiteral("Alder Court").leftJustified(50);
        bs->Consolidated = true;
        bs->rptMonth = 3;
        return bs;
    }
    static QStringList run(clsBalanceSheet& bs)
    {
        clsReport r;
        // Capturing is switched on before the report prints, so that its lines can be returned.
        r.captureText(true);
        r.setTarget(clsReport::PreviewTarget);
        bs.print_report(r);
        return r.capturedText();
    }
};

TEST_F(BalanceSheetTest, NetIncomeInTheProfitLossAccountBalancesTheSheet)
{
    auto bs = report();
    // Account 7 has no postings of its own, so what it shows is the net income of 1900.
    bs->PLAccount = 7;
    bs->PLAccountName = QStringLiteral("Retained Earnings").leftJustified(50);
    const QStringList lines = run(*bs);
    testsupport::expectLines(lines, QStringLiteral("reports/tests/expected/balancesheet_pl.txt"));
    // Total assets beside liabilities plus equity, in positions 66-79.
    const QString assets = lines[lines.indexOf(QStringLiteral("                                                                 ==============")) + 1];
    // The first double rule stands above the total assets. The whole lines are compared, so the
    // amounts must agree in position as well as in value.
    EXPECT_EQ(assets, lines.last());
}

TEST_F(BalanceSheetTest, WithoutAProfitLossAccountForOneDepartment)
{
    auto bs = report();
    bs->Consolidated = false;
    // Department 101 has just one side of the clearing pair, 100, so this subtotal does not come
    // to zero as it does in the consolidated report.
    bs->Department = 101;
    testsupport::expectLines(run(*bs), QStringLiteral("reports/tests/expected/balancesheet_nopl.txt"));
}

TEST_F(BalanceSheetTest, PeriodOfTheCurrentOrPriorYear)
{
    // A year of -1 means the current year and 0 the prior one. The second case, seen from 2025,
    // ends on 29 February because 2024 is a leap year.
    const struct { QDate today; qint16 year; qint16 month; QDate first; QDate last; } cases[] = {
        {QDate(2026, 3, 15), -1, 3, QDate(2026, 1, 1), QDate(2026, 3, 31)},
        {QDate(2025, 3, 15), 0, 2, QDate(2024, 1, 1), QDate(2024, 2, 29)},
        {QDate(2026, 3, 15), 0, 12, QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const auto& c : cases) {
        // The period is worked out from today's date, so the clock is set before the report is
        // made.
        Clock::set(QDateTime(c.today, QTime(9, 0)));
        auto bs = report();
        bs->rptYear = c.year;
        bs->rptMonth = c.month;
        EXPECT_EQ(bs->firstDay(), c.first);
        EXPECT_EQ(bs->lastDay(), c.last);
    }
}

TEST_F(BalanceSheetTest, DialogAsksForADepartmentOnlyWhenNotConsolidated)
{
    auto bs = makeReportObject<clsBalanceSheet>();
    frmBalanceSheet dialog;
    dialog.clas = bs.get();
    dialog.Form_Load();
    EXPECT_EQ(dialog.lstAccounts->rowCount(), 2);   // the equity accounts
    dialog.lstCompanies->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    dialog.lstCompanies->setCurrentRow(0);
    // The row is set by code, so the handler of a user's choice is called directly to list the
    // departments.
    dialog.lstCompanies_Click();
    dialog.lstDepartments->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    // Consolidated: no department is asked for; no account is asked about, and No stays.
    dialog.chkConsolidated->setChecked(true);
    // The answer has to be waiting before the click, because the question is asked inside
    // Cmd_Click.
    messages.answer(Msg::No);
    dialog.Cmd_Click(0);
    // One message from each of the three clicks, in the order in which the dialog checks its
    // fields.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("You must select a company to print."),
                                         QStringLiteral("You must select a department to print."),
                                         QStringLiteral("You have not selected a profit/loss account.  Continue?")}));
    // Neither the two refusals nor the No may have written anything into the report object.
    EXPECT_EQ(bs->Company, 0);
    messages.answer(Msg::Yes);
    dialog.lstMonth->setCurrentIndex(1);
    dialog.optYear[1]->setChecked(true);
    dialog.Cmd_Click(0);
    EXPECT_EQ(bs->Company, 1);
    EXPECT_TRUE(bs->Consolidated);
    // Going on without a profit/loss account is stored as -1, and the prior-year button as a
    // rptYear of 0.
    EXPECT_EQ(bs->PLAccount, -1);
    EXPECT_EQ(bs->rptMonth, 2);
    EXPECT_EQ(bs->rptYear, 0);
}

TEST_F(BalanceSheetTest, ClosingTheDialogByItsCloseBoxCancels)
{
    RecordingReportWindows windows;
    // Stands in for the modal display: the dialog is loaded and gets a close event at once,
    // without an event loop of its own.
    clsBalanceSheet::setDialog([](clsBalanceSheet& clas) {
        frmBalanceSheet dialog;
        dialog.clas = &clas;
        dialog.Form_Load();
        QCloseEvent close;
        QCoreApplication::sendEvent(&dialog, &close);
    });
    auto bs = makeReportObject<clsBalanceSheet>();
    bs->BalanceSheet(false);
    // The close box must do what CANCEL does: mark the object, stop the report loop and open no
    // preview.
    EXPECT_TRUE(bs->Cancel);
    EXPECT_TRUE(gReportStop);
    EXPECT_TRUE(windows.previews.empty());
}

}  // namespace
