// Kill and restart trials on a database server: the driver for scripts/killtrial-server.sh.
//
//   killtrial_server seed   <job> <server> <count>    a new ledger in schema "killtrial" of the server's database
//   killtrial_server run    <job> <server> <folder>   one run of the job (the data folder holds its files)
//   killtrial_server verify <job> <server> <count>    every unit whole or untouched (after a kill)
//   killtrial_server done   <job> <server> <count>    every unit done, once (after the rerun)
//
// The job is "posting" (staging rows into the ledger), "invoices" (invoice posting) or "checks"
// (a check run onto check files). <server> is a libpq connection string of key=value words.
// "run" is what the script kills with SIGKILL, or whose server it restarts, at a random moment;
// it prints one line, and an error's number and text when it fails. verify and done print one
// line and exit 0 when the ledger is as it must be, else 1.
#include "checks/CheckRun.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "ledger/PostTransactions.h"
#include "payables/InvoicePosting.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

constexpr int kFirstNumber = 1000;
const QString kSchema = QStringLiteral("killtrial");

QString target(const QString& server) { return server + QStringLiteral(" options=-csearch_path=") + kSchema; }

qint64 number(db::Database& d, const QString& sql) { return d.scalar(sql).toLongLong(); }

// Staging rows of 1.00 to count.00 in March; each its own description.
void seedPosting(db::Database& d, int count)
{
    for (int i = 1; i <= 9; ++i)
        d.execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, \"Account Number\", "
                                 "OldAccountNumber) VALUES (?, ?, '001_', '001_', ?, '1000')"),
                  {i, QStringLiteral("Account %1").arg(i), i});
    for (int i = 1; i <= count; ++i)
        d.execute(QStringLiteral("INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, Date, Description, "
                                 "Amount) VALUES (1, 10, ?, '2026-03-01', ?, ?)"),
                  {1 + i % 9, QStringLiteral("row %1").arg(i), QVariant::fromValue(Currency::fromCents(100LL * i))});
}

// Invoices of two lines each (10.00 and i cents), stamped with a check of their own and ready to post.
void seedInvoices(db::Database& d, int count)
{
    d.execute(QStringLiteral("UPDATE Control SET GLCashAccount = 9, GLBatchNumber = 40"));
    for (int v = 1; v <= 2; ++v)
        d.execute(QStringLiteral("INSERT INTO Vendors (VendorName, CurrentPurchases) VALUES (?, 0)"), {QStringLiteral("Vendor %1").arg(v)});
    for (int i = 1; i <= count; ++i) {
        const Currency second = Currency::fromCents(i);
        d.execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, \"Date\", Amount, DiscountAmount, AmountToPay, "
                                 "PayFlag, CheckNumber, CheckDate, AllocationFlag, Company, Department) "
                                 "VALUES (?, ?, '2026-03-01', ?, 0, 0, 1, ?, '2026-03-20', -1, 1, 10)"),
                  {1 + i % 2, QStringLiteral("K-%1").arg(i, 5, 10, QLatin1Char('0')),
                   QVariant::fromValue(Currency::fromCents(1000) + second), kFirstNumber + i});
        const qint64 key = d.lastInsertId();
        for (const Currency& amount : {Currency::fromCents(1000), second})
            d.execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount) "
                                     "VALUES (?, 1, 10, 1, ?)"),
                      {key, QVariant::fromValue(amount)});
    }
}

