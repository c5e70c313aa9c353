// Invoice posting benchmark.
//
//   build/bench/bench_invoices [folder [invoices]]
//
// Builds a ledger in the folder (a temporary one when none is given) with 30 companies, 500
// vendors and 20,000 paid invoices of 3 distribution lines each, two invoices of one vendor to
// each check (so half the headers are merged), copies it, and measures in one run with the same
// connection settings (printed beside the figures):
//   - invoices posted per second by TavrelGlobal::postInvoices ("Post Invoices": one
//     transaction and one "aplaser.log" line per invoice);
//   - the same ApChecks, ApTrans and InvoiceHistory rows (and the vendor, invoice and line
//     changes) written by plain bulk SQL in one transaction on the copy, and the ratio.
// Goal: posting at no less than a third of the bulk rate. Peak memory is printed too.
#include "bench/BenchSupport.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "payables/InvoicePosting.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

using namespace bench;

namespace {

constexpr int kCompanies = 30;
constexpr int kVendors = 500;
// Not a constant like its neighbours: main() may replace it from the command line, and has to do
// so before build() reads it.
int kInvoices = 20000;

void build(db::Database& d)
{
    db::Transaction txn(d);
    // Invoice 7 shows the pattern: 7 / 2 = 3 gives vendor 4, company 4 and check 10003, shared
    // with invoice 6, and 7 % 3 = 1 gives a discount of 10000. Its three lines of 1000000 add up
    // to its amount of 3000000. Mind the blanks around the SQL remainder sign: arg() replaces a
    // percent sign followed directly by a digit, so "i %3" would turn into the invoice count.
    d.executeScript(QStringLiteral(
        "UPDATE Control SET GLCashAccount = 900, GLBatchNumber = 0;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Company (CompanyNumber, Name) SELECT i, 'Company ' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "INSERT INTO Vendors (VendorNumber, VendorName, CurrentPurchases) SELECT i, 'Vendor ' || i, 0 FROM n;"
        // Invoices 2k and 2k+1 share a vendor, a company and a check.
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %3 - 1) "
        "INSERT INTO Invoices (VendorNumber, InvoiceNumber, \"Date\", PayDueDate, Amount, DiscountAmount, PayFlag, "
        "CheckNumber, CheckDate, AllocationFlag, Company, Department) "
        "SELECT (i / 2) % %2 + 1, 'INV-' || i, '2026-03-01', '2026-03-31', 3000000, 10000 * (i % 3), 1, "
        "10000 + i / 2, '2026-03-20', -1, (i / 2) % %1 + 1, 1 FROM n;"
        "INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount, Journal) "
        "SELECT InvoiceKey, Company, 1, 400 + k, 1000000, CASE k WHEN 1 THEN 'Repairs' ELSE '' END "
        "FROM Invoices, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3) ORDER BY InvoiceKey, k;")
                        .arg(kCompanies).arg(kVendors).arg(kInvoices));
    txn.commit();
}

