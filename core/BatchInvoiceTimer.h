#pragma once
// The main window's timer for the recurring-invoice generation. The generation itself lives in
// the payables layer, which hands it over at start; the timer asks due() on every tick, so the
// generation runs once a day while batch invoices are on, also when the program stays open
// past midnight.
#include <functional>

namespace BatchInvoiceTimer {

constexpr int FirstIntervalMs = 5000;     // soon after start, once the main window is up
constexpr int IntervalMs = 65300;

void setCheck(std::function<void()> check);
// Batch invoices are on and the generation has not run today (gBatchDate before today, or
// gBatchChecked clear). An empty gBatchDate does not count as before today.
bool due();
// A write transaction is open on the ledger connection (some window is inside its write).
bool writeOpen();
// BatchInvoiceChecker_Timer: runs the generation when due and no write is open (a tick inside
// one is passed over, so the next tick after it tries again); true when it ran. Afterwards the day
// counts as done even when the generation could not store the date, so a failing ledger is not
// asked again on every tick.
bool BatchInvoiceChecker_Timer();

}  // namespace BatchInvoiceTimer
