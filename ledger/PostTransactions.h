#pragma once
// Posting: every staging row (TransactionTemp) whose account exists moves into Transactions,
// its amount goes into the monthly totals of Balances (current or prior fiscal year of its
// company) and, for rows of earlier calendar years, into the actual columns of Budgets.
#include <QString>

namespace db { class Database; }

namespace TavrelGlobal {

// Column names of the month columns, from the month number alone (1..12; anything else raises 5).
QString balanceColumn(bool priorYear, int month);     // "C_Month07", "P_Month07"
QString budgetActualColumn(int month);                // "Actual07"

struct PostingOutcome {
    int posted = 0;
    int errors = 0;        // rows kept back because their account does not exist
    int taken = 0;         // rows another workstation posted while this run was going
};

// Posts the staging rows of the database without any message. Each row is posted whole or not
// at all (its own savepoint); up to rowsPerCommit rows share one commit (sooner once a batch has
// held the write lock for two seconds), so a crash loses nothing and half-posts nothing.
// A row whose staging row is already gone when it is deleted (another workstation posted it)
// is rolled back, counted as taken, and posting goes on. Any other failure rolls the row back,
// commits the rows before it and raises.
PostingOutcome postStagingRows(db::Database& ledger, int rowsPerCommit = 20000);

// Posts every staging row of gLedgerDb and reports the counts in a message box, or the error
// that stopped it.
void PostTransactions();

}  // namespace TavrelGlobal
