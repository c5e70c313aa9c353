// Payment selection (which invoices are marked, with which discount) and the two lists that
// print the invoices without a check.
#include "PayablesFixture.h"
#include "core/clsReport.h"
#include "payables/PaymentSelection.h"
#include "payables/clsInvoiceSelection.h"
#include <QRegularExpression>

using namespace TavrelGlobal;

namespace {

// Shared by the tests that mark invoices and, through SelectionLists, by those that print them.
// Rows are written and read back with SQL, so the marks are checked in the table itself.
class Selection : public PayablesTest {
protected:
    // The cases fill this struct by position, so the order of the fields matters. The defaults
    // describe an invoice that qualifies: allocated, without a check, and due on 03/16, the day
    // after the test's today. PayFlag starts at 3, a value that selection does not write in these
    // tests, so an untouched row can be told from a marked one.
    struct Inv {
        const char* number;
        const char* amount;
        const char* percent = "2";
        const char* due = "2026-03-16";
        const char* allowance = "0";
        const char* toPay = "0";
        const char* paid = "0";
        qint32 check = 0;
        bool allocated = true;
        QVariant payFlag = 3;
    };
    // Returns the new InvoiceKey. A vendor of 0 stands for acme, and the allocation flag is stored
    // as -1 for true and 0 for false.
    qint64 add(const Inv& i, qint32 vendor = 0, qint32 company = 1, qint32 department = 10, qint16 group = 0,
               const char* discountAmount = "0")
    {
        ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, \"Date\", PayDueDate, Amount, Allowance, "
                                        "Discount, DiscountAmount, AmountToPay, AmountPaid, PayFlag, CheckGroup, CheckNumber, "
                                        "AllocationFlag, Company, Department) VALUES (?, ?, '2026-03-01', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                        "?, ?, ?, ?)"),
                         {vendor ? vendor : acme, QString::fromLatin1(i.number), QString::fromLatin1(i.due),
                          QVariant::fromValue(cur(i.amount)), QVariant::fromValue(cur(i.allowance)),
                          QVariant::fromValue(cur(i.percent)), QVariant::fromValue(cur(discountAmount)),
                          QVariant::fromValue(cur(i.toPay)), QVariant::fromValue(cur(i.paid)), i.payFlag, group, i.check,
                          i.allocated ? -1 : 0, company, department});
        return ledger().lastInsertId();
    }
    // Looks the invoice up by number alone and reads one row, so numbers have to be unique within
    // a test. A NULL PayFlag is returned as -1, which keeps it apart from a flag of 0.
    std::pair<qint64, Currency> marks(const char* number)
    {
        db::Query q(ledger(), QStringLiteral("SELECT PayFlag, DiscountAmount FROM Invoices WHERE InvoiceNumber = ?"),
                    {QString::fromLatin1(number)});
        EXPECT_TRUE(q.next()) << number;
        return {q.isNull(QStringLiteral("PayFlag")) ? -1 : q.integer(QStringLiteral("PayFlag")), q.currency(QStringLiteral("DiscountAmount"))};
    }
};