// The same rows by bulk SQL in one transaction.
void bulk(db::Database& d)
{
    // One transaction covers the whole conversion, so there is a single commit however many
    // invoices there are, while the posting it is compared with commits for each one.
    db::Transaction txn(d);
    // "paid" freezes the net amounts before Invoices changes. The discount comes off an invoice's
    // first line only: with nothing paid before, 3000000 less 10000 gives lines of 990000, 1000000
    // and 1000000, and the entry to account 900 is their sum negated, -2990000, so each invoice
    // balances to zero. Sequence 0 is the check's header and its lines count on across both
    // invoices, 1 to 6. The history copy must follow the update, to carry the paid state, and
    // precede the deletes. It uses SELECT *, so both tables need the same columns in the same
    // order.
    d.executeScript(QStringLiteral(
        "CREATE TEMP TABLE paid AS SELECT InvoiceKey, VendorNumber, InvoiceNumber, Company, Department, CheckNumber, "
        "CheckDate, Amount - AmountPaid - DiscountAmount AS Net, DiscountAmount FROM Invoices "
        "WHERE AllocationFlag <> 0 AND CheckDate IS NOT NULL AND CheckNumber > 0;"
        "CREATE INDEX temp.paid_key ON paid (InvoiceKey); CREATE INDEX temp.paid_vendor ON paid (VendorNumber);"
        "CREATE TEMP TABLE lines AS SELECT l.*, p.Company AS InvCompany, p.Department AS InvDepartment, "
        "p.CheckNumber AS CheckNumber, p.CheckDate AS CheckDate, "
        "l.Amount - CASE WHEN ROW_NUMBER() OVER (PARTITION BY l.InvoiceKey ORDER BY l.Seq) = 1 "
        "THEN p.DiscountAmount ELSE 0 END AS Posted, "
        "ROW_NUMBER() OVER (PARTITION BY p.Company, p.Department, p.CheckNumber ORDER BY l.InvoiceKey, l.Seq) AS CheckSequence, "
        "v.VendorName || ', Invoice# ' || p.InvoiceNumber AS Description "
        "FROM InvoiceDistributions l JOIN paid p ON p.InvoiceKey = l.InvoiceKey JOIN Vendors v ON v.VendorNumber = p.VendorNumber;"
        "INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, \"Date\", Amount, \"Vendor/Account\") "
        "SELECT Company, Department, CheckNumber, 0, MAX(CheckDate), SUM(Net), MIN(VendorNumber) FROM paid "
        "GROUP BY Company, Department, CheckNumber;"
        "INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, \"Date\", Amount, \"Vendor/Account\", DistCompany, "
        "DistDepartment) SELECT InvCompany, InvDepartment, CheckNumber, CheckSequence, CheckDate, Posted, Account, Company, Department "
        "FROM lines;"
        "INSERT INTO ApTrans (BatchNumber, Company, Department, Account, \"Date\", Amount, Description, Journal, CheckNumber) "
        "SELECT 1, Company, Department, Account, CheckDate, Posted, Description, "
        "CASE WHEN trim(Journal) = '' THEN '*' ELSE substr(Journal || '                    ', 1, 20) END, CheckNumber "
        "FROM lines ORDER BY Seq;"
        "INSERT INTO ApTrans (BatchNumber, Company, Department, Account, \"Date\", Amount, Description, Journal, CheckNumber) "
        "SELECT 1, InvCompany, InvDepartment, 900, CheckDate, -SUM(Posted), MIN(Description), '*', CheckNumber "
        "FROM lines GROUP BY InvoiceKey;"
        "UPDATE Vendors SET CurrentPurchases = CurrentPurchases + (SELECT SUM(Net) FROM paid p "
        "WHERE p.VendorNumber = Vendors.VendorNumber) WHERE VendorNumber IN (SELECT VendorNumber FROM paid);"
        "UPDATE Invoices SET AmountPaid = (SELECT Net FROM paid p WHERE p.InvoiceKey = Invoices.InvoiceKey), "
        "AmountToPay = 0, Batch = 1, PayFlag = 4, DateLastPaid = CheckDate WHERE InvoiceKey IN (SELECT InvoiceKey FROM paid);"
        "INSERT INTO InvoiceHistory SELECT * FROM Invoices WHERE InvoiceKey IN (SELECT InvoiceKey FROM paid);"
        "DELETE FROM InvoiceDistributions WHERE InvoiceKey IN (SELECT InvoiceKey FROM paid);"
        "DELETE FROM Invoices WHERE InvoiceKey IN (SELECT InvoiceKey FROM paid);"
        "DROP TABLE temp.paid; DROP TABLE temp.lines;"));
    // For 20,000 invoices the script has by now added 70,000 ApChecks rows (10,000 headers, 60,000
    // lines), 80,000 ApTrans rows (60,000 lines, 20,000 cash entries) and 20,000 history rows,
    // which is what the printed counts of the two sides can be checked against.
    txn.commit();
}

