// The payables windows as a user meets them: grids that hold every stored line, the vendor
// detail beside its list, the invoice window's template date and memo, and how the invoice
// list opens and closes.
#include "PayablesFixture.h"
#include "payables/InvoiceLookups.h"
#include "payables/VendorMaster.h"
#include "payables/forms/Invoice.h"
#include "payables/forms/InvoiceDistributions.h"
#include "payables/forms/Invoices.h"
#include "payables/forms/InvoicesBatch.h"
#include "payables/forms/VendorCategories.h"
#include "payables/forms/VendorDetail.h"
#include "payables/forms/Vendors.h"
#include "platform/testsupport/WindowSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/MultiColumnList.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableWidget>

using namespace TavrelGlobal;

namespace {

// Fixture for the grid and window tests. It stores accounts 400 to 439 so that long invoices can
// spread over many different accounts.
class PayablesWindows : public PayablesTest {
protected:
    void SetUp() override
    {
        PayablesTest::SetUp();
        for (int account = 400; account < 440; ++account)
            ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description) VALUES (?, ?)"),
                             {account, QStringLiteral("Expense %1").arg(account)});
    }
    // An invoice of Harbor Rentals / Pier 9 with one line per amount, summing to its amount.
    qint64 invoiceWithLines(int lines)
    {
        ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Amount, Company, Department, "
                                        "AllocationFlag) VALUES (?, 'L-1', ?, 1, 10, -1)"),
                         {acme, QVariant::fromValue(Currency::fromUnits(lines * (lines + 1) / 2))});
        // Read before the lines go in, because each of their inserts would replace the last id.
        const qint64 key = ledger().lastInsertId();
        for (int i = 1; i <= lines; ++i)
            ledger().execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, "
                                            "Amount, Journal) VALUES (?, 1, 10, ?, ?, 'Ops')"),
                             {key, 400 + i % 40, QVariant::fromValue(Currency::fromUnits(i))});
        return key;
    }
    // Turns lines into text so that two sets can be compared as string lists and a failure prints
    // readable values. The journal is not part of the text, so these comparisons do not cover it.
    static QStringList describe(const std::vector<DistributionEntry::Line>& lines)
    {
        QStringList out;
        for (const DistributionEntry::Line& l : lines)
            out << QStringLiteral("%1/%2 %3 %4").arg(l.company).arg(l.department).arg(l.account).arg(l.amount.toString());
        return out;
    }
    // Reads from the ledger on every call, so a later call shows what is stored then.
    std::vector<DistributionEntry::Line> lines(qint64 key)
    {
        return DistributionEntry::readLines(ledger(), InvoiceBook::invoices(), key);
    }
    QStringList storedLines(qint64 key) { return describe(lines(key)); }
    DistributionEntry::Invoice invoice(qint64 key)
    {
        return DistributionEntry::readInvoice(ledger(), InvoiceBook::invoices(), key);
    }
};

TEST_F(PayablesWindows, VendorDefaultLinesAreAllLoadedAndSavedUnchanged)
{
    // Line i gets account 400 + i and amount i, so every line is distinct and a lost or swapped
    // one shows up.
    for (int i = 1; i <= 35; ++i) addDefaultLine(acme, 1, 10, 400 + i, QByteArray::number(i).constData());
    const auto before = VendorMaster::readCategories(ledger(), acme);
    VendorCategories w(nullptr, acme);
    EXPECT_GT(w.grdCategories->maxRows(), 35) << "every line, and room to add";
    // Grid rows count from 1, so row 35 is the last stored line and holds account 435.
    EXPECT_EQ(w.grdCategories->key(35, VendorCategories::AccountCol).toLongLong(), 435);
    w.save();
    const auto after = VendorMaster::readCategories(ledger(), acme);
    // The sizes must match before the loop, which indexes both vectors with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].account, before[i].account) << i;
        EXPECT_EQ(after[i].amount, before[i].amount) << i;
    }
}

TEST_F(PayablesWindows, InvoiceDistributionsHoldEveryLineAndGrowWhileTyping)
{
    const qint64 key = invoiceWithLines(25);
    const QStringList stored = storedLines(key);
    InvoiceDistributions w(nullptr, invoice(key), lines(key), QStringLiteral("Acme Plumbing"), QStringLiteral("L-1"),
                           QStringLiteral("03/15/2026"));
    EXPECT_EQ(w.txtTotal->Text().trimmed(), QStringLiteral("325.00"));
    w.Cmd_Click(0);
    // The streamed text is evaluated only when the check fails, that is when there is a message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    EXPECT_EQ(describe(w.chosenLines()), stored) << "saved unchanged";

    // Entering the last row makes room for more.
    const int rows = w.grdDist->maxRows();
    // Starting from row 1 makes the next call a real move into the last row, which is what
    // triggers the growth. The active cell must stay on that row when the new ones are added.
    w.grdDist->setActiveCell(1, InvoiceDistributions::CompanyCol);
    w.grdDist->setActiveCell(rows, InvoiceDistributions::CompanyCol);
    EXPECT_GT(w.grdDist->maxRows(), rows);
    EXPECT_EQ(w.grdDist->activeRow(), rows);
}

