// Saving an invoice: what was typed, the discount rule, the default lines, the duplicate
// warning and key, the distribution window inside the save, and a failure rolling all back.
#include "PayablesFixture.h"
#include "payables/DistributionEntry.h"

using namespace TavrelGlobal;
using InvoiceEntry::Result;

namespace {

class InvoiceSave : public PayablesTest {
protected:
    void addHistory(qint32 vendor, const QString& number, qint32 company, qint32 department)
    {
        ledger().execute(QStringLiteral("INSERT INTO InvoiceHistory (InvoiceKey, VendorNumber, InvoiceNumber, [Date], "
                                        "CheckNumber, AmountPaid, Company, Department) VALUES (1, ?, ?, '2026-01-05', 1201, ?, ?, ?)"),
                         {vendor, number, QVariant::fromValue(cur("1234.50")), company, department});
    }
    std::vector<DistributionEntry::Line> lines(qint64 key) { return DistributionEntry::readLines(ledger(), key); }
    DistributionEntry::Row row(qint32 company, qint32 department, qint32 account, const QString& amount)
    {
        return {QStringLiteral("c"), company, QStringLiteral("d"), department, account, amount, QString()};
    }
};

TEST_F(InvoiceSave, BadInputIsRefusedAndNothingIsStored)
{
    const struct { void (*spoil)(InvoiceEntry::Form&); const char* message; } cases[] = {
        {[](InvoiceEntry::Form& f) { f.vendor.reset(); }, "No Invoice Number has been entered."},
        {[](InvoiceEntry::Form& f) { f.invoiceNumber = QStringLiteral("  "); }, "No Invoice Number has been entered."},
        {[](InvoiceEntry::Form& f) { f.invoiceNumber = QString(33, QLatin1Char('9')); },
         "The Invoice Number may be at most 32 characters long."},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("12a.00"); }, "The Invoice Amount must be an amount."},
        {[](InvoiceEntry::Form& f) { f.discount = QStringLiteral("two"); }, "The Discount must be an amount."},
        {[](InvoiceEntry::Form& f) { f.allowance = QStringLiteral("-5.00"); }, "The Allowance may not be negative."},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("100000000.00"); }, "The Invoice Amount is too large."},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("-100000000.00"); }, "The Invoice Amount is too large."},
        {[](InvoiceEntry::Form& f) { f.date = QStringLiteral("02/30/2026"); }, "The Invoice Date is not a valid date."},
        {[](InvoiceEntry::Form& f) { f.checkDate = QStringLiteral("13/01/2026"); }, "The Check Date is not a valid date."},
        {[](InvoiceEntry::Form& f) { f.checkNumber = QStringLiteral("12x"); }, "The Check Number must be a whole number."},
        {[](InvoiceEntry::Form& f) { f.memo = QString(61, QLatin1Char('m')); }, "The Memo Line may be at most 60 characters long."},
    };
    for (const auto& c : cases) {
        InvoiceEntry::Form f = form(acme, QStringLiteral("B-1"), QStringLiteral("100.00"));
        c.spoil(f);
        messages.shown.clear();
        EXPECT_EQ(save(f).status, Result::Refused) << c.message;
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, QString::fromLatin1(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), 0) << "a refused entry takes no batch number";
}

