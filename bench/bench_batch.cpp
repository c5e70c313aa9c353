// Batch reporting benchmark on the posting benchmark's ledger.
//
//   build/bench/bench_posting <folder>    (once: builds <folder>/bench_posting.mdb)
//   build/bench/bench_batch <folder>
//
// Works on a copy of the ledger in a temporary folder that is also the run's HOME, so the
// lists, the settings files and the PDF device's files (~/Documents/Tavrel) stay there. It
// seeds what the ledger lacks for some of the reports (a journal layout, the disbursement
// settings, 10,000 checks of three rows), saves a batch list of ten jobs for company 1 — trial
// balance, general ledger, balance sheet, operating statement, journal, check register,
// disbursements, then a second trial balance, general ledger and balance sheet for another
// department or month — recalls it from its ".brs" file and prints it in one run to the PDF
// device. Then it prints each job again on its own. It shows each job's time in the run, the
// run's time beside the sum of the single jobs' times, and peak memory of the run and of the
// largest single job.
// Goals: the run within the sum of the single jobs (plus a little), and memory that does not
// grow with the number of transactions (a few tens of MB over the start, however large the ledger).
#include "bench/BenchSupport.h"
#include "checks/forms/CheckWindows.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/AccountRanges.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerStructure.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "checks/clsCheckRegister.h"
#include "reports/BatchReports.h"
#include "reports/DisbSettings.h"
#include "reports/JournalLayouts.h"
#include "reports/clsBalanceSheet.h"
#include "reports/clsDisbRpt.h"
#include "reports/clsJournals.h"
#include "reports/clsLedger.h"
#include "reports/clsOperatingStatement.h"
#include "reports/clsTrialBalance.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace TavrelGlobal;

using namespace bench;

namespace {

// What the ledger of the posting benchmark lacks for the journal, check register and
// disbursement jobs.
void seed(db::Database& d)
{
    JournalLayouts::ensureTable(d);
    std::vector<JournalLayouts::Column> rows = JournalLayouts::newRows();
    const auto column = [](int field, int size, const char* heading, int type = JournalLayouts::AnySign) {
        JournalLayouts::Column c;
        c.field = field;
        c.size = size;
        c.heading = QString::fromLatin1(heading);
        c.type = type;
        return c;
    };
    rows[0] = column(JournalLayouts::Date, 8, "Date");
    rows[1] = column(JournalLayouts::Source, 8, "Source");
    rows[2] = column(JournalLayouts::AccountName, 20, "Account");
    rows[3] = column(JournalLayouts::Description, 24, "Description");
    rows[4] = column(JournalLayouts::Amount, 15, "Debits", JournalLayouts::Debit);
    rows[5] = column(JournalLayouts::Amount, 15, "Credits", JournalLayouts::Credit);
    JournalLayouts::save(d, QStringLiteral("Bench"), rows);

    DisbSettings::Record settings;
    settings.balanceAccount = DisbSettings::accountField(1);
    settings.journals[0] = QStringLiteral("General");
    settings.collectionAccount1 = DisbSettings::accountField(2);
    settings.collectionAccount2 = DisbSettings::accountField(0);
    DisbSettings::write(DisbSettings::path(), settings);

    // Checks 1 to 10,000 of company 1 over last year: the payee row and two distributions.
    const int lastYear = Clock::today().year() - 1;
    d.executeScript(QStringLiteral(
        "BEGIN IMMEDIATE; DELETE FROM ApChecks WHERE Company = 1; "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000), s(q) AS (VALUES (0), (1), (2)) "
        "INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Date, Amount, \"Vendor/Account\", DistCompany, "
        "DistDepartment) SELECT 1, 101 + i % 5, i, q, date('%1-01-01', '+' || (i % 365) || ' days'), "
        "CASE q WHEN 0 THEN 30000 + i ELSE 15000 END, CASE q WHEN 0 THEN 1 + i % 50 ELSE 1 + (i * 7 + q) % 300 END, "
        "1, 101 + i % 5 FROM n, s; COMMIT;").arg(lastYear));
}

