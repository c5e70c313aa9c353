// Kill trials of the continuous check run: the driver for scripts/killtrial-checkrun.sh.
//
//   killtrial_checkrun seed   <folder> <invoices>   a new ledger: one invoice per vendor, numbers from 1000
//   killtrial_checkrun run    <folder>              one continuous run onto the PDF device (<folder>/pdf)
//   killtrial_checkrun verify <folder>              every invoice paid once, on a check of a whole PDF
//
// "run" is what the script kills with SIGKILL at a random moment; the run after it must finish
// the work. "verify" prints one line and exits 0 when the ledger and the PDFs agree, else 1.
#include "checks/CheckRun.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Builds a ledger, pays it through the real check run and then audits the result, each step in a
// separate process selected by the first argument. The steps share nothing in memory: the ledger
// file and the pdf folder beneath the same folder carry all state from one to the next. Seed comes
// first, then run as often as needed, then verify. Verify relies on values fixed by the other two,
// namely this first check number, the check date and one invoice per vendor, so a change to any of
// them must be made on both sides.
constexpr int kFirstNumber = 1000;

QString ledgerPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("tavrel.mdb")); }

// Wipes the whole folder first, so PDFs of an earlier trial cannot count towards this one. With an
// invoice count of 0 it still leaves a valid ledger with nothing to pay.
int seed(const QString& folder, int invoices)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    auto d = DataFolder::createLedgerDb(ledgerPath(folder));
    TavrelGlobal::gLedgerDb = d;
    TavrelGlobal::VersionCheck();
    db::Transaction txn(*d);
    d->execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) VALUES (1, 'Harbor', 12, 2026)"));
    d->execute(QStringLiteral("INSERT INTO Department (\"Department Number\", Name, \"Company Number\") VALUES (10, 'Pier 9', 1)"));
    d->execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (1, 10, ?)"), {kFirstNumber});
    d->execute(QStringLiteral("INSERT INTO Accounts (Description, \"Account Number\") VALUES ('Repairs', 1)"));
    const qint64 account = d->lastInsertId();
    for (int i = 1; i <= invoices; ++i) {
        d->execute(QStringLiteral("INSERT INTO Vendors (VendorName, Street, City, State, Zip) VALUES (?, '12 Main St', "
                                  "'Springfield', 'IL', '62701')"),
                   {QStringLiteral("Vendor %1").arg(i)});
        const qint64 vendor = d->lastInsertId();
        // Amounts differ by a cent from one invoice to the next: invoice 1 is 10.01, invoice 250
        // is 12.50.
        const Currency amount = Currency::fromCents(1000 + i);
        d->execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Date, Amount, PayFlag, Company, Department) "
                                  "VALUES (?, ?, '2026-03-01', ?, 1, 1, 10)"),
                   {vendor, QStringLiteral("K-%1").arg(i, 5, 10, QLatin1Char('0')), QVariant::fromValue(amount)});
        // The last insert here is the invoice, so its id becomes InvoiceKey. The vendor and
        // account ids were read straight after their own inserts for the same reason.
        d->execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount) "
                                  "VALUES (?, 1, 10, ?, ?)"),
                   {d->lastInsertId(), account, QVariant::fromValue(amount)});
    }
    txn.commit();
    return 0;
}

// Sets the ledger globals and the PDF folder before the check run starts. It does no recovery of
// its own; whatever a killed run left behind is up to Process_Checks.
int run(const QString& folder)
{
    TavrelGlobal::gLedgerDb = db::Database::open(ledgerPath(folder));
    TavrelGlobal::gDataFolder = folder + QLatin1Char('/');
    TavrelGlobal::gLedgerDbPath = ledgerPath(folder);
    Printer::instance().setPdfFolder(QDir(folder).filePath(QStringLiteral("pdf")));
    CheckRun::Choices choices;
    choices.format = CheckFiles::CheckFormat::Continuous;
    choices.voucher = CheckRun::VoucherStyle::FirstLineOfAllocations;
    // Verify searches the PDF text for this date, so the two must match.
    choices.checkDate = QDate(2026, 3, 20);
    choices.printer = Printer::PdfDeviceName;
    const CheckRun::Result r = CheckRun::Process_Checks(*TavrelGlobal::gLedgerDb, choices);
    std::printf("outcome %d, %d checks, %d invoices paid\n", int(r.outcome), r.checks, r.invoicesPaid);
    // Nothing to pay counts as success, because an earlier run may already have paid every
    // invoice.
    return r.outcome == CheckRun::Outcome::Printed || r.outcome == CheckRun::Outcome::NothingToPay ? 0 : 1;
}

