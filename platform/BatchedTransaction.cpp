#include "platform/BatchedTransaction.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include <algorithm>

namespace db {

BatchedTransaction::BatchedTransaction(Database& d, const CommitBudget& budget)
    : m_db(d), m_budget(budget), m_nested(d.transactionDepth() > 0)
{
    m_budget.itemsPerCommit = std::max(1, m_budget.itemsPerCommit);
    m_budget.firstCommitItems = std::max(1, m_budget.firstCommitItems);
}

// An open batch is undone by its transaction; the run is over, so no hook runs.
BatchedTransaction::~BatchedTransaction() = default;

void BatchedTransaction::begin()
{
    if (m_open) return;
    // A writer that waited through the last batch gets in before the next one.
    if (m_endedOne && !m_nested) letOtherWritersIn();
    m_open = std::make_unique<Transaction>(m_db);
    m_held.start();
}

int BatchedTransaction::itemLimit() const
{
    return m_learned ? m_budget.itemsPerCommit : std::min(m_budget.itemsPerCommit, m_budget.firstCommitItems);
}

bool BatchedTransaction::full() const
{
    if (!m_open) return false;
    if (m_count >= itemLimit()) return true;
    if (m_count == 0) return false;
    const qint64 held = m_held.nsecsElapsed();
    if (!m_learned) return held >= m_budget.lockNs;
    const double next = m_count + 1;
    const double commit = std::max(m_commitNsPerItem * next * 1.5, m_minCommitNs);
    return double(held) + 2 * m_itemNs + commit > double(m_budget.lockNs);
}

int BatchedTransaction::room() const
{
    return std::max(0, itemLimit() - (m_open ? m_count : 0));
}

void BatchedTransaction::run(Item item)
{
    if (full()) commit();
    begin();
    if (m_savepoints) {
        runInSavepoint(item);
        return;
    }
    bool failed = false;
    try {
        item();
    } catch (const AppError&) {
        failed = true;   // half written, perhaps: the batch goes again, item by item
    }
    if (!failed) {
        m_items.push_back(std::move(item));
        ++m_count;
        return;
    }
    std::vector<Item> before = std::move(m_items);
    rollBackBatch();
    for (const Item& done : before) {
        if (full()) commit();
        begin();
        m_savepoints = true;
        runInSavepoint(done);
    }
    begin();
    m_savepoints = true;
    runInSavepoint(item);
}

void BatchedTransaction::runInSavepoint(const Item& item)
{
    try {
        Transaction one(m_db);
        item();
        one.commit();
    } catch (const AppError&) {
        commit();   // the items before the failing one stay
        throw;
    }
    ++m_count;
}

void BatchedTransaction::commit()
{
    if (!m_open) return;
    const qint64 workNs = m_held.nsecsElapsed();
    try {
        m_open->commit();
    } catch (const AppError&) {
        rollBackBatch();
        throw;
    }
    learn(m_count, workNs, m_held.nsecsElapsed() - workNs);
    close();
    if (m_afterCommit) m_afterCommit();
}

void BatchedTransaction::rollBackBatch()
{
    close();   // undone, when not committed
    if (m_afterRollback) m_afterRollback();
}

void BatchedTransaction::close()
{
    m_open.reset();
    m_items.clear();
    m_count = 0;
    m_savepoints = false;
    m_endedOne = true;
}

void BatchedTransaction::learn(int items, qint64 workNs, qint64 commitNs)
{
    if (items <= 0) return;
    const double itemNs = double(workNs) / items;
    const double commitPerItem = double(commitNs) / items;
    // Quick to rise, slow to fall: a slow disk shows at once, a lucky batch counts less.
    m_itemNs = m_learned ? std::max(itemNs, 0.7 * m_itemNs + 0.3 * itemNs) : itemNs;
    m_commitNsPerItem = m_learned ? std::max(commitPerItem, 0.7 * m_commitNsPerItem + 0.3 * commitPerItem) : commitPerItem;
    m_minCommitNs = std::min(double(commitNs), 20e6);
    m_learned = true;
}

}  // namespace db
