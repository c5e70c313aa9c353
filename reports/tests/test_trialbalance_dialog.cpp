// The trial balance's option dialog: the refusal without a company, the choices it writes into
// the report object, and a batch job's own values shown on opening.
#include "core/TavrelGlobal.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsTrialBalance.h"
#include "reports/forms/frmTrialBalance.h"
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

using namespace TavrelGlobal;

namespace {

// Opens frmTrialBalance on a clsTrialBalance object, sets its controls from code and reads back
// what Display wrote. Selecting a row in code is followed by a call to the click handler, which
// fills the department list for the chosen company. The choices reach the report object only
// through Cmd_Click(0), which also keeps them for the next dialog; Cmd_Click(1) cancels.
class TrialBalanceDialog : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addCompany(2, 12, 2026, QStringLiteral("Birch Lane"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        addDepartment(201, 2, QStringLiteral("Only"));
    }
    void TearDown() override
    {
        gReportStop = false;
        LedgerTest::TearDown();
    }
    // The key is in column 1 of the list, as text. A key that is not listed gives -1, which as a
    // row means no selection.
    static int rowOf(const MultiColumnCombo* list, qint64 key)
    {
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->text(row, 1).toLongLong() == key) return row;
        return -1;
    }
};

TEST_F(TrialBalanceDialog, DisplayNeedsACompanyThenWritesTheChoices)
{
    auto tb = makeReportObject<clsTrialBalance>();
    frmTrialBalance dialog;
    dialog.clas = tb.get();
    dialog.Form_Load();
    EXPECT_EQ(dialog.lstMonth->currentIndex(), 2);   // March, the clock's month
    EXPECT_TRUE(dialog.optYear[0]->isChecked());     // nothing stored yet: the current year
    // Clears the company in case opening has preselected one.
    dialog.lstCompanies->setCurrentRow(-1);
    dialog.Cmd_Click(0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You must select a company to print."));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Trial Balance"));
    // The refusal comes before anything is written.
    EXPECT_EQ(tb->Company, 0);

    dialog.lstCompanies->setCurrentRow(rowOf(dialog.lstCompanies, 1));
    dialog.lstCompanies_Click();
    // Company 1 has departments 101 and 102; 201 belongs to company 2 and must not be listed.
    ASSERT_EQ(dialog.lstDepartments->rowCount(), 2);
    EXPECT_EQ(dialog.lstDepartments->currentRow(), -1);
    dialog.Cmd_Click(0);
    // A missing department is accepted here and passed on as -1, the value for all departments.
    EXPECT_EQ(tb->Department, -1);                    // no department chosen
    EXPECT_FALSE(tb->PriorYear);
    EXPECT_EQ(tb->rptYear, 2026);

    // Has to follow the company's click, which fills this list.
    dialog.lstDepartments->setCurrentRow(rowOf(dialog.lstDepartments, 102));
    dialog.lstMonth->setCurrentIndex(11);
    dialog.optYear[1]->setChecked(true);
    dialog.chkXWorkArea->setChecked(true);
    dialog.Cmd_Click(0);
    EXPECT_EQ(tb->Company, 1);
    EXPECT_EQ(tb->CompanyName, QStringLiteral("Alder Court").leftJustified(50));
    EXPECT_EQ(tb->Department, 102);
    EXPECT_EQ(tb->rptMonth, 12);
    EXPECT_TRUE(tb->PriorYear);
    // The prior year is written as a number too: the clock's 2026 less one.
    EXPECT_EQ(tb->rptYear, 2025);
    EXPECT_TRUE(tb->XWorkArea);
    EXPECT_FALSE(tb->ZeroBalances || tb->Consolidated || tb->Cancel);
}

TEST_F(TrialBalanceDialog, ReopenedDialogListsTheRestoredCompanysDepartments)
{
    {
        auto tb = makeReportObject<clsTrialBalance>();
        frmTrialBalance dialog;
        dialog.clas = tb.get();
        dialog.Form_Load();
        dialog.lstCompanies->setCurrentRow(rowOf(dialog.lstCompanies, 1));
        dialog.lstCompanies_Click();
        dialog.lstDepartments->setCurrentRow(rowOf(dialog.lstDepartments, 102));
        dialog.Cmd_Click(0);
    }
    auto tb = makeReportObject<clsTrialBalance>();
    frmTrialBalance dialog;
    dialog.clas = tb.get();
    dialog.Form_Load();
    EXPECT_EQ(dialog.lstCompanies->currentKey().toLongLong(), 1);
    // The test calls no click handler this time: Form_Load must list the departments itself before
    // it can select 102.
    EXPECT_EQ(dialog.lstDepartments->rowCount(), 2);
    EXPECT_EQ(dialog.lstDepartments->currentKey().toLongLong(), 102);
    dialog.Cmd_Click(0);
    EXPECT_EQ(tb->Department, 102);
}

TEST_F(TrialBalanceDialog, BatchJobShowsItsValuesAndCancelStopsTheLoop)
{
    auto tb = makeReportObject<clsTrialBalance>();
    // Set before Form_Load, which shows the values of an object that already has a company.
    tb->Company = 1;
    tb->Department = 101;
    tb->rptMonth = 6;
    tb->Consolidated = true;
    tb->PriorYear = true;
    frmTrialBalance dialog;
    dialog.clas = tb.get();
    dialog.Form_Load();
    EXPECT_EQ(dialog.lstCompanies->currentKey().toLongLong(), 1);
    EXPECT_EQ(dialog.lstDepartments->currentKey().toLongLong(), 101);
    EXPECT_EQ(dialog.lstMonth->currentIndex(), 5);
    EXPECT_TRUE(dialog.chkConsolidated->isChecked());
    // A consolidated report needs no department, so the list is disabled, yet it still shows the
    // job's 101.
    EXPECT_FALSE(dialog.lstDepartments->isEnabled());
    EXPECT_TRUE(dialog.optYear[1]->isChecked());

    dialog.Cmd_Click(1);
    EXPECT_TRUE(tb->Cancel);
    // The object's flag and the global one are both needed: the test of the dialog loop sets the
    // same pair to end it.
    EXPECT_TRUE(gReportStop);
}

}  // namespace
