/*
 * Collects the company, department, period and print options of a trial balance and writes them
 * into the report object. Form_Load has two sources: the choices saved by the last use, or the
 * values already in clas when it names a company. Departments depend on the company, so they are
 * listed again before one can be chosen. Cmd_Click checks the company before it writes to clas, so
 * a refused DISPLAY leaves the object as it was. The choices are saved in done.
 */
#include "reports/forms/frmTrialBalance.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "platform/Clock.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsTrialBalance.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

using namespace ReportDialogs;

namespace {
const QString kTitle = QStringLiteral("Trial Balance");
}  // namespace

frmTrialBalance::frmTrialBalance(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrialBalance"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);   // no control box
    setModal(true);

    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    chkConsolidated = new QCheckBox(QStringLiteral("Consolidated Report"), this);
    chkConsolidated->setObjectName(QStringLiteral("chkConsolidated"));
    chkZero = new QCheckBox(QStringLiteral("Print Zero Balances"), this);
    chkZero->setObjectName(QStringLiteral("chkZero"));
    chkXWorkArea = new QCheckBox(QStringLiteral("Print Extended Work Area"), this);
    chkXWorkArea->setObjectName(QStringLiteral("chkXWorkArea"));
    lstMonth = monthList(this);
    // optYear[0] stands for the current year and optYear[1] for the prior one; Form_Load and
    // Cmd_Click rely on this order.
    auto* years = yearChoice(this, optYear);
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Company:"), this), 0, 0);
    grid->addWidget(lstCompanies, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Department ( if not consolidated )"), this), 1, 0);
    grid->addWidget(lstDepartments, 1, 1, 1, 3);
    grid->addWidget(chkConsolidated, 2, 1);
    grid->addWidget(chkZero, 3, 1);
    grid->addWidget(chkXWorkArea, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Report Month/Year:"), this), 5, 0);
    grid->addWidget(lstMonth, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("/"), this), 5, 2);
    grid->addWidget(years, 5, 3);
    grid->addLayout(buttons, 6, 0, 1, 4);

    // Qt sends activated and clicked for the user's own actions, not for setCurrentIndex or
    // setChecked. Code that sets these controls therefore has to list the departments or call
    // chkConsolidated_Click itself.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(chkConsolidated, &QCheckBox::clicked, this, [this] { chkConsolidated_Click(); });
}

void frmTrialBalance::install() { ReportDialogs::install<frmTrialBalance, clsTrialBalance>(); }

void frmTrialBalance::Form_Load()
{
    const Proc proc("frmTrialBalance_Form_Load");
    // Each step of the load reports its own failure; the rest still loads.
    try {
        centre(this);
        TavrelGlobal::GetCompanies(this);
        // The list counts from 0 and months from 1, so March is index 2. This default holds until
        // saved or given values replace it.
        lstMonth->setCurrentIndex(Clock::today().month() - 1);
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    // A company key above 0 means that the object already carries its own settings, and these are
    // shown instead of the saved ones.
    if (!clas || clas->Company <= 0) {
        try {
            TavrelGlobal::RecallForm(this);
            // The restored company's departments are listed only now: restore again, so the
            // saved department is chosen among them.
            if (lstCompanies->currentRow() >= 0) {
                TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
                TavrelGlobal::RecallForm(this);
            }
        } catch (...) {
            LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
        }
        // Nothing saved yet leaves the month list empty: the current month stays chosen.
        if (lstMonth->currentIndex() < 0) lstMonth->setCurrentIndex(Clock::today().month() - 1);
        // Nor is either year chosen then; with none, DISPLAY would print the prior year.
        if (!optYear[0]->isChecked() && !optYear[1]->isChecked()) optYear[0]->setChecked(true);
        // Restoring the check box does not send clicked, so the department list is switched on or
        // off to match it here.
        chkConsolidated_Click();
        return;
    }
    try {
        const int company = rowOfKey(lstCompanies, clas->Company);
        lstCompanies->setCurrentRow(company);
        // A company that is not in the list ends the load, as there are no departments to look in.
        if (company < 0) return;
        TavrelGlobal::GetDepartments(this, clas->Company);
        // The department's row can be looked up only after GetDepartments has listed this
        // company's departments. A key of 0 or less means that none is given.
        if (clas->Department > 0) lstDepartments->setCurrentRow(rowOfKey(lstDepartments, clas->Department));
        chkZero->setChecked(clas->ZeroBalances);
        chkXWorkArea->setChecked(clas->XWorkArea);
        chkConsolidated->setChecked(clas->Consolidated);
        // A month outside 1 to 12 is ignored and the current month stays chosen.
        if (clas->rptMonth >= 1 && clas->rptMonth <= 12) lstMonth->setCurrentIndex(clas->rptMonth - 1);
        optYear[clas->PriorYear ? 1 : 0]->setChecked(true);
        chkConsolidated_Click();
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
}

void frmTrialBalance::lstCompanies_Click()
{
    if (lstCompanies->currentRow() < 0) return;
    TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
    // The departments now belong to another company, so no earlier choice may carry over.
    lstDepartments->setCurrentRow(-1);
}

void frmTrialBalance::chkConsolidated_Click()
{
    // A consolidated report covers no single department, so the list is greyed out.
    lstDepartments->setEnabled(!chkConsolidated->isChecked());
}

void frmTrialBalance::Cmd_Click(int index)
{
    const Proc proc("frmTrialBalance_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    if (!clas) return;
    // Checked before the first write to clas; the dialog stays open for another try.
    if (lstCompanies->currentRow() < 0) {
        MsgBox(QStringLiteral("You must select a company to print."), Msg::OKOnly, kTitle);
        return;
    }
    clas->Company = qint32(selectedKey(lstCompanies));
    clas->CompanyName = selectedText(lstCompanies);
    clas->Consolidated = chkConsolidated->isChecked();
    clas->Department = qint32(selectedKey(lstDepartments));
    clas->ZeroBalances = chkZero->isChecked();
    clas->XWorkArea = chkXWorkArea->isChecked();
    clas->rptMonth = qint16(lstMonth->currentIndex() + 1);
    // The year is derived from today's date: in 2026 the prior-year button gives rptYear 2025, the
    // other one 2026.
    clas->PriorYear = !optYear[0]->isChecked();
    clas->rptYear = qint16(Clock::today().year() - (clas->PriorYear ? 1 : 0));
    done(QDialog::Accepted);
}

void frmTrialBalance::done(int result)
{
    // Saved before the dialog closes, so that the next Form_Load can recall the choices.
    storeChoices(this);
    QDialog::done(result);
}

// Esc is CANCEL.
void frmTrialBalance::reject() { Cmd_Click(1); }
