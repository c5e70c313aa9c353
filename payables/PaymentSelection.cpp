/*
 * Chooses the invoices for the next check run and stores with each the discount its payment will
 * take. selectInvoices() first reads the due invoices into a list, working out each discount with
 * selectionDiscount(), and then writes flag and discount row by row. Clearing, reading and marking
 * share one transaction.
 */
#include "payables/PaymentSelection.h"
#include "core/LogError.h"
#include "payables/InvoiceEntry.h"
#include "payables/InvoicePayment.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include <algorithm>
#include <vector>

namespace PaymentSelection {

Currency selectionDiscount(Currency amount, Currency allowance, Currency amountToPay, Currency amountPaid, Currency percent)
{
    if (percent <= Currency()) return Currency();
    // Amount 1000, allowance 100 and 300 already paid leave a base of 600, so 2 percent gives 12.
    // With AmountToPay 400 the base is 300 and the discount 6.
    const Currency base = amountToPay > Currency() ? std::max(amountToPay - allowance, Currency())
                                                   : amount - allowance - amountPaid;
    const Currency discount = InvoiceEntry::discountAmount(percent, base, Currency(), 0);
    // A payment never takes more discount than it pays, nor a discount of the other sign: an
    // allowance above what is left gives none. A credit (a negative payment) gives up its share.
    const Currency gross = TavrelGlobal::invoicePayment(amount, amountPaid, amountToPay, Currency()).gross;
    // std::clamp needs its lower bound first, so a credit swaps the bounds: with gross -50, a
    // discount of -60 becomes -50 and one of 5 becomes 0.
    return gross < Currency() ? std::clamp(discount, gross, Currency()) : std::clamp(discount, Currency(), gross);
}

Currency selectionDiscount(const db::RowValues& r)
{
    return selectionDiscount(r.currency(QStringLiteral("Amount")), r.currency(QStringLiteral("Allowance")),
                             r.currency(QStringLiteral("AmountToPay")), r.currency(QStringLiteral("AmountPaid")),
                             r.currency(QStringLiteral("Discount")));
}

int selectInvoices(db::Database& d, const Options& options, const std::function<void(int, int)>& progress)
{
    const Proc proc(Title);
    db::Transaction txn(d);
    // Runs inside the transaction, so a later failure brings the old flags back as well.
    if (options.clearFirst) d.execute(QStringLiteral("UPDATE Invoices SET PayFlag = 0"));
    struct Mark { qint64 key; Currency discount; bool dueYet; };
    // The marks are collected and the query is closed before the first update, so no row changes
    // while it is being read, and the total is known for progress.
    std::vector<Mark> marks;
    const QDate today = Clock::today();
    {
        db::Query q(d, QStringLiteral("SELECT InvoiceKey, PayDueDate, Amount, Allowance, AmountToPay, AmountPaid, Discount "
                                      "FROM Invoices WHERE PayDueDate <= ? AND CheckNumber = 0 AND AllocationFlag <> 0 "
                                      "ORDER BY InvoiceKey"),
                    {options.dueBy});
        while (q.next())
            marks.push_back({q.integer(QStringLiteral("InvoiceKey")), selectionDiscount(q),
                             q.date(QStringLiteral("PayDueDate")) >= today});
    }
    int done = 0;
    for (const Mark& m : marks) {
        const qint16 flag = options.forceDiscount ? 2 : 1;
        // Due today still counts as in time. On the 10th, an invoice due on the 12th keeps its
        // discount, while one due on the 8th is stored with 0 unless discounts are forced.
        const Currency discount = options.forceDiscount || m.dueYet ? m.discount : Currency();
        d.execute(QStringLiteral("UPDATE Invoices SET PayFlag = ?, DiscountAmount = ? WHERE InvoiceKey = ?"),
                  {flag, QVariant::fromValue(discount), m.key});
        // Called before the commit, so a count reported here is not yet final.
        if (progress) progress(++done, int(marks.size()));
    }
    txn.commit();
    return int(marks.size());
}

}  // namespace PaymentSelection