TEST_F(PayablesWindows, DistributionHeaderShowsTheInvoiceUnderItsCaptions)
{
    const qint64 key = invoiceWithLines(1);
    InvoiceDistributions w(nullptr, invoice(key), lines(key), QStringLiteral("Acme Plumbing"), QStringLiteral("L-1"),
                           QStringLiteral("03/15/2026"));
    QStringList captions;
    // The captions have no members to ask for, so all label texts in the window are gathered and
    // searched.
    for (const QLabel* l : w.findChildren<QLabel*>()) captions << l->text();
    for (const char* caption : {"Invoice Number:", "Date:", "Amount:", "TOTAL:"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(caption))) << caption;
    EXPECT_EQ(w.txtVendor->Text(), QStringLiteral("Acme Plumbing"));
    EXPECT_EQ(w.txtInvoiceNumber->Text(), QStringLiteral("L-1"));
    EXPECT_EQ(w.txtDate->Text(), QStringLiteral("03/15/2026"));
    EXPECT_EQ(w.txtAmount->Text().trimmed(), QStringLiteral("1.00"));
    for (const Tessary* f : {w.txtVendor, w.txtInvoiceNumber, w.txtDate, w.txtAmount}) EXPECT_FALSE(f->isEnabled());
}

TEST_F(PayablesWindows, VendorDetailIsNotModalAndSavesTheVendorItWasOpenedOn)
{
    Vendors list;
    list.show();
    // Puts the list on the vendor, opens its detail and returns the newest one. Children are kept
    // in the order they were added, so the last found is the window just opened.
    auto detailFor = [&](qint32 vendor) {
        for (int r = 0; r < list.lstVendors->rowCount(); ++r)
            if (list.lstVendors->key(r).toLongLong() == vendor) list.lstVendors->setCurrentRow(r);
        list.Cmd_Click(0);
        return list.findChildren<VendorDetail*>().last();
    };
    VendorDetail* first = detailFor(acme);
    EXPECT_EQ(first->windowModality(), Qt::NonModal);
    VendorDetail* second = detailFor(bolt);
    ASSERT_NE(first, second);
    // By now the list stands on the second vendor. Saving the first detail must still write to the
    // vendor it was opened on, and the second vendor's name must stay as it was.
    first->field(QStringLiteral("VendorName"))->letText(QStringLiteral("Acme Plumbing & Heating"));
    press(first, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT VendorName FROM Vendors WHERE VendorNumber = ?"), {acme}).toString(),
              QStringLiteral("Acme Plumbing & Heating"));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT VendorName FROM Vendors WHERE VendorNumber = ?"), {bolt}).toString(),
              QStringLiteral("Bolt Electric"));
}

TEST_F(PayablesWindows, TemplateLastPaidDateShowsOnlyWhenThereIsOne)
{
    ledger().execute(QStringLiteral("INSERT INTO BatchControl (Name) VALUES ('Utilities')"));
    const InvoiceBook batch = InvoiceBook::batch(qint32(ledger().lastInsertId()), QStringLiteral("Utilities"));
    {
        Invoice entry(batch);
        // The window is never shown here, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the field would appear if the window were shown.
        EXPECT_FALSE(entry.dtVendors[0]->isVisibleTo(&entry)) << "batch ENTRY";
        EXPECT_FALSE(entry.lblLastPaid->isVisibleTo(&entry));
        EXPECT_TRUE(entry.dtVendors[0]->Text().trimmed().isEmpty()) << "nothing paid yet";
    }
    const struct { const char* date; bool shown; } cases[] = {{"", false}, {"02/01/2026", true}};
    for (const auto& c : cases) {
        // The date becomes part of the number, so the two templates of this vendor do not share
        // one.
        InvoiceEntry::Form f = form(acme, QStringLiteral("Water %1").arg(QLatin1String(c.date)), QStringLiteral("40.00"));
        f.date = QString::fromLatin1(c.date);
        InvoiceEntry::Context ctx;
        ctx.book = batch;
        const InvoiceEntry::Result saved = save(f, ctx);
        ASSERT_EQ(GetInvoice(batch, 0, QString(), qint32(saved.invoiceKey)), 1);
        // Set on each pass, because building an Invoice window clears it.
        gEditInvoice = true;
        Invoice edit(batch);
        EXPECT_EQ(edit.dtVendors[0]->isVisibleTo(&edit), c.shown) << c.date;
        EXPECT_EQ(edit.lblLastPaid->isVisibleTo(&edit), c.shown) << c.date;
    }
}

