#include "ledger/PostTransactions.h"
#include "core/LogError.h"
#include "ledger/FiscalCalendar.h"
#include "core/LedgerDb.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include <QElapsedTimer>
#include <QHash>
#include <sqlite3.h>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace TavrelGlobal {

namespace {

const QString kTitle = QStringLiteral("Post Transactions");
constexpr qint64 kLongestBatchMs = 2000;

// The fields the two tables share, all but IndexNumber, in their stored order.
const QString kSharedFields = QStringLiteral(
    "\"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\", \"FiscalYear\", \"Date\", \"Journal\", "
    "\"Source\", \"Description\", \"VendorNumber\", \"CheckNumber\", \"Amount\", \"MajorCategory\", "
    "\"MinorCategory\"");

const char* const kMonths[12] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};

QString monthColumn(const char* prefix, int month)
{
    if (month < 1 || month > 12) throw AppError::invalidCall();
    return QString::fromLatin1(prefix) + QLatin1String(kMonths[month - 1]);
}

// One statement prepared once per run and stepped again for every row.
class Statement {
public:
    Statement(db::Database& d, QString sql)
        : m_db(d), m_sql(std::move(sql)), m_st(nullptr)
    {
        // Database::prepare binds as many values as the text has placeholders.
        const int count = int(m_sql.count(QLatin1Char('?')));
        m_st = m_db.prepare(m_sql, QVariantList(count));
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int pos, const std::optional<qint64>& value)
    {
        if (!m_bound) { sqlite3_reset(m_st); m_bound = true; }
        const int rc = value ? sqlite3_bind_int64(m_st, pos, *value) : sqlite3_bind_null(m_st, pos);
        if (rc != SQLITE_OK) m_db.raise(rc, m_sql);
        return *this;
    }
    // Runs to the end; the number of rows changed.
    int run()
    {
        if (!m_bound) sqlite3_reset(m_st);
        m_bound = false;
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            const int code = sqlite3_extended_errcode(m_db.handle());
            sqlite3_reset(m_st);
            m_db.raise(code, m_sql);
        }
        const int changed = sqlite3_changes(m_db.handle());
        sqlite3_reset(m_st);
        return changed;
    }
    // True when the query gives a row.
    bool exists()
    {
        if (!m_bound) sqlite3_reset(m_st);
        m_bound = false;
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            const int code = sqlite3_extended_errcode(m_db.handle());
            sqlite3_reset(m_st);
            m_db.raise(code, m_sql);
        }
        sqlite3_reset(m_st);
        return rc == SQLITE_ROW;
    }

private:
    db::Database& m_db;
    QString m_sql;
    sqlite3_stmt* m_st;
    bool m_bound = false;
};

struct StagingRow {
    qint64 index = 0;
    std::optional<qint64> company, department, account;
    QDate date;
    Currency amount;
};

