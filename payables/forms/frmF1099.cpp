/*
 * Asks for the dates, order, detail and vendors of the 1099 report and passes them to the report
 * object in clas. Form_Load presets the dates and recalls the stored choices, Command1_Click
 * handles the three main buttons, and done stores the choices as the dialog ends. The vendor panel
 * on the right is optional, and whether it is open decides if the report gets a list of vendors or
 * an empty one. Entries in that list are the name, a tab and the number, a form shared by
 * AddVendor_Click and Command1_Click.
 */
#include "payables/forms/frmF1099.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "payables/clsF1099.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnList.h"
#include "core/forms/ReportDialogs.h"
#include "platform/ui/DatePicker.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ReportDialogs;

namespace {
const QString kTitle = QStringLiteral("1099 Forms");
}

frmF1099::frmF1099(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmF1099"));
    setWindowTitle(kTitle);
    setModal(true);
    auto* left = new QGridLayout;
    const char* dateLabels[2] = {"Starting Date:", "Ending Date:"};
    for (int i = 0; i < 2; ++i) {
        dtDate[size_t(i)] = new DatePicker(this);
        // Both dates begin as today; Form_Load then sets the range the dialog opens with.
        dtDate[size_t(i)]->setDate(Clock::today());
        // The accessible name is the label without its colon: "Starting Date:" becomes "Starting
        // Date".
        dtDate[size_t(i)]->setAccessibleName(QString::fromLatin1(dateLabels[i]).chopped(1));
        ControlArray::place(dtDate[size_t(i)], QStringLiteral("dtDate"), i);
        left->addWidget(new QLabel(QString::fromLatin1(dateLabels[i]), this), i, 0);
        left->addWidget(dtDate[size_t(i)], i, 1);
    }
    auto* order = new QGroupBox(QStringLiteral("Report Order"), this);
    auto* orderLayout = new QVBoxLayout(order);
    const char* orderCaptions[2] = {"By Vendor", "By Company"};
    for (int i = 0; i < 2; ++i) {
        optOrder[size_t(i)] = new QRadioButton(QString::fromLatin1(orderCaptions[i]), order);
        ControlArray::place(optOrder[size_t(i)], QStringLiteral("optOrder"), i);
        orderLayout->addWidget(optOrder[size_t(i)]);
    }
    optOrder[0]->setChecked(true);
    left->addWidget(order, 2, 0, 1, 2);
    chkDetail = checkBox(this, "chkDetail", "Print Detail");
    chkAddress = checkBox(this, "chkAddress", "Print Vendor Address");
    left->addWidget(chkDetail, 3, 0, 1, 2);
    left->addWidget(chkAddress, 4, 0, 1, 2);
    auto* buttons = buttonRow(this, Command1, {"DISPLAY", "VENDORS >>", "EXIT"}, [this](int i) { Command1_Click(i); },
                              "Command1");
    left->addLayout(buttons, 5, 0, 1, 2);

    m_panel = new QWidget(this);
    auto* panel = new QGridLayout(m_panel);
    panel->addWidget(new QLabel(QStringLiteral("INDIVIDUAL VENDORS"), m_panel), 0, 0, 1, 3, Qt::AlignHCenter);
    panel->addWidget(new QLabel(QStringLiteral("Vendor:"), m_panel), 1, 0);
    lstVendors = new MultiColumnList(m_panel);
    lstVendors->setObjectName(QStringLiteral("lstVendors"));
    lstVendors->setProperty("Tag", TavrelGlobal::FPTag);
    lstVendors->setColumns({QStringLiteral("Vendor"), QStringLiteral("Number")});
    panel->addWidget(lstVendors, 1, 1, 1, 2);
    cmdAdd = new QPushButton(QStringLiteral("ADD"), m_panel);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdRemove = new QPushButton(QStringLiteral("REMOVE"), m_panel);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdClear = new QPushButton(QStringLiteral("CLEAR"), m_panel);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    panel->addWidget(cmdAdd, 2, 0);
    panel->addWidget(cmdRemove, 2, 1);
    panel->addWidget(cmdClear, 2, 2);
    lstVendPrint = new QListWidget(m_panel);
    lstVendPrint->setObjectName(QStringLiteral("lstVendPrint"));
    panel->addWidget(lstVendPrint, 3, 0, 1, 3);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddVendor_Click(); });
    connect(lstVendors, &MultiColumnList::rowActivated, this, [this] { AddVendor_Click(); });   // a double-click is ADD
    connect(cmdRemove, &QPushButton::clicked, this, [this] { Remove_Click(); });

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_panel);
    // Hidden explicitly, which is the state that wide() reads.
    m_panel->setVisible(false);
}

// The template arguments pair this dialog with the report class whose fields Command1_Click fills
// in.
void frmF1099::install() { ReportDialogs::install<frmF1099, clsF1099>(); }

