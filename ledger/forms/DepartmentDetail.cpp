#include "ledger/forms/DepartmentDetail.h"
#include "core/TavrelGlobal.h"
#include "core/forms/Binder.h"
#include "ledger/CompaniesDepartments.h"
#include "ledger/LedgerGlobals.h"
#include "ledger/forms/CompanyDepartment.h"
#include "textentry/Tessary.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

using namespace CompaniesDepartments;

DepartmentDetail::DepartmentDetail(CompanyDepartment* owner)
    : QWidget(nullptr, Qt::Window), m_owner(owner), m_addMode(TavrelGlobal::gAddMode)
{
    setObjectName(QStringLiteral("DepartmentDetail"));
    setWindowTitle(QStringLiteral("Department"));
    resize(468, 239);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Department Number:"), addField(QStringLiteral("Department Number"), 3, Tessary::txtNUMERIC));
    form->addRow(QStringLiteral("Name:"), addField(QStringLiteral("Name"), 50, Tessary::txtTEXT));
    form->addRow(QStringLiteral("Street Address:"), addField(QStringLiteral("Street Address"), 50, Tessary::txtTEXT));
    form->addRow(QStringLiteral("City:"), addField(QStringLiteral("City"), 50, Tessary::txtTEXT));
    form->addRow(QStringLiteral("State:"), addField(QStringLiteral("State"), 2, Tessary::txtTEXTcap));
    // Text, not a number: "98101-1234" and leading zeros must survive.
    form->addRow(QStringLiteral("Zip:"), addField(QStringLiteral("Zip"), 11, Tessary::txtTEXT));
    auto* companyRow = new QHBoxLayout;
    Tessary* company = addField(QStringLiteral("Company Number"), 3, Tessary::txtNUMERIC);
    company->letEnabled(false);
    auto* companyName = new QLabel(TavrelGlobal::gCompanyRs.eof() ? QString() : TavrelGlobal::gCompanyRs.text(QStringLiteral("Name")), this);
    companyName->setObjectName(QStringLiteral("lblCompanyName"));
    companyRow->addWidget(company);
    companyRow->addWidget(companyName);
    form->addRow(QStringLiteral("Company Number:"), companyRow);

    auto* save = new QPushButton(QStringLiteral("SAVE"), this);
    save->setObjectName(QStringLiteral("Cmd_0"));
    save->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Cmd_1"));
    connect(save, &QPushButton::clicked, this, &DepartmentDetail::save);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    form->addRow(buttons);

    if (m_addMode) {
        if (!TavrelGlobal::gCompanyRs.eof())
            company->letText(QString::number(TavrelGlobal::gCompanyRs.integer(QStringLiteral("CompanyNumber"))));
    } else {
        DorvGlobal::move_tbl_scr(TavrelGlobal::gDepartmentRs, this);
        field(QStringLiteral("Department Number"))->letEnabled(false);
    }
}

Tessary* DepartmentDetail::addField(const QString& tag, int maxLength, int style)
{
    auto* f = new Tessary(this);
    f->setObjectName(tag);
    f->setProperty("Tag", tag);
    f->letMaxLength(maxLength);
    f->letSTYLE(Tessary::txtSTYLE(style));
    return f;
}

Tessary* DepartmentDetail::field(const QString& tag) const { return findChild<Tessary*>(tag); }

void DepartmentDetail::save()
{
    const DepartmentFields f{field(QStringLiteral("Department Number"))->Text(), field(QStringLiteral("Name"))->Text(),
                             field(QStringLiteral("Street Address"))->Text(), field(QStringLiteral("City"))->Text(),
                             field(QStringLiteral("State"))->Text(), field(QStringLiteral("Zip"))->Text(),
                             field(QStringLiteral("Company Number"))->Text()};
    if (!saveDepartment(TavrelGlobal::gDepartmentRs, m_addMode, f,
                        [this](db::Recordset& record) { return DorvGlobal::move_scr_tbl(record, this); }))
        return;
    m_owner->fillDepartments(qint32(f.CompanyNumber.trimmed().toInt()));
    close();
}