TEST_F(InvoiceSave, DiscountRule)
{
    const struct { const char *discount, *amount, *allowance; qint32 check; const char* expected; } cases[] = {
        {"2", "100.00", "25.00", 0, "1.50"},
        {"3.00", "100.00", "0", 501, "3.00"},     // pre-paid: the discount field is the amount
        {"2", "75.25", "0", 0, "1.50"},           // 1.505: half to even
        {"2", "75.75", "0", 0, "1.52"},           // 1.515: half to even
        {"0", "100.00", "0", 0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceEntry::discountAmount(cur(c.discount), cur(c.amount), cur(c.allowance), c.check), cur(c.expected))
            << c.discount << " of " << c.amount;

    InvoiceEntry::Form f = form(acme, QStringLiteral("D-1"), QStringLiteral("100.00"));
    f.allowance = QStringLiteral("25.00");
    f.discount = QStringLiteral("2");
    const Result r = save(f);
    EXPECT_EQ(money(QStringLiteral("SELECT DiscountAmount FROM Invoices WHERE InvoiceKey = ?"), {r.invoiceKey}), cur("1.50"));
}

TEST_F(InvoiceSave, AVendorsCreditIsStoredWithItsLineAndDiscount)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("CR-1"), QStringLiteral("-120.00"));
    f.discount = QStringLiteral("2");
    f.account = 400;
    const Result r = save(f);
    ASSERT_EQ(r.status, Result::Saved);
    EXPECT_TRUE(r.allocationComplete);
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM Invoices WHERE InvoiceKey = ?"), {r.invoiceKey}), cur("-120.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT DiscountAmount FROM Invoices WHERE InvoiceKey = ?"), {r.invoiceKey}), cur("-2.40"));
    const auto stored = lines(r.invoiceKey);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].amount, cur("-120.00"));
}

TEST_F(InvoiceSave, EveryCompleteSaveUsesUpOneBatchNumber)
{
    EXPECT_EQ(save(form(acme, QStringLiteral("N-1"), QStringLiteral("1.00"))).batchNumber, 1);
    EXPECT_EQ(save(form(acme, QStringLiteral("N-2"), QStringLiteral("1.00"))).batchNumber, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), 2);
}

TEST_F(InvoiceSave, OneDefaultLineTakesTheWholeAmount)
{
    addDefaultLine(acme, -1, 0, 400, "40.00");
    const Result r = save(form(acme, QStringLiteral("V-1"), QStringLiteral("100.00")));
    ASSERT_EQ(r.status, Result::Saved);
    const auto stored = lines(r.invoiceKey);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].amount, cur("100.00"));
    EXPECT_EQ(stored[0].company, 1);
    EXPECT_EQ(stored[0].department, 10);
    EXPECT_EQ(stored[0].journal, QStringLiteral("Repairs")) << "a blank journal takes the vendor's";
    EXPECT_TRUE(r.allocationComplete);
    EXPECT_TRUE(ledger().scalar(QStringLiteral("SELECT AllocationFlag FROM Invoices")).toBool());
}

TEST_F(InvoiceSave, AmountZeroTakesTheSumOfSeveralDefaultLines)
{
    addDefaultLine(acme, 0, 0, 400, "60.00");
    addDefaultLine(acme, 2, 20, 401, "40.00", QStringLiteral("Utilities"));
    const Result r = save(form(acme, QStringLiteral("V-2"), QString()));
    ASSERT_EQ(r.status, Result::Saved);
    EXPECT_EQ(r.amount, cur("100.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM Invoices")), cur("100.00"));
    const auto stored = lines(r.invoiceKey);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].company, 2);
    EXPECT_EQ(stored[1].journal, QStringLiteral("Utilities"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Company/Department numbers do not match between Invoice and Distributions"));
}

TEST_F(InvoiceSave, LinesThatDoNotAddUpOpenTheDistributionsInsideTheSave)
{
    addDefaultLine(acme, 0, 0, 400, "60.00");
    addDefaultLine(acme, 0, 0, 401, "40.00");
    int shown = 0;
    InvoiceEntry::Context ctx;
    ctx.showDistributions = [&](const DistributionEntry::Invoice& inv) {
        ++shown;
        EXPECT_EQ(ledger().transactionDepth(), 1) << "the window works inside the save's transaction";
        EXPECT_EQ(inv.amount, cur("90.00"));
        // Leaving without balancing.
    };
    const Result r = save(form(acme, QStringLiteral("V-3"), QStringLiteral("90.00")), ctx);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(r.allocationComplete);
    EXPECT_FALSE(ledger().scalar(QStringLiteral("SELECT AllocationFlag FROM Invoices")).toBool());
}

TEST_F(InvoiceSave, ASplitThatRemovesEveryLineLeavesATotalOfZero)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("S-1"), QStringLiteral("50.00"));
    f.account = 400;
    const Result first = save(f);
    ASSERT_TRUE(first.allocationComplete);
    InvoiceEntry::Context ctx;
    ctx.loadedKey = first.invoiceKey;
    ctx.splitsOpen = true;
    ctx.showDistributions = [&](const DistributionEntry::Invoice& inv) { DistributionEntry::replaceLines(ledger(), inv.key, {}); };
    f.account.reset();
    const Result r = save(f, ctx);
    EXPECT_EQ(r.distributionTotal, Currency());
    EXPECT_FALSE(r.allocationComplete);
}

