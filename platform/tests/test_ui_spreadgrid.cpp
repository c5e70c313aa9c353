/*
 * Drives a SpreadGrid both as the program does, through its own setters, and as a user does,
 * through the model, the mouse and the keyboard. The difference matters: user edits obey locks and
 * raise cellChanged, while program writes pass locks silently. Rows and columns count from 1, and
 * AllRows or AllCols addresses a whole column or row. A cell keeps its exact value apart from the
 * text it shows, so both are checked. The last tests save a sample grid, load it again and compare
 * it cell by cell, offer unreadable files, and export a workbook.
 */
#include "platform/Error.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/SpreadGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using CellType = SpreadGrid::CellType;
using Item = SpreadGrid::ListItem;

namespace {
// The grid counts from 1 and its Qt model from 0, so cell (1, 1) is model index (0, 0). Tests that
// address the model directly must convert here.
QModelIndex cellIndex(const SpreadGrid& grid, int row, int col) { return grid.model()->index(row - 1, col - 1); }

// What the user does: an edit through the view's model, as the cell editor commits it.
bool userTypes(SpreadGrid& grid, int row, int col, const QString& text)
{
    // The result tells whether the cell took the text; a locked cell or text of the wrong kind
    // gives false.
    return grid.model()->setData(cellIndex(grid, row, col), text, Qt::EditRole);
}

void clickCell(SpreadGrid& grid, int row, int col)
{
    // The position comes from the cell's visible rectangle, so the grid must be sized and shown
    // before this is called.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cellIndex(grid, row, col)).center());
}

// With two equal texts, finding an item by text alone cannot tell key 10 from key 20, which shows
// whether a cell remembers the chosen item itself.
const QList<Item> departments = {
    {QStringLiteral("Main Office"), qint64(10)},
    {QStringLiteral("Main Office"), qint64(20)},   // the same text under another key
    {QStringLiteral("Garage"), qint64(30)},
};
}