// A table name cannot be a bound parameter, so it is pasted into the statement; pass only fixed
// names, as main() does.
qint64 rows(db::Database& d, const char* table)
{
    return d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Created even when a folder is given, and then left unused. Its destructor deletes the
    // directory with the ledgers in it, so files from a run without arguments are gone afterwards,
    // while those in a given folder stay.
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // atoi yields 0 for text that is no number, and the lower bound of 2 turns that into one full
    // pair of invoices. An odd count leaves the last invoice alone on its check.
    if (argc > 2) kInvoices = std::max(2, std::atoi(argv[2]));
    const QString posted = folder + QStringLiteral("/bench_invoices.mdb");
    const QString baseline = folder + QStringLiteral("/bench_invoices_bulk.mdb");
    QFile::remove(posted);
    QFile::remove(baseline);
    QFile::remove(folder + QStringLiteral("/") + TavrelGlobal::PostingLogName);
    Clock::set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    {
        // The inner block closes this connection before the file is copied, so that no change is
        // still waiting in a separate log file that the copy would miss.
        auto d = DataFolder::createLedgerDb(posted, DataFolder::Chart::Empty);
        build(*d);
    }
    // Copied before anything is posted, so both sides start from identical rows.
    db::Database::copyFile(posted, baseline);
    std::printf("%d invoices of 3 lines, %d companies, %d vendors, 2 invoices to a check\n", kInvoices, kCompanies, kVendors);

    TavrelGlobal::gDataFolder = folder + QStringLiteral("/");
    TavrelGlobal::gLedgerDb = db::Database::open(posted);
    std::printf("connection: %s\n", qPrintable(db::connectionSettings(*TavrelGlobal::gLedgerDb)));
    QElapsedTimer t;
    t.start();
    const TavrelGlobal::InvoicePostingRun run = TavrelGlobal::postInvoices(*TavrelGlobal::gLedgerDb);
    // The clock is read before the rows are counted, which keeps the three count queries out of
    // the posting time.
    const double postSec = t.nsecsElapsed() / 1e9;
    db::Database& d = *TavrelGlobal::gLedgerDb;
    std::printf("Post Invoices: %d posted, %d not posted in %.3f s: %.0f invoices/s (ApChecks %lld, ApTrans %lld, "
                "InvoiceHistory %lld)\n",
                run.posted, run.notPosted, postSec, run.posted / postSec, rows(d, "ApChecks"), rows(d, "ApTrans"),
                rows(d, "InvoiceHistory"));
    // Ends the life of the database that d refers to, so d must not be used below this line. It
    // also means the first ledger is no longer open while the bulk side is timed.
    TavrelGlobal::gLedgerDb.reset();

    auto b = db::Database::open(baseline);
    // Restarted after the open, as on the posting side, so neither figure includes opening the
    // file.
    t.restart();
    bulk(*b);
    const double bulkSec = t.nsecsElapsed() / 1e9;
    std::printf("bulk SQL, one transaction: %.3f s: %.0f invoices/s (ApChecks %lld, ApTrans %lld, InvoiceHistory %lld)\n",
                bulkSec, kInvoices / bulkSec, rows(*b, "ApChecks"), rows(*b, "ApTrans"), rows(*b, "InvoiceHistory"));
    // The posting rate counts only invoices really posted, so any left behind lower the ratio.
    // With 20,000 posted in 6 s against 2.4 s for the bulk side, it is 3,333 / 8,333 = 0.40.
    std::printf("ratio posting/bulk: %.2f (goal at least 0.33)\n", (run.posted / postSec) / (kInvoices / bulkSec));
    // The peak is not reset anywhere in this program, so the figure spans building, posting and
    // the bulk run together. It shows -1 where the kernel's status file cannot be read.
    std::printf("peak memory: %ld KiB\n", statusKb("VmHWM"));
    return 0;
}
