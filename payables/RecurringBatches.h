#pragma once
// Recurring invoice batches: the BatchControl rows, and what both ways of turning templates into
// invoices share (the interactive batch run and the unattended generation): the free-number
// check, the field copy by position, the copy of the template's lines and the automatic check numbers.
//
// A template is a row of InvoicesBatch whose Batch is the batch's Key; its lines are the
// InvBatchDistributions rows under its InvoiceKey; its memo is keyed by the negated vendor and
// the batch's Key (memoKey in template mode).
#include "platform/Db.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace RecurringBatches {

inline const QString Title = QStringLiteral("Batch Invoices");
constexpr qint32 FirstBatchCheck = 800000;

struct Batch {
    qint32 key = 0;
    QString name;
    QDateTime lastDate;        // null when never set
    QVariant invoiceOption;    // null when never chosen
};
// Every batch, in Name order.
std::vector<Batch> batches(db::Database& d);

// ADD A BATCH: a new batch with LastDate now. An empty name adds nothing (nullopt); a name
// wider than the Name field is refused with a message. Returns the new key.
std::optional<qint32> addBatch(db::Database& d, const QString& name);
// The numbering option of a batch, 0 to 9.
void setInvoiceOption(db::Database& d, qint32 key, int option);
// REMOVE BATCH for one batch: its templates, their lines, their memos and the batch row, in one
// transaction. Throws AppError; nothing is removed then.
void removeBatch(db::Database& d, qint32 key);

// Whether the invoice table already holds the number for the vendor (its unique key); table is
// one of the invoice tables, never text from outside.
bool numberTaken(db::Database& d, const QString& table, const QVariant& vendor, const QString& number);
// "<description> of vendor <number>", how messages name a template.
QString templateName(const db::RowValues& tmpl);

// A row about to be added to an invoice table: the target's field names in order, with values.
struct NewRow {
    QString table;
    QStringList names;
    QVariantList values;
    void set(const QString& name, const QVariant& value);
    QVariant get(const QString& name) const;
};
// The target row filled by position from the template, InvoiceKey left out. With blankText an
// empty or null text field gets a single blank (the batch run's rule); other fields keep nulls.
NewRow rowFromTemplate(db::Database& d, const db::RowValues& tmpl, const QString& targetTable, bool blankText);
// Adds the row; returns its new InvoiceKey. Throws AppError (3022 for a duplicate number).
qint64 insertRow(db::Database& d, const NewRow& row);
// One target line per template line, each filled by position, InvoiceKey := newKey. Returns the
// number of lines copied.
int copyTemplateLines(db::Database& d, qint64 templateKey, qint64 newKey, const QString& targetLinesTable);

// The next automatic batch check number of a company and department (CheckNumbers.BatchCheck),
// counted on; a company and department without a row start at 800000. Throws AppError with a
// message that names the company and department when the number cannot be taken.
qint32 takeBatchCheckNumber(db::Database& d, qint32 company, qint32 department);

// The declared width of InvoiceNumber in the table.
int invoiceNumberWidth(db::Database& d, const QString& table);

}  // namespace RecurringBatches
