// Check run benchmark.
//
//   build/bench/bench_checkrun /tmp/bench-checkrun
//
// Builds a ledger with 30 companies of 5 departments, 20 vendors, and 10,000 invoices marked to
// pay (one distribution line each), then measures in one run:
//   - the check run in "Blankchk V 1" (CheckRun::Process_Checks: records of 1100 bytes, one
//     transaction for the run stamping its invoices and raising CheckNumbers);
//   - a plain loop writing the same number of 1100-byte records and stamping the same invoices
//     with SQL in one transaction, and the ratio of the two rates (goal >= 0.33);
// with checks per second, time and the peak resident memory of each.
#include "bench/BenchSupport.h"
#include "checks/CheckRun.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/TextFiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <string>

using namespace bench;

namespace {

// 30 companies of 5 departments make 150 pairs. 10,000 invoices dealt out over them give 67 to
// each of the first 100 pairs and 66 to each of the others.
constexpr int kCompanies = 30;
constexpr int kDepartments = 5;
constexpr int kVendors = 20;
constexpr int kInvoices = 10000;

// Fills an empty ledger in one transaction, parents before children, since the invoices use the
// company, department, vendor and account numbers made first. One commit covers more than 20,000
// inserts, where a commit for each would make the set-up far slower.
void seed(db::Database& d)
{
    db::Transaction txn(d);
    for (int c = 1; c <= kCompanies; ++c) {
        // The fiscal year 2026 agrees with the clock that main() sets to 20 March 2026 and with
        // the invoice date of 1 March.
        d.execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) VALUES (?, ?, 12, 2026)"),
                  {c, QStringLiteral("Company %1").arg(c)});
        for (int k = 0; k < kDepartments; ++k) {
            // Company 1 gets departments 10 to 14 and company 30 gets 300 to 304. Numbers stay
            // unique only while kDepartments is at most 10.
            const int dept = c * 10 + k;
            d.execute(QStringLiteral("INSERT INTO Department (\"Department Number\", Name, \"Company Number\") VALUES (?, ?, ?)"),
                      {dept, QStringLiteral("Building %1").arg(dept), c});
            d.execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (?, ?, 1000)"), {c, dept});
        }
    }
    d.execute(QStringLiteral("INSERT INTO Accounts (Description, \"Account Number\") VALUES ('Repairs', 1)"));
    // Read before the vendors are inserted, because the next insert would replace the last id.
    const qint64 account = d.lastInsertId();
    for (int v = 1; v <= kVendors; ++v)
        d.execute(QStringLiteral("INSERT INTO Vendors (VendorName, Street, City, State, Zip) VALUES (?, '12 Main St', "
                                 "'Springfield', 'IL', '62701')"),
                  {QStringLiteral("Vendor %1").arg(v)});
    for (int i = 0; i < kInvoices; ++i) {
        // The three divisions nest: company changes with every invoice, department after 30,
        // vendor after 150. Invoice 3245 goes to company 6 (3245 % 30 = 5), department 63 (108 % 5
        // = 3) and vendor 2 (21 % 20 = 1), with an amount of 42.45.
        const int company = i % kCompanies + 1;
        const int dept = company * 10 + (i / kCompanies) % kDepartments;
        const int vendor = (i / (kCompanies * kDepartments)) % kVendors + 1;
        // Amounts run from 10.00 to 59.99 and then start over, so none is zero or negative.
        const Currency amount = Currency::fromCents(1000 + i % 5000);
        // PayFlag 1 is what the baseline's query looks for, and CheckNumber is left out, so the
        // invoice counts as not yet paid. Padding the number to six digits makes its text order
        // the same as its numeric order.
        d.execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Date, Amount, PayFlag, Company, Department) "
                                 "VALUES (?, ?, '2026-03-01', ?, 1, ?, ?)"),
                  {vendor, QStringLiteral("INV-%1").arg(i, 6, 10, QLatin1Char('0')), QVariant::fromValue(amount), company, dept});
        // lastInsertId() is evaluated before this insert runs, so it still names the invoice. The
        // single line carries the full amount, which keeps invoice and distribution equal.
        d.execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {d.lastInsertId(), company, dept, account, QVariant::fromValue(amount)});
    }
    txn.commit();
}

