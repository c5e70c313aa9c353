#include "ledger/PostTransactions.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "ledger/LedgerRow.h"
#include "platform/BatchedTransaction.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/Statement.h"
#include "platform/VbRuntime.h"
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace TavrelGlobal {

namespace {

const QString kTitle = QStringLiteral("Post Transactions");

// Staging rows are read in chunks, each read whole before any of its rows is posted, so no
// query is open on the table while it is written.
constexpr int kChunkRows = 1024;

constexpr int kCompanyField = position(LedgerColumn::CompanyNumber);
constexpr int kDepartmentField = position(LedgerColumn::DepartmentNumber);
constexpr int kAccountField = position(LedgerColumn::AccountNumber);
constexpr int kDateField = position(LedgerColumn::Date);
constexpr int kAmountField = position(LedgerColumn::Amount);

struct StagingRow {
    qint64 index = 0;
    std::optional<qint64> company, department, account;
    QDate date;
    QString storedDate;            // as stored, for the message when it is no date
    bool hasDate = false;
    Currency amount;
    QString storedAmount;          // as stored, when it is no amount
    std::optional<AppError> problem;   // a value that cannot be posted, found as the row was read
    bool plainAmount = false;          // stored as a whole number, so a copy by SQL stores the amount read
    StoredLedgerColumns fields;        // the shared columns as stored

    // Whether the row may be posted together with others, by SQL that copies it across: a row
    // that may fail goes on its own, so the failure names it.
    bool together() const { return !problem && company && department && account && plainAmount; }
};

// "IndexNumber 57, date 03/05/2026, account 3, amount 10.00"
QString describe(const StagingRow& row)
{
    QString date = QStringLiteral("no date");
    if (row.date.isValid()) date = Vb::Format(row.date, QStringLiteral("mm/dd/yyyy"));
    else if (row.hasDate) date = QStringLiteral("invalid date \"%1\"").arg(row.storedDate);
    const QString account = row.account ? QString::number(*row.account) : QStringLiteral("none");
    const QString amount = row.storedAmount.isNull() ? Vb::Format(row.amount, QStringLiteral("###,###,##0.00"))
                                                     : QStringLiteral("\"%1\"").arg(row.storedAmount);
    return QStringLiteral("IndexNumber %1, date %2, account %3, amount %4").arg(row.index).arg(date, account, amount);
}

// The next staging rows in stored order, a chunk at a time.
class StagingReader {
public:
    // Locked as they are read, until the batch ends: a row that another workstation corrects
    // meanwhile is posted as corrected or not yet, never as it was before.
    explicit StagingReader(db::Database& d)
        : m_next(d, d.lockingRead(QStringLiteral("SELECT \"IndexNumber\", %1 FROM \"TransactionTemp\" "
                                                 "WHERE \"IndexNumber\" > ? ORDER BY \"IndexNumber\" LIMIT ?").arg(ledgerColumnList())))
    {
    }

    std::vector<StagingRow> next(qint64 after, int count)
    {
        std::vector<StagingRow> rows;
        rows.reserve(size_t(count));
        m_next.bind(1, after).bind(2, qint64(count));
        while (m_next.step()) rows.push_back(read());
        m_next.reset();
        return rows;
    }

private:
    // The shared columns follow IndexNumber.
    static constexpr int column(int field) { return 1 + field; }

    StagingRow read()
    {
        StagingRow row;
        row.index = m_next.integer(0);
        row.company = m_next.optionalInteger(column(kCompanyField));
        row.department = m_next.optionalInteger(column(kDepartmentField));
        row.account = m_next.optionalInteger(column(kAccountField));
        const int date = column(kDateField), amount = column(kAmountField);
        row.hasDate = !m_next.isNull(date);
        row.date = m_next.date(date);
        if (!row.hasDate) {
            row.problem = AppError::invalidUseOfNull();
        } else if (!row.date.isValid()) {
            row.storedDate = m_next.storedText(date);
            row.problem = AppError::typeMismatch();
        }
        row.plainAmount = m_next.storage(amount) == db::Statement::Storage::Integer;
        try {
            row.amount = m_next.currency(amount);
        } catch (const AppError& e) {
            // Not a number, or beyond the currency range: this row's error, found when it is reached.
            row.storedAmount = m_next.storedText(amount);
            if (!row.problem) row.problem = e;
        }
        for (int i = 0; i < LedgerColumnCount; ++i) row.fields[size_t(i)] = m_next.storedValue(column(i));
        return row;
    }

    db::Statement m_next;
};

// "?, ?, ..., ?"
QString placeholders(int count) { return QStringLiteral(", ?").repeated(count).mid(2); }

// The statements of one run.
class Poster {
public:
    explicit Poster(db::Database& d)
        : m_db(d),
          m_writer(d),
          m_rows(d),
          m_accountExists(d, QStringLiteral("SELECT 1 FROM \"Accounts\" WHERE \"Key\" = ?")),
          m_accountsExist(d, QStringLiteral("SELECT \"Key\" FROM \"Accounts\" WHERE \"Key\" IN (%1)").arg(placeholders(kAccountsTogether))),
          m_delete(d, QStringLiteral("DELETE FROM \"TransactionTemp\" WHERE \"IndexNumber\" = ?")),
          m_copyMany(d, QStringLiteral("INSERT INTO \"Transactions\" (%1) SELECT %1 FROM \"TransactionTemp\" "
                                       "WHERE \"IndexNumber\" IN (%2) ORDER BY \"IndexNumber\"")
                            .arg(ledgerColumnList(), placeholders(kChunkRows))),
          m_deleteMany(d, QStringLiteral("DELETE FROM \"TransactionTemp\" WHERE \"IndexNumber\" IN (%1)")
                              .arg(placeholders(kChunkRows))),
          m_copyRange(d, QStringLiteral("INSERT INTO \"Transactions\" (%1) SELECT %1 FROM \"TransactionTemp\" "
                                        "WHERE \"IndexNumber\" BETWEEN ? AND ? ORDER BY \"IndexNumber\"").arg(ledgerColumnList())),
          m_deleteRange(d, QStringLiteral("DELETE FROM \"TransactionTemp\" WHERE \"IndexNumber\" BETWEEN ? AND ?"))
    {
    }

    bool accountExists(const std::optional<qint64>& account)
    {
        if (!account) return false;
        const auto cached = m_accounts.constFind(*account);
        if (cached != m_accounts.cend()) return *cached;
        m_accountExists.bind(1, *account);
        const bool found = m_accountExists.step();
        m_accountExists.reset();
        m_accounts.insert(*account, found);
        return found;
    }

    // The accounts of many rows not asked for yet, asked for in a few statements.
    void learnAccounts(const std::vector<StagingRow>& rows, size_t from, size_t to)
    {
        std::vector<qint64> unknown;
        for (size_t i = from; i < to; ++i)
            if (rows[i].account && !m_accounts.contains(*rows[i].account)) unknown.push_back(*rows[i].account);
        std::sort(unknown.begin(), unknown.end());
        unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
        for (size_t first = 0; first < unknown.size(); first += kAccountsTogether) {
            const size_t n = std::min(unknown.size() - first, size_t(kAccountsTogether));
            // The last account again fills the list.
            for (size_t i = 0; i < size_t(kAccountsTogether); ++i) m_accountsExist.bind(int(i) + 1, unknown[first + std::min(i, n - 1)]);
            QSet<qint64> found;
            while (m_accountsExist.step()) found.insert(m_accountsExist.integer(0));
            m_accountsExist.reset();
            // Kept only once the answer is whole.
            for (size_t i = first; i < first + n; ++i) m_accounts.insert(unknown[i], found.contains(unknown[i]));
        }
    }

    enum class Result { Posted, Taken };   // taken: another workstation posted it first

    // Posts one row; the batch it runs in undoes what it wrote when it fails.
    Result post(const StagingRow& row)
    {
        if (row.problem) throw *row.problem;
        // The delete claims the row: none to delete means another workstation posted it, and
        // nothing is written then. A workstation that reaches it while another's batch holds it
        // waits for that batch to end.
        if (m_delete.bind(1, row.index).run() != 1) return Result::Taken;
        const BalancesWriter::Change change = m_writer.plan(row.company, row.department, row.account, row.date, row.amount);
        m_rows.appendTransaction(row.fields, row.amount);
        m_writer.apply(change);
        return Result::Posted;
    }

    // Posts rows that may go together (at most a chunk, their accounts there) in a few
    // statements: copied across by SQL, deleted, and their amounts added. False, or a raise,
    // when not every row could be written so (another workstation posted one first, a sum
    // overflows, a value is refused): the caller's savepoint then undoes what was written and
    // the rows go one by one, which names the row at fault.
    // Whole: the rows are every row the chunk read from the first to the last, so the first and
    // last IndexNumber name them. A row in that range the chunk did not read (another
    // workstation's, stored since) makes the count differ, and the rows go one by one.
    bool postTogether(const std::vector<const StagingRow*>& rows, bool whole)
    {
        if (rows.empty()) return true;
        const int n = int(rows.size());
        const std::array<db::Statement*, 2> statements =
            whole ? std::array<db::Statement*, 2>{&m_copyRange, &m_deleteRange} : std::array<db::Statement*, 2>{&m_copyMany, &m_deleteMany};
        // The copy runs on a server while the sums are made ready; the counts are checked once all ran.
        db::StatementGroup group(m_db);
        for (db::Statement* s : statements) {
            if (whole) {
                s->bind(1, rows.front()->index).bind(2, rows.back()->index);
            } else {
                // The last row again fills the list: one statement serves any number of rows.
                for (int i = 0; i < kChunkRows; ++i) s->bind(i + 1, rows[size_t(std::min(i, n - 1))]->index);
            }
            group.run(*s);
        }
        std::vector<BalancesWriter::Amount> amounts;
        amounts.reserve(rows.size());
        for (const StagingRow* row : rows) amounts.push_back({*row->company, *row->department, *row->account, row->date, row->amount});
        m_writer.addAll(amounts, group);
        const std::vector<int> counts = group.finish();
        if (counts.at(0) != n || counts.at(1) != n) return false;
        m_writer.addMissing(counts);
        return true;
    }

    db::Database& database() { return m_db; }

private:
    db::Database& m_db;
    BalancesWriter m_writer;
    LedgerRowWriter m_rows;
    static constexpr int kAccountsTogether = 64;
    db::Statement m_accountExists, m_accountsExist, m_delete, m_copyMany, m_deleteMany, m_copyRange, m_deleteRange;
    QHash<qint64, bool> m_accounts;
};

// One staging row posted on its own, as an item of the batch.
db::BatchedTransaction::Item postOne(Poster& poster, PostingOutcome& counts, std::shared_ptr<const std::vector<StagingRow>> rows, size_t i)
{
    return [&poster, &counts, rows, i] {
        const StagingRow& row = (*rows)[i];
        if (!poster.accountExists(row.account)) {
            ++counts.errors;
            return;
        }
        try {
            if (poster.post(row) == Poster::Result::Posted) ++counts.posted;
            else ++counts.taken;
        } catch (const AppError& error) {
            throw PostingStopped(error, describe(row));
        }
    };
}

// Which way posts rows quicker on this connection, learned as the run goes: together, in a few
// statements (the way when each statement is a trip to a server and back), or one by one (the
// way when statements run in this process, cheapest one at a time). Each way's first chunk is
// not timed, its statements being prepared then; after both have been timed the quicker one
// posts, and every so often the other is tried again on a few rows, as the ledger grows. The
// further behind the other way is, the longer until it is tried again, so that its trials
// never cost more than a small part of the run.
class Pace {
public:
    static constexpr int kTrialRows = 16;
    static constexpr int kFirstTrialRows = 1;   // only prepares its statements
    static constexpr int kTrialEvery = 16;      // chunks, at least

    bool together() const
    {
        if (learning()) return m_chunks % 2 == 0;
        return trialDue() != quickerTogether();
    }
    // Rows the next chunk may hold: a trial of one by one while learning, or of the slower way
    // after, holds a few.
    int rows(int room) const
    {
        if (learning()) return together() ? room : std::min(room, m_timed[1] == 0 ? kFirstTrialRows : kTrialRows);
        return trialDue() ? std::min(room, kTrialRows) : room;
    }
    void timed(bool together, qint64 rows, qint64 ns)
    {
        const bool trial = !learning() && trialDue();
        ++m_chunks;
        m_sinceTrial = trial ? 0 : m_sinceTrial + 1;
        const int way = together ? 0 : 1;
        if (rows <= 0 || ++m_timed[way] == 1) return;
        const double perRow = double(ns) / double(rows);
        m_nsPerRow[way] = m_timed[way] == 2 ? perRow : 0.7 * m_nsPerRow[way] + 0.3 * perRow;
    }

private:
    bool learning() const { return m_timed[0] < 2 || m_timed[1] < 2; }
    bool quickerTogether() const { return m_nsPerRow[0] <= m_nsPerRow[1]; }
    // A trial of kTrialRows rows of the slower way after at least as many chunks of the quicker
    // one as it is times slower: the trial costs about 1/64 of what those chunks took.
    bool trialDue() const
    {
        const double quick = std::max(std::min(m_nsPerRow[0], m_nsPerRow[1]), 1.0);
        const double behind = std::max(m_nsPerRow[0], m_nsPerRow[1]) / quick;
        return m_sinceTrial + 1 >= std::max(double(kTrialEvery), behind);
    }

    int m_chunks = 0;
    int m_sinceTrial = 0;             // chunks since the slower way was last tried
    int m_timed[2] = {0, 0};          // chunks seen, together and one by one
    double m_nsPerRow[2] = {0, 0};
};

}  // namespace

PostingOutcome postStagingRows(db::Database& ledger, int rowsPerCommit)
{
    const db::LongWriteRun run(ledger, kPostingCacheKib);
    db::CommitBudget budget = db::budgets::kPosting;
    budget.itemsPerCommit = rowsPerCommit;
    PostingOutcome outcome, batchCounts;
    db::BatchedTransaction batch(ledger, budget);
    batch.afterCommit([&] {
        outcome.posted += batchCounts.posted;
        outcome.errors += batchCounts.errors;
        outcome.taken += batchCounts.taken;
        batchCounts = {};
    });
    batch.afterRollback([&] { batchCounts = {}; });
    Poster poster(ledger);
    StagingReader reader(ledger);
    Pace pace;
    qint64 after = 0;
    for (;;) {
        // The write lock is taken before the rows are read: another workstation posting at the
        // same time waits, and then reads only the rows this one left.
        // A batch with room for a few rows only ends there: rows go together in chunks of many.
        if (batch.full() || batch.room() < std::min(kChunkRows / 8, rowsPerCommit)) batch.commit();
        batch.begin();
        const bool goTogether = pace.together();
        const auto rows = std::make_shared<const std::vector<StagingRow>>(
            reader.next(after, pace.rows(std::min(kChunkRows, batch.room()))));
        if (rows->empty()) break;
        after = rows->back().index;
        QElapsedTimer took;
        took.start();
        bool timed = true;   // the chunk went the way chosen
        // Runs of rows that may go together are posted together; any other row on its own.
        for (size_t from = 0; from < rows->size();) {
            if (!goTogether || !(*rows)[from].together()) {
                timed = timed && !goTogether;
                batch.add(postOne(poster, batchCounts, rows, from), 1);
                ++from;
                continue;
            }
            size_t to = from;
            while (to < rows->size() && (*rows)[to].together()) ++to;
            const auto refused = std::make_shared<bool>(false);
            batch.add([&poster, &batchCounts, rows, from, to, refused] {
                if (*refused) return;   // run again after a later failure: still one by one
                std::vector<const StagingRow*> postable;
                int missingAccount = 0;
                poster.learnAccounts(*rows, from, to);
                for (size_t i = from; i < to; ++i) {
                    if (poster.accountExists((*rows)[i].account)) postable.push_back(&(*rows)[i]);
                    else ++missingAccount;
                }
                db::Transaction together(poster.database());
                bool posted = false;
                try {
                    posted = poster.postTogether(postable, missingAccount == 0);
                } catch (const AppError&) {
                    // Not lost: the rows go one by one next, and the one at fault reports it.
                }
                if (posted) {
                    together.commit();
                    batchCounts.posted += int(postable.size());
                    batchCounts.errors += missingAccount;
                    return;
                }
                // Undone for certain before any row goes again, or the run stops here.
                together.rollback();
                *refused = true;
            }, int(to - from));
            if (*refused) {
                timed = false;
                for (size_t i = from; i < to; ++i) batch.add(postOne(poster, batchCounts, rows, i), 1);
            }
            from = to;
        }
        pace.timed(goTogether, timed ? qint64(rows->size()) : 0, took.nsecsElapsed());
    }
    batch.commit();
    return outcome;
}

void PostTransactions()
{
    const Proc proc("TavrelGlobal_PostTransactions");
    PostingOutcome outcome;
    try {
        outcome = postStagingRows(ledgerDb());
    } catch (const PostingStopped& stopped) {
        LogError::ReportError(stopped,
                              QStringLiteral("Posting stopped at the staging row with %1. Correct or delete the row "
                                             "in the edit list, then post again.").arg(stopped.row()),
                              Msg::OKOnly, kTitle);
        return;
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, kTitle);
        return;
    }
    const QString posted = Vb::Format(qint64(outcome.posted), QStringLiteral("####0"));
    if (outcome.errors == 0) {
        MsgBox(QStringLiteral("Transaction Posting Complete. %1 transactions posted.").arg(posted),
               Msg::OKOnly, kTitle);
    } else {
        MsgBox(QStringLiteral("There were %1 errors.  %2 transactions posted successfully.")
                   .arg(Vb::Format(qint64(outcome.errors), QStringLiteral("#####")), posted),
               Msg::OKOnly, kTitle);
    }
}

}  // namespace TavrelGlobal
