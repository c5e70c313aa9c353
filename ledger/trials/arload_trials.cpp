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
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCompanies = 3;
// 3 companies by 60 departments give 180 groups; the default 5400 records put exactly 30 in each.
constexpr int kDepartments = 60;      // groups: companies x departments

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Builds the fixed-width record number n: 49 characters, no line end. For n = 200 the group is 200
// % 180 = 20, which gives company "01", department "021", description "R000200" and amount
// "200.25".
QByteArray record(int n)
{
    QByteArray r(49, ' ');
    // Positions count from 1, as in a column layout. The text is padded or cut to the width, so a
    // put never changes the record's length or moves a later field.
    const auto put = [&](int pos, int width, const QByteArray& text) { r.replace(pos - 1, width, text.leftJustified(width, ' ', true)); };
    const int group = n % (kCompanies * kDepartments);
    put(1, 2, QByteArray::number(group / kDepartments + 1).rightJustified(2, '0'));
    put(3, 3, QByteArray::number(group % kDepartments + 1).rightJustified(3, '0'));
    put(6, 7, "1010001");
    put(13, 6, "030126");
    // The description carries the record number; check() builds the same text to find the record's
    // staged rows again.
    put(19, 18, "R" + QByteArray::number(n).rightJustified(6, '0'));
    put(37, 11, QByteArray::number(n) + ".25");
    return r;
}

// The child's side of a trial. Its output is a small protocol: the first line tells runChild()
// that loading starts, and the last one carries the time that runChild() parses. Returns 0 when
// the load ran through and 2 when it raised an AppError.
int load(const QString& folder)
{
    TavrelGlobal::gLedgerDb = db::Database::open(folder + QStringLiteral("/tavrel.mdb"));
    try {
        // Qt::endl flushes as well; without that the line would stay in the buffer and the parent
        // could not time its kill.
        out() << "loading" << Qt::endl;      // the parent's kill is timed from here
        QElapsedTimer timer;
        timer.start();
        const TavrelGlobal::ReceivablesLoad r = TavrelGlobal::loadReceivables(*TavrelGlobal::gLedgerDb, folder);
        out() << "staged " << r.staged << ", already staged " << r.alreadyLoaded << " in "
              << timer.nsecsElapsed() / 1000 << " us" << Qt::endl;
    } catch (const AppError& e) {
        out() << "failed: " << e.what() << Qt::endl;
        return 2;
    }
    return 0;
}

// Makes the starting state of a trial: a ledger with the companies that the records name, and the
// file artrans with records 1 to the given count.
void prepare(const QString& folder, int records)
{
    const auto ledger = DataFolder::createLedgerDb(folder + QStringLiteral("/tavrel.mdb"));
    TavrelGlobal::gLedgerDb = ledger;
    TavrelGlobal::VersionCheck();
    for (int c = 1; c <= kCompanies; ++c)
        ledger->execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) "
                                       "VALUES (?, 'Trial', 12, 2026)"), {c});
    // The global lets go here and the local pointer at the end of the function, so neither
    // reference is held while the child works on the database.
    TavrelGlobal::gLedgerDb.reset();
    QFile f(folder + QStringLiteral("/artrans"));
    f.open(QIODevice::WriteOnly);
    for (int n = 1; n <= records; ++n) f.write(record(n));
}

// The state of a folder after a load: rows counts all staged rows, doubled only the surplus
// copies, missing the records with no row, and zeroed the records whose amount in the file is now
// 0.
struct Check { int rows = 0, doubled = 0, missing = 0, zeroed = 0; bool fileGone = false; };

// Compares the staging table with the records prepare() wrote. It only reads, so trials() can call
// it between the kill and the rerun without changing what the rerun finds.
Check check(const QString& folder, int records)
{
    Check c;
    const auto ledger = db::Database::open(folder + QStringLiteral("/tavrel.mdb"));
    QHash<QString, int> seen;
    for (db::Query q(*ledger, QStringLiteral("SELECT Description FROM TransactionTemp")); q.next(); ++c.rows)
        ++seen[q.text(QStringLiteral("Description")).trimmed()];
    for (int n = 1; n <= records; ++n) {
        // A description that was never staged yields 0 here, which counts as missing.
        const int times = seen.value(QStringLiteral("R") + QString::number(n).rightJustified(6, QLatin1Char('0')));
        if (times == 0) ++c.missing;
        // A record staged three times adds 2, so that doubled is the number of rows too many.
        if (times > 1) c.doubled += times - 1;
    }
    QFile file(folder + QStringLiteral("/artrans"));
    c.fileGone = !file.exists();
    // Reads whole records of 49 bytes and stops at the first shorter read. Offset 36 counted from
    // 0 is the amount that record() puts at position 37; "0" padded to 11 characters marks it as
    // zeroed, which record() itself never writes.
    if (file.open(QIODevice::ReadOnly))
        for (QByteArray r = file.read(49); r.size() == 49; r = file.read(49))
            if (r.mid(36, 11) == QByteArray("0          ")) ++c.zeroed;
    return c;
}