// Each row is one invoice and the mark it should get. An overdue invoice is still marked, but its
// discount is 0 unless the run is forced; the forced run marks it 2 instead of 1. Overdue is
// measured against today and not against the picker's date: 03/14 loses the discount, while 03/31
// keeps it.
TEST_F(Selection, DueDatesDiscountsAndForcing)
{
    // Today is 03/15/2026; the picker says 03/31/2026.
    const struct { Inv inv; bool force; qint64 flag; const char* discount; } cases[] = {
        {{"due-tomorrow", "1000.00"}, false, 1, "20.00"},
        {{"due-yesterday", "1000.00", "2", "2026-03-14"}, false, 1, "0"},
        {{"forced", "1000.00", "2", "2026-03-14"}, true, 2, "20.00"},
        {{"due-by-the-picker", "1000.00", "2", "2026-03-31"}, false, 1, "20.00"},
        {{"allowance", "1000.00", "2", "2026-03-20", "250.00"}, false, 1, "15.00"},
        {{"to-pay-below-allowance", "1000.00", "2", "2026-03-20", "80.00", "50.00"}, false, 1, "0"},
        {{"to-pay", "1000.00", "2", "2026-03-20", "0", "500.00"}, false, 1, "10.00"},
        {{"part-paid", "1000.00", "2", "2026-03-20", "0", "0", "400.00"}, false, 1, "12.00"},
        {{"allowance-above-amount", "1000.00", "2", "2026-03-20", "1200.00"}, false, 1, "0"},
        {{"above-the-gross", "100.00", "150", "2026-03-20", "0", "10.00"}, false, 1, "10.00"},
        {{"halves-to-even", "100.25", "2", "2026-03-20"}, false, 1, "2.00"},
        {{"credit", "-100.00", "2", "2026-03-20"}, false, 1, "-2.00"},
        {{"credit-part-used", "-100.00", "2", "2026-03-20", "0", "0", "-40.00"}, false, 1, "-1.20"},
        {{"credit-overdue", "-100.00", "2", "2026-03-14"}, false, 1, "0"},
        {{"no-percent", "1000.00", "0"}, false, 1, "0"},
        {{"recurring", "10.00", "0", "2026-03-16", "0", "0", "0", 0, true, QVariant()}, false, 1, "0"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty table, so neither the flag nor the discount of an earlier
        // row can leak into it.
        ledger().execute(QStringLiteral("DELETE FROM Invoices"));
        add(c.inv);
        PaymentSelection::selectInvoices(ledger(), {QDate(2026, 3, 31), c.force, false});
        const auto [flag, discount] = marks(c.inv.number);
        EXPECT_EQ(flag, c.flag) << c.inv.number;
        // The percentage is taken of the gross less the allowance: (1000.00 - 250.00) * 2% =
        // 15.00, and part paid (1000.00 - 400.00) * 2% = 12.00. An allowance above the gross gives
        // 0, not a negative discount. 150% of 10.00 would be 15.00 and is held to the gross,
        // 10.00. 100.25 * 2% = 2.005 rounds to the even cent, 2.00. Credits keep their sign:
        // (-100.00 + 40.00) * 2% = -1.20.
        EXPECT_EQ(discount, cur(c.discount)) << c.inv.number;
    }
}

TEST_F(Selection, OnlyAllocatedInvoicesWithoutACheckDueByTheDateAreMarked)
{
    // Each of the first four invoices fails exactly one condition, so a condition that stopped
    // working would show up under that invoice's name.
    add({"due-later", "10.00", "2", "2026-04-01"});
    add({"not-allocated", "10.00", "2", "2026-03-16", "0", "0", "0", 0, false});
    add({"has-a-check", "10.00", "2", "2026-03-16", "0", "0", "0", 501});
    add({"no-due-date", "10.00"});
    // add always writes a due date, so it is taken away afterwards. An invoice without one is not
    // picked.
    ledger().execute(QStringLiteral("UPDATE Invoices SET PayDueDate = NULL WHERE InvoiceNumber = 'no-due-date'"));
    add({"marked", "10.00"});
    int progressCalls = 0;
    // The return value and the progress total count the invoices that qualify, not the rows in the
    // table: 1 of 5 here.
    EXPECT_EQ(PaymentSelection::selectInvoices(ledger(), {QDate(2026, 3, 31), false, false},
                                               [&](int done, int total) {
                                                   ++progressCalls;
                                                   EXPECT_EQ(total, 1);
                                                   EXPECT_EQ(done, 1);
                                               }),
              1);
    EXPECT_EQ(progressCalls, 1);
    for (const char* n : {"due-later", "not-allocated", "has-a-check", "no-due-date"}) EXPECT_EQ(marks(n).first, 3) << n;
    EXPECT_EQ(marks("marked").first, 1);

    // With the last option true the old marks are cleared first. The four others go from 3 to 0,
    // the one with a check included, while the fifth is marked again and counted.
    EXPECT_EQ(PaymentSelection::selectInvoices(ledger(), {QDate(2026, 3, 31), false, true}), 1);
    for (const char* n : {"due-later", "not-allocated", "has-a-check", "no-due-date"})
        EXPECT_EQ(marks(n).first, 0) << "the list is cleared first: " << n;
}

// Adds a fixed set of invoices that covers the groupings and odd values of both lists. The
// expected text files depend on these rows, so a change here changes them too.
class SelectionLists : public Selection {
protected:
    // The base set-up has to run first, since the ledger and the vendors acme and bolt are used
    // right away.
    void SetUp() override
    {
        Selection::SetUp();
        ledger().execute(QStringLiteral("UPDATE Vendors SET Name2 = 'Attn: Billing', OldNumber = 'AC1' WHERE VendorNumber = ?"), {acme});
        ledger().execute(QStringLiteral("INSERT INTO Accounts (\"Key\", Description, OldAccountNumber, OldSubNumber) VALUES "
                                        "(401, 'Repairs and Maintenance - Plumbing and Heating', '5100', '01'), "
                                        "(402, 'Electric', '5200', '00')"));
        // Company 1, Pier 9: acme in groups 0 and 1, then bolt in group 1.
        const qint64 big = add({"A-100", "1000.00", "2", "2026-03-20", "0", "0", "0", 0, true, 1}, acme, 1, 10, 0, "20.00");
        // The two lines add up to the invoice, 600.00 + 400.00 = 1000.00, and the second has no
        // journal text.
        addLine(big, 10, 401, "600.00", QStringLiteral("Repairs"));
        addLine(big, 11, 402, "400.00", QString());
        keys << big;
        // An awkward invoice: a long number, an allowance, PayFlag 2, no date, and a line on
        // account 999, which this set-up does not add to Accounts.
        const qint64 undated = add({"A-101-A-VERY-LONG-NUMBER", "50.00", "0", "2026-03-20", "5.00", "0", "0", 0, true, 2}, acme, 1, 10, 1);
        ledger().execute(QStringLiteral("UPDATE Invoices SET \"Date\" = NULL WHERE InvoiceKey = ?"), {undated});
        addLine(undated, 10, 999, "50.00", QStringLiteral("Misc"));
        keys << undated;
        // The memo belongs to acme's check group 1, thus to the undated invoice. Bolt's invoice in
        // group 1 has another vendor and does not share it. The blanks around the text are there
        // to be trimmed.
        ledger().execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, BatchNumber, "
                                        "Memo) VALUES (?, 1, 10, 1, 0, '  March service  ')"),
                         {acme});
        keys << add({"B-7", "75.00", "0", "2026-03-20", "0", "25.00", "0", 0, true, 1}, bolt, 1, 10, 1);
        // Company 2: a part-paid invoice, then the invoices only the distribution list shows.
        keys << add({"B-8", "200.00", "0", "2026-03-25", "0", "0", "80.00", 0, true, 1}, bolt, 2, 20, 0);
        add({"B-9 not selected", "30.00", "0", "2026-03-25", "0", "0", "0", 0, true, 3}, bolt, 2, 20, 0);
        add({"B-10 paid", "40.00", "0", "2026-03-25", "0", "0", "0", 0, true, 4}, bolt, 2, 20, 0);
        add({"B-11 recurring", "45.00", "0", "2026-03-25", "0", "0", "0", 0, true, QVariant()}, bolt, 2, 20, 0);
        // Its PayFlag of 1 would put it on the payment list; the check number alone keeps it off.
        add({"B-12 has a check", "99.00", "0", "2026-03-25", "0", "0", "0", 77, true, 1}, bolt, 2, 20, 0);
    }
    void addLine(qint64 key, qint32 department, qint32 account, const char* amount, const QString& journal)
    {
        ledger().execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount, "
                                        "Journal) VALUES (?, 1, ?, ?, ?, ?)"),
                         {key, department, account, QVariant::fromValue(cur(amount)), journal});
    }
    // Prints to the printer target with the text captured and returns the lines. An empty mode
    // gives the payment list, "A" the distribution list. Capturing has to be switched on before
    // print_report.
    QStringList printed(const QString& mode)
    {
        auto list = makeReportObject<clsInvoiceSelection>();
        list->setMode(mode);
        clsReport r;
        r.captureText(true);
        r.setTarget(clsReport::PrinterTarget);
        list->print_report(r);
        return r.capturedText();
    }
    // The invoices the payment list should show, in the order they should be printed.
    QList<qint64> keys;
};

