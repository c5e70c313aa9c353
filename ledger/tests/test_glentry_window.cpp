// The journal entry window: cells keep the key they were chosen by, the total follows the grid
// (deleted lines, templates, values the program set), the balance question, carry-down and the
// edit list after a save.
#include "test_posting_fixture.h"
#include "core/clsReport.h"
#include "ledger/forms/GLentry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include "platform/Clock.h"
#include "platform/StatusLine.h"
#include <QApplication>
#include <QDateEdit>
#include <QTest>

using namespace TavrelGlobal;

namespace {

class GLentryWindow : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // The flag is global to the process, so it is reset before and after each test to keep one
        // test's value from reaching the next.
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        addAccount(1, QStringLiteral("Cash"));
        addAccount(2, QStringLiteral("Repairs"));
        addAccount(3, QStringLiteral("Repairs"));   // same description, another account
        ledger().execute(QStringLiteral("INSERT INTO JournalNames (JournalName) VALUES ('Cash')"));
        // The lists are filled from the ledger, so the rows above have to exist before this call.
        // Tests that add rows later load again or open another window.
        window.Form_Load();
        ASSERT_TRUE(window.lstCompanies->selectKey(1));
        // The handler is called directly after the selection. Departments are listed per company,
        // so this comes before any test picks one in the grid.
        window.lstCompanies_Click();
    }
    void TearDown() override
    {
        gReportStop = false;
        PostingTest::TearDown();
    }
    SpreadGrid& grid() { return *window.grdEntries; }
    // Finds the item by key and then selects it by its position. Going by text would not do,
    // because accounts 2 and 3 are both called "Repairs". A key that is not listed fails the test
    // but does not stop it.
    void chooseKey(int row, int col, qint64 key)
    {
        const auto items = grid().listItems(row, col);
        for (int i = 0; i < items.size(); ++i)
            if (items[i].key.toLongLong() == key) {
                grid().setListIndex(row, col, i);
                return;
            }
        ADD_FAILURE() << "no item with key " << key;
    }
    // Fills a row the way the program does, not as typing would, so no change signal is raised and
    // the total on screen does not follow by itself.
    void putLine(int row, qint64 account, qint64 department, const char* amount)
    {
        chooseKey(row, GLentry::AccountCol, account);
        chooseKey(row, GLentry::DepartmentCol, department);
        grid().setText(row, GLentry::AmountCol, QString::fromLatin1(amount));
    }
    std::vector<qint64> stagedAccounts()
    {
        std::vector<qint64> keys;
        db::Query q(ledger(), QStringLiteral("SELECT AccountNumber FROM TransactionTemp ORDER BY IndexNumber"));
        while (q.next()) keys.push_back(q.integer(QStringLiteral("AccountNumber")));
        return keys;
    }
    // Built before SetUp() runs and destroyed after TearDown(), so it exists before the test's
    // rows do and gets its lists only from Form_Load().
    GLentry window;
};

