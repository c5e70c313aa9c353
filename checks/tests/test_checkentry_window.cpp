// The check entry window driven as the user drives it: a posted check opened by its key, an
// allocation's amount typed over, SAVE, and the check, its ledger rows and balances after.
#include "CheckFixture.h"
#include "checks/forms/CheckEntryWindow.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CheckEntryWindow : public CheckTest {
protected:
    void SetUp() override
    {
        CheckTest::SetUp();
        postedCheck();
        window.resize(980, 560);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.showCheck(QStringLiteral("000123(*001/0010*)")));
        messages.shown.clear();
    }
    SpreadGrid& grid() { return *window.grdCheck; }
    void typeInCell(int row, int col, const QString& keys)
    {
        grid().setFocus();
        grid().setActiveCell(row, col);
        QTest::keyClick(&grid(), Qt::Key_F2);
        auto* edit = grid().viewport()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, keys);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    CheckRegister window;
};

TEST_F(CheckEntryWindow, ShowsTheCheckInItsFormattedFieldsWithTheAmountsInView)
{
    EXPECT_EQ(window.txtCheck->Text(), QStringLiteral("123"));
    EXPECT_EQ(window.txtTotal->Text().trimmed(), QStringLiteral("150.00"));
    EXPECT_EQ(grid().text(2, CheckRegister::DepartmentCol), QStringLiteral("Building B"));
    // The whole Amount column lies inside the grid's view.
    const QRect amount = grid().visualRect(grid().model()->index(0, CheckRegister::AmountCol - 1));
    EXPECT_LE(amount.right(), grid().viewport()->width());
    EXPECT_GT(amount.width(), 60);
}

TEST_F(CheckEntryWindow, ChangedAllocationAmountIsSavedIntoTheCheckTheLedgerAndBalances)
{
    // Entering a department cell refills its list from the row's company and keeps the choice.
    grid().setFocus();
    grid().setActiveCell(2, CheckRegister::CompanyCol);
    grid().setActiveCell(2, CheckRegister::DepartmentCol);
    EXPECT_EQ(grid().listItems(2, CheckRegister::DepartmentCol).size(), 1);
    EXPECT_EQ(grid().key(2, CheckRegister::DepartmentCol).toLongLong(), 20);

    typeInCell(1, CheckRegister::AmountCol, QStringLiteral("120"));
    EXPECT_EQ(window.txtTotal->Text().trimmed(), QStringLiteral("170.00"));
    messages.answer(Msg::Yes);            // "Check net amount has changed.  Do you still want to save?"
    window.Cmd[0]->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Check net amount has changed.  Do you still want to save?")});
    EXPECT_EQ(window.result(), QDialog::Accepted);

    QStringList amounts;
    for (db::Query q(ledger(), QStringLiteral("SELECT Amount FROM ApChecks WHERE CheckNumber = 123 ORDER BY Sequence")); q.next();)
        amounts << Vb::Format(q.currency(QStringLiteral("Amount")), QStringLiteral("0.00"));
    EXPECT_EQ(amounts, (QStringList{"170.00", "120.00", "50.00"}));
    EXPECT_EQ(ledgerSum(1, 10, 2), Currency::parse(QStringLiteral("120")));
    EXPECT_EQ(ledgerSum(1, 10, kCash), Currency::parse(QStringLiteral("-170")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE AccountNumber = ?"), {kCash}), 1);
    EXPECT_EQ(march(1, 10, 2), Currency::parse(QStringLiteral("120")));
    EXPECT_EQ(march(1, 10, kCash), Currency::parse(QStringLiteral("-170")));
    expectBalancesMatchLedger();
}

// A check of more rows than a screenful: every row is in the grid, SAVE with nothing changed
// writes the check back as it was, and reaching the last row makes room for more.
TEST_F(CheckEntryWindow, EveryRowOfALongCheckIsShownAndSavedBack)
{
    longCheck();
    const auto rows = [this] {
        QStringList list;
        for (db::Query q(ledger(), QStringLiteral("SELECT Sequence, \"Vendor/Account\", Amount FROM ApChecks "
                                                 "WHERE CheckNumber = 300 ORDER BY Sequence")); q.next();)
            list << QStringLiteral("%1 %2 %3").arg(q.integer(0)).arg(q.integer(1)).arg(Vb::Format(q.currency(2), QStringLiteral("0.00")));
        return list;
    };
    const QStringList before = rows();
    ASSERT_TRUE(window.showCheck(QStringLiteral("000300(*001/0010*)")));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_GE(grid().maxRows(), 23 + CheckRegister::SpareRows);
    EXPECT_EQ(Currency::tryParse(grid().value(23, CheckRegister::AmountCol)), Currency::parse(QStringLiteral("12")));
    EXPECT_EQ(window.txtTotal->Text().trimmed(), QStringLiteral("276.00"));

    const int rowsBefore = grid().maxRows();
    grid().setActiveCell(rowsBefore, CheckRegister::CompanyCol);
    EXPECT_GT(grid().maxRows(), rowsBefore);
    EXPECT_EQ(grid().listItems(grid().maxRows(), CheckRegister::CompanyCol).size(), 2);

    window.Cmd[0]->click();
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE CheckNumber = 300")), 24);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT SUM(Amount) FROM Transactions WHERE CheckNumber = 300")).toLongLong(), 0);
    expectBalancesMatchLedger();
}

}  // namespace
