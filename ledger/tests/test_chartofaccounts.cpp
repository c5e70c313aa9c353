/*
 * Exercises the chart's functions directly on the fixture's database and compares the stored rows,
 * the returned keys and the recorded messages. loadCategoryTree turns the Category table into a
 * list with parents before children, and that list is handed to the functions that rewrite, save
 * or check moves. The list is a copy, so it can lag behind the table, which some tests bring about
 * on purpose. Loading also updates gCategoryKey, the shared counter behind new category keys. The
 * starting chart has five base categories, Cash with Banks below it, and Repairs below Expenses.
 */
#include "ledger/testsupport/ChartFixture.h"

using namespace ChartOfAccounts;
using TavrelGlobal::gCategoryKey;

namespace {

// Reduces a tree to its keys in list order, so that one comparison covers both which rows are
// there and where they stand.
QStringList keysOf(const CategoryTree& tree)
{
    QStringList keys;
    for (const CategoryRow& row : tree) keys << row.key;
    return keys;
}

using ChartRules = ChartTest;

TEST_F(ChartRules, TreeLoadsChildrenStoredBeforeTheirParents)
{
    // 010_ is stored before its parent 009_, which hangs under 005_.
    addCategory(QStringLiteral("010_"), QStringLiteral("009_"), QStringLiteral("Roof"), 9);
    // The parent's Sequence, 10, is also higher than its child's 9. Neither the order of storing
    // nor the Sequence puts 009_ first, so its place must come from the parent links.
    addCategory(QStringLiteral("009_"), QStringLiteral("005_"), QStringLiteral("Building"), 10);
    const LoadedTree loaded = loadCategoryTree(ledger());
    EXPECT_TRUE(loaded.complete());
    EXPECT_EQ(keysOf(loaded.rows), (QStringList{"001_", "006_", "007_", "002_", "003_", "004_", "005_", "008_", "009_", "010_"}));
    // The path runs from the base category down to the category itself, joined with backslashes.
    EXPECT_EQ(categoryPath(loaded.rows, QStringLiteral("010_")), QStringLiteral("Expenses\\Building\\Roof"));
    // Loading leaves the counter at the highest key number found, here 10 from 010_, and new keys
    // are numbered from there.
    EXPECT_EQ(gCategoryKey, 10);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChartRules, TreeFollowsSequenceThenCategoriesAddedSince)
{
    // Inserted out of Sequence order; 011_ was added after the last rewrite and has none yet.
    addCategory(QStringLiteral("010_"), QStringLiteral("005_"), QStringLiteral("Roof"), 20);
    addCategory(QStringLiteral("011_"), QStringLiteral("005_"), QStringLiteral("Paint"));
    addCategory(QStringLiteral("009_"), QStringLiteral("005_"), QStringLiteral("Building"), 9);
    const LoadedTree loaded = loadCategoryTree(ledger());
    // Under 005_ the Sequence decides: 009_ with 9 stands before 010_ with 20. 011_ goes last
    // although it has no number; sorting a missing one as zero would put it ahead of 008_.
    EXPECT_EQ(keysOf(loaded.rows),
              (QStringList{"001_", "006_", "007_", "002_", "003_", "004_", "005_", "008_", "009_", "010_", "011_"}));
}

// Two ways a row can fail to reach a base category: 012_ names a parent that doesn't exist, and
// 013_ and 014_ name each other. A loader that just followed parents would not come to an end on
// the second.
TEST_F(ChartRules, RowsThatCannotBePlacedAreReportedAndBlockTheRewrite)
{
    addCategory(QStringLiteral("012_"), QStringLiteral("099_"), QStringLiteral("Orphan"));
    addCategory(QStringLiteral("013_"), QStringLiteral("014_"), QStringLiteral("Loop A"));
    addCategory(QStringLiteral("014_"), QStringLiteral("013_"), QStringLiteral("Loop B"));
    const LoadedTree loaded = loadCategoryTree(ledger());
    EXPECT_FALSE(loaded.complete());
    EXPECT_EQ(loaded.unplaced.size(), 3u);
    // The eight rows that can be placed are still returned, so the tree remains usable for
    // viewing.
    EXPECT_EQ(loaded.rows.size(), 8u);
    // One message covers the three rows, not one message each.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Categories_get_nodes"));
    EXPECT_EQ(messages.shown[0].flags, 16);
    EXPECT_TRUE(messages.shown[0].text.contains(QLatin1String("012_")));

    const QStringList before = storedCategories();
    // Writing these eight rows over a table of eleven would lose the three that were left out, so
    // the rewrite throws and the table stays as it was.
    EXPECT_THROW(rewriteCategories(ledger(), loaded.rows), AppError);
    EXPECT_EQ(storedCategories(), before);
}

// The position in the list becomes the Sequence, from 1 to 8. The stored parent comes from subOf,
// so a move has to change both: Banks goes to the end of the list, after Repairs, and gets 008_ as
// its parent.
TEST_F(ChartRules, RewriteNumbersTheTreeDepthFirst)
{
    CategoryTree tree = loadCategoryTree(ledger()).rows;
    // Banks moved under Repairs and Cash relabelled, as the tree window would.
    tree = {tree[0], tree[1], tree[3], tree[4], tree[5], tree[6], tree[7], tree[2]};
    // The new text has 38 characters and comes back as its first 32, ending in "r".
    tree[1].description = QStringLiteral("Cash on hand and in the banks, renamed");
    tree[7].subOf = QStringLiteral("008_");
    rewriteCategories(ledger(), tree);
    EXPECT_EQ(storedCategories(), (QStringList{
        "001_ 0_ Assets 1", "006_ 001_ Cash on hand and in the banks, r 2", "002_ 0_ Liabilities 3",
        "003_ 0_ Equity 4", "004_ 0_ Income 5", "005_ 0_ Expenses 6", "008_ 005_ Repairs 7", "007_ 008_ Banks 8"}));

    // A tree that lost a row, or lists a child before its parent, is not written.
    const QStringList stored = storedCategories();
    CategoryTree missing = tree;
    // Drops Banks from the list while the table still holds it.
    missing.pop_back();
    EXPECT_THROW(rewriteCategories(ledger(), missing), AppError);
    CategoryTree childFirst = tree;
    // Rows 6 and 7 are Repairs and Banks; swapped, Banks stands ahead of its new parent.
    std::swap(childFirst[6], childFirst[7]);
    EXPECT_THROW(rewriteCategories(ledger(), childFirst), AppError);
    EXPECT_EQ(storedCategories(), stored);
}

// A key that was once used must not return, even when its row is gone, or a new category would
// take on the identity of the deleted one.
TEST_F(ChartRules, NewCategoryKeyFollowsHighestEverSeen)
{
    addCategory(QStringLiteral("014_"), QStringLiteral("005_"), QStringLiteral("High"));
    // Called for its effect on gCategoryKey, which now stands at 14; the returned tree isn't
    // needed.
    loadCategoryTree(ledger());
    ledger().execute(QStringLiteral("DELETE FROM Category WHERE Key IN ('014_', '007_')"));
    const CategoryTree tree = loadCategoryTree(ledger()).rows;
    // After the deletion the highest key in the table is 008_, yet the counter still gives 015_.
    // The key argument is empty because an added category has none yet, and the blanks around the
    // name are trimmed.
    EXPECT_EQ(saveCategory(ledger(), tree, true, QString(), QStringLiteral("  Landscaping "), QStringLiteral("008_")),
              QStringLiteral("015_"));
    // The new category has Sequence 0 until a rewrite numbers the tree.
    EXPECT_EQ(storedCategories().last(), QStringLiteral("015_ 008_ Landscaping 0"));

    // Another user took 016_ meanwhile: the next free key is used.
    addCategory(QStringLiteral("016_"), QStringLiteral("005_"), QStringLiteral("Theirs"));
    // The tree passed in was loaded before 015_ and 016_ were stored, so the taken key can't be
    // found in it; the table has to be asked.
    EXPECT_EQ(saveCategory(ledger(), tree, true, QString(), QStringLiteral("Mine"), QStringLiteral("005_")),
              QStringLiteral("017_"));
}

// A refused save returns an empty key, shows one message and changes nothing. The four calls are a
// missing parent, a parent that is the category's own child, a category under itself, and an edit
// of a base category.
TEST_F(ChartRules, SaveCategoryRefusals)
{
    const CategoryTree tree = loadCategoryTree(ledger()).rows;
    const QStringList before = storedCategories();
    EXPECT_TRUE(saveCategory(ledger(), tree, true, QString(), QStringLiteral("No parent"), QString()).isEmpty());
    EXPECT_TRUE(saveCategory(ledger(), tree, false, QStringLiteral("006_"), QStringLiteral("Cash"), QStringLiteral("007_")).isEmpty());
    EXPECT_TRUE(saveCategory(ledger(), tree, false, QStringLiteral("006_"), QStringLiteral("Cash"), QStringLiteral("006_")).isEmpty());
    EXPECT_TRUE(saveCategory(ledger(), tree, false, QStringLiteral("001_"), QStringLiteral("Assets"), QStringLiteral("005_")).isEmpty());
    ASSERT_EQ(messages.shown.size(), 4u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You must set the Sub-Category"));
    EXPECT_EQ(messages.beeps, 1);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("A node can't be made a child of its own children."));
    EXPECT_EQ(messages.shown[2].text, QStringLiteral("A node can't be made a child of its own children."));
    EXPECT_EQ(messages.shown[3].text, QStringLiteral("You cannot EDIT a base category"));
    EXPECT_EQ(storedCategories(), before);

    // The accepted edit renames Banks and moves it to another branch in one call, and the key
    // stays the same.
    EXPECT_EQ(saveCategory(ledger(), tree, false, QStringLiteral("007_"), QStringLiteral("Bank accounts"), QStringLiteral("005_")),
              QStringLiteral("007_"));
    EXPECT_TRUE(storedCategories().contains(QStringLiteral("007_ 005_ Bank accounts 7")));
}

// checkMove decides from the tree alone. A base category can't be moved, even to a valid target,
// but it can receive others, as 002_ does here. A category counts as its own descendant, which
// rules out moving it onto itself.
TEST_F(ChartRules, MoveChecks)
{
    const CategoryTree tree = loadCategoryTree(ledger()).rows;
    EXPECT_EQ(checkMove(tree, QStringLiteral("001_"), QStringLiteral("005_")), MoveCheck::BaseCategory);
    EXPECT_EQ(checkMove(tree, QStringLiteral("006_"), QStringLiteral("007_")), MoveCheck::OwnDescendant);
    EXPECT_EQ(checkMove(tree, QStringLiteral("006_"), QStringLiteral("006_")), MoveCheck::OwnDescendant);
    EXPECT_EQ(checkMove(tree, QStringLiteral("007_"), QStringLiteral("008_")), MoveCheck::Allowed);
    EXPECT_EQ(checkMove(tree, QStringLiteral("006_"), QStringLiteral("002_")), MoveCheck::Allowed);
}

TEST_F(ChartRules, DeleteCategoryRules)
{
    // An answer of 0 marks the cases that are refused without a question. 006_ has accounts and
    // also the sub-category Banks; the message shows that the accounts are reported first.
    const struct { const char* key; const char* subOf; int answer; const char* message; bool deleted; } cases[] = {
        {"001_", "0_", 0, "You cannot DELETE a base category", false},
        {"006_", "001_", 0, "Category in use by Account Master.  Cannot be deleted.", false},
        {"007_", "006_", Msg::No, "Delete Category: 'Banks'", false},
        {"007_", "006_", Msg::Yes, "Delete Category: 'Banks'", true},
    };
    // With Plumbing gone, 008_ holds no accounts, so its refusal after the loop can come from
    // nothing but the sub-category added in the next line.
    ledger().execute(QStringLiteral("DELETE FROM Accounts WHERE Key = ?"), {plumbing});
    addCategory(QStringLiteral("009_"), QStringLiteral("008_"), QStringLiteral("Roof"));
    for (const auto& c : cases) {
        messages.shown.clear();
        if (c.answer) messages.answer(c.answer);
        // The row is built by hand with the same description for the four cases; it matters just
        // for the question about 007_, which quotes it.
        const CategoryRow row{QString::fromLatin1(c.key), QString::fromLatin1(c.subOf), QStringLiteral("Banks")};
        EXPECT_EQ(deleteCategory(ledger(), row), c.deleted) << c.message;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(c.message));
        // Asks the table as well, so that a wrong return value and a wrong deletion would both be
        // noticed.
        const bool stored = ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Category WHERE Key = ?"), {c.key}).toLongLong() == 1;
        EXPECT_EQ(stored, !c.deleted) << c.key;
    }
    // The list is cleared at the start of each round, so entry 0 is now the question from the last
    // case.
    EXPECT_EQ(messages.shown[0].flags, 20);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Categories"));

