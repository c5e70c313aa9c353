// Load-from-payables benchmark.
//
//   build/bench/bench_loads [folder [lines]]
//
// Fills ApTrans with 100,000 payables lines (or the number given) over 30 companies with
// 5 departments each, half of them on the cash account, and measures in the same ledger file
// (a temporary folder when none is given):
//   - lines per second moved by TavrelGlobal::loadPayables, once by line and once in batch mode
//     (cash lines summed per company and department), one transaction per group;
//   - the same lines moved by plain SQL in one transaction (INSERT INTO TransactionTemp SELECT
//     ... FROM ApTrans, DELETE FROM ApTrans), and the ratio of the two rates.
// Goal: the load at no less than 1/3 of the plain SQL rate.
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "ledger/LedgerLoads.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Statement.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace TavrelGlobal;

namespace {

constexpr int kCompanies = 30;
constexpr int kDepartments = 5;
constexpr qint64 kCash = 1;

void fill(db::Database& d, int lines)
{
    d.execute(QStringLiteral("DELETE FROM TransactionTemp"));
    db::Transaction t(d);
    db::Statement insert(d, QStringLiteral("INSERT INTO ApTrans (BatchNumber, Company, Department, Account, Date, "
                                           "Amount, Description, Journal, CheckNumber) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate start(2026, 1, 1);
    for (int i = 0; i < lines; ++i) {
        const int group = i % (kCompanies * kDepartments);
        const bool cash = i % 2 == 1;
        insert.bind(1, qint64(group / kDepartments + 1))
            .bind(2, qint64(group % kDepartments + 1))
            .bind(3, cash ? kCash : qint64(2 + i % 200))
            .bind(4, start.addDays(i % 300))
            .bind(5, Currency::fromCents(cash ? -(1000 + i % 5000) : 1000 + i % 5000))
            .bind(6, QStringLiteral("Invoice %1 of Acme Plumbing and Heating").arg(i))
            .bind(7, QStringLiteral("Payables            "))
            .bind(8, qint64(100000 + i / 2))
            .run();
    }
    t.commit();
}

double loadRate(db::Database& d, int lines, bool batch, int* staged)
{
    d.execute(QStringLiteral("UPDATE Control SET GLMethod = ?, GLCashAccount = ?"), {batch ? 1 : 0, kCash});
    fill(d, lines);
    d.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QElapsedTimer timer;
    timer.start();
    const PayablesLoad outcome = loadPayables(d);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *staged = outcome.staged;
    if (outcome.lines != lines) std::printf("  ! moved %d of %d lines\n", outcome.lines, lines);
    return lines / seconds;
}

double plainRate(db::Database& d, int lines)
{
    fill(d, lines);
    d.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QElapsedTimer timer;
    timer.start();
    {
        db::Transaction t(d);
        d.execute(QStringLiteral("INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                 "Journal, Source, Description, CheckNumber, Amount) "
                                 "SELECT Company, Department, Account, Date, substr('                    ' || trim(Journal), -20), "
                                 "'Accounts Payable', Description, CheckNumber, Amount FROM ApTrans "
                                 "ORDER BY Company, Department, Date, Account"));
        d.execute(QStringLiteral("DELETE FROM ApTrans"));
        t.commit();
    }
    return lines / (double(timer.nsecsElapsed()) / 1e9);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int lines = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("bench_loads.mdb"));
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));

    ScriptedMessageHost messages;
    ScopedMessageHost scope(messages);
    gLedgerDb = DataFolder::createLedgerDb(path, DataFolder::Chart::BaseCategories);
    if (VersionCheck() == VersionCheckResult::Failed) return 1;
    db::Database& d = *gLedgerDb;
    std::printf("%d payables lines over %d companies x %d departments (%s)\n", lines, kCompanies, kDepartments,
                qPrintable(db::connectionSettings(d)));

    int staged = 0;
    const double byLine = loadRate(d, lines, false, &staged);
    std::printf("load by line:   %10.0f lines/s (%d staging rows)\n", byLine, staged);
    const double batch = loadRate(d, lines, true, &staged);
    std::printf("load in batch:  %10.0f lines/s (%d staging rows)\n", batch, staged);
    const double plain = plainRate(d, lines);
    std::printf("plain SQL:      %10.0f lines/s (one transaction)\n", plain);
    std::printf("ratio by line %.2f, in batch %.2f (goal >= 0.33)\n", byLine / plain, batch / plain);
    gLedgerDb.reset();
    return 0;
}
