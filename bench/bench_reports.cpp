// Financial reports benchmark on the posting benchmark's ledger.
//
//   build/bench/bench_posting <folder>    (once: builds <folder>/bench_posting.mdb)
//   build/bench/bench_reports <folder>
//
// On that ledger (30 companies x 5 departments, 300 accounts, 1,000,000 transactions over
// eighteen months from last year's January) it measures, for company 1:
//   - the general ledger of last calendar year, every account, consolidated;
//   - the balance sheet of this year's June (current year), consolidated;
//   - an operating statement of every income and expense account (saved in the ledger as the
//     definition "Bench"), fiscal year to date to December of the fiscal year's starting
//     year, with percentages, the column from 1 January and the prior year;
// each one's time and peak memory, beside the plain SQL that reads the same rows (every
// transaction line of the year in account order; the balances summed per account, for the
// operating statement over its three ranges).
// Lines go to a preview-less run, so nothing but the report itself holds memory.
// Goals: memory that does not grow with the number of transactions, and each report within
// 3x its plain query's time.
#include "bench/BenchSupport.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/AccountRanges.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerStructure.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "reports/clsBalanceSheet.h"
#include "reports/clsLedger.h"
#include "reports/clsOperatingStatement.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

using namespace TavrelGlobal;

using namespace bench;

namespace {

void print(const char* what, const Measure& report, const Measure& plain, qint64 rows)
{
    std::printf("%-44s %8.3f s  +%7ld kB peak | plain SQL (%lld rows) %8.3f s  +%7ld kB | ratio %.2f (goal <= 3)\n", what,
                report.seconds, report.peakKb, static_cast<long long>(rows), plain.seconds, plain.peakKb,
                report.seconds / plain.seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_reports <folder holding bench_posting.mdb>\n");
        return 2;
    }
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("bench_posting.mdb"));
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "%s is missing: run bench_posting %s first\n", qPrintable(path), argv[1]);
        return 2;
    }
    ScriptedMessageHost messages;
    ScopedMessageHost scope(messages);
    gLedgerDb = db::Database::open(path);
    db::Database& d = *gLedgerDb;
    const int year = Clock::today().year();
    const QDate from(year - 1, 1, 1), to(year - 1, 12, 31);
    getLedgerStructure();
    std::printf("ledger %s: %lld transactions\n", qPrintable(path),
                static_cast<long long>(d.scalar(QStringLiteral("SELECT count(*) FROM Transactions")).toLongLong()));

    // General ledger, company 1, last calendar year, every account.
    qint64 glRows = 0;
    const Measure plainGl = measure([&] {
        db::Query q(d, QStringLiteral("SELECT Date, CheckNumber, Journal, Source, Description, Amount FROM Transactions "
                                      "WHERE CompanyNumber = ? AND Date >= ? AND Date < ? "
                                      "ORDER BY AccountNumber, Date, DepartmentNumber"),
                    {1, from, to.addDays(1)});
        while (q.next()) {
            (void)q.value(4);
            ++glRows;
        }
    });
    const Measure gl = measure([&] {
        auto report = makeReportObject<clsLedger>();
        report->Company = 1;
        report->CompanyName = QStringLiteral("Company 1");
        report->Consolidated = true;
        report->StartDate = from;
        report->EndDate = to;
        clsReport run;
        run.setTarget(clsReport::PreviewTarget);
        report->print_report(run);
    });
    print("general ledger, company 1, a year, consolidated", gl, plainGl, glRows);

    // Balance sheet, company 1, this year's June.
    qint64 bsRows = 0;
    const Measure plainBs = measure([&] {
        db::Query q(d, QStringLiteral("SELECT AccountNumber, SUM(Amount) FROM Transactions WHERE CompanyNumber = ? "
                                      "AND Date >= ? AND Date < ? GROUP BY AccountNumber"),
                    {1, QDate(year, 1, 1), QDate(year, 7, 1)});
        while (q.next()) ++bsRows;
    });
    const Measure bs = measure([&] {
        auto report = makeReportObject<clsBalanceSheet>();
        report->Company = 1;
        report->CompanyName = QStringLiteral("Company 1");
        report->Consolidated = true;
        report->rptYear = -1;
        report->rptMonth = 6;
        clsReport run;
        run.setTarget(clsReport::PreviewTarget);
        report->print_report(run);
    });
    print("balance sheet, company 1, June, consolidated", bs, plainBs, bsRows);

    // Operating statement, company 1, fiscal year to date to December.
    const QString stmt = AccountRanges::reportName(QStringLiteral("OpStmt"), QStringLiteral("Bench"));
    for (const auto& [section, category] : {std::pair{1, QStringLiteral("004_")}, std::pair{2, QStringLiteral("005_")}}) {
        auto lines = AccountRanges::load(d, stmt, section, category);
        AccountRanges::setAll(lines, true);
        AccountRanges::save(d, stmt, section, lines);
    }
    auto os = makeReportObject<clsOperatingStatement>();
    os->StmtName = QStringLiteral("Bench");
    os->ReportName = stmt;
    os->Company = 1;
    os->CompanyName = QStringLiteral("Company 1");
    os->Consolidated = true;
    os->Department = -1;
    os->rptYear = qint16(CurrentFiscalYear(1).year());
    os->rptMonth = 12;
    os->CurrentQtdYtd = 2;
    os->ShowPercentage = os->ShowYTD = os->ShowPriorYear = true;
    const clsOperatingStatement::Periods periods = os->periods();
    qint64 osRows = 0;
    const Measure plainOs = measure([&] {
        for (const auto& [first, last] : {std::pair{periods.first, periods.last}, std::pair{periods.priorFirst, periods.priorLast},
                                          std::pair{periods.fromJanuary, periods.last}}) {
            db::Query q(d, QStringLiteral("SELECT AccountNumber, SUM(Amount) FROM Transactions WHERE CompanyNumber = ? "
                                          "AND Date >= ? AND Date < ? GROUP BY AccountNumber"),
                        {1, first, last.addDays(1)});
            while (q.next()) ++osRows;
        }
    });
    const Measure opStmt = measure([&] {
        clsReport run;
        run.setTarget(clsReport::PreviewTarget);
        os->print_report(run);
    });
    print("operating statement, company 1, fiscal YTD", opStmt, plainOs, osRows);
    gLedgerDb.reset();
    return 0;
}
