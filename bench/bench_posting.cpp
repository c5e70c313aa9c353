// Posting and trial-balance benchmark on a large ledger.
//
//   build/bench/bench_posting [folder [staged rows]]
//   build/bench/bench_posting --server "<connection string>" [folder [staged rows]]
//
// With --server (a libpq connection string of key=value words, of an account that may create a
// schema) the ledger is built on that server, in a schema "bench_posting" of the database it
// names, made afresh by every run; the same lines are printed. The second connection then
// raises (by nothing) the Balances row of a staging row that posting is about to reach: on the
// server, writers wait for the rows they share, not for one write lock.
//
// The ledger built in a folder is kept there (bench_posting-built.mdb) and copied by the next
// run in the same folder; delete it to build again.
// Builds a ledger of 30 companies with 5 departments each, 300 accounts and 1,000,000 posted
// transactions in the folder (a temporary one when none is given), stages 100,000 rows and
// measures, in one run and with the same connection settings (printed beside the figures):
//   - staging rows posted per second by TavrelGlobal::PostTransactions, while a second
//     connection makes a small write every few milliseconds and times how long it waits for
//     the write lock; bytes written per posted row;
//   - the same rows written by plain bulk SQL in one transaction (INSERT INTO Transactions
//     SELECT ..., the Balances and Budgets updates, DELETE FROM TransactionTemp), and the ratio;
//   - posting once more with no second connection, as the baseline runs, and that ratio;
//   - the baseline's SQL again, cut into commits of 2,000 and of 10,000 rows (posting's batches
//     hold a few thousand): what short commits cost by themselves; both postings against the
//     commits of 10,000 rows, the goal on a server;
//   - one company's trial balance with a line per department beside the one grouped query that
//     reads the same sums, each the median of seven runs in turn: time and peak memory.
// Each timed run starts after a sync, so no earlier run's writes are still going to the disk,
// and after an untimed posting of the same rows, so it finds the ledger as every other run does.
// Goals: posting at no less than 0.8 of the bulk rate; no wait of the second connection longer
// than a quarter of a second; the trial balance within 1.5 times the grouped query, with memory
// that does not grow with the number of transactions.
#include "bench/BenchSupport.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "data/Schema.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerStructure.h"
#include "ledger/PostTransactions.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "reports/clsTrialBalance.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <utility>
#include <string>
#include <unistd.h>

using namespace TavrelGlobal;

using namespace bench;

