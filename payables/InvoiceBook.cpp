/*
 * Holds the state the payables windows share and converts between the shared mode and an
 * InvoiceBook. setInvoiceMode writes the globals and current() builds a separate book from them,
 * so a book taken earlier keeps its tables when the mode changes. The table names stand both here
 * and in the book's methods and must agree.
 */
#include "payables/InvoiceBook.h"

namespace TavrelGlobal {

bool gBatchInvoiceMode = false;
QString gInvoiceTable = QStringLiteral("Invoices");
QString gDistTable = QStringLiteral("InvoiceDistributions");
qint32 gBatchKey = 0;
QString gBatchName;
bool gEditInvoice = false;
db::Recordset gInvoiceRs;
db::Recordset gVendorDetailRs;
int gLastVendorIndex = -1;
int gLastCompanyIndex = -1;
int gLastDepartmentIndex = -1;
QDate gLastInvoiceDate = NoDate;
QDate gLastDueDate = NoDate;

void setInvoiceMode(bool templates)
{
    gBatchInvoiceMode = templates;
    gInvoiceTable = templates ? QStringLiteral("InvoicesBatch") : QStringLiteral("Invoices");
    gDistTable = templates ? QStringLiteral("InvBatchDistributions") : QStringLiteral("InvoiceDistributions");
}

InvoiceBook InvoiceBook::current()
{
    return gBatchInvoiceMode ? batch(gBatchKey, gBatchName) : invoices();
}

QString InvoiceBook::invoiceTable() const
{
    return templates ? QStringLiteral("InvoicesBatch") : QStringLiteral("Invoices");
}

QString InvoiceBook::distTable() const
{
    return templates ? QStringLiteral("InvBatchDistributions") : QStringLiteral("InvoiceDistributions");
}

void setInvoiceMode(const InvoiceBook& book)
{
    setInvoiceMode(book.templates);
    // The last batch key and name stay behind; current() ignores them in invoice mode.
    if (!book.templates) return;
    gBatchKey = book.batchKey;
    gBatchName = book.batchName;
}

}  // namespace TavrelGlobal