// Invoices of a vendor each, marked to pay: one check each.
void seedChecks(db::Database& d, int count)
{
    d.execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (1, 10, ?)"), {kFirstNumber});
    d.execute(QStringLiteral("INSERT INTO Accounts (Description, \"Account Number\") VALUES ('Repairs', 1)"));
    const qint64 account = d.lastInsertId();
    for (int i = 1; i <= count; ++i) {
        d.execute(QStringLiteral("INSERT INTO Vendors (VendorName, Street, City, State, Zip) VALUES (?, '12 Main St', "
                                 "'Springfield', 'IL', '62701')"),
                  {QStringLiteral("Vendor %1").arg(i)});
        const qint64 vendor = d.lastInsertId();
        const Currency amount = Currency::fromCents(1000 + i);
        d.execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Date, Amount, PayFlag, Company, Department) "
                                 "VALUES (?, ?, '2026-03-01', ?, 1, 1, 10)"),
                  {vendor, QStringLiteral("K-%1").arg(i, 5, 10, QLatin1Char('0')), QVariant::fromValue(amount)});
        d.execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount) "
                                 "VALUES (?, 1, 10, ?, ?)"),
                  {d.lastInsertId(), account, QVariant::fromValue(amount)});
    }
}

int seed(const QString& job, const QString& server, int count)
{
    db::Database::open(server)->executeScript(
        QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(kSchema));
    auto d = DataFolder::createLedgerDb(target(server));
    TavrelGlobal::gLedgerDb = d;
    if (TavrelGlobal::VersionCheck() == TavrelGlobal::VersionCheckResult::Failed) return 1;
    db::Transaction txn(*d);
    d->execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) VALUES (1, 'Harbor', 12, 2026)"));
    d->execute(QStringLiteral("INSERT INTO Department (\"Department Number\", Name, \"Company Number\") VALUES (10, 'Pier 9', 1)"));
    if (job == QLatin1String("posting")) seedPosting(*d, count);
    else if (job == QLatin1String("invoices")) seedInvoices(*d, count);
    else if (job == QLatin1String("checks")) seedChecks(*d, count);
    else return 2;
    txn.commit();
    return 0;
}

int run(const QString& job, const QString& server, const QString& folder)
{
    QDir().mkpath(folder);
    TavrelGlobal::gDataFolder = folder + QLatin1Char('/');
    TavrelGlobal::gLedgerDbPath = target(server);
    TavrelGlobal::gLedgerDb = db::Database::open(target(server));
    db::Database& d = *TavrelGlobal::gLedgerDb;
    if (job == QLatin1String("posting")) {
        const TavrelGlobal::PostingOutcome o = TavrelGlobal::postStagingRows(d);
        std::printf("posted %d, taken %d, errors %d\n", o.posted, o.taken, o.errors);
        return 0;
    }
    if (job == QLatin1String("invoices")) {
        const TavrelGlobal::InvoicePostingRun r = TavrelGlobal::postInvoices(d);
        std::printf("posted %d of %d, not posted %d\n", r.posted, r.handed, r.notPosted);
        return r.notPosted == 0 ? 0 : 1;
    }
    CheckRun::Choices choices;
    choices.format = CheckFiles::CheckFormat::BlankchkV1;
    choices.voucher = CheckRun::VoucherStyle::FirstLineOfAllocations;
    choices.checkDate = QDate(2026, 3, 20);
    const CheckRun::Result r = CheckRun::Process_Checks(d, choices);
    std::printf("outcome %d, %d checks, %d invoices paid\n", int(r.outcome), r.checks, r.invoicesPaid);
    return r.outcome == CheckRun::Outcome::Printed || r.outcome == CheckRun::Outcome::NothingToPay ? 0 : 1;
}