namespace {

constexpr int kCompanies = 30;
constexpr int kDepartments = 5;
constexpr int kAccounts = 300;
constexpr int kPosted = 1000000;
int kStaged = 100000;
constexpr int kStagedSeed = 11;   // the spread of the staged rows over the accounts
bool gServer = false;   // the ledger is on a database server

// Bytes this process has handed to write() so far (database, log and temporary files).
long long writtenBytes()
{
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

// Another workstation: a small write every few milliseconds on a connection of its own, timing
// how long each waits for the write lock.
class SecondWorkstation {
public:
    explicit SecondWorkstation(QString path) : m_path(std::move(path)) {}
    void start() { m_thread = std::thread([this] { run(); }); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    void print() const
    {
        if (m_waits.empty()) {
            std::printf("second connection: no writes (%s)\n", qPrintable(m_failure));
            return;
        }
        std::vector<double> sorted = m_waits;
        std::sort(sorted.begin(), sorted.end());
        std::printf("second connection: %zu small writes during posting; lock wait longest %.3f s, median %.4f s "
                    "(goal <= 0.25 s); longest whole write %.3f s%s\n",
                    sorted.size(), sorted.back(), sorted[sorted.size() / 2], m_longestWrite,
                    m_failure.isEmpty() ? "" : qPrintable(QStringLiteral(" [%1]").arg(m_failure)));
    }

private:
    void run()
    {
        try {
            auto d = db::Database::open(m_path);
            while (!m_stop) {
                if (gServer) {
                    serverProbe(*d);
                    continue;
                }
                QElapsedTimer t;
                t.start();
                db::Transaction txn(*d);
                const double wait = double(t.nsecsElapsed()) / 1e9;
                d->execute(QStringLiteral("INSERT INTO BenchProbe (At) VALUES (?)"), {QDateTime::currentDateTime()});
                txn.commit();
                m_waits.push_back(wait);
                m_longestWrite = std::max(m_longestWrite, double(t.nsecsElapsed()) / 1e9);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        } catch (const AppError& e) {
            m_failure = e.description();
        }
    }
    // A write to the Balances row of the staging row 20 past the last one posting has committed,
    // which posting's open batch is about to lock or holds: the wait is for that batch's commit.
    // Posting takes the rows in staged order, so the first staging row left tells how far it is
    // (read from the front of the table's key, past rows whose delete is committed; the end of
    // Transactions' key would have every row of the open batch checked by each probe); the
    // staged row's key follows from how the rows were generated.
    void serverProbe(db::Database& d)
    {
        const QString first = QStringLiteral("SELECT min(IndexNumber) FROM TransactionTemp");
        if (m_stagedFirst < 0) m_stagedFirst = d.scalar(first).toLongLong();
        const QVariant left = d.scalar(first);
        const qint64 i = left.isNull() ? kStaged + 1 : left.toLongLong() - m_stagedFirst + 20;
        if (i > kStaged) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return;
        }
        const qint64 company = 1 + i % kCompanies;
        const QVariantList key = {company, company * 100 + 1 + (i / kCompanies) % kDepartments,
                                  1 + ((i / (kCompanies * kDepartments)) * kStagedSeed + i / 7) % kAccounts};
        QElapsedTimer t;
        t.start();
        db::Transaction txn(d);
        d.execute(QStringLiteral("UPDATE Balances SET C_Month01 = C_Month01 + 0 WHERE CompanyNumber = ? AND "
                                 "DepartmentNumber = ? AND AccountNumber = ?"), key);
        const double wait = double(t.nsecsElapsed()) / 1e9;
        txn.commit();
        m_waits.push_back(wait);
        m_longestWrite = std::max(m_longestWrite, double(t.nsecsElapsed()) / 1e9);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }

    qint64 m_stagedFirst = -1;    // the first staging row before posting began
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<double> m_waits;
    double m_longestWrite = 0;
    QString m_failure;
};

QString shared() { return QStringLiteral("CompanyNumber, DepartmentNumber, AccountNumber, FiscalYear, Date, Journal, "
                                         "Source, Description, VendorNumber, CheckNumber, Amount, MajorCategory, MinorCategory"); }

// Rows i = 1..count of a deterministic spread over companies, departments, accounts and the
// eighteen months up to the end of this year's June.
// Fills {name} markers (QString::arg would also read the "%03d" of printf as a marker).
QString fill(QString sql, const std::initializer_list<std::pair<const char*, qint64>>& values)
{
    for (const auto& [name, value] : values)
        sql.replace(QLatin1Char('{') + QString::fromLatin1(name) + QLatin1Char('}'), QString::number(value));
    return sql;
}

// Rows i = 1..count of a deterministic spread over companies, departments, accounts and the
// eighteen months from last year's January.
QString generated(const QString& table, int count, int seed, int firstYear)
{
    if (gServer)
        return fill(QStringLiteral(
            "INSERT INTO ") + table + QStringLiteral(" (CompanyNumber, DepartmentNumber, AccountNumber, Date, Journal, Source, "
            "Description, CheckNumber, Amount) "
            "SELECT 1 + i % {companies}, (1 + i % {companies}) * 100 + 1 + (i / {companies}) % {departments}, "
            "1 + ((i / ({companies} * {departments})) * {seed} + i / 7) % {accounts}, "
            "make_date({year}, 1, 1) + (i * 13) % 546, "
            "'             General', 'J-' || lpad(CAST(i % 9999 AS varchar), 6, '0'), 'Generated line ' || i, 0, "
            "(CAST(i AS bigint) * 37 % 200001 - 100000) * 100 FROM generate_series(1, {count}) AS n(i);"),
            {{"count", count}, {"companies", kCompanies}, {"departments", kDepartments}, {"seed", seed},
             {"accounts", kAccounts}, {"year", firstYear}});
    return fill(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {count}) "
        "INSERT INTO ") + table + QStringLiteral(" (CompanyNumber, DepartmentNumber, AccountNumber, Date, Journal, Source, "
        "Description, CheckNumber, Amount) "
        "SELECT 1 + i % {companies}, (1 + i % {companies}) * 100 + 1 + (i / {companies}) % {departments}, "
        "1 + ((i / ({companies} * {departments})) * {seed} + i / 7) % {accounts}, "
        "date('{year}-01-01', '+' || ((i * 13) % 546) || ' days'), "
        "'             General', 'J-' || printf('%06d', i % 9999), 'Generated line ' || i, 0, "
        "((i * 37) % 200001 - 100000) * 100 FROM n;"),
        {{"count", count}, {"companies", kCompanies}, {"departments", kDepartments}, {"seed", seed},
         {"accounts", kAccounts}, {"year", firstYear}});
}

// The same ledger on the server, in its dialect.
void buildServerLedger(db::Database& d, int thisYear)
{
    const std::initializer_list<std::pair<const char*, qint64>> sizes{
        {"companies", kCompanies}, {"departments", kDepartments}, {"accounts", kAccounts},
        {"year", thisYear}, {"lastyear", thisYear - 1}};
    d.executeScript(QStringLiteral("BEGIN;") + fill(QStringLiteral(
        "INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) "
        "SELECT i, 'Company ' || i, CASE i % 3 WHEN 0 THEN 12 WHEN 1 THEN 6 ELSE 9 END, "
        "CASE i % 3 WHEN 0 THEN {year} ELSE {lastyear} END FROM generate_series(1, {companies}) AS c(i);"
        "INSERT INTO Department (\"Department Number\", Name, \"Company Number\") "
        "SELECT i * 100 + j, 'Building ' || (i * 100 + j), i FROM generate_series(1, {companies}) AS c(i), "
        "generate_series(1, {departments}) AS dd(j);"
        "INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, \"Account Number\", OldAccountNumber, OldSubNumber) "
        "SELECT i, 'Account ' || lpad(CAST(i AS varchar), 3, '0'), lpad(CAST(1 + i % 5 AS varchar), 3, '0') || '_', "
        "lpad(CAST(1 + i % 5 AS varchar), 3, '0') || '_', i, CAST(1000 + i AS varchar), '000' "
        "FROM generate_series(1, {accounts}) AS n(i);"), sizes)
        + generated(QStringLiteral("Transactions"), kPosted, 7, thisYear - 1)
        + QStringLiteral("INSERT INTO Balances (CompanyNumber, DepartmentNumber, AccountNumber) "
                         "SELECT DISTINCT CompanyNumber, DepartmentNumber, AccountNumber FROM Transactions;"
                         "CREATE TABLE BenchProbe (At DATETIME); COMMIT;"));
    // Hint bits and statistics set once here, not by whichever timed run reads the rows first.
    d.executeScript(QStringLiteral("VACUUM ANALYZE"));
}

void buildLedger(db::Database& d, int thisYear)
{
    if (gServer) {
        buildServerLedger(d, thisYear);
        return;
    }
    const std::initializer_list<std::pair<const char*, qint64>> sizes{
        {"companies", kCompanies}, {"departments", kDepartments}, {"accounts", kAccounts},
        {"year", thisYear}, {"lastyear", thisYear - 1}};
    // A large cache while the ledger is built; the measurements run with the program's own.
    const QVariant cache = d.scalar(QStringLiteral("PRAGMA cache_size"));
    d.executeScript(QStringLiteral("PRAGMA cache_size = -1048576; BEGIN IMMEDIATE;"));
    d.executeScript(fill(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {companies}) "
        "INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) "
        "SELECT i, 'Company ' || i, CASE i % 3 WHEN 0 THEN 12 WHEN 1 THEN 6 ELSE 9 END, "
        "CASE i % 3 WHEN 0 THEN {year} ELSE {lastyear} END FROM n;"), sizes));
    d.executeScript(fill(QStringLiteral(
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < {companies}), "
        "dd(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM dd WHERE j < {departments}) "
        "INSERT INTO Department (\"Department Number\", Name, \"Company Number\") "
        "SELECT i * 100 + j, 'Building ' || (i * 100 + j), i FROM c, dd;"), sizes));
    d.executeScript(fill(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {accounts}) "
        "INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, \"Account Number\", OldAccountNumber, OldSubNumber) "
        "SELECT i, 'Account ' || printf('%03d', i), printf('%03d_', 1 + i % 5), printf('%03d_', 1 + i % 5), i, "
        "printf('%04d', 1000 + i), '000' FROM n;"), sizes));
    d.executeScript(generated(QStringLiteral("Transactions"), kPosted, 7, thisYear - 1));
    d.executeScript(QStringLiteral("INSERT INTO Balances (CompanyNumber, DepartmentNumber, AccountNumber) "
                                   "SELECT DISTINCT CompanyNumber, DepartmentNumber, AccountNumber FROM Transactions;"));
    d.executeScript(QStringLiteral("CREATE TABLE BenchProbe (At DATETIME);"));
    d.executeScript(QStringLiteral("COMMIT; PRAGMA wal_checkpoint(TRUNCATE); PRAGMA cache_size = %1;").arg(cache.toLongLong()));
}

