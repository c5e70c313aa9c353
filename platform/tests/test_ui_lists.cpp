/*
 * Checks the multi-column list and combo box as pickers: rows of text with a key are added, then
 * found again by key, by searching a column or by typing, and the selection must follow the
 * result. Both widgets offer the same row calls, so one template fills either with the same four
 * companies. Rows and columns count from 0, and -1 means no row. A lookup that finds nothing
 * clears the selection, so a caller cannot go on with the key of an earlier choice.
 */
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/MultiColumnList.h"
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Rows as the loaders write them: name padded, tab, key.
template <class ListT>
void fillCompanies(ListT& list)
{
    // The row numbers expected in the tests follow this order: rows 0 to 3 have the keys 7, 12, 13
    // and 40.
    list.setColumns({QString(), QString()});
    list.addTabbedRow(QStringLiteral("Acme Rentals\t7"));
    list.addTabbedRow(QStringLiteral("Beta Towers\t12"));
    list.addTabbedRow(QStringLiteral("beta towers\t13"));     // differs only in case
    list.addTabbedRow(QStringLiteral("Cedar Court\t40"));
}
}

TEST(MultiColumnList, TabbedRowsKeepTextAndKey)
{
    MultiColumnList list;
    fillCompanies(list);
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.text(1, 0), QStringLiteral("Beta Towers"));
    EXPECT_EQ(list.text(1, 1), QStringLiteral("12"));
    // The part after the tab serves twice, as the text "12" of column 1 and as the number 12 of
    // the row's key.
    EXPECT_EQ(list.key(1), QVariant::fromValue<qint64>(12));
    // Filling the list selects nothing.
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_FALSE(list.currentKey().isValid());

    list.addRow({QStringLiteral("Journal only")});        // one column, no key
    EXPECT_FALSE(list.key(4).isValid());
}

TEST(MultiColumnList, SelectByKeyAndSearch)
{
    MultiColumnList list;
    fillCompanies(list);
    EXPECT_TRUE(list.selectKey(13));                       // an int finds the qint64 key
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.currentKey().toLongLong(), 13);

    // Row 2 is selected at this point, so an unknown key must actively clear it.
    EXPECT_FALSE(list.selectKey(99));
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_TRUE(list.selectedRows().isEmpty());

    // Exact compares the whole text, so "Beta" finds nothing, while Prefix needs only the
    // beginning and ignores case, so "ced" finds Cedar Court.
    const struct { const char* text; MultiColumnList::Match match; int row; } cases[] = {
        {"beta towers", MultiColumnList::Match::Exact, 2},   // the row of the same case
        {"BETA TOWERS", MultiColumnList::Match::Exact, 1},   // else the first ignoring case
        {"Beta", MultiColumnList::Match::Exact, -1},
        {"ced", MultiColumnList::Match::Prefix, 3},
        {"Nowhere", MultiColumnList::Match::Prefix, -1},
    };
    for (const auto& c : cases) {
        // Each search starts with row 0 selected; otherwise a -1 could be left over from the case
        // before.
        list.setCurrentRow(0);
        EXPECT_EQ(list.search(QString::fromLatin1(c.text), 0, c.match), c.row) << c.text;
        EXPECT_EQ(list.currentRow(), c.row) << c.text;
        EXPECT_EQ(list.selectedRows().isEmpty(), c.row < 0) << c.text;
    }
    EXPECT_EQ(list.search(QStringLiteral("40"), 1), 3);     // the key column, as the loaders search
}

TEST(MultiColumnList, TypingSearchesTheChosenColumn)
{
    MultiColumnList list;
    fillCompanies(list);
    list.setSearchColumn(1);
    // Only the key 40 begins with 4, and no name does, so reaching row 3 proves that column 1 was
    // searched.
    QTest::keyClicks(&list, QStringLiteral("4"));
    EXPECT_EQ(list.currentRow(), 3);
    list.setSearchColumn(0);
    // Keys typed within this interval are joined into one search text. Without the pause the list
    // would look for "4be" and find nothing.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(&list, QStringLiteral("be"));
    // Rows 1 and 2 both begin with "be" when case is ignored; the first of them is taken.
    EXPECT_EQ(list.currentRow(), 1);
}

