/*
 * Starts the financial reports and walks the loaded chart of accounts. enter prints at once or
 * asks through the dialog first, then has prepare set up the run before print_report writes to it.
 * The global gReportStop ends the dialog loop, and stopped reads it on release. The walks read
 * gLedgerStructure as it stands, so a chart must be loaded before them.
 */
#include "reports/ReportRun.h"
#include "core/LedgerDb.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"

namespace ReportRun {

void prepare(clsReport& run, const QString& reportName, const std::shared_ptr<ReportObject>& object, bool batch)
{
    if (batch) {
        run.setReportName(reportName);
        run.setBatch(true);
        run.setTarget(clsReport::PrinterTarget);
    } else {
        run.setTarget(clsReport::PreviewTarget);
        run.setReportName(reportName);
    }
    run.setRptObject(object);
    run.FontName(QStringLiteral("Courier New"));
    run.FontSize(12);
}

std::vector<Department> companyDepartments(qint32 company)
{
    std::vector<Department> departments;
    db::Query q(TavrelGlobal::ledgerDb(),
                QStringLiteral("SELECT \"Department Number\", Name FROM Department WHERE \"Company Number\" = ? ORDER BY \"Department Number\""),
                {company});
    while (q.next())
        departments.push_back({qint32(q.integer(QStringLiteral("Department Number"))), q.text(QStringLiteral("Name"))});
    return departments;
}

void walkTop(int top, const std::function<void(const TavrelGlobal::LedgerNode& node)>& visit)
{
    const TavrelGlobal::LedgerStructure& chart = TavrelGlobal::gLedgerStructure;
    for (int row = 0; row < chart.rowCount(top); ++row)
        for (int column = 0; column < chart.columnCount(top, row); ++column) visit(chart.at(top, row, column));
}

void walkChart(const std::function<void(int top, const TavrelGlobal::LedgerNode& node)>& visit)
{
    for (int top = 1; top <= 5; ++top) walkTop(top, [&](const TavrelGlobal::LedgerNode& node) { visit(top, node); });
}

}  // namespace ReportRun

void FinancialReport::enter(bool batch, const QString& reportName, const std::function<void()>& dialog, Chart chart)
{
    const std::shared_ptr<ReportObject> self = shared_from_this();
    const auto print = [&](bool onPrinter) {
        // Reads the chart after the dialog has closed, just ahead of the run that walks it.
        if (chart == Chart::ReadBeforePrinting) TavrelGlobal::getLedgerStructure();
        clsReport& r = newRun();
        ReportRun::prepare(r, reportName, self, onPrinter);
        print_report(r);
    };
    if (batch) {
        print(true);
        TavrelGlobal::gReportStop = true;
    }
    // In batch the flag was set just above, so the dialog never opens; a flag already set on entry
    // has the same effect on an interactive call.
    if (TavrelGlobal::gReportStop) return;
    if (dialog) dialog();
    else {
        // No window to ask with: nothing to show, and no dialog to bring back on release.
        Cancel = true;
        TavrelGlobal::gReportStop = true;
    }
    if (Cancel) return;
    print(false);
}

bool FinancialReport::stopped(bool forgetChart)
{
    if (!TavrelGlobal::gReportStop) return false;
    // Reached only when the loop ends; while it goes on, the chart stays loaded.
    if (forgetChart) TavrelGlobal::gLedgerStructure.clear();
    return true;
}
