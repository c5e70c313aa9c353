/*
 * Works out gross, discount and net of a payment in one place, from plain amounts or from an
 * invoice row.
 */
#include "payables/InvoicePayment.h"

namespace TavrelGlobal {

PaymentAmounts invoicePayment(Currency amount, Currency amountPaid, Currency amountToPay, Currency discountAmount)
{
    PaymentAmounts p;
    // Amount 500 with 200 paid, nothing in amountToPay and discount 10 gives gross 300, net 290;
    // an amountToPay of 150 gives 150 and 140.
    p.gross = amountToPay.isZero() ? amount - amountPaid : amountToPay;
    p.discount = discountAmount;
    p.net = p.gross - p.discount;
    return p;
}

PaymentAmounts invoicePayment(const db::RowValues& invoice)
{
    return invoicePayment(invoice.currency(QStringLiteral("Amount")), invoice.currency(QStringLiteral("AmountPaid")),
                          invoice.currency(QStringLiteral("AmountToPay")),
                          invoice.currency(QStringLiteral("DiscountAmount")));
}

}  // namespace TavrelGlobal
