// The payroll report: checks spread over the payroll columns by the PRaccounts keys, payee
// and department breaks, a new company on a new page, year-to-date totals; the PRaccounts row
// written by the dialog also when the table holds none.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsPayrollReport.h"
#include "core/forms/ReportDialogs.h"
#include "reports/forms/frmPayrollReport.h"
#include <QCheckBox>
#include <QDateEdit>

using namespace TavrelGlobal;

namespace {

// Prints clsPayrollReport from a handful of checks and drives frmPayrollReport, the dialog that
// edits the account keys the report sorts amounts by. The two share the single PRaccounts row:
// SetUp writes it for the report tests, while the dialog tests first remove the row or the whole
// table. Each check in SetUp stands for one rule of selection, so the totals tell which checks
// were counted.
class PayrollTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addCompany(2, 12, 2026, QStringLiteral("Birch Lane"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(201, 2, QStringLiteral("Only"));
        // Account 69 is deliberately given no slot below, so its amounts fall into the column for
        // everything else.
        for (const auto& a : {std::pair{60, "Wages"}, {61, "FICA"}, {62, "Medicare W/H"}, {63, "Federal W/H"}, {69, "Misc"}})
            ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory) VALUES (?, ?, '005_')"),
                             {a.first, QString::fromLatin1(a.second)});
        vendor(7, "Dana Smith", true);
        vendor(8, "Lee Jones", true);
        vendor(9, "Supply House", false);
        PRaccounts::ensureTable();
        PRaccounts::Slots keys;
        // -1 marks a slot without an account; 0 is not used for that.
        keys.fill(-1);
        // Two neighbouring slots feed one column: slots 2 and 3 the second, slots 6 and 7 the
        // fourth. Key 61 in slot 3 therefore prints in the second column and 63 in slot 7 in the
        // fourth.
        keys[0] = 60;     // Salary
        keys[3] = 61;     // the right-hand list of "Social Sec"
        keys[4] = 62;     // Medicare
        keys[7] = 63;     // the right-hand list of "Fed Tax"
        keys[10] = 60;    // a second slot of another column: the lower slot wins
        PRaccounts::write(keys);
        check(1, 101, 5001, 7, QDate(2026, 4, 15), {{60, "1000"}, {61, "-62"}, {62, "-14.5"}, {63, "-120"}, {69, "-3"}});
        check(1, 101, 5002, 7, QDate(2026, 2, 15), {{60, "900"}, {61, "-55.8"}});   // before the start: YTD only
        check(1, 101, 5003, 7, QDate(2026, 4, 30), {{60, "50"}, {69, "-50"}});       // sums to 0: no line
        check(1, 101, 5004, 8, QDate(2026, 5, 1), {{60, "700"}, {63, "-70"}});
        check(1, 101, 5005, 8, QDate(2026, 5, 2), {});                                // no detail rows
        check(1, 101, 5006, 9, QDate(2026, 5, 3), {{69, "400"}});                     // not a payroll payee
        // The same payee is paid by both companies, so amounts have to be kept apart by company
        // and not only by payee.
        check(2, 201, 7001, 7, QDate(2026, 6, 1), {{60, "300"}});
    }
    void TearDown() override
    {
        gReportStop = false;
        clsPayrollReport::setDialog({});
        LedgerTest::TearDown();
    }
    // The payroll flag is stored as -1 for true and 0 for false.
    void vendor(qint64 number, const char* name, bool payroll)
    {
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorNumber, VendorName, Street, City, State, Zip, FederalID, "
                                        "Payroll) VALUES (?, ?, '12 Elm St', 'Yonkers ', 'NY', '10701', '123-45-6789', ?)"),
                         {number, QString::fromLatin1(name), payroll ? -1 : 0});
    }
    // Writes a check the way the table holds it: a row with sequence 0 for the check itself, then
    // one row per line numbered from 1. The column "Vendor/Account" holds the payee in the first
    // and an account in the others. The check's own amount is left at zero, so the figures can
    // come only from the lines.
    void check(qint32 company, qint32 department, qint32 number, qint64 payee, const QDate& date,
               std::initializer_list<std::pair<qint64, const char*>> lines)
    {
        const QString sql = QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Date, Amount, "
                                           "\"Vendor/Account\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        ledger().execute(sql, {company, department, number, 0, date, QVariant::fromValue(Currency()), payee});
        int sequence = 0;
        for (const auto& [account, amount] : lines)
            ledger().execute(sql, {company, department, number, ++sequence, date,
                                   QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))), account});
    }
    static QStringList run(clsPayrollReport& pr)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(clsReport::PreviewTarget);
        pr.print_report(r);
        return r.capturedText();
    }
};

