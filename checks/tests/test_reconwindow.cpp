// The reconciliation window driven as the user drives it: the dates it refuses, retrieving the
// open items, ticking one, typing statement amounts, and ACCEPT naming the row it refuses.
#include "ReconFixture.h"
#include "checks/forms/BankRecGrid.h"
#include "checks/forms/CheckRecon.h"
#include "core/clsReport.h"
#include <QCoreApplication>
#include "platform/ui/DatePicker.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace BankRec;
namespace G = BankRecGrid;

namespace {

class ReconWindow : public ReconTest {
protected:
    void SetUp() override
    {
        ReconTest::SetUp();
        item(QDate(2026, 2, 1), "500", QStringLiteral("Rent Feb"));
        check(502, QDate(2026, 2, 10), acme, {"100"});
        window = std::make_unique<CheckRecon>();
        window->resize(900, 640);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->lstCompanies->setCurrentIndex(window->lstCompanies->findData(qint64(1)));
        window->lstDepartments->setCurrentIndex(window->lstDepartments->findData(qint64(10)));
        window->dtStatement->setDate(QDate(2026, 2, 28));
        window->dtClear->setDate(QDate(2026, 2, 15));
        messages.shown.clear();
    }
    void TearDown() override
    {
        window.reset();
        ReconTest::TearDown();
    }
    SpreadGrid& grid() { return *window->grdChecks; }
    // Types into a grid cell through its editor, as the user does, and leaves it with Tab.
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
    std::unique_ptr<CheckRecon> window;
};

TEST_F(ReconWindow, AStatementDateBeforeTheClearDateIsRefusedAndChangesNothing)
{
    window->dtClear->setDate(QDate(2026, 3, 5));
    const QString refusal = QStringLiteral("The statement date 02/28/2026 is before the clear date 03/05/2026.  Correct one of the dates.");
    window->cmdChecks->click();
    EXPECT_TRUE(window->rows().empty());
    EXPECT_EQ(shownTexts(), QStringList{refusal});

    // With items retrieved, "Clear ALL" ticks nothing and asks nothing.
    window->dtClear->setDate(QDate(2026, 2, 28));     // the same day is allowed
    window->cmdChecks->click();
    ASSERT_EQ(window->rows().size(), 2u);
    window->dtClear->setDate(QDate(2026, 3, 1));
    messages.shown.clear();
    window->cmdClear->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("The statement date 02/28/2026 is before the clear date 03/01/2026.  Correct one of the dates.")});
    for (const RecRow& r : window->rows()) EXPECT_FALSE(r.cleared) << r.type.toStdString();
}

TEST_F(ReconWindow, TickedItemWithAStatementDifferenceNeedsAnAccountBeforeAccept)
{
    window->cmdChecks->click();
    ASSERT_EQ(window->rows().size(), 2u);
    EXPECT_EQ(window->rows()[0].type, Deposit);
    EXPECT_EQ(window->rows()[1].type, QStringLiteral("502"));
    EXPECT_EQ(window->txtTotal[3]->text().trimmed(), QStringLiteral("500.00"));   // uncleared deposits
    EXPECT_EQ(window->txtTotal[5]->text().trimmed(), QStringLiteral("100.00"));   // uncleared checks

    const QModelIndex tick = grid().model()->index(0, G::Cleared - 1);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(tick).center());
    EXPECT_TRUE(window->rows()[0].cleared);
    EXPECT_EQ(window->txtTotal[0]->text().trimmed(), QStringLiteral("500.00"));

    // The statement column takes no letters; the amount typed asks for a difference account.
    typeInCell(1, G::Statement, QStringLiteral("49x0"));
    EXPECT_EQ(window->rows()[0].statement, money("490"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Please select an account for the DIFFERENCE")});
    EXPECT_TRUE(window->lstAccounts->isEnabled());
    EXPECT_EQ(window->txtTotal[2]->text().trimmed(), QStringLiteral("-10.00"));   // difference

    // The statement balance refuses letters as they are typed.
    const int beepsBefore = messages.beeps;
    window->txtStatement->setFocus();
    window->txtStatement->selectAll();
    QTest::keyClicks(window->txtStatement, QStringLiteral("1a5"));
    EXPECT_GT(messages.beeps, beepsBefore);
    EXPECT_FALSE(window->txtStatement->text().contains(u'a'));

    messages.shown.clear();
    window->cmdFinish[0]->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Row 1 (DEPOSIT 02/01/2026 Rent Feb): Please select an account for the DIFFERENCE")});
    EXPECT_FALSE(window->success);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE RecFlag <> 0")), 0);
}

// ACCEPT's outcome and question are plain boxes: every line break shows, and a reconciliation
// that does not balance yet writes no error-log row.
TEST_F(ReconWindow, AcceptShowsItsTextsWithTheirLineBreaksAndLogsNothing)
{
    window->cmdChecks->click();
    window->txtStatement->setText(QStringLiteral("90"));
    emit window->txtStatement->editingFinished();
    messages.shown.clear();
    window->cmdFinish[0]->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("The reconciliation is NOT successful. \n\nThe Adjusted Statement Balance is \n"
                                                     "10.00 LESS than the Book Balance.\n\nYou need to spend more or receive less."));
    EXPECT_EQ(messages.shown[0].flags, Msg::Critical);
    EXPECT_EQ(messages.shown[0].title, Title);
    EXPECT_TRUE(errorLog().isEmpty());

    window->txtStatement->setText(QStringLiteral("100"));
    emit window->txtStatement->editingFinished();
    messages.shown.clear();
    messages.answer(Msg::No);
    window->cmdFinish[0]->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, successQuestion());
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("opportunity\nto post the results of the reconciliation\nor abandon")));
    EXPECT_EQ(messages.shown[0].flags, Msg::Question + Msg::YesNo);
    EXPECT_TRUE(errorLog().isEmpty());
}