TEST(SpreadGridCells, NumbersKeepTheirExactValue)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(1);
    grid.setNumberCell(1, 1, 2);
    grid.setWholeNumberCell(1, 2);
    // The text shown is rounded to the cell's two places, value keeps what was typed without
    // commas or trailing zeros, and raw is the amount in ten-thousandths. For 83.33335 that is
    // 833333.5, which goes to the even 833334. The -0.004 shows as 0.00 without a minus sign but
    // still counts as -40.
    const struct { const char* typed; bool accepted; const char* shown; const char* value; qint64 raw; } cases[] = {
        {"1,234.5", true, "1234.50", "1234.5", 12345000},
        {"-60", true, "-60.00", "-60", -600000},
        {"2.345", true, "2.35", "2.345", 23450},
        {"-0.004", true, "0.00", "-0.004", -40},
        {"83.33335", true, "83.33", "83.33335", 833334},   // half to even at the fourth place
        {"", true, "", "", 0},
        {"12abc", false, "", "", 0},                         // refused: the cell keeps ""
    };
    // All cases use the same cell in turn, so their order matters: the refused "12abc" leaves ""
    // because the case before it emptied the cell.
    for (const auto& c : cases) {
        EXPECT_EQ(grid.setText(1, 1, QString::fromLatin1(c.typed)), c.accepted) << c.typed;
        EXPECT_EQ(grid.text(1, 1), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(grid.value(1, 1), QString::fromLatin1(c.value)) << c.typed;
        EXPECT_EQ(grid.currency(1, 1).raw(), c.raw) << c.typed;
    }
    // Raw 833333 is 83.3333: two places are shown, and all four come back from currency().
    EXPECT_TRUE(grid.setValue(1, 1, QVariant::fromValue(Currency::fromRaw(833333))));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("83.33"));
    EXPECT_EQ(grid.currency(1, 1), Currency::fromRaw(833333));

    EXPECT_TRUE(grid.setText(1, 2, QStringLiteral("1234")));
    // A whole-number cell refuses a fraction and keeps its former 1234.
    EXPECT_FALSE(grid.setText(1, 2, QStringLiteral("1.5")));
    EXPECT_EQ(grid.wholeNumber(1, 2), 1234);

    // A number too large for money is no amount at all, never a wrapped-round one.
    EXPECT_TRUE(grid.setText(1, 1, QStringLiteral("1000000000000000")));
    // The cell accepts the number, but 1000000000000000 times 10000 is 10 to the 19th, above the
    // qint64 limit of about 9.22 times 10 to the 18th, so reading it as money must throw.
    try {
        (void)grid.currency(1, 1);
        ADD_FAILURE() << "an amount beyond the currency range was read";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST(SpreadGridCells, DropDownKeepsTheChosenItemsKey)
{
    SpreadGrid grid;
    grid.setMaxCols(1);
    grid.setMaxRows(2);
    grid.setDropDownCell(SpreadGrid::AllRows, 1, departments);
    EXPECT_EQ(grid.listIndex(1, 1), -1);

    // Items 0 and 1 show the same text, so the cell has to store which one was picked.
    grid.setListIndex(1, 1, 1);
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("Main Office"));
    EXPECT_EQ(grid.key(1, 1).toLongLong(), 20);             // not the first "Main Office"

    // Text equal to an item's text chooses that item, here index 2 with key 30.
    EXPECT_TRUE(grid.setText(2, 1, QStringLiteral("Garage")));
    EXPECT_EQ(grid.listIndex(2, 1), 2);
    EXPECT_EQ(grid.key(2, 1).toLongLong(), 30);
    // A drop-down also takes text that is not in its list, but then has neither an index nor a
    // key, and the key 30 from before must not linger.
    EXPECT_TRUE(grid.setText(2, 1, QStringLiteral("Warehouse")));   // text without an item
    EXPECT_EQ(grid.listIndex(2, 1), -1);
    EXPECT_FALSE(grid.key(2, 1).isValid());
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("Warehouse"));

    // New items of another company: the choice follows its key, or is dropped with its text kept.
    grid.setDropDownCell(1, 1, {{QStringLiteral("Garage"), qint64(30)}, {QStringLiteral("Main Office"), qint64(20)}});
    EXPECT_EQ(grid.listIndex(1, 1), 1);
    EXPECT_EQ(grid.key(1, 1).toLongLong(), 20);
    // Key 20 is not among the new items, so the choice cannot be carried over.
    grid.setDropDownCell(1, 1, {{QStringLiteral("Annex"), qint64(50)}});
    EXPECT_EQ(grid.listIndex(1, 1), -1);
    EXPECT_FALSE(grid.key(1, 1).isValid());

    QSignalSpy chosen(&grid, &SpreadGrid::comboSelected);
    QSignalSpy changed(&grid, &SpreadGrid::cellChanged);
    // Refilled after the spies are connected, so the counts of one below also show that setting
    // the items by program sends no signal.
    grid.setDropDownCell(1, 1, departments);
    // A number given to the model of a drop-down cell is taken as the item's index, not as text.
    ASSERT_TRUE(grid.model()->setData(cellIndex(grid, 1, 1), 2, Qt::EditRole));   // the user's pick
    ASSERT_EQ(chosen.size(), 1);
    // Row and column count from 1, the item's index from 0.
    EXPECT_EQ(chosen[0], (QVariantList{1, 1, 2}));
    EXPECT_EQ(changed.size(), 1);
}

TEST(SpreadGridCells, LockRefusesTheUserNotTheProgram)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(2);
    grid.setNumberCell(SpreadGrid::AllRows, 1);
    grid.setCheckBoxCell(SpreadGrid::AllRows, 2);
    // Row 1 is locked across all columns and row 2 stays open, so each action can be tried on
    // both.
    grid.setLocked(1, SpreadGrid::AllCols, true);
    QSignalSpy changed(&grid, &SpreadGrid::cellChanged);

    EXPECT_FALSE(userTypes(grid, 1, 1, QStringLiteral("5")));
    EXPECT_FALSE(grid.model()->flags(cellIndex(grid, 1, 1)).testFlag(Qt::ItemIsEditable));
    // The same text the user was refused is accepted from the program.
    EXPECT_TRUE(grid.setText(1, 1, QStringLiteral("5")));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("5.00"));
    EXPECT_TRUE(changed.isEmpty());                          // the program's writes are silent

    EXPECT_TRUE(userTypes(grid, 2, 1, QStringLiteral("7.5")));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], (QVariantList{2, 1}));
    // Text that is no number is refused in an open cell too, and the 7.5 stays.
    EXPECT_FALSE(userTypes(grid, 2, 1, QStringLiteral("x")));
    EXPECT_EQ(grid.value(2, 1), QStringLiteral("7.5"));

    // Mouse clicks need a visible grid, since their position is taken from the cell on screen.
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    clickCell(grid, 1, 2);
    // A check box cell reads as "0" when clear and "1" when ticked.
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("0"));         // locked tick stays
    clickCell(grid, 2, 2);
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("1"));
    EXPECT_TRUE(grid.isChecked(2, 2));
    // The two signals are the typed 7.5 and the tick in row 2; the refused edits and the click on
    // the locked cell add none.
    EXPECT_EQ(changed.size(), 2);
}