    // A category with sub-categories would orphan them.
    messages.shown.clear();
    EXPECT_FALSE(deleteCategory(ledger(), {QStringLiteral("008_"), QStringLiteral("005_"), QStringLiteral("Repairs")}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Category has Sub-Categories.  Cannot be deleted."));
    EXPECT_TRUE(loadCategoryTree(ledger()).complete());
}

TEST_F(ChartRules, AccountLineHoldsFixedColumns)
{
    const std::vector<AccountLine> lines = accountsOf(ledger(), QStringLiteral("006_"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].key, savings);
    // The name is padded to 51 characters, so Savings gets 44 blanks, followed by the major
    // category, the category and the account number without separators. Code that cuts fields out
    // by position depends on this width.
    EXPECT_EQ(accountLineText(lines[1]), QStringLiteral("Savings").leftJustified(51) + QStringLiteral("001_006_2"));
}

TEST_F(ChartRules, NewAccountTakesNextFreeNumber)
{
    const qint64 fourth = saveAccount(ledger(), true, 0, QStringLiteral(" Money market "), QStringLiteral("006_"),
                                      QStringLiteral("Assets\\Cash"));
    // Cash already holds three accounts, so the next number is 4. The name is trimmed as it is for
    // categories.
    EXPECT_EQ(accountNumber(fourth), 4);
    EXPECT_EQ(accountField(fourth, QStringLiteral("Description")), QStringLiteral("Money market"));
    EXPECT_EQ(accountField(fourth, QStringLiteral("MajorCategory")), QStringLiteral("001_"));
    EXPECT_EQ(accountField(fourth, QStringLiteral("CategoryPath")), QStringLiteral("Assets\\Cash"));

    // 008_ holds numbers 1 and 3: count + 1 = 3 is taken, so 4 is next.
    ledger().execute(QStringLiteral("UPDATE Accounts SET \"Account Number\" = 3 WHERE Key = ?"), {plumbing});
    addAccount(QStringLiteral("008_"), 1, QStringLiteral("Electric"), QStringLiteral("005_"));
    const qint64 added = saveAccount(ledger(), true, 0, QStringLiteral("Painting"), QStringLiteral("008_"), QStringLiteral("x"));
    EXPECT_EQ(accountNumber(added), 4);
    // The path given was "x", which names no category, so 005_ must have been found by going up
    // from 008_.
    EXPECT_EQ(accountField(added, QStringLiteral("MajorCategory")), QStringLiteral("005_"));

    // Without a category nothing is saved, and the returned key is 0.
    EXPECT_EQ(saveAccount(ledger(), true, 0, QStringLiteral("Nowhere"), QString(), QString()), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You must select a Category for this Account."));
    EXPECT_EQ(messages.beeps, 1);
}

// The number counts within a category, so it is kept on a rename but chosen anew on a move. The
// account moved is Checking, number 1 in Cash; its own key stays the same, so what refers to it by
// key still finds it.
TEST_F(ChartRules, AccountMovedToAnotherCategoryTakesFreeNumberThere)
{
    // Savings keeps number 2 when only its name changes ...
    EXPECT_EQ(saveAccount(ledger(), false, savings, QStringLiteral("Savings 2"), QStringLiteral("006_"), QStringLiteral("Assets\\Cash")),
              savings);
    EXPECT_EQ(accountNumber(savings), 2);
    // ... and takes 2 in 008_ (where 1 is Plumbing's) when moved, instead of clashing or failing.
    EXPECT_EQ(saveAccount(ledger(), false, checking, QStringLiteral("Checking"), QStringLiteral("008_"),
                          QStringLiteral("Expenses\\Repairs")), checking);
    EXPECT_EQ(accountNumber(checking), 2);
    // Both category columns have to follow the move, since the new category lies under another
    // base category.
    EXPECT_EQ(accountField(checking, QStringLiteral("MinorCategory")), QStringLiteral("008_"));
    EXPECT_EQ(accountField(checking, QStringLiteral("MajorCategory")), QStringLiteral("005_"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChartRules, RenumberFollowsTheListOrder)
{
    addAccount(QStringLiteral("006_"), 9, QStringLiteral("Added elsewhere"));
    // Must be read straight after the insert, before another insert replaces it.
    const qint64 late = ledger().lastInsertId();
    // Savings and Checking trade the numbers 1 and 2, so during the work one of them would meet a
    // number still held by the other.
    renumberAccounts(ledger(), QStringLiteral("006_"), {savings, checking, petty});
    EXPECT_EQ(accountNumber(savings), 1);
    EXPECT_EQ(accountNumber(checking), 2);
    EXPECT_EQ(accountNumber(petty), 3);
    EXPECT_EQ(accountNumber(late), 4);            // not in the list: after it, not left negative
    EXPECT_EQ(accountNumber(plumbing), 1);        // other categories untouched
}

TEST_F(ChartRules, DeleteAccountAsks)
{
    messages.answer(Msg::No);
    // The No comes first, so the same account is still there for the second call, which deletes
    // it. Both calls ask, hence two messages.
    EXPECT_FALSE(deleteAccount(ledger(), petty));
    messages.answer(Msg::Yes);
    EXPECT_TRUE(deleteAccount(ledger(), petty));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Delete Account: 'Petty'"));
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Accounts"));
    EXPECT_EQ(accountField(petty, QStringLiteral("Key")), QStringLiteral("<none>"));
}

}  // namespace