TEST_F(PayablesWindows, LeavingTheCompanyDepartmentOrCheckGroupListReloadsTheMemo)
{
    // The keys match what is chosen below: company 1, department 10, and 0 for the check group
    // that is left unpicked and for the batch of an ordinary invoice.
    ledger().execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, BatchNumber, "
                                    "Memo) VALUES (?, 1, 10, 0, 0, 'Stored memo')"),
                     {acme});
    Invoice w(InvoiceBook::invoices());
    w.show();
    w.activateWindow();
    // Moving the focus only sends the focus events this test relies on while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.lstVendors->selectKey(qint64(acme));
    w.vendorChosen();
    w.lstCompanies->selectKey(qint64(1));
    w.companyChosen();
    w.lstDepartments->selectKey(qint64(10));
    for (QWidget* list : {static_cast<QWidget*>(w.lstCompanies), static_cast<QWidget*>(w.lstDepartments),
                          static_cast<QWidget*>(w.lstChkGrp)}) {
        list->setFocus();
        QApplication::processEvents();
        // The memo is overwritten while the list has the focus, and then the focus moves to the
        // amount. Every pass begins with the wrong text, so finding the stored memo again can only
        // come from leaving this particular list.
        w.txtMemo->setText(QStringLiteral("typed over"));
        w.txtInvoice[0]->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(w.txtMemo->text(), QStringLiteral("Stored memo")) << list->objectName().toStdString();
    }
}

TEST_F(PayablesWindows, AReadErrorOfTheNumberListIsTitledWithTheProcedure)
{
    // The window is built while the table still exists. The single message counted below therefore
    // comes from vendorChosen() and not from opening.
    Invoice w(InvoiceBook::invoices());
    ledger().execute(QStringLiteral("DROP TABLE Invoices"));
    w.lstVendors->selectKey(qint64(acme));
    w.vendorChosen();
    ASSERT_EQ(messages.shown.size(), 1u);
    // Only the beginning is compared, because the rest is the database's own error text.
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Error while reading Invoices table: ")));
    EXPECT_EQ(messages.shown[0].flags, Msg::Critical);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Invoice_lstVendors_Click"));
}

TEST_F(PayablesWindows, InvoiceListOpensAloneAndClosesWhenItCannotOpen)
{
    QMdiArea area;
    area.show();
    // Both windows in the area are created on the heap because their subwindows take ownership of
    // them. This one also deletes itself when closed, which the invoice list is expected to bring
    // about.
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    area.addSubWindow(other)->show();
    auto* list = new Invoices(InvoiceBook::invoices());
    area.addSubWindow(list)->show();
    settle();
    ASSERT_EQ(area.subWindowList().size(), 1) << "every other window closes";
    EXPECT_EQ(area.subWindowList().front()->widget(), list);

    ledger().execute(QStringLiteral("DROP TABLE Invoices"));
    // With its table gone the list cannot be read. It is shown all the same, and must then report
    // the error and close without help from the test.
    Invoices failed(InvoiceBook::invoices());
    failed.show();
    settle();
    EXPECT_FALSE(failed.isVisible());
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("Invoices"));
    EXPECT_EQ(messages.shown.back().flags, Msg::OKOnly);
}

TEST_F(PayablesWindows, ClosingTheBatchInvoiceListShowsTheBatchWindowAgain)
{
    {
        // The block closes and destroys the list before anything is checked, so the batch window
        // has to come up without depending on the list still being there.
        Invoices list(InvoiceBook::batch(1, QStringLiteral("Utilities")));
        list.show();
        list.close();
    }
    settle();
    InvoicesBatch* batches = InvoicesBatch::instance();
    ASSERT_NE(batches, nullptr);
    EXPECT_TRUE(batches->isVisible());
    // Closed and settled so that instance() is null again. Otherwise the second half would find
    // this window and blame the ordinary list for it.
    batches->close();
    settle();

    {
        Invoices list(InvoiceBook::invoices());
        list.show();
        list.close();
    }
    settle();
    EXPECT_EQ(InvoicesBatch::instance(), nullptr) << "not from the ordinary list";
}

}  // namespace

namespace {

// The columns of a view that lie wholly inside its viewport, and those that do not.
QStringList columnsOutOfView(const QTableView& view)
{
    QStringList out;
    const QHeaderView* h = view.horizontalHeader();
    // Hidden columns are passed over. The right edge decides: a column starting at 300 and 120
    // wide ends at 420, so in a viewport of 400 its heading is reported.
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c) && h->sectionViewportPosition(c) + h->sectionSize(c) > view.viewport()->width())
            out << view.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

}  // namespace

