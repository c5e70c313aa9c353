// Saving an invoice: what was typed, the discount rule, the default lines, the duplicate
// warning and key, the distribution window before the write, no question while a write is
// open, and a failure rolling all back.
#include "PayablesFixture.h"
#include "payables/DistributionEntry.h"
#include "payables/EntryText.h"

using namespace TavrelGlobal;
using InvoiceEntry::Result;

namespace {

// Gives the save tests a shared way to plant a history row, read stored lines back and build
// window rows. Distributions, further down, derives from it to reuse row and lines.
class InvoiceSave : public PayablesTest {
protected:
    // The date, check number 1201 and amount 1234.50 are fixed here because the duplicate warning
    // test expects them word for word, as "01/05/2026", "Check# 1201" and "1,234.50". Change one
    // and that text must change with it.
    void addHistory(qint32 vendor, const QString& number, qint32 company, qint32 department)
    {
        // The row's key is a fixed 1, so each test calls this at most once.
        ledger().execute(QStringLiteral("INSERT INTO InvoiceHistory (InvoiceKey, VendorNumber, InvoiceNumber, \"Date\", "
                                        "CheckNumber, AmountPaid, Company, Department) VALUES (1, ?, ?, '2026-01-05', 1201, ?, ?, ?)"),
                         {vendor, number, QVariant::fromValue(cur("1234.50")), company, department});
    }
    // Reads through the ledger, so a test that uses it checks what was really stored and not what
    // the save reported.
    std::vector<DistributionEntry::Line> lines(qint64 key)
    {
        return DistributionEntry::readLines(ledger(), InvoiceBook::invoices(), key);
    }
    // The names "c" and "d" are fillers; the tests look at the numbers. The journal stays blank,
    // which lets a test see the vendor's journal filled in.
    DistributionEntry::Row row(qint32 company, qint32 department, qint32 account, const QString& amount)
    {
        return {QStringLiteral("c"), company, QStringLiteral("d"), department, account, amount, QString()};
    }
};

TEST_F(InvoiceSave, BadInputIsRefusedAndNothingIsStored)
{
    static const char* const kTooLarge = "The Invoice Amount is too large: the largest amount allowed is 99,999,999.99.";
    // Each entry spoils one field of an otherwise good form and names the exact message expected.
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in the struct; one with a capture would not compile here.
    const struct { void (*spoil)(InvoiceEntry::Form&); const char* message; } cases[] = {
        {[](InvoiceEntry::Form& f) { f.vendor.reset(); }, "No Invoice Number has been entered."},
        {[](InvoiceEntry::Form& f) { f.invoiceNumber = QStringLiteral("  "); }, "No Invoice Number has been entered."},
        {[](InvoiceEntry::Form& f) { f.invoiceNumber = QString(33, QLatin1Char('9')); },
         "The Invoice Number may be at most 32 characters long."},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("12a.00"); }, "The Invoice Amount is not a number."},
        {[](InvoiceEntry::Form& f) { f.discount = QStringLiteral("two"); }, "The Discount is not a number."},
        {[](InvoiceEntry::Form& f) { f.allowance = QStringLiteral("-5.00"); }, "The Allowance may not be negative."},
        // Every amount out of range says so alike, with the largest allowed, however it was written.
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("100000000.00"); }, kTooLarge},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("-100000000.00"); }, kTooLarge},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("922337203685477.5807"); }, kTooLarge},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("922337203685478"); }, kTooLarge},
        {[](InvoiceEntry::Form& f) { f.amount = QStringLiteral("1e20"); }, kTooLarge},
        {[](InvoiceEntry::Form& f) { f.date = QStringLiteral("02/30/2026"); }, "The Invoice Date is not a valid date."},
        {[](InvoiceEntry::Form& f) { f.checkDate = QStringLiteral("13/01/2026"); }, "The Check Date is not a valid date."},
        {[](InvoiceEntry::Form& f) { f.checkNumber = QStringLiteral("12x"); }, "The Check Number must be a whole number."},
        {[](InvoiceEntry::Form& f) { f.memo = QString(61, QLatin1Char('m')); }, "The Memo Line may be at most 60 characters long."},
        // Control characters would break the fixed-width lines of the check files and "aplaser.log".
        {[](InvoiceEntry::Form& f) { f.invoiceNumber = QStringLiteral("B-1\t2"); },
         "The Invoice Number may not contain control characters (line breaks, tabs or escapes)."},
        {[](InvoiceEntry::Form& f) { f.invoiceNumber = QStringLiteral("\x1b[2JB-1"); },
         "The Invoice Number may not contain control characters (line breaks, tabs or escapes)."},
        {[](InvoiceEntry::Form& f) { f.memo = QStringLiteral("March\r\nrent"); },
         "The Memo Line may not contain control characters (line breaks, tabs or escapes)."},
    };
    for (const auto& c : cases) {
        // A new form for each case, so that one spoiled field cannot carry over and cause the next
        // case's refusal.
        InvoiceEntry::Form f = form(acme, QStringLiteral("B-1"), QStringLiteral("100.00"));
        c.spoil(f);
        // Cleared so that the check below cannot be satisfied by a message left from the case
        // before.
        messages.shown.clear();
        EXPECT_EQ(save(f).status, Result::Refused) << c.message;
        // This has to be an ASSERT: calling back() on an empty list is undefined, so the test
        // stops here if the refusal was silent.
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, QString::fromLatin1(c.message));
    }
    // Counted once after the loop, which is enough: a row stored by any of the cases would still
    // be there.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), 0) << "a refused entry takes no batch number";
    // The largest amounts themselves are taken; the currency's own limit for fields without one.
    using TavrelGlobal::amountRefusal;
    // An empty text means the amount is accepted. The second argument is the limit for this field,
    // and the bound itself is allowed; a dollar sign and thousands commas are read as part of the
    // amount.
    EXPECT_EQ(amountRefusal(QStringLiteral("$99,999,999.99"), InvoiceEntry::LargestAmount), QString());
    // With no limit given, the bound is the largest 64-bit integer counted in ten-thousandths,
    // 922337203685477.5807. The next check goes just past it with 922337203685478, and the message
    // shows the bound to two decimals.
    EXPECT_EQ(amountRefusal(QStringLiteral("922337203685477.5807")), QString());
    EXPECT_EQ(amountRefusal(QStringLiteral("(922337203685478)")),
              QStringLiteral("is too large: the largest amount allowed is 922,337,203,685,477.58."));
    // Exponent notation is not accepted as an amount even when the value, here 1000, would fit. In
    // the table above 1e20 is reported as too large instead, so size is told apart from form.
    EXPECT_EQ(amountRefusal(QStringLiteral("1e3")), QStringLiteral("is not a number."));
}

