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
#include "payables/InvoicePayment.h"
#include "platform/Currency.h"
#include <QDate>
#include <QString>

namespace db { class Database; }

namespace TavrelGlobal {

inline const QString PostingLogName = QStringLiteral("aplaser.log");
inline const QString PostInvoiceProc = QStringLiteral("TavrelGlobal_Post_Invoice");

// Post_Invoice's status values.
constexpr qint16 PostedOrSkipped = 0;
constexpr qint16 NoDistributionLines = -1;
constexpr qint16 PostingFailed = -2;

// What the caller of Post_Invoice fills (field order as posting reads it).
struct PaymentRecord {
    QString InvoiceNumber;   // 20 characters, blank-filled or cut
    qint32 Company = 0;
    qint32 VendorNumber = 0;
    qint16 MethodFlag = 0;
    Currency AmountPaid;
    Currency AmountToPay;
    qint32 Batch = 0;
    qint32 CheckNumber = 0;
    QDate PostingDate;
    QDate CheckDate;
    qint16 PayFlag = 4;
};
// Posts one paid invoice in its own transaction: 0 posted, or skipped (no such unposted
// invoice, PayFlag not 4, check number below 1); -1 not posted for want of distribution lines;
// -2 not posted because of an error.
qint16 Post_Invoice(qint32 invoiceKey, qint32 batch, qint32 cashAccount, const PaymentRecord& payment);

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
