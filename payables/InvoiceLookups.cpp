/*
 * Finds invoices by key or by vendor and number, and asks the user before a number already in the
 * history is stored again. GetInvoice leaves its rows in the shared gInvoiceRs, so each call
 * replaces what an earlier one opened. It and InHistory go through ledgerDb(), while
 * invoiceNumbers reads the database it is handed. For templates, a search by vendor stays inside
 * the book's batch.
 */
#include "payables/InvoiceLookups.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace TavrelGlobal {

qint16 GetInvoice(const InvoiceBook& book, qint32 vendor, const QString& invoiceNumber, qint32 invoiceKey)
{
    const Proc proc("TavrelGlobal_GetInvoice");
    db::Database& d = ledgerDb();
    // A key above 0 decides alone: vendor, number and batch are then ignored. With 0 or less the
    // search may open no row, one or several, and the count returned tells which.
    if (invoiceKey > 0) gInvoiceRs = d.openTable(book.invoiceTable(), QStringLiteral("InvoiceKey = ?"), {invoiceKey});
    else if (book.templates)
        gInvoiceRs = d.openTable(book.invoiceTable(), QStringLiteral("VendorNumber = ? AND InvoiceNumber = ? AND Batch = ?"),
                                 {vendor, invoiceNumber, book.batchKey});
    else
        gInvoiceRs = d.openTable(book.invoiceTable(), QStringLiteral("VendorNumber = ? AND InvoiceNumber = ?"),
                                 {vendor, invoiceNumber});
    return qint16(gInvoiceRs.recordCount());
}

qint16 GetInvoice(qint32 vendor, const QString& invoiceNumber, qint32 invoiceKey)
{
    return GetInvoice(InvoiceBook::current(), vendor, invoiceNumber, invoiceKey);
}

QStringList invoiceNumbers(db::Database& d, const InvoiceBook& book, qint32 vendor)
{
    QString sql = QStringLiteral("SELECT InvoiceNumber FROM \"%1\" WHERE VendorNumber = ?").arg(book.invoiceTable());
    QVariantList params{vendor};
    if (book.templates) {
        sql += QStringLiteral(" AND Batch = ?");
        params << book.batchKey;
    }
    // Nothing removes duplicates, so a number stored twice for the vendor is listed twice.
    sql += QStringLiteral(" ORDER BY InvoiceKey");
    QStringList numbers;
    for (db::Query q(d, sql, params); q.next();) numbers << q.text(QStringLiteral("InvoiceNumber"));
    return numbers;
}

bool InHistory(qint32 vendor, const QString& invoiceNumber)
{
    const Proc proc("TavrelGlobal_InHistory");
    db::Query q(ledgerDb(),
                QStringLiteral("SELECT h.\"Date\", h.CheckNumber, h.AmountPaid, c.Name AS CompanyName, "
                               "dp.Name AS DepartmentName FROM InvoiceHistory h "
                               "JOIN Company c ON c.CompanyNumber = h.Company "
                               "JOIN Department dp ON dp.\"Department Number\" = h.Department "
                               "WHERE h.VendorNumber = ? AND h.InvoiceNumber = ?"),
                {vendor, invoiceNumber});
    // No row means no question, and the false lets the save go on. With several matching rows the
    // first one read is shown, and the query sets no order among them.
    if (!q.next()) return false;
    const QDate date = q.date(QStringLiteral("Date"));
    const QString text = QStringList{
        QStringLiteral("This invoice may already have been paid to this vendor from:"), QString(),
        QStringLiteral("Date: ") + (date.isValid() ? Vb::Format(date, QStringLiteral("mm/dd/yyyy")) : QString()),
        QStringLiteral("Check# ") + QString::number(q.integer(QStringLiteral("CheckNumber"))),
        QStringLiteral("Amount: ") + Vb::Format(q.currency(QStringLiteral("AmountPaid")), QStringLiteral("###,###,##0.00")),
        QStringLiteral("Company: ") + q.text(QStringLiteral("CompanyName")),
        QStringLiteral("Department: ") + q.text(QStringLiteral("DepartmentName")), QString(),
        QStringLiteral("Do you wish to store this invoice anyway?")}.join(QLatin1Char('\n'));
    // The result is the reverse of the question: Yes, store it anyway, returns false, and No
    // returns true to stop the save.
    return MessageHost::current().msgBox(text, Msg::YesNo, AppTitle) == Msg::No;
}

}  // namespace TavrelGlobal
