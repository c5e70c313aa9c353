// The "Invoice" window: a failed save keeps the window and what was typed; a good one closes
// and its invoice, lines and memo are found again when the window opens on it.
#include "PayablesFixture.h"
#include "payables/forms/Invoice.h"
#include "platform/testsupport/WindowSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QLineEdit>

using namespace TavrelGlobal;

namespace {

class InvoiceWindow : public PayablesTest {
protected:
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
    ledger().execute(QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON InvoiceDistributions "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    Invoice w;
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

    ledger().execute(QStringLiteral("DROP TRIGGER refuse_lines"));
    w.Cmd_Click(1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE AllocationFlag <> 0")), 1);
    EXPECT_EQ(gLastCompanyIndex, 0) << "the next blank invoice keeps the company";
    EXPECT_GE(w.lstInvoices->findText(QStringLiteral("A-1001")), 0) << "the new number joins the number list";
    EXPECT_EQ(w.lstInvoices->currentText(), QStringLiteral("A-1001"));
}

TEST_F(InvoiceWindow, OpensOnAStoredInvoiceWithItsMemoAndLine)
{
    InvoiceEntry::Form f = form(acme, QStringLiteral("A-7"), QStringLiteral("80.00"));
    f.memo = QStringLiteral("Keys at the desk");
    f.account = 400;
    const InvoiceEntry::Result saved = save(f);
    ASSERT_EQ(GetInvoice(0, QString(), qint32(saved.invoiceKey)), 1);
    gEditInvoice = true;
    Invoice w;
    EXPECT_FALSE(gEditInvoice);
    EXPECT_TRUE(w.loaded());
    EXPECT_EQ(w.lstInvoices->currentText(), QStringLiteral("A-7"));
    EXPECT_EQ(w.txtInvoice[0]->Text(), QStringLiteral("80.00"));
    EXPECT_EQ(w.txtMemo->text(), QStringLiteral("Keys at the desk"));
    EXPECT_EQ(w.lstDepartments->currentKey().toLongLong(), 10);
    EXPECT_FALSE(Invoice::editInvoice(nullptr, saved.invoiceKey + 1, QStringLiteral("Report"))) << "a key that is gone";
}

}  // namespace
