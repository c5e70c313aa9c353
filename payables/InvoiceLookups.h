#pragma once
// The invoice look-ups of the invoice windows and the duplicate warning of invoice save.
#include "payables/InvoiceBook.h"
#include "platform/Db.h"
#include <QString>
#include <QStringList>

namespace TavrelGlobal {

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

}  // namespace TavrelGlobal
