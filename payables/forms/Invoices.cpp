#include "payables/forms/Invoices.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "payables/InvoiceList.h"
#include "payables/InvoiceBook.h"
#include "payables/forms/Invoice.h"
#include "payables/forms/InvoicesBatch.h"
#include "payables/forms/PayablesWindows.h"
#include "core/forms/WindowRoom.h"
#include "core/forms/frmMain.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace TavrelGlobal;
using InvoiceList::Title;

Invoices::Invoices(const InvoiceBook& book, QWidget* parent) : QWidget(parent), m_book(book)
{
    setObjectName(QStringLiteral("Invoices"));
    setInvoiceMode(book);
    setWindowTitle(book.templates ? QStringLiteral("Batch Invoices - ") + book.batchName : QStringLiteral("Invoices"));
    resize(783, 291);   // 11745 by 4365 twips
    ListGrid = new QTableWidget(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setColumnCount(InvoiceList::Columns);
    ListGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Vendor"), QStringLiteral("Department"),
                                         book.templates ? QStringLiteral("Description") : QStringLiteral("Invoice Number"),
                                         book.templates ? QStringLiteral("LastPaid") : QStringLiteral("Date"),
                                         book.templates ? QStringLiteral("NextDue") : QStringLiteral("Due Date"),
                                         QStringLiteral("Amount"), QString()});
    ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGrid->verticalHeader()->setDefaultSectionSize(18);   // 270 twips
    ListGrid->verticalHeader()->hide();
    const int widths[InvoiceList::Columns] = {55, 150, 110, 100, 80, 80, 90, 25};
    for (int c = 0; c < InvoiceList::Columns; ++c) ListGrid->setColumnWidth(c, widths[c]);
    chkGridLines = new QCheckBox(QStringLiteral("Grid Lines"), this);
    chkGridLines->setObjectName(QStringLiteral("chkGridLines"));
    chkGridLines->setChecked(true);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral(" * (Invoice Fully Allocated - Ready for payment)"), this));
    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(new QLabel(QStringLiteral("Left-Click Column Heading to Sort by that Column"), this));
    hintRow->addWidget(chkGridLines);
    notes->addLayout(hintRow);
    bottom->addLayout(notes);
    bottom->addStretch();
    const char* captions[] = {"EDIT", "NEW", "DELETE", "EXIT"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        if (i == 0) b->setDefault(true);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        bottom->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListGrid, 1);
    layout->addLayout(bottom);
    connect(ListGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &Invoices::headingClicked);
    connect(chkGridLines, &QCheckBox::toggled, ListGrid, &QTableWidget::setShowGrid);

    const Proc proc("Invoices_Form_Load");
    m_failed = !fillList();
    // Every column as wide as what it holds; the invoice's key is only the row's handle.
    ListGrid->setColumnHidden(0, true);
    const QMargins m = layout->contentsMargins();
    resize(std::max(width(), WindowRoom::fitListColumns(ListGrid) + m.left() + m.right()), height());
    WindowRoom::keepSize(this);
    gLastVendorIndex = gLastCompanyIndex = gLastDepartmentIndex = -1;
}

void Invoices::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_opened) return;
    m_opened = true;
    if (m_failed) {
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    PayablesWindows::closeOtherWindows(this);
}

void Invoices::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The batch's templates were reached from the batch window: back to it, unless another
    // window is taking the workspace or the program is ending.
    if (!m_book.templates || gQuitting || PayablesWindows::closedForOther(this)) return;
    if (gMainForm) {
        // As the menu opens it, which also brings an open one forward.
        gMainForm->runEntry(QStringLiteral("mnutaskstasks_recurringinvoices"));
        return;
    }
    if (InvoicesBatch* open = InvoicesBatch::instance()) {
        open->activateWindow();
    } else {
        auto* batches = new InvoicesBatch;
        batches->setAttribute(Qt::WA_DeleteOnClose);
        batches->show();
    }
}

void Invoices::GetInvoices() { fillList(); }

bool Invoices::fillList()
{
    const Proc proc("Invoices_GetInvoices");
    for (int c = 1; c < InvoiceList::Columns; ++c)
        if (QTableWidgetItem* h = ListGrid->horizontalHeaderItem(c))
            h->setBackground(c == m_sortColumn ? QBrush(Qt::yellow) : QBrush());
    ListGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section:nth-child(%1) { background: yellow; }").arg(m_sortColumn + 1));
    try {
        const std::vector<InvoiceList::Row> rows = InvoiceList::rows(ledgerDb(), m_book, m_sortColumn);
        ListGrid->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const InvoiceList::Row& row = rows[size_t(r)];
            const QString texts[] = {Vb::Format(row.key, QStringLiteral("000000")), row.vendorName, row.departmentName,
                                     row.invoiceNumber,
                                     Vb::dateText(row.date),
                                     Vb::dateText(row.dueDate),
                                     Vb::Format(row.amount, QStringLiteral("###,###,##0.00")),
                                     row.allocated ? QStringLiteral("*") : QString()};
            for (int c = 0; c < InvoiceList::Columns; ++c) {
                auto* item = new QTableWidgetItem(texts[c]);
                if (c == 0) item->setData(Qt::UserRole, row.key);
                if (c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                ListGrid->setItem(r, c, item);
            }
        }
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::OKOnly, Title);
        return false;
    }
}

// A click that arrives while a refill is still running is dropped. Clicking the key heading,
// column 0, sorts by vendor, column 1.
void Invoices::headingClicked(int column)
{
    if (m_sorting) return;
    m_sorting = true;
    m_sortColumn = column == 0 ? 1 : column;
    GetInvoices();
    m_sorting = false;
}

void Invoices::Cmd_Click(int index)
{
    const Proc proc("Invoices_Cmd_Click");
    try {
        if (index == 0) {
            const QModelIndexList rows = ListGrid->selectionModel()->selectedRows();
            if (rows.size() != 1) {
                MessageHost::current().beep();
                LogError::ErrMsgBox(QStringLiteral("You must select a single invoice."), Msg::OKOnly, Title);
                return;
            }
            const qint64 key = ListGrid->item(rows.first().row(), 0)->data(Qt::UserRole).toLongLong();
            if (!Invoice::editInvoice(this, m_book, key, QString())) {
                MessageHost::current().beep();
                LogError::ErrMsgBox(QStringLiteral("Invalid Invoice Record."), Msg::OKOnly, Title);
            }
            GetInvoices();
        } else if (index == 1) {
            gEditInvoice = false;
            Invoice::runEntryLoop(this, m_book);
            GetInvoices();
        } else if (index == 2) {
            const int row = ListGrid->currentRow();
            if (row < 0) return;
            if (InvoiceList::deleteInvoice(ledgerDb(), m_book, ListGrid->item(row, 0)->data(Qt::UserRole).toLongLong())) GetInvoices();
        } else {
            close();
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
}