// The baseline: the same records and stamps without the run's rules.
void plainRun(db::Database& d, const QString& file, int records)
{
    FixedRecordFile out(1100);
    out.open(file, FixedRecordFile::Mode::Truncate);
    QByteArray record(1100, ' ');
    for (int i = 0; i < records; ++i) {
        setRecordText(record, 18, 8, QString::number(1000 + i));
        out.append(record);
    }
    out.close();
    db::Transaction txn(d);
    // COALESCE treats a missing check number like 0, so both count as unpaid. An invoice that
    // still carries a stamp is passed over.
    db::Query q(d, QStringLiteral("SELECT InvoiceKey, Company, Department FROM Invoices WHERE PayFlag IN (1, 2) AND "
                                  "COALESCE(CheckNumber, 0) = 0 ORDER BY Company, Department, VendorNumber, CheckGroup, InvoiceNumber"));
    std::vector<qint64> keys;
    while (q.next()) keys.push_back(q.integer(QStringLiteral("InvoiceKey")));
    // The keys are gathered first because this update changes the column the query filters on, and
    // SQLite leaves open what a running SELECT sees of such changes.
    for (qint64 key : keys)
        d.execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 1, CheckDate = '2026-03-20' WHERE InvoiceKey = ?"), {key});
    txn.commit();
}

}  // namespace

// Seeds, times the check run, clears its stamps, then times the baseline on the same invoices.
// Exit code 2 means no folder was given and 1 that the run did not print; a ratio below the goal
// changes only the printed text, not the code 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_checkrun <an empty folder to work in>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("bench_checkrun.mdb"));
    // The "-wal" and "-shm" files go too, as SQLite could otherwise take an old log for part of
    // the new database. Removing a file that is not there just returns false.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    ScriptedMessageHost messages;
    ScopedMessageHost scope(messages);
    Clock::set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    TavrelGlobal::gLedgerDb = DataFolder::createLedgerDb(path);
    TavrelGlobal::VersionCheck();
    TavrelGlobal::gDataFolder = folder + QLatin1Char('/');
    db::Database& d = *TavrelGlobal::gLedgerDb;
    seed(d);
    d.execute(QStringLiteral("CREATE TABLE Baseline AS SELECT InvoiceKey, CheckNumber FROM Invoices"));

    CheckRun::Choices choices;
    choices.format = CheckFiles::CheckFormat::BlankchkV1;
    choices.voucher = CheckRun::VoucherStyle::FirstLineOfAllocations;
    choices.checkDate = QDate(2026, 3, 20);
    // Drops the peak left by seeding. The figure read later is the whole resident peak, not the
    // growth that measure() reports.
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const CheckRun::Result r = CheckRun::Process_Checks(d, choices);
    const double runSeconds = double(timer.nsecsElapsed()) / 1e9;
    const long runPeak = statusKb("VmHWM");
    if (r.outcome != CheckRun::Outcome::Printed) {
        for (const auto& s : messages.shown) std::fprintf(stderr, "%s\n", qPrintable(s.text));
        return 1;
    }

    // Without this the baseline's filter would find no unpaid invoice and stamp nothing. It runs
    // before the timer restarts, so it costs neither side.
    d.execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 0, CheckDate = NULL"));
    resetPeak();
    timer.restart();
    plainRun(d, QDir(folder).filePath(QStringLiteral("plain.chk")), r.checks);
    const double plainSeconds = double(timer.nsecsElapsed()) / 1e9;
    const long plainPeak = statusKb("VmHWM");

    const double runRate = r.checks / runSeconds;
    // Both rates divide the same number of checks, so their ratio is plain time over run time: 1 s
    // against 2 s gives 0.50.
    const double plainRate = r.checks / plainSeconds;
    std::printf("%d invoices over %d companies x %d departments: %d checks (%d VOID pages), %d invoices paid\n", kInvoices,
                kCompanies, kDepartments, r.checks, r.voidPages, r.invoicesPaid);
    std::printf("check run, Blankchk V 1: %.2f s, %.0f checks/s, peak %ld kB\n", runSeconds, runRate, runPeak);
    std::printf("plain records + SQL stamps in one transaction: %.2f s, %.0f checks/s, peak %ld kB\n", plainSeconds, plainRate,
                plainPeak);
    std::printf("run rate / baseline rate = %.2f (goal >= 0.33)%s\n", runRate / plainRate,
                runRate / plainRate >= 0.33 ? "" : "  BELOW GOAL");
    // Closes the ledger while the application object still exists; a global would otherwise hold
    // it until after main() returns.
    TavrelGlobal::gLedgerDb.reset();
    return 0;
}
