// Year-end close benchmark on the posting benchmark's ledger.
//
//   build/bench/bench_posting /tmp/bench && build/bench/bench_yearend /tmp/bench/bench_posting.mdb
//
// Takes the ledger that bench_posting leaves (30 companies with 5 departments each, 300
// accounts, over 1,000,000 posted transactions), copies it twice and measures, in one run:
//   - the close of every company into next year with balances brought forward, through
//     YearEnd::run (one transaction per company);
//   - the same column moves, opening rows and year changes by plain SQL in one transaction,
//     and the ratio (goal >= 0.33), checking that both staged the same rows;
//   - the by-account balance window's figures over all companies (goal: well under a second).
#include "core/TavrelGlobal.h"
#include "ledger/BalanceWindows.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/PostTransactions.h"
#include "ledger/YearEnd.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace TavrelGlobal;

namespace {

constexpr qint64 kProfitLossAccount = 2;     // an equity account ("003_") of the posting bench

// "company department account amount" of every staged row, summed, to compare the two runs.
QString stagedDigest(db::Database& d)
{
    const QVariant count = d.scalar(QStringLiteral("SELECT count(*) FROM TransactionTemp"));
    const QVariant sum = d.scalar(QStringLiteral("SELECT sum(Amount * (CompanyNumber + 7 * DepartmentNumber + 13 * AccountNumber)) "
                                                 "FROM TransactionTemp"));
    return QStringLiteral("%1 rows, checksum %2").arg(count.toLongLong()).arg(sum.toLongLong());
}

// The baseline: the same close as set-based SQL in one transaction.
void plainClose(db::Database& d, int newYear)
{
    QString roll;
    for (int m = 1; m <= 12; ++m)
        roll += QStringLiteral("%1 = COALESCE(%2, 0), %2 = 0%3").arg(balanceColumn(true, m), balanceColumn(false, m),
                                                                    m < 12 ? QStringLiteral(", ") : QString());
    QString script = QStringLiteral("BEGIN IMMEDIATE; CREATE TEMP TABLE fs (company INTEGER PRIMARY KEY, start TEXT, prior TEXT);");
    for (const YearEnd::CompanyRow& c : YearEnd::companies()) {
        const YearEnd::Periods p = YearEnd::periods(CurrentFiscalYear(c.number).month(), newYear);
        script += QStringLiteral("INSERT INTO fs VALUES (%1, '%2', '%3');")
                      .arg(c.number).arg(p.newStart.toString(Qt::ISODate), p.priorStart.toString(Qt::ISODate));
    }
    script += QStringLiteral("UPDATE Balances SET %1;").arg(roll);
    script += QStringLiteral(
        "CREATE TEMP TABLE sums AS SELECT b.CompanyNumber c, b.DepartmentNumber d, b.AccountNumber a, "
        "CAST(a.MajorCategory AS INTEGER) k, f.start s, "
        "(SELECT sum(t.Amount) FROM Transactions t WHERE t.CompanyNumber = b.CompanyNumber AND t.DepartmentNumber = b.DepartmentNumber "
        "AND t.AccountNumber = b.AccountNumber AND t.Date >= f.prior AND t.Date < f.start) amt "
        "FROM Balances b JOIN Accounts a ON a.Key = b.AccountNumber JOIN fs f ON f.company = b.CompanyNumber;");
    const QString insert = QStringLiteral("INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, FiscalYear, Date, "
                                          "Journal, Source, Description, Amount) ");
    script += insert + QStringLiteral("SELECT c, d, a, %1, s, ' ', 'Close Year', 'Openning Balance', amt FROM sums "
                                      "WHERE k < 4 AND amt <> 0 ORDER BY c, d, a;").arg(newYear);
    script += insert + QStringLiteral("SELECT c, d, %1, %2, s, ' ', 'Close Year', 'Openning Balance', "
                                      "COALESCE(sum(CASE WHEN k IN (4, 5) THEN amt END), 0) FROM sums GROUP BY c, d;")
                           .arg(kProfitLossAccount).arg(newYear);
    script += QStringLiteral("UPDATE Company SET CurrentFiscalYear = %1; DROP TABLE sums; DROP TABLE fs; COMMIT;").arg(newYear);
    d.executeScript(script);
}

std::shared_ptr<db::Database> copyOf(const QString& source, const QString& name)
{
    const QString path = QFileInfo(source).dir().filePath(name);
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    db::Database::copyFile(source, path);
    return db::Database::open(path);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: bench_yearend <the ledger bench_posting built>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int newYear = Clock::today().year() + 1;
    ScriptedMessageHost messages;
    ScopedMessageHost scope(messages);

    // The program's close.
    gLedgerDb = copyOf(source, QStringLiteral("bench_yearend_close.mdb"));
    const qint64 transactions = gLedgerDb->scalar(QStringLiteral("SELECT count(*) FROM Transactions")).toLongLong();
    const qint64 balances = gLedgerDb->scalar(QStringLiteral("SELECT count(*) FROM Balances")).toLongLong();
    gLedgerDb->execute(QStringLiteral("DELETE FROM TransactionTemp"));
    QList<YearEnd::Ticked> ticked;
    for (const YearEnd::CompanyRow& c : YearEnd::companies()) ticked.append({c, true});
    YearEnd::Request request;
    request.newYear = qint16(newYear);
    request.profitLossAccount = kProfitLossAccount;
    QElapsedTimer timer;
    timer.start();
    const YearEnd::RunResult r = YearEnd::run(*gLedgerDb, request, ticked);
    const double closeSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QString ours = stagedDigest(*gLedgerDb);
    std::printf("ledger: %lld transactions, %lld Balances rows, %lld companies\n", static_cast<long long>(transactions),
                static_cast<long long>(balances), static_cast<long long>(ticked.size()));
    std::printf("YearEnd::run, every company into %d with balances forward: %.2f s (%s)%s\n", newYear, closeSeconds,
                qPrintable(ours), r.failed || !messages.shown.empty() ? "  [a company was refused or failed]" : "");

    // The by-account balance window over every company (the ledger after the close).
    timer.restart();
    const BalanceWindows::AccountGrid grid = BalanceWindows::byAccount(1, 12);
    std::printf("by-account balance window: %lld department rows x %lld years in %.3f s (goal well under 1 s)\n",
                static_cast<long long>(grid.rows.size()), static_cast<long long>(grid.years.size()),
                double(timer.nsecsElapsed()) / 1e9);
    gLedgerDb.reset();
    InvalidateCompanyCache();

    // The same close by plain SQL.
    gLedgerDb = copyOf(source, QStringLiteral("bench_yearend_plain.mdb"));
    gLedgerDb->execute(QStringLiteral("DELETE FROM TransactionTemp"));
    timer.restart();
    plainClose(*gLedgerDb, newYear);
    const double plainSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QString plain = stagedDigest(*gLedgerDb);
    std::printf("plain SQL baseline, one transaction: %.2f s (%s)\n", plainSeconds, qPrintable(plain));
    std::printf("close speed / baseline speed = %.2f (goal >= 0.33)%s\n", plainSeconds / closeSeconds,
                ours == plain ? "" : "  [MISMATCH: the two closes staged different rows]");
    gLedgerDb.reset();
    return 0;
}