template <class T>
std::shared_ptr<T> job(qint32 department)
{
    auto j = makeReportObject<T>();
    j->Company = 1;
    j->CompanyName = QStringLiteral("Company 1");
    if (department > 0) {
        j->Department = department;
        if constexpr (requires { j->DepartmentName; }) j->DepartmentName = QStringLiteral("Department %1").arg(department);
    }
    return j;
}

// The ten jobs, each as its batch record.
std::vector<QVariantList> records(int year)
{
    std::vector<std::pair<QString, std::shared_ptr<ReportObject>>> jobs;
    for (const auto& [department, month] : {std::pair{-1, 12}, std::pair{101, 6}}) {
        auto tb = job<clsTrialBalance>(department);
        tb->Consolidated = department < 0;
        tb->rptMonth = qint16(month);
        tb->rptYear = qint16(year - 1);
        jobs.emplace_back(QStringLiteral("TB"), tb);
        auto gl = job<clsLedger>(department);
        gl->Consolidated = department < 0;
        gl->StartDate = QDate(year - 1, 1, 1);
        gl->EndDate = QDate(year - 1, 12, 31);
        jobs.emplace_back(QStringLiteral("GL"), gl);
        auto bs = job<clsBalanceSheet>(department);
        bs->Consolidated = department < 0;
        bs->rptYear = -1;
        bs->rptMonth = qint16(month);
        jobs.emplace_back(QStringLiteral("BS"), bs);
        if (department > 0) break;
        auto os = job<clsOperatingStatement>(-1);
        os->StmtName = QStringLiteral("Bench");
        os->ReportName = AccountRanges::reportName(QStringLiteral("OpStmt"), QStringLiteral("Bench"));
        os->Consolidated = true;
        os->Department = -1;
        os->rptYear = qint16(CurrentFiscalYear(1).year());
        os->rptMonth = 12;
        os->CurrentQtdYtd = 2;
        os->ShowPercentage = os->ShowYTD = os->ShowPriorYear = true;
        jobs.emplace_back(QStringLiteral("OS"), os);
        auto jr = makeReportObject<clsJournals>();
        jr->Company = QStringLiteral("1");
        jr->CompanyName = QStringLiteral("Company 1");
        jr->JournalName = QStringLiteral("General");
        jr->ReportName = QStringLiteral("General Journal");
        jr->layout = QStringLiteral("Bench");
        jr->StartDate = QDate(year - 1, 1, 1);
        jr->EndDate = QDate(year - 1, 3, 31);
        jr->PrintTotals = jr->Consolidate = true;
        jobs.emplace_back(QStringLiteral("JR"), jr);
        auto cr = job<clsCheckRegister>(0);
        cr->StartDate = QDate(year - 1, 1, 1);
        cr->EndDate = QDate(year - 1, 12, 31);
        jobs.emplace_back(QStringLiteral("CR"), cr);
        auto dr = job<clsDisbRpt>(101);
        dr->rptMonth = 12;
        dr->rptYear = 1;
        dr->BalanceAccount = 1;
        dr->CollectionAccount1 = 2;
        jobs.emplace_back(QStringLiteral("DR"), dr);
    }
    std::vector<QVariantList> out;
    for (const auto& [code, object] : jobs) {
        QVariantList record;
        BatchReports::serialize(*BatchReports::kind(code), *object, record);
        out.push_back(record);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_batch <folder holding bench_posting.mdb>\n");
        return 2;
    }
    const QString source = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("bench_posting.mdb"));
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "%s is missing: run bench_posting %s first\n", qPrintable(source), argv[1]);
        return 2;
    }
    // A private HOME before Qt reads it: the lists, the settings and the PDF files go there.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", QByteArray());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageHost messages;
    ScopedMessageHost scope(messages);

    const QString path = home.filePath(QStringLiteral("bench_posting.mdb"));
    QElapsedTimer copyTimer;
    copyTimer.start();
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s into %s\n", qPrintable(source), qPrintable(home.path()));
        return 1;
    }
    std::printf("ledger copied in %.1f s to %s (%.0f MB)\n", double(copyTimer.elapsed()) / 1000.0, qPrintable(path),
                double(QFileInfo(path).size()) / 1048576.0);
    gDataFolder = home.path() + QLatin1Char('/');
    gLedgerDb = db::Database::open(path);
    db::Database& d = *gLedgerDb;
    getLedgerStructure();
    BatchReports::registerFinancialReports();
    CheckWindows::install();
    const int year = Clock::today().year();
    std::printf("ledger: %lld transactions\n",
                static_cast<long long>(d.scalar(QStringLiteral("SELECT count(*) FROM Transactions")).toLongLong()));

    seed(d);
    const QString stmt = AccountRanges::reportName(QStringLiteral("OpStmt"), QStringLiteral("Bench"));
    for (const auto& [section, category] : {std::pair{1, QStringLiteral("004_")}, std::pair{2, QStringLiteral("005_")}}) {
        auto lines = AccountRanges::load(d, stmt, section, category);
        AccountRanges::setAll(lines, true);
        AccountRanges::save(d, stmt, section, lines);
    }
    Printer::instance().setDevice(Printer::PdfDeviceName);
    const std::vector<QVariantList> jobs = records(year);

    // The list as the user keeps it: written to its file, then recalled from it.
    QByteArray bytes;
    for (const QVariantList& record : jobs) bytes += BatchReports::recordBytes(record);
    QDir().mkpath(BatchReports::folder());
    {
        QFile file(*BatchReports::listPath(QStringLiteral("Bench"), QStringLiteral("Batch Reporting")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    }
    BatchReports::JobList::setDialogs([](bool) { gBatchListName = QStringLiteral("Bench"); }, [] {});
    BatchReports::JobList list;
    list.recall();
    if (int(list.nodes().size()) != int(jobs.size())) {
        std::fprintf(stderr, "recalled %d of %d jobs\n", int(list.nodes().size()), int(jobs.size()));
        return 1;
    }

    std::vector<double> inRun(jobs.size());
    QElapsedTimer lap;
    const Measure run = measure([&] {
        lap.start();
        list.print([&](int node) { inRun[size_t(node)] = double(lap.nsecsElapsed()) / 1e9; lap.restart(); return true; });
    });
    const QStringList runFiles = QDir(Printer::instance().pdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);

    // Each job on its own, from the same record.
    double sum = 0;
    long singlePeak = 0;
    std::printf("%-52s %10s %10s %12s\n", "job", "in run s", "alone s", "alone +kB");
    for (size_t i = 0; i < jobs.size(); ++i) {
        const BatchReports::Kind& kind = *BatchReports::kind(jobs[i][0].toString());
        std::shared_ptr<ReportObject> object = kind.create();
        gBatchRecord = jobs[i];
        kind.unserialize(*object, gBatchRecord);
        const Measure alone = measure([&] {
            gReportStop = false;
            kind.print(*object);
        });
        gReportStop = true;   // the release brings no dialog back
        object.reset();
        gReportStop = false;
        sum += alone.seconds;
        singlePeak = std::max(singlePeak, alone.peakKb);
        std::printf("%-52s %10.3f %10.3f %12ld\n", qPrintable(list.nodes()[i].text.left(52)), inRun[i], alone.seconds,
                    alone.peakKb);
    }
    std::printf("batch of %d jobs in one run: %.3f s  +%ld kB peak | sum of single jobs %.3f s  +%ld kB largest peak"
                " | ratio %.2f\n",
                int(jobs.size()), run.seconds, run.peakKb, sum, singlePeak, run.seconds / sum);
    std::printf("the run wrote %d PDF files to %s; %d messages shown%s%s\n", int(runFiles.size()),
                qPrintable(Printer::instance().pdfFolder()), int(messages.shown.size()),
                messages.shown.empty() ? "" : ", the last: ",
                messages.shown.empty() ? "" : qPrintable(messages.shown.back().text));
    list.clear();
    gLedgerDb.reset();
    return 0;
}