void stage(db::Database& d, int thisYear)
{
    d.executeScript(QString::fromLatin1(gServer ? "BEGIN;" : "BEGIN IMMEDIATE;")
                    + generated(QStringLiteral("TransactionTemp"), kStaged, kStagedSeed, thisYear - 1)
                    + QString::fromLatin1(gServer ? "COMMIT; ANALYZE TransactionTemp;" : "COMMIT;"));
}

// Each timed run starts with no other run's writes still on their way to the disk.
void settle() { ::sync(); }

// The log written into the database before a timed run, on either engine.
void checkpoint(db::Database& d)
{
    if (!gServer) {
        d.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return;
    }
    try {
        d.executeScript(QStringLiteral("CHECKPOINT"));
    } catch (const AppError& e) {
        // Only a superuser may ask for one; the server's own checkpoints then run when they fall due.
        static bool told = false;
        if (!std::exchange(told, true)) std::printf("  (no checkpoint before the timed runs: %s)\n", e.what());
    }
}

qint64 balancesTotal(db::Database& d)
{
    QString sum;
    for (int m = 1; m <= 12; ++m)
        for (bool prior : {false, true}) sum += (sum.isEmpty() ? QString() : QStringLiteral(" + ")) + balanceColumn(prior, m);
    return d.scalar(QStringLiteral("SELECT sum(%1) FROM Balances").arg(sum)).toLongLong();
}

