// tavrel: the main program. Installs the window-system pieces that the logic reaches through
// hooks (message boxes, the entry-field class), lets each layer register its menu entries, then
// runs start-up.
#include "checks/forms/CheckRecon.h"
#include "core/MenuRegistry.h"
#include "core/ReportObject.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/Main.h"
#include "ledger/clsTransEditList.h"
#include "ledger/forms/Categories.h"
#include "ledger/forms/CompanyDepartment.h"
#include "ledger/forms/GLentry.h"
#include "ledger/forms/edtTransEditList.h"
#include "payables/forms/PayablesWindows.h"
#include "platform/MessageHost.h"
#include "platform/ui/QtMessageHost.h"
#include "reports/clsAccountMaster.h"
#include "reports/clsCompany.h"
#include "reports/clsBalanceSheet.h"
#include "reports/clsLedger.h"
#include "reports/clsTrialBalance.h"
#include "reports/forms/frmBalanceSheet.h"
#include "reports/forms/frmLedger.h"
#include "reports/forms/frmTrialBalance.h"
#include "textentry/Tessary.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TavrelGlobal::AppTitle);
    QApplication::setApplicationVersion(TavrelGlobal::ProgramVersion);

    QtMessageHost messages;
    MessageHost::install(&messages);
    Tessary::registerClass();

    // Each later layer's entries; what is not registered stays disabled.
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_categories"), [] { return new Categories; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_company"), [] { return new CompanyDepartment; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_manual"), [] { return new GLentry; });
    edtTransEditList::install();
    frmTrialBalance::install();
    frmLedger::install();
    frmBalanceSheet::install();
    PayablesWindows::install();
    MenuRegistry::registerWindow(QStringLiteral("check_recon"), [] { return new CheckRecon; });
    // The preview keeps each report object alive for as long as it shows it.
    MenuRegistry::registerReport(QStringLiteral("rpt_editlist"), [] {
        RunReport([] { clsTransEditList::create(); }, nullptr, QStringLiteral("Transaction Edit List"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_acct"), [] {
        RunReport([] { clsAccountMaster::create(); }, nullptr, QStringLiteral("Account Master List"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_company"), [] {
        RunReport([] { clsCompany::create(); }, nullptr, QStringLiteral("Company Master List"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_ledger"), [] {
        RunReport([] { makeReportObject<clsLedger>()->Ledger(false); }, nullptr, QStringLiteral("General Ledger Report"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_balance"), [] {
        RunReport([] { makeReportObject<clsBalanceSheet>()->BalanceSheet(false); }, nullptr, QStringLiteral("Balance Sheet"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_trial"), [] {
        RunReport([] { makeReportObject<clsTrialBalance>()->TrialBalance(false); }, nullptr, QStringLiteral("Trial Balance"));
    });

    const int code = TavrelGlobal::Main(QApplication::arguments().mid(1));
    MessageHost::install(nullptr);
    return code;
}