// The invoice's dates are read as every date field is read, and stored as typed.
TEST_F(InvoiceSave, DatesAreReadAsEveryDateFieldReadsThem)
{
    // Each date field is written in a different style, so that one save covers three readings.
    InvoiceEntry::Form f = form(acme, QStringLiteral("B-1"), QStringLiteral("100.00"));
    // Single digits and a two-digit year: 3/5/26 is read month first and becomes 2026-03-05.
    f.date = QStringLiteral("3/5/26");
    f.dueDate = QStringLiteral("04-30-2026");
    // Separators with nothing but spaces around them, as an empty input mask leaves them, count as
    // no date. The save must store NULL and not refuse the field as invalid.
    f.checkDate = QStringLiteral("  /  /    ");
    const Result r = save(f);
    // The message list is tested before back() is called, because a save could fail without having
    // shown anything.
    ASSERT_EQ(r.status, Result::Saved) << (messages.shown.empty() ? std::string() : messages.shown.back().text.toStdString());
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT \"Date\" FROM Invoices")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT PayDueDate FROM Invoices")), QStringLiteral("2026-04-30"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE CheckDate IS NULL")), 1);
}

// A plain TEST, since the rule works on text alone and needs no ledger.
TEST(ControlCharacters, OnlyControlsAreRefused)
{
    const struct { const char16_t* text; bool refused; } cases[] = {
        {u"Caf\u00e9 Ren\u00e9e \u20ac12 #4/5-A", false},   // accents, the euro sign and punctuation print
        {u"", false},
        {u"A\nB", true}, {u"A\rB", true}, {u"A\tB", true}, {u"\x1b[0m", true},
        {u"A\x7f", true}, {u"A\u0085B", true}, {u"A\x01", true},
    };
    // A failing text is printed as hex, because the control characters themselves would be
    // invisible or upset the terminal.
    for (const auto& c : cases)
        EXPECT_EQ(controlCharacterRefusal(QString::fromUtf16(c.text), QStringLiteral("Name")).has_value(), c.refused)
            << QString::fromUtf16(c.text).toUtf8().toHex().toStdString();
}

