// Vendors, their default lines and the year close; the invoice list's order, rows and delete;
// the vendor list report.
#include "PayablesFixture.h"
#include "core/clsReport.h"
#include "payables/InvoiceList.h"
#include "payables/VendorMaster.h"
#include "payables/clsVendorList.h"
#include "payables/VendorClose.h"

using namespace TavrelGlobal;

namespace {

// The base fixture supplies two vendors, acme and bolt; the row counts of 2 in these tests rest on
// that.
class Vendors : public PayablesTest {};

// Closing moves the current total into the prior year and clears the current one. The first run
// turns 0 and 1200.00 round; the second moves the fresh zero over the 1200.00, so that total is
// gone.
TEST_F(Vendors, YearCloseRunTwiceLeavesBothTotalsAtZero)
{
    ledger().execute(QStringLiteral("UPDATE Vendors SET CurrentPurchases = ?"), {QVariant::fromValue(cur("1200.00"))});
    // Answers are given before the call that asks, since the message box is replaced by a recorder
    // and VendorClose() does not return until it has its answer.
    messages.answer(Msg::Yes);
    VendorClose();
    EXPECT_EQ(money(QStringLiteral("SELECT PriorYearPurchases FROM Vendors WHERE VendorNumber = ?"), {acme}), cur("1200.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT CurrentPurchases FROM Vendors WHERE VendorNumber = ?"), {acme}), Currency());
    messages.answer(Msg::Yes);
    VendorClose();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors WHERE PriorYearPurchases <> 0 OR CurrentPurchases <> 0")), 0);
    EXPECT_EQ(messages.shown.front().text, QStringLiteral("Are you sure that you want to close the year for Vendors?"));
}

// The trigger refuses only bolt's row, so acme's could be closed on its own; the prior year total
// must still be zero for both, which needs one transaction around the whole close.
TEST_F(Vendors, YearCloseClosesAllVendorsOrNone)
{
    ledger().execute(QStringLiteral("UPDATE Vendors SET CurrentPurchases = ?"), {QVariant::fromValue(cur("10.00"))});
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse_close"), QStringLiteral("BEFORE UPDATE OF CurrentPurchases ON Vendors"),
                              QStringLiteral("NEW.VendorNumber = %1").arg(bolt), QStringLiteral("locked"));
    messages.answer(Msg::Yes);
    VendorClose();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors WHERE PriorYearPurchases <> 0")), 0);
    // The question and the failure report make two.
    EXPECT_EQ(messages.shown.size(), 2u) << "the failure is reported";
    messages.answer(Msg::No);
    VendorClose();
    // After a No both vendors still hold their 10.00, so no current total is zero.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors WHERE CurrentPurchases = 0")), 0);
}

