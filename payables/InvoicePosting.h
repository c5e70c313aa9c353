#pragma once
// Invoice posting: a paid invoice becomes check-register rows (ApChecks: one header per check,
// one detail row per distribution line) and payables lines (ApTrans: one per distribution line
// and a cash line balancing them) for the ledger load; a fully paid invoice moves to
// InvoiceHistory. Each invoice is one transaction and one line of "aplaser.log"; an invoice
// that cannot be posted is rolled back whole and leaves a row in the error log, no message box.
//
// What is posted is what the check paid: invoicePayment() of the invoice row. A partly paid
// invoice (AmountToPay below what is left) spreads the check's net over its lines, keeps its
// lines, and goes back among the unpaid invoices (check number 0) with AmountPaid raised.
#include "payables/PayablesGlobals.h"
#include <QString>

namespace db { class Database; }

namespace TavrelGlobal {

inline const QString PostingLogName = QStringLiteral("aplaser.log");
inline const QString PostInvoiceProc = QStringLiteral("TavrelGlobal_Post_Invoice");

// Post_Invoice's status values.
constexpr qint16 PostedOrSkipped = 0;
constexpr qint16 NoDistributionLines = -1;
constexpr qint16 PostingFailed = -2;

// Where "aplaser.log" is: in the database folder gDataFolder.
QString postingLogPath();

// The 80-character line of "aplaser.log" for one invoice (without its CR LF).
QString postingLogLine(bool committed, const PaymentRecord& payment);

// The journal as payables lines hold it: padded with blanks behind to 20, "*" for none.
QString payablesJournal(const QString& journal);

struct InvoicePostingRun {
    int handed = 0;       // paid invoices found and handed to posting
    int posted = 0;
    int notPosted = 0;    // status -1 or -2: each has its error-log row
    qint32 batch = 0;     // the GL batch number the run took
};

// The headless run of "Post Invoices": takes a new GL batch number, posts every allocated
// invoice with a check number and date, then removes distribution lines left without an
// invoice. Failures of single invoices never stop it; a failure reading Control or the tables
// is raised.
InvoicePostingRun postInvoices(db::Database& ledger);

// "Post Invoices": the run, then "N Invoices posted." (and how many were not) in a box.
void Post_Invoices();

}  // namespace TavrelGlobal
