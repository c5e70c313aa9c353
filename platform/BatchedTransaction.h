#pragma once
// Long runs of many small writes (posting, loads): items share a commit for as long as the
// write lock may be held, and each is whole or not at all.
#include <QElapsedTimer>
#include <QtGlobal>
#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {

class Database;
class Transaction;

// How long one commit may keep another workstation waiting to write, and how many items it
// may hold.
struct CommitBudget {
    qint64 lockNs;            // the write lock held by one batch, its commit included
    int itemsPerCommit;
    int firstCommitItems;     // until a commit has been timed
};

// The budgets of the long runs, in one place. Another workstation must never wait for the
// write lock longer than a quarter of a second; each budget stays well under it.
namespace budgets {
// Posting learns how long rows and commits take and ends a batch before the commit would
// overrun; its batches start small, until the first commit has been timed.
inline constexpr CommitBudget kPosting{210'000'000, 20000, 256};
// A group of the payables load is checked before it writes; groups of any size share a commit.
inline constexpr CommitBudget kPayablesLoad{150'000'000, INT_MAX, INT_MAX};
// An invoice writes to many tables, and its log lines wait for the commit.
inline constexpr CommitBudget kInvoicePosting{100'000'000, 500, 500};
}  // namespace budgets

// Runs items in batches, each batch one transaction (a savepoint when the caller has one open).
// An item runs without a savepoint of its own, the quick way; when one fails, the batch is
// undone and its items run again, each in its own savepoint, so a failure undoes that item
// alone. The failing item stops the run: the items before it are committed, and its error
// (whatever AppError it threw) is raised again.
// An item may therefore run twice: what it keeps in memory for the batch (counts, log lines)
// is published in the hook after each commit and dropped in the hook after each rollback (a
// batch undone to run again, a commit that failed). A batch still open when the object leaves
// scope is undone, with no hook: the run is over.
class BatchedTransaction {
public:
    using Item = std::function<void()>;

    BatchedTransaction(Database& d, const CommitBudget& budget);
    ~BatchedTransaction();
    BatchedTransaction(const BatchedTransaction&) = delete;
    BatchedTransaction& operator=(const BatchedTransaction&) = delete;

    void afterCommit(std::function<void()> hook) { m_afterCommit = std::move(hook); }
    void afterRollback(std::function<void()> hook) { m_afterRollback = std::move(hook); }

    // Opens the next batch unless one is open, so what is read next is read under the write lock.
    void begin();
    // Whether the open batch is done: one more item, and the commit after it, would hold the
    // write lock past the budget, or it holds as many items as it may.
    bool full() const;
    // Items the open batch may still take, by count and, once a commit has been timed, by the
    // time left (all of a batch when none is open; at least one in an empty batch).
    int room() const;
    // Runs one item, committing the open batch first when it is full. An item may stand for
    // several (a chunk of rows written together): its weight counts for them.
    void run(Item item, int weight = 1);
    // Runs one item in the open batch (opened when none is), never committing first: for an
    // item whose rows were read under this batch's lock.
    void add(Item item, int weight = 1);
    // Commits the open batch, if any; then the hook after commit.
    void commit();

private:
    int itemLimit() const;
    void runInSavepoint(const Item& item, int weight);
    double commitNs(double items) const;
    void rollBackBatch();
    void close();
    void learn(int items, qint64 workNs, qint64 commitNs);

    Database& m_db;
    CommitBudget m_budget;
    bool m_nested;                       // inside the caller's transaction: no other writer gets in
    std::unique_ptr<Transaction> m_open;
    QElapsedTimer m_held;
    std::vector<std::pair<Item, int>> m_items;   // the open batch's items and weights, kept to run again
    int m_count = 0;                     // the open batch's weight
    bool m_savepoints = false;
    bool m_endedOne = false;
    std::function<void()> m_afterCommit, m_afterRollback;

    // How long items and commits take, learned batch by batch.
    bool m_learned = false;
    double m_itemNs = 0, m_commitNsPerItem = 0, m_minCommitNs = 0;
};

}  // namespace db
