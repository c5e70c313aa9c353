// tavrel: the main program. Installs the window-system pieces that the logic reaches through
// hooks (message boxes, the entry-field class), lets each layer register its menu entries, then
// runs start-up.
#include "core/forms/GuardedApplication.h"
#include "checks/forms/CheckWindows.h"
#include "checks/CheckRun.h"
#include "checks/forms/CheckRunWindows.h"
#include "core/DatabaseCommands.h"
#include "checks/forms/CheckRecon.h"
#include "core/MenuRegistry.h"
#include "core/ReportObject.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/Main.h"
#include "ledger/LedgerLoads.h"
#include "ledger/clsTransEditList.h"
#include "ledger/forms/BalanceDisp.h"
#include "ledger/forms/BatchJrnEdit.h"
#include "ledger/forms/BudgetDisp.h"
#include "ledger/forms/BudgetMaint.h"
#include "ledger/forms/Categories.h"
#include "ledger/forms/BalFwdOld.h"
#include "ledger/forms/CloseYear.h"
#include "ledger/YearEnd.h"
#include "ledger/forms/CompanyDepartment.h"
#include "ledger/forms/GLentry.h"
#include "ledger/forms/JournalNames.h"
#include "ledger/forms/frmCorrect.h"
#include "ledger/forms/frmMaintenance.h"
#include "ledger/forms/edtTransEditList.h"
#include "payables/InvoicePosting.h"
#include "payables/forms/PayablesWindows.h"
#include "platform/MessageHost.h"
#include "platform/ui/QtMessageHost.h"
#include "reports/clsAccountMaster.h"
#include "reports/clsCompany.h"
#include "reports/clsJournals.h"
#include "reports/clsBalanceSheet.h"
#include "reports/clsDisbRpt.h"
#include "reports/clsPayrollReport.h"
#include "reports/clsLedger.h"
#include "reports/clsOperatingStatement.h"
#include "reports/clsTrialBalance.h"
#include "reports/forms/JournalDesign.h"
#include "reports/forms/frmBalanceSheet.h"
#include "reports/forms/frmBatch.h"
#include "reports/forms/frmJournals.h"
#include "reports/forms/frmDisbRpt.h"
#include "reports/forms/frmPayrollReport.h"
#include "reports/forms/frmLedger.h"
#include "reports/forms/frmOperatingStatement.h"
#include "reports/forms/frmTrialBalance.h"
#include "textentry/Tessary.h"

