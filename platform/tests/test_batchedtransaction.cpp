#include "platform/BatchedTransaction.h"
#include "platform/Db.h"
#include "platform/testsupport/TestSupport.h"
#include <QThread>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>
#include <vector>

using namespace db;

namespace {

const char* kSchema = R"SQL(
CREATE TABLE "Item" ("Number" LONG NOT NULL UNIQUE);
CREATE TABLE "Parent" ("Key" LONG PRIMARY KEY);
CREATE TABLE "Child" ("Parent" LONG REFERENCES "Parent" ("Key") DEFERRABLE INITIALLY DEFERRED);
)SQL";

constexpr qint64 kLongBudgetNs = 60'000'000'000;

struct Batched : ::testing::Test {
    testsupport::TempFolder dir;
    testsupport::TestDatabase where{dir, "items.mdb"};
    std::shared_ptr<Database> d = Database::create(where.target(), kSchema);
    std::vector<int> runs;               // every run of an item, by number, retries included

    void insert(int n) { d->execute(QStringLiteral("INSERT INTO Item (Number) VALUES (?)"), {n}); }
    qint64 count(const QString& sql) { return d->scalar(sql).toLongLong(); }
    BatchedTransaction::Item item(int n)
    {
        return [this, n] {
            runs.push_back(n);
            insert(n);
        };
    }
};

}  // namespace

TEST_F(Batched, CommitsByItemCountAndByTimeBudget)
{
    const struct {
        const char* name;
        CommitBudget budget;
        int sleepMs;
        int items;
        std::vector<qint64> sizes;   // items of each commit; empty: one or two each
    } cases[] = {
        {"items per commit", {kLongBudgetNs, 2, 2}, 0, 5, {2, 2, 1}},
        {"first commit smaller until one was timed", {kLongBudgetNs, 3, 1}, 0, 5, {1, 3, 1}},
        // Each item takes longer than half the budget: never more than two share a commit,
        // however slow the machine.
        {"time budget", {50'000'000, 1000, 1000}, 30, 6, {}},
    };
    for (const auto& c : cases) {
        d->execute(QStringLiteral("DELETE FROM Item"));
        std::vector<qint64> sizes;
        qint64 before = 0;
        {
            BatchedTransaction batch(*d, c.budget);
            batch.afterCommit([&] {
                EXPECT_EQ(d->transactionDepth(), 0) << c.name;
                const qint64 now = count(QStringLiteral("SELECT count(*) FROM Item"));
                sizes.push_back(now - before);
                before = now;
            });
            for (int n = 1; n <= c.items; ++n) {
                batch.run([&, n] {
                    insert(n);
                    if (c.sleepMs) QThread::msleep(c.sleepMs);
                });
            }
            batch.commit();
        }
        EXPECT_EQ(before, c.items) << c.name;
        if (!c.sizes.empty()) {
            EXPECT_EQ(sizes, c.sizes) << c.name;
            continue;
        }
        EXPECT_GE(sizes.size(), 3u) << c.name;
        for (qint64 size : sizes) {
            EXPECT_GE(size, 1) << c.name;
            EXPECT_LE(size, 2) << c.name;
        }
    }
}

// An item may stand for several (a chunk of rows written together): it takes that much room,
// by count and, once a commit has been timed, by time.
TEST_F(Batched, AnItemStandingForSeveralTakesTheirRoom)
{
    std::vector<qint64> commits;
    {
        BatchedTransaction batch(*d, {kLongBudgetNs, 10, 10});
        batch.afterCommit([&] { commits.push_back(count(QStringLiteral("SELECT count(*) FROM Item"))); });
        EXPECT_EQ(batch.room(), 10);
        batch.run(item(1), 4);
        EXPECT_EQ(batch.room(), 6);
        batch.add(item(2), 6);
        EXPECT_TRUE(batch.full());
        EXPECT_EQ(batch.room(), 0);
        batch.add(item(3), 1);   // read under this batch's lock: never committed apart from it
        EXPECT_EQ(commits, std::vector<qint64>{});
        batch.run(item(4), 1);   // the full batch is committed first
        EXPECT_EQ(commits, std::vector<qint64>{3});
        batch.commit();
    }
    EXPECT_EQ(commits, (std::vector<qint64>{3, 4}));

    // Items that each take more than half the budget: once that is known, a batch with one in
    // it has no room for another.
    BatchedTransaction batch(*d, {50'000'000, 1000, 1000});
    const auto slow = [&] { QThread::msleep(30); };
    batch.run(slow, 1);
    batch.commit();
    batch.run(slow, 1);
    EXPECT_EQ(batch.room(), 0);
    EXPECT_TRUE(batch.full());
    batch.commit();
}