std::optional<qint64> optionalInteger(const db::Query& q, int pos)
{
    const QVariant v = q.value(pos);
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// The statements of one run: month columns are prepared the first time a row needs them.
class Poster {
public:
    explicit Poster(db::Database& d)
        : m_db(d),
          m_accountExists(d, QStringLiteral("SELECT 1 FROM \"Accounts\" WHERE \"Key\" = ?")),
          m_copy(d, QStringLiteral("INSERT INTO \"Transactions\" (%1) SELECT %1 FROM \"TransactionTemp\" "
                                   "WHERE \"IndexNumber\" = ?").arg(kSharedFields)),
          m_delete(d, QStringLiteral("DELETE FROM \"TransactionTemp\" WHERE \"IndexNumber\" = ?")),
          m_addBalance(d, QStringLiteral("INSERT INTO \"Balances\" (\"CompanyNumber\", \"DepartmentNumber\", "
                                         "\"AccountNumber\") VALUES (?, ?, ?)")),
          m_addBudget(d, QStringLiteral("INSERT INTO \"Budgets\" (\"CompanyNumber\", \"DepartmentNumber\", "
                                        "\"AccountNumber\") VALUES (?, ?, ?)"))
    {
    }

    bool accountExists(const std::optional<qint64>& account)
    {
        if (!account) return false;
        const auto cached = m_accounts.constFind(*account);
        if (cached != m_accounts.cend()) return *cached;
        const bool found = m_accountExists.bind(1, account).exists();
        m_accounts.insert(*account, found);
        return found;
    }

    // False when the staging row was no longer there (another workstation posted it).
    bool post(const StagingRow& row)
    {
        if (!row.date.isValid())
            throw AppError::invalidUseOfNull();
        if (m_copy.bind(1, row.index).run() != 1) return false;
        const int month = row.date.month();
        const bool prior = row.date < fiscalStart(row.company.value_or(0));
        add(m_addBalance, balanceUpdate(prior, month), row);
        if (row.date.year() < Clock::today().year()) add(m_addBudget, budgetUpdate(month), row);
        return m_delete.bind(1, row.index).run() == 1;
    }

private:
    QDate fiscalStart(qint64 company)
    {
        const auto found = m_fiscalStarts.constFind(company);
        if (found != m_fiscalStarts.cend()) return *found;
        const QDate start = CurrentFiscalYear(qint32(company));
        m_fiscalStarts.insert(company, start);
        return start;
    }

    static QString updateSql(const QString& table, const QString& column)
    {
        return QStringLiteral("UPDATE \"%1\" SET \"%2\" = COALESCE(\"%2\", 0) + ? WHERE \"CompanyNumber\" = ? "
                              "AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ?").arg(table, column);
    }
    Statement& balanceUpdate(bool prior, int month)
    {
        auto& slot = m_balanceUpdates[size_t(prior ? 12 : 0) + size_t(month - 1)];
        if (!slot) slot = std::make_unique<Statement>(m_db, updateSql(QStringLiteral("Balances"), balanceColumn(prior, month)));
        return *slot;
    }
    Statement& budgetUpdate(int month)
    {
        auto& slot = m_budgetUpdates[size_t(month - 1)];
        if (!slot) slot = std::make_unique<Statement>(m_db, updateSql(QStringLiteral("Budgets"), budgetActualColumn(month)));
        return *slot;
    }

    // Raises the row's month column, adding the key's row (all months 0) when there is none.
    void add(Statement& addRow, Statement& update, const StagingRow& row)
    {
        const auto bindUpdate = [&] {
            update.bind(1, row.amount.raw()).bind(2, row.company).bind(3, row.department).bind(4, row.account);
        };
        bindUpdate();
        if (update.run() > 0) return;
        addRow.bind(1, row.company).bind(2, row.department).bind(3, row.account).run();
        bindUpdate();
        update.run();
    }

    db::Database& m_db;
    Statement m_accountExists, m_copy, m_delete, m_addBalance, m_addBudget;
    std::array<std::unique_ptr<Statement>, 24> m_balanceUpdates;
    std::array<std::unique_ptr<Statement>, 12> m_budgetUpdates;
    QHash<qint64, bool> m_accounts;
    QHash<qint64, QDate> m_fiscalStarts;
};

// The next rows in stored order after the given IndexNumber; a small batch, read whole before
// any of them is posted, so no query is open on the table while it is written.
std::vector<StagingRow> nextRows(db::Database& d, qint64 after, int count)
{
    std::vector<StagingRow> rows;
    rows.reserve(size_t(count));
    db::Query q(d, QStringLiteral("SELECT \"IndexNumber\", \"CompanyNumber\", \"DepartmentNumber\", "
                                  "\"AccountNumber\", \"Date\", \"Amount\" FROM \"TransactionTemp\" "
                                  "WHERE \"IndexNumber\" > ? ORDER BY \"IndexNumber\" LIMIT ?"),
                {after, count});
    while (q.next()) {
        StagingRow row;
        row.index = q.value(0).toLongLong();
        row.company = optionalInteger(q, 1);
        row.department = optionalInteger(q, 2);
        row.account = optionalInteger(q, 3);
        row.date = q.date(QStringLiteral("Date"));
        row.amount = q.currency(QStringLiteral("Amount"));
        rows.push_back(std::move(row));
    }
    return rows;
}

class CacheForRun {
public:
    explicit CacheForRun(db::Database& d) : m_db(d)
    {
        m_previous = d.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        if (m_previous > -kRunCacheKb && m_previous < kRunCacheKb / 4)
            d.executeScript(QStringLiteral("PRAGMA cache_size = -%1").arg(kRunCacheKb));
    }
    ~CacheForRun()
    {
        try {
            m_db.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
        } catch (...) {
        }
    }
private:
    static constexpr qint64 kRunCacheKb = 65536;
    db::Database& m_db;
    qint64 m_previous = 0;
};

}  // namespace

QString balanceColumn(bool priorYear, int month) { return monthColumn(priorYear ? "P_Month" : "C_Month", month); }
QString budgetActualColumn(int month) { return monthColumn("Actual", month); }

PostingOutcome postStagingRows(db::Database& ledger, int rowsPerCommit)
{
    if (rowsPerCommit < 1) rowsPerCommit = 1;
    // Rows land all over the indexes of a large Transactions table: a page cache of the run's
    // own keeps them from being read and written again for every batch.
    const CacheForRun cache(ledger);
    PostingOutcome outcome;
    Poster poster(ledger);
    qint64 after = 0;
    for (;;) {
        // The write lock is taken before the batch is read: another workstation posting at the
        // same time waits, and then reads only the rows this one left.
        db::Transaction batch(ledger);
        const std::vector<StagingRow> rows = nextRows(ledger, after, rowsPerCommit);
        if (rows.empty()) {
            batch.commit();
            return outcome;
        }
        QElapsedTimer held;
        held.start();
        for (const StagingRow& row : rows) {
            // Other workstations wait for the write lock while a batch runs: keep it short.
            if (held.elapsed() > kLongestBatchMs) break;
            after = row.index;
            if (!poster.accountExists(row.account)) {
                ++outcome.errors;
                continue;
            }
            try {
                db::Transaction one(ledger);
                if (poster.post(row)) {
                    one.commit();
                    ++outcome.posted;
                } else {
                    ++outcome.taken;   // rolled back as the savepoint leaves scope
                }
            } catch (const AppError&) {
                batch.commit();        // the rows before the failing one stay posted
                throw;
            }
        }
        batch.commit();
    }
}

void PostTransactions()
{
    const Proc proc("TavrelGlobal_PostTransactions");
    PostingOutcome outcome;
    try {
        outcome = postStagingRows(ledgerDb());
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, kTitle);
        return;
    }
    const QString posted = Vb::Format(qint64(outcome.posted), QStringLiteral("####0"));
    if (outcome.errors == 0) {
        LogError::ErrMsgBox(QStringLiteral("Transaction Posting Complete. %1 transactions posted.").arg(posted),
                            Msg::OKOnly, kTitle);
    } else {
        LogError::ErrMsgBox(QStringLiteral("There were %1 errors.  %2 transactions posted successfully.")
                                .arg(Vb::Format(qint64(outcome.errors), QStringLiteral("#####")), posted),
                            Msg::OKOnly, kTitle);
    }
}

}  // namespace TavrelGlobal
