/*
 * Edits or deletes one staging row in a modal dialog, found by the number held in the window's Tag
 * property. The Tag must be set before the window is shown, since the first show loads the row:
 * the binder fills the fields by their tags, and the account list is filled and positioned
 * separately. SAVE checks the date, reads the row afresh and lets the binder copy the fields back
 * into it. SAVE and DELETE both end in Accepted when they succeed, and database errors are
 * reported with the dialog left open.
 */
#include "ledger/forms/edtTransEditList.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/Binder.h"
#include "core/forms/ListFill.h"
#include "core/forms/rptMaster.h"
#include "core/LedgerDb.h"
#include "ledger/clsTransEditList.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "textentry/Tessary.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Edit Transaction List");

// One entry field of the form, built in table order. The tag serves as both object name and Tag
// property, so field() finds the widget by it and the binder can match it to the record. Zero
// decimals or a false right leave the widget's own setting untouched.
struct FieldSpec {
    const char* tag;
    const char* label;
    Tessary::txtSTYLE style;
    int maxLength;
    int decimals;
    bool right;
};
// A stored description longer than the field is still shown and saved whole (the binder widens
// the field for it); a clerk types at most 50 characters.
const FieldSpec kFields[] = {
    {"CompanyNumber", "Company:", Tessary::txtNUMERIC, 3, 0, true},
    {"DepartmentNumber", "Department:", Tessary::txtNUMERIC, 4, 0, true},
    {"Date", "Date:", Tessary::txtDATE, 10, 0, true},
    {"CheckNumber", "Check#:", Tessary::txtNUMERIC, 6, 0, true},
    {"Journal", "Journal:", Tessary::txtTEXT, TavrelGlobal::JournalWidth, 0, false},
    {"Source", "Source:", Tessary::txtTEXT, 20, 0, false},
    {"Description", "Description:", Tessary::txtTEXT, 50, 0, true},
    {"Amount", "Amount:", Tessary::txtNUMERIC, 11, 2, true},
};
}  // namespace

edtTransEditList::edtTransEditList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("edtTransEditList"));
    setWindowTitle(QStringLiteral("Change/Delete GL Transaction"));
    setModal(true);
    auto* form = new QFormLayout;
    lblIndex = new QLabel(this);
    lblIndex->setObjectName(QStringLiteral("lblIndex"));
    form->addRow(QStringLiteral("Index#:"), lblIndex);
    const QFont font(QStringLiteral("Courier New"), 9);
    for (const FieldSpec& entry : kFields) {
        auto* f = new Tessary(this);
        f->setObjectName(QString::fromLatin1(entry.tag));
        f->setProperty("Tag", QString::fromLatin1(entry.tag));
        f->letSTYLE(entry.style);
        f->letMaxLength(entry.maxLength);
        if (entry.decimals) f->letDecimals(entry.decimals);
        if (entry.right) f->letJustify(Tessary::txtRight);
        f->letFont(font);
        f->letAutoTab(true);
        form->addRow(QString::fromLatin1(entry.label), f);
        // The account list is made inside the loop so that it follows Description both in the form
        // and in Qt's default tab order, which is the order of creation; Amount comes after it.
        if (QLatin1String(entry.tag) == QLatin1String("Description")) {
            lstAccounts = new MultiColumnCombo(this);
            lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
            lstAccounts->setProperty("Tag", TavrelGlobal::FPTag);
            lstAccounts->setColumns({QStringLiteral("Account"), QStringLiteral("Key")});
            form->addRow(QStringLiteral("Account:"), lstAccounts);
        }
    }
    auto* buttons = new QHBoxLayout;
    const char* captions[3] = {"SAVE", "DELETE", "CANCEL"};
    for (int i = 0; i < 3; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them;
        // this turns that off.
        Cmd[size_t(i)]->setAutoDefault(false);
        buttons->addWidget(Cmd[size_t(i)]);
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void edtTransEditList::install()
{
    // Each double-click gets a fresh dialog on the stack, with its Tag set before exec() shows it.
    // The handler returns true whichever way the dialog was closed.
    rptMaster::setDrillDownHandler(rptMaster::DrillDown::StagingRow, [](const QVariant& key) {
        edtTransEditList window;
        window.setProperty("Tag", key.toString());
        window.exec();
        return true;
    });
}

// Null for a tag that names no entry field. The Date lookups in save() rely on the table holding
// that tag.
Tessary* edtTransEditList::field(const QString& tag) const { return findChild<Tessary*>(tag); }

qint64 edtTransEditList::indexNumber() const { return qint64(Vb::Val(property("Tag").toString())); }

void edtTransEditList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again keeps what was typed instead of reading the row a second
    // time.
    if (!m_loaded) Form_Activate();
}