TEST(SpreadGridCells, AmountsKeptAsTextAreShownRightAlignedOnOneLine)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(2);
    // These are text cells, left-aligned by their type, so the right alignment can only come from
    // this call. Given for AllRows, it belongs to the column and also reaches rows added later.
    grid.setAlignment(SpreadGrid::AllRows, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid.setText(1, 2, QStringLiteral("98,765,432.10"));
    EXPECT_EQ(grid.alignment(1, 2), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid.alignment(1, 1), Qt::AlignLeft | Qt::AlignVCenter);   // text by its type
    grid.setMaxRows(3);                                                  // a row added later too
    EXPECT_EQ(grid.alignment(3, 2), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(grid.wordWrap());
}

TEST(SpreadGridCells, TypingGoesThroughTheCellEditors)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(2);
    grid.setNumberCell(SpreadGrid::AllRows, 1, 2);
    grid.setDropDownCell(SpreadGrid::AllRows, 2, departments);
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy changed(&grid, &SpreadGrid::cellChanged);

    grid.setActiveCell(1, 1);
    // The key that opens the editor must also become its first character, which is why the text
    // below begins with a minus sign.
    QTest::keyClick(&grid, Qt::Key_Minus, {}, 20);           // typing opens the editor
    // The open editor is a child of the viewport and is found by its type, here a line edit and
    // for the drop-down cell a combo box.
    auto* edit = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("12.5x"));         // the x is not taken
    EXPECT_EQ(edit->text(), QStringLiteral("-12.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();                           // the editor commits queued
    // The value stays as typed, while the shown text is filled up to two places.
    EXPECT_EQ(grid.value(1, 1), QStringLiteral("-12.5"));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("-12.50"));
    EXPECT_EQ(changed.size(), 1);

    grid.setActiveCell(1, 2);
    grid.edit(grid.currentIndex());
    auto* combo = grid.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    // setCurrentIndex() is a change by program, which does not raise activated; the signal is sent
    // by hand to stand for the user's pick.
    emit combo->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(grid.listIndex(1, 2), 1);
    EXPECT_EQ(grid.key(1, 2).toLongLong(), 20);
}

TEST(SpreadGridCells, ButtonsReportClicksUnlessLocked)
{
    SpreadGrid grid;
    grid.setMaxCols(1);
    grid.setMaxRows(2);
    grid.setButtonCell(SpreadGrid::AllRows, 1, QStringLiteral("DEL"));
    // Both rows have a button and both are clicked, but only the open one may report.
    grid.setLocked(2, 1, true);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &SpreadGrid::buttonClicked);
    clickCell(grid, 1, 1);
    clickCell(grid, 2, 1);
    ASSERT_EQ(clicked.size(), 1);
    // The signal names the clicked cell by row and column.
    EXPECT_EQ(clicked[0], (QVariantList{1, 1}));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("DEL"));
    grid.clearValues();
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("DEL"));       // a caption is not a value
}

