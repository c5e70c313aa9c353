// Kill trials of the receivables load: the load is killed (SIGKILL) at a random moment, run
// again to the end, and the staging rows are checked against the file: every record with an
// amount staged exactly once. Not part of the test run (it takes a while); see --help.
//
//   tavrel_arload_trials trials [count] [records]   the trials, a line each and a summary
//   tavrel_arload_trials load <folder>              one load of <folder>/artrans (the child)
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "ledger/LedgerLoads.h"
#include "platform/Db.h"
#include "platform/TextFiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace {

constexpr int kCompanies = 3;
constexpr int kDepartments = 60;      // groups: companies x departments

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QByteArray record(int n)
{
    QByteArray r(49, ' ');
    const auto put = [&](int pos, int width, const QByteArray& text) { r.replace(pos - 1, width, text.leftJustified(width, ' ', true)); };
    const int group = n % (kCompanies * kDepartments);
    put(1, 2, QByteArray::number(group / kDepartments + 1).rightJustified(2, '0'));
    put(3, 3, QByteArray::number(group % kDepartments + 1).rightJustified(3, '0'));
    put(6, 7, "1010001");
    put(13, 6, "030126");
    put(19, 18, "R" + QByteArray::number(n).rightJustified(6, '0'));
    put(37, 11, QByteArray::number(n) + ".25");
    return r;
}

int load(const QString& folder)
{
    TavrelGlobal::gLedgerDb = db::Database::open(folder + QStringLiteral("/tavrel.mdb"));
    try {
        const TavrelGlobal::ReceivablesLoad r = TavrelGlobal::loadReceivables(*TavrelGlobal::gLedgerDb, folder);
        out() << "staged " << r.staged << ", already staged " << r.alreadyLoaded << Qt::endl;
    } catch (const AppError& e) {
        out() << "failed: " << e.what() << Qt::endl;
        return 2;
    }
    return 0;
}

void prepare(const QString& folder, int records)
{
    const auto ledger = DataFolder::createLedgerDb(folder + QStringLiteral("/tavrel.mdb"));
    TavrelGlobal::gLedgerDb = ledger;
    TavrelGlobal::VersionCheck();
    for (int c = 1; c <= kCompanies; ++c)
        ledger->execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) "
                                       "VALUES (?, 'Trial', 12, 2026)"), {c});
    TavrelGlobal::gLedgerDb.reset();
    QFile f(folder + QStringLiteral("/artrans"));
    f.open(QIODevice::WriteOnly);
    for (int n = 1; n <= records; ++n) f.write(record(n));
}

struct Check { int rows = 0, doubled = 0, missing = 0; bool fileGone = false; };

Check check(const QString& folder, int records)
{
    Check c;
    const auto ledger = db::Database::open(folder + QStringLiteral("/tavrel.mdb"));
    QHash<QString, int> seen;
    for (db::Query q(*ledger, QStringLiteral("SELECT Description FROM TransactionTemp")); q.next(); ++c.rows)
        ++seen[q.text(QStringLiteral("Description")).trimmed()];
    for (int n = 1; n <= records; ++n) {
        const int times = seen.value(QStringLiteral("R") + QString::number(n).rightJustified(6, QLatin1Char('0')));
        if (times == 0) ++c.missing;
        if (times > 1) c.doubled += times - 1;
    }
    c.fileGone = !QFile::exists(folder + QStringLiteral("/artrans"));
    return c;
}

int runChild(const QString& folder, qint64 killAfterUs, bool& killed)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("load"), folder});
    child.waitForStarted();
    killed = false;
    if (killAfterUs >= 0) {
        QThread::usleep(quint64(killAfterUs));
        if (child.state() == QProcess::Running) {
            child.kill();      // SIGKILL
            killed = true;
        }
    }
    child.waitForFinished(-1);
    return killed ? -1 : child.exitCode();
}

int trials(int count, int records)
{
    // One load without a kill gives the span the kills are spread over.
    QElapsedTimer timer;
    qint64 spanUs = 0;
    {
        QTemporaryDir dir;
        prepare(dir.path(), records);
        bool killed = false;
        timer.start();
        runChild(dir.path(), -1, killed);
        spanUs = timer.nsecsElapsed() / 1000;
        const Check c = check(dir.path(), records);
        out() << "calibration: " << records << " records, " << spanUs / 1000 << " ms, rows " << c.rows << Qt::endl;
    }
    int killedMidway = 0, finishedFirst = 0, doubledTrials = 0, lostTrials = 0, fileLeft = 0;
    for (int t = 1; t <= count; ++t) {
        QTemporaryDir dir;
        prepare(dir.path(), records);
        const qint64 at = qint64(QRandomGenerator::global()->bounded(quint64(spanUs)));
        bool killed = false;
        runChild(dir.path(), at, killed);
        const Check afterKill = check(dir.path(), records);
        bool again = false;
        runChild(dir.path(), -1, again);
        const Check c = check(dir.path(), records);
        killed ? ++killedMidway : ++finishedFirst;
        if (c.doubled) ++doubledTrials;
        if (c.missing) ++lostTrials;
        if (!c.fileGone) ++fileLeft;
        out() << QStringLiteral("trial %1: kill at %2 ms%3, %4 rows staged before the rerun; after it %5 rows, "
                                "%6 doubled, %7 missing%8")
                     .arg(t, 2).arg(double(at) / 1000.0, 0, 'f', 1)
                     .arg(killed ? QString() : QStringLiteral(" (already done)"))
                     .arg(afterKill.rows).arg(c.rows).arg(c.doubled).arg(c.missing)
                     .arg(c.fileGone ? QString() : QStringLiteral(", file left"))
              << Qt::endl;
    }
    out() << QStringLiteral("%1 trials: %2 killed midway, %3 done before the kill; %4 with rows doubled, %5 with rows "
                            "missing, %6 with the file left")
                 .arg(count).arg(killedMidway).arg(finishedFirst).arg(doubledTrials).arg(lostTrials).arg(fileLeft)
          << Qt::endl;
    return doubledTrials || lostTrials || fileLeft ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("load")) return load(args[1]);
    if (!args.isEmpty() && args[0] == QLatin1String("trials"))
        return trials(args.size() > 1 ? args[1].toInt() : 30, args.size() > 2 ? args[2].toInt() : 5400);
    std::fprintf(stderr, "usage: tavrel_arload_trials trials [count] [records] | load <folder>\n");
    return 2;
}
