/*
 * Checks how the category and account tables are turned into the ledger layout, and how a
 * category's major category is found. The tests insert Category and Accounts rows, call
 * getLedgerStructure and then read the global gLedgerStructure by position or through its walk. A
 * position is a top category, a row below it and a column in that row. The layout is a snapshot: a
 * change to the tables shows after the next build, which replaces the one before.
 */
#include "ledger/testsupport/LedgerFixture.h"
#include "ledger/LedgerStructure.h"

using namespace TavrelGlobal;

namespace {

// The chart starts with the five base categories 001_ to 005_, so the tests add just what hangs
// below or beside them.
class LedgerLayout : public LedgerTest {
protected:
    LedgerLayout() : LedgerTest(DataFolder::Chart::BaseCategories) {}

    // subOf holds the key of the parent category, or "0_" for a top-level one, and sequence sets
    // the order among siblings.
    void addCategory(const QString& key, const QString& subOf, const QString& description, int sequence)
    {
        ledger().execute(QStringLiteral("INSERT INTO Category (Key, SubOf, CategoryDescription, Sequence) VALUES (?, ?, ?, ?)"),
                         {key, subOf, description, sequence});
    }
    // The category key goes into MinorCategory. The number decides the account's column, while the
    // key appears in the layout padded to eight digits.
    void addAccount(qint64 key, const QString& category, int number, const QString& description)
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MinorCategory, \"Account Number\") "
                                        "VALUES (?, ?, ?, ?)"),
                         {key, description, category, number});
    }
    // Flattens the layout to lines such as "1,2,1 A Checking 00000007". The three texts go in
    // through one arg call, so a percent sign in a description is not taken for a place marker.
    static QStringList entries()
    {
        QStringList out;
        gLedgerStructure.walk([&](int top, int row, int column, const LedgerNode& n) {
            out << QStringLiteral("%1,%2,%3 %4 %5 %6").arg(top).arg(row).arg(column).arg(n.Kind, n.Description, n.Key);
        });
        return out;
    }
};

TEST_F(LedgerLayout, SmallChartEntryByEntry)
{
    // Stored out of tree order: the layout follows Sequence and [Account Number].
    addCategory(QStringLiteral("008_"), QStringLiteral("006_"), QStringLiteral("Petty Cash"), 8);
    // Cash has sequence 7 and Receivables 9, so Cash comes first under Assets. Its accounts fill
    // row 2 from column 1, its child Petty Cash gets row 3, and Receivables follows on row 4.
    addCategory(QStringLiteral("007_"), QStringLiteral("001_"), QStringLiteral("Receivables"), 9);
    addCategory(QStringLiteral("006_"), QStringLiteral("001_"), QStringLiteral("Cash"), 7);
    // The blanks around the description are expected to be gone in the layout.
    addAccount(42, QStringLiteral("006_"), 2, QStringLiteral("  Savings  "));
    addAccount(7, QStringLiteral("006_"), 1, QStringLiteral("Checking"));
    addAccount(3, QStringLiteral("002_"), 2, QStringLiteral("Accounts Payable"));
    // Number 1 puts Accrued before Accounts Payable, although its key 12345 is the higher one.
    addAccount(12345, QStringLiteral("002_"), 1, QStringLiteral("Accrued"));
    addAccount(9, QStringLiteral("004_"), 1, QStringLiteral("Rent"));

    getLedgerStructure();
    const QStringList expected = {
        QStringLiteral("1,0,0 C Assets 001_"),
        QStringLiteral("1,1,0 S Cash 006_"),
        QStringLiteral("1,2,1 A Checking 00000007"),
        QStringLiteral("1,2,2 A Savings 00000042"),
        QStringLiteral("1,3,0 S Petty Cash 008_"),
        QStringLiteral("1,4,0 S Receivables 007_"),
        QStringLiteral("2,0,0 C Liabilities 002_"),
        QStringLiteral("2,1,1 A Accrued 00012345"),
        QStringLiteral("2,1,2 A Accounts Payable 00000003"),
        QStringLiteral("3,0,0 C Equity 003_"),
        QStringLiteral("4,0,0 C Income 004_"),
        QStringLiteral("4,1,1 A Rent 00000009"),
        QStringLiteral("5,0,0 C Expenses 005_"),
    };
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(gLedgerStructure.rowCount(3), 1);        // a bare top category: row 0 only
    EXPECT_EQ(gLedgerStructure.rowCount(4), 2);
    // A position that holds nothing, inside a row or under a top category that doesn't exist,
    // gives an empty node.
    EXPECT_EQ(gLedgerStructure.at(1, 3, 1).Kind, QString());
    EXPECT_EQ(gLedgerStructure.at(9, 0, 0).Kind, QString());
    // The list is indexed by category number, so indexes 1 to 5 need a size of at least 6.
    ASSERT_GE(gMajorCategories.size(), 6u);
    EXPECT_EQ(gMajorCategories[2].Description, QStringLiteral("Liabilities"));

    // A second build starts from nothing.
    ledger().execute(QStringLiteral("DELETE FROM Accounts WHERE Key = 9"));
    getLedgerStructure();
    QStringList without = expected;
    without.removeAll(QStringLiteral("4,1,1 A Rent 00000009"));
    EXPECT_EQ(entries(), without);
    // With its one account gone, Income is back to its heading row.
    EXPECT_EQ(gLedgerStructure.rowCount(4), 1);
}

