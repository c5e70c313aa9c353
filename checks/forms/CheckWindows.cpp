/*
 * Connects the check register and check entry to the report menu, the report viewer's drill-down,
 * batch reporting and the reconciliation window. Nothing runs here beyond the registration:
 * install() stores callbacks that these other parts call later. The batch callbacks get a plain
 * ReportObject and cast it to clsCheckRegister unchecked, which holds because the factory
 * registered with them makes that type.
 */
#include "checks/forms/CheckWindows.h"
#include "checks/clsCheckRegister.h"
#include "checks/forms/CheckEntryWindow.h"
#include "checks/forms/CheckRecon.h"
#include "checks/forms/frmCheckRegister.h"
#include "core/MenuRegistry.h"
#include "core/TavrelGlobal.h"
#include "reports/BatchReports.h"
#include "core/clsReport.h"
#include "core/forms/rptMaster.h"
#include <QApplication>

namespace CheckWindows {

void install()
{
    frmCheckRegister::install();
    MenuRegistry::registerReport(QStringLiteral("rpt_checkreg"), [] {
        // The menu passes false to CheckRegister and the batch kind below passes true, so the
        // report can tell the two ways of starting apart.
        RunReport([] { makeReportObject<clsCheckRegister>()->CheckRegister(false); }, nullptr, QStringLiteral("Check Register"));
    });
    rptMaster::setDrillDownHandler(rptMaster::DrillDown::Check, [](const QVariant& key) {
        // The viewer passes no owner, so the active window serves as one; Qt returns null when no
        // window of the program has the focus.
        return CheckRegister::openCheck(QApplication::activeWindow(), key.toString());
    });
    // The check register joins batch reporting from this layer, below the reports.
    BatchReports::registerKind(
        {QStringLiteral("CR"), QStringLiteral("Check Register (CR)"), 0,
         {BatchReports::Text, BatchReports::Long, BatchReports::Long, BatchReports::Long, BatchReports::Long,
          BatchReports::Date, BatchReports::Date, BatchReports::Text, BatchReports::Text},
         -1, [] { return std::shared_ptr<ReportObject>(makeReportObject<clsCheckRegister>()); },
         [](ReportObject& o) {
             auto& job = static_cast<clsCheckRegister&>(o);
             // Without an installed dialog the job cannot get its options, so it is cancelled
             // instead of running with unset ones.
             if (clsCheckRegister::dialog()) clsCheckRegister::dialog()(job);
             else job.Cancel = true;
         },
         [](const ReportObject& o, QVariantList& r) { static_cast<const clsCheckRegister&>(o).Serialize(r); },
         [](ReportObject& o, const QVariantList& r) { static_cast<clsCheckRegister&>(o).Unserialize(r); },
         [](ReportObject& o) {
             static_cast<clsCheckRegister&>(o).setDates(TavrelGlobal::gBatchStartDate, TavrelGlobal::gBatchEndDate);
         },
         [](const ReportObject& o, bool) {
             // A job over all departments has no DepartmentName, so nothing stands between the
             // slash and the comma of its label.
             const auto& j = static_cast<const clsCheckRegister&>(o);
             return QStringLiteral("CR: ") + BatchReports::first20(j.CompanyName) + QLatin1Char('/')
                    + BatchReports::first20(j.DepartmentName) + QStringLiteral(", ") + BatchReports::shortDate(j.StartDate)
                    + QLatin1Char('-') + BatchReports::shortDate(j.EndDate);
         },
         [](ReportObject& o) { static_cast<clsCheckRegister&>(o).CheckRegister(true); }});
    // The reconciliation opens a check it cannot match in the same window.
    CheckRecon::openCheckEntry = [](QWidget* owner, const QString& key) { CheckRegister::openCheck(owner, key); };
}

}  // namespace CheckWindows