// Saving replaces the vendor's whole set of lines: three rows go in, the one without an account is
// dropped, and two are read back in the order given. Later calls show that a refused save leaves
// the old set as it was.
TEST_F(Vendors, CategoriesKeepWideKeysAndReplaceTheLinesAsAWhole)
{
    using VendorMaster::CategoryRow;
    // The keys exceed 16 bits on purpose of the check: 70001 cut to 16 bits would come back as
    // 4465.
    ASSERT_TRUE(VendorMaster::saveCategories(
        ledger(), acme,
        {CategoryRow{40000, 70001, 99999, QStringLiteral("12.50"), QStringLiteral("Utilities")},
         CategoryRow{QVariant(), QVariant(), 400, QString(), QString()},
         CategoryRow{1, 10, QVariant(), QStringLiteral("5.00"), QString()}}));   // no account: not kept
    const auto stored = VendorMaster::readCategories(ledger(), acme);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].company, 40000);
    EXPECT_EQ(stored[0].department, 70001);
    EXPECT_EQ(stored[0].account, 99999);
    EXPECT_EQ(stored[0].amount, cur("12.50"));
    // Unset cells are stored as fixed values, not as NULL: company -1, department 0 and a journal
    // of one space.
    EXPECT_EQ(stored[1].company, -1);
    EXPECT_EQ(stored[1].department, 0);
    EXPECT_EQ(stored[1].journal, QStringLiteral(" "));

    // A failing insert keeps the old lines.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse_line"), QStringLiteral("BEFORE INSERT ON VendorCategories"),
                              QStringLiteral("NEW.Account = 401"), QStringLiteral("locked"));
    // The old lines have to give way to the new ones, so a refused insert must bring them back;
    // both steps belong to one transaction.
    EXPECT_FALSE(VendorMaster::saveCategories(ledger(), acme, {CategoryRow{1, 10, 401, QString(), QString()}}));
    EXPECT_EQ(VendorMaster::readCategories(ledger(), acme).size(), 2u);
    // Account 400 passes the trigger, so here it is the amount "ten" that stops the save.
    EXPECT_FALSE(VendorMaster::saveCategories(ledger(), acme, {CategoryRow{1, 10, 400, QStringLiteral("ten"), QString()}}));
    EXPECT_EQ(VendorMaster::readCategories(ledger(), acme).size(), 2u);

    // Success with nothing to insert: the old lines are removed and the vendor ends with none.
    EXPECT_TRUE(VendorMaster::saveCategories(ledger(), acme, {CategoryRow{1, 10, QVariant(), QString(), QString()}}));
    EXPECT_TRUE(VendorMaster::readCategories(ledger(), acme).empty()) << "rows without account remove every line";
}

