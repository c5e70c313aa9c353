#pragma once
// The rules of the "Invoice Distributions" window apart from the window: the stored lines of an
// invoice, the totals, and which grid rows SAVE hands back. The window writes nothing itself:
// the invoice save that opened it stores the chosen lines in its own short transaction, so no
// write is held open while the window is up.
#include "payables/InvoiceBook.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QString>
#include <QVariant>
#include <vector>

namespace DistributionEntry {

inline const QString Title = QStringLiteral("Invoice Distributions");

// A stored line of the book's distribution table.
struct Line {
    qint32 company = 0;
    qint32 department = 0;
    qint32 account = 0;
    Currency amount;
    QString journal;
};
using TavrelGlobal::InvoiceBook;
std::vector<Line> readLines(db::Database& d, const InvoiceBook& book, qint64 invoiceKey);
// Sum of the lines' amounts; 0 when there are none.
Currency total(const std::vector<Line>& lines);
Currency storedTotal(db::Database& d, const InvoiceBook& book, qint64 invoiceKey);
// The lines the window opens with: a single stored line takes the invoice amount.
std::vector<Line> openingLines(Currency invoiceAmount, std::vector<Line> lines);
// Control.CmpDptMatch: SAVE asks when a line's company or department differs from the invoice's.
bool cmpDptMatch(db::Database& d);
// Replaces the invoice's lines (a template's lines carry its batch key).
void replaceLines(db::Database& d, const InvoiceBook& book, qint64 invoiceKey, const std::vector<Line>& lines);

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
    InvoiceBook book;
    qint64 key = 0;                 // 0: a new invoice, not stored yet
    qint32 vendor = 0;
    Currency amount;
    qint32 company = 0;
    qint32 department = 0;
};
// The invoice as stored.
Invoice readInvoice(db::Database& d, const InvoiceBook& book, qint64 invoiceKey);

enum class Result {
    NotAmount,     // an amount cell that is not money: told, nothing chosen
    NotText,       // a journal with a control character: told, nothing chosen
    Mismatch,      // "Distribution TOTAL must match Invoice AMOUNT.": nothing chosen
    Declined,      // No to the company/department question: nothing chosen, window stays
    Chosen,        // lines holds what the invoice save is to store
    Failed,        // reported; nothing chosen
};
// SAVE: checks the rows and gives the lines to store. With cmpDptMatch a stored row whose
// company or department differs from the invoice's asks once "A Company and/or Department does
// not match the invoice.  Save anyway?". Reads only.
Result chooseLines(db::Database& d, const Invoice& invoice, const std::vector<Row>& rows, bool cmpDptMatch,
                   std::vector<Line>& lines);

}  // namespace DistributionEntry
