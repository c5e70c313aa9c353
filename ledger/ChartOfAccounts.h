#pragma once
// The rules of the chart of accounts: the category tree as stored in Category, the accounts
// of a category and their numbering. The chart windows gather input and call these; every
// message goes through the message routine.
#include "platform/Db.h"
#include <QString>
#include <optional>
#include <vector>

namespace ChartOfAccounts {

// The stored order of Category: the window rewrites the table in Sequence order, and a
// category added since has no Sequence yet and a higher key, so it follows.
inline const QString CategoryOrder = QStringLiteral("(\"Sequence\" IS NULL), \"Sequence\", \"Key\"");

inline const QString BaseParent = QStringLiteral("0_");

struct CategoryRow {
    QString key;            // "006_"
    QString subOf;          // the parent's key; "0_" for a base category
    QString description;
    bool isBase() const { return subOf == BaseParent; }
};
using CategoryTree = std::vector<CategoryRow>;    // depth-first, every row after its parent

struct LoadedTree {
    CategoryTree rows;
    std::vector<CategoryRow> unplaced;   // parent missing, or part of a loop of parents
    bool complete() const { return unplaced.empty(); }
};

// Reads every Category row and places each under its parent wherever it is stored, siblings
// in stored order. Raises gCategoryKey to the highest key read. Rows that cannot be placed
// are reported (title "Categories_get_nodes") and left out; such a tree must not be written back.
LoadedTree loadCategoryTree(db::Database& d);

// Format(gCategoryKey + 1, "000") & "_", raising gCategoryKey.
QString takeNextCategoryKey();

// The node's path as the tree shows it: descriptions from the base down, joined by "\".
QString categoryPath(const CategoryTree& tree, const QString& key);
// True when candidate is key itself or lies below it.
bool isSameOrBelow(const CategoryTree& tree, const QString& key, const QString& candidate);

enum class MoveCheck { Allowed, BaseCategory, OwnDescendant };
MoveCheck checkMove(const CategoryTree& tree, const QString& key, const QString& newParent);
// Shows the refusal of a move; the answer of the box (OK or Cancel).
int showMoveRefusal(MoveCheck refusal);

// Writes Category again from the tree, Sequence 1 to n in tree order, in one transaction.
// Refuses (AppError, nothing written) when the tree does not hold exactly the stored keys.
void rewriteCategories(db::Database& d, const CategoryTree& tree);

// The DELETE button's rules for a category: base and categories holding accounts or
// sub-categories are refused; otherwise the user is asked. True when the row was deleted.
bool deleteCategory(db::Database& d, const CategoryRow& category);

// The stored row of a category, for the category window to edit; nullopt when there is none.
std::optional<CategoryRow> loadCategory(db::Database& d, const QString& key);

// SAVE of the category window. Empty parentKey shows "You must set the Sub-Category"; a parent
// that is the category itself or lies below it is refused. Returns the saved key, or empty
// when refused. Add mode takes the next key; edit mode rewrites the row of editKey.
QString saveCategory(db::Database& d, const CategoryTree& tree, bool addMode, const QString& editKey,
                     const QString& description, const QString& parentKey);

struct AccountLine {
    qint64 key = 0;
    QString description;
    QString majorCategory;
    QString minorCategory;
    int number = 0;
};
// The stored account, for the account window to edit; nullopt when there is none.
std::optional<AccountLine> loadAccount(db::Database& d, qint64 accountKey);
std::vector<AccountLine> accountsOf(db::Database& d, const QString& minorCategory);
// rtpad(Description, 51) & MajorCategory & MinorCategory & Format([Account Number], "#####").
QString accountLineText(const AccountLine& account);

// Gives the accounts of the category the numbers 1 to n in the order of keys, in one
// transaction; accounts of the category missing from keys follow in their former order.
void renumberAccounts(db::Database& d, const QString& minorCategory, const std::vector<qint64>& keys);
// The number a new account of the category takes: the count of its accounts + 1, raised
// past any number already taken.
int nextAccountNumber(db::Database& d, const QString& minorCategory);

// SAVE of the account window. Empty categoryKey shows "You must select a Category for this
// Account." with a beep. An added account, or one moved to another category, takes the next
// free number there. Returns the account's Key, or 0 when refused.
qint64 saveAccount(db::Database& d, bool addMode, qint64 accountKey, const QString& description,
                   const QString& categoryKey, const QString& categoryPath);

// Asks "Delete Account: '...'" and deletes on Yes. True when deleted.
bool deleteAccount(db::Database& d, qint64 accountKey);

}  // namespace ChartOfAccounts