TEST_F(InvoiceSave, ShowSplitsChangesAreUndoneWithAFailedSave)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("S-2"), QStringLiteral("100.00"));
    f.memo = QStringLiteral("Memo");
    InvoiceEntry::Context ctx;
    ctx.splitsOpen = true;
    ctx.showDistributions = [&](const DistributionEntry::Invoice& inv) {
        ASSERT_EQ(DistributionEntry::save(ledger(), inv, {row(1, 10, 400, QStringLiteral("100.00"))}, false),
                  DistributionEntry::Result::Saved);
        throw AppError(JetError::LockedByUser, QStringLiteral("Locked"));
    };
    const Result r = save(f, ctx);
    EXPECT_EQ(r.status, Result::Failed);
    EXPECT_FALSE(messages.shown.empty());
    for (const char* table : {"Invoices", "InvoiceDistributions", "Memos"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(InvoiceSave, AFailureIsReportedWhereItHappenedAndStoresNothing)
{
    // A failure packing the window (the memo line) is the pack's own; one later is the save's.
    const struct { const char* table; int flags; const char* title; } cases[] = {
        {"Memos", Msg::Critical, "Invoice"},
        {"InvoiceDistributions", Msg::OKOnly, "Invoice_SaveInvoice"},
    };
    for (const auto& c : cases) {
        ledger().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                             .arg(QLatin1String(c.table)));
        InvoiceEntry::Form f = form(acme, QStringLiteral("F-1"), QStringLiteral("100.00"));
        f.account = 400;
        f.memo = QStringLiteral("Memo");
        messages.shown.clear();
        const Result r = save(f);
        EXPECT_EQ(r.status, Result::Failed) << "a failed save is not reported as saved";
        ASSERT_EQ(messages.shown.size(), 1u) << c.table;
        EXPECT_EQ(messages.shown[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(messages.shown[0].flags, c.flags) << c.table;
        for (const char* table : {"Invoices", "InvoiceDistributions", "Memos"})
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << c.table << " " << table;
        EXPECT_EQ(ledger().transactionDepth(), 0);
        ledger().execute(QStringLiteral("DROP TRIGGER refuse"));
    }
}

TEST_F(InvoiceSave, DuplicateWarningFromHistoryThenTheUsersChoice)
{
    addHistory(acme, QStringLiteral("H-1"), 1, 10);
    messages.answer(Msg::No);
    EXPECT_EQ(save(form(acme, QStringLiteral("H-1"), QStringLiteral("10.00"))).status, Result::Declined);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.toStdString(),
              std::string("This invoice may already have been paid to this vendor from:\n\nDate: 01/05/2026\nCheck# 1201\n"
                             "Amount: 1,234.50\nCompany: Harbor Rentals\nDepartment: Pier 9\n\n"
                             "Do you wish to store this invoice anyway?"));
    EXPECT_EQ(messages.shown[0].flags, Msg::YesNo);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);

    messages.answer(Msg::Yes);
    EXPECT_EQ(save(form(acme, QStringLiteral("H-1"), QStringLiteral("10.00"))).status, Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 1);
}

TEST_F(InvoiceSave, HistoryOfADeletedDepartmentWarnsOfNothing)
{
    addHistory(acme, QStringLiteral("H-2"), 1, 99);
    EXPECT_EQ(save(form(acme, QStringLiteral("H-2"), QStringLiteral("10.00"))).status, Result::Saved);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InvoiceSave, ASecondInvoiceWithTheSameVendorAndNumberIsRefused)
{
    ASSERT_EQ(save(form(acme, QStringLiteral("X-1"), QStringLiteral("10.00"))).status, Result::Saved);
    EXPECT_EQ(save(form(acme, QStringLiteral("x-1"), QStringLiteral("20.00"))).status, Result::Refused);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("This vendor already has an invoice numbered x-1."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 1);
    EXPECT_EQ(save(form(bolt, QStringLiteral("X-1"), QStringLiteral("20.00"))).status, Result::Saved) << "another vendor's number";
}

TEST_F(InvoiceSave, PrePaidAllocatedInvoiceGoesToPostingWithTheNetPaid)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("P-1"), QStringLiteral("100.00"));
    f.account = 400;
    f.checkNumber = QStringLiteral("501");
    f.discount = QStringLiteral("3.00");
    f.checkDate = QStringLiteral("03/10/2026");
    const Result r = save(f);
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0) << "fully paid: moved to the history";
    EXPECT_EQ(money(QStringLiteral("SELECT DiscountAmount FROM InvoiceHistory")), cur("3.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT AmountPaid FROM InvoiceHistory")), cur("97.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM ApChecks WHERE Sequence = 0 AND CheckNumber = 501")), cur("97.00"));
    f.invoiceNumber = QStringLiteral("P-2");
    f.checkDate.clear();
    EXPECT_FALSE(save(f).posted) << "no check date: not paid beforehand";
}