// Windows open wide enough for what they hold: long names in full, every column in view, the
// invoice's key hidden, and the size the clerk left a window at comes back next time.
TEST_F(PayablesWindows, WindowsOpenWithRoomForWhatTheyHold)
{
    // Long enough to be cut at the designed sizes, short enough for the test screen's 800 pixels.
    const QString company = QStringLiteral("Harborview Property Management");
    const QString vendor = QStringLiteral("Acme Plumbing and Heating Services");
    // The long names are stored before any window is built, so that the widths are worked out from
    // them on opening.
    ledger().execute(QStringLiteral("UPDATE Company SET Name = ? WHERE CompanyNumber = 1"), {company});
    ledger().execute(QStringLiteral("UPDATE Vendors SET VendorName = ? WHERE VendorNumber = ?"), {vendor, acme});
    ledger().execute(QStringLiteral("UPDATE Department SET Name = 'Pier Nine Apartments' WHERE \"Department Number\" = 10"));
    addDefaultLine(acme, 1, 10, 401, "1234567.89");
    invoiceWithLines(2);

    {
        VendorCategories w(nullptr, acme);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(columnsOutOfView(*w.grdCategories), QStringList());
        EXPECT_GE(w.grdCategories->columnWidth(0), w.grdCategories->fontMetrics().horizontalAdvance(company));
        // Width and height change by different amounts and in opposite directions, so the restored
        // size cannot be mistaken for the opening size or for one with only one side remembered.
        w.resize(w.width() - 20, w.height() + 30);
        const QSize left = w.size();
        w.close();
        // The size is compared before this window is shown, so it must be restored during
        // construction.
        VendorCategories again(nullptr, acme);
        EXPECT_EQ(again.size(), left) << "the size it was left at";
    }
    {
        QMdiArea area;
        area.resize(1400, 800);
        area.show();
        auto* list = new Invoices(InvoiceBook::invoices());
        area.addSubWindow(list)->show();
        settle();
        EXPECT_TRUE(list->ListGrid->isColumnHidden(0)) << "the invoice key is the program's";
        // The test screen is 800 pixels wide: the last columns may need the scroll bar there.
        EXPECT_FALSE(columnsOutOfView(*list->ListGrid).contains(QStringLiteral("Department")));
        const QFontMetrics fm = list->ListGrid->fontMetrics();
        // Starts at 1 because column 0 is the hidden key. Each remaining column is measured
        // against its text in the first row.
        for (int c = 1; c < list->ListGrid->columnCount(); ++c)
            EXPECT_GE(list->ListGrid->columnWidth(c), fm.horizontalAdvance(list->ListGrid->item(0, c)->text()))
                << list->ListGrid->item(0, c)->text().toStdString();
    }
    // A field shows its text whole when the room inside its frame is at least as wide as the text
    // in the field's own font.
    const auto shownWhole = [](const Tessary* f) {
        return f->contentsRect().width() >= f->fontMetrics().horizontalAdvance(f->Text());
    };
    {
        const QString street = QStringLiteral("12345 North Industrial Parkway Building C Suite 40");
        ledger().execute(QStringLiteral("UPDATE Vendors SET Street = ? WHERE VendorNumber = ?"), {street, acme});
        Vendors list;
        list.show();
        list.lstVendors->selectKey(qint64(acme));
        list.Cmd_Click(0);
        VendorDetail* detail = list.findChildren<VendorDetail*>().last();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(detail));
        for (const char* tag : {"VendorName", "Street"})
            EXPECT_TRUE(shownWhole(detail->field(QString::fromLatin1(tag)))) << tag;
    }
    {
        // The key returned by invoiceWithLines(2) was not kept, so the highest one in the table is
        // used. No invoice has been added since.
        const qint64 key = ledger().scalar(QStringLiteral("SELECT MAX(InvoiceKey) FROM Invoices")).toLongLong();
        // The header shows the vendor name it is handed, so the long name is passed in directly.
        InvoiceDistributions w(nullptr, invoice(key), lines(key), vendor, QStringLiteral("L-1"), QStringLiteral("03/15/2026"));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(shownWhole(w.txtVendor)) << "the vendor above the lines";
    }
    {
        Invoice w(InvoiceBook::invoices());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The amounts are empty in a new window, so room is measured for a long negative figure
        // and not for the present contents.
        for (Tessary* amount : w.txtInvoice)
            EXPECT_GE(amount->contentsRect().width(), amount->fontMetrics().horizontalAdvance(QStringLiteral("-9999999.99")))
                << amount->objectName().toStdString();
    }
}