TEST_F(LedgerLayout, GrowsPastTheOldBounds)
{
    // Fifteen sub-categories with accounts under one top category (thirty rows), one of them
    // holding 300 accounts, and a top-level key above 005_.
    int sequence = 10;
    for (int i = 0; i < 15; ++i) {
        // Three digits with leading zeros: i = 0 gives "010_" and i = 14 gives "024_".
        const QString key = QStringLiteral("%1_").arg(10 + i, 3, 10, QLatin1Char('0'));
        addCategory(key, QStringLiteral("005_"), QStringLiteral("Expense group %1").arg(i), ++sequence);
        // The last group, 024_, gets no account here because the 300 go there.
        if (i < 14) addAccount(1000 + i, key, 1, QStringLiteral("Account %1").arg(i));
    }
    ledger().beginTrans();
    for (int n = 1; n <= 300; ++n) addAccount(5000 + n, QStringLiteral("024_"), n, QStringLiteral("Unit %1").arg(n));
    ledger().commitTrans();
    addCategory(QStringLiteral("009_"), QStringLiteral("0_"), QStringLiteral("Statistics"), 99);

    getLedgerStructure();
    // Row 0 is the heading, and group i takes rows 2i + 1 and 2i + 2. For i = 14 that is 29 and
    // 30, hence 31 rows.
    EXPECT_EQ(gLedgerStructure.rowCount(5), 31);
    EXPECT_EQ(gLedgerStructure.at(5, 29, 0).Key, QStringLiteral("024_"));
    // Column 0 of an account row counts too, so 300 accounts make 301 columns and the last one,
    // key 5300, stands in column 300.
    EXPECT_EQ(gLedgerStructure.columnCount(5, 30), 301);
    EXPECT_EQ(gLedgerStructure.at(5, 30, 300).Key, QStringLiteral("00005300"));
    EXPECT_EQ(gLedgerStructure.at(5, 30, 300).Kind, QStringLiteral("A"));
    EXPECT_EQ(gLedgerStructure.at(9, 0, 0).Description, QStringLiteral("Statistics"));

    // The walk keeps (top, row, column) order.
    std::tuple<int, int, int> previous{-1, 0, 0};
    bool ordered = true;
    gLedgerStructure.walk([&](int top, int row, int column, const LedgerNode&) {
        const std::tuple<int, int, int> here{top, row, column};
        // The strict comparison also catches a position visited twice.
        ordered = ordered && previous < here;
        previous = here;
    });
    EXPECT_TRUE(ordered);
}

TEST_F(LedgerLayout, MajorCategoryWalksUpToTheBase)
{
    addCategory(QStringLiteral("006_"), QStringLiteral("001_"), QStringLiteral("Cash"), 6);
    addCategory(QStringLiteral("007_"), QStringLiteral("006_"), QStringLiteral("Banks"), 7);
    addCategory(QStringLiteral("010_"), QStringLiteral("011_"), QStringLiteral("Loop A"), 10);
    addCategory(QStringLiteral("011_"), QStringLiteral("010_"), QStringLiteral("Loop B"), 11);
    addCategory(QStringLiteral("012_"), QStringLiteral("012_"), QStringLiteral("Own parent"), 12);
    addCategory(QStringLiteral("013_"), QStringLiteral("099_"), QStringLiteral("Orphan"), 13);
    const struct { const char* key; const char* major; } cases[] = {
        {"001_", "001_"}, {"006_", "001_"}, {"007_", "001_"},
        {"404_", ""}, {"013_", ""}, {"010_", ""}, {"012_", ""},
    };
    // The search climbs SubOf until it reaches a base category: 007_ goes to 006_ and on to 001_.
    // An unknown key, a missing parent and a loop give an empty string, without a message.
    for (const auto& c : cases)
        EXPECT_EQ(get_majorCategory(QString::fromLatin1(c.key)), QString::fromLatin1(c.major)) << c.key;
    EXPECT_TRUE(messages.shown.empty());

    // The loop is not reachable from a base category, so the layout ignores it.
    getLedgerStructure();
    // Assets, Cash and Banks take one row each, as there are no accounts.
    EXPECT_EQ(gLedgerStructure.rowCount(1), 3);
}

}  // namespace
