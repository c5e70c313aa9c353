/*
 * Collects the options of a journal report and copies them to the clsJournals object behind clas.
 * install() supplies the function that shows the dialog, and it runs the dialog only if Form_Load
 * returns true. Form_Load sets values in layers: fixed defaults, then stored choices, then
 * whatever clas already holds. Consolidation and a single department exclude each other, and the
 * click handlers keep the two boxes and the department list in step. DISPLAY fills clas only after
 * its checks, and done() stores the choices for the next opening.
 */
#include "reports/forms/frmJournals.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "core/forms/frmMain.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/JournalLayouts.h"
#include "reports/clsJournals.h"
#include "reports/forms/JournalDesign.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ReportDialogs;

namespace {
// Used as the object name and also as the title of the message boxes, so a change here affects
// both. The window title is set separately.
const QString kTitle = QStringLiteral("frmJournals");
}

frmJournals::frmJournals(QWidget* parent) : QDialog(parent)
{
    setObjectName(kTitle);
    setWindowTitle(QStringLiteral("Journal Reports"));
    // Customized hints with only the title named give a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    lstJournals = combo("lstJournals");
    lstLayouts = combo("lstLayouts");
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setMaxLength(50);
    chkConsolidate = checkBox(this, "chkConsolidate", "Consolidate Departments?");
    chkDepartment = checkBox(this, "chkDepartment", "Print Single Department?");
    chkSource = checkBox(this, "chkSource", "Source Search?");
    chkTotals = checkBox(this, "chkTotals", "Print Totals?");
    dtStart = datePicker(this, "dtStart", "Start Date");
    dtEnd = datePicker(this, "dtEnd", "End Date");
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL", "EDIT LAYOUT"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Company:"), this), 0, 0);
    grid->addWidget(lstCompanies, 0, 1, 1, 3);
    grid->addWidget(chkConsolidate, 1, 1);
    grid->addWidget(chkDepartment, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Department:"), this), 2, 0);
    grid->addWidget(lstDepartments, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Journal:"), this), 3, 0);
    grid->addWidget(lstJournals, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Layout:"), this), 4, 0);
    grid->addWidget(lstLayouts, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Report Title:"), this), 5, 0);
    grid->addWidget(txtTitle, 5, 1, 1, 3);
    grid->addWidget(chkSource, 6, 1);
    grid->addWidget(chkTotals, 6, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 7, 0);
    grid->addWidget(dtStart, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Date:"), this), 7, 2);
    grid->addWidget(dtEnd, 7, 3);
    grid->addLayout(buttons, 8, 0, 1, 4);

    // These signals come from user actions only; setCurrentRow and setChecked in Form_Load do not
    // run the handlers.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstDepartments, QOverload<int>::of(&QComboBox::activated), this, [this] { lstDepartments_Click(); });
    connect(chkConsolidate, &QCheckBox::clicked, this, [this] { chkConsolidate_Click(); });
    connect(chkDepartment, &QCheckBox::clicked, this, [this] { chkDepartment_Click(); });
}

// The dialog lives on the stack for one request and works directly on the caller's object, so the
// caller reads the outcome from that object. If Form_Load returns false, the dialog is not shown
// at all.
void frmJournals::install()
{
    clsJournals::setDialog([](clsJournals& object) {
        frmJournals dialog;
        dialog.clas = &object;
        if (dialog.Form_Load()) dialog.exec();
    });
}

// Refills the list from the ledger database and leaves nothing selected, so the caller has to
// restore a selection. A database error goes up to the caller, and both callers catch AppError.
void frmJournals::listLayouts()
{
    lstLayouts->clear();
    lstLayouts->addItems(JournalLayouts::layoutNames(TavrelGlobal::ledgerDb()));
    lstLayouts->setCurrentIndex(-1);
}

// Returns false only when the table of layouts does not exist. Other database errors are reported
// and the dialog still opens with what could be loaded.
bool frmJournals::Form_Load()
{
    const Proc proc("frmJournals_Form_Load");
    centre(this);
    try {
        TavrelGlobal::GetCompanies(this);
        TavrelGlobal::GetJournals(this);
        lstJournals->setCurrentIndex(-1);
        dtStart->setDate(QDate(Clock::today().year(), 1, 1));
        dtEnd->setDate(Clock::today());
        if (!TavrelGlobal::ledgerDb().tableExists(JournalLayouts::TableName)) {
            // The report is stopped before the question is asked, so it does not run whether the
            // user answers Yes or No. A new layout is used by starting the report again.
            if (clas) clas->Cancel = true;
            TavrelGlobal::gReportStop = true;
            if (MsgBox(QStringLiteral("You must create at least one Journal Layout before you can run this "
                                      "report.  Do you want to do that now?"),
                       Msg::YesNo, kTitle)
                    == Msg::Yes && TavrelGlobal::gMainForm)
                TavrelGlobal::gMainForm->showChild(new JournalDesign);
            return false;
        }
        listLayouts();
        // The first opening keeps 1 January: the store's default date is today.
        const bool startStored = TavrelGlobal::IsStored(this, dtStart);
        TavrelGlobal::RecallForm(this);
        if (!startStored) dtStart->setDate(QDate(Clock::today().year(), 1, 1));
        if (lstCompanies->currentRow() >= 0) {
            TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
            // The first recall finds an empty department list, because the departments can be
            // loaded only once the company is known. Recalling again after loading them restores
            // the stored department.
            TavrelGlobal::RecallForm(this);
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, kTitle);
    }
    // Company is kept as text, so an empty or non-numeric value gives 0 and the stored choices
    // stay. A number above 0 means that clas carries earlier choices, and these replace the stored
    // ones.
    if (clas && Vb::Val(clas->Company) > 0) {
        try {
            const int company = rowOfKey(lstCompanies, qint64(Vb::Val(clas->Company)));
            lstCompanies->setCurrentRow(company);
            chkConsolidate->setChecked(clas->Consolidate);
            if (company >= 0) {
                TavrelGlobal::GetDepartments(this, qint32(Vb::Val(clas->Company)));
                // Cmd_Click stores "-1" when no single department was chosen. That value fails
                // this test, so the box is not ticked from clas and no department is looked up.
                if (Vb::Val(clas->Department) > 0) {
                    chkDepartment->setChecked(true);
                    lstDepartments->setCurrentRow(rowOfKey(lstDepartments, qint64(Vb::Val(clas->Department))));
                }
            }
            // Finds the entry by its whole text without regard to case. A journal that no longer
            // exists gives -1, which leaves nothing selected, and DISPLAY then asks for one.
            lstJournals->setCurrentIndex(lstJournals->findText(clas->JournalName, Qt::MatchFixedString));
            lstLayouts->setCurrentIndex(lstLayouts->findText(clas->layout, Qt::MatchFixedString));
            chkSource->setChecked(clas->SourceSearch);
            chkTotals->setChecked(clas->PrintTotals);
            txtTitle->setText(clas->ReportName);
            // An invalid date in clas counts as not given and leaves the date set earlier.
            if (clas->StartDate.isValid()) dtStart->setDate(clas->StartDate);
            if (clas->EndDate.isValid()) dtEnd->setDate(clas->EndDate);
        } catch (...) {
            LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
        }
    }
    // The boxes were set in code, which runs no click handler, so the enabled states are brought
    // into line with them here.
    lstDepartments->setEnabled(chkDepartment->isChecked());
    chkConsolidate->setEnabled(!chkDepartment->isChecked());
    return true;
}

void frmJournals::lstCompanies_Click()
{
    if (lstCompanies->currentRow() < 0) return;
    TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
    // A department is needed only for a single department report; then the first one is taken if
    // loading the list left none selected.
    if (chkDepartment->isChecked() && lstDepartments->currentRow() < 0 && lstDepartments->rowCount() > 0)
        lstDepartments->setCurrentRow(0);
}

// Picking a department implies a single department report, so consolidation is cleared and locked
// until chkDepartment is unticked.
void frmJournals::lstDepartments_Click()
{
    chkConsolidate->setChecked(false);
    chkConsolidate->setEnabled(false);
    chkDepartment->setEnabled(true);
    chkDepartment->setChecked(true);
    lstDepartments->setEnabled(true);
}

// Ticking clears and locks the single department choice. Unticking frees only the box: the list
// stays disabled until chkDepartment itself is ticked, which chkDepartment_Click handles.
void frmJournals::chkConsolidate_Click()
{
    if (chkConsolidate->isChecked()) {
        chkDepartment->setChecked(false);
        chkDepartment->setEnabled(false);
        lstDepartments->setEnabled(false);
    } else {
        chkDepartment->setEnabled(true);
    }
}

void frmJournals::chkDepartment_Click()
{
    const bool single = chkDepartment->isChecked();
    lstDepartments->setEnabled(single);
    if (single) chkConsolidate->setChecked(false);
    chkConsolidate->setEnabled(!single);
}

// CANCEL and EDIT LAYOUT are dealt with first, as they need no valid input. For DISPLAY, clas is
// left alone until all checks have passed.
void frmJournals::Cmd_Click(int index)
{
    const Proc proc("frmJournals_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    if (index == 2) {
        const int selected = lstLayouts->currentIndex();
        JournalDesign designer;
        designer.setWindowModality(Qt::ApplicationModal);
        // The designer is a local variable, so Qt must not delete it when its window closes; it is
        // destroyed at the end of this block.
        designer.setAttribute(Qt::WA_DeleteOnClose, false);
        // show() returns at once, so the loop below handles events until the designer is closed.
        // WaitForMoreEvents lets it sleep between events instead of using the processor all the
        // time.
        designer.show();
        while (designer.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        try {
            // The designer may have added or removed layouts, so the names are read again.
            listLayouts();
        } catch (const AppError& e) {
            LogError::ReportError(e, QString(), Msg::Critical, kTitle);
        }
        // listLayouts dropped the selection, so the former index is set again if it still exists.
        // With index 3 and only three layouts left, 3 < 3 fails and nothing is selected.
        lstLayouts->setCurrentIndex(selected < lstLayouts->count() ? selected : -1);
        return;
    }
    if (!clas) return;
    const auto refuse = [](const char* text) {
        MsgBox(QString::fromLatin1(text), Msg::OKOnly, kTitle);
    };
    if (lstCompanies->currentRow() < 0) return refuse("You must select a Company to print.");
    if (chkDepartment->isChecked() && lstDepartments->currentRow() < 0) return refuse("You must select a Department to print.");
    if (lstJournals->currentIndex() < 0) return refuse("You must select a Journal to print.");
    if (lstLayouts->currentIndex() < 0) return refuse("You must select a Layout to print.");
    // Equal dates pass, which allows a report for one day.
    if (dtStart->date() > dtEnd->date()) return refuse("Start Date must be less than or equal to End Date.");
    clas->CompanyName = selectedText(lstCompanies);
    clas->Company = QString::number(selectedKey(lstCompanies));
    clas->Consolidate = chkConsolidate->isChecked();
    // The default for a report without a single department; it is replaced below only if the box
    // is ticked and consolidation is off.
    clas->Department = QStringLiteral("-1");
    if (!clas->Consolidate && chkDepartment->isChecked()) {
        clas->DepartmentName = selectedText(lstDepartments);
        clas->Department = QString::number(selectedKey(lstDepartments));
    }
    clas->JournalName = lstJournals->currentText();
    clas->layout = lstLayouts->currentText();
    clas->SourceSearch = chkSource->isChecked();
    clas->PrintTotals = chkTotals->isChecked();
    clas->ReportName = txtTitle->text();
    clas->StartDate = dtStart->date();
    clas->EndDate = dtEnd->date();
    // Form_Load or an earlier cancel may have left the flag set, so it is cleared once the choices
    // are complete.
    clas->Cancel = false;
    done(QDialog::Accepted);
}

// Stores the choices for whatever result the dialog closes with, not just after DISPLAY, so
// Form_Load can recall them next time.
void frmJournals::done(int result)
{
    storeChoices(this);
    QDialog::done(result);
}

void frmJournals::reject() { Cmd_Click(2); }
