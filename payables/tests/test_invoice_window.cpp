// The "Invoice" window: a failed save keeps the window and what was typed; a good one closes
// and its invoice, lines and memo are found again when the window opens on it. The "Invoices"
// lists: two open at once on the two books each work on their own.
#include "PayablesFixture.h"
#include "payables/InvoiceLookups.h"
#include "payables/forms/Invoice.h"
#include "payables/forms/Invoices.h"
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include "platform/testsupport/WindowSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QLineEdit>

using namespace TavrelGlobal;

namespace {

// Fixture for the window tests. It adds one typing helper to PayablesTest and leaves saving,
// showing and checking to each test.
class InvoiceWindow : public PayablesTest {
protected:
    // Fills a blank window in the order a clerk would. Selecting a key is followed by an explicit
    // vendorChosen() or companyChosen(), and the department is picked only once the company has
    // been handled. The memo is typed after vendor, company and department, because it belongs to
    // that choice and can be reloaded with it.
    void type(Invoice& w, const QString& number)
    {
        w.lstVendors->selectKey(qint64(acme));
        w.vendorChosen();
        w.lstInvoices->setCurrentText(number);
        w.txtInvoice[0]->letText(QStringLiteral("250.00"));
        w.lstCompanies->selectKey(qint64(1));
        w.companyChosen();
        w.lstDepartments->selectKey(qint64(10));
        w.txtMemo->setText(QStringLiteral("March repairs"));
        w.lstAccounts->selectKey(qint64(400));
    }
};

TEST_F(InvoiceWindow, AFailedSaveKeepsTheWindowAndWhatWasTyped)
{
    ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description) VALUES (400, 'Repairs')"));
    // Only the line table refuses the insert; the Invoices table still accepts its row. That makes
    // the later count of 0 meaningful: no invoice may be left behind without its lines.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse_lines"), QStringLiteral("BEFORE INSERT ON InvoiceDistributions"),
                              QString(), QStringLiteral("disk full"));
    // Cleared first so that the last check of the test can tell whether saving set it.
    gReportStop = false;
    Invoice w(InvoiceBook::invoices());
    w.show();
    type(w, QStringLiteral("A-1001"));
    w.Cmd_Click(1);
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.lstInvoices->currentText(), QStringLiteral("A-1001"));
    EXPECT_EQ(w.txtInvoice[0]->Text(), QStringLiteral("250.00"));
    EXPECT_EQ(w.txtMemo->text(), QStringLiteral("March repairs"));
    EXPECT_FALSE(messages.shown.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);

    testsupport::allowWrites(ledger(), QStringLiteral("refuse_lines"));
    // The same window is saved again with nothing retyped, so the failed attempt must have left
    // both the fields and the window's own state fit for a second try.
    w.Cmd_Click(1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE AllocationFlag <> 0")), 1);
    // This is a position in the list, not a key: company key 1 was chosen and index 0 is expected.
    EXPECT_EQ(gLastCompanyIndex, 0) << "the next blank invoice keeps the company";
    EXPECT_GE(w.lstInvoices->findText(QStringLiteral("A-1001")), 0) << "the new number joins the number list";
    EXPECT_EQ(w.lstInvoices->currentText(), QStringLiteral("A-1001"));
    EXPECT_FALSE(gReportStop) << "an invoice entered from the menu leaves an open report's dialog loop alone";
}

TEST_F(InvoiceWindow, OpensOnAStoredInvoiceWithItsMemoAndLine)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("A-7"), QStringLiteral("80.00"));
    f.memo = QStringLiteral("Keys at the desk");
    f.account = 400;
    const InvoiceEntry::Result saved = save(f);
    // GetInvoice must find the stored invoice, and gEditInvoice must be set, before the window is
    // built, because the constructor takes what it opens on from this shared state. A result other
    // than 1 would make the checks below pointless, hence the ASSERT.
    ASSERT_EQ(GetInvoice(0, QString(), qint32(saved.invoiceKey)), 1);
    gEditInvoice = true;
    Invoice w(InvoiceBook::invoices());
    // The constructor uses the flag up. Left set, it would still be true when the next window is
    // built.
    EXPECT_FALSE(gEditInvoice);
    EXPECT_TRUE(w.loaded());
    EXPECT_EQ(w.lstInvoices->currentText(), QStringLiteral("A-7"));
    EXPECT_EQ(w.txtInvoice[0]->Text(), QStringLiteral("80.00"));
    EXPECT_EQ(w.txtMemo->text(), QStringLiteral("Keys at the desk"));
    EXPECT_EQ(w.lstDepartments->currentKey().toLongLong(), 10);
    // One invoice was saved in this test, so its key plus one matches no row and editInvoice has
    // to report false.
    EXPECT_FALSE(Invoice::editInvoice(nullptr, InvoiceBook::invoices(), saved.invoiceKey + 1, QStringLiteral("Report"))) << "a key that is gone";
}

TEST_F(InvoiceWindow, SavingAnInvoiceWhoseVendorWasDeletedSaysSo)
{
    InvoiceEntry::Form f = form(bolt, QStringLiteral("B-9"), QStringLiteral("40.00"));
    f.account = 400;
    const InvoiceEntry::Result saved = save(f);
    // The vendor goes after the invoice is stored. The invoice can still be loaded, as the next
    // line asserts, and only the save is turned down.
    ledger().execute(QStringLiteral("DELETE FROM Vendors WHERE VendorNumber = ?"), {bolt});
    ASSERT_EQ(GetInvoice(InvoiceBook::invoices(), 0, QString(), qint32(saved.invoiceKey)), 1);
    gEditInvoice = true;
    Invoice w(InvoiceBook::invoices());
    w.show();
    w.Cmd_Click(1);
    EXPECT_NE(w.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("Vendor# %1 is no longer on file: this invoice cannot be saved. Delete it from the invoice list, "
                       "or enter it again for another vendor.").arg(bolt));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM Invoices")), cur("40.00"));
}