// The baseline: the same posting as set-based SQL in one transaction, in each engine's dialect.
// With a range, only the staging rows whose IndexNumber lies in it.
void bulkPost(db::Database& d, int thisYear, std::optional<std::pair<qint64, qint64>> range = std::nullopt)
{
    QString script = QString::fromLatin1(gServer ? "BEGIN; CREATE TEMP TABLE fs (company integer PRIMARY KEY, start date);"
                                                 : "BEGIN IMMEDIATE; CREATE TEMP TABLE fs (company INTEGER PRIMARY KEY, start TEXT);");
    for (int c = 1; c <= kCompanies; ++c)
        script += QStringLiteral("INSERT INTO fs VALUES (%1, '%2');").arg(c).arg(CurrentFiscalYear(c).toString(Qt::ISODate));
    QString known = QStringLiteral("EXISTS (SELECT 1 FROM Accounts a WHERE a.Key = t.AccountNumber)");
    if (range) known += QStringLiteral(" AND t.IndexNumber BETWEEN %1 AND %2").arg(range->first).arg(range->second);
    script += QStringLiteral("INSERT INTO Transactions (%1) SELECT %1 FROM TransactionTemp t WHERE %2 ORDER BY IndexNumber;")
                  .arg(shared(), known);
    const QString months = gServer
        ? QStringLiteral("CAST(extract(month from t.\"Date\") AS integer) m, CASE WHEN t.\"Date\" < f.start THEN 1 ELSE 0 END p, "
                         "CASE WHEN extract(year from t.\"Date\") < {year} THEN 1 ELSE 0 END b, ")
        : QStringLiteral("CAST(strftime('%m', t.Date) AS INTEGER) m, t.Date < f.start p, CAST(strftime('%Y', t.Date) AS INTEGER) < {year} b, ");
    script += fill(QStringLiteral("CREATE TEMP TABLE agg AS SELECT t.CompanyNumber c, t.DepartmentNumber d, t.AccountNumber a, ")
                       + months + QStringLiteral("sum(t.Amount) amt FROM TransactionTemp t JOIN fs f ON f.company = t.CompanyNumber WHERE "),
                   {{"year", thisYear}})
              + known + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6;");
    QString balanceSet, balanceSums, budgetSet, budgetSums;
    for (int m = 1; m <= 12; ++m) {
        for (bool prior : {false, true}) {
            const QString col = balanceColumn(prior, m);
            balanceSet += QStringLiteral("%1 = Balances.%1 + x.s_%1,").arg(col);
            balanceSums += QStringLiteral(", sum(CASE WHEN p = %1 AND m = %2 THEN amt ELSE 0 END) s_%3").arg(prior ? 1 : 0).arg(m).arg(col);
        }
        const QString actual = budgetActualColumn(m);
        budgetSet += QStringLiteral("%1 = Budgets.%1 + x.s_%1,").arg(actual);
        budgetSums += QStringLiteral(", sum(CASE WHEN m = %1 THEN amt ELSE 0 END) s_%2").arg(m).arg(actual);
    }
    balanceSet.chop(1);
    budgetSet.chop(1);
    const QString key = QStringLiteral("CompanyNumber = x.c AND DepartmentNumber = x.d AND AccountNumber = x.a");
    // A new key's row, unless it is there: "OR IGNORE" in SQLite's words, "ON CONFLICT" in the server's.
    const auto addKeys = [](const char* table, const char* where) {
        return gServer ? QStringLiteral("INSERT INTO %1 (CompanyNumber, DepartmentNumber, AccountNumber) SELECT DISTINCT c, d, a "
                                        "FROM agg%2 ON CONFLICT DO NOTHING;").arg(QLatin1String(table), QLatin1String(where))
                       : QStringLiteral("INSERT OR IGNORE INTO %1 (CompanyNumber, DepartmentNumber, AccountNumber) SELECT DISTINCT "
                                        "c, d, a FROM agg%2;").arg(QLatin1String(table), QLatin1String(where));
    };
    script += addKeys("Balances", "");
    script += QStringLiteral("UPDATE Balances SET %1 FROM (SELECT c, d, a%2 FROM agg GROUP BY c, d, a) x WHERE %3;")
                  .arg(balanceSet, balanceSums, key);
    script += addKeys("Budgets", " WHERE b = 1");
    script += QStringLiteral("UPDATE Budgets SET %1 FROM (SELECT c, d, a%2 FROM agg WHERE b = 1 GROUP BY c, d, a) x WHERE %3;")
                  .arg(budgetSet, budgetSums, key);
    script += QStringLiteral("DELETE FROM TransactionTemp AS t WHERE %1; DROP TABLE agg; DROP TABLE fs; COMMIT;").arg(known);
    d.executeScript(script);
}

