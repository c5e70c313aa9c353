#include "payables/forms/PayablesWindows.h"
#include "core/MenuRegistry.h"
#include "core/clsReport.h"
#include "core/forms/rptMaster.h"
#include "payables/PayablesGlobals.h"
#include "payables/clsF1099.h"
#include "payables/clsVendorList.h"
#include "payables/forms/frmF1099.h"
#include "payables/forms/Invoice.h"
#include "payables/forms/Invoices.h"
#include "payables/forms/Vendors.h"
#include <QApplication>

namespace PayablesWindows {

void install()
{
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_vendors"), [] { return new Vendors; });
    MenuRegistry::registerAction(QStringLiteral("yearend_vendor"), [] { TavrelGlobal::VendorClose(); });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_invoices"), [] {
        TavrelGlobal::setInvoiceMode(false);
        return new Invoices;
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_vendors"), [] {
        RunReport([] { clsVendorList::create(); }, nullptr, QStringLiteral("Vendor List"));
    });
    frmF1099::install();
    MenuRegistry::registerReport(QStringLiteral("rpt_f1099"), [] {
        RunReport([] { makeReportObject<clsF1099>()->F1099(false); }, nullptr, QStringLiteral("1099 Report"));
    });
    // A double-click on an invoice line of a preview opens that invoice by the key kept with the line.
    rptMaster::setDrillDownHandler(rptMaster::DrillDown::Invoice, [](const QVariant& key) {
        TavrelGlobal::setInvoiceMode(false);
        return Invoice::editInvoice(QApplication::activeWindow(), key.toLongLong(), QStringLiteral("Report"));
    });
}

}  // namespace PayablesWindows