TEST(SpreadGridRows, InsertAndDeleteMoveRowsAndKeepColumnTypes)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(3);
    // Types set for AllRows belong to the column, which is how rows inserted or added later get
    // theirs.
    grid.setTextCell(SpreadGrid::AllRows, 1);
    grid.setNumberCell(SpreadGrid::AllRows, 2, 2);
    for (int r = 1; r <= 3; ++r) {
        grid.setText(r, 1, QStringLiteral("line %1").arg(r));
        grid.setText(r, 2, QString::number(r));
    }
    // Row 2 gets the lock so that the test can follow it as rows move.
    grid.setLocked(2, 2, true);

    grid.insertRows(1);
    ASSERT_EQ(grid.maxRows(), 4);
    EXPECT_EQ(grid.cellType(1, 2), CellType::Number);        // the column's type, no value
    EXPECT_TRUE(grid.isBlank(1, 2));
    EXPECT_FALSE(grid.isLocked(1, 2));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("line 1"));
    EXPECT_TRUE(grid.isLocked(3, 2));                         // the lock moved with its row

    grid.deleteRows(3);
    ASSERT_EQ(grid.maxRows(), 3);
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("line 3"));
    EXPECT_EQ(grid.text(3, 2), QStringLiteral("3.00"));

    grid.setMaxRows(5);
    EXPECT_EQ(grid.cellType(5, 2), CellType::Number);
    // Ten rows are asked for from row 4 on, but only rows 4 and 5 exist.
    grid.deleteRows(4, 10);                                   // past the end: only what exists
    EXPECT_EQ(grid.maxRows(), 3);

    // Outside the grid: reads are empty, writes change nothing.
    EXPECT_FALSE(grid.setText(9, 1, QStringLiteral("lost")));
    EXPECT_EQ(grid.text(9, 1), QString());
    EXPECT_EQ(grid.text(0, 1), QString());
}

TEST(SpreadGridEvents, LeaveCellAndKeys)
{
    SpreadGrid grid;
    grid.setMaxCols(4);
    grid.setMaxRows(5);
    // Placed before the spies are connected, so this first move is not counted.
    grid.setActiveCell(3, 2);
    QSignalSpy left(&grid, &SpreadGrid::leaveCell);
    QSignalSpy keys(&grid, &SpreadGrid::keyPressed);
    grid.setActiveCell(4, 2);
    ASSERT_EQ(left.size(), 1);
    // The signal gives the cell left, then the cell entered, each as row and column.
    EXPECT_EQ(left[0], (QVariantList{3, 2, 4, 2}));
    EXPECT_EQ(grid.activeRow(), 4);
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_EQ(keys.size(), 1);
    // The key is reported with the cell that was active when it was pressed.
    EXPECT_EQ(keys[0], (QVariantList{int(Qt::Key_Delete), 4, 2}));
}

TEST(SpreadGridEvents, FocusLeavingTheGridAndAFocusedGridDestroyed)
{
    QWidget window;
    auto* grid = new SpreadGrid(&window);
    grid->setMaxCols(2);
    grid->setMaxRows(2);
    auto* other = new QLineEdit(&window);
    other->move(0, 220);
    window.resize(400, 260);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the rest of the test
    // would mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    QSignalSpy left(grid, &SpreadGrid::focusLeft);
    grid->edit(cellIndex(*grid, 1, 1));                      // into the cell's editor: still the grid
    // The focus widget is now the editor, not the grid, yet no focusLeft may have been sent.
    ASSERT_NE(QApplication::focusWidget(), grid);
    EXPECT_TRUE(left.isEmpty());
    other->setFocus();
    EXPECT_EQ(left.size(), 1);

    // Going while it holds the focus, an editor open: nothing runs on the half-destroyed grid.
    grid->setFocus();
    grid->edit(cellIndex(*grid, 2, 1));
    int reported = 0;
    // Connected only after the editor is open, so it counts nothing but the deletion. The counter
    // and the context object live outside the grid and can still be used once it is gone.
    QObject::connect(grid, &SpreadGrid::focusLeft, &window, [&reported] { ++reported; });
    // Deleting a child by hand takes it out of its parent, so the window does not delete it a
    // second time.
    delete grid;
    EXPECT_EQ(reported, 0);
    // The focus may be nowhere or in the other field, but not on a widget that no longer exists.
    EXPECT_TRUE(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == other);
}

