// What an invoice is paid, and the memo key that every reader and writer of Memos shares.
#include "PayablesFixture.h"
#include "payables/InvoiceList.h"
#include "payables/InvoicePayment.h"
#include "payables/Memos.h"

using namespace TavrelGlobal;

namespace {

TEST(InvoicePayment, GrossDiscountAndNet)
{
    // The gross is the amount to pay when one is chosen and otherwise the amount less what is
    // already paid; the net is the gross less the discount. In the third row 100.00 - 30.00 gives
    // 70.00, and less 1.40 that leaves 68.60; in the fourth the chosen 20.00 stands although 70.00
    // is still open. The discount is both an input and an expected result, because it must come
    // back unchanged.
    const struct { const char *amount, *paid, *toPay, *discount, *gross, *net; } cases[] = {
        {"100.00", "0", "0", "2.00", "100.00", "98.00"},       // nothing paid yet: the whole amount
        {"100.00", "0", "40.00", "0", "40.00", "40.00"},       // an amount chosen for payment wins
        {"100.00", "30.00", "0", "1.40", "70.00", "68.60"},    // partly paid: the rest
        {"100.00", "30.00", "20.00", "0", "20.00", "20.00"},   // chosen amount, whatever was paid
        {"50.00", "0", "0", "50.00", "50.00", "0"},            // discount equal to gross
    };
    for (const auto& c : cases) {
        const PaymentAmounts p = invoicePayment(Currency::parse(QString::fromLatin1(c.amount)), Currency::parse(QString::fromLatin1(c.paid)),
                                                Currency::parse(QString::fromLatin1(c.toPay)),
                                                Currency::parse(QString::fromLatin1(c.discount)));
        EXPECT_EQ(p.gross, Currency::parse(QString::fromLatin1(c.gross))) << c.amount << " " << c.paid << " " << c.toPay;
        EXPECT_EQ(p.net, Currency::parse(QString::fromLatin1(c.net))) << c.amount << " " << c.paid << " " << c.toPay;
        EXPECT_EQ(p.discount, Currency::parse(QString::fromLatin1(c.discount)));
    }
}

// Adds nothing to PayablesTest; the empty class gives these tests a suite name of their own.
class Memos : public PayablesTest {};

TEST_F(Memos, EmptyDiscountAndAmountFieldsOfARowCountZero)
{
    // Plain SQL leaves AmountPaid, AmountToPay and DiscountAmount NULL. A NULL AmountToPay has to
    // mean that no amount was chosen, so the gross is 80.00 - 0 and the net is again 80.00 - 0.
    ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Amount, AmountPaid, AmountToPay, "
                                    "DiscountAmount) VALUES (?, 'N-1', ?, NULL, NULL, NULL)"),
                     {acme, QVariant::fromValue(cur("80.00"))});
    db::Recordset rs = ledger().openTable(QStringLiteral("Invoices"));
    const PaymentAmounts p = invoicePayment(rs);
    EXPECT_EQ(p.gross, cur("80.00"));
    EXPECT_EQ(p.discount, Currency());
    EXPECT_EQ(p.net, cur("80.00"));
}

