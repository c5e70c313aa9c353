/*
 * Ties the payables windows, actions and reports to their menu keys and lets one workspace window
 * clear the others away. install hands small lambdas to MenuRegistry, BatchInvoiceTimer and
 * rptMaster, and a window or report object is built when its lambda is called. closeOtherWindows
 * and closedForOther share a dynamic property on the window being closed: the first sets it around
 * the close, the second reads it, so a window's own close handling can tell this close from one
 * the user asked for.
 */
#include "payables/forms/PayablesWindows.h"
#include "core/BatchInvoiceTimer.h"
#include "core/MenuRegistry.h"
#include "core/clsReport.h"
#include "core/forms/rptMaster.h"
#include "payables/InvoiceBook.h"
#include "payables/VendorClose.h"
#include "payables/InvoicePosting.h"
#include "payables/clsInvoiceSelection.h"
#include "payables/RecurringGeneration.h"
#include "payables/clsF1099.h"
#include "payables/clsVendorList.h"
#include "payables/forms/frmF1099.h"
#include "payables/forms/Invoice.h"
#include "payables/forms/InvoiceSelection.h"
#include "payables/forms/Invoices.h"
#include "payables/forms/InvoicesBatch.h"
#include "payables/forms/Vendors.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace PayablesWindows {

void closeOtherWindows(QWidget* self)
{
    QMdiArea* area = nullptr;
    // Climbs from the parent and stops at the nearest QMdiArea, so with nested areas the innermost
    // one counts.
    for (QWidget* w = self->parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    if (!area) return;
    // subWindowList() returns a list of its own, so closing windows inside the loop does not
    // disturb the walk.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (sub->widget() == self) continue;
        // The mark must be in place before close(), because the close event is delivered inside
        // that call.
        if (sub->widget()) sub->widget()->setProperty("ClosedForOther", true);
        sub->close();
        // Deletion on close is deferred by Qt, so sub can still be used here. The invalid QVariant
        // removes the property; left in place, it would make a later close by the user look like
        // one from here.
        if (sub->widget()) sub->widget()->setProperty("ClosedForOther", QVariant());   // it kept itself open
    }
}

bool closedForOther(const QWidget* window) { return window->property("ClosedForOther").toBool(); }

void install()
{
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_vendors"), [] { return new Vendors; });
    MenuRegistry::registerAction(QStringLiteral("yearend_vendor"), [] { TavrelGlobal::VendorClose(); });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_invoices"), [] {
        return new Invoices(TavrelGlobal::InvoiceBook::invoices());
    });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_invoiceselection"), [] { return new InvoiceSelection; });
    MenuRegistry::registerAction(QStringLiteral("check_post"), [] { TavrelGlobal::Post_Invoices(); });
    // The preview keeps the list; it is released when the preview closes.
    MenuRegistry::registerReport(QStringLiteral("rpt_paylist"), [] {
        RunReport([] { makeReportObject<clsInvoiceSelection>()->InvoiceSelection(); }, nullptr, clsInvoiceSelection::ReportName);
    });
    MenuRegistry::registerReport(QStringLiteral("rpt_dist"), [] {
        RunReport([] {
            auto list = makeReportObject<clsInvoiceSelection>();
            // The mode has to be set before InvoiceSelection() runs on the same object;
            // rpt_paylist above runs with the mode the object starts with.
            list->setMode(QStringLiteral("A"));
            list->InvoiceSelection();
        }, nullptr, clsInvoiceSelection::ReportName);
    });
    // One batch window at a time: the entry brings the open one forward.
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_recurringinvoices"), []() -> QWidget* {
        if (InvoicesBatch* open = InvoicesBatch::instance()) {
            open->activateWindow();
            open->setFocus();
            return nullptr;
        }
        return new InvoicesBatch;
    });
    BatchInvoiceTimer::setCheck([] { TavrelGlobal::BatchInvoiceCheck(); });
    MenuRegistry::registerReport(QStringLiteral("rpt_vendors"), [] {
        RunReport([] { clsVendorList::create(); }, nullptr, QStringLiteral("Vendor List"));
    });
    frmF1099::install();
    MenuRegistry::registerReport(QStringLiteral("rpt_f1099"), [] {
        RunReport([] { makeReportObject<clsF1099>()->F1099(false); }, nullptr, QStringLiteral("1099 Report"));
    });
    // A double-click on an invoice line of a preview opens that invoice by the key kept with the line.
    rptMaster::setDrillDownHandler(rptMaster::DrillDown::Invoice, [](const QVariant& key) {
        // The key is read as a 64-bit number, and one that does not convert becomes 0. The owner
        // is whichever window is active at the double-click, which may be null.
        return Invoice::editInvoice(QApplication::activeWindow(), TavrelGlobal::InvoiceBook::invoices(), key.toLongLong(),
                                    QStringLiteral("Report"));
    });
}

}  // namespace PayablesWindows