namespace {
// A reconciliation-like grid: every kind of cell, locks, keys of both kinds, colours.
void fillSample(SpreadGrid& grid)
{
    // The size comes first, because writes outside the grid change nothing.
    grid.setMaxCols(9);
    grid.setMaxRows(3);
    const QStringList headers = {"Chk#/Type", "Date", "Book Amount", "Statement Amount", "Payee/Description",
                                 "Cleared", "EDIT ", "", ""};
    for (int c = 1; c <= 9; ++c) grid.setColumnHeader(c, headers[c - 1]);
    // These are column types; some cells of row 1 get a type of their own further down. A saved
    // file must keep both, as with column 9, which holds whole numbers except in row 1.
    grid.setNumberCell(SpreadGrid::AllRows, 3, 2);
    grid.setNumberCell(SpreadGrid::AllRows, 4, 2);
    grid.setCheckBoxCell(SpreadGrid::AllRows, 6);
    grid.setWholeNumberCell(SpreadGrid::AllRows, 9);
    grid.setText(1, 1, QStringLiteral("DEBIT"));
    grid.setText(1, 2, QStringLiteral("01/15/2005"));
    grid.setValue(1, 3, QVariant::fromValue(Currency::fromRaw(-120000)));
    // More places than the cell shows: it reads -12.35, but the exact -12.3456 has to survive
    // saving.
    grid.setText(1, 4, QStringLiteral("-12.3456"));
    // Quotes, a tab and angle brackets, which a file format may need to escape.
    grid.setText(1, 5, QStringLiteral("Debit \"fee\"\ttab <b>"));
    grid.setButtonCell(1, 7, QStringLiteral("DEL"));
    grid.setWholeNumberCell(1, 8);
    grid.setText(1, 8, QStringLiteral("-4012"));
    grid.setNumberCell(1, 9, 2);
    grid.setText(1, 9, QStringLiteral("15234.56"));           // the statement balance
    grid.setLocked(1, 4, true);
    // The leading zeros are lost if this text is ever turned into a number.
    grid.setText(2, 1, QStringLiteral("001234"));
    grid.setChecked(2, 6, true);
    grid.setLocked(2, 7, true);
    grid.setKey(2, 1, QStringLiteral("000123(*001/0010*)"));
    // This is 2 to the 53rd plus 1; passed through a double it would come back as
    // 9007199254740992.
    grid.setKey(2, 5, qint64(9007199254740993));             // beyond a double's exact range
    grid.setDropDownCell(3, 5, departments);
    // The second "Main Office", so loading must restore the choice by more than its text.
    grid.setListIndex(3, 5, 1);
    grid.setDropDownCell(3, 1, departments);
    // A drop-down cell with text outside its list: the text is kept without an index or a key.
    grid.setText(3, 1, QStringLiteral("typed"));
    grid.setCellBackground(3, SpreadGrid::AllCols, QColor(192, 255, 255));
}

void expectSameGrid(const SpreadGrid& a, const SpreadGrid& b)
{
    // The sizes are asserted first, since otherwise the loops would compare cells that one grid
    // does not have. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(a.maxRows(), b.maxRows());
    ASSERT_EQ(a.maxCols(), b.maxCols());
    for (int c = 1; c <= a.maxCols(); ++c) EXPECT_EQ(a.columnHeader(c), b.columnHeader(c)) << c;
    for (int r = 1; r <= a.maxRows(); ++r)
        for (int c = 1; c <= a.maxCols(); ++c) {
            // Adds the cell's row and column to any failure reported inside this round.
            SCOPED_TRACE(testing::Message() << "row " << r << " col " << c);
            EXPECT_EQ(a.cellType(r, c), b.cellType(r, c));
            EXPECT_EQ(a.value(r, c), b.value(r, c));
            EXPECT_EQ(a.text(r, c), b.text(r, c));
            EXPECT_EQ(a.key(r, c), b.key(r, c));
            EXPECT_EQ(a.decimals(r, c), b.decimals(r, c));
            EXPECT_EQ(a.isLocked(r, c), b.isLocked(r, c));
            EXPECT_EQ(a.listIndex(r, c), b.listIndex(r, c));
            EXPECT_EQ(a.listItems(r, c), b.listItems(r, c));
            EXPECT_EQ(a.cellBackground(r, c), b.cellBackground(r, c));
        }
}
}

