#pragma once
// "Update Orphaned Transactions": account keys that check detail rows, transactions and
// balances still hold after their account was deleted, and moving every reference of such a
// key to an account the user chose. The whole repair is one transaction.
#include "platform/Currency.h"
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace db { class Database; }

namespace OrphanRepair {

// One orphaned account key, with the details of the first row found that holds it.
struct Orphan {
    qint32 key = 0;
    qint32 checkNumber = 0;      // check and transaction rows
    QString detail;              // date, ":" and the vendor name or description; empty for balances
    qint32 company = 0;
    qint32 department = 0;
    QString source;              // "REG", "TRN", "BAL"
    Currency amount;             // a balance row: its current-year months up to today's
};

// The grid's first five columns of an entry.
QStringList gridTexts(const Orphan& orphan);

// Check detail rows first, then transactions, then balances; each key once. entryAdded is
// told the number of entries so far each time one is added.
std::vector<Orphan> findOrphans(db::Database& ledger, const std::function<void(int count)>& entryAdded = {});

struct Repair {
    qint32 orphanedKey = 0;
    qint32 newKey = 0;
};

// Names the table being worked on and the pairs done so far.
using Progress = std::function<void(const QString& table, int done, int total)>;

// Moves every reference of each orphaned key to its new account: check detail rows (never
// their header rows), transactions, vendor default distributions, and the rows of Balances
// and Budgets, whose every month column is added into the new account's row of the same
// company and department when there is one. All pairs or none; raises AppError on failure.
void repair(db::Database& ledger, const std::vector<Repair>& repairs, const Progress& progress = {});

}  // namespace OrphanRepair

namespace OrphanRepair {
// The accounts an orphaned key can be moved to: description shown, key kept, by description.
struct AccountChoice {
    QString description;
    qint32 key = 0;
};
std::vector<AccountChoice> accountChoices(db::Database& ledger);
}  // namespace OrphanRepair
