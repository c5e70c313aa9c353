#include "ledger/PostTransactions.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "ledger/LedgerRow.h"
#include "platform/BatchedTransaction.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/Statement.h"
#include "platform/VbRuntime.h"
#include <QHash>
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
constexpr int kChunkRows = 256;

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
    StoredLedgerColumns fields;        // the shared columns as stored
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
    explicit StagingReader(db::Database& d)
        : m_next(d, QStringLiteral("SELECT \"IndexNumber\", %1 FROM \"TransactionTemp\" "
                                   "WHERE \"IndexNumber\" > ? ORDER BY \"IndexNumber\" LIMIT ?").arg(ledgerColumnList()))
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

// The statements of one run.
class Poster {
public:
    explicit Poster(db::Database& d)
        : m_writer(d),
          m_rows(d),
          m_accountExists(d, QStringLiteral("SELECT 1 FROM \"Accounts\" WHERE \"Key\" = ?")),
          m_delete(d, QStringLiteral("DELETE FROM \"TransactionTemp\" WHERE \"IndexNumber\" = ?"))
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

    enum class Result { Posted, Taken };   // taken: another workstation posted it first

    // Posts one row; the batch it runs in undoes what it wrote when it fails.
    Result post(const StagingRow& row)
    {
        if (row.problem) throw *row.problem;
        // Every check that needs no write comes first: most failing rows write nothing at all.
        const BalancesWriter::Change change = m_writer.plan(row.company, row.department, row.account, row.date, row.amount);
        // No staging row to delete means another workstation posted it; nothing is written then.
        if (m_delete.bind(1, row.index).run() != 1) return Result::Taken;
        m_rows.appendTransaction(row.fields, row.amount);
        m_writer.apply(change);
        return Result::Posted;
    }

private:
    BalancesWriter m_writer;
    LedgerRowWriter m_rows;
    db::Statement m_accountExists, m_delete;
    QHash<qint64, bool> m_accounts;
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
    qint64 after = 0;
    for (;;) {
        // The write lock is taken before the rows are read: another workstation posting at the
        // same time waits, and then reads only the rows this one left.
        batch.begin();
        const auto rows = std::make_shared<const std::vector<StagingRow>>(reader.next(after, std::min(kChunkRows, batch.room())));
        if (rows->empty()) break;
        for (size_t i = 0; i < rows->size() && !batch.full(); ++i) {
            after = (*rows)[i].index;
            batch.run([&poster, &batchCounts, rows, i] {
                const StagingRow& row = (*rows)[i];
                if (!poster.accountExists(row.account)) {
                    ++batchCounts.errors;
                    return;
                }
                try {
                    if (poster.post(row) == Poster::Result::Posted) ++batchCounts.posted;
                    else ++batchCounts.taken;
                } catch (const AppError& error) {
                    throw PostingStopped(error, describe(row));
                }
            });
        }
        // The rows of the chunk a full batch left are read again under the next one's lock.
        if (batch.full()) batch.commit();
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