// A report stop left set earlier in the session (check entry sets it with every button) must
// not skip the report that ACCEPT offers: the report shows, and posting follows its release.
TEST_F(ReconWindow, TheReportOfferedByAcceptShowsAndPostingFollowsItsRelease)
{
    RecordingReportWindows previews;
    window->cmdChecks->click();
    window->txtStatement->setText(QStringLiteral("100"));
    emit window->txtStatement->editingFinished();
    TavrelGlobal::gReportStop = true;
    messages.shown.clear();
    messages.answer(Msg::Yes);      // post the results?
    messages.answer(Msg::Yes);      // display the report?
    window->cmdFinish[0]->click();
    ASSERT_EQ(previews.previews.size(), 1u);
    EXPECT_TRUE(previews.previews[0]->lines.join(QLatin1Char('\n')).contains(QStringLiteral("CHECK RECONCILIATION REPORT")));
    EXPECT_EQ(messages.shown.size(), 2u);            // nothing asked about posting yet
    EXPECT_TRUE(window->isHidden());

    messages.answer(Msg::Yes);      // "Ready to post Reconciliation."
    previews.previews[0]->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text,
              QStringLiteral("Ready to post Reconciliation.\n\nIf you have changed the Statement Amount\nfor any check you will "
                             "be shown an edit screen.\nIf you do NOT make changes there, the item will\npost as originally "
                             "booked (the change will be\ndiscarded.\n\nDo you want to continue posting the reconciliation?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->rows().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE RecFlag <> 0")), 0);   // nothing was cleared
    TavrelGlobal::gReportStop = false;
}

}  // namespace

// The statement box shows a signed amount in full beside long company and department names, and
// only the clerk's columns show in the grid, the saved file's reload included.
TEST_F(ReconWindow, StatementBoxAndGridShowWhatTheClerkReads)
{
    ledger().execute(QStringLiteral("UPDATE Company SET Name = 'Harborview Residential Property Management Group' "
                                    "WHERE CompanyNumber = 1"));
    ledger().execute(QStringLiteral("UPDATE Department SET Name = 'Pier Nine Waterfront Apartments and Retail' "
                                    "WHERE \"Department Number\" = 10"));
    {
        CheckRecon opened;   // at the size it opens with
        opened.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened));
        opened.lstCompanies->setCurrentIndex(opened.lstCompanies->findData(qint64(1)));
        for (const QString& amount : {QStringLiteral("-325.50"), QStringLiteral("-1234567.89")}) {
            opened.txtStatement->letText(amount);
            EXPECT_GE(opened.txtStatement->contentsRect().width(), opened.txtStatement->fontMetrics().horizontalAdvance(amount))
                << amount.toStdString();
        }
    }
    window->cmdChecks->click();
    ASSERT_EQ(window->rows().size(), 2u);
    const auto shownHeadings = [this] {
        QStringList shown;
        for (int c = 0; c < grid().colCount(); ++c)
            if (!grid().isColumnHidden(c)) shown << grid().model()->headerData(c, Qt::Horizontal).toString();
        return shown;
    };
    const QStringList clerks = shownHeadings();
    EXPECT_EQ(clerks.size(), G::Button) << clerks.join(u'|').toStdString();
    EXPECT_FALSE(clerks.contains(QStringLiteral("8")) || clerks.contains(QStringLiteral("9")) || clerks.contains(QString()));
    G::fillGrid(grid(), window->rows());
    EXPECT_EQ(shownHeadings(), clerks) << "refilled, as a reload does";
}
