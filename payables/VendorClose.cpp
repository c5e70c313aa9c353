/*
 * Closes the vendor year with two updates over the whole Vendors table, once the user has answered
 * yes.
 */
#include "payables/VendorClose.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/MessageHost.h"

namespace TavrelGlobal {

void VendorClose()
{
    const Proc proc("TavrelGlobal_VendorClose");
    if (LogError::ErrMsgBox(QStringLiteral("Are you sure that you want to close the year for Vendors?"), Msg::YesNo) != Msg::Yes)
        return;
    try {
        db::Database& d = ledgerDb();
        db::Transaction txn(d);
        // Must come before the zeroing, or zeros would be copied. A vendor with 500 current and
        // 300 prior ends with 0 and 500; the 300 is overwritten.
        d.execute(QStringLiteral("UPDATE Vendors SET PriorYearPurchases = CurrentPurchases"));
        d.execute(QStringLiteral("UPDATE Vendors SET CurrentPurchases = 0"));
        txn.commit();
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The vendor year was not closed: "), Msg::Critical,
                              QStringLiteral("Close Vendor Year"));
    }
}

}  // namespace TavrelGlobal
