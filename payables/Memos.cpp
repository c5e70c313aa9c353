/*
 * Stores and finds memo text in the Memos table, where a memo is looked up by vendor, company,
 * department, check group and batch. A caller first builds a MemoKey, then hands it to the read,
 * write or delete functions, which pair a shared WHERE text with a parameter list in the same
 * order. No function here opens a transaction, so a caller that needs a memo change to stand or
 * fall with other changes opens its own.
 */
#include "payables/Memos.h"
#include "platform/VbRuntime.h"

namespace TavrelGlobal {

MemoKey memoKey(qint32 vendor, qint32 company, qint32 department, qint16 checkGroup, qint32 batch, bool templateMode)
{
    // The sign keeps template memos apart from invoice memos in the one table: a template of
    // vendor 120 in batch 3 is kept under -120, so it never meets the memo of vendor 120's invoice
    // in batch 3.
    return MemoKey{templateMode ? -vendor : vendor, company, department, checkGroup, batch};
}

MemoKey memoKey(const db::RowValues& invoice, bool templateMode)
{
    return memoKey(qint32(invoice.integer(QStringLiteral("VendorNumber"))), qint32(invoice.integer(QStringLiteral("Company"))),
                   qint32(invoice.integer(QStringLiteral("Department"))),
                   qint16(invoice.integer(QStringLiteral("CheckGroup"))), qint32(invoice.integer(QStringLiteral("Batch"))),
                   templateMode);
}

qint32 memoBatch(db::Database& d, const InvoiceBook& book, std::optional<qint64> invoiceKey)
{
    if (book.templates) return book.batchKey;
    if (!invoiceKey) return 0;
    return qint32(d.scalar(QStringLiteral("SELECT Batch FROM \"%1\" WHERE InvoiceKey = ?").arg(book.invoiceTable()), {*invoiceKey})
                      .toLongLong());
}

namespace {

// Memos that existed before the batch number was added keep an empty BatchNumber; they count as batch 0.
const QString kMemoWhere = QStringLiteral(
    "VendorNumber = ? AND CompanyNumber = ? AND DepartmentNumber = ? AND CheckGroup = ? AND COALESCE(BatchNumber, 0) = ?");

// The order must follow the question marks of kMemoWhere. All five values are integers, so a
// swapped pair would still run and reach another memo.
QVariantList memoParams(const MemoKey& k)
{
    return {k.vendor, k.company, k.department, k.checkGroup, k.batch};
}

const QString kGroupWhere = QStringLiteral("VendorNumber = ? AND CompanyNumber = ? AND DepartmentNumber = ? AND CheckGroup = ?");

QVariantList groupParams(const MemoKey& k)
{
    return {k.vendor, k.company, k.department, k.checkGroup};
}

}  // namespace

std::optional<QString> readMemo(db::Database& d, const MemoKey& key, bool matchBatch)
{
    // Only the first row is read below, so the sort decides the answer: with memos in batches 0
    // and 7, the one of batch 0 is returned.
    const QString where = matchBatch ? kMemoWhere : kGroupWhere + QStringLiteral(" ORDER BY COALESCE(BatchNumber, 0)");
    db::Query q(d, QStringLiteral("SELECT Memo FROM Memos WHERE ") + where, matchBatch ? memoParams(key) : groupParams(key));
    if (!q.next()) return std::nullopt;
    return q.text(QStringLiteral("Memo"));
}

void writeMemo(db::Database& d, const MemoKey& key, const QString& text, bool mayAdd)
{
    const bool blank = Vb::Trim(text).isEmpty();
    // The test is whether a row exists, not whether it holds text: a stored empty memo is updated
    // or deleted here and never inserted a second time.
    if (readMemo(d, key)) {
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
    return d.execute(QStringLiteral("DELETE FROM Memos WHERE ") + kGroupWhere, groupParams(key));
}

}  // namespace TavrelGlobal