TEST_F(SelectionLists, PaymentListInThePreviewCarriesEachInvoicesKey)
{
    // Created before the report runs, so that the preview it opens is recorded here.
    RecordingReportWindows windows;
    // gReportStop is global, so a value set by an earlier report would otherwise carry over into
    // this one.
    gReportStop = false;
    makeReportObject<clsInvoiceSelection>()->InvoiceSelection();
    ASSERT_EQ(windows.previews.size(), 1u);
    RecordingPreview& preview = *windows.previews[0];
    EXPECT_TRUE(preview.activateList);
    EXPECT_EQ(preview.ctlObject->ReportName(), QStringLiteral("InvoiceSelectionList"));
    testsupport::expectLines(preview.text(), QStringLiteral("payables/tests/expected/paymentlist.txt"));

    QList<qint64> keyed;
    for (int i = 0; i < preview.lines.size(); ++i) {
        // preview.keys runs parallel to preview.lines. Lines that stand for no invoice, such as
        // headings, have a null key.
        if (preview.keys[i].isNull()) continue;
        keyed << preview.keys[i].toLongLong();
        // The key also ends the line's text, padded to six digits: key 12 would read "
        // (*000012*)".
        EXPECT_TRUE(preview.lines[i].trimmed().endsWith(QStringLiteral("  (*%1*)").arg(keyed.last(), 6, 10, QLatin1Char('0'))));
    }
    EXPECT_EQ(keyed, keys) << "exactly the invoice lines carry a key";
}

