/*
 * Lets the user pick two accounts for each payroll column, a date range and the year-to-date
 * option, then passes them on to the report. Form_Load turns the keys kept in PRaccounts into
 * chosen rows, and Cmd_Click turns the rows back into keys; both index lstAccounts and the key
 * array by the same slot number. The report object in clas must be set before DISPLAY, which does
 * nothing without it. Esc takes the same path as CANCEL.
 */
#include "reports/forms/frmPayrollReport.h"
#include "core/LedgerDb.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/VbRuntime.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsPayrollReport.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace ReportDialogs;

namespace {
// One caption for each pair of slots: slots 4 and 5 both belong to kLabels[2], "Medicare".
const char* const kLabels[9] = {"Salary",   "Social Sec", "Medicare",    "Fed Tax",  "State Tax",
                                "City Tax", "Dis/u/i",    "Yonkers Tax", "Telephone"};
}

frmPayrollReport::frmPayrollReport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPayrollReport"));
    setWindowTitle(QStringLiteral("Payroll Report"));
    setModal(true);
    dtStart = datePicker(this, "dtStart", "Start Date");
    dtEnd = datePicker(this, "dtEnd", "End Date");
    chkYTD = checkBox(this, "chkYTD", "Show Year-To-Date");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Starting Date:"), this), 0, 0);
    grid->addWidget(dtStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ending Date:"), this), 0, 2);
    grid->addWidget(dtEnd, 0, 3);
    for (int slot = 0; slot < PRaccounts::SlotCount; ++slot) {
        auto* list = fpCombo(this, "lstAccounts");
        ControlArray::place(list, QStringLiteral("lstAccounts"), slot);
        list->setMinimumWidth(260);
        lstAccounts[size_t(slot)] = list;
        // Two slots share a row: slots 0 and 1 land on row 1, slots 16 and 17 on row 9, which
        // leaves row 10 for the check box. The odd slot spans two columns and gets no label.
        const int row = 1 + slot / 2;
        if (slot % 2 == 0) grid->addWidget(new QLabel(QString::fromLatin1(kLabels[slot / 2]), this), row, 0);
        grid->addWidget(list, row, slot % 2 == 0 ? 1 : 2, 1, slot % 2 == 0 ? 1 : 2);
    }
    grid->addWidget(chkYTD, 10, 1);
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL"}, [this](int i) { Cmd_Click(i); });
    grid->addLayout(buttons, 11, 0, 1, 4);
}

void frmPayrollReport::install() { ReportDialogs::install<frmPayrollReport, clsPayrollReport>(); }

void frmPayrollReport::Form_Load()
{
    const Proc proc("frmPayrollReport_Form_Load");
    centre(this);
    const QDate today = Clock::today();
    // First day of the current quarter. The integer division drops the remainder: August gives (8
    // - 1) / 3 * 3 + 1 = 7, so 1 July.
    dtStart->setDate(QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1));
    dtEnd->setDate(today);
    try {
        // The blank first row lets the user empty a slot again; Cmd_Click trims its nine spaces
        // and stores -1.
        QList<TavrelGlobal::ListRow> rows{{Vb::Space(9), QVariant()}};
        rows += TavrelGlobal::accountRows(true).rows;
        for (MultiColumnCombo* list : lstAccounts) TavrelGlobal::fillList(list, rows);
        // With no table there are no keys to show, so it is created and the load ends before
        // RecallForm.
        if (!TavrelGlobal::ledgerDb().tableExists(QStringLiteral("PRaccounts"))) {
            PRaccounts::ensureTable();
            return;
        }
        const PRaccounts::Slots keys = PRaccounts::read();
        for (int slot = 0; slot < PRaccounts::SlotCount; ++slot) {
            MultiColumnCombo* list = lstAccounts[size_t(slot)];
            const qint64 key = keys[size_t(slot)];
            // A negative key marks an unused slot and leaves the list without a chosen row.
            list->setCurrentRow(key < 0 ? -1 : rowOfKey(list, key));
        }
        TavrelGlobal::RecallForm(this);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, QStringLiteral("frmPayrollReport"));
    }
}

void frmPayrollReport::Cmd_Click(int index)
{
    const Proc proc("frmPayrollReport_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    if (!clas) return;
    PRaccounts::Slots keys;
    for (int slot = 0; slot < PRaccounts::SlotCount; ++slot) {
        const MultiColumnCombo* list = lstAccounts[size_t(slot)];
        keys[size_t(slot)] = Vb::Trim(selectedText(list)).isEmpty() ? -1 : selectedKey(list);
    }
    // The table must exist before the keys are written to it.
    PRaccounts::ensureTable();
    PRaccounts::write(keys);
    clas->StartDate = dtStart->date();
    clas->EndDate = dtEnd->date();
    clas->YTD = chkYTD->isChecked();
    done(QDialog::Accepted);
}

void frmPayrollReport::done(int result)
{
    // Stored whatever the result is, while the dialog is still open.
    storeChoices(this);
    QDialog::done(result);
}

// Esc cancels the report.
void frmPayrollReport::reject() { Cmd_Click(1); }
