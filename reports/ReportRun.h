#pragma once
// Pieces the financial reports share: their entry method and release, starting a run on the
// printer (batch) or in the preview, the departments of a company, and the walk over the
// chart's top categories 1 to 5.
#include "core/ReportObject.h"
#include "ledger/LedgerStructure.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class clsReport;

namespace ReportRun {

// Batch: ReportName, then Batch, then Target 1 (so the per-report printer is found by the
// name); otherwise Target 0 (a new preview), then ReportName. Then the object and the font.
void prepare(clsReport& run, const QString& reportName, const std::shared_ptr<ReportObject>& object, bool batch);

struct Department {
    qint32 number = 0;
    QString name;
};
// The company's departments in stored order.
std::vector<Department> companyDepartments(qint32 company);

// Every entry of gLedgerStructure under top categories 1 to 5, in (top, row, column) order.
void walkChart(const std::function<void(int top, const TavrelGlobal::LedgerNode& node)>& visit);
// The same for one top category.
void walkTop(int top, const std::function<void(const TavrelGlobal::LedgerNode& node)>& visit);

}  // namespace ReportRun

// The base of the financial reports: the entry method and release they share.
class FinancialReport : public ReportObject {
protected:
    enum class Chart { AsLoaded, ReadBeforePrinting };
    // Batch prints at once on the printer and stops the dialog loop; otherwise the dialog runs
    // (with none: cancelled and stopped) and, unless cancelled, the report opens in a new preview.
    void enter(bool batch, const QString& reportName, const std::function<void()>& dialog, Chart chart);
    template <class Report>
    void enter(bool batch, const QString& reportName, const std::function<void(Report&)>& dialog, Chart chart)
    {
        enter(batch, reportName,
              dialog ? std::function<void()>([&] { dialog(static_cast<Report&>(*this)); }) : std::function<void()>(), chart);
    }
    // For the release routine: true when the loop stops here (gReportStop); the chart read for
    // the run is then forgotten when asked.
    static bool stopped(bool forgetChart);
};