TEST_F(InvoiceSave, DiscountRule)
{
    // With no check number the discount is a percentage of the amount less the allowance: 2% of
    // (100.00 - 25.00) is 1.50. With a check number, as in the 501 row, it is taken as a sum of
    // money. The two halfway cases go different ways, 1.505 down to 1.50 and 1.515 up to 1.52,
    // which plain rounding up would not give.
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

    // Runs the table's first case again through a whole save, to show that the allowance and
    // discount typed on the form reach the same rule and the stored column.
    InvoiceEntry::Form f = form(acme, QStringLiteral("D-1"), QStringLiteral("100.00"));
    f.allowance = QStringLiteral("25.00");
    f.discount = QStringLiteral("2");
    const Result r = save(f);
    EXPECT_EQ(money(QStringLiteral("SELECT DiscountAmount FROM Invoices WHERE InvoiceKey = ?"), {r.invoiceKey}), cur("1.50"));
}

// The sign must carry through all three figures: 2% of -120.00 is -2.40, and the one line takes
// the full -120.00.
TEST_F(InvoiceSave, AVendorsCreditIsStoredWithItsLineAndDiscount)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("CR-1"), QStringLiteral("-120.00"));
    f.discount = QStringLiteral("2");
    // An account on the form is enough to get one line for the whole amount, so the allocation is
    // complete without the distribution window.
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
    // Numbering starts at 1 here and Control keeps the last number used, so after two saves it
    // holds 2. The refusal test above checks the other side, that a refused entry leaves it at 0.
    EXPECT_EQ(save(form(acme, QStringLiteral("N-1"), QStringLiteral("1.00"))).batchNumber, 1);
    EXPECT_EQ(save(form(acme, QStringLiteral("N-2"), QStringLiteral("1.00"))).batchNumber, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), 2);
}

TEST_F(InvoiceSave, OneDefaultLineTakesTheWholeAmount)
{
    // The default line says 40.00 but the invoice is for 100.00. As it is the only line, its own
    // amount gives way to the invoice's. The -1 and 0 given for company and department are stored
    // as 1 and 10.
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
    // The query needs no WHERE because this test saves a single invoice.
    EXPECT_TRUE(ledger().scalar(QStringLiteral("SELECT AllocationFlag FROM Invoices")).toBool());
}

TEST_F(InvoiceSave, AmountZeroTakesTheSumOfSeveralDefaultLines)
{
    addDefaultLine(acme, 0, 0, 400, "60.00");
    addDefaultLine(acme, 2, 20, 401, "40.00", QStringLiteral("Utilities"));
    // The amount is left blank, so it comes from the default lines: 60.00 + 40.00 = 100.00. The
    // lines then add up by construction and the allocation has nothing left to balance.
    const Result r = save(form(acme, QStringLiteral("V-2"), QString()));
    ASSERT_EQ(r.status, Result::Saved);
    EXPECT_EQ(r.amount, cur("100.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM Invoices")), cur("100.00"));
    const auto stored = lines(r.invoiceKey);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].company, 2);
    EXPECT_EQ(stored[1].journal, QStringLiteral("Utilities"));
    // The second line's company 2 and department 20 bring up this notice. It is a message and no
    // refusal: the invoice is stored with both lines.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Company/Department numbers do not match between Invoice and Distributions"));
}