void trialBalance(db::Database& d);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir temp;
    QStringList args = app.arguments().mid(1);
    QString server;
    if (const qsizetype at = args.indexOf(QStringLiteral("--server")); at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "usage: bench_posting [--server \"<connection string>\"] [--trial-balance-only] [folder [staged rows]]\n");
            return 2;
        }
        server = args.at(at + 1);
        args.remove(at, 2);
        gServer = true;
    }
    // Only the ledger and the trial balance's line, for quick rounds on the report.
    const bool trialBalanceOnly = args.removeAll(QStringLiteral("--trial-balance-only")) > 0;
    const QString folder = !args.isEmpty() ? args.at(0) : temp.path();
    if (args.size() > 1) kStaged = std::max(1, args.at(1).toInt());
    QDir().mkpath(folder);
    QString path = QDir(folder).filePath(QStringLiteral("bench_posting.mdb"));
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    if (gServer) {
        // A schema of its own, made afresh; every connection of the run works in it.
        try {
            db::Database::open(server)->executeScript(
                QStringLiteral("DROP SCHEMA IF EXISTS bench_posting CASCADE; CREATE SCHEMA bench_posting"));
        } catch (const AppError& e) {
            std::fprintf(stderr, "bench_posting: %s\n", e.what());
            return 1;
        }
        path = server + QStringLiteral(" options=-csearch_path=bench_posting");
    }
    const int thisYear = Clock::today().year();

    ScriptedMessageHost messages;   // the closing message box answers itself
    ScopedMessageHost scope(messages);

    // A ledger built by an earlier run in the same folder is copied rather than built again.
    const QString built = QDir(folder).filePath(QStringLiteral("bench_posting-built.mdb"));
    const bool reuse = !gServer && QFile::exists(built);

    QElapsedTimer timer;
    timer.start();
    if (reuse) {
        if (!QFile::copy(built, path)) return 1;
        gLedgerDb = db::Database::open(path);
    } else {
        gLedgerDb = DataFolder::createLedgerDb(path, DataFolder::Chart::BaseCategories);
    }
    if (VersionCheck() == VersionCheckResult::Failed) return 1;
    db::Database& d = *gLedgerDb;
    if (!reuse) {
        buildLedger(d, thisYear);
        if (!gServer) QFile::copy(path, built);
    }
    std::printf("ledger: %d companies x %d departments, %d accounts, %d transactions %s in %.1f s (%s)\n",
                kCompanies, kDepartments, kAccounts, kPosted, reuse ? "copied" : "built",
                double(timer.elapsed()) / 1000.0, qPrintable(gServer ? server + QStringLiteral(", schema bench_posting") : path));

    // One company's trial balance, one line per department, beside the grouped query alone: the
    // run's last line.
    const auto finish = [&d] {
        try {
            trialBalance(d);
        } catch (const AppError& e) {
            std::printf("trial balance: failed: %s\n", e.what());
        }
        gLedgerDb.reset();
        return 0;
    };
    if (trialBalanceOnly) return finish();

    // Posting through PostTransactions, with another workstation writing now and then.
    timer.restart();
    stage(d, thisYear);
    std::printf("staged %d rows in %.1f s\n", kStaged, double(timer.elapsed()) / 1000.0);
    // A posting before the timed runs, untimed: each timed run then finds the ledger as the others
    // do, the Budgets rows of its keys there and the month rows written before, not just as built.
    PostTransactions();
    stage(d, thisYear);
    checkpoint(d);
    settle();
    qint64 before = balancesTotal(d);
    double postSeconds = 0;
    long long postBytes = 0;
    QString postSettings;
    {
        {
            // The settings posting runs with, as posting sets them.
            const db::LongWriteRun run(d, kPostingCacheKib);
            postSettings = db::connectionSettings(d);
        }
        SecondWorkstation other(path);
        other.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long long bytes = writtenBytes();
        timer.restart();
        PostTransactions();
        postSeconds = double(timer.nsecsElapsed()) / 1e9;
        postBytes = writtenBytes() - bytes;
        other.stop();
        std::printf("PostTransactions: %d rows in %.2f s = %.0f rows/s, %.0f bytes written per row (%s)\n", kStaged,
                    postSeconds, kStaged / postSeconds, double(postBytes) / kStaged,
                    messages.shown.empty() ? "no message" : qPrintable(messages.shown.back().text));
        std::printf("  settings: %s\n", qPrintable(postSettings));
        other.print();
    }
    const qint64 postedDelta = balancesTotal(d) - before;
    const qint64 leftAfterPost = d.scalar(QStringLiteral("SELECT count(*) FROM TransactionTemp")).toLongLong();

    // The same rows again, by bulk SQL, with the same settings.
    stage(d, thisYear);
    checkpoint(d);
    settle();
    before = balancesTotal(d);
    double bulkSeconds = 0;
    {
        QString settings;
        const long long bytes = writtenBytes();
        timer.restart();
        {
            // Its end (settings back, the log written through) counts, as it does for posting.
            const db::LongWriteRun run(d, kPostingCacheKib);
            settings = db::connectionSettings(d);
            bulkPost(d, thisYear);
        }
        bulkSeconds = double(timer.nsecsElapsed()) / 1e9;
        const long long bulkBytes = writtenBytes() - bytes;
        std::printf("bulk SQL baseline: %d rows in %.2f s = %.0f rows/s, %.0f bytes written per row\n", kStaged,
                    bulkSeconds, kStaged / bulkSeconds, double(bulkBytes) / kStaged);
        std::printf("  settings: %s%s\n", qPrintable(settings), settings == postSettings ? "" : "  [DIFFERENT FROM POSTING]");
    }
    const qint64 bulkDelta = balancesTotal(d) - before;
    std::printf("posting rate / baseline rate = %.2f (goal >= 0.8)%s\n", bulkSeconds / postSeconds,
                (postedDelta == bulkDelta && leftAfterPost == 0) ? "" : "  [MISMATCH: the two postings differ]");

    // Posting again with no other workstation, as the baseline runs: what the other's writes cost
    // (each one makes posting's next batch read its pages afresh; its checkpoints run meanwhile).
    double aloneSeconds = 0;
    {
        stage(d, thisYear);
        checkpoint(d);
        settle();
        const long long bytes = writtenBytes();
        timer.restart();
        PostTransactions();
        aloneSeconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("PostTransactions with no second connection: %.2f s = %.0f rows/s, %.0f bytes written per row; "
                    "rate / baseline rate = %.2f\n",
                    aloneSeconds, kStaged / aloneSeconds, double(writtenBytes() - bytes) / kStaged,
                    bulkSeconds / aloneSeconds);
    }

    // The baseline's own SQL cut into commits of about the rows a batch of posting holds (a few
    // thousand): what committing every fraction of a second costs by itself, whatever the code
    // per row.
    for (const qint64 cutRows : {2000, 10000}) {
        stage(d, thisYear);
        checkpoint(d);
        settle();
        const qint64 first = d.scalar(QStringLiteral("SELECT min(IndexNumber) FROM TransactionTemp")).toLongLong();
        const qint64 last = d.scalar(QStringLiteral("SELECT max(IndexNumber) FROM TransactionTemp")).toLongLong();
        timer.restart();
        {
            const db::LongWriteRun run(d, kPostingCacheKib);
            for (qint64 from = first; from <= last; from += cutRows) bulkPost(d, thisYear, {{from, from + cutRows - 1}});
        }
        const double cutSeconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("bulk SQL in commits of %lld rows: %.2f s = %.0f rows/s; rate / baseline rate = %.2f",
                    static_cast<long long>(cutRows), cutSeconds, kStaged / cutSeconds, bulkSeconds / cutSeconds);
        // On a server the goal is set against commits of 10,000 rows. The first posting also adds
        // the Budgets rows that the later runs find there.
        if (cutRows == 10000)
            std::printf("; posting rate / this rate = %.2f, with no second connection %.2f (goal on a server >= 0.8)",
                        cutSeconds / postSeconds, cutSeconds / aloneSeconds);
        std::printf("\n");
    }

    return finish();
}