void frmF1099::Form_Load()
{
    const Proc proc("frmF1099_Form_Load");
    const QDate today = Clock::today();
    // The range presets to the year so far: on 10 May it runs from 1 January to 10 May.
    dtDate[0]->setDate(QDate(today.year(), 1, 1));
    dtDate[1]->setDate(today);
    try {
        TavrelGlobal::GetVendors(this);
        // Saved dates replace the preset ones only when there are any.
        const QDate start = dtDate[0]->date(), end = dtDate[1]->date();
        TavrelGlobal::RecallForm(this);
        // If both dates stand at today after the recall, the preset range is put back. On 10 May,
        // a recall that leaves 10 May twice ends as 1 January to 10 May, while one that brings 1
        // March to 31 March is kept.
        if (dtDate[0]->date() == today && dtDate[1]->date() == today) {
            dtDate[0]->setDate(start);
            dtDate[1]->setDate(end);
        }
    } catch (...) {
        // A failure is reported and loading goes on, so the dialog still gets a report order, its
        // size and its place.
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    // The recall may leave neither button checked. Command1_Click would then read the order as By
    // Company, since it tests the first button alone.
    if (!optOrder[0]->isChecked() && !optOrder[1]->isChecked()) optOrder[0]->setChecked(true);
    adjustSize();
    centre(this);
}

// Asks isHidden() and not isVisible(), because a panel counts as not visible while the dialog
// itself is not on screen, even when it is open.
bool frmF1099::wide() const { return !m_panel->isHidden(); }

void frmF1099::Command1_Click(int index)
{
    const Proc proc("frmF1099_Command1_Click");
    if (index == 2) {
        cancelReport(this, clas);
        return;
    }
    if (index == 1) {
        const bool open = !wide();
        m_panel->setVisible(open);
        Command1[1]->setText(open ? QStringLiteral("<< VENDORS") : QStringLiteral("VENDORS >>"));
        // Enter follows the panel: with it open, Enter adds the chosen vendor; with it closed,
        // Enter displays the report.
        Command1[0]->setDefault(!open);
        cmdAdd->setDefault(open);
        (open ? static_cast<QWidget*>(lstVendors) : dtDate[0])->setFocus();
        adjustSize();
        return;
    }
    // Without a report object there is nothing to fill in, and DISPLAY leaves the dialog as it is.
    if (!clas) return;
    clas->StartDate = dtDate[0]->date();
    clas->EndDate = dtDate[1]->date();
    clas->Detail = chkDetail->isChecked();
    clas->Address = chkAddress->isChecked();
    clas->Order = optOrder[0]->isChecked() ? 0 : 1;
    // Cleared first, so names from an earlier press do not pile up. With the panel closed the list
    // stays empty, even if vendors were added before it was closed.
    clas->Vendors.clear();
    if (wide()) {
        // An open panel with nothing in it is refused and the dialog stays up, so an empty list
        // reaches the report only when the panel is closed.
        if (lstVendPrint->count() == 0) {
            MsgBox(QStringLiteral("There are no vendors in the print list."), Msg::OKOnly, kTitle);
            return;
        }
        for (int row = 0; row < lstVendPrint->count(); ++row) {
            const QString entry = lstVendPrint->item(row)->text();
            const int tab = entry.indexOf(QLatin1Char('\t'));
            // Trims the name and keeps what follows the first tab: "Acme  ", a tab and "12" become
            // "Acme", a tab and "12". An entry without a tab is trimmed whole.
            clas->Vendors << (tab < 0 ? entry.trimmed() : entry.left(tab).trimmed() + QLatin1Char('\t') + entry.mid(tab + 1));
        }
    }
    done(QDialog::Accepted);
}

void frmF1099::AddVendor_Click()
{
    const int row = lstVendors->currentRow();
    if (row < 0) return;
    // The tab parts name and number for Command1_Click, which splits at the first one.
    lstVendPrint->addItem(lstVendors->text(row, 0) + QLatin1Char('\t') + lstVendors->text(row, 1));
}

void frmF1099::Remove_Click()
{
    const int row = lstVendPrint->currentRow();
    // A list can have a current row that is not selected, so both are checked before anything is
    // removed.
    if (row < 0 || !lstVendPrint->item(row)->isSelected()) {
        MessageHost::current().beep();
        MsgBox(QStringLiteral("You must select a Vendor from the list."), Msg::OKOnly, kTitle);
        return;
    }
    // takeItem() gives up ownership of the item, so it has to be deleted here.
    delete lstVendPrint->takeItem(row);
}

void frmF1099::done(int result)
{
    // Stored before the base class ends the dialog, and for any result, so the choices are kept
    // whether or not the report was accepted.
    storeChoices(this);
    QDialog::done(result);
}

// Esc and the close box leave as EXIT does.
void frmF1099::reject() { Command1_Click(2); }
