/*
 * Collects the company, department, check range and date range of the check register and hands
 * them to the report object in clas. Form_Load() fills the fields either from that object or, when
 * it holds no company, from the remembered choices. Cmd_Click() copies the fields into the object
 * on DISPLAY, and done() keeps the dates and choices for the next time. A department of 0 in the
 * object means that none is selected.
 */
#include "checks/forms/frmCheckRegister.h"
#include "checks/clsCheckRegister.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "core/forms/ReportDialogs.h"
#include "textentry/Tessary.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ReportDialogs;

namespace {
const QString kTitle = QStringLiteral("Check Register");
// The dates are kept as text in this form, and Form_Load() reads them back through Vb::parseDate,
// so a new format must still be readable there.
const QString kDateFormat = QStringLiteral("mm/dd/yyyy");

Tessary* checkField(QWidget* parent, const char* name, const char* text)
{
    auto* field = new Tessary(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->letSTYLE(Tessary::txtNUMERIC);
    field->letMaxLength(6);      // check numbers run to six digits
    field->letText(QString::fromLatin1(text));
    return field;
}
}  // namespace

frmCheckRegister::frmCheckRegister(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckRegister"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    txtStartCheck = checkField(this, "txtStartCheck", "00000");
    txtEndCheck = checkField(this, "txtEndCheck", "999999");
    dtStart = datePicker(this, "dtStart");
    dtEnd = datePicker(this, "dtEnd");
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Company:"), this), 0, 0);
    grid->addWidget(lstCompanies, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Department:"), this), 1, 0);
    grid->addWidget(lstDepartments, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Starting Check:"), this), 2, 0);
    grid->addWidget(txtStartCheck, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ending Check:"), this), 2, 2);
    grid->addWidget(txtEndCheck, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Starting Date:"), this), 3, 0);
    grid->addWidget(dtStart, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ending Date:"), this), 3, 2);
    grid->addWidget(dtEnd, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("To print all departments for a company, leave Department un-selected."), this),
                    4, 0, 1, 4);
    grid->addLayout(buttons, 5, 0, 1, 4);
    setFixedSize(sizeHint());
    // The activated signal comes only from a pick by the user. Form_Load() selects its row in
    // code, which does not run this handler, so it loads the departments itself.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
}

void frmCheckRegister::install() { ReportDialogs::install<frmCheckRegister, clsCheckRegister>(); }

void frmCheckRegister::Form_Load()
{
    const Proc proc("frmCheckRegister_Form_Load");
    // Reads the two kept dates; one that is missing or unreadable falls back by itself. With
    // nothing kept, opening on March 10, 2026 gives 03/01/2026 to 03/10/2026.
    const auto showDates = [this] {
        const QDate today = Clock::today();
        const auto setting = [](const char* key, const QDate& fallback) {
            const QDate d = Vb::parseDate(Settings::GetSetting(QStringLiteral("Tavrel"), QStringLiteral("Dates"), QString::fromLatin1(key)));
            return d.isValid() ? d : fallback;
        };
        dtStart->setDate(setting("CheckRegStart", QDate(today.year(), today.month(), 1)));
        dtEnd->setDate(setting("CheckRegEnd", today));
    };
    try {
        centre(this);
        TavrelGlobal::GetCompanies(this);
    } catch (...) {
        // The dialog opens past what fails, as it always has; the failure goes to the log.
        LogError::LogCaught(QStringLiteral("The report choices could not be loaded."));
    }
    // A company already in the report object means its choices were set before, so they are shown
    // again further down in place of the remembered ones.
    if (!clas || clas->Company <= 0) {
        try {
            // Recalled before showDates() runs, so the dates from the settings have the last word
            // over anything recalled into the date fields.
            TavrelGlobal::RecallForm(this);
            // The two dates are kept by both buttons as the "Dates" settings; nothing saved
            // yet leaves the check fields at their first texts.
            showDates();
            if (txtStartCheck->text().isEmpty()) txtStartCheck->setText(QStringLiteral("00000"));
            if (txtEndCheck->text().isEmpty()) txtEndCheck->setText(QStringLiteral("999999"));
        } catch (...) {
            LogError::LogCaught(QStringLiteral("The report choices could not be loaded."));
        }
        return;
    }
    try {
        // A company that is not in the list gives a negative row: nothing is selected and no
        // departments are loaded.
        const int company = rowOfKey(lstCompanies, clas->Company);
        lstCompanies->setCurrentRow(company);
        if (company >= 0) {
            TavrelGlobal::GetDepartments(this, clas->Company);
            // Department 0 leaves the list un-selected, which is how the dialog asks for all
            // departments.
            if (clas->Department > 0) lstDepartments->setCurrentRow(rowOfKey(lstDepartments, clas->Department));
        }
        txtStartCheck->setText(QString::number(clas->StartCheck));
        txtEndCheck->setText(QString::number(clas->EndCheck));
        dtStart->setDate(clas->StartDate);
        dtEnd->setDate(clas->EndDate);
    } catch (...) {
        LogError::LogCaught(QStringLiteral("The report choices could not be loaded."));
    }
}

void frmCheckRegister::lstCompanies_Click()
{
    const int row = lstCompanies->currentRow();
    if (row < 0) return;
    // Column 1 of the list holds the key and column 0 the name; Cmd_Click() reads both columns in
    // the same way.
    TavrelGlobal::GetDepartments(this, qint32(lstCompanies->text(row, 1).toLongLong()));
    lstDepartments->setCurrentRow(0);
}

void frmCheckRegister::Cmd_Click(int index)
{
    const Proc proc("frmCheckRegister_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    // Without a report object there is nothing to write the choices into, so DISPLAY does nothing
    // and the dialog stays open.
    if (!clas) return;
    const int company = lstCompanies->currentRow();
    if (company < 0) {
        LogError::ErrMsgBox(QStringLiteral("You must select a company to print."), Msg::OKOnly, kTitle);
        return;
    }
    clas->Company = qint32(lstCompanies->text(company, 1).toLongLong());
    clas->CompanyName = lstCompanies->text(company, 0);
    const int department = lstDepartments->currentRow();
    // No selected row becomes department 0 with an empty name, and Form_Load() turns that back
    // into an un-selected list.
    clas->Department = department < 0 ? 0 : qint32(lstDepartments->text(department, 1).toLongLong());
    clas->DepartmentName = department < 0 ? QString() : lstDepartments->text(department, 0);
    clas->StartCheck = qint32(Vb::Val(txtStartCheck->text()));
    clas->EndCheck = qint32(Vb::Val(txtEndCheck->text()));
    // An ending check left empty or at 0 becomes the highest six-digit number. Starting at 500
    // with an empty end thus gives 500 to 999999, not a range that ends below its start.
    if (clas->EndCheck == 0) clas->EndCheck = 999999;
    clas->StartDate = dtStart->date();
    clas->EndDate = dtEnd->date();
    done(QDialog::Accepted);
}

// QDialog's accept() and reject() both end here, so the dates and choices are kept however the
// user leaves the dialog. They are stored before the base class closes it.
void frmCheckRegister::done(int result)
{
    try {
        Settings::SaveSetting(QStringLiteral("Tavrel"), QStringLiteral("Dates"), QStringLiteral("CheckRegStart"),
                    Vb::Format(dtStart->date(), kDateFormat));
        Settings::SaveSetting(QStringLiteral("Tavrel"), QStringLiteral("Dates"), QStringLiteral("CheckRegEnd"),
                    Vb::Format(dtEnd->date(), kDateFormat));
    } catch (...) {
        // Dates that cannot be kept are only logged; the dialog still goes on to store its choices
        // and close with the given result.
        LogError::LogCaught(QStringLiteral("The report dates could not be kept."));
    }
    storeChoices(this);
    QDialog::done(result);
}