TEST_F(Batched, AFailingItemIsUndoneAloneAndStopsTheRunAfterTheOnesBeforeItCommit)
{
    const struct { const char* name; int itemsPerCommit; std::vector<int> runs; int commits; } cases[] = {
        // The quick pass runs 1 to 3; 3 fails half written, and 1 and 2 go again in savepoints.
        {"in one batch", 1000, {1, 2, 3, 1, 2, 3}, 1},
        // 1 and 2 are committed already; 3 fails alone in the next batch.
        {"after a commit", 2, {1, 2, 3, 3}, 2},
    };
    for (const auto& c : cases) {
        d->execute(QStringLiteral("DELETE FROM Item"));
        runs.clear();
        int commits = 0, rollbacks = 0;
        BatchedTransaction batch(*d, {kLongBudgetNs, c.itemsPerCommit, c.itemsPerCommit});
        batch.afterCommit([&] { ++commits; });
        batch.afterRollback([&] { ++rollbacks; });
        batch.run(item(1));
        batch.run(item(2));
        int failure = 0;
        try {
            batch.run([this] {
                runs.push_back(3);
                insert(3);
                insert(1);   // refused: 1 is there already
            });
        } catch (const AppError& e) {
            failure = e.number();
        }
        EXPECT_NE(failure, 0) << c.name;
        EXPECT_EQ(runs, c.runs) << c.name;
        EXPECT_EQ(d->transactionDepth(), 0) << c.name;   // no batch left open
        EXPECT_EQ(testsupport::joinedColumn(*d, QStringLiteral("SELECT Number FROM Item ORDER BY Number")), QStringLiteral("1,2"))
            << c.name;
        EXPECT_EQ(rollbacks, 1) << c.name;   // the quick pass, undone
        EXPECT_EQ(commits, c.commits) << c.name;
    }
}

TEST_F(Batched, TheErrorAnItemRaisesComesBackAsItWasThrown)
{
    struct Named : AppError {
        Named() : AppError(3022, QStringLiteral("refused")) {}
        QString where = QStringLiteral("item 2");
    };
    BatchedTransaction batch(*d, {kLongBudgetNs, 1000, 1000});
    batch.run(item(1));
    try {
        batch.run([] { throw Named(); });
        FAIL() << "no error";
    } catch (const Named& e) {
        EXPECT_EQ(e.where, QStringLiteral("item 2"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Item")), 1);
}

TEST_F(Batched, TheHookAfterCommitSeesTheBatchOnFileAndAFailedCommitRollsBack)
{
    auto other = Database::open(where.target());
    std::vector<qint64> seen;
    int rollbacks = 0;
    {
        BatchedTransaction batch(*d, {kLongBudgetNs, 2, 2});
        batch.afterCommit([&] { seen.push_back(other->scalar(QStringLiteral("SELECT count(*) FROM Item")).toLongLong()); });
        batch.afterRollback([&] { ++rollbacks; });
        for (int n = 1; n <= 3; ++n) batch.run(item(n));
        EXPECT_EQ(seen, (std::vector<qint64>{2}));
        batch.commit();
        batch.commit();   // nothing open: no commit, no hook
    }
    EXPECT_EQ(seen, (std::vector<qint64>{2, 3}));
    EXPECT_EQ(rollbacks, 0);

    // A child without its parent is refused only at the commit.
    if (!d->isServer()) d->executeScript(QStringLiteral("PRAGMA foreign_keys = ON"));   // the server always checks them
    BatchedTransaction batch(*d, {kLongBudgetNs, 1000, 1000});
    batch.afterCommit([&] { seen.push_back(-1); });
    batch.afterRollback([&] { ++rollbacks; });
    batch.run(item(4));
    batch.run([this] { d->execute(QStringLiteral("INSERT INTO Child (Parent) VALUES (7)")); });
    EXPECT_NE(testsupport::errorNumber([&] { batch.commit(); }), 0);
    EXPECT_EQ(rollbacks, 1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(d->transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Item")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Child")), 0);
}

TEST_F(Batched, InsideTheCallersTransactionBatchesAreSavepoints)
{
    {
        Transaction outer(*d);
        insert(100);
        int commits = 0;
        BatchedTransaction batch(*d, {kLongBudgetNs, 2, 2});
        batch.afterCommit([&] {
            ++commits;
            EXPECT_EQ(d->transactionDepth(), 1);   // the caller's, still open
        });
        for (int n = 1; n <= 3; ++n) {
            // An item with its own transaction nests inside the batch.
            batch.run([this, n] {
                Transaction own(*d);
                insert(n);
                own.commit();
            });
        }
        EXPECT_THROW(batch.run([this] { insert(100); }), AppError);
        EXPECT_EQ(commits, 2);
        EXPECT_EQ(d->transactionDepth(), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Item")), 4);
    }   // the caller's rollback takes the batches with it
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Item")), 0);
    EXPECT_EQ(d->transactionDepth(), 0);
}

TEST_F(Batched, AnotherWriterGetsInBetweenTwoBatches)
{
    std::atomic<bool> go{false}, written{false};
    std::thread other([&] {
        auto second = Database::open(where.target());
        while (!go) QThread::msleep(1);
        Transaction t(*second);   // waits for the run's write lock
        second->execute(QStringLiteral("INSERT INTO Parent (Key) VALUES (1)"));
        t.commit();
        written = true;
    });
    int batchesAfter = 0;   // batches the run committed after the other's write
    {
        BatchedTransaction batch(*d, {kLongBudgetNs, 1, 1});
        batch.afterCommit([&] {
            go = true;
            if (written) ++batchesAfter;
        });
        for (int n = 1; n <= 10; ++n) {
            batch.run([this, n] {
                insert(n);
                QThread::msleep(15);
            });
        }
        batch.commit();
    }
    other.join();
    EXPECT_GE(batchesAfter, 1);   // not kept waiting to the end of the run
}