TEST_F(SelectionLists, PrintedListsHaveNoKeys)
{
    QStringList pay = printed(QString());
    EXPECT_TRUE(pay.filter(QStringLiteral("(*")).isEmpty());
    RecordingReportWindows windows;
    gReportStop = false;
    makeReportObject<clsInvoiceSelection>()->InvoiceSelection();
    QStringList shown = windows.previews.at(0)->text();
    // Cuts off that ending, two blanks and the six-digit key, so that the texts can be compared.
    for (QString& line : shown) line.remove(QRegularExpression(QStringLiteral("  \\(\\*\\d{6}\\*\\)$")));
    pay.removeAll(clsReport::PageBreak);
    // Only lines with a visible character are compared, so differences in blank lines between
    // printer and preview do not count.
    EXPECT_EQ(pay.filter(QRegularExpression(QStringLiteral("\\S"))), shown.filter(QRegularExpression(QStringLiteral("\\S"))))
        << "the same lines as the preview, without the keys";
    testsupport::expectLines(printed(QStringLiteral("A")), QStringLiteral("payables/tests/expected/distributionlist.txt"));
}

// The memo line is the group's memo whatever batch it was written in, the lowest batch first.
TEST_F(SelectionLists, AGroupsMemoOfAnyBatchIsListed)
{
    // The invoice is in batch 7 and the memos are in 5 and 2, so a lookup by the invoice's own
    // batch would find nothing.
    ledger().execute(QStringLiteral("UPDATE Invoices SET Batch = 7 WHERE InvoiceKey = ?"), {keys[1]});
    // The memo from SetUp is in batch 0 and would come before both new ones.
    ledger().execute(QStringLiteral("DELETE FROM Memos"));
    for (const auto& [batch, text] : {std::pair<int, const char*>{5, "Batch five"}, {2, "Batch two"}})
        ledger().execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, "
                                        "BatchNumber, Memo) VALUES (?, 1, 10, 1, ?, ?)"),
                         {acme, batch, QString::fromLatin1(text)});
    for (const QString& mode : {QString(), QStringLiteral("A")})
        EXPECT_EQ(printed(mode).filter(QStringLiteral("MEMO:")), QStringList{QStringLiteral("               MEMO: Batch two")})
            << mode.toStdString();
}

TEST_F(SelectionLists, NothingToListWritesNothing)
{
    // With a check number on every invoice none is left for either list.
    ledger().execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 5"));
    const QRegularExpression text(QStringLiteral("\\S"));
    gReportStop = false;
    EXPECT_TRUE(printed(QString()).filter(text).isEmpty());
    EXPECT_TRUE(printed(QStringLiteral("A")).filter(text).isEmpty());
    RecordingReportWindows windows;
    gReportStop = false;
    makeReportObject<clsInvoiceSelection>()->InvoiceSelection();
    // An empty list must not open a preview, and it must also take the waiting window down again.
    EXPECT_TRUE(windows.previews.empty()) << "no empty preview";
    EXPECT_FALSE(windows.pleaseWaitVisible);
}

}  // namespace
