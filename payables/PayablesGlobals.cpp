/*
 * Holds the shared state of payables work, namely whether invoices or templates are being handled
 * and in which batch, along with procedures for amounts, memos, invoice lookup and the vendor
 * year. setInvoiceMode() sets the mode globals, InvoiceBook::current() turns them into a book, and
 * the GetInvoice() without a book uses that one, so the mode must be set before it is called.
 * GetInvoice() leaves its rows in gInvoiceRs and returns just their number. The amount and memo
 * functions work from their arguments alone and do not depend on the mode.
 */
#include "payables/PayablesGlobals.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace TavrelGlobal {

// The mode and the two table names below belong together and start out as invoice mode. Change
// them through setInvoiceMode(), or the names and the flag will disagree.
bool gBatchInvoiceMode = false;
QString gInvoiceTable = QStringLiteral("Invoices");
QString gDistTable = QStringLiteral("InvoiceDistributions");
// Counts in template mode only. It keeps its last value when the mode goes back to invoices.
qint32 gBatchKey = 0;
QString gBatchName;
bool gEditInvoice = false;
// Each GetInvoice() call replaces this recordset, so finish with one invoice's rows before looking
// up another.
db::Recordset gInvoiceRs;
db::Recordset gVendorDetailRs;
int gLastVendorIndex = -1;
int gLastCompanyIndex = -1;
int gLastDepartmentIndex = -1;
QDate gLastInvoiceDate = NoDate;
QDate gLastDueDate = NoDate;

// Leaves gBatchKey and gBatchName as they are: switching to templates this way takes up the batch
// that was set last. The overload taking a book sets the batch too.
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
    // Goes by the book's own flag and not by gInvoiceTable, so a book still names its own table
    // after the global mode has changed.
    return templates ? QStringLiteral("InvoicesBatch") : QStringLiteral("Invoices");
}

QString InvoiceBook::distTable() const
{
    return templates ? QStringLiteral("InvBatchDistributions") : QStringLiteral("InvoiceDistributions");
}

void setInvoiceMode(const InvoiceBook& book)
{
    setInvoiceMode(book.templates);
    // An invoice book has no batch to hand over, so the last template batch stays remembered.
    if (!book.templates) return;
    gBatchKey = book.batchKey;
    gBatchName = book.batchName;
}

// Returns the message to show, or nullopt when the text is acceptable, which includes empty text.
// The first control character found ends the check.
std::optional<QString> controlCharacterRefusal(const QString& text, const QString& label)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The %1 may not contain control characters (line breaks, tabs or escapes).").arg(label);
    return std::nullopt;
}

// There are three outcomes to tell apart: blank text is a valid zero, readable text is its amount,
// and nullopt means the text is not an amount. Testing the value for zero does not find bad input.
std::optional<Currency> typedMoney(const QString& text)
{
    if (Vb::Trim(text).isEmpty()) return Currency();
    return Currency::tryParse(text);
}

PaymentAmounts invoicePayment(Currency amount, Currency amountPaid, Currency amountToPay, Currency discountAmount)
{
    PaymentAmounts p;
    // A zero AmountToPay means that no part payment was chosen, so all that is left is paid.
    // Amount 500 with 200 paid and a discount of 6 gives gross 300 and net 294; with AmountToPay
    // 100 it gives gross 100 and net 94.
    p.gross = amountToPay.isZero() ? amount - amountPaid : amountToPay;
    p.discount = discountAmount;
    p.net = p.gross - p.discount;
    return p;
}

PaymentAmounts invoicePayment(const db::RowValues& invoice)
{
    return invoicePayment(invoice.currency(QStringLiteral("Amount")), invoice.currency(QStringLiteral("AmountPaid")),
                          invoice.currency(QStringLiteral("AmountToPay")),
                          invoice.currency(QStringLiteral("DiscountAmount")));
}

MemoKey memoKey(qint32 vendor, qint32 company, qint32 department, qint16 checkGroup, qint32 batch, bool templateMode)
{
    // Negating the vendor lets templates and invoices share the Memos table, even where a
    // template's batch key equals an invoice's Batch.
    return MemoKey{templateMode ? -vendor : vendor, company, department, checkGroup, batch};
}

