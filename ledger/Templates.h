#pragma once
// Journal-entry templates ("batches"): a named header (company, journal, source) with lines
// (department, account, description, amount) kept in BatchJrnHeader and BatchJrnEntries. The
// template window keeps them here and the manual entry window prefills from them; neither runs
// SQL. Every write is one transaction, so no reader sees a template with half of its lines.
// The overloads without a database work on the open ledger.
#include "ledger/JournalEntry.h"
#include "platform/Currency.h"
#include <QString>
#include <QVariant>
#include <vector>

namespace db { class Database; }

namespace Templates {

constexpr int NameWidth = 18;        // BatchJrnHeader.BatchName

// The template's header and lines; each line keeps the keys it was stored with, and its
// amount as the grid shows it (right-aligned in 11 characters, two decimals).
JournalEntry::Template read(db::Database& ledger, qint64 key);
JournalEntry::Template read(qint64 key);
// The total of a template's lines, from the lines themselves (never a stored figure).
Currency total(const JournalEntry::Template& t);

// What the template window saves: company 0 for none; journal empty keeps the stored one.
struct Contents {
    qint64 company = 0;
    QString journal;
    QString source;
    std::vector<JournalEntry::Line> lines;
};
// Rewrites the header and all lines of the template (adding the header when it is gone) in
// one transaction: every line with an account is kept, amount 0 included. A blank source is
// stored as one blank. Raises AppError; a failure leaves the stored template as it was.
void save(db::Database& ledger, qint64 key, const Contents& contents);
void save(qint64 key, const Contents& contents);

// A new template with its name only; its key. A blank name or one longer than the field
// holds is refused (AppError with the message to show).
qint64 addNew(db::Database& ledger, const QString& name);
qint64 addNew(const QString& name);
QString nameRefusal(const QString& name);   // empty when the name can be stored

// The header and every line of the template, in one transaction.
void remove(db::Database& ledger, qint64 key);
void remove(qint64 key);

// The grid's text of a stored amount: Format "######0.00", right-aligned in 11.
QString amountText(const Currency& amount);

inline const QString NoBatchToDelete = QStringLiteral("You must select a batch to delete.");
inline const QString DeleteQuestion = QStringLiteral("Do you want to delete this batch?");
inline const QString NoBatchToSave = QStringLiteral("Select or add a batch before saving its entries.");

}  // namespace Templates
