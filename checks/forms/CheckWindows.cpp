#include "checks/forms/CheckWindows.h"
#include "checks/clsCheckRegister.h"
#include "checks/forms/CheckEntryWindow.h"
#include "checks/forms/CheckRecon.h"
#include "checks/forms/frmCheckRegister.h"
#include "core/MenuRegistry.h"
#include "core/clsReport.h"
#include "core/forms/rptMaster.h"
#include <QApplication>

namespace CheckWindows {

void install()
{
    frmCheckRegister::install();
    MenuRegistry::registerReport(QStringLiteral("rpt_checkreg"), [] {
        RunReport([] { makeReportObject<clsCheckRegister>()->CheckRegister(false); }, nullptr, QStringLiteral("Check Register"));
    });
    rptMaster::setDrillDownHandler(rptMaster::DrillDown::Check, [](const QVariant& key) {
        return CheckRegister::openCheck(QApplication::activeWindow(), key.toString());
    });
    // The reconciliation opens a check it cannot match in the same window.
    CheckRecon::openCheckEntry = [](QWidget* owner, const QString& key) { CheckRegister::openCheck(owner, key); };
}

}  // namespace CheckWindows
