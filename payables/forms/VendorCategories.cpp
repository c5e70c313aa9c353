#include "payables/forms/VendorCategories.h"
#include "core/LedgerDb.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "payables/VendorMaster.h"
#include "platform/ui/ListSearch.h"
#include "platform/ui/SpreadGrid.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int Rows = 30;

QList<SpreadGrid::ListItem> items(const QList<TavrelGlobal::ListRow>& rows)
{
    QList<SpreadGrid::ListItem> out;
    for (const TavrelGlobal::ListRow& r : rows) out.append({r.text.trimmed(), r.key});
    return out;
}

void choose(SpreadGrid* grid, int row, int col, const QVariant& key)
{
    const QList<SpreadGrid::ListItem> list = grid->listItems(row, col);
    for (int i = 0; i < list.size(); ++i)
        if (listsearch::sameKey(list[i].key, key)) grid->setListIndex(row, col, i);
}

}  // namespace

VendorCategories::VendorCategories(QWidget* owner, qint32 vendor) : QWidget(owner, Qt::Window), m_vendor(vendor)
{
    setObjectName(QStringLiteral("VendorCategories"));
    setWindowTitle(VendorMaster::CategoriesTitle);
    resize(720, 322);   // 10800 by 4830 twips
    txtVendor = new QLineEdit(this);
    txtVendor->setEnabled(false);
    grdCategories = new SpreadGrid(this);
    grdCategories->setObjectName(QStringLiteral("grdCategories"));
    grdCategories->setMaxCols(5);
    grdCategories->setMaxRows(Rows);
    const char* headings[] = {"Company", "Department", "Account", "Amount", "Journal"};
    for (int c = 1; c <= 5; ++c) grdCategories->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    grdCategories->setColumnWidth(0, 200);
    grdCategories->setDropDownCell(SpreadGrid::AllRows, CompanyCol, items(TavrelGlobal::companyRows(true)));
    grdCategories->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, {});
    QList<SpreadGrid::ListItem> accounts;
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::accountRows(true, -1).rows) accounts.append({r.text.trimmed(), r.key});
    grdCategories->setDropDownCell(SpreadGrid::AllRows, AccountCol, accounts);
    grdCategories->setNumberCell(SpreadGrid::AllRows, AmountCol, 2);
    QList<SpreadGrid::ListItem> journals;
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::journalRows(false)) journals.append({r.text, r.text});
    grdCategories->setDropDownCell(SpreadGrid::AllRows, JournalCol, journals);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("SAVE"), this);
    save->setObjectName(QStringLiteral("Cmd_0"));
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Cmd_1"));
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtVendor);
    layout->addWidget(grdCategories, 1);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &VendorCategories::save);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(grdCategories, &SpreadGrid::comboSelected, this, [this](int row, int col, int) {
        if (col == CompanyCol) companyChosen(row);
    });

    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        txtVendor->setText(d.scalar(QStringLiteral("SELECT VendorName FROM Vendors WHERE VendorNumber = ?"), {vendor}).toString());
        int row = 0;
        for (const VendorMaster::CategoryLine& l : VendorMaster::readCategories(d, vendor)) {
            if (++row > Rows) break;
            choose(grdCategories, row, CompanyCol, qint64(l.company));
            grdCategories->setDropDownCell(row, DepartmentCol, items(TavrelGlobal::departmentRows(true, l.company)));
            choose(grdCategories, row, DepartmentCol, qint64(l.department));
            choose(grdCategories, row, AccountCol, qint64(l.account));
            grdCategories->setValue(row, AmountCol, QVariant::fromValue(l.amount));
            if (!l.journal.trimmed().isEmpty()) grdCategories->setText(row, JournalCol, l.journal.trimmed());
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, VendorMaster::CategoriesTitle);
    }
}

void VendorCategories::open(const QPoint& topLeft)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    move(topLeft);
    show();
}

void VendorCategories::companyChosen(int row)
{
    const QVariant company = grdCategories->key(row, CompanyCol);
    if (company.isNull() || company.toLongLong() < 0) return;
    const qint32 number = qint32(company.toLongLong());
    grdCategories->setDropDownCell(row, DepartmentCol,
                                   number == 0 ? QList<SpreadGrid::ListItem>{} : items(TavrelGlobal::departmentRows(true, number)));
    if (!grdCategories->listItems(row, DepartmentCol).isEmpty()) grdCategories->setListIndex(row, DepartmentCol, 0);
}

void VendorCategories::save()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<VendorMaster::CategoryRow> rows;
    for (int r = 1; r <= grdCategories->maxRows(); ++r)
        rows.push_back({grdCategories->key(r, CompanyCol), grdCategories->key(r, DepartmentCol), grdCategories->key(r, AccountCol),
                        grdCategories->value(r, AmountCol), grdCategories->text(r, JournalCol)});
    const bool stored = VendorMaster::saveCategories(TavrelGlobal::ledgerDb(), m_vendor, rows);
    QApplication::restoreOverrideCursor();
    if (stored) close();
}
