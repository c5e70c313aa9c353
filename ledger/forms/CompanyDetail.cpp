/*
 * Builds the company form, fills it when editing and saves it. The tag given to a field is also
 * the name under which field() finds it again, so the constructor and save() must agree on these
 * strings. Data goes from m_record to the fields through move_tbl_scr and back through
 * move_scr_tbl, which saveCompany receives inside a callback.
 */
#include "ledger/forms/CompanyDetail.h"
#include "core/forms/Binder.h"
#include "ledger/CompaniesDepartments.h"
#include "ledger/forms/TaggedField.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace CompaniesDepartments;

CompanyDetail::CompanyDetail(QWidget* owner, Mode mode, db::Recordset record)
    : DetailWindow(owner, mode, QStringLiteral("CompanyDetail"), QStringLiteral("Company")), m_record(std::move(record))
{
    resize(472, 313);
    addRow(QStringLiteral("Company Number:"), taggedField(this, QStringLiteral("CompanyNumber"), 3, Tessary::txtNUMERIC));
    addRow(QStringLiteral("Name:"), taggedField(this, QStringLiteral("Name"), 50, Tessary::txtTEXT));
    addRow(QStringLiteral("Street Address:"), taggedField(this, QStringLiteral("StreetAddress"), 50, Tessary::txtTEXT));
    addRow(QStringLiteral("City:"), taggedField(this, QStringLiteral("City"), 50, Tessary::txtTEXT));
    addRow(QStringLiteral("State:"), taggedField(this, QStringLiteral("State"), 2, Tessary::txtTEXT));
    addRow(QStringLiteral("Zip:"), taggedField(this, QStringLiteral("Zip"), 10, Tessary::txtTEXT));
    addRow(QStringLiteral("Federal ID:"), taggedField(this, QStringLiteral("FederalID"), 11, Tessary::txtTEXT));
    addRow(QStringLiteral("State ID:"), taggedField(this, QStringLiteral("StateID"), 11, Tessary::txtTEXT));
    auto* yearEndRow = new QHBoxLayout;
    Tessary* yearEnd = taggedField(this, QStringLiteral("FiscalYearEnd"), 2, Tessary::txtNUMERIC);
    yearEndRow->addWidget(yearEnd);
    yearEndRow->addWidget(new QLabel(QStringLiteral(" 1 to 12"), this));
    addRow(QStringLiteral("Fiscal Year End:"), yearEndRow);
    Tessary* year = taggedField(this, QStringLiteral("CurrentFiscalYear"), 4, Tessary::txtNUMERIC);
    addRow(QStringLiteral("Current Fiscal Year:"), year);

    // An invalid value sends the focus back to its field.
    connect(yearEnd, &Tessary::LostFocus, this, [yearEnd] {
        // The focus is still moving while LostFocus is handled, so setFocus waits for the event
        // loop. With the field as context object, the timer's call is dropped if the field is
        // destroyed first.
        if (!checkFiscalYearEnd(yearEnd->Text())) QTimer::singleShot(0, yearEnd, [yearEnd] { yearEnd->setFocus(); });
    });
    connect(year, &Tessary::LostFocus, this, [year] {
        if (!checkCurrentFiscalYear(year->Text())) QTimer::singleShot(0, year, [year] { year->setFocus(); });
    });

    connect(addButton(QStringLiteral("SAVE")), &QPushButton::clicked, this, &CompanyDetail::save);
    connect(addButton(QStringLiteral("EXIT"), Default | Cancel), &QPushButton::clicked, this, &QWidget::close);

    // Comes after the rows are built, because the transfer fills fields that must already exist.
    if (!adding()) {
        DorvGlobal::move_tbl_scr(m_record, this);
        field(QStringLiteral("CompanyNumber"))->letEnabled(false);     // a company's number never changes
    }
}

// Gives null for a tag without a field; save() dereferences the result, so its tags must match
// those in the constructor.
Tessary* CompanyDetail::field(const QString& tag) const { return findChild<Tessary*>(tag); }

// The initializer fills CompanyFields by position, so its order must follow the struct's members.
// When saveCompany returns false the window stays open with what was typed. On success saved goes
// out before close, so the list is refilled while this window still exists.
void CompanyDetail::save()
{
    const CompanyFields f{field(QStringLiteral("CompanyNumber"))->Text(), field(QStringLiteral("Name"))->Text(),
                          field(QStringLiteral("StreetAddress"))->Text(), field(QStringLiteral("City"))->Text(),
                          field(QStringLiteral("State"))->Text(), field(QStringLiteral("Zip"))->Text(),
                          field(QStringLiteral("FederalID"))->Text(), field(QStringLiteral("StateID"))->Text(),
                          field(QStringLiteral("FiscalYearEnd"))->Text(), field(QStringLiteral("CurrentFiscalYear"))->Text()};
    if (!saveCompany(m_record, adding(), f, [this](db::Recordset& record) { return DorvGlobal::move_scr_tbl(record, this); }))
        return;
    emit saved();
    close();
}