// One set of typed fields is corrected step by step, so each refusal has a single cause: first the
// name of 51 characters, then the amount "12,5x". The count of 2 afterwards shows that neither
// attempt left a record behind.
TEST_F(Vendors, SaveRefusesTooLongAndNonMoneyFieldsAndTrimsPadding)
{
    db::Recordset rs = ledger().openTable(QStringLiteral("Vendors"));
    VendorMaster::VendorFields typed;
    typed.VendorName = QString(51, QLatin1Char('n'));
    EXPECT_FALSE(VendorMaster::saveVendor(rs, true, typed, {}, std::nullopt));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Vendor Name may be at most 50 characters long."));
    typed.VendorName = QStringLiteral("Cedar Supply");
    typed.CurrentPurchases = QStringLiteral("12,5x");
    EXPECT_FALSE(VendorMaster::saveVendor(rs, true, typed, {}, std::nullopt));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Current Purchases is not a number."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors")), 2);

    // An empty money field is accepted, unlike text that is no number.
    typed.CurrentPurchases.clear();
    // The callback writes to the record itself, past the typed fields, and pads the name to 50
    // characters. The stored name is expected to be the plain 12 characters, so trimming has to
    // happen after the callback. The journal travels as a separate optional argument.
    EXPECT_TRUE(VendorMaster::saveVendor(rs, true, typed, [](db::Recordset& r) {
        r.setValue(QStringLiteral("VendorName"), QStringLiteral("Cedar Supply").leftJustified(50));
    }, QStringLiteral("General")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors WHERE VendorName = 'Cedar Supply' AND Journal = 'General'")), 1);
}

TEST_F(Vendors, ControlCharactersInNamesAndAddressesAreRefused)
{
    // The pointer to member lets one loop put the text into a different field per row; the last
    // column is the label the message must name.
    const struct { QString VendorMaster::VendorFields::*field; const char* text; const char* refusal; } cases[] = {
        {&VendorMaster::VendorFields::VendorName, "Cedar\r\nSupply", "Vendor Name"},
        {&VendorMaster::VendorFields::Street, "12\tHarbor Way", "Street"},
        {&VendorMaster::VendorFields::City, "\x1b[2JSeattle", "City"},
    };
    db::Recordset rs = ledger().openTable(QStringLiteral("Vendors"));
    for (const auto& c : cases) {
        VendorMaster::VendorFields typed;
        // A valid name comes first so that the Street and City rows are refused for their own
        // field and not for a missing name. In the first row the next statement overwrites it.
        typed.VendorName = QStringLiteral("Cedar Supply");
        typed.*c.field = QString::fromLatin1(c.text);
        EXPECT_FALSE(VendorMaster::saveVendor(rs, true, typed, {}, std::nullopt)) << c.refusal;
        EXPECT_EQ(messages.shown.back().text,
                  QStringLiteral("The %1 may not contain control characters (line breaks, tabs or escapes).")
                      .arg(QLatin1String(c.refusal)));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors")), 2);
}

// A vendor with invoices or templates brings two prompts, first the warning and then the question;
// a vendor without them brings the question alone. Deleting touches the vendor only, which is why
// the text tells what stays on file.
TEST_F(Vendors, DeleteFirstSaysHowManyInvoicesAndTemplatesStayBehind)
{
    ASSERT_EQ(save(form(acme, QStringLiteral("A-1"), QStringLiteral("5.00"))).status, InvoiceEntry::Result::Saved);
    ASSERT_EQ(save(form(acme, QStringLiteral("A-2"), QStringLiteral("6.00"))).status, InvoiceEntry::Result::Saved);
    ledger().execute(QStringLiteral("INSERT INTO InvoicesBatch (VendorNumber, InvoiceNumber, Batch) VALUES (?, 'Rent', 1)"), {acme});
    const char* const kThree = "This vendor has 2 open invoices and 1 recurring invoice template. They stay on file with no "
                               "vendor when the vendor is deleted: they cannot be paid or saved again, only deleted from the "
                               "invoice list.";
    // The order of the rows matters: acme is refused first and is therefore still there, with the
    // same counts, for the last row, which deletes it.
    const struct { qint32 vendor; int answer; const char* warning; } cases[] = {
        {acme, Msg::No, kThree},
        {bolt, Msg::Yes, nullptr},
        {acme, Msg::Yes, kThree},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        // Answers are used up in the order of the prompts, so the OK for the warning must be
        // queued before the answer to the question.
        if (c.warning) messages.answer(Msg::OK);
        messages.answer(c.answer);
        EXPECT_EQ(VendorMaster::deleteVendor(ledger(), c.vendor, QStringLiteral("Entry")), c.answer == Msg::Yes);
        QStringList expected;
        if (c.warning) expected << QString::fromLatin1(c.warning);
        expected << QStringLiteral("Delete Vendor (Entry)");
        EXPECT_EQ(shownTexts(), expected);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Vendors")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 2) << "the invoices stay, as they were told";
    ledger().execute(QStringLiteral("DELETE FROM InvoicesBatch"));
    ledger().execute(QStringLiteral("DELETE FROM Invoices WHERE InvoiceNumber = 'A-2'"));
    const qint32 cedar = addVendor(QStringLiteral("Cedar"));
    // One invoice and no template are left, now under a new vendor, to reach the singular wording:
    // "1 open invoice. It stays".
    ledger().execute(QStringLiteral("UPDATE Invoices SET VendorNumber = ?"), {cedar});
    EXPECT_EQ(VendorMaster::invoicesLeftBehind(ledger(), cedar),
              QStringLiteral("This vendor has 1 open invoice. It stays on file with no vendor when the vendor is deleted: it "
                             "cannot be paid or saved again, only deleted from the invoice list."));
}

class InvoiceListing : public PayablesTest {};

// A heading number is looked up in a fixed list of ORDER BY texts, and a number outside it gives
// the default, so the number never becomes part of the SQL.
TEST_F(InvoiceListing, HeadingsOrderFromTheFixedTable)
{
    EXPECT_EQ(InvoiceList::sortOrder(6), QStringLiteral("i.Amount, v.VendorName"));
    EXPECT_EQ(InvoiceList::sortOrder(0), InvoiceList::sortOrder(1));
    EXPECT_EQ(InvoiceList::sortOrder(2), QStringLiteral("dp.Name, v.VendorName, i.InvoiceNumber"));
    EXPECT_EQ(InvoiceList::sortOrder(99), InvoiceList::sortOrder(1)) << "anything else is the default order";

    ASSERT_EQ(save(form(bolt, QStringLiteral("B-1"), QStringLiteral("5.00"))).status, InvoiceEntry::Result::Saved);
    ASSERT_EQ(save(form(acme, QStringLiteral("A-1"), QStringLiteral("9.00"))).status, InvoiceEntry::Result::Saved);
    const qint32 gone = addVendor(QStringLiteral("Gone"));
    ASSERT_EQ(save(form(gone, QStringLiteral("G-1"), QStringLiteral("7.00"))).status, InvoiceEntry::Result::Saved);
    // Deleted by plain SQL to leave an invoice without a vendor and without going through the
    // prompts of deleteVendor().
    ledger().execute(QStringLiteral("DELETE FROM Vendors WHERE VendorNumber = ?"), {gone});

    // The amounts 5.00, 7.00 and 9.00 fix the order as B-1, G-1, A-1, so index 1 is the invoice
    // whose vendor is gone.
    const auto byAmount = InvoiceList::rows(ledger(), InvoiceBook::invoices(), 6);
    ASSERT_EQ(byAmount.size(), 3u);
    EXPECT_EQ(byAmount[0].invoiceNumber, QStringLiteral("B-1"));
    EXPECT_EQ(byAmount[1].vendorName, QString()) << "an invoice of a deleted vendor still shows";
    EXPECT_EQ(byAmount[2].departmentName, QStringLiteral("Pier 9"));
    // By vendor the invoice with no name sorts first, which puts Acme second and the other vendor
    // third.
    EXPECT_EQ(InvoiceList::rows(ledger(), InvoiceBook::invoices(), 1)[1].vendorName, QStringLiteral("Acme Plumbing"));
}

TEST_F(InvoiceListing, DeleteTakesHistoryLinesAndMemoInOneTransaction)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("D-1"), QStringLiteral("100.00"));
    // The account gives the invoice its one distribution line; with the memo and the history row,
    // each of the four tables holds one row to delete.
    f.account = 400;
    f.memo = QStringLiteral("Memo");
    const InvoiceEntry::Result r = save(f);
    ledger().execute(QStringLiteral("INSERT INTO InvoiceHistory (InvoiceKey, VendorNumber, InvoiceNumber) VALUES (1, ?, 'D-1')"), {acme});
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions")), 1);

    messages.answer(Msg::No);
    EXPECT_FALSE(InvoiceList::deleteInvoice(ledger(), InvoiceBook::invoices(), r.invoiceKey));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 1);

    // Refusing the memo's delete makes the operation fail partway. The other three tables must
    // then still have their row, whichever of them was handled first.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse_delete"), QStringLiteral("BEFORE DELETE ON Memos"), QString(),
                              QStringLiteral("locked"));
    messages.answer(Msg::Yes);
    EXPECT_FALSE(InvoiceList::deleteInvoice(ledger(), InvoiceBook::invoices(), r.invoiceKey));
    for (const char* table : {"Invoices", "InvoiceDistributions", "Memos", "InvoiceHistory"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 1) << table << " rolled back";

    // The trigger is lifted by its name, so the same call on the same invoice can now succeed.
    testsupport::allowWrites(ledger(), QStringLiteral("refuse_delete"));
    messages.answer(Msg::Yes);
    EXPECT_TRUE(InvoiceList::deleteInvoice(ledger(), InvoiceBook::invoices(), r.invoiceKey));
    for (const char* table : {"Invoices", "InvoiceDistributions", "Memos", "InvoiceHistory"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

// Invoices and templates number their keys separately, so the same key can mean a row in either
// book. The book passed to each call has to choose the tables; key, vendor and number do not tell
// the rows apart.
TEST_F(InvoiceListing, EachBookListsAndDeletesOnlyItsOwnRows)
{
    // An invoice and a template with the same key, vendor and number.
    InvoiceEntry::Form f = form(acme, QStringLiteral("R-1"), QStringLiteral("100.00"));
    f.account = 400;
    const InvoiceBook invoices = InvoiceBook::invoices(), batch = InvoiceBook::batch(5, QStringLiteral("Rents"));
    InvoiceEntry::Context templates;
    templates.book = batch;
    const qint64 invoiceKey = save(f).invoiceKey;
    // Saves the same form into the batch book and makes sure the keys really coincide; otherwise
    // the delete below would prove nothing.
    ASSERT_EQ(save(f, templates).invoiceKey, invoiceKey);
    ledger().execute(QStringLiteral("INSERT INTO InvoiceHistory (InvoiceKey, VendorNumber, InvoiceNumber) VALUES (9, ?, 'R-1')"), {acme});
    // Listing and deleting must follow the book they are given, whatever this global says.
    setInvoiceMode(false);    // what another window leaves the shared mode in
    ASSERT_EQ(InvoiceList::rows(ledger(), batch, 1).size(), 1u);
    EXPECT_TRUE(InvoiceList::rows(ledger(), InvoiceBook::batch(6, QString()), 1).empty()) << "another batch's templates";

    messages.answer(Msg::Yes);
    ASSERT_TRUE(InvoiceList::deleteInvoice(ledger(), batch, invoiceKey));
    for (const char* table : {"InvoicesBatch", "InvBatchDistributions"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    for (const char* table : {"Invoices", "InvoiceDistributions", "InvoiceHistory"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 1)
            << table << ": a template's delete leaves the invoices and their history";
    EXPECT_EQ(InvoiceList::rows(ledger(), invoices, 1).size(), 1u);
}

class VendorListReport : public PayablesTest {
protected:
    // Capture and target are set before printing, since the report writes into r while
    // print_report() runs; the collected lines are read afterwards.
    QStringList run(qint16 target = clsReport::PreviewTarget)
    {
        auto list = makeReportObject<clsVendorList>();
        clsReport r;
        r.captureText(true);
        r.setTarget(target);
        list->print_report(r);
        return r.capturedText();
    }
};

// The three vendors cover the flag combinations: acme has both Payroll and Corporation, bolt only
// Corporation, Alder only Payroll. The spaces around Seattle and the blank Name2 of bolt test how
// padded and empty fields are printed.
TEST_F(VendorListReport, LinesOfEveryVendorByName)
{
    ledger().execute(QStringLiteral("UPDATE Vendors SET Name2 = 'Attn: Accounts', Street = '12 Harbor Way', City = ' Seattle ', "
                                    "State = 'WA', Zip = '98101', Telephone = '206-555-0100', Fax = '206-555-0101', "
                                    "Email = 'billing@acme.example', FederalID = '91-1234567', StateID = 'WA-77', "
                                    "Payroll = -1, Corporation = -1 WHERE VendorNumber = ?"),
                     {acme});
    ledger().execute(QStringLiteral("UPDATE Vendors SET Name2 = '   ', Corporation = -1 WHERE VendorNumber = ?"), {bolt});
    addVendor(QStringLiteral("Alder Payroll Services"));
    ledger().execute(QStringLiteral("UPDATE Vendors SET Payroll = -1 WHERE substr(VendorName, 1, 5) = 'Alder'"));
    testsupport::expectLines(run(), QStringLiteral("payables/tests/expected/vendorlist.txt"));
}

TEST_F(VendorListReport, EmptyTableGivesTheHeadingOnly)
{
    ledger().execute(QStringLiteral("DELETE FROM Vendors"));
    const QStringList lines = run();
    // The heading alone takes seven lines; the date in it is the test clock's day.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], QStringLiteral("     Vendor List"));
    EXPECT_EQ(lines[2], QStringLiteral("     3/15/2026     page 1"));
}

TEST_F(VendorListReport, NewPageWhenTheCountPassesThePageSize)
{
    // Twelve more vendors make 14 with the fixture's two, enough for a second page but not a
    // third. The numbers are padded to two digits, "Vendor 00" to "Vendor 11", so the order by
    // name is also the order of creation.
    for (int i = 0; i < 12; ++i) addVendor(QStringLiteral("Vendor %1").arg(i, 2, 10, QLatin1Char('0')));
    const QStringList lines = run();
    EXPECT_TRUE(lines.contains(QStringLiteral("     3/15/2026     page 2")));
    EXPECT_FALSE(lines.contains(QStringLiteral("     3/15/2026     page 3")));
}

}  // namespace
