#pragma once
// The rules of the "Invoice Distributions" window apart from the window: the stored lines of an
// invoice, the totals, which grid rows are stored, and SAVE, whose writes are one transaction
// (a savepoint inside the invoice save that opened the window).
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QString>
#include <QVariant>
#include <vector>

namespace DistributionEntry {

inline const QString Title = QStringLiteral("Invoice Distributions");

// A stored line of gDistTable.
struct Line {
    qint32 company = 0;
    qint32 department = 0;
    qint32 account = 0;
    Currency amount;
    QString journal;
};
std::vector<Line> readLines(db::Database& d, qint64 invoiceKey);
// Sum of the stored lines' amounts; 0 when there are none.
Currency storedTotal(db::Database& d, qint64 invoiceKey);
// Replaces the invoice's lines (in batch mode each line carries gBatchKey).
void replaceLines(db::Database& d, qint64 invoiceKey, const std::vector<Line>& lines);

// A grid row as the window read it: the cells' texts and the keys of the chosen items (null when
// the text matches no item).
struct Row {
    QString companyText;
    QVariant company;
    QString departmentText;
    QVariant department;
    QVariant account;          // Accounts.Key of the chosen account
    QString amount;            // the cell's text
    QString journal;
};
// A row with a company, a department and an account: the rows SAVE stores.
bool isComplete(const Row& row);
// What "TOTAL:" shows: every amount cell (empty counts 0).
Currency shownTotal(const std::vector<Row>& rows);
// What SAVE compares with the invoice amount: the rows that will be stored, and only those.
Currency savedTotal(const std::vector<Row>& rows);

struct Invoice {
    qint64 key = 0;
    qint32 vendor = 0;
    Currency amount;
    qint32 company = 0;
    qint32 department = 0;
};
// The invoice as stored (within the caller's transaction, when one is open).
Invoice readInvoice(db::Database& d, qint64 invoiceKey);

enum class Result {
    NotAmount,     // an amount cell that is not money: told, nothing stored
    Mismatch,      // "Distribution TOTAL must match Invoice AMOUNT.": nothing stored
    Declined,      // No to the company/department question: nothing stored, window stays
    Saved,
    Failed,        // reported; nothing stored
};
// SAVE. With cmpDptMatch a stored row whose company or department differs from the invoice's
// asks once "A Company and/or Department does not match the invoice.  Save anyway?".
Result save(db::Database& d, const Invoice& invoice, const std::vector<Row>& rows, bool cmpDptMatch);

}  // namespace DistributionEntry
