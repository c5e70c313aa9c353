#include "core/BatchInvoiceTimer.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/Clock.h"

namespace BatchInvoiceTimer {

namespace {
std::function<void()>& check()
{
    static std::function<void()> f;
    return f;
}
bool g_running = false;
}  // namespace

void setCheck(std::function<void()> f) { check() = std::move(f); }

bool due()
{
    using namespace TavrelGlobal;
    if (!gBatchOn) return false;
    return (gBatchDate.isValid() && gBatchDate < Clock::today()) || !gBatchChecked;
}

bool writeOpen()
{
    return TavrelGlobal::hasLedgerDb() && TavrelGlobal::gLedgerDb->transactionDepth() > 0;
}

bool BatchInvoiceChecker_Timer()
{
    // A message box of the generation runs an event loop, in which the timer may tick again.
    if (g_running || !check() || !due()) return false;
    // The tick may come while another window holds a write open (a modal question inside it):
    // generating there would join that window's transaction and go with its rollback.
    if (writeOpen()) return false;
    g_running = true;
    const QDate today = Clock::today();
    try {
        check()();
    } catch (const std::exception& e) {
        LogError::WriteErrorLog(QString::fromLocal8Bit(e.what()), 0, QStringLiteral("BatchInvoiceChecker_Timer"));
    } catch (...) {
        LogError::WriteErrorLog(QStringLiteral("The recurring invoice generation failed."), 0,
                                QStringLiteral("BatchInvoiceChecker_Timer"));
    }
    g_running = false;
    using namespace TavrelGlobal;
    gBatchChecked = true;
    if (!gBatchDate.isValid() || gBatchDate < today) gBatchDate = today;
    return true;
}

}  // namespace BatchInvoiceTimer
