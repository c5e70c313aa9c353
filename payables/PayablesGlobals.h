#pragma once
// State the payables windows share, and the shared payables procedures of TavrelGlobal: what an
// invoice is paid, the memo key and its reads and writes, the invoice look-ups, the duplicate
// warning, the vendor year close and the payment record of invoice posting.
//
// Every reader and writer of Memos builds its key with memoKey(), so a memo written by one
// window is the one another finds, replaces or deletes. Every caller that needs the amount of
// an invoice to pay (payment selection, the payment list, posting, the check run) asks
// invoicePayment().
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QDate>
#include <QString>
#include <optional>

namespace TavrelGlobal {

// ---- invoice mode and the shared rows of the invoice windows ----------------------------------

// Set: the invoice windows work on recurring templates (InvoicesBatch, InvBatchDistributions).
extern bool gBatchInvoiceMode;
extern QString gInvoiceTable;          // "Invoices" or "InvoicesBatch"
extern QString gDistTable;             // "InvoiceDistributions" or "InvBatchDistributions"
extern qint32 gBatchKey;               // the recurring batch being edited (BatchControl.Key)
extern QString gBatchName;
// Set by an opener that has positioned gInvoiceRs on the invoice the window is to show.
extern bool gEditInvoice;
extern db::Recordset gInvoiceRs;
extern db::Recordset gVendorDetailRs;  // the Vendors row the vendor windows edit
// What the next blank invoice of the entry loop starts with: list indexes (-1 none) and dates
// (1 January 1901 none).
extern int gLastVendorIndex;
extern int gLastCompanyIndex;
extern int gLastDepartmentIndex;
extern QDate gLastInvoiceDate;
extern QDate gLastDueDate;
inline const QDate NoDate{1901, 1, 1};

// Sets the mode and the two table names together.
void setInvoiceMode(bool templates);

// The book an invoice window and the invoice rules work on: the invoices, or the templates of
// one recurring batch. A window takes its book when it opens and hands it to every rule it
// calls, so another window changing the shared mode above never changes what this one edits.
struct InvoiceBook {
    bool templates = false;
    qint32 batchKey = 0;       // templates: their batch (BatchControl.Key)
    QString batchName;

    static InvoiceBook invoices() { return {}; }
    static InvoiceBook batch(qint32 key, const QString& name) { return {true, key, name}; }
    // The book the shared mode names; for routines called without a book, read once at their start.
    static InvoiceBook current();
    QString invoiceTable() const;   // "Invoices" or "InvoicesBatch"
    QString distTable() const;      // "InvoiceDistributions" or "InvBatchDistributions"
    friend bool operator==(const InvoiceBook&, const InvoiceBook&) = default;
};
// Sets the shared mode (gBatchInvoiceMode, the two table names, gBatchKey, gBatchName) to the book.
void setInvoiceMode(const InvoiceBook& book);

// Text that reaches a fixed-width file or log line (check files, "aplaser.log", the payables
// lines) holds no control character: a line break, tab or escape would break the line. The
// refusal naming the field, nullopt when the text may be stored.
std::optional<QString> controlCharacterRefusal(const QString& text, const QString& label);

// Money as typed into a field: empty is 0; text that is not an amount, or beyond the currency
// range, is nullopt.
std::optional<Currency> typedMoney(const QString& text);

// ---- what an invoice is paid -------------------------------------------------------------------

struct PaymentAmounts {
    Currency gross;       // AmountToPay when not 0, else Amount - AmountPaid
    Currency discount;    // DiscountAmount (0 when empty)
    Currency net;         // gross - discount
};
PaymentAmounts invoicePayment(Currency amount, Currency amountPaid, Currency amountToPay, Currency discountAmount);
// The same from an invoice row (Invoices, InvoicesBatch or a query over them); empty fields count 0.
PaymentAmounts invoicePayment(const db::RowValues& invoice);

// ---- memos -------------------------------------------------------------------------------------

struct MemoKey {
    qint32 vendor = 0;        // negated for a template
    qint32 company = 0;
    qint32 department = 0;
    qint16 checkGroup = 0;
    qint32 batch = 0;         // the invoice's Batch (0 unposted); a template's batch key
    friend bool operator==(const MemoKey&, const MemoKey&) = default;
};
MemoKey memoKey(qint32 vendor, qint32 company, qint32 department, qint16 checkGroup, qint32 batch, bool templateMode);
// The key of an invoice or template row (VendorNumber, Company, Department, CheckGroup, Batch).
MemoKey memoKey(const db::RowValues& invoice, bool templateMode);

// The memo text, nullopt when there is no memo under the key.
std::optional<QString> readMemo(db::Database& d, const MemoKey& key);
// Writes the memo line of an invoice: a blank text deletes the memo; a text replaces the stored
// one; a new memo is added only when mayAdd (a company and a department are chosen).
void writeMemo(db::Database& d, const MemoKey& key, const QString& text, bool mayAdd);
// Deletes the memos of the key's vendor, company, department and check group: of its batch
// only (matchBatch), or of every batch. Returns the rows deleted.
int deleteMemos(db::Database& d, const MemoKey& key, bool matchBatch);

// ---- invoices ----------------------------------------------------------------------------------

// Opens gInvoiceRs on the book's table at the invoice with the key (key > 0), else at the rows
// of that vendor and invoice number. Returns the row count.
qint16 GetInvoice(const InvoiceBook& book, qint32 vendor, const QString& invoiceNumber, qint32 invoiceKey);
// The same on the book of the shared mode.
qint16 GetInvoice(qint32 vendor, const QString& invoiceNumber, qint32 invoiceKey);
// The invoice numbers of the vendor in the book (templates: of its batch only), table order.
QStringList invoiceNumbers(db::Database& d, const InvoiceBook& book, qint32 vendor);

// The duplicate warning: true when the vendor's invoice number is in InvoiceHistory (with a
// company and department that still exist) and the user answers No to storing it anyway.
bool InHistory(qint32 vendor, const QString& invoiceNumber);

// The vendor year close: asks, then moves every vendor's purchases into the prior year, all
// vendors in one transaction. A failure is reported and changes nothing.
void VendorClose();

// ---- invoice posting ---------------------------------------------------------------------------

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
// Posts one paid invoice in its own transaction (payables/InvoicePosting.h has the rest of
// posting): 0 posted, or skipped (no such unposted invoice, PayFlag not 4, check number below
// 1); -1 not posted for want of distribution lines; -2 not posted because of an error.
qint16 Post_Invoice(qint32 invoiceKey, qint32 batch, qint32 cashAccount, const PaymentRecord& payment);

}  // namespace TavrelGlobal
