/*
 * Builds the department form, fills it when editing and saves it through saveDepartment. The
 * company number is shown but cannot be typed: a new department gets it from the company passed
 * in, an existing one from its record. save() reads it from the field in both modes, so it has to
 * be filled before saving.
 */
#include "ledger/forms/DepartmentDetail.h"
#include "core/forms/Binder.h"
#include "ledger/forms/TaggedField.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace CompaniesDepartments;

DepartmentDetail::DepartmentDetail(QWidget* owner, Mode mode, db::Recordset record, const ListLine& company)
    : DetailWindow(owner, mode, QStringLiteral("DepartmentDetail"), QStringLiteral("Department")), m_record(std::move(record))
{
    resize(468, 239);
    // The tags of this form contain spaces, and field() needs them letter for letter: "Department
    // Number", not "DepartmentNumber".
    addRow(QStringLiteral("Department Number:"), taggedField(this, QStringLiteral("Department Number"), 3, Tessary::txtNUMERIC));
    addRow(QStringLiteral("Name:"), taggedField(this, QStringLiteral("Name"), 50, Tessary::txtTEXT));
    addRow(QStringLiteral("Street Address:"), taggedField(this, QStringLiteral("Street Address"), 50, Tessary::txtTEXT));
    addRow(QStringLiteral("City:"), taggedField(this, QStringLiteral("City"), 50, Tessary::txtTEXT));
    addRow(QStringLiteral("State:"), taggedField(this, QStringLiteral("State"), 2, Tessary::txtTEXTcap));
    // Text, not a number: "98101-1234" and leading zeros must survive.
    addRow(QStringLiteral("Zip:"), taggedField(this, QStringLiteral("Zip"), 11, Tessary::txtTEXT));
    auto* companyRow = new QHBoxLayout;
    Tessary* number = taggedField(this, QStringLiteral("Company Number"), 3, Tessary::txtNUMERIC);
    number->letEnabled(false);
    // In both modes the name comes from the company passed in; the number beside it is filled
    // further down.
    auto* companyName = new QLabel(company.name, this);
    companyName->setObjectName(QStringLiteral("lblCompanyName"));
    companyRow->addWidget(number);
    companyRow->addWidget(companyName);
    addRow(QStringLiteral("Company Number:"), companyRow);

    connect(addButton(QStringLiteral("SAVE")), &QPushButton::clicked, this, &DepartmentDetail::save);
    connect(addButton(QStringLiteral("EXIT"), Default | Cancel), &QPushButton::clicked, this, &QWidget::close);

    if (adding()) {
        number->letText(QString::number(company.number));
    } else {
        DorvGlobal::move_tbl_scr(m_record, this);
        // The number is fixed once the department exists; it can be typed when adding.
        field(QStringLiteral("Department Number"))->letEnabled(false);
    }
}

Tessary* DepartmentDetail::field(const QString& tag) const { return findChild<Tessary*>(tag); }

void DepartmentDetail::save()
{
    const DepartmentFields f{field(QStringLiteral("Department Number"))->Text(), field(QStringLiteral("Name"))->Text(),
                             field(QStringLiteral("Street Address"))->Text(), field(QStringLiteral("City"))->Text(),
                             field(QStringLiteral("State"))->Text(), field(QStringLiteral("Zip"))->Text(),
                             field(QStringLiteral("Company Number"))->Text()};
    // A false result leaves the window open with the entries kept; the callback copies the fields
    // into the record when saveDepartment calls it.
    if (!saveDepartment(m_record, adding(), f, [this](db::Recordset& record) { return DorvGlobal::move_scr_tbl(record, this); }))
        return;
    emit saved();
    close();
}
