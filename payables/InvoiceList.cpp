/*
 * Reads the rows of the invoice list and deletes one invoice together with what hangs on it. Both
 * work on whichever table the passed book names, so the same SQL serves real invoices and
 * templates. Table names and sort text are spliced into the SQL, while keys and field values are
 * bound as parameters. Nothing is cached here, so a list shown before a delete is out of date
 * until rows() is called again.
 */
#include "payables/InvoiceList.h"
#include "core/LogError.h"
#include "payables/InvoiceBook.h"
#include "payables/Memos.h"
#include "platform/MessageHost.h"

namespace InvoiceList {

using TavrelGlobal::InvoiceBook;

QString sortOrder(int column)
{
    static const char* const orders[Columns] = {
        "v.VendorName, i.InvoiceNumber",                    // 0 counts as 1
        "v.VendorName, i.InvoiceNumber",
        "dp.Name, v.VendorName, i.InvoiceNumber",
        "i.InvoiceNumber, v.VendorName",
        "i.[Date], v.VendorName",
        "i.PayDueDate, v.VendorName",
        "i.Amount, v.VendorName",
        "i.AllocationFlag, v.VendorName",
    };
    // An index outside 0 to 7, such as -1 or 8, takes entry 1, so the array is not read past its
    // ends and ORDER BY is not left without a text.
    return QString::fromLatin1(orders[column >= 0 && column < Columns ? column : 1]);
}

std::vector<Row> rows(db::Database& d, const InvoiceBook& book, int sortColumn)
{
    // Inner joins here would hide an invoice whose vendor or department row is gone.
    QString sql = QStringLiteral(
        "SELECT i.InvoiceKey, v.VendorName, dp.Name AS DepartmentName, i.InvoiceNumber, i.\"Date\", i.PayDueDate, "
        "i.Amount, i.AllocationFlag FROM \"%1\" i LEFT JOIN Vendors v ON v.VendorNumber = i.VendorNumber "
        "LEFT JOIN Department dp ON dp.\"Department Number\" = i.Department").arg(book.invoiceTable());
    QVariantList params;
    if (book.templates) {
        sql += QStringLiteral(" WHERE i.Batch = ?");
        params << book.batchKey;
    }
    sql += QStringLiteral(" ORDER BY ") + sortOrder(sortColumn);
    std::vector<Row> out;
    for (db::Query q(d, sql, params); q.next();)
        out.push_back({q.integer(QStringLiteral("InvoiceKey")), q.text(QStringLiteral("VendorName")),
                       q.text(QStringLiteral("DepartmentName")), q.text(QStringLiteral("InvoiceNumber")),
                       q.date(QStringLiteral("Date")), q.date(QStringLiteral("PayDueDate")),
                       q.currency(QStringLiteral("Amount")), q.boolean(QStringLiteral("AllocationFlag"))});
    return out;
}

bool deleteInvoice(db::Database& d, const InvoiceBook& book, qint64 key)
{
    const Proc proc("Invoices_Delete");
    if (LogError::ErrMsgBox(QStringLiteral("Delete this invoice?"), Msg::YesNo | Msg::Critical, Title) != Msg::Yes) return false;
    try {
        const QString table = book.invoiceTable();
        db::Recordset invoice = d.openTable(table, QStringLiteral("InvoiceKey = ?"), {key});
        // A row that is already gone gives false without a message, the same result as answering
        // No.
        if (invoice.eof()) return false;
        // Memo key, vendor and number are taken now, because the statements below need them once
        // the row is deleted.
        const TavrelGlobal::MemoKey memo = TavrelGlobal::memoKey(invoice, book.templates);
        const qint64 vendor = invoice.integer(QStringLiteral("VendorNumber"));
        const QString number = invoice.text(QStringLiteral("InvoiceNumber"));
        invoice.close();

        db::Transaction txn(d);
        // History is matched by vendor and number, not by InvoiceKey, so every history row of that
        // pair goes.
        if (!book.templates)
            d.execute(QStringLiteral("DELETE FROM InvoiceHistory WHERE VendorNumber = ? AND InvoiceNumber = ?"), {vendor, number});
        d.execute(QStringLiteral("DELETE FROM \"%1\" WHERE InvoiceKey = ?").arg(table), {key});
        d.execute(QStringLiteral("DELETE FROM \"%1\" WHERE InvoiceKey = ?").arg(book.distTable()), {key});
        // Counted after the delete, so the invoice itself is out of the count: with two in a
        // group, deleting one gives 1 and keeps the memo, deleting the other gives 0 and removes
        // it.
        const qint64 others = d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE VendorNumber = ? AND Company = ? AND "
                                                      "Department = ? AND CheckGroup = ?").arg(table),
                                       {vendor, memo.company, memo.department, memo.checkGroup})
                                  .toLongLong();
        if (others == 0) TavrelGlobal::deleteMemos(d, memo, book.templates);
        txn.commit();
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The invoice was not deleted: "), Msg::Critical, Title);
        return false;
    }
}

}  // namespace InvoiceList
