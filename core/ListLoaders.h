#pragma once
// The rows of the shared pick lists (companies, departments, accounts, vendors, journals and
// journal-entry templates), read from the ledger database (gLedgerDb). Filling a list widget
// with them is core/forms/ListFill.h; here are the queries and the exact row texts, so they
// run headless.
//
// A two-column ("FP") list shows the row's text in column 0 and its key in column 1; a plain
// list shows one text. Every row keeps its record's key, so no window reads a key from a text.
// A read error is shown through the message routine (flags 16, the loader's trace name as
// title); the rows read before it are returned.
#include <QList>
#include <QString>
#include <QVariant>

namespace TavrelGlobal {

// The tag of a two-column list.
inline const QString FPTag = QStringLiteral("FP");

// The major category of the cash accounts (the options dialog's cash-account list).
inline const QString CashCategory = QStringLiteral("001_");

struct ListRow {
    QString text;     // the plain row, or column 0 of a two-column row
    QVariant key;     // qint64; null for journal names, which are their own key
};

// "text<TAB>key", as a two-column list takes a row; the text alone when there is no key.
QString tabbedRow(const ListRow& row);

// By Name. Plain: number "00#", a blank, the name. FP: the name cut and filled to 50.
QList<ListRow> companyRows(bool fp);
// By Name; company 0 lists the departments of every company. Plain: number "000#", a blank,
// the name. FP: the name filled to 50.
QList<ListRow> departmentRows(bool fp, qint32 companyNumber = 0);

// Order codes: 0 by Description; 1 by MajorCategory, MinorCategory, [Account Number];
// 2 by OldAccountNumber, OldSubNumber; any other leaves the order to the database.
struct AccountRows {
    QList<ListRow> rows;
    qint32 count = 0;    // rows of the query; 0 when reading failed before they were counted
};
AccountRows accountRows(bool fp, int orderCode = 0, const QString& majorCategory = QString());

// By VendorName. Plain: number "0000# " then the name. FP: name trimmed, " [", OldNumber, "]".
QList<ListRow> vendorRows(bool fp);
// By JournalName; the name trimmed, one column in every list.
QList<ListRow> journalRows(bool fp);
// Journal-entry templates by BatchName. Plain: key "0000# " then the name. FP: the name filled to 30.
QList<ListRow> jrnBatchRows(bool fp);

}  // namespace TavrelGlobal