TEST_F(GLentryWindow, CellsKeepTheKeyTheyWereChosenBy)
{
    // Account 3 is the second of the two named "Repairs", so staging 3 rather than 2 shows that
    // the key was kept and not looked up again from the description.
    putLine(1, 3, 102, "50");
    putLine(2, 1, 101, "-50");
    window.Cmd_Click(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(stagedAccounts(), (std::vector<qint64>{3, 1}));
    EXPECT_EQ(count(QStringLiteral("SELECT DepartmentNumber FROM TransactionTemp WHERE AccountNumber = 3")), 102);
    EXPECT_TRUE(window.saved());
    // A current row of -1 means that no company is selected.
    EXPECT_EQ(window.lstCompanies->currentRow(), -1);   // cleared for the next entry
    EXPECT_TRUE(grid().isBlank(1, GLentry::AmountCol));
}

TEST_F(GLentryWindow, TotalFollowsTheGridAndSaveRecomputesIt)
{
    putLine(1, 1, 101, "100");
    putLine(2, 2, 101, "-60");
    putLine(3, 2, 101, "-40");
    // Called by hand because putLine() raises no change signal. The sum is 100 - 60 - 40 = 0.
    window.recomputeTotal();
    EXPECT_EQ(window.txtTotal->Text(), QStringLiteral("         0.00"));

    // The active cell decides which line the Delete key removes. The answer is queued before the
    // handler is called, because the question is asked and answered inside that call.
    grid().setActiveCell(3, GLentry::AmountCol);
    messages.answer(Msg::Yes);
    window.grdEntries_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("DELETE this transaction line?"));
    EXPECT_EQ(messages.shown.back().flags, Msg::YesNo);
    // Without the -40 line the sum is 100 - 60 = 40. The text keeps its width: 40.00 has one
    // leading space fewer than 0.00.
    EXPECT_EQ(window.txtTotal->Text(), QStringLiteral("        40.00"));
    // Deleting a line leaves the number of rows as it was, so the grid does not shrink as lines
    // are removed.
    EXPECT_EQ(grid().maxRows(), GLentry::EntryRows);

    // Cancel keeps the entry, No discards it; nothing is staged either way.
    messages.shown.clear();
    messages.answer(Msg::Cancel);
    window.Cmd_Click(0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Entries do not balance.  Save anyway?"));
    EXPECT_EQ(messages.shown[0].flags, Msg::YesNoCancel);
    EXPECT_EQ(grid().currency(1, GLentry::AmountCol), money("100"));
    messages.answer(Msg::No);
    window.Cmd_Click(0);
    // Choosing No empties the grid, which is why the company and the lines are entered afresh
    // below.
    EXPECT_TRUE(grid().isBlank(1, GLentry::AmountCol));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);

    // Values the program put in raise no change signal; SAVE still balances the grid as it is.
    ASSERT_TRUE(window.lstCompanies->selectKey(1));
    window.lstCompanies_Click();
    // recomputeTotal() is deliberately not called here. The save has to add up the cells itself,
    // 75 - 75 = 0, and so asks nothing.
    putLine(1, 1, 101, "75");
    putLine(2, 2, 101, "-75");
    messages.shown.clear();
    window.Cmd_Click(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 2);
    // The window is cleared for the next entry; the status line keeps the number it got.
    EXPECT_EQ(StatusLine::last(), QStringLiteral("Journal entry saved as J-000001 (2 lines)."));
}

TEST_F(GLentryWindow, RefusalsOfSave)
{
    window.Cmd_Click(0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("No entries to save."));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Manual Journal Entries"));
    // A single line of 10 does not balance either, so the message below also shows that the
    // missing company is reported before the balance question is asked.
    putLine(1, 1, 101, "10");
    window.lstCompanies->setCurrentRow(-1);
    window.Cmd_Click(0);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("No company selected."));
}

TEST_F(GLentryWindow, AnAmountBeyondWhatAnAmountHoldsIsReportedAndTheEntryStays)
{
    // Twenty digits is about 1e20, more than even a signed 64-bit integer can hold (about 9.2e18),
    // so the text cannot become an amount. The failure must come out as a message and not leave
    // Cmd_Click() as an exception.
    putLine(1, 1, 101, "99999999999999999999");
    putLine(2, 2, 101, "-25");
    EXPECT_NO_THROW(window.Cmd_Click(0));
    ASSERT_FALSE(messages.shown.empty());
    // Only the start is compared, because the reason for the failure may follow it.
    EXPECT_TRUE(messages.shown.back().text.startsWith(QStringLiteral("The entry could not be saved."))) << messages.shown.back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
    EXPECT_FALSE(window.saved());
    // The cell is read back as the text that was entered; asking for it as a currency would need
    // the very conversion that fails.
    EXPECT_EQ(grid().value(1, GLentry::AmountCol), QStringLiteral("99999999999999999999"));
}