TEST_F(InvoiceSave, LinesThatDoNotAddUpOpenTheDistributionsBeforeTheWrite)
{
    using DistributionEntry::Line;
    addDefaultLine(acme, 0, 0, 400, "60.00");
    addDefaultLine(acme, 0, 0, 401, "40.00");
    int shown = 0;
    // Captured by reference, so both saves use the same callback and the test changes the reply
    // between them. An empty optional means the window was left, and a list means those lines were
    // chosen.
    std::optional<std::vector<Line>> answer;    // left without balancing
    InvoiceEntry::Context ctx;
    ctx.showDistributions = [&](const DistributionEntry::Invoice& inv, const std::vector<Line>& proposed) {
        ++shown;
        // The save has to finish asking before it begins its transaction. With one open, other
        // workstations would be locked out for as long as the user looks at the window.
        EXPECT_EQ(ledger().transactionDepth(), 0) << "no write is open while the window is up";
        EXPECT_EQ(inv.amount, cur("90.00"));
        EXPECT_EQ(DistributionEntry::total(proposed), cur("100.00")) << "the window shows the default lines";
        return answer;
    };
    // The default lines come to 100.00 against an invoice of 90.00, and with two lines neither is
    // stretched to fit, so the window is needed.
    Result r = save(form(acme, QStringLiteral("V-3"), QStringLiteral("90.00")), ctx);
    EXPECT_EQ(shown, 1);
    // An unbalanced invoice is still saved; it is marked as not fully allocated.
    EXPECT_FALSE(r.allocationComplete);
    EXPECT_EQ(lines(r.invoiceKey).size(), 2u) << "leaving the window keeps the default lines";
    // Must run before V-4 is saved: it has no WHERE and relies on there being one invoice.
    EXPECT_FALSE(ledger().scalar(QStringLiteral("SELECT AllocationFlag FROM Invoices")).toBool());

    // 50.00 + 40.00 matches the 90.00, so this answer completes the allocation and replaces the
    // default lines.
    answer = std::vector<Line>{{1, 10, 400, cur("50.00"), QStringLiteral("Repairs")}, {1, 10, 401, cur("40.00"), QString()}};
    r = save(form(acme, QStringLiteral("V-4"), QStringLiteral("90.00")), ctx);
    EXPECT_TRUE(r.allocationComplete);
    ASSERT_EQ(lines(r.invoiceKey).size(), 2u);
    EXPECT_EQ(lines(r.invoiceKey)[0].amount, cur("50.00")) << "what the window chose is stored with the invoice";
}

TEST_F(InvoiceSave, ASplitThatRemovesEveryLineLeavesATotalOfZero)
{
    // The account gives the first save one line of 50.00, so the second has something to remove.
    InvoiceEntry::Form f = form(acme, QStringLiteral("S-1"), QStringLiteral("50.00"));
    f.account = 400;
    const Result first = save(f);
    ASSERT_TRUE(first.allocationComplete);
    InvoiceEntry::Context ctx;
    // A loaded key makes the next save an edit of that invoice, which is why the same vendor and
    // number are not refused as a duplicate.
    ctx.loadedKey = first.invoiceKey;
    ctx.splitsOpen = true;
    ctx.showDistributions = [&](const DistributionEntry::Invoice&, const std::vector<DistributionEntry::Line>& stored) {
        EXPECT_EQ(stored.size(), 1u);
        EXPECT_EQ(ledger().transactionDepth(), 0) << "\"Show Splits\" opens on the saved invoice";
        // A list with no lines is an answer in its own right: remove everything. It must not be
        // confused with the empty optional, which keeps the lines as they were.
        return std::optional<std::vector<DistributionEntry::Line>>(std::vector<DistributionEntry::Line>{});
    };
    // The account is taken off the form, so that it no longer asks for a line of its own beside
    // the window's answer.
    f.account.reset();
    const Result r = save(f, ctx);
    EXPECT_EQ(r.distributionTotal, Currency());
    EXPECT_FALSE(r.allocationComplete);
    EXPECT_FALSE(ledger().scalar(QStringLiteral("SELECT AllocationFlag FROM Invoices")).toBool());
}

TEST_F(InvoiceSave, AFailureStoringTheChosenLinesStoresNothingOfTheInvoice)
{
    // The refusal is tied to account 401, the one the window's answer uses, so the failure comes
    // as that chosen line is stored.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse_lines"), QStringLiteral("BEFORE INSERT ON InvoiceDistributions"),
                              QStringLiteral("NEW.Account = 401"), QStringLiteral("disk full"));
    InvoiceEntry::Form f = form(acme, QStringLiteral("S-2"), QStringLiteral("100.00"));
    // The memo gives the save a third table to write, so the rollback is checked over all three.
    f.memo = QStringLiteral("Memo");
    InvoiceEntry::Context ctx;
    ctx.showDistributions = [&](const DistributionEntry::Invoice&, const std::vector<DistributionEntry::Line>&) {
        return std::optional<std::vector<DistributionEntry::Line>>(
            std::vector<DistributionEntry::Line>{{1, 10, 401, cur("100.00"), QString()}});
    };
    // The form has no account and the vendor no default lines, so nothing covers the 100.00 and
    // the window is asked.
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
        // An empty condition refuses every insert into the table, unlike the test above, which
        // picks out one account.
        testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON %1").arg(QLatin1String(c.table)),
                                  QString(), QStringLiteral("disk full"));
        // Both cases use number F-1. That works because the first leaves no invoice behind; if it
        // did, the second would run into the duplicate rule.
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
        // A transaction left open by the failure would swallow the next save, so the depth must be
        // back at zero.
        EXPECT_EQ(ledger().transactionDepth(), 0);
        // Lifts the refusal, so the next case fails at its own table and the name "refuse" can be
        // used again.
        testsupport::allowWrites(ledger(), QStringLiteral("refuse"));
    }
}

