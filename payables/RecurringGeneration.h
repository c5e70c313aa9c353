#pragma once
// Unattended generation of recurring invoices: every template whose next due date has come
// becomes one invoice (in Invoices, or staged in InvoicesPending while Control.RecurStaging is
// 0), numbered by Control.RecurInvoice, and its due date moves on by its frequency. The main
// window's timer runs it once a day while batch invoices are on.
//
// Each template is one transaction: its invoice, lines, memo, check number and new due date
// are stored together or not at all. A template that fails is reported and rolled back; the
// templates after it are still generated.
#include "platform/Db.h"
#include <QDate>
#include <QString>

namespace RecurringGeneration {

inline const QString Title = QStringLiteral("Batch Invoice Processing");

// The repeat frequencies, as the invoice window lists them (PayFlag of a template).
enum Frequency { OnDemand = 0, Weekly, SemiMonthly, Monthly, BiMonthly, Quarterly, Yearly };

// How many suffixes are tried before a template is given up.
constexpr int MaxNumberTries = 99;

// The next due date after due; a frequency outside the list leaves it as it is.
QDate nextDueDate(const QDate& due, int frequency);
// The invoice number by Control.RecurInvoice for the n-th number tried (1 first): 0 the due date
// and "-n", 1 the first 11 characters of the description, the due date and "-n", 2 the 11
// characters and "-n", anything else the description, from n = 2 on cut to width to end in "-n".
QString invoiceNumber(int mode, const QString& description, const QDate& due, int n = 1, int width = 32);

struct Summary {
    int generated = 0;
    int failed = 0;           // reported and rolled back
};
// One generation as of Clock::today(); also marks the day in Control.BatchDate.
Summary generate(db::Database& d);

}  // namespace RecurringGeneration

namespace TavrelGlobal {
// The generation on the ledger database; gBatchDate and gBatchChecked follow it.
void BatchInvoiceCheck();
}