// Runs one load; killAfterUs >= 0 kills it that long after it starts loading. The load's own
// time in microseconds, when it ran to the end.
qint64 runChild(const QString& folder, qint64 killAfterUs, bool& killed)
{
    QProcess child;
    // The child's error output goes straight to the console; its standard output stays with this
    // process, which has to read it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("load"), folder});
    child.waitForStarted();
    killed = false;
    while (!child.canReadLine() && child.state() == QProcess::Running) child.waitForReadyRead(5);
    child.readLine();                    // "loading"
    if (killAfterUs >= 0) {
        QThread::usleep(quint64(killAfterUs));
        if (child.state() == QProcess::Running) {
            child.kill();      // SIGKILL
            killed = true;
        }
    }
    // Waits without a limit, after a kill as well, so the child is gone before the caller opens
    // the database to check it.
    child.waitForFinished(-1);
    const QByteArray last = child.readAll();
    const qsizetype in = last.indexOf(" in ");
    // From "staged 5400, already staged 0 in 81234 us" this takes the text after " in " up to the
    // next blank, 81234. A killed load, or output without " in ", gives -1.
    return killed || in < 0 ? -1 : last.mid(in + 4).split(' ').value(0).toLongLong();
}

// Each trial prepares a fresh folder, kills one load at a random moment, records the state, runs a
// second load to the end and checks again. Only the state after the rerun decides success; the one
// after the kill shows where the kill struck.
int trials(int count, int records)
{
    // One load without a kill gives the span the kills are spread over.
    qint64 spanUs = 0;
    {
        QTemporaryDir dir;
        prepare(dir.path(), records);
        bool killed = false;
        // The floor of 1000 us keeps the range for the random moment positive even when the
        // calibration load gave -1.
        spanUs = std::max<qint64>(runChild(dir.path(), -1, killed), 1000);
        const Check c = check(dir.path(), records);
        out() << "calibration: " << records << " records, " << spanUs / 1000 << " ms, rows " << c.rows << Qt::endl;
    }
    int killedMidway = 0, finishedFirst = 0, doubledTrials = 0, lostTrials = 0, fileLeft = 0, between = 0;
    for (int t = 1; t <= count; ++t) {
        QTemporaryDir dir;
        prepare(dir.path(), records);
        // Falls between 0 and spanUs - 1, so the kills spread over the whole length of an
        // undisturbed load.
        const qint64 at = qint64(QRandomGenerator::global()->bounded(quint64(spanUs)));
        bool killed = false;
        runChild(dir.path(), at, killed);
        const Check afterKill = check(dir.path(), records);
        bool again = false;
        runChild(dir.path(), -1, again);
        const Check c = check(dir.path(), records);
        killed ? ++killedMidway : ++finishedFirst;
        // Staged but not yet zeroed in the file: the moment a rerun used to load again.
        const bool inGap = !afterKill.fileGone && afterKill.rows > afterKill.zeroed;
        // With 360 rows staged and 180 records zeroed, for example, the kill fell after a group of
        // rows was committed and before its amounts were zeroed.
        if (inGap) ++between;
        if (c.doubled) ++doubledTrials;
        if (c.missing) ++lostTrials;
        if (!c.fileGone) ++fileLeft;
        out() << QStringLiteral("trial %1: kill at %2 ms%3, %4 rows staged and %5 records zeroed before the rerun%6; "
                                "after it %7 rows, %8 doubled, %9 missing")
                     .arg(t, 2).arg(double(at) / 1000.0, 0, 'f', 1)
                     .arg(killed ? QString() : QStringLiteral(" (already done)"))
                     .arg(afterKill.rows).arg(afterKill.zeroed)
                     .arg(inGap ? QStringLiteral(" (between a commit and its zeroing)") : QString())
                     .arg(c.rows).arg(c.doubled).arg(c.missing)
              << (c.fileGone ? QString() : QStringLiteral(", file left"))
              << Qt::endl;
    }
    out() << QStringLiteral("%1 trials: %2 killed midway (%3 between a commit and its zeroing), %4 done before the "
                            "kill; %5 with rows doubled, %6 with rows missing, %7 with the file left")
                 .arg(count).arg(killedMidway).arg(between).arg(finishedFirst).arg(doubledTrials).arg(lostTrials).arg(fileLeft)
          << Qt::endl;
    // A single trial with a doubled row, a missing row or a file left behind makes the exit status
    // 1, so a script can test it.
    return doubledTrials || lostTrials || fileLeft ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Needed in both modes: runChild() starts this same program again through
    // applicationFilePath().
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("load")) return load(args[1]);
    if (!args.isEmpty() && args[0] == QLatin1String("trials"))
        return trials(args.size() > 1 ? args[1].toInt() : 30, args.size() > 2 ? args[2].toInt() : 5400);
    std::fprintf(stderr, "usage: tavrel_arload_trials trials [count] [records] | load <folder>\n");
    return 2;
}