TEST(SpreadGridFile, SaveAndLoadKeepEveryCell)
{
    testsupport::TempFolder folder;
    SpreadGrid saved;
    fillSample(saved);
    const QString path = folder.file(QStringLiteral("01010_20050115.SS3"));
    saved.saveToFile(path);

    SpreadGrid loaded;
    // Given another size and old content on purpose: loading has to replace the grid, not merge
    // into it.
    loaded.setMaxRows(20);
    loaded.setMaxCols(2);
    loaded.setText(1, 1, QStringLiteral("replaced"));
    loaded.loadFromFile(path);
    expectSameGrid(saved, loaded);
    // 15234.56 in ten-thousandths, from the one cell whose type differs from its column.
    EXPECT_EQ(loaded.currency(1, 9), Currency::fromRaw(152345600));
    EXPECT_EQ(loaded.key(2, 5).toLongLong(), 9007199254740993);

    // Column types come back too: a row added after loading is typed like its column.
    loaded.insertRows(1);
    EXPECT_EQ(loaded.cellType(1, 6), CellType::CheckBox);
    EXPECT_EQ(loaded.cellType(1, 3), CellType::Number);

    // Saving what was loaded gives the same file.
    const QString again = folder.file(QStringLiteral("again.SS3"));
    // Removes the row inserted above, so that what is saved matches what was loaded.
    loaded.deleteRows(1);
    loaded.saveToFile(again);
    QFile f1(path), f2(again);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    // Compared byte for byte, which holds only while the file has a fixed order and contains
    // nothing that varies from one save to the next, such as a time.
    EXPECT_EQ(f1.readAll(), f2.readAll());
}

TEST(SpreadGridFile, UnreadableFilesLeaveTheGridAsItWas)
{
    testsupport::TempFolder folder;
    // The file is closed when f goes out of scope, so its content is on disk before the grid loads
    // it.
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    // An empty QByteArray() is null and marks a file that is never created; the others are written
    // first. The last two are well formed but contradict themselves: a cell in row 2 of a grid
    // with one row, and a number cell containing 12x.
    const struct { const char* name; QByteArray content; int error; } cases[] = {
        {"missing.SS3", QByteArray(), 53},
        {"garbage.SS3", "not a grid", 321},
        {"other.SS3", R"({"format":"something","version":1})", 321},
        {"newer.SS3", R"({"format":"tavrel-grid","version":99,"rows":1,"cols":1})", 321},
        {"outside.SS3", R"({"format":"tavrel-grid","version":1,"rows":1,"cols":1,"columns":[{"type":"text"}],)"
                        R"("cells":[{"row":2,"col":1,"type":"text","value":"x"}]})", 321},
        {"badnumber.SS3", R"({"format":"tavrel-grid","version":1,"rows":1,"cols":1,"columns":[{"type":"text"}],)"
                          R"("cells":[{"row":1,"col":1,"type":"number","value":"12x"}]})", 321},
    };
    SpreadGrid grid;
    fillSample(grid);
    // A second grid filled the same way serves as the reference, since a widget cannot be copied.
    SpreadGrid before;
    fillSample(before);
    for (const auto& c : cases) {
        const QString path = c.content.isNull() ? folder.file(QString::fromLatin1(c.name))
                                                : write(QString::fromLatin1(c.name), c.content);
        // Every case loads into the same grid without refilling it, so the comparison at the end
        // catches a partial change left by any of them.
        try {
            grid.loadFromFile(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error) << c.name;
        }
    }
    expectSameGrid(before, grid);
}

TEST(SpreadGridFile, ExportWritesAnXlsxFile)
{
    testsupport::TempFolder folder;
    SpreadGrid grid;
    fillSample(grid);
    const QString path = folder.file(QStringLiteral("recon.xlsx"));
    grid.exportXlsx(path, QStringLiteral("Bank Rec"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, and those begin with PK. This shows that an archive was
    // written, not that its cells are right.
    EXPECT_EQ(f.read(2), QByteArray("PK"));

    // A worksheet name may not contain a slash, and the next path lies in a folder that does not
    // exist; both must be reported as an AppError.
    EXPECT_THROW(grid.exportXlsx(folder.file(QStringLiteral("bad.xlsx")), QStringLiteral("Bank/Rec")), AppError);
    EXPECT_THROW(grid.exportXlsx(folder.file(QStringLiteral("no/such/folder.xlsx")), QStringLiteral("Bank Rec")), AppError);
}