class Distributions : public InvoiceSave {
protected:
    DistributionEntry::Invoice invoice(const char* amount)
    {
        const Result r = save(form(acme, QStringLiteral("I-1"), QString::fromLatin1(amount)));
        return DistributionEntry::readInvoice(ledger(), r.invoiceKey);
    }
};

TEST_F(Distributions, TheTotalIsCheckedOverTheRowsThatAreStored)
{
    const DistributionEntry::Invoice inv = invoice("100.00");
    DistributionEntry::Row incomplete = row(1, 10, 402, QStringLiteral("10.00"));
    incomplete.account = QVariant();
    // 90 stored plus 10 on a row without account: the lines would not add up.
    EXPECT_EQ(DistributionEntry::save(ledger(), inv, {row(1, 10, 400, QStringLiteral("90.00")), incomplete}, false),
              DistributionEntry::Result::Mismatch);
    EXPECT_TRUE(lines(inv.key).empty());
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Distribution TOTAL must match Invoice AMOUNT."));

    EXPECT_EQ(DistributionEntry::save(ledger(), inv,
                                      {row(1, 10, 400, QStringLiteral("60.00")), incomplete, row(1, 11, 401, QStringLiteral("40.00"))},
                                      false),
              DistributionEntry::Result::Saved);
    const auto stored = lines(inv.key);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].department, 11);
    EXPECT_EQ(stored[0].journal, QStringLiteral("Repairs"));
    EXPECT_TRUE(ledger().scalar(QStringLiteral("SELECT AllocationFlag FROM Invoices")).toBool());
}

TEST_F(Distributions, MismatchingCompanyIsAskedOnce)
{
    const DistributionEntry::Invoice inv = invoice("100.00");
    const std::vector<DistributionEntry::Row> rows{row(2, 20, 400, QStringLiteral("50.00")), row(2, 20, 401, QStringLiteral("50.00"))};
    messages.answer(Msg::No);
    EXPECT_EQ(DistributionEntry::save(ledger(), inv, rows, true), DistributionEntry::Result::Declined);
    EXPECT_TRUE(lines(inv.key).empty());
    messages.shown.clear();
    messages.answer(Msg::Yes);
    EXPECT_EQ(DistributionEntry::save(ledger(), inv, rows, true), DistributionEntry::Result::Saved);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(lines(inv.key).size(), 2u);
}

TEST_F(Distributions, LettersInAnAmountStoreNothing)
{
    const DistributionEntry::Invoice inv = invoice("100.00");
    EXPECT_EQ(DistributionEntry::save(ledger(), inv, {row(1, 10, 400, QStringLiteral("1OO.00"))}, false),
              DistributionEntry::Result::NotAmount);
    EXPECT_TRUE(lines(inv.key).empty());
}

}  // namespace
