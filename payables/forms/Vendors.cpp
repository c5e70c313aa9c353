/*
 * Lists the vendors and sends each command on the chosen one to the right place. Buttons, context
 * menu and row activation all go through Cmd_Click, so a command behaves alike however it is
 * started. Edit and add first put a record in gVendorDetailRs and then build a VendorDetail, which
 * takes it from there; that order must hold. A saved detail window or a successful delete leads
 * back to fillVendors.
 */
#include "payables/forms/Vendors.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "payables/InvoiceBook.h"
#include "payables/VendorMaster.h"
#include "payables/forms/VendorCategories.h"
#include "payables/forms/VendorDetail.h"
#include "platform/ui/MultiColumnList.h"
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace VendorMaster;
using TavrelGlobal::gVendorDetailRs;

Vendors::Vendors(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Vendors"));
    setWindowTitle(QStringLiteral("Vendor List"));
    resize(415, 218);   // 6225 by 3270 twips
    lstVendors = new MultiColumnList(this);
    lstVendors->setObjectName(QStringLiteral("lstVendors"));
    lstVendors->setProperty("Tag", TavrelGlobal::FPTag);
    lstVendors->setColumns({QStringLiteral("Vendor"), QStringLiteral("Number")});
    lstVendors->setColumnWidth(0, 300);
    lstVendors->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"EDIT", "ADD", "DELETE", "Categories", "EXIT"};
    // The position of a caption is also the index given to Cmd_Click, so the two must be reordered
    // together.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        if (i == 0) b->setDefault(true);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstVendors, 1);
    layout->addLayout(buttons);
    connect(lstVendors, &MultiColumnList::rowActivated, this, [this] { Cmd_Click(0); });
    connect(lstVendors, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        const char* items[] = {"Add", "Edit", "Delete", "Categories"};
        // The menu has its own order, and this table maps it to the button indexes: its first
        // entry, Add, is command 1, and Edit is 0.
        const int command[] = {1, 0, 2, 3};
        for (int i = 0; i < 4; ++i)
            connect(menu.addAction(QString::fromLatin1(items[i])), &QAction::triggered, this, [this, c = command[i]] { Cmd_Click(c); });
        // exec() returns once the menu has closed, so a menu on the stack lives long enough.
        menu.exec(lstVendors->viewport()->mapToGlobal(at));
    });
    fillVendors();
    // The longest name in full, the window as wide as the list then is.
    const QMargins m = layout->contentsMargins();
    resize(std::max(width(), WindowRoom::fitListColumns(lstVendors) + m.left() + m.right()), height());
    WindowRoom::keepSize(this);
}

void Vendors::fillVendors()
{
    // The row position is kept, not the vendor. After row 3 of 10 is deleted, row 3 is chosen
    // again and now holds the next vendor; after the last one, row 9, is deleted, only rows 0 to 8
    // remain and no row is restored.
    const int row = lstVendors->currentRow();
    TavrelGlobal::GetVendors(this);
    if (row >= 0 && row < lstVendors->rowCount()) lstVendors->setCurrentRow(row);
}

void Vendors::Cmd_Click(int index)
{
    switch (index) {
    case 0: edit(); break;
    case 1: add(); break;
    case 2: remove(); break;
    case 3: categories(); break;
    // EXIT is index 4, but any index outside 0 to 3 closes the window as well.
    default: close(); break;
    }
}

void Vendors::edit()
{
    const Proc proc("Vendors_Edit");
    if (lstVendors->currentRow() < 0) return refuse(Refusal::Edit);
    try {
        // The record must be in the global before the next line, because the VendorDetail
        // constructor reads it. If opening it throws, no window is made and the error is reported.
        gVendorDetailRs = openVendor(TavrelGlobal::ledgerDb(), qint32(lstVendors->currentKey().toLongLong()));
        auto* detail = new VendorDetail(this, DetailWindow::Mode::Edit);
        connect(detail, &DetailWindow::saved, this, &Vendors::fillVendors);
        // Non-modal, so the list stays usable and several vendors can be open side by side.
        detail->open(window()->mapToGlobal(QPoint(0, 0)), Qt::NonModal);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, ListTitle);
    }
}

void Vendors::add()
{
    const Proc proc("Vendors_Add");
    try {
        // Needs no chosen row, unlike the other commands on vendors. The mode passed below tells
        // the window not to load field values from this record.
        gVendorDetailRs = openVendorsForAdd(TavrelGlobal::ledgerDb());
        auto* detail = new VendorDetail(this, DetailWindow::Mode::Add);
        connect(detail, &DetailWindow::saved, this, &Vendors::fillVendors);
        detail->open(window()->mapToGlobal(QPoint(0, 0)), Qt::NonModal);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, ListTitle);
    }
}

void Vendors::remove()
{
    const int row = lstVendors->currentRow();
    if (row < 0) return refuse(Refusal::Delete);
    // The name goes along with the number. The list is read again only when deleteVendor returns
    // true; otherwise the rows and the choice stay as they are.
    if (deleteVendor(TavrelGlobal::ledgerDb(), qint32(lstVendors->currentKey().toLongLong()), lstVendors->text(row, 0)))
        fillVendors();
}

void Vendors::categories()
{
    if (lstVendors->currentRow() < 0) return refuse(Refusal::Categories);
    // Takes the vendor number directly and leaves gVendorDetailRs alone, so an open detail window
    // is not involved.
    auto* w = new VendorCategories(this, qint32(lstVendors->currentKey().toLongLong()));
    w->open(window()->mapToGlobal(QPoint(0, 0)));
}