bool edtTransEditList::Form_Activate()
{
    const Proc proc("edtTransEditList_Form_Activate");
    // Set before the read, so a missing row or a failed read is not tried again at the next show.
    m_loaded = true;
    lblIndex->setText(property("Tag").toString());
    try {
        db::Recordset row = TransEditList::stagingRow(TavrelGlobal::ledgerDb(), indexNumber());
        if (row.eof()) return false;
        DorvGlobal::move_tbl_scr(row, this);
        m_formerAccount = row.value(QStringLiteral("AccountNumber"));
        TavrelGlobal::getAccounts(lstAccounts, 0);
        // Clearing the current row first means that a null account key leaves no account chosen,
        // which save() reads as "keep the former key".
        lstAccounts->setCurrentRow(-1);
        if (!m_formerAccount.isNull()) lstAccounts->selectKey(m_formerAccount);
        return true;
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The transaction could not be read. "), Msg::OKOnly, kTitle);
        return false;
    }
}

void edtTransEditList::Cmd_Click(int index)
{
    switch (index) {
    case 0: save(); break;
    case 1: remove(); break;
    // CANCEL, and any other index, closes without writing.
    default: done(QDialog::Rejected); break;
    }
}

void edtTransEditList::save()
{
    const Proc proc("edtTransEditList_Save");
    // An empty or impossible date would leave the row without a month to post into.
    const QString dateText = field(QStringLiteral("Date"))->Text().trimmed();
    if (!Vb::parseDate(dateText).isValid()) {
        MsgBox(QStringLiteral("Please enter a valid date (MM/DD/YYYY)."), Msg::OKOnly, kTitle);
        field(QStringLiteral("Date"))->setFocus();
        return;
    }
    try {
        // Read again rather than kept from loading: the row may have left the edit list while the
        // dialog was open, and then there is nothing to save into.
        db::Recordset row = TransEditList::stagingRow(TavrelGlobal::ledgerDb(), indexNumber());
        if (row.eof()) {
            MsgBox(QStringLiteral("This transaction is no longer in the edit list."), Msg::OKOnly, kTitle);
            done(QDialog::Rejected);
            return;
        }
        // No account chosen keeps the row's former key.
        const QVariant chosen = lstAccounts->currentRow() >= 0 ? lstAccounts->currentKey() : m_formerAccount;
        // The fields reach the row through the callback, while the account key is passed beside
        // it. A false result returns with the dialog open and the typed values still in place.
        if (!TransEditList::saveStagingRow(row, [this](db::Recordset& r) { return DorvGlobal::move_scr_tbl(r, this); }, chosen))
            return;
        done(QDialog::Accepted);
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The transaction could not be saved. "), Msg::OKOnly, kTitle);
    }
}

void edtTransEditList::remove()
{
    const Proc proc("edtTransEditList_Delete");
    // Any answer other than Yes leaves the row and the dialog as they were.
    if (LogError::ErrMsgBox(QStringLiteral("Are you sure you want to delete this transaction?"), Msg::YesNo, kTitle)
        != Msg::Yes)
        return;
    try {
        TransEditList::deleteStagingRow(TavrelGlobal::ledgerDb(), indexNumber());
        done(QDialog::Accepted);
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The transaction could not be deleted. "), Msg::OKOnly, kTitle);
    }
}