TEST_F(Memos, WrittenBySaveFoundByTheRowsKeyAndRemovedWithTheLastInvoiceOfItsGroup)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("A-100"), QStringLiteral("100.00"));
    f.memo = QStringLiteral("March rent, unit 4");
    f.checkGroup = 3;
    const InvoiceEntry::Result first = save(f);
    ASSERT_EQ(first.status, InvoiceEntry::Result::Saved);
    // Only the number changes, so both invoices have the same vendor, company, department and
    // check group and therefore share one memo row.
    f.invoiceNumber = QStringLiteral("A-101");
    const InvoiceEntry::Result second = save(f);
    ASSERT_EQ(second.status, InvoiceEntry::Result::Saved);

    db::Recordset row = ledger().openTable(QStringLiteral("Invoices"), QStringLiteral("InvoiceKey = ?"), {first.invoiceKey});
    const MemoKey key = memoKey(row, false);
    // In order: vendor, company, department, check group and batch. The form was saved without a
    // batch, which the key holds as 0.
    EXPECT_EQ(key, (MemoKey{acme, 1, 10, 3, 0}));
    EXPECT_EQ(readMemo(ledger(), key), QStringLiteral("March rent, unit 4"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Memos")), 1);

    // deleteInvoice asks before it deletes, so a Yes is queued ahead of each call. The memo must
    // survive the first deletion because A-101 still uses it, and go with the second.
    messages.answer(Msg::Yes);
    ASSERT_TRUE(InvoiceList::deleteInvoice(ledger(), InvoiceBook::invoices(), first.invoiceKey));
    EXPECT_TRUE(readMemo(ledger(), key).has_value()) << "another invoice of the group still needs it";
    messages.answer(Msg::Yes);
    ASSERT_TRUE(InvoiceList::deleteInvoice(ledger(), InvoiceBook::invoices(), second.invoiceKey));
    EXPECT_FALSE(readMemo(ledger(), key).has_value());
}

// The payment list and the check run find a group's memo in any batch: the lowest batch first,
// a memo from before batches were kept (no BatchNumber) counting as batch 0.
TEST_F(Memos, AGroupsMemoInAnyBatchIsTheFirstInKeyOrder)
{
    // The batches go in as 5, none, 3, so a reader that merely took the first row inserted would
    // return the wrong text below.
    for (const auto& [batch, text] : {std::pair<QVariant, const char*>{5, "Batch five"}, {QVariant(), "Before batches"},
                                      {3, "Batch three"}})
        ledger().execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, "
                                        "BatchNumber, Memo) VALUES (?, 1, 10, 0, ?, ?)"),
                         {acme, batch, QString::fromLatin1(text)});
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, 5, false)), QStringLiteral("Batch five"));
    // By default the batch is part of the match, so batch 9 finds nothing although the group has
    // three memos.
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, 9, false)), std::nullopt);
    // The last argument false drops the batch from the match. The row without a batch counts as 0
    // and comes before 3 and 5.
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, 9, false), false), QStringLiteral("Before batches"));
    ledger().execute(QStringLiteral("DELETE FROM Memos WHERE BatchNumber IS NULL"));
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, 9, false), false), QStringLiteral("Batch three"));
    // Leaving out the batch loosens nothing else: the group still has to match, and group 1 has no
    // memo.
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 1, 3, false), false), std::nullopt) << "another check group";
}

TEST_F(Memos, BlankTextDeletesAndNoDepartmentStoresNothing)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("A-7"), QStringLiteral("10.00"));
    // A memo key needs a department. Without one the invoice is still saved, but its memo is
    // dropped without failing the save.
    f.department.reset();
    f.memo = QStringLiteral("Not kept");
    ASSERT_EQ(save(f).status, InvoiceEntry::Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Memos")), 0);

    f.department = 10;
    f.memo = QStringLiteral("Kept");
    f.invoiceNumber = QStringLiteral("A-8");
    const InvoiceEntry::Result saved = save(f);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Memos")), 1);
    // Text of nothing but spaces counts as blank, and saving it removes the stored row instead of
    // storing an empty memo.
    f.memo = QStringLiteral("   ");
    InvoiceEntry::Context edit;
    // loadedKey names the invoice being edited, so this save changes A-8 rather than entering the
    // same number a second time.
    edit.loadedKey = saved.invoiceKey;
    ASSERT_EQ(save(f, edit).status, InvoiceEntry::Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Memos")), 0);
}

TEST_F(Memos, TemplatesKeepTheirMemoUnderTheNegatedVendorAndTheirBatch)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("Monthly rent"), QStringLiteral("500.00"));
    f.memo = QStringLiteral("Rent memo");
    InvoiceEntry::Context ctx;
    // The book decides where a save goes: with a batch book the row lands in InvoicesBatch and
    // Invoices stays empty.
    ctx.book = InvoiceBook::batch(7, QStringLiteral("Rent"));
    const InvoiceEntry::Result saved = save(f, ctx);
    ASSERT_EQ(saved.status, InvoiceEntry::Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoicesBatch WHERE Batch = 7")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, 7, true)), QStringLiteral("Rent memo"));
    // Reads the stored columns directly. The lookup above goes through memoKey, so it alone would
    // not show that the vendor number is stored negated, which keeps a template's memo apart from
    // a live invoice's.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Memos WHERE VendorNumber = ? AND BatchNumber = 7"), {-acme}), 1);

    // A memo of the same group in another batch is that batch's own.
    writeMemo(ledger(), memoKey(acme, 1, 10, 0, 8, true), QStringLiteral("Other batch"), true);
    // Deleting the template must take the memo of batch 7 and leave that of batch 8, whose key
    // differs in the batch alone.
    messages.answer(Msg::Yes);
    ASSERT_TRUE(InvoiceList::deleteInvoice(ledger(), ctx.book, saved.invoiceKey));
    EXPECT_FALSE(readMemo(ledger(), memoKey(acme, 1, 10, 0, 7, true)).has_value());
    EXPECT_TRUE(readMemo(ledger(), memoKey(acme, 1, 10, 0, 8, true)).has_value());
}

}  // namespace
