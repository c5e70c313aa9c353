#pragma once
// Payment selection: marks the allocated invoices without a check that are due by a date for
// the next check run (PayFlag 1, or 2 when discounts are forced) and fixes the discount each
// payment takes.
#include "platform/Currency.h"
#include <QDate>
#include <functional>

namespace db { class Database; class RowValues; }

namespace PaymentSelection {

inline const QString Title = QStringLiteral("InvoiceSelection_SelectInvoices");

struct Options {
    QDate dueBy;                 // invoices due on or before this date
    bool forceDiscount = false;  // take the discount even when the due date has passed
    bool clearFirst = false;     // set every invoice's PayFlag to 0 first
};

// The discount a payment takes: the invoice's Discount percent of its base (AmountToPay less
// the allowance, not below 0, when there is an amount to pay; else what is left less the
// allowance), to the cent. Never negative, never more than the payment's gross.
Currency selectionDiscount(Currency amount, Currency allowance, Currency amountToPay, Currency amountPaid, Currency percent);
Currency selectionDiscount(const db::RowValues& invoice);

// Marks the invoices in one transaction: all of them or, on a failure, none (raised). Calls
// progress(done, total) after each. Returns how many were marked.
int selectInvoices(db::Database& ledger, const Options& options,
                   const std::function<void(int done, int total)>& progress = {});

}  // namespace PaymentSelection