TEST_F(InvoiceSave, DuplicateWarningFromHistoryThenTheUsersChoice)
{
    addHistory(acme, QStringLiteral("H-1"), 1, 10);
    // The reply is set before the save, since the question comes up in the middle of it.
    messages.answer(Msg::No);
    EXPECT_EQ(save(form(acme, QStringLiteral("H-1"), QStringLiteral("10.00"))).status, Result::Declined);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The figures shown are those of the old payment, 1,234.50, and not the 10.00 being entered.
    // Company 1 and department 10 appear by name.
    EXPECT_EQ(messages.shown[0].text.toStdString(),
              std::string("This invoice may already have been paid to this vendor from:\n\nDate: 01/05/2026\nCheck# 1201\n"
                             "Amount: 1,234.50\nCompany: Harbor Rentals\nDepartment: Pier 9\n\n"
                             "Do you wish to store this invoice anyway?"));
    EXPECT_EQ(messages.shown[0].flags, Msg::YesNo);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);

    // The same entry again with Yes: the question is a warning the user can override, unlike the
    // refusal of a number still among the unpaid invoices.
    messages.answer(Msg::Yes);
    EXPECT_EQ(save(form(acme, QStringLiteral("H-1"), QStringLiteral("10.00"))).status, Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 1);
}

TEST_F(InvoiceSave, HistoryOfADeletedDepartmentWarnsOfNothing)
{
    // Department 99 is not on file, so the payment cannot be described and no question is put. No
    // answer is prepared for that reason.
    addHistory(acme, QStringLiteral("H-2"), 1, 99);
    EXPECT_EQ(save(form(acme, QStringLiteral("H-2"), QStringLiteral("10.00"))).status, Result::Saved);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InvoiceSave, ASecondInvoiceWithTheSameVendorAndNumberIsRefused)
{
    ASSERT_EQ(save(form(acme, QStringLiteral("X-1"), QStringLiteral("10.00"))).status, Result::Saved);
    // The number differs in case alone, so the comparison ignores case, while the message repeats
    // it as typed. There is no question here: this duplicate cannot be overridden.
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
    // With check number 501 on the form this is 3.00 in money, so the amount paid is 100.00 - 3.00
    // = 97.00, the figure expected in both the history and the check.
    f.discount = QStringLiteral("3.00");
    f.checkDate = QStringLiteral("03/10/2026");
    const Result r = save(f);
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0) << "fully paid: moved to the history";
    EXPECT_EQ(money(QStringLiteral("SELECT DiscountAmount FROM InvoiceHistory")), cur("3.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT AmountPaid FROM InvoiceHistory")), cur("97.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM ApChecks WHERE Sequence = 0 AND CheckNumber = 501")), cur("97.00"));
    // The same form with a new number and no check date. It keeps its check number, which shows
    // that a number alone does not make an invoice pre-paid for posting.
    f.invoiceNumber = QStringLiteral("P-2");
    f.checkDate.clear();
    EXPECT_FALSE(save(f).posted) << "no check date: not paid beforehand";
}

