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
    // A writer that waited through the last batch gets in before the next one. A server hands
    // a lock to the writer waiting for it as it is let go, so only the file engine's waiters,
    // which look again every so often, need the pause.
    if (m_endedOne && !m_nested && !m_db.isServer()) letOtherWritersIn();
    m_open = std::make_unique<Transaction>(m_db);
    m_held.start();
}

int BatchedTransaction::itemLimit() const
{
    return m_learned ? m_budget.itemsPerCommit : std::min(m_budget.itemsPerCommit, m_budget.firstCommitItems);
}

double BatchedTransaction::commitNs(double items) const
{
    return std::max(m_commitNsPerItem * items * 1.5, m_minCommitNs);
}

bool BatchedTransaction::full() const
{
    if (!m_open) return false;
    if (m_count >= itemLimit()) return true;
    if (m_count == 0) return false;
    const qint64 held = m_held.nsecsElapsed();
    if (!m_learned) return held >= m_budget.lockNs;
    return double(held) + 2 * m_itemNs + commitNs(m_count + 1) > double(m_budget.lockNs);
}

int BatchedTransaction::room() const
{
    const int byCount = std::max(0, itemLimit() - (m_open ? m_count : 0));
    if (!m_open || m_count == 0 || byCount == 0) return byCount;
    if (!m_learned) return m_held.nsecsElapsed() >= m_budget.lockNs ? 0 : byCount;
    // n more fit while held + (n + 1) items + the commit of count + n stay within the budget.
    const double left = double(m_budget.lockNs) - double(m_held.nsecsElapsed()) - m_itemNs;
    const double perItem = m_itemNs + m_commitNsPerItem * 1.5;
    double fit = perItem > 0 ? (left - m_commitNsPerItem * 1.5 * m_count) / perItem : double(byCount);
    if (m_minCommitNs > 0) fit = std::min(fit, m_itemNs > 0 ? (left - m_minCommitNs) / m_itemNs : fit);
    return int(std::clamp(fit, 0.0, double(byCount)));
}

void BatchedTransaction::run(Item item, int weight)
{
    if (full()) commit();
    add(std::move(item), weight);
}

void BatchedTransaction::add(Item item, int weight)
{
    begin();
    weight = std::max(1, weight);
    if (m_savepoints) {
        runInSavepoint(item, weight);
        return;
    }
    bool failed = false;
    try {
        item();
    } catch (const AppError&) {
        failed = true;   // half written, perhaps: the batch goes again, item by item
    }
    if (!failed) {
        m_items.emplace_back(std::move(item), weight);
        m_count += weight;
        return;
    }
    std::vector<std::pair<Item, int>> before = std::move(m_items);
    rollBackBatch();
    for (const auto& [done, doneWeight] : before) {
        if (full()) commit();
        begin();
        m_savepoints = true;
        runInSavepoint(done, doneWeight);
    }
    begin();
    m_savepoints = true;
    runInSavepoint(item, weight);
}

void BatchedTransaction::runInSavepoint(const Item& item, int weight)
{
    try {
        Transaction one(m_db);
        item();
        one.commit();
    } catch (const AppError&) {
        commit();   // the items before the failing one stay
        throw;
    }
    m_count += weight;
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