// The order here is fixed by lifetimes. The application object comes first and goes last, the
// hooks and menu entries are put in place next, and only then does TavrelGlobal::Main run with
// everything registered. An entry registered after that call would come too late for the session.
// The value Main returns becomes the exit code of the process.
int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    // Both setters are static and store the values for the whole process. QStandardPaths builds
    // application-specific folders from the name, and Qt falls back to the executable's name when
    // none is set, so this stays ahead of start-up.
    QApplication::setApplicationName(TavrelGlobal::AppTitle);
    QApplication::setApplicationVersion(TavrelGlobal::ProgramVersion);

    // The host lives on this stack frame and install() receives only its address. It therefore has
    // to stay in scope until the matching install(nullptr) at the end of main.
    QtMessageHost messages;
    MessageHost::install(&messages);
    Tessary::registerClass();

    // Each later layer's entries; what is not registered stays disabled.
    DatabaseCommands::install();
    // What is registered is a factory, not a window: each call of the lambda builds a new
    // Categories and hands out a bare pointer, so the caller takes over the object. The key string
    // ties the factory to its menu entry, and a misspelt key would leave that entry without its
    // window.
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_categories"), [] { return new Categories; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_company"), [] { return new CompanyDepartment; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_manual"), [] { return new GLentry; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_journalnames"), [] { return new JournalNames; });
    // One class serves two entries, told apart by gMaintenanceMode: 0 for the company entry, 1 for
    // the department entry. The global is set before the window is built, so a constructor that
    // reads it sees the new mode and not that of the window opened before.
    MenuRegistry::registerWindow(QStringLiteral("mnutasksmaint_company"), [] {
        TavrelGlobal::gMaintenanceMode = 0;
        return new frmMaintenance;
    });
    MenuRegistry::registerWindow(QStringLiteral("mnutasksmaint_department"), [] {
        TavrelGlobal::gMaintenanceMode = 1;
        return new frmMaintenance;
    });
    MenuRegistry::registerWindow(QStringLiteral("mnt_correct"), [] { return new frmCorrect; });
    MenuRegistry::registerWindow(QStringLiteral("mnt_balfwddos"), [] { return new BalFwdOld; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_batch"), [] { return new BatchJrnEdit; });
    // The main window counts and places the balance windows.
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_cmp"), [] { return new CmpBalanceDisp; });
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_cmpdpt"), [] { return new BalanceDisp; });
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_acct"), [] { return new BalanceByAcct; });
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_budgets"), [] { return new BudgetDisp; });
    MenuRegistry::registerWindow(QStringLiteral("disp_balance_budmaint"), [] { return new BudgetMaint; });
    // CloseYear is shared in the same way, with false for this entry and true for the balances
    // entry. The flag keeps its value between openings, so both entries have to set it; dropping
    // one assignment would let the last choice carry over.
    MenuRegistry::registerWindow(QStringLiteral("yearend_gl"), [] {
        TavrelGlobal::gCloseYearMode = false;
        return new CloseYear;
    });
    MenuRegistry::registerWindow(QStringLiteral("yearend_balances"), [] {
        TavrelGlobal::gCloseYearMode = true;
        return new CloseYear;
    });
    // These forms are not given as factories here. Each install() is called once, and before Main
    // like the registrations around it.
    edtTransEditList::install();
    frmTrialBalance::install();
    frmLedger::install();
    frmBalanceSheet::install();
    frmDisbRpt::install();
    frmPayrollReport::install();
    frmOperatingStatement::install();
    frmJournals::install();
    frmBatch::install();
    MenuRegistry::registerWindow(QStringLiteral("mnt_jrndesign"), [] { return new JournalDesign; });
    PayablesWindows::install();
    CheckWindows::install();
    // The main window asks each load's own question first.
    MenuRegistry::registerAction(QStringLiteral("mnutaskstasks_payable"), [] { TavrelGlobal::PostAccountsPayable(); });
    // An action differs from a window entry in that its lambda returns nothing; the work is done
    // by the time the call comes back.
    MenuRegistry::registerAction(QStringLiteral("mnutaskstasks_receivable"), [] { TavrelGlobal::PostTenantReceivables(); });
    MenuRegistry::registerWindow(QStringLiteral("check_recon"), [] { return new CheckRecon; });
    CheckRunWindows::install();
    // After a good check run the office may post the paid invoices at once.
    CheckRun::setPostInvoices([] { TavrelGlobal::Post_Invoices(); });
    // The preview keeps each report object alive for as long as it shows it.
    MenuRegistry::registerReport(QStringLiteral("rpt_editlist"), [] {
        // The report is started inside a lambda handed to RunReport, so no report object exists
        // until RunReport calls it. The edit list, account and company reports start through a
        // static create(); the ones below make their object first and then call a method on it.
        RunReport([] { clsTransEditList::create(); }, nullptr, QStringLiteral("Transaction Edit List"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_acct"), [] {
        RunReport([] { clsAccountMaster::create(); }, nullptr, QStringLiteral("Account Master List"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_company"), [] {
        RunReport([] { clsCompany::create(); }, nullptr, QStringLiteral("Company Master List"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_ledger"), [] {
        // makeReportObject returns a shared pointer, here a temporary that lasts until the end of
        // this statement. The object is thus alive throughout Ledger(), but code that needs it
        // afterwards must hold its own shared pointer. The same holds for the reports below that
        // are started this way.
        RunReport([] { makeReportObject<clsLedger>()->Ledger(false); }, nullptr, QStringLiteral("General Ledger Report"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_balance"), [] {
        RunReport([] { makeReportObject<clsBalanceSheet>()->BalanceSheet(false); }, nullptr, QStringLiteral("Balance Sheet"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_opstmt"), [] {
        RunReport([] { makeReportObject<clsOperatingStatement>()->OperatingStatement(false); }, nullptr,
                  QStringLiteral("Operating Statement"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_journal"), [] {
        RunReport([] { makeReportObject<clsJournals>()->Journals(false); }, nullptr, QStringLiteral("Journal Reports"));
    });
    // Releasing a disbursement report does nothing: its dialog does not come back.
    MenuRegistry::registerReport(QStringLiteral("rpt_disbrpt"), [] {
        RunReport([] { makeReportObject<clsDisbRpt>()->DisbRpt(false); }, nullptr, QStringLiteral("Disbursement Report"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_payroll"), [] {
        RunReport([] { makeReportObject<clsPayrollReport>()->PayrollReport(); }, nullptr, QStringLiteral("Payroll Report"));
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_trial"), [] {
        RunReport([] { makeReportObject<clsTrialBalance>()->TrialBalance(false); }, nullptr, QStringLiteral("Trial Balance"));
    });

    // The first argument is the program's own name, so mid(1) drops it: "tavrel a b" passes the
    // list a, b, and a start without arguments passes an empty list.
    const int code = TavrelGlobal::Main(QApplication::arguments().mid(1));
    // The hook is cleared while the host still exists. On return the locals are destroyed in
    // reverse order, messages before app, and without this line the hook would point at a dead
    // object during that time.
    MessageHost::install(nullptr);
    return code;
}