TEST_F(InvoiceSave, NoQuestionOrWindowIsUpWhileTheSaveHoldsTheWriteLock)
{
    addHistory(acme, QStringLiteral("W-1"), 1, 10);           // the duplicate question
    addDefaultLine(acme, 2, 20, 400, "60.00");                // "do not match" for this line
    addDefaultLine(acme, 0, 0, 401, "30.00");                 // 90.00 against 100.00: the window
    // Another workstation that waits a quarter of a second at most for the write lock.
    const std::shared_ptr<db::Database> other = db::Database::open(ledger().path(), db::OpenOptions{false, false, 250});
    int written = 0;
    testsupport::ProbingMessageHost host;
    // Each probe tries to write from the other connection. If the save held the lock, execute
    // would throw before the counter is raised, so the counter shows how many prompts came up with
    // the lock free.
    host.probe = [&] {
        other->execute(QStringLiteral("UPDATE Vendors SET Fax = ? WHERE VendorNumber = ?"), {QString::number(written), bolt});
        ++written;
    };
    host.answer(Msg::Yes);                                    // store it anyway
    // Puts this host in place of the fixture's for the rest of the test, which is why the checks
    // read host.shown and not messages.
    const ScopedMessageHost scope(host);
    InvoiceEntry::Context ctx;
    ctx.showDistributions = [&](const DistributionEntry::Invoice&, const std::vector<DistributionEntry::Line>&) {
        // The window callback runs the probe itself, so it also has to catch the error. Letting it
        // escape would send it into the save and hide the real cause; recorded, it appears in the
        // last check's output.
        try {
            host.probe();
        } catch (const AppError& e) {
            host.failures << QStringLiteral("distributions: ") + e.description();
        }
        return std::optional<std::vector<DistributionEntry::Line>>();
    };
    const Result r = save(form(acme, QStringLiteral("W-1"), QStringLiteral("100.00")), ctx);
    EXPECT_EQ(r.status, Result::Saved);
    // Two messages, the duplicate question and the company notice, plus the window make the three
    // writes expected below.
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_TRUE(host.shown[0].text.startsWith(QStringLiteral("This invoice may already have been paid")));
    EXPECT_EQ(written, 3) << host.failures.join(QLatin1Char('|')).toStdString();
}

TEST_F(InvoiceSave, WhatChangedWhileAskingIsCheckedAgainBeforeTheWrite)
{
    // Each statement is run by the other connection while the question is up, after the save's
    // first checks have passed. The cases remove the vendor, take the number, or remove the
    // invoice being edited; the write must notice each one.
    const struct { bool edit; const char* meanwhile; const char* refusal; } cases[] = {
        {false, "DELETE FROM Vendors WHERE VendorNumber = %1",
         "Vendor# %1 is no longer on file: this invoice cannot be saved. Delete it from the invoice list, "
         "or enter it again for another vendor."},
        {false, "INSERT INTO Invoices (VendorNumber, InvoiceNumber, Amount) VALUES (%1, 'C-1', 5)",
         "This vendor already has an invoice numbered C-1."},
        {true, "DELETE FROM Invoices WHERE VendorNumber = %1",
         "Invoice C-1 was deleted or paid at another workstation while it was open here; it was not saved."},
    };
    addHistory(acme, QStringLiteral("C-1"), 1, 10);
    const std::shared_ptr<db::Database> other = db::Database::open(ledger().path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        // Clears what the case before left, such as the 5.00 invoice the second case inserts.
        ledger().execute(QStringLiteral("DELETE FROM Invoices"));
        // Each case needs a vendor of its own, since the first deletes it. The single history row
        // is then moved to the new vendor, so that the duplicate question comes up again.
        const qint32 vendor = addVendor(QStringLiteral("Cedar Supply"));
        ledger().execute(QStringLiteral("UPDATE InvoiceHistory SET VendorNumber = ?"), {vendor});
        InvoiceEntry::Context ctx;
        // This save runs before the probing host is in place, so its messages do not count in
        // host.shown and it does not set off the change.
        if (c.edit) ctx.loadedKey = save(form(vendor, QStringLiteral("C-1"), QStringLiteral("10.00"))).invoiceKey;
        testsupport::ProbingMessageHost host;
        bool changed = false;     // once, while the duplicate question is up
        host.probe = [&] {
            // The refusal is a message too and would set off the probe a second time. The flag
            // keeps the change to the first one, the question; otherwise the insert would be tried
            // twice.
            if (!std::exchange(changed, true)) other->execute(QString::fromLatin1(c.meanwhile).arg(vendor));
        };
        host.answer(Msg::Yes);
        const ScopedMessageHost scope(host);
        EXPECT_EQ(save(form(vendor, QStringLiteral("C-1"), QStringLiteral("12.00")), ctx).status, Result::Refused);
        // The question first, then the refusal.
        ASSERT_EQ(host.shown.size(), 2u);
        EXPECT_TRUE(host.failures.isEmpty()) << host.failures.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(host.shown[1].text, QString::fromLatin1(c.refusal).arg(vendor));
        // The row of 5.00 belongs to the other workstation and may stay. Anything else would be
        // the 12.00 written despite the refusal, or the 10.00 that was deleted meanwhile.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE Amount <> 5")), 0);
    }
}

