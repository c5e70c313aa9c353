#include "ledger/forms/CompanyDetail.h"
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
#include <QTimer>

using namespace CompaniesDepartments;

CompanyDetail::CompanyDetail(CompanyDepartment* owner)
    : QWidget(nullptr, Qt::Window), m_owner(owner), m_addMode(TavrelGlobal::gAddMode)
{
    setObjectName(QStringLiteral("CompanyDetail"));
    setWindowTitle(QStringLiteral("Company"));
    resize(472, 313);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Company Number:"), addField(QStringLiteral("CompanyNumber"), 3, Tessary::txtNUMERIC));
    form->addRow(QStringLiteral("Name:"), addField(QStringLiteral("Name"), 50, Tessary::txtTEXT));
    form->addRow(QStringLiteral("Street Address:"), addField(QStringLiteral("StreetAddress"), 50, Tessary::txtTEXT));
    form->addRow(QStringLiteral("City:"), addField(QStringLiteral("City"), 50, Tessary::txtTEXT));
    form->addRow(QStringLiteral("State:"), addField(QStringLiteral("State"), 2, Tessary::txtTEXT));
    form->addRow(QStringLiteral("Zip:"), addField(QStringLiteral("Zip"), 10, Tessary::txtTEXT));
    form->addRow(QStringLiteral("Federal ID:"), addField(QStringLiteral("FederalID"), 11, Tessary::txtTEXT));
    form->addRow(QStringLiteral("State ID:"), addField(QStringLiteral("StateID"), 11, Tessary::txtTEXT));
    auto* yearEndRow = new QHBoxLayout;
    Tessary* yearEnd = addField(QStringLiteral("FiscalYearEnd"), 2, Tessary::txtNUMERIC);
    yearEndRow->addWidget(yearEnd);
    yearEndRow->addWidget(new QLabel(QStringLiteral(" 1 to 12"), this));
    form->addRow(QStringLiteral("Fiscal Year End:"), yearEndRow);
    Tessary* year = addField(QStringLiteral("CurrentFiscalYear"), 4, Tessary::txtNUMERIC);
    form->addRow(QStringLiteral("Current Fiscal Year:"), year);

    // An invalid value sends the focus back to its field.
    connect(yearEnd, &Tessary::LostFocus, this, [yearEnd] {
        if (!checkFiscalYearEnd(yearEnd->Text())) QTimer::singleShot(0, yearEnd, [yearEnd] { yearEnd->setFocus(); });
    });
    connect(year, &Tessary::LostFocus, this, [year] {
        if (!checkCurrentFiscalYear(year->Text())) QTimer::singleShot(0, year, [year] { year->setFocus(); });
    });

    auto* save = new QPushButton(QStringLiteral("SAVE"), this);
    save->setObjectName(QStringLiteral("Cmd_0"));
    save->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Cmd_1"));
    connect(save, &QPushButton::clicked, this, &CompanyDetail::save);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    form->addRow(buttons);

    if (!m_addMode) {
        DorvGlobal::move_tbl_scr(TavrelGlobal::gCompanyRs, this);
        field(QStringLiteral("CompanyNumber"))->letEnabled(false);     // a company's number never changes
    }
}

Tessary* CompanyDetail::addField(const QString& tag, int maxLength, int style)
{
    auto* f = new Tessary(this);
    f->setObjectName(tag);
    f->setProperty("Tag", tag);
    f->letMaxLength(maxLength);
    f->letSTYLE(Tessary::txtSTYLE(style));
    return f;
}

Tessary* CompanyDetail::field(const QString& tag) const { return findChild<Tessary*>(tag); }

void CompanyDetail::save()
{
    const CompanyFields f{field(QStringLiteral("CompanyNumber"))->Text(), field(QStringLiteral("Name"))->Text(),
                          field(QStringLiteral("StreetAddress"))->Text(), field(QStringLiteral("City"))->Text(),
                          field(QStringLiteral("State"))->Text(), field(QStringLiteral("Zip"))->Text(),
                          field(QStringLiteral("FederalID"))->Text(), field(QStringLiteral("StateID"))->Text(),
                          field(QStringLiteral("FiscalYearEnd"))->Text(), field(QStringLiteral("CurrentFiscalYear"))->Text()};
    if (!saveCompany(TavrelGlobal::gCompanyRs, m_addMode, f, [this](db::Recordset& record) { return DorvGlobal::move_scr_tbl(record, this); }))
        return;
    // Shown at once, so a new company does not look unsaved.
    m_owner->fillCompanies();
    close();
}
