#pragma once
// Which book the invoice windows and rules work on (the invoices, or the templates of one
// recurring batch), and the state the payables windows share.
#include "platform/Db.h"
#include <QDate>
#include <QString>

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

}  // namespace TavrelGlobal