TEST_F(InvoiceSave, AnInvoiceOfADeletedVendorIsRefusedWithThatReason)
{
    const Result first = save(form(bolt, QStringLiteral("G-1"), QStringLiteral("10.00")));
    // Here the vendor is gone before the save begins and no question is asked, so the reason must
    // come without anything changing along the way.
    ledger().execute(QStringLiteral("DELETE FROM Vendors WHERE VendorNumber = ?"), {bolt});
    InvoiceEntry::Context edit;
    edit.loadedKey = first.invoiceKey;
    EXPECT_EQ(save(form(bolt, QStringLiteral("G-1"), QStringLiteral("12.00")), edit).status, Result::Refused);
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("Vendor# %1 is no longer on file: this invoice cannot be saved. Delete it from the invoice list, "
                       "or enter it again for another vendor.").arg(bolt));
    // Still 10.00: the refused edit did not touch the stored invoice.
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM Invoices")), cur("10.00"));
}

TEST_F(InvoiceSave, AFailedPrePaidPostingIsToldAndLeavesTheInvoiceUnposted)
{
    // The refusal sits on ApTrans, which the posting writes and the save does not. The invoice is
    // therefore stored first, and the failure falls on the posting alone.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse_post"), QStringLiteral("BEFORE INSERT ON ApTrans"), QString(),
                              QStringLiteral("disk full"));
    InvoiceEntry::Form f = form(acme, QStringLiteral("P-9"), QStringLiteral("100.00"));
    f.account = 400;
    f.checkNumber = QStringLiteral("502");
    f.checkDate = QStringLiteral("03/10/2026");
    const Result r = save(f);
    // Saving and posting are reported separately: a failed posting does not turn a stored invoice
    // into a failed save.
    EXPECT_EQ(r.status, Result::Saved);
    EXPECT_FALSE(r.posted);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("Invoice P-9 was saved but not posted: the error log and \"aplaser.log\" say why. "
                             "It stays among the unpaid invoices until \"Post Invoices\" posts it."));
    // The invoice keeps its check number and its allocation, while the two counts below show that
    // nothing of the posting was left behind.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE CheckNumber = 502 AND AllocationFlag <> 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceHistory")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ApChecks")), 0);
}

// Tests the window's decision on given rows directly, without a window.
class Distributions : public InvoiceSave {
protected:
    // Saves I-1 with no account and no default lines, so the invoice starts without stored lines.
    // Call it once per test: a second call would be refused as a duplicate of the same vendor and
    // number.
    DistributionEntry::Invoice invoice(const char* amount)
    {
        const Result r = save(form(acme, QStringLiteral("I-1"), QString::fromLatin1(amount)));
        return DistributionEntry::readInvoice(ledger(), InvoiceBook::invoices(), r.invoiceKey);
    }
    // With cmpDptMatch true, rows of another company or department bring up a question; with false
    // they pass unasked. The lines are handed back in chosen, which these tests expect to stay
    // empty whenever the rows are not accepted.
    DistributionEntry::Result choose(const DistributionEntry::Invoice& inv, const std::vector<DistributionEntry::Row>& rows,
                                     bool cmpDptMatch, std::vector<DistributionEntry::Line>& chosen)
    {
        return DistributionEntry::chooseLines(ledger(), inv, rows, cmpDptMatch, chosen);
    }
};

