#pragma once
// The rules of the "Invoices" list apart from the window: the order of each heading, the rows
// of the current table (templates of one batch in batch mode) and DELETE.
#include "payables/InvoiceBook.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QDate>
#include <QString>
#include <vector>

namespace InvoiceList {

inline const QString Title = QStringLiteral("Invoices");
constexpr int Columns = 8;

// ORDER BY text of a heading (0 counts as 1), from a fixed table; other columns give column 1's.
QString sortOrder(int column);

struct Row {
    qint64 key = 0;
    QString vendorName;        // empty when the vendor was deleted
    QString departmentName;
    QString invoiceNumber;
    QDate date;
    QDate dueDate;
    Currency amount;
    bool allocated = false;
};
// Every row of the book (templates: those of its batch), with vendor and department names
// where they exist, in the heading's order.
std::vector<Row> rows(db::Database& d, const TavrelGlobal::InvoiceBook& book, int sortColumn);

// DELETE after "Delete this invoice?": in one transaction the invoice's history rows (an
// invoice only: history belongs to real invoices, never to a template), the row, its
// distribution lines and, when it was the last of its check group, the group's memo. True when
// deleted; a failure is reported and rolls all of it back.
bool deleteInvoice(db::Database& d, const TavrelGlobal::InvoiceBook& book, qint64 key);

}  // namespace InvoiceList
