/*
 * Tests the rules for journal names on two levels: through the functions that check, add, rename
 * and remove names in the JournalNames table, and through the window whose grid edits the same
 * table. Starting rows go in by direct SQL where a test needs them, the calls under test do the
 * other writing, and the outcome is read back with names(), the message texts shown and the cells
 * of the grid.
 */
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/WindowSupport.h"
#include "ledger/JournalNameRules.h"
#include "ledger/forms/JournalNames.h"
#include <QTableWidget>

using namespace JournalNameRules;

namespace {

class JournalNameTest : public LedgerTest {
protected:
    // Inserts by plain SQL instead of add(), so a test can also set up rows that add() would
    // refuse, such as a null or a repeated name.
    void store(const QVariant& name)
    {
        ledger().execute(QStringLiteral("INSERT INTO JournalNames (JournalName) VALUES (?)"), {name});
    }
};

TEST_F(JournalNameTest, NamesAreCheckedTrimmedAndWithoutRegardToCase)
{
    store(QStringLiteral("Sales"));
    store(QStringLiteral("Payroll"));
    // The digit strings pin the limit at 20 characters after trimming: 21 digits are too long, 20
    // digits between blanks pass.
    const struct { const char* name; Refusal refusal; } cases[] = {
        {"", Refusal::Blank},
        {"   ", Refusal::Blank},
        {"  SALES ", Refusal::Duplicate},
        {"sales", Refusal::Duplicate},
        {"123456789012345678901", Refusal::TooLong},
        {"  12345678901234567890  ", Refusal::None},    // blanks around do not count
        {"Sales Tax", Refusal::None},
    };
    for (const auto& c : cases) EXPECT_EQ(check(ledger(), QString::fromLatin1(c.name)), c.refusal) << c.name;
    // Renaming a name to itself in another case is no duplicate of itself, but of another name it is.
    EXPECT_EQ(check(ledger(), QStringLiteral("SALES"), QStringLiteral("Sales")), Refusal::None);
    EXPECT_EQ(check(ledger(), QStringLiteral("payroll "), QStringLiteral("Sales")), Refusal::Duplicate);
}

TEST_F(JournalNameTest, AddRenameAndRemoveWriteOnlyWhatIsAllowed)
{
    EXPECT_TRUE(add(ledger(), QStringLiteral("  Sales  ")));
    EXPECT_FALSE(add(ledger(), QStringLiteral("SALES")));
    EXPECT_FALSE(add(ledger(), QString()));
    // Texts pile up in the order shown, and the refusal quotes the name as typed, not as stored.
    EXPECT_EQ(shownTexts(), (QStringList{"The journal name \"SALES\" is already in the list.",
                                         "A journal name cannot be blank."}));
    EXPECT_TRUE(add(ledger(), QStringLiteral("Payroll")));
    EXPECT_FALSE(rename(ledger(), QStringLiteral("Payroll"), QStringLiteral("sales")));
    EXPECT_FALSE(rename(ledger(), QStringLiteral("Payroll"), QStringLiteral("A name far too long for it")));
    EXPECT_TRUE(rename(ledger(), QStringLiteral("Payroll"), QStringLiteral("Wages")));
    EXPECT_EQ(names(ledger()), (QStringList{"Sales", "Wages"}));
    EXPECT_TRUE(remove(ledger(), QStringLiteral("Sales")));
    EXPECT_EQ(names(ledger()), QStringList{"Wages"});
}

TEST_F(JournalNameTest, OlderBlankAndDuplicateRowsCanBeMendedOneAtATime)
{
    store(QVariant());
    store(QStringLiteral("Cash"));
    store(QStringLiteral("Cash"));
    // Two rows match "Cash" but one is renamed; the other stays for a later mending.
    EXPECT_TRUE(rename(ledger(), QStringLiteral("Cash"), QStringLiteral("Cash Receipts")));
    // The null string stands for the row whose name is null.
    EXPECT_TRUE(remove(ledger(), QString()));
    EXPECT_EQ(names(ledger()), (QStringList{"Cash", "Cash Receipts"}));
}

TEST_F(JournalNameTest, WindowAddsInTheEmptyRowAndPutsBackARefusedName)
{
    store(QStringLiteral("Sales"));
    JournalNames window;
    window.show();
    QTableWidget* grid = control<QTableWidget>(&window, QStringLiteral("XGrid1"));
    // One row for "Sales" and the empty one for adding.
    ASSERT_EQ(grid->rowCount(), 2);
    grid->item(1, 0)->setText(QStringLiteral("Payroll"));
    settle();
    EXPECT_EQ(names(ledger()), (QStringList{"Payroll", "Sales"}));
    ASSERT_EQ(grid->rowCount(), 3);
    // Names are sorted, so "Payroll" has taken row 0 and "Sales" has moved to row 1.
    grid->item(0, 0)->setText(QStringLiteral("sales"));
    settle();
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Payroll"));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("The journal name \"sales\" is already in the list."));
    grid->setCurrentCell(1, 0);
    pressKey(grid, Qt::Key_Delete);
    EXPECT_EQ(names(ledger()), QStringList{"Payroll"});
}

}  // namespace