TEST_F(Distributions, TheTotalIsCheckedOverTheRowsThatAreStored)
{
    const DistributionEntry::Invoice inv = invoice("100.00");
    DistributionEntry::Row incomplete = row(1, 10, 402, QStringLiteral("10.00"));
    // A null account makes the row incomplete, although its amount is filled in.
    incomplete.account = QVariant();
    std::vector<DistributionEntry::Line> chosen;
    // 90 stored plus 10 on a row without account: the lines would not add up.
    EXPECT_EQ(choose(inv, {row(1, 10, 400, QStringLiteral("90.00")), incomplete}, false, chosen),
              DistributionEntry::Result::Mismatch);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Distribution TOTAL must match Invoice AMOUNT."));

    // The same incomplete row again, now between two that make 60.00 + 40.00 = 100.00. It is
    // passed over, its 10.00 is not counted, and the other two keep their order.
    EXPECT_EQ(choose(inv, {row(1, 10, 400, QStringLiteral("60.00")), incomplete, row(1, 11, 401, QStringLiteral("40.00"))},
                     false, chosen),
              DistributionEntry::Result::Chosen);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].department, 11);
    EXPECT_EQ(chosen[0].journal, QStringLiteral("Repairs"));
    EXPECT_TRUE(lines(inv.key).empty()) << "the window writes nothing; the invoice save stores what it chose";
}

TEST_F(Distributions, MismatchingCompanyIsAskedOnce)
{
    const DistributionEntry::Invoice inv = invoice("100.00");
    // Both rows differ from the invoice in the same way and add up to 100.00, so the question is
    // the one thing that can stop them.
    const std::vector<DistributionEntry::Row> rows{row(2, 20, 400, QStringLiteral("50.00")), row(2, 20, 401, QStringLiteral("50.00"))};
    std::vector<DistributionEntry::Line> chosen;
    messages.answer(Msg::No);
    EXPECT_EQ(choose(inv, rows, true, chosen), DistributionEntry::Result::Declined);
    EXPECT_TRUE(chosen.empty());
    // Cleared so that the count below covers the second call alone: one question for two rows.
    messages.shown.clear();
    messages.answer(Msg::Yes);
    EXPECT_EQ(choose(inv, rows, true, chosen), DistributionEntry::Result::Chosen);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(Distributions, LettersInAnAmountOrControlsInAJournalChooseNothing)
{
    const DistributionEntry::Invoice inv = invoice("100.00");
    std::vector<DistributionEntry::Line> chosen;
    // These are capital letters O, not zeros. The amount must be refused outright, not read as 1
    // or dropped like an incomplete row.
    EXPECT_EQ(choose(inv, {row(1, 10, 400, QStringLiteral("1OO.00"))}, false, chosen), DistributionEntry::Result::NotAmount);
    // The amount is right, so the tab in the journal is the one reason left for refusing.
    DistributionEntry::Row tab = row(1, 10, 400, QStringLiteral("100.00"));
    tab.journal = QStringLiteral("Repairs\tMarch");
    EXPECT_EQ(choose(inv, {tab}, false, chosen), DistributionEntry::Result::NotText);
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("The Journal may not contain control characters (line breaks, tabs or escapes)."));
    EXPECT_TRUE(chosen.empty());
}

// The window opens a single stored line at the invoice amount; several lines as stored.
TEST(DistributionLines, ASingleLineOpensAtTheInvoiceAmount)
{
    using DistributionEntry::Line;
    // A plain TEST has no fixture to supply cur, so it makes its own.
    const auto cur = [](const char* text) { return Currency::parse(QString::fromLatin1(text)); };
    // Both sides of each comparison go through Currency's toString, so the check does not depend
    // on how amounts are formatted.
    const auto amounts = [](const std::vector<Line>& lines) {
        QStringList out;
        for (const Line& l : lines) out << l.amount.toString();
        return out;
    };
    const Line forty{1, 10, 400, cur("40.00"), QStringLiteral("Ops")};
    const Line sixty{1, 11, 401, cur("60.00"), QString()};
    // A single line of 40.00 opens at 100.00, the same rule the save applies to a single default
    // line.
    EXPECT_EQ(amounts(DistributionEntry::openingLines(cur("100.00"), {forty})), QStringList{cur("100.00").toString()});
    // Two lines totalling 100.00 against 90.00 open unchanged, since nothing says which of them
    // should give way.
    EXPECT_EQ(amounts(DistributionEntry::openingLines(cur("90.00"), {forty, sixty})),
              (QStringList{cur("40.00").toString(), cur("60.00").toString()}));
    // Without stored lines nothing is made up, even though the invoice has an amount.
    EXPECT_TRUE(DistributionEntry::openingLines(cur("100.00"), {}).empty());
}

}  // namespace
