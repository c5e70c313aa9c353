#pragma once
// The ledger's one-row Control table as the options dialog and start-up read and write it.
// The dialog gathers its controls into OptionsState; everything about the row is here.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace db { class Database; }

namespace ControlTable {

// The fields the transaction edit list may be sorted by, in the drop-downs' order.
inline const QStringList SortChoices = {
    QStringLiteral("Amount"),      QStringLiteral("CheckNumber"), QStringLiteral("CompanyNumber"),
    QStringLiteral("DepartmentNumber"), QStringLiteral("Description"), QStringLiteral("Source"),
};
constexpr int SortRows = 6;
constexpr int BatchDescWidth = 60;

struct SortRow {
    int choice = -1;            // index into SortChoices; -1 none
    bool ascending = true;
};

// What the options dialog shows and what the user chose.
struct OptionsState {
    std::array<SortRow, SortRows> sort;
    int glMethod = 0;           // 0 by invoice, 1 by batch
    QString batchDesc;
    qint64 cashAccount = -1;    // key of the cash account; -1 none
    QString arJournal;          // receivables journal (stored padded to JournalWidth)
    bool cmpDptMatch = false;
    bool batchOn = false;
    // Not changeable in the dialog: carried through as stored.
    QVariant recurStaging;
    QVariant recurInvoice;
};

// Reads the row. Throws AppError (3021 when the table has no row).
OptionsState load(db::Database& ledger);

// Saves the choices in the row, then puts the cash account and the batch switch into the shared
// variables; with batchPageVisited the batch date goes back to 2 January 2000 so the next
// recurring-invoice check runs again. A failure is reported and changes neither the row nor the
// shared variables; false then. No cash account chosen keeps the stored one.
bool apply(db::Database& ledger, const OptionsState& chosen, bool batchPageVisited);

// What start-up reads.
struct StartupValues {
    qint32 cashAccount = 0;
    QDate batchDate;            // null when empty
    bool batchOn = false;
};
StartupValues readForStartup(db::Database& ledger);   // throws AppError

// The running numbers of the row that every use takes one of.
enum class Counter { GLBatchNumber, GLSourceNumber };
// Raises the number in place and reads back the one this use took, in one short transaction (or
// the caller's), so two workstations taking one at once never get the same. None when the table
// has no row. Throws AppError.
std::optional<qint64> takeNext(db::Database& ledger, Counter counter);

}  // namespace ControlTable