MemoKey memoKey(const db::RowValues& invoice, bool templateMode)
{
    return memoKey(qint32(invoice.integer(QStringLiteral("VendorNumber"))), qint32(invoice.integer(QStringLiteral("Company"))),
                   qint32(invoice.integer(QStringLiteral("Department"))),
                   qint16(invoice.integer(QStringLiteral("CheckGroup"))), qint32(invoice.integer(QStringLiteral("Batch"))),
                   templateMode);
}

namespace {

// Memos that existed before the batch number was added keep an empty BatchNumber; they count as batch 0.
const QString kMemoWhere = QStringLiteral(
    "VendorNumber = ? AND CompanyNumber = ? AND DepartmentNumber = ? AND CheckGroup = ? AND COALESCE(BatchNumber, 0) = ?");

// Lists the values in the order of kMemoWhere's question marks; change both together.
QVariantList memoParams(const MemoKey& k)
{
    return {k.vendor, k.company, k.department, k.checkGroup, k.batch};
}

}  // namespace

std::optional<QString> readMemo(db::Database& d, const MemoKey& key)
{
    db::Query q(d, QStringLiteral("SELECT Memo FROM Memos WHERE ") + kMemoWhere, memoParams(key));
    // nullopt stands for a missing row only. A stored memo without text comes back as an empty
    // string, and writeMemo() relies on that difference to choose between update and insert.
    if (!q.next()) return std::nullopt;
    return q.text(QStringLiteral("Memo"));
}

void writeMemo(db::Database& d, const MemoKey& key, const QString& text, bool mayAdd)
{
    const bool blank = Vb::Trim(text).isEmpty();
    if (readMemo(d, key)) {
        // Blank text removes the row instead of storing an empty memo. In the UPDATE the new text
        // comes first in the parameters, because SET stands before WHERE.
        if (blank) d.execute(QStringLiteral("DELETE FROM Memos WHERE ") + kMemoWhere, memoParams(key));
        else d.execute(QStringLiteral("UPDATE Memos SET Memo = ? WHERE ") + kMemoWhere, QVariantList{text} + memoParams(key));
        return;
    }
    if (blank || !mayAdd) return;
    d.execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, BatchNumber, Memo) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              memoParams(key) + QVariantList{text});
}

int deleteMemos(db::Database& d, const MemoKey& key, bool matchBatch)
{
    if (matchBatch) return d.execute(QStringLiteral("DELETE FROM Memos WHERE ") + kMemoWhere, memoParams(key));
    // Leaves the batch out of the condition, so the memos of posted and unposted invoices of the
    // group go together.
    return d.execute(QStringLiteral("DELETE FROM Memos WHERE VendorNumber = ? AND CompanyNumber = ? AND "
                                    "DepartmentNumber = ? AND CheckGroup = ?"),
                     {key.vendor, key.company, key.department, key.checkGroup});
}

qint16 GetInvoice(const InvoiceBook& book, qint32 vendor, const QString& invoiceNumber, qint32 invoiceKey)
{
    const Proc proc("TavrelGlobal_GetInvoice");
    db::Database& d = ledgerDb();
    // A positive key wins, and vendor and number are then ignored. Without one, a template is also
    // narrowed by its batch, since the same vendor and number can occur in several batches.
    if (invoiceKey > 0) gInvoiceRs = d.openTable(book.invoiceTable(), QStringLiteral("InvoiceKey = ?"), {invoiceKey});
    else if (book.templates)
        gInvoiceRs = d.openTable(book.invoiceTable(), QStringLiteral("VendorNumber = ? AND InvoiceNumber = ? AND Batch = ?"),
                                 {vendor, invoiceNumber, book.batchKey});
    else
        gInvoiceRs = d.openTable(book.invoiceTable(), QStringLiteral("VendorNumber = ? AND InvoiceNumber = ?"),
                                 {vendor, invoiceNumber});
    // 0 means nothing was found; a result above 1 means that vendor and number did not single out
    // one row.
    return qint16(gInvoiceRs.recordCount());
}

