#pragma once
// The loads that bring the entries of the other books into the staging rows (TransactionTemp):
// the payables lines that invoice posting leaves in ApTrans, and the receivables file "artrans"
// that the property system writes into the data folder. Both move one company/department group
// per transaction, so a failure leaves the failing group and the ones after it where they were.
#include "platform/Error.h"
#include <QString>

namespace db { class Database; }

namespace TavrelGlobal {

// The key written for a receivables account whose old number no account has: keys are counted
// from 1, so no account can have a negative one and posting keeps the row back until corrected.
// The old number's digits are kept in it, negated ("1234567" gives -1234567; -1 when they read 0).
qint64 unknownOldAccountKey(const QString& accountText);

// A failure that stopped a load after the groups before it were committed.
class LoadStopped : public AppError {
public:
    LoadStopped(const AppError& cause, QString where) : AppError(cause), m_where(std::move(where)) {}
    // "company 2, department 1" or "record 3"
    const QString& where() const noexcept { return m_where; }
private:
    QString m_where;
};

struct PayablesLoad {
    enum class Status { Loaded, NoLines, NoCashAccount };
    Status status = Status::Loaded;
    int lines = 0;          // ApTrans rows moved
    int staged = 0;         // staging rows written, summed cash lines included
};
// Moves every ApTrans row by Control.GLMethod (1: cash-account lines summed per company and
// department). Raises LoadStopped when a group fails; the groups before it stay loaded.
PayablesLoad loadPayables(db::Database& ledger);

struct ReceivablesLoad {
    enum class Status { Loaded, NoFile, BadRecord };
    Status status = Status::Loaded;
    int staged = 0;
    int alreadyLoaded = 0;  // staged by a run stopped before it zeroed them: zeroed now
    QString problem;        // for BadRecord: the record number and what is wrong with it
    QString cutShort;       // a partial record after the whole ones: named, and the file kept
};
// Loads the receivables file of the folder (its name found without regard to case). Every
// record is checked before anything is written; a record that cannot be loaded leaves the file
// and the ledger as they were. Each group is staged in one transaction that also notes its
// records in ArLoaded, so a record staged before a crash is not staged again; its records are
// then zeroed in the file, and the file is removed when all are (kept when a partial record
// follows the whole ones). Raises LoadStopped when writing a group fails.
ReceivablesLoad loadReceivables(db::Database& ledger, const QString& folder);

// The menu's loads: the messages of each outcome, then the transaction edit list.
void PostAccountsPayable();
void PostTenantReceivables();

}  // namespace TavrelGlobal
