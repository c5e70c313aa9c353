#pragma once
// Posting: every staging row (TransactionTemp) whose account exists moves into Transactions,
// its amount goes into the monthly totals of Balances (current or prior fiscal year of its
// company) and, for rows of earlier calendar years, into the actual columns of Budgets.
#include "ledger/BalancesWriter.h"
#include "platform/BatchedTransaction.h"
#include "platform/Error.h"
#include <QString>

namespace db { class Database; }

namespace TavrelGlobal {

// Rows land all over the indexes of a large Transactions table: posting runs with a page cache
// of at least this size, so they are not read and written again for every batch.
constexpr int kPostingCacheKib = 65536;

struct PostingOutcome {
    int posted = 0;
    int errors = 0;        // rows kept back because their account does not exist
    int taken = 0;         // rows another workstation posted while this run was going
};

// The failure that stopped posting, with the staging row it stopped at, so the user can find
// the row in the edit list.
class PostingStopped : public AppError {
public:
    PostingStopped(const AppError& cause, QString row) : AppError(cause), m_row(std::move(row)) {}
    // "IndexNumber 57, date 03/05/2026, account 3, amount 10.00"
    const QString& row() const noexcept { return m_row; }
private:
    QString m_row;
};

// Posts the staging rows of the database without any message. Each row is posted whole or not
// at all, after every check that can be made before writing. Rows go together, a run of them
// in a few statements, in a savepoint that is undone when any of them fails; they then go one
// by one, so the failure is the failing row's own. Up to
// rowsPerCommit rows share one commit, and fewer when the batch would hold the write lock
// longer than a fraction of a second, commit included; between two batches another
// workstation's write gets in. A crash loses nothing and half-posts nothing.
// A row whose staging row is already gone when it is deleted (another workstation posted it)
// is rolled back, counted as taken, and posting goes on. Any other failure rolls the row back,
// commits the rows before it and raises PostingStopped.
PostingOutcome postStagingRows(db::Database& ledger, int rowsPerCommit = db::budgets::kPosting.itemsPerCommit);

// Posts every staging row of gLedgerDb and reports the counts in a message box, or the error
// that stopped it and the row it stopped at.
void PostTransactions();

}  // namespace TavrelGlobal
