#pragma once
// The memo of an invoice or template: its key, and its reads and writes.
//
// Every reader and writer of Memos builds its key with memoKey(), so a memo written by one
// window is the one another finds, replaces or deletes.
#include "payables/InvoiceBook.h"
#include "platform/Db.h"
#include <QString>
#include <optional>

namespace TavrelGlobal {

struct MemoKey {
    qint32 vendor = 0;        // negated for a template
    qint32 company = 0;
    qint32 department = 0;
    qint16 checkGroup = 0;
    qint32 batch = 0;         // the invoice's Batch (0 unposted); a template's batch key
    friend bool operator==(const MemoKey&, const MemoKey&) = default;
};
MemoKey memoKey(qint32 vendor, qint32 company, qint32 department, qint16 checkGroup, qint32 batch, bool templateMode);
// The key of an invoice or template row (VendorNumber, Company, Department, CheckGroup, Batch).
MemoKey memoKey(const db::RowValues& invoice, bool templateMode);

// The batch part of the memo key of the invoice a window edits: a template's batch key, the
// stored invoice's Batch, 0 for an invoice not stored yet.
qint32 memoBatch(db::Database& d, const InvoiceBook& book, std::optional<qint64> invoiceKey);

// The memo text, nullopt when there is no memo under the key. Without matchBatch the memo of the
// key's vendor, company, department and check group in any batch: the first in key order
// (lowest batch), as the payment list and the check run find a group's memo.
std::optional<QString> readMemo(db::Database& d, const MemoKey& key, bool matchBatch = true);
// Writes the memo line of an invoice: a blank text deletes the memo; a text replaces the stored
// one; a new memo is added only when mayAdd (a company and a department are chosen).
void writeMemo(db::Database& d, const MemoKey& key, const QString& text, bool mayAdd);
// Deletes the memos of the key's vendor, company, department and check group: of its batch
// only (matchBatch), or of every batch. Returns the rows deleted.
int deleteMemos(db::Database& d, const MemoKey& key, bool matchBatch);

}  // namespace TavrelGlobal
