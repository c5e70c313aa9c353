/*
 * Collects the scope of a general ledger report and hands it to the report object behind clas.
 * Form_Load fills the lists, restores the saved choices and then lets values already in clas
 * override them. While the dialog is open, the two single-item boxes enable or disable their
 * lists, and choosing a company refills the departments. Cmd_Click ends the dialog: DISPLAY copies
 * the controls into clas only after its checks have passed, and done stores the choices on the way
 * out.
 */
#include "reports/forms/frmLedger.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "platform/Clock.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsLedger.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace ReportDialogs;

namespace {
const QString kTitle = QStringLiteral("General Ledger Report");
}

frmLedger::frmLedger(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLedger"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);   // no control box
    setModal(true);
    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    lstAccounts = fpCombo(this, "lstAccounts");
    chkConsolidate = checkBox(this, "chkConsolidate", "Consolidate Departments?");
    chkDepartment = checkBox(this, "chkDepartment", "Print Single Department?");
    chkAccount = checkBox(this, "chkAccount", "Print Single Account?");
    chkBalance = checkBox(this, "chkBalance", "Print Accounts with 0 balance?");
    dtStart = datePicker(this, "dtStart", "Start Date");
    dtEnd = datePicker(this, "dtEnd", "End Date");
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Company:"), this), 0, 0);
    grid->addWidget(lstCompanies, 0, 1, 1, 3);
    grid->addWidget(chkConsolidate, 1, 1);
    grid->addWidget(chkDepartment, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Department:"), this), 3, 0);
    grid->addWidget(lstDepartments, 3, 1, 1, 3);
    grid->addWidget(chkAccount, 4, 1);
    grid->addWidget(chkBalance, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Account:"), this), 5, 0);
    grid->addWidget(lstAccounts, 5, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 6, 0);
    grid->addWidget(dtStart, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Date:"), this), 6, 2);
    grid->addWidget(dtEnd, 6, 3);
    grid->addLayout(buttons, 7, 0, 1, 4);

    // activated fires only when the user picks an entry, not when code sets the row, so Form_Load
    // has to list the departments itself.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(chkDepartment, &QCheckBox::toggled, this, [this] { chkDepartment_Click(); });
    connect(chkAccount, &QCheckBox::toggled, this, [this] { chkAccount_Click(); });
}

void frmLedger::install() { ReportDialogs::install<frmLedger, clsLedger>(); }

// Loads in two guarded stages: a failure while filling or restoring the lists is reported, and the
// values in clas are still tried afterwards.
void frmLedger::Form_Load()
{
    const Proc proc("frmLedger_Form_Load");
    try {
        centre(this);
        TavrelGlobal::GetCompanies(this);
        TavrelGlobal::getAccounts(lstAccounts, 0);
        TavrelGlobal::RecallForm(this);
        // The restored company's departments are listed only now: restore again to choose
        // the saved department among them.
        if (lstCompanies->currentRow() >= 0) {
            TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
            TavrelGlobal::RecallForm(this);
        }
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    // A positive Company means the report object already carries choices, and these win over the
    // restored ones. With Company 0 the restored choices stand.
    if (clas && clas->Company > 0) {
        try {
            const int company = rowOfKey(lstCompanies, clas->Company);
            lstCompanies->setCurrentRow(company);
            // Departments belong to one company, so they are listed for clas->Company before the
            // row is looked up. If the company is not in the list, the department box stays as
            // restored.
            if (company >= 0 && clas->Department > 0) {
                TavrelGlobal::GetDepartments(this, clas->Company);
                lstDepartments->setCurrentRow(rowOfKey(lstDepartments, clas->Department));
                chkDepartment->setChecked(true);
            }
            // 0 counts as an account key here, while -1, which Cmd_Click writes when the box is
            // clear, is passed over. The box is ticked only when the account is found in the list.
            if (clas->Account >= 0) {
                const int account = rowOfKey(lstAccounts, clas->Account);
                lstAccounts->setCurrentRow(account);
                if (account >= 0) chkAccount->setChecked(true);
            }
            chkBalance->setChecked(clas->ZeroBalances);
            chkConsolidate->setChecked(clas->Consolidated);
            if (clas->StartDate.isValid()) dtStart->setDate(clas->StartDate);
            if (clas->EndDate.isValid()) dtEnd->setDate(clas->EndDate);
        } catch (...) {
            LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
        }
    }
    // toggled does not fire for a box whose state did not change, so both handlers are called once
    // by hand; otherwise a list could stay enabled beside a clear box.
    chkDepartment_Click();
    chkAccount_Click();
}

void frmLedger::lstCompanies_Click()
{
    if (lstCompanies->currentRow() < 0) return;
    TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
}

void frmLedger::chkDepartment_Click() { lstDepartments->setEnabled(chkDepartment->isChecked()); }
void frmLedger::chkAccount_Click() { lstAccounts->setEnabled(chkAccount->isChecked()); }

void frmLedger::Cmd_Click(int index)
{
    const Proc proc("frmLedger_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    if (!clas) return;
    if (lstCompanies->currentRow() < 0) {
        MsgBox(QStringLiteral("You must select a company to print."), Msg::OKOnly, kTitle);
        return;
    }
    if (chkDepartment->isChecked() && lstDepartments->currentRow() < 0) {
        MsgBox(QStringLiteral("You must select a department to print."), Msg::OKOnly, kTitle);
        return;
    }
    if (chkAccount->isChecked() && lstAccounts->currentRow() < 0) {
        MsgBox(QStringLiteral("You must select an account to print."), Msg::OKOnly, kTitle);
        return;
    }
    // Nothing is written to clas before this point, so a refused DISPLAY leaves the report object
    // as it was.
    clas->Company = qint32(selectedKey(lstCompanies));
    clas->CompanyName = selectedText(lstCompanies);
    // -1 stands for no single department, and Form_Load selects one only above 0. A disabled list
    // may still hold a row, so the box decides, not the list.
    clas->Department = chkDepartment->isChecked() ? qint32(selectedKey(lstDepartments)) : -1;
    if (chkDepartment->isChecked()) clas->DepartmentName = selectedText(lstDepartments);
    clas->Account = chkAccount->isChecked() ? qint32(selectedKey(lstAccounts)) : -1;
    clas->ZeroBalances = chkBalance->isChecked();
    clas->Consolidated = chkConsolidate->isChecked();
    clas->StartDate = dtStart->date();
    clas->EndDate = dtEnd->date();
    done(QDialog::Accepted);
}

void frmLedger::done(int result)
{
    // Stored first, while the dialog is still open; QDialog::done then hides it and ends its event
    // loop.
    storeChoices(this);
    QDialog::done(result);
}

void frmLedger::reject() { Cmd_Click(1); }
