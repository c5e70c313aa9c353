#pragma once
// What an invoice is paid. Every caller that needs the amount of an invoice to pay (payment
// selection, the payment list, posting, the check run) asks invoicePayment().
#include "platform/Currency.h"
#include "platform/Db.h"

namespace TavrelGlobal {

struct PaymentAmounts {
    Currency gross;       // AmountToPay when not 0, else Amount - AmountPaid
    Currency discount;    // DiscountAmount (0 when empty)
    Currency net;         // gross - discount
};
PaymentAmounts invoicePayment(Currency amount, Currency amountPaid, Currency amountToPay, Currency discountAmount);
// The same from an invoice row (Invoices, InvoicesBatch or a query over them); empty fields count 0.
PaymentAmounts invoicePayment(const db::RowValues& invoice);

}  // namespace TavrelGlobal