TEST_F(GLentryWindow, ALineWhoseDepartmentWasSkippedIsRefusedAtSave)
{
    // The two amounts balance, 25 - 25 = 0, so the missing department is the only thing that can
    // stop this save.
    putLine(1, 1, 101, "25");
    chooseKey(2, GLentry::AccountCol, 2);                  // the department cell clicked past
    grid().setText(2, GLentry::AmountCol, QStringLiteral("-25"));
    window.Cmd_Click(0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Line 2 has no department. Choose its department before saving."));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Manual Journal Entries"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
    EXPECT_FALSE(window.saved());
    EXPECT_EQ(grid().key(2, GLentry::AccountCol).toLongLong(), 2);   // the entry stays to be mended

    // Only the department is supplied. The account and the amount of row 2 must have survived the
    // refusal for the second save to go through.
    chooseKey(2, GLentry::DepartmentCol, 102);
    messages.shown.clear();
    window.Cmd_Click(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE DepartmentNumber = 102")), 1);
}

TEST_F(GLentryWindow, CarryDownFromTheRowAbove)
{
    // The arguments are the cell being left and then the cell being entered, as row and column
    // each. Row 1 has no row above it to copy from, so its department comes from the head of the
    // list.
    window.grdEntries_LeaveCell(1, GLentry::AccountCol, 1, GLentry::DepartmentCol);
    EXPECT_EQ(grid().key(1, GLentry::DepartmentCol).toLongLong(), 101);   // row 1 takes the first

    chooseKey(3, GLentry::DepartmentCol, 102);
    grid().setText(3, GLentry::DescriptionCol, QStringLiteral("Boiler"));
    // Department and description are each carried when their own column is entered from the row
    // directly above, so filling both in row 4 takes two moves.
    window.grdEntries_LeaveCell(3, GLentry::DepartmentCol, 4, GLentry::DepartmentCol);
    window.grdEntries_LeaveCell(3, GLentry::DescriptionCol, 4, GLentry::DescriptionCol);
    // A move sideways within row 4 into the amount column brings nothing down.
    window.grdEntries_LeaveCell(4, GLentry::DescriptionCol, 4, GLentry::AmountCol);
    EXPECT_EQ(grid().key(4, GLentry::DepartmentCol).toLongLong(), 102);
    EXPECT_EQ(grid().text(4, GLentry::DescriptionCol), QStringLiteral("Boiler"));
    EXPECT_TRUE(grid().isBlank(4, GLentry::AmountCol));                    // amounts are not carried

    // Row 4 already holds department 102 by now, yet row 5 stays empty: the move has to start in
    // the row directly above. A list index of -1 means that nothing is chosen.
    window.grdEntries_LeaveCell(3, GLentry::DepartmentCol, 5, GLentry::DepartmentCol);   // two rows down
    EXPECT_EQ(grid().listIndex(5, GLentry::DepartmentCol), -1);
}

TEST_F(GLentryWindow, TemplateFillsTheEntryAndTheTotal)
{
    ledger().execute(QStringLiteral("INSERT INTO BatchJrnHeader (BatchName, Company, Journal, Source) VALUES ('Rent', 1, 'Cash', 'Monthly')"));
    const qint64 key = ledger().lastInsertId();
    ledger().execute(QStringLiteral("INSERT INTO BatchJrnEntries (Key, Department, Account, Description, Amount) VALUES (?, 102, 3, 'Fix', ?)"),
                     {key, QVariant::fromValue(money("25"))});
    // SetUp() loaded the window before this template existed, so the lists are loaded again to
    // make it selectable.
    window.Form_Load();
    ASSERT_TRUE(window.lstBatch->selectKey(key));
    window.lstBatch_Click();
    EXPECT_EQ(window.lstCompanies->currentKey().toLongLong(), 1);
    EXPECT_EQ(window.txtSource->Text(), QStringLiteral("Monthly"));
    EXPECT_EQ(window.lstJournals->currentText(), QStringLiteral("Cash"));
    // Account 3 shares its description with account 2, so the template's line must be placed by
    // key to arrive here as 3.
    EXPECT_EQ(grid().key(1, GLentry::AccountCol).toLongLong(), 3);
    EXPECT_EQ(grid().key(1, GLentry::DepartmentCol).toLongLong(), 102);
    // The test never calls recomputeTotal(), so choosing the template has to bring the total up to
    // date itself.
    EXPECT_EQ(window.txtTotal->Text(), QStringLiteral("        25.00"));
}

TEST_F(GLentryWindow, ClosingOpensTheEditListOnlyAfterASave)
{
    // Set up before the first close so that a preview opened by either window is recorded.
    RecordingReportWindows windows;
    window.close();
    EXPECT_TRUE(windows.previews.empty());

    // A window of its own is needed because the fixture's one has been closed. Nothing is set up
    // for it, so it loads its lists and chooses its company here.
    GLentry second;
    second.Form_Load();
    ASSERT_TRUE(second.lstCompanies->selectKey(1));
    second.lstCompanies_Click();
    // Indexes count from 0 in the order of the list. Accounts are sorted by description, so 0 is
    // "Cash" and 1 is a "Repairs"; the amounts 5 and -5 balance.
    second.grdEntries->setListIndex(1, GLentry::AccountCol, 0);
    second.grdEntries->setListIndex(1, GLentry::DepartmentCol, 0);
    second.grdEntries->setText(1, GLentry::AmountCol, QStringLiteral("5"));
    second.grdEntries->setListIndex(2, GLentry::AccountCol, 1);
    second.grdEntries->setListIndex(2, GLentry::DepartmentCol, 0);
    second.grdEntries->setText(2, GLentry::AmountCol, QStringLiteral("-5"));
    second.Cmd_Click(0);
    ASSERT_TRUE(second.saved());
    // Queued before close(), since the question may come up while that call is still running.
    messages.answer(Msg::No);   // the posting question when the preview goes
    second.close();
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_TRUE(windows.previews[0]->text().contains(QStringLiteral("TRANSACTION EDIT LIST")));
}

TEST_F(GLentryWindow, OpeningTheWindowLoadsItsLists)
{
    // The main window only makes and shows the window: showing it must load it.
    GLentry opened;
    opened.show();
    EXPECT_GT(opened.lstCompanies->rowCount(), 0);
    EXPECT_GT(opened.lstAccounts->rowCount(), 0);
    EXPECT_GT(opened.lstJournals->rowCount(), 0);
    EXPECT_FALSE(opened.grdEntries->listItems(1, GLentry::AccountCol).isEmpty());
    EXPECT_EQ(opened.dtDate->date(), Clock::today());
    // The count is compared across hide and show, because a second load that added to the list
    // would make it longer.
    const int companies = opened.lstCompanies->rowCount();
    opened.hide();
    opened.show();   // shown again: loaded once
    EXPECT_EQ(opened.lstCompanies->rowCount(), companies);
}

TEST_F(GLentryWindow, DestroyedWithTheFocusInItsGrid)
{
    // The main window's workspace, or the window on its own, going while a cell is being typed.
    for (const bool inFrame : {true, false}) {
        SCOPED_TRACE(inFrame ? "in a frame" : "on its own");
        auto* frame = new QWidget;
        auto* entry = new GLentry(inFrame ? frame : nullptr);
        // The widget shown is the one that owns the rest: the frame when there is one, otherwise
        // the entry window itself.
        QWidget* shown = inFrame ? frame : entry;
        shown->resize(760, 400);
        shown->show();
        shown->activateWindow();
        // Keyboard focus is given only inside an active window, so the test waits for that before
        // it focuses the grid.
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        entry->grdEntries->setFocus();
        entry->grdEntries->setActiveCell(1, GLentry::AmountCol);
        // Opens the cell's editor, so the focus sits in a child of the grid. Deleting the window
        // then takes the focus away while its widgets are being destroyed, and any handler that
        // runs must not touch what is already gone.
        entry->grdEntries->edit(entry->grdEntries->currentIndex());
        ASSERT_TRUE(entry->isAncestorOf(QApplication::focusWidget()));
        // Deleting the frame deletes the entry window as its child. In the other case the frame
        // was never its parent and needs its own delete. The test passes by getting through this
        // without a crash.
        delete shown;
        if (!inFrame) delete frame;
    }
}

TEST_F(GLentryWindow, TabLeavesTheGridForTheButtons)
{
    window.resize(760, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus can be on the grid itself or on a cell editor inside it. isAncestorOf() is false
    // for the widget itself, so both are asked.
    const auto inGrid = [&] { return window.grdEntries->isAncestorOf(QApplication::focusWidget()) ||
                                     QApplication::focusWidget() == window.grdEntries; };
    // Notes the focused widget before each Tab, so a button that already has the focus counts. It
    // stops at three buttons or after 30 presses, which keeps a focus trapped elsewhere from
    // looping forever. The names are sorted because the order of the buttons is not what is
    // tested.
    const auto reachesButtons = [&] {
        QStringList reached;
        for (int i = 0; i < 30 && reached.size() < 3; ++i) {
            const QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            if (name.startsWith(QStringLiteral("Cmd_")) && !reached.contains(name)) reached << name;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        reached.sort();
        return reached;
    };
    const QStringList buttons{QStringLiteral("Cmd_0"), QStringLiteral("Cmd_1"), QStringLiteral("Cmd_2")};
    const int lastRow = grid().maxRows();
    const int lastCol = grid().maxCols();

    // Tab from the last cell, not editing and while editing.
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "not editing");
        window.grdEntries->setFocus();
        window.grdEntries->setActiveCell(lastRow, lastCol);
        // While a cell is being edited the key goes to the editor and not to the grid, which is a
        // different path. That is why the key below is sent to whichever widget has the focus.
        if (editing) window.grdEntries->edit(window.grdEntries->currentIndex());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(inGrid());
        EXPECT_EQ(reachesButtons(), buttons);
    }
    // Ctrl+Tab from the first cell.
    window.grdEntries->setFocus();
    // Ctrl+Tab must leave from the first cell, where a plain Tab would only move on to the next
    // one.
    window.grdEntries->setActiveCell(1, GLentry::AccountCol);
    QTest::keyClick(window.grdEntries, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(inGrid());
    // Tab inside the grid still moves from cell to cell.
    window.grdEntries->setFocus();
    window.grdEntries->setActiveCell(1, GLentry::AccountCol);
    QTest::keyClick(window.grdEntries, Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(window.grdEntries->activeCol(), GLentry::AccountCol + 1);
}

TEST_F(GLentryWindow, AnEditListThatCannotBeMadeIsReportedWhenTheWindowCloses)
{
    RecordingReportWindows windows;
    putLine(1, 1, 101, "5");
    putLine(2, 2, 101, "-5");
    window.Cmd_Click(0);
    ASSERT_TRUE(window.saved());
    // The table goes only after the save has drawn its number from it, so the save succeeds and it
    // is the edit list that fails.
    ledger().executeScript(QStringLiteral("DROP TABLE Control"));
    messages.shown.clear();
    // close() has to report the failure itself: an exception passing out through Qt's event
    // handling is not supported.
    EXPECT_NO_THROW(window.close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Transaction Edit List"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 2);   // the entry stays staged
}

}  // namespace

namespace {

TEST_F(GLentryWindow, TabAndArrowsMoveBetweenCellsAfterAnAccountIsTyped)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid().setFocus(Qt::TabFocusReason);
    grid().setActiveCell(1, GLentry::AccountCol);
    QTest::keyClicks(&grid(), QStringLiteral("C"));     // the account list opens and picks "Cash"
    EXPECT_EQ(grid().key(1, GLentry::AccountCol).toLongLong(), 1);
    // The list's popup had the keyboard; the window is active again once it has gone.
    QApplication::setActiveWindow(&window);
    // An ASSERT, because the keys below mean something only if the grid has the focus again.
    ASSERT_EQ(QApplication::focusWidget(), &grid());

    QTest::keyClick(&grid(), Qt::Key_Tab);
    EXPECT_EQ(grid().activeCol(), GLentry::DepartmentCol);
    // The real key press has to run the same carry-down that other tests start by calling
    // grdEntries_LeaveCell() directly.
    EXPECT_EQ(grid().key(1, GLentry::DepartmentCol).toLongLong(), 101);   // row 1 takes the first
    QTest::keyClick(&grid(), Qt::Key_Right);
    EXPECT_EQ(grid().activeCol(), GLentry::DescriptionCol);
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(grid().activeRow(), 2);
    QTest::keyClick(&grid(), Qt::Key_Left);
    EXPECT_EQ(grid().activeCol(), GLentry::DepartmentCol);
    // The focus is still on the grid itself and not on an editor, so moving with the arrows did
    // not start editing a cell.
    EXPECT_EQ(QApplication::focusWidget(), &grid());
}

TEST_F(GLentryWindow, TheDatePickerRefusesADayTheMonthDoesNotHave)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDateEdit& picker = *window.dtDate;
    // The section is selected after the focus is set and before the typing, so that the digits go
    // to the intended part of the date.
    const auto typeInto = [&](QDateTimeEdit::Section section, const char* digits) {
        picker.setFocus(Qt::TabFocusReason);
        picker.setSelectedSection(section);
        QTest::keyClicks(&picker, QString::fromLatin1(digits));
    };
    // In each row the date afterwards equals the date before: a refused value changes nothing. 31
    // January with month 04 must not slide to 30 April, and 29 February 2028 with year 2027 must
    // not become 28 February.
    const struct { QDate before; QDateTimeEdit::Section section; const char* digits; QDate after; } cases[] = {
        {QDate(2026, 2, 10), QDateTimeEdit::DaySection, "30", QDate(2026, 2, 10)},
        {QDate(2026, 4, 10), QDateTimeEdit::DaySection, "31", QDate(2026, 4, 10)},
        {QDate(2026, 1, 31), QDateTimeEdit::MonthSection, "04", QDate(2026, 1, 31)},
        {QDate(2028, 2, 29), QDateTimeEdit::YearSection, "2027", QDate(2028, 2, 29)},
        {QDate(2026, 2, 10), QDateTimeEdit::MonthSection, "13", QDate(2026, 2, 10)},
        {QDate(2026, 2, 10), QDateTimeEdit::DaySection, "00", QDate(2026, 2, 10)},
    };
    for (const auto& c : cases) {
        picker.setDate(c.before);
        // Cleared after setDate(), so only a message caused by the typing is counted.
        messages.shown.clear();
        typeInto(c.section, c.digits);
        ASSERT_EQ(messages.shown.size(), 1u) << c.digits;
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Invalid Date"));
        EXPECT_EQ(messages.shown[0].flags, Msg::OKOnly);
        EXPECT_EQ(picker.date(), c.after) << c.digits;
    }

    // A day the month has is taken as typed, and the picker moves on to the year.
    picker.setDate(QDate(2026, 4, 10));
    messages.shown.clear();
    typeInto(QDateTimeEdit::DaySection, "30");
    // No section is selected here. The year receives these digits only because the completed day
    // moved the picker on.
    QTest::keyClicks(&picker, QStringLiteral("2027"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(picker.date(), QDate(2027, 4, 30));
    // entry() must return the date as the picker now shows it, since that is what would be saved.
    EXPECT_EQ(window.entry().date, QDate(2027, 4, 30));

    // A digit left waiting is forgotten when the field is left: the next visit starts afresh.
    typeInto(QDateTimeEdit::DaySection, "1");
    // Moving the focus to another field is what drops the waiting 1. Had it stayed, the 5 typed
    // next would have made the day 15.
    window.txtSource->setFocus(Qt::TabFocusReason);
    typeInto(QDateTimeEdit::DaySection, "5");
    EXPECT_EQ(picker.date(), QDate(2027, 4, 5));
}

}  // namespace

TEST_F(GLentryWindow, AccountAndDepartmentColumnsHoldTheirLongestNames)
{
    const QString account = QStringLiteral("Operating Cash - Security Deposits Escrow Account");
    const QString department = QStringLiteral("Building 1 - North Tower Residential and Garage");
    addAccount(4, account);
    addDepartment(103, 1, department);
    // A new window is opened because the fixture's one filled its lists before these two names
    // were added.
    GLentry opened;
    opened.show();
    ASSERT_TRUE(opened.lstCompanies->selectKey(1));
    opened.lstCompanies_Click();
    const QFontMetrics metrics = opened.grdEntries->fontMetrics();
    // The column constants count from 1 while Qt's columnWidth() counts from 0, hence the -1.
    EXPECT_GT(opened.grdEntries->columnWidth(GLentry::AccountCol - 1), metrics.horizontalAdvance(account));
    EXPECT_GT(opened.grdEntries->columnWidth(GLentry::DepartmentCol - 1), metrics.horizontalAdvance(department));
    // With wrapping off, a name that is too wide cannot continue on a second line, so the column
    // width alone has to make room for it.
    EXPECT_FALSE(opened.grdEntries->wordWrap());
}