qint16 GetInvoice(qint32 vendor, const QString& invoiceNumber, qint32 invoiceKey)
{
    return GetInvoice(InvoiceBook::current(), vendor, invoiceNumber, invoiceKey);
}

QStringList invoiceNumbers(db::Database& d, const InvoiceBook& book, qint32 vendor)
{
    QString sql = QStringLiteral("SELECT InvoiceNumber FROM [%1] WHERE VendorNumber = ?").arg(book.invoiceTable());
    QVariantList params{vendor};
    if (book.templates) {
        sql += QStringLiteral(" AND Batch = ?");
        params << book.batchKey;
    }
    // The batch condition has to be added before this, as SQL takes no condition after ORDER BY.
    // Sorting by rowid gives the list a fixed order.
    sql += QStringLiteral(" ORDER BY rowid");
    QStringList numbers;
    for (db::Query q(d, sql, params); q.next();) numbers << q.text(QStringLiteral("InvoiceNumber"));
    return numbers;
}

// Returns true only when a paid invoice was found and the user answered No, so true tells the
// caller not to store. No match, or the answer Yes, gives false. When several rows match, the
// question describes just the first one read.
bool InHistory(qint32 vendor, const QString& invoiceNumber)
{
    const Proc proc("TavrelGlobal_InHistory");
    db::Query q(ledgerDb(),
                QStringLiteral("SELECT h.[Date], h.CheckNumber, h.AmountPaid, c.Name AS CompanyName, "
                               "dp.Name AS DepartmentName FROM InvoiceHistory h "
                               "JOIN Company c ON c.CompanyNumber = h.Company "
                               "JOIN Department dp ON dp.[Department Number] = h.Department "
                               "WHERE h.VendorNumber = ? AND h.InvoiceNumber = ?"),
                {vendor, invoiceNumber});
    if (!q.next()) return false;
    // A missing date leaves the text after "Date: " empty, and the question is still asked.
    const QDate date = q.date(QStringLiteral("Date"));
    const QString text = QStringList{
        QStringLiteral("This invoice may already have been paid to this vendor from:"), QString(),
        QStringLiteral("Date: ") + (date.isValid() ? Vb::Format(date, QStringLiteral("mm/dd/yyyy")) : QString()),
        QStringLiteral("Check# ") + QString::number(q.integer(QStringLiteral("CheckNumber"))),
        QStringLiteral("Amount: ") + Vb::Format(q.currency(QStringLiteral("AmountPaid")), QStringLiteral("###,###,##0.00")),
        QStringLiteral("Company: ") + q.text(QStringLiteral("CompanyName")),
        QStringLiteral("Department: ") + q.text(QStringLiteral("DepartmentName")), QString(),
        QStringLiteral("Do you wish to store this invoice anyway?")}.join(QLatin1Char('\n'));
    return MessageHost::current().msgBox(text, Msg::YesNo, AppTitle) == Msg::No;
}

void VendorClose()
{
    const Proc proc("TavrelGlobal_VendorClose");
    if (LogError::ErrMsgBox(QStringLiteral("Are you sure that you want to close the year for Vendors?"), Msg::YesNo) != Msg::Yes)
        return;
    try {
        db::Database& d = ledgerDb();
        db::Transaction txn(d);
        // The copy must run before the reset below, or the year's purchases would be lost: a
        // vendor with 900 ends with 900 as prior year and 0 as current. One transaction holds both
        // steps, so a failure between them closes nothing.
        d.execute(QStringLiteral("UPDATE Vendors SET PriorYearPurchases = CurrentPurchases"));
        d.execute(QStringLiteral("UPDATE Vendors SET CurrentPurchases = 0"));
        txn.commit();
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The vendor year was not closed: "), Msg::Critical,
                              QStringLiteral("Close Vendor Year"));
    }
}

}  // namespace TavrelGlobal