// The range takes in both companies. Check 5002 from February adds its 900 and -55.80 to the
// year-to-date figures only.
TEST_F(PayrollTest, ChecksByPayrollColumnWithYearToDateTotals)
{
    auto pr = makeReportObject<clsPayrollReport>();
    pr->StartDate = QDate(2026, 4, 1);
    pr->EndDate = QDate(2026, 6, 30);
    pr->YTD = true;
    testsupport::expectLines(run(*pr), QStringLiteral("reports/tests/expected/payroll_ytd.txt"));
}

TEST_F(PayrollTest, WithoutYearToDateEarlierChecksAreLeftOut)
{
    auto pr = makeReportObject<clsPayrollReport>();
    pr->StartDate = QDate(2026, 4, 1);
    pr->EndDate = QDate(2026, 4, 30);
    const QStringList lines = run(*pr);
    // The lines are joined because QStringList::contains compares whole entries; the joined text
    // can be searched for a part of a line.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("YTD TOTALS")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Lee Jones")));
    // Here a whole line must match. Check 5003 gets no line of its own but is in the totals: 1000
    // + 50 = 1050 in the first column and -3 - 50 = -53 in the last but one. The net is 1050 - 62
    // - 14.50 - 120 - 53 = 800.50.
    EXPECT_TRUE(lines.contains(QStringLiteral("       TOTALS=>   1050.00    -62.00    -14.50   -120.00      0.00      0.00"
                                              "      0.00      0.00      0.00    -53.00    800.50")));
}

TEST_F(PayrollTest, DialogAddsTheMissingRowAndSavesTheChoices)
{
    ledger().execute(QStringLiteral("DELETE FROM PRaccounts"));
    auto pr = makeReportObject<clsPayrollReport>();
    frmPayrollReport dialog;
    dialog.clas = pr.get();
    dialog.Form_Load();
    EXPECT_EQ(dialog.lstAccounts[0]->currentRow(), -1);
    dialog.lstAccounts[2]->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstAccounts[2], 61));
    dialog.lstAccounts[5]->setCurrentRow(0);                 // the blank entry
    dialog.chkYTD->setChecked(true);
    dialog.Cmd_Click(0);
    // The save has to insert when no row exists; an update alone would change nothing and lose the
    // choices.
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM PRaccounts")).toInt(), 1);
    const PRaccounts::Slots keys = PRaccounts::read();
    EXPECT_EQ(keys[2], 61);
    // The blank entry and a list with no selection are both stored as -1.
    EXPECT_EQ(keys[5], -1);
    EXPECT_EQ(keys[0], -1);
    EXPECT_TRUE(pr->YTD);
    // The test leaves the dates alone, so this is the end date the dialog opened with.
    EXPECT_EQ(pr->EndDate, QDate(2026, 3, 15));
}

TEST_F(PayrollTest, DialogCreatesTheTableWhenMissing)
{
    ledger().execute(QStringLiteral("DROP TABLE PRaccounts"));
    // No report object is attached: creating the table and its one empty row is the work of
    // Form_Load alone.
    frmPayrollReport dialog;
    dialog.Form_Load();
    ASSERT_TRUE(ledger().tableExists(QStringLiteral("PRaccounts")));
    PRaccounts::Slots none;
    none.fill(-1);
    EXPECT_EQ(PRaccounts::read(), none);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM PRaccounts")).toInt(), 1);
}

}  // namespace
