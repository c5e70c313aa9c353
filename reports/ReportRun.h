#pragma once
// Pieces the financial reports share: starting a run on the printer (batch) or in the preview,
// the departments of a company, and the walk over the chart's top categories 1 to 5.
#include "ledger/LedgerStructure.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class clsReport;
class ReportObject;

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
