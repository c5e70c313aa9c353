/*
 * Shows one vendor's default distribution lines in an editable grid and writes them back as a
 * whole. The constructor builds the grid and loads the stored lines, open shows the window as
 * application modal, and save gathers the rows for VendorMaster::saveCategories. Choosing a
 * company in a row goes through companyChosen, which rebuilds that row's department list. The
 * vendor number given at construction is kept for the save.
 */
#include "payables/forms/VendorCategories.h"
#include "core/LedgerDb.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "payables/VendorMaster.h"
#include "platform/ui/ListSearch.h"
#include "core/forms/WindowRoom.h"
#include "payables/forms/GridLists.h"
#include "platform/ui/SpreadGrid.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int Page = 30;   // empty rows offered beyond the stored lines

}  // namespace

using GridLists::departments;
using GridLists::items;

VendorCategories::VendorCategories(QWidget* owner, qint32 vendor) : QWidget(owner, Qt::Window), m_vendor(vendor)
{
    setObjectName(QStringLiteral("VendorCategories"));
    setWindowTitle(VendorMaster::CategoriesTitle);
    resize(720, 322);   // 10800 by 4830 twips
    txtVendor = new QLineEdit(this);
    txtVendor->setEnabled(false);
    grdCategories = GridLists::lineGrid(this, QStringLiteral("grdCategories"), Page, items(TavrelGlobal::companyRows(true)));
    GridLists::growOnEntry(grdCategories, Page);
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
    // The grid reports choices from its other drop-downs here too, so the column is checked: a new
    // company alone changes which departments fit.
    connect(grdCategories, &SpreadGrid::comboSelected, this, [this](int row, int col, int) {
        if (col == CompanyCol) companyChosen(row);
    });

    // A failed read is reported and the window still opens, with whatever the grid holds by then.
    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        txtVendor->setText(VendorMaster::vendorName(d, vendor));
        const std::vector<VendorMaster::CategoryLine> lines = VendorMaster::readCategories(d, vendor);
        // The grid is sized before the lines go in, so that each has a row to land on. Rows count
        // from 1, hence the increment ahead of showLine.
        grdCategories->setMaxRows(GridLists::rowsFor(lines.size(), Page));
        int row = 0;
        for (const VendorMaster::CategoryLine& l : lines) {
            ++row;
            GridLists::showLine(grdCategories, row, l.company, l.department, l.account, l.amount, l.journal);
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, VendorMaster::CategoriesTitle);
    }
    const QMargins m = layout->contentsMargins();
    // The width only grows: if the grid needs 760 and the margins are 9 each, max(720, 778) gives
    // 778; a grid needing 600 leaves 720.
    resize(std::max(width(), GridLists::lineGridWidth(grdCategories) + m.left() + m.right()), height());
    WindowRoom::keepSize(this);
}

void VendorCategories::open(const QPoint& topLeft)
{
    // The window deletes itself on close, so callers keep no pointer to it. Modality has to be set
    // before show() to take effect.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    move(topLeft);
    show();
}

void VendorCategories::companyChosen(int row)
{
    const QVariant company = grdCategories->key(row, CompanyCol);
    // Null is tested apart because it would convert to 0, and 0 passes as a company number. An
    // empty cell or a key of -1 leaves the department as it was.
    if (company.isNull() || company.toLongLong() < 0) return;
    const qint32 number = qint32(company.toLongLong());
    grdCategories->setDropDownCell(row, DepartmentCol, departments(number));
    // A department kept from the former company might not belong to the new one, so the first of
    // the new list is chosen; an empty list has none to choose.
    if (!grdCategories->listItems(row, DepartmentCol).isEmpty()) grdCategories->setListIndex(row, DepartmentCol, 0);
}

void VendorCategories::save()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<VendorMaster::CategoryRow> rows;
    // Rows left blank are passed along as well. Company, department and account go as list keys,
    // the amount as a value and the journal as text.
    for (int r = 1; r <= grdCategories->maxRows(); ++r)
        rows.push_back({grdCategories->key(r, CompanyCol), grdCategories->key(r, DepartmentCol), grdCategories->key(r, AccountCol),
                        grdCategories->value(r, AmountCol), grdCategories->text(r, JournalCol)});
    const bool stored = VendorMaster::saveCategories(TavrelGlobal::ledgerDb(), m_vendor, rows);
    QApplication::restoreOverrideCursor();
    // When the save returns false the window stays open with the typed lines still in it.
    if (stored) close();
}