TEST(MultiColumnList, MultiSelectGivesKeysInRowOrder)
{
    MultiColumnList list;
    fillCompanies(list);
    list.setMultiSelect(true);
    // Selected from the bottom up on purpose: the keys must still come out as 7, 40.
    list.setRowSelected(3, true);
    list.setRowSelected(0, true);
    EXPECT_EQ(list.selectedKeys(), (QVariantList{QVariant::fromValue<qint64>(7), QVariant::fromValue<qint64>(40)}));
    // Back in single selection, choosing row 1 must also drop rows 0 and 3.
    list.setMultiSelect(false);
    list.setCurrentRow(1);
    EXPECT_EQ(list.selectedRows(), QList<int>{1});
}

TEST(MultiColumnCombo, KeysSearchAndTyping)
{
    MultiColumnCombo combo;
    fillCompanies(combo);
    EXPECT_EQ(combo.columnCount(), 2);
    // A plain QComboBox selects its first item when filled; this one must stay without a choice
    // until one is made.
    EXPECT_EQ(combo.currentRow(), -1);
    EXPECT_TRUE(combo.currentText().isEmpty());

    EXPECT_TRUE(combo.selectKey(qint64(40)));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Cedar Court"));
    EXPECT_FALSE(combo.selectKey(5));
    EXPECT_EQ(combo.currentRow(), -1);

    EXPECT_EQ(combo.search(QStringLiteral("beta towers"), 0), 2);
    // The key follows the row found: "beta towers" in lower case is row 2 with key 13, not row 1
    // with key 12.
    EXPECT_EQ(combo.currentKey().toLongLong(), 13);
    EXPECT_EQ(combo.search(QStringLiteral("zzz"), 0), -1);
    EXPECT_FALSE(combo.currentKey().isValid());

    // QComboBox sends activated for a choice by the user, so typing has to raise it. The first
    // key, 1, already matches "12", so there may be more than one signal and the test asks only
    // for at least one.
    QSignalSpy activated(&combo, &QComboBox::activated);
    combo.setSearchColumn(1);
    QTest::keyClicks(&combo, QStringLiteral("12"));
    EXPECT_EQ(combo.currentRow(), 1);
    EXPECT_FALSE(activated.isEmpty());

    // Only the rows go. The columns stay, so a new row can be added without setting them again,
    // and it gets index 0.
    combo.clearRows();
    EXPECT_EQ(combo.rowCount(), 0);
    EXPECT_EQ(combo.columnCount(), 2);
    EXPECT_EQ(combo.addRow({QStringLiteral("New"), QStringLiteral("1")}, 1), 0);
}

TEST(MultiColumnLists, AKeyColumnIsNeverShownButStillReadable)
{
    // A column headed Key is hidden and one headed Number is not, though both contain a key. With
    // the only visible heading empty, the whole header goes as well.
    const struct { QStringList headings; bool keyHidden; bool headerHidden; } cases[] = {
        {{QStringLiteral("Name"), QStringLiteral("Key")}, true, false},
        {{QString(), QStringLiteral("Key")}, true, true},           // no heading left to show
        {{QStringLiteral("Vendor"), QStringLiteral("Number")}, false, false},
    };
    for (const auto& c : cases) {
        MultiColumnList list;
        list.setColumns(c.headings);
        list.addTabbedRow(QStringLiteral("Operating Cash - First National Bank Checking\t7"));
        EXPECT_EQ(list.isColumnHidden(1), c.keyHidden) << c.headings.join(u'/').toStdString();
        EXPECT_EQ(list.isHeaderHidden(), c.headerHidden) << c.headings.join(u'/').toStdString();
        // Hiding affects the display alone: the text and the key can still be read.
        EXPECT_EQ(list.text(0, 1), QStringLiteral("7"));

        MultiColumnCombo combo;
        combo.setColumns(c.headings);
        combo.addTabbedRow(QStringLiteral("Operating Cash - First National Bank Checking\t7"));
        // view() returns the general item view type. The cast is unchecked and relies on the combo
        // using a tree view for its popup.
        auto* popup = static_cast<QTreeView*>(combo.view());
        EXPECT_EQ(popup->isColumnHidden(1), c.keyHidden) << c.headings.join(u'/').toStdString();
        EXPECT_EQ(combo.key(0).toLongLong(), 7);
    }
}