namespace {

void trialBalance(db::Database& d)
{
    QElapsedTimer timer;
    auto report = makeReportObject<clsTrialBalance>();
    report->Company = 1;
    report->CompanyName = QStringLiteral("Company 1");
    report->Department = -1;
    report->Consolidated = false;
    report->rptMonth = 12;
    getLedgerStructure();
    {
        clsReport warm;   // both read from a warm cache
        warm.captureText(true);
        warm.setTarget(clsReport::PrinterTarget);
        report->print_report(warm);
    }
    // Each measured several times in turn, the median of each kept: one run of either lasts
    // only milliseconds, and a single one tells more about the machine than about the code.
    constexpr int kRounds = 7;
    std::vector<double> queryTimes, reportTimes;
    qint64 groups = 0;
    qsizetype lines = 0;
    const long rssBefore = statusKb("VmRSS");
    resetPeak();
    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        groups = 0;
        {
            db::Query q(d, QStringLiteral("SELECT DepartmentNumber, AccountNumber, SUM(Amount) FROM Transactions "
                                          "WHERE CompanyNumber = ? AND Date >= ? AND Date < ? "
                                          "GROUP BY AccountNumber, DepartmentNumber"),
                        {1, report->firstDay(), report->lastDay().addDays(1)});
            while (q.next()) ++groups;
        }
        queryTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        clsReport run;
        run.captureText(true);
        run.setTarget(clsReport::PrinterTarget);
        report->print_report(run);
        reportTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        lines = run.capturedText().size();
    }
    const long peak = statusKb("VmHWM");
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double querySeconds = median(queryTimes), tbSeconds = median(reportTimes);
    std::printf("trial balance, company 1, every department: %lld lines in %.4f s; grouped query alone (%lld sums) "
                "%.4f s (medians of %d); ratio %.2f (goal <= 1.5); resident %ld kB before, peak %ld kB (+%ld kB)\n",
                static_cast<long long>(lines), tbSeconds, static_cast<long long>(groups), querySeconds, kRounds,
                tbSeconds / querySeconds, rssBefore, peak, peak - rssBefore);
}

}  // namespace