TEST_F(InvoiceWindow, TwoListsOpenOnTheTwoBooksDeleteOnlyInTheirOwn)
{
    // A template of batch 3 and an invoice that share key, vendor and number, with lines and history.
    InvoiceEntry::Form f = form(acme, QStringLiteral("R-1"), QStringLiteral("75.00"));
    f.account = 400;
    const InvoiceBook batch = InvoiceBook::batch(3, QStringLiteral("Monthly rents"));
    InvoiceEntry::Context templates;
    templates.book = batch;
    // Keys are numbered separately in each book, so the first row of both gets the same key. The
    // test depends on that clash: a delete aimed at the wrong book would hit a real row instead of
    // missing.
    ASSERT_EQ(save(f, templates).invoiceKey, save(f).invoiceKey);
    // The history row has the vendor and number of both records. It must survive deleting the
    // template and disappear with the invoice.
    ledger().execute(QStringLiteral("INSERT INTO InvoiceHistory (InvoiceKey, VendorNumber, InvoiceNumber) VALUES (8, ?, 'R-1')"), {acme});

    Invoices batchList(batch);
    Invoices invoiceList(InvoiceBook::invoices());   // opened second: the shared mode is now the invoices'
    EXPECT_EQ(batchList.windowTitle(), QStringLiteral("Batch Invoices - Monthly rents"));
    // Reading again after the other list has opened shows that this list goes by its own book and
    // not by the mode set last.
    batchList.GetInvoices();
    ASSERT_EQ(batchList.ListGrid->rowCount(), 1);
    ASSERT_EQ(invoiceList.ListGrid->rowCount(), 1);

    // EDIT in the batch list opens the template, not the invoice with the same key.
    batchList.ListGrid->selectRow(0);
    QString opened;
    // Queued before the click because EDIT runs a modal dialog and does not return until it
    // closes. The timer fires inside that dialog's loop, notes title and amount, and closes it
    // with Cmd_Click(2). If no Invoice is the modal window, the string stays empty and the check
    // below fails.
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<Invoice*>(QApplication::activeModalWidget())) {
            opened = w->windowTitle() + QLatin1Char('|') + w->txtInvoice[0]->Text();
            w->Cmd_Click(2);
        }
    });
    batchList.Cmd_Click(0);
    EXPECT_EQ(opened, QStringLiteral("Batch Invoice EDIT|75.00"));

    batchList.ListGrid->setCurrentCell(0, 1);
    // The answer has to be waiting before the click, since the question is asked while Cmd_Click
    // runs.
    messages.answer(Msg::Yes);
    batchList.Cmd_Click(2);
    EXPECT_EQ(batchList.ListGrid->rowCount(), 0);
    for (const char* table : {"InvoicesBatch", "InvBatchDistributions"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    // These rows share key, vendor or number with the deleted template, so a count of 1 shows the
    // delete kept to the batch tables.
    for (const char* table : {"Invoices", "InvoiceDistributions", "InvoiceHistory"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 1) << table << " left alone";

    invoiceList.GetInvoices();
    invoiceList.ListGrid->setCurrentCell(0, 1);
    messages.answer(Msg::Yes);
    invoiceList.Cmd_Click(2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceHistory")), 0);
}

}  // namespace

namespace {

// The named control that holds the focus (a list's editor counts as the list).
QString focusName(QWidget* window)
{
    // Focus may sit on an unnamed inner widget or on one of Qt's own "qt_" parts, so the search
    // climbs through the parents to the first name given by the program. It stops at the window
    // and yields an empty string if nothing on the way has a name or nothing has the focus.
    for (QWidget* w = QApplication::focusWidget(); w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w->objectName();
    return QString();
}

// Returns steps + 1 names, the starting control included. Each Tab goes to whatever holds the
// focus at that moment, and events are processed before the name is read so that the move has
// taken effect.
QStringList tabWalk(QWidget* window, QWidget* first, int steps)
{
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QStringList seen{focusName(window)};
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        seen << focusName(window);
    }
    return seen;
}

}  // namespace

// Tab follows the window from top to bottom and left to right and reaches every field and button.
TEST_F(InvoiceWindow, TabFollowsTheLayoutThroughEveryFieldAndButton)
{
    // The first name is repeated at the end to prove that Tab wraps round: 25 names, so 24 key
    // presses.
    const QStringList invoice = {
        "lstVendors", "lstInvoices", "dtVendors_0", "dtVendors_1", "txtInvoice_0", "txtInvoice_1", "txtInvoice_2",
        "lstCompanies", "lstDepartments", "lstChkGrp", "txtMemo", "lstAccounts", "chkSplit", "lstJournals", "cmdDist",
        "Option1_0", "txtInvoice_3", "dtVendors_2", "lstPayFlag", "txtInvoice_4", "txtInvoice_5", "Cmd_0", "Cmd_1",
        "Cmd_2", "lstVendors"};
    Invoice w(InvoiceBook::invoices());
    w.show();
    QApplication::setActiveWindow(&w);
    // Without an active window there is no focus widget to send the keys to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(tabWalk(&w, w.lstVendors, int(invoice.size()) - 1).join(u' '), invoice.join(u' '));
}