// Collects the check numbers found in the PDFs, then holds each invoice's check number against
// them. It changes neither the ledger nor the PDFs.
int verify(const QString& folder)
{
    auto d = db::Database::open(ledgerPath(folder));
    // Check numbers printed in whole PDFs (a ".part" file is a document that never finished).
    std::set<qint64> printed;
    // Captures the six digits after the check date, so "03/20/2026   001000" yields check 1000.
    const QRegularExpression dateLine(QStringLiteral("03/20/2026\\s+(\\d{6})"));
    int pdfs = 0;
    for (const QString& name : QDir(QDir(folder).filePath(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(folder).filePath(QStringLiteral("pdf/") + name), QStringLiteral("-")});
        // Also fails when pdftotext cannot be started or takes over 60 seconds.
        if (!text.waitForFinished(60000) || text.exitCode() != 0) {
            std::printf("FAIL: %s is not a whole PDF\n", qPrintable(name));
            return 1;
        }
        ++pdfs;
        const QString body = QString::fromUtf8(text.readAllStandardOutput());
        for (auto m = dateLine.globalMatch(body); m.hasNext();) printed.insert(m.next().captured(1).toLongLong());
    }
    int invoices = 0, unpaid = 0, notPrinted = 0, shared = 0;
    std::map<qint64, int> perCheck;
    db::Query q(*d, QStringLiteral("SELECT InvoiceNumber, COALESCE(CheckNumber, 0) AS N FROM Invoices"));
    while (q.next()) {
        ++invoices;
        const qint64 n = q.integer(QStringLiteral("N"));
        if (n == 0) { ++unpaid; continue; }
        if (!printed.count(n)) ++notPrinted;
        // Counts each invoice beyond the first on a check, so three invoices on one check add 2.
        if (++perCheck[n] > 1) ++shared;
    }
    const qint64 next = d->scalar(QStringLiteral("SELECT CheckNumber FROM CheckNumbers WHERE Company = 1 AND Department = 10")).toLongLong();
    // Numbers must be used without gaps: three checks take 1000 to 1002 and leave 1003 as next. A
    // number used up without paying an invoice fails here.
    const bool numbersRight = next == kFirstNumber + qint64(perCheck.size());
    // Reported but not counted as a failure, since a kill in mid-document can leave such a file.
    const bool leftover = !QDir(QDir(folder).filePath(QStringLiteral("pdf"))).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty();
    const bool ok = unpaid == 0 && notPrinted == 0 && shared == 0 && numbersRight;
    std::printf("%s: %d invoices, %d unpaid, %d on a check in no whole PDF, %d sharing a check, next number %lld (%s), "
                "%d whole PDFs%s\n",
                ok ? "OK" : "FAIL", invoices, unpaid, notPrinted, shared, next, numbersRight ? "right" : "WRONG", pdfs,
                leftover ? ", a killed run's .part file" : "");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Printing needs fonts; the offscreen platform gives them without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: killtrial_checkrun seed <folder> <invoices> | run <folder> | verify <folder>\n");
        return 2;
    }
    ScriptedMessageHost messages;
    ScopedMessageHost scope(messages);
    // Fixes today to the check date, so results don't depend on the day of the trial.
    Clock::set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // Stays 2 for an unknown mode, or for seed without an invoice count.
    int rc = 2;
    if (mode == QStringLiteral("seed") && argc >= 4) rc = seed(folder, QString::fromLocal8Bit(argv[3]).toInt());
    else if (mode == QStringLiteral("run")) rc = run(folder);
    else if (mode == QStringLiteral("verify")) rc = verify(folder);
    for (const auto& s : messages.shown) std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
    TavrelGlobal::gLedgerDb.reset();
    return rc;
}
