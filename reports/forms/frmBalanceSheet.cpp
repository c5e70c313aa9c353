/*
 * Asks for the options of the balance sheet and writes them into the report object clas. Form_Load
 * fills the lists, recalls the stored choices and then lets the values already in clas override
 * them; the DISPLAY button checks the choices, copies them to clas and accepts. A company has to
 * be set before its departments, since the department list is filled for one company. Without clas
 * the lists are still filled, but DISPLAY does nothing.
 */
#include "reports/forms/frmBalanceSheet.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "platform/Clock.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsBalanceSheet.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

using namespace ReportDialogs;

namespace {
const QString kTitle = QStringLiteral("Balance Sheet");
}

frmBalanceSheet::frmBalanceSheet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBalanceSheet"));
    setWindowTitle(kTitle);
    setModal(true);
    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    lstAccounts = fpCombo(this, "lstAccounts");
    chkConsolidated = new QCheckBox(QStringLiteral("Consolidated Report"), this);
    chkConsolidated->setObjectName(QStringLiteral("chkConsolidated"));
    chkAccount = new QCheckBox(QStringLiteral("No Account"), this);
    chkAccount->setObjectName(QStringLiteral("chkAccount"));
    lstMonth = monthList(this);
    auto* years = yearChoice(this, optYear);
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Company:"), this), 0, 0);
    grid->addWidget(lstCompanies, 0, 1, 1, 3);
    grid->addWidget(chkConsolidated, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Department ( if not consolidated )"), this), 2, 0);
    grid->addWidget(lstDepartments, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Account for Profit/Loss:"), this), 3, 0);
    grid->addWidget(lstAccounts, 3, 1, 1, 2);
    grid->addWidget(chkAccount, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Report Month/Year:"), this), 4, 0);
    grid->addWidget(lstMonth, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("/"), this), 4, 2);
    grid->addWidget(years, 4, 3);
    grid->addLayout(buttons, 5, 0, 1, 4);

    // activated comes only from the user's choice, so Form_Load can set a company without this
    // handler moving the department to the first row.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(chkConsolidated, &QCheckBox::toggled, this, [this] { chkConsolidated_Click(); });
    connect(chkAccount, &QCheckBox::toggled, this, [this] { chkAccount_Click(); });
}

void frmBalanceSheet::install() { ReportDialogs::install<frmBalanceSheet, clsBalanceSheet>(); }

void frmBalanceSheet::Form_Load()
{
    const Proc proc("frmBalanceSheet_Form_Load");
    try {
        centre(this);
        TavrelGlobal::GetCompanies(this);
        TavrelGlobal::getAccounts(lstAccounts, 0, QStringLiteral("003_"));
        TavrelGlobal::RecallForm(this);
        if (lstCompanies->currentRow() >= 0) {
            TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
            // Recalled a second time because the department list was empty at the first, when the
            // company was not yet known.
            TavrelGlobal::RecallForm(this);
        }
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    if (!clas) return;
    try {
        if (clas->Company > 0) {
            const int company = rowOfKey(lstCompanies, clas->Company);
            // A company no longer in the list gives row -1, which leaves none chosen and skips the
            // departments.
            lstCompanies->setCurrentRow(company);
            if (company >= 0) {
                TavrelGlobal::GetDepartments(this, clas->Company);
                if (clas->Department > 0) lstDepartments->setCurrentRow(rowOfKey(lstDepartments, clas->Department));
            }
            // rptYear is a flag here: nonzero picks the first year button, 0 the second, matching
            // what Cmd_Click stores.
            optYear[clas->rptYear != 0 ? 0 : 1]->setChecked(true);
        }
        if (clas->PLAccount > 0) lstAccounts->setCurrentRow(rowOfKey(lstAccounts, clas->PLAccount));
        chkConsolidated->setChecked(clas->Consolidated);
        // List rows count from 0, so month 3 is row 2; a month outside 1 to 12, as in a new
        // report, gives the current month.
        lstMonth->setCurrentIndex(clas->rptMonth >= 1 && clas->rptMonth <= 12 ? clas->rptMonth - 1
                                                                                : Clock::today().month() - 1);
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    // One year button has to be on, because Cmd_Click takes an unchecked first button to mean the
    // second.
    if (!optYear[0]->isChecked() && !optYear[1]->isChecked()) optYear[0]->setChecked(true);
    // toggled is not sent when a box keeps its state, so both handlers are called to set which
    // lists are enabled.
    chkConsolidated_Click();
    chkAccount_Click();
}

void frmBalanceSheet::lstCompanies_Click()
{
    if (lstCompanies->currentRow() < 0) return;
    TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
    // The new company's first department is chosen, as the former choice belonged to another
    // company.
    if (lstDepartments->rowCount() > 0) lstDepartments->setCurrentRow(0);
}

void frmBalanceSheet::chkConsolidated_Click() { lstDepartments->setEnabled(!chkConsolidated->isChecked()); }

void frmBalanceSheet::chkAccount_Click()
{
    // Clearing the row makes selectedKey return -1, so no account is stored; unticking the box
    // does not bring the old choice back.
    if (chkAccount->isChecked()) lstAccounts->setCurrentRow(-1);
    lstAccounts->setEnabled(!chkAccount->isChecked());
}

void frmBalanceSheet::Cmd_Click(int index)
{
    const Proc proc("frmBalanceSheet_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    if (!clas) return;
    if (lstCompanies->currentRow() < 0) {
        MsgBox(QStringLiteral("You must select a company to print."), Msg::OKOnly, kTitle);
        return;
    }
    // A consolidated report covers every department: none need be chosen.
    if (!chkConsolidated->isChecked() && lstDepartments->currentRow() < 0) {
        MsgBox(QStringLiteral("You must select a department to print."), Msg::OKOnly, kTitle);
        return;
    }
    // Also asked when "No Account" is ticked, since that clears the list. Answering No keeps the
    // dialog open with nothing written to clas.
    if (lstAccounts->currentRow() < 0
        && MsgBox(QStringLiteral("You have not selected a profit/loss account.  Continue?"), Msg::YesNo,
                  kTitle) == Msg::No)
        return;
    clas->Company = qint32(selectedKey(lstCompanies));
    clas->CompanyName = selectedText(lstCompanies);
    // Only a consolidated report gets here without a department, and it stores 0.
    clas->Department = lstDepartments->currentRow() < 0 ? 0 : qint32(selectedKey(lstDepartments));
    clas->Consolidated = chkConsolidated->isChecked();
    // -1 without an account; Form_Load treats only keys above 0 as chosen.
    clas->PLAccount = qint32(selectedKey(lstAccounts));
    clas->PLAccountName = selectedText(lstAccounts);
    clas->rptMonth = qint16(lstMonth->currentIndex() + 1);
    // Stores the flag -1 or 0, not a calendar year.
    clas->rptYear = optYear[0]->isChecked() ? qint16(-1) : qint16(0);
    done(QDialog::Accepted);
}

void frmBalanceSheet::done(int result)
{
    // Stored before the base class ends the dialog, for an accepted or a rejected result alike.
    storeChoices(this);
    QDialog::done(result);
}

// Esc and the close box cancel; the report never runs with values nobody chose.
void frmBalanceSheet::reject() { Cmd_Click(1); }

void frmBalanceSheet::closeEvent(QCloseEvent* event)
{
    closeBox(this, clas);
    // The base closeEvent is not called, since it would go through reject() and so run the cancel
    // path from there too.
    event->accept();
}