// Whole or untouched: with complete set, every unit done.
int check(const QString& job, const QString& server, int count, bool complete)
{
    auto d = db::Database::open(target(server));
    QString state;
    bool ok = false;
    if (job == QLatin1String("posting")) {
        const qint64 staged = number(*d, QStringLiteral("SELECT count(*) FROM TransactionTemp"));
        const qint64 posted = number(*d, QStringLiteral("SELECT count(*) FROM Transactions"));
        const qint64 distinct = number(*d, QStringLiteral("SELECT count(DISTINCT Description) FROM Transactions"));
        const qint64 postedSum = number(*d, QStringLiteral("SELECT COALESCE(sum(Amount), 0) FROM Transactions"));
        const qint64 balances = number(*d, QStringLiteral("SELECT COALESCE(sum(C_Month03), 0) FROM Balances"));
        ok = staged + posted == count && distinct == posted && balances == postedSum && (!complete || staged == 0);
        state = QStringLiteral("%1 staged, %2 posted (%3 distinct), month total %4 of posted %5")
                    .arg(staged).arg(posted).arg(distinct).arg(balances).arg(postedSum);
    } else if (job == QLatin1String("invoices")) {
        const qint64 open = number(*d, QStringLiteral("SELECT count(*) FROM Invoices"));
        const qint64 history = number(*d, QStringLiteral("SELECT count(*) FROM InvoiceHistory"));
        const qint64 lines = number(*d, QStringLiteral("SELECT count(*) FROM ApTrans"));
        const qint64 details = number(*d, QStringLiteral("SELECT count(*) FROM ApChecks WHERE Sequence > 0"));
        const qint64 headers = number(*d, QStringLiteral("SELECT count(*) FROM ApChecks WHERE Sequence = 0"));
        const qint64 paid = number(*d, QStringLiteral("SELECT COALESCE(sum(AmountPaid), 0) FROM InvoiceHistory"));
        const qint64 purchases = number(*d, QStringLiteral("SELECT COALESCE(sum(CurrentPurchases), 0) FROM Vendors"));
        const qint64 checks = number(*d, QStringLiteral("SELECT COALESCE(sum(Amount), 0) FROM ApChecks WHERE Sequence = 0"));
        ok = open + history == count && lines == 3 * history && details == 2 * history && headers == history && paid == purchases
             && paid == checks && (!complete || open == 0);
        state = QStringLiteral("%1 open, %2 posted, %3 ledger lines, %4 check lines, %5 checks; paid %6, purchases %7, checks %8")
                    .arg(open).arg(history).arg(lines).arg(details).arg(headers).arg(paid).arg(purchases).arg(checks);
    } else {
        const qint64 paid = number(*d, QStringLiteral("SELECT count(*) FROM Invoices WHERE COALESCE(CheckNumber, 0) <> 0"));
        const qint64 numbers = number(*d, QStringLiteral("SELECT count(DISTINCT CheckNumber) FROM Invoices WHERE COALESCE(CheckNumber, 0) <> 0"));
        const qint64 next = number(*d, QStringLiteral("SELECT CheckNumber FROM CheckNumbers WHERE Company = 1 AND Department = 10"));
        // The run is one transaction: all paid, each on a check of its own, or none.
        ok = (paid == 0 || paid == count) && numbers == paid && next == kFirstNumber + paid && (!complete || paid == count);
        state = QStringLiteral("%1 of %2 paid on %3 numbers, next number %4").arg(paid).arg(count).arg(numbers).arg(next);
    }
    std::printf("%s: %s\n", ok ? "OK" : "FAIL", qPrintable(state));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: killtrial_server seed|run|verify|done <posting|invoices|checks> <server> <count|folder>\n");
        return 2;
    }
    ScriptedMessageHost messages;   // the note that no blank-check program is set answers itself
    ScopedMessageHost scope(messages);
    Clock::set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    const QString& mode = args[1];
    const QString& job = args[2];
    const QString& server = args[3];
    int rc = 2;
    try {
        if (mode == QLatin1String("seed")) rc = seed(job, server, args[4].toInt());
        else if (mode == QLatin1String("run")) rc = run(job, server, args[4]);
        else if (mode == QLatin1String("verify")) rc = check(job, server, args[4].toInt(), false);
        else if (mode == QLatin1String("done")) rc = check(job, server, args[4].toInt(), true);
    } catch (const AppError& e) {
        std::printf("error %d: %s\n", e.number(), qPrintable(e.description()));
        rc = 1;
    }
    for (const auto& s : messages.shown) std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
    TavrelGlobal::gLedgerDb.reset();
    return rc;
}
