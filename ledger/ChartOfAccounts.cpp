/*
 * Turns the Category table into a depth-first list of rows, answers questions about that list, and
 * stores changes to categories and their accounts. The tree is loaded first; path, ancestry and
 * move checks then work on the list in memory, while deletes and account work query the database
 * directly. Loading raises the shared counter gCategoryKey, from which new category keys are later
 * taken. The tree load, the saves and the deletes report an AppError themselves and return a
 * failed or incomplete result. The tree rewrite, the renumbering and the plain look-ups let it
 * pass to the caller.
 */
#include "ledger/ChartOfAccounts.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "ledger/LedgerGlobals.h"
#include "ledger/LedgerStructure.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include <QHash>
#include <QSet>
#include <functional>

namespace ChartOfAccounts {

namespace {

// Keys are compared in this form, so " 00a_" and "00A_" count as the same category. Sets and
// hashes of keys in this file must hold this form too, or look-ups miss.
QString keyOf(const QString& key) { return key.trimmed().toUpper(); }

// The pointer leads into the caller's tree and is good only until that vector changes. Null when
// no row has the key; with duplicate keys the first row wins.
const CategoryRow* findRow(const CategoryTree& tree, const QString& key)
{
    const QString wanted = keyOf(key);
    for (const CategoryRow& row : tree)
        if (keyOf(row.key) == wanted) return &row;
    return nullptr;
}

int say(const QString& text, int flags = Msg::OKOnly, const QString& title = QString())
{
    return LogError::ErrMsgBox(text, flags, title);
}

int report(const AppError& e, const QString& title)
{
    return LogError::ReportError(e, e.description(), Msg::Critical, title);
}

}  // namespace

// Reads all rows flat first, because a child may be stored before its parent, then walks down from
// the base rows. A row the walk never reaches has a missing parent or sits in a loop, and ends up
// in unplaced. An AppError while reading leaves rows empty and puts one blank row in unplaced, so
// complete() is false.
LoadedTree loadCategoryTree(db::Database& d)
{
    const Proc proc("Categories_get_nodes");
    LoadedTree loaded;
    try {
        std::vector<CategoryRow> stored;
        db::Query q(d, QStringLiteral("SELECT \"Key\", \"SubOf\", \"CategoryDescription\" FROM \"Category\" ORDER BY ") + CategoryOrder);
        while (q.next()) {
            CategoryRow row{q.text(QStringLiteral("Key")).trimmed(), q.text(QStringLiteral("SubOf")).trimmed(),
                            q.text(QStringLiteral("CategoryDescription")).trimmed()};
            // Val stops at the underscore, so "006_" gives 6. The counter is raised but never
            // lowered here, so a reload does not bring back numbers already taken in this session.
            const int number = int(Vb::Val(row.key));
            if (number > TavrelGlobal::gCategoryKey) TavrelGlobal::gCategoryKey = qint16(number);
            stored.push_back(row);
        }
        // Second pass: place each row under its parent wherever the parent was stored.
        QHash<QString, std::vector<int>> children;
        std::vector<int> tops;
        for (int i = 0; i < int(stored.size()); ++i) {
            // Rows are kept as indexes into stored, grouped by parent key; both groups keep the
            // stored order, which becomes the order of siblings.
            if (stored[size_t(i)].isBase()) tops.push_back(i);
            else children[keyOf(stored[size_t(i)].subOf)].push_back(i);
        }
        std::vector<bool> placed(stored.size(), false);
        // Adds the row before its children, which gives the parent-first order that
        // rewriteCategories demands. With A and B as base rows and A1 under A, the result is A,
        // A1, B. The placed flags keep a child from being added twice when two rows share a key,
        // and stop the recursion from going round.
        const std::function<void(int)> place = [&](int i) {
            placed[size_t(i)] = true;
            loaded.rows.push_back(stored[size_t(i)]);
            const auto found = children.constFind(keyOf(stored[size_t(i)].key));
            if (found == children.cend()) return;
            for (int child : *found)
                if (!placed[size_t(child)]) place(child);
        };
        for (int top : tops)
            if (!placed[size_t(top)]) place(top);
        QStringList keys;
        for (size_t i = 0; i < stored.size(); ++i)
            if (!placed[i]) {
                loaded.unplaced.push_back(stored[i]);
                keys << stored[i].key;
            }
        if (!loaded.complete())
            say(QStringLiteral("These categories name a parent that is missing or lies below them and cannot be "
                               "shown: %1. The category tree will not be saved.").arg(keys.join(QStringLiteral(", "))),
                Msg::Critical, LogError::currentProc());
    } catch (const AppError& e) {
        report(e, LogError::currentProc());
        // Rows that were not read would be lost by a rewrite.
        if (loaded.unplaced.empty()) loaded.unplaced.push_back(CategoryRow{});
    }
    return loaded;
}

// The counter moves on even if the caller never stores the key, so gaps in the numbering are
// normal. From 6 it goes to 7 and returns "007_"; past 999 the key simply grows, as in "1000_".
QString takeNextCategoryKey()
{
    TavrelGlobal::gCategoryKey = qint16(TavrelGlobal::gCategoryKey + 1);
    return Vb::Format(qint64(TavrelGlobal::gCategoryKey), QStringLiteral("000")) + QLatin1Char('_');
}

// Climbs from the node to its base row, putting each description in front of those found so far:
// Cash under Assets gives "Assets\Cash". An unknown key gives an empty path, and a missing parent
// ends the climb with the part already found.
QString categoryPath(const CategoryTree& tree, const QString& key)
{
    QStringList parts;
    QSet<QString> seen;
    // The set of visited keys ends the climb if the parents form a loop; without it such a tree
    // would hang here.
    for (const CategoryRow* row = findRow(tree, key); row && !seen.contains(keyOf(row->key));
         row = row->isBase() ? nullptr : findRow(tree, row->subOf)) {
        seen.insert(keyOf(row->key));
        parts.prepend(row->description);
    }
    return parts.join(QLatin1Char('\\'));
}

// Climbs from candidate towards the base and looks for key on the way, which needs no list of
// children. With 003_ under 002_ under 001_, candidate 003_ is below 001_, but 001_ is not below
// 003_. A candidate that is not in the tree gives false.
bool isSameOrBelow(const CategoryTree& tree, const QString& key, const QString& candidate)
{
    QSet<QString> seen;
    for (const CategoryRow* row = findRow(tree, candidate); row && !seen.contains(keyOf(row->key));
         row = row->isBase() ? nullptr : findRow(tree, row->subOf)) {
        if (keyOf(row->key) == keyOf(key)) return true;
        seen.insert(keyOf(row->key));
    }
    return false;
}

// The base test comes first, so a base row is refused whatever the target. For other rows a parent
// that is not in the tree gives Allowed, since the climb finds nothing; the caller must pass a
// real one.
MoveCheck checkMove(const CategoryTree& tree, const QString& key, const QString& newParent)
{
    const CategoryRow* row = findRow(tree, key);
    if (row && row->isBase()) return MoveCheck::BaseCategory;
    if (isSameOrBelow(tree, key, newParent)) return MoveCheck::OwnDescendant;
    return MoveCheck::Allowed;
}

// Allowed shows no box and answers OK, so the result alone does not tell whether a move was
// refused.
int showMoveRefusal(MoveCheck refusal)
{
    switch (refusal) {
    case MoveCheck::BaseCategory: return say(QStringLiteral("Cannot move Base category"));
    case MoveCheck::OwnDescendant:
        // A plain box: the tree refuses the drop, nothing to log.
        return MsgBox(QStringLiteral("A node can't be made a child of its own children."), Msg::OKCancel | Msg::Exclamation);
    case MoveCheck::Allowed: break;
    }
    return Msg::OK;
}

// The table is emptied and filled again, so the tree is checked twice beforehand: for its own
// shape, then against the stored keys. A failed check or statement throws before the commit, and
// the caller has to handle the AppError.
void rewriteCategories(db::Database& d, const CategoryTree& tree)
{
    const Proc proc("Categories_WriteCategories");
    QSet<QString> treeKeys;
    for (const CategoryRow& row : tree) {
        const QString key = keyOf(row.key);
        // One pass suffices because the rows are parent-first: a parent not yet in treeKeys is
        // either missing or listed too late. The same set catches duplicate keys.
        const bool parentFirst = row.isBase() || treeKeys.contains(keyOf(row.subOf));
        if (key.isEmpty() || treeKeys.contains(key) || !parentFirst)
            throw AppError(JetError::DuplicateKey, QStringLiteral("The category tree is not whole; Category was not rewritten."));
        treeKeys.insert(key);
    }
    db::Transaction txn(d);
    // The stored keys are read inside the transaction that deletes them. A category added or
    // deleted elsewhere since the tree was loaded makes the sets differ and stops the rewrite,
    // which would otherwise drop the new one or bring back the deleted one.
    QSet<QString> storedKeys;
    for (db::Query q(d, QStringLiteral("SELECT \"Key\" FROM \"Category\"")); q.next();)
        storedKeys.insert(keyOf(q.text(QStringLiteral("Key"))));
    if (storedKeys != treeKeys)
        throw AppError(JetError::DuplicateKey, QStringLiteral("The categories shown differ from those stored; Category was not rewritten."));
    d.execute(QStringLiteral("DELETE FROM \"Category\""));
    int sequence = 0;
    // Sequence follows the position in the tree, starting at 1, so the next load sorted by
    // CategoryOrder gives siblings in this same order.
    for (const CategoryRow& row : tree)
        d.execute(QStringLiteral("INSERT INTO \"Category\" (\"Key\", \"SubOf\", \"CategoryDescription\", \"Sequence\") "
                                 "VALUES (?, ?, ?, ?)"),
                  {row.key.trimmed(), row.isBase() ? BaseParent : row.subOf.trimmed(),
                   row.description.trimmed().left(32), ++sequence});
    txn.commit();
}

// The refusals run from cheapest to dearest, and the user is asked last, so nobody confirms a
// delete that is then refused. Both counts come from the database rather than the loaded tree, so
// they include rows stored since it was loaded.
bool deleteCategory(db::Database& d, const CategoryRow& category)
{
    const Proc proc("Categories_DeleteCategory");
    try {
        if (category.isBase()) {
            say(QStringLiteral("You cannot DELETE a base category"));
            return false;
        }
        const QVariantList key{category.key.trimmed()};
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Accounts\" WHERE \"MinorCategory\" = ?"), key).toLongLong() > 0) {
            say(QStringLiteral("Category in use by Account Master.  Cannot be deleted."));
            return false;
        }
        // Its sub-categories would name a parent that no longer exists.
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Category\" WHERE \"SubOf\" = ?"), key).toLongLong() > 0) {
            say(QStringLiteral("Category has Sub-Categories.  Cannot be deleted."));
            return false;
        }
        if (say(QStringLiteral("Delete Category: '") + category.description + QLatin1Char('\''),
                Msg::YesNo | Msg::Critical, QStringLiteral("Categories")) != Msg::Yes)
            return false;
        d.execute(QStringLiteral("DELETE FROM \"Category\" WHERE \"Key\" = ?"), key);
        return true;
    } catch (const AppError& e) {
        report(e, QStringLiteral("Categories"));
        return false;
    }
}

// Reads the table and not the loaded tree, so the window starts from the current values. An
// AppError passes to the caller.
std::optional<CategoryRow> loadCategory(db::Database& d, const QString& key)
{
    db::Query q(d, QStringLiteral("SELECT \"Key\", \"SubOf\", \"CategoryDescription\" FROM \"Category\" WHERE \"Key\" = ?"),
                {key.trimmed()});
    if (!q.next()) return std::nullopt;
    return CategoryRow{q.text(QStringLiteral("Key")).trimmed(), q.text(QStringLiteral("SubOf")).trimmed(),
                       q.text(QStringLiteral("CategoryDescription")).trimmed()};
}

// An empty result means nothing was saved and the user has already seen why. The tree is used just
// for the checks in edit mode; it is not changed here, so the caller's copy is out of date after a
// save.
QString saveCategory(db::Database& d, const CategoryTree& tree, bool addMode, const QString& editKey,
                     const QString& description, const QString& parentKey)
{
    const Proc proc("CategoryDetail_Save");
    if (parentKey.trimmed().isEmpty()) {
        MessageHost::current().beep();
        say(QStringLiteral("You must set the Sub-Category"));
        return QString();
    }
    // A new category has no key and no children yet, so the base and loop checks concern edits
    // alone.
    if (!addMode) {
        const CategoryRow* row = findRow(tree, editKey);
        if (row && row->isBase()) {
            say(QStringLiteral("You cannot EDIT a base category"));
            return QString();
        }
        // Hanging a category under itself or its own branch would cut the branch off from its base
        // row, and the next load could not place it.
        if (isSameOrBelow(tree, editKey, parentKey)) {
            showMoveRefusal(MoveCheck::OwnDescendant);
            return QString();
        }
    }
    // The same limit of 32 characters as in rewriteCategories, so a later rewrite does not shorten
    // the text further.
    const QString text = description.trimmed().left(32);
    const QString parent = parentKey.trimmed();
    try {
        if (!addMode) {
            // Sequence is left alone, so an edited category keeps its old rank when the table is
            // sorted.
            d.execute(QStringLiteral("UPDATE \"Category\" SET \"CategoryDescription\" = ?, \"SubOf\" = ? WHERE \"Key\" = ?"),
                      {text, parent, editKey.trimmed()});
            return editKey.trimmed();
        }
        // Another user may have taken the next key since this tree was loaded.
        for (;;) {
            // With the counter at 6 and 007_ already stored by someone else, the first insert
            // fails as a duplicate and the second round stores 008_. Each round takes a higher
            // number, so the loop moves past the taken keys; another error leaves it through the
            // outer catch.
            const QString key = takeNextCategoryKey();
            try {
                d.execute(QStringLiteral("INSERT INTO \"Category\" (\"Key\", \"SubOf\", \"CategoryDescription\") VALUES (?, ?, ?)"),
                          {key, parent, text});
                return key;
            } catch (const AppError& e) {
                if (e.number() != JetError::DuplicateKey) throw;
            }
        }
    } catch (const AppError& e) {
        report(e, QStringLiteral("Category Detail"));
        return QString();
    }
}

namespace {
// Ends in a blank so a WHERE clause can be appended, and must name each column that accountOf
// reads.
const QString kAccountColumns = QStringLiteral("SELECT \"Key\", \"Description\", \"MajorCategory\", \"MinorCategory\", "
                                               "\"Account Number\" FROM \"Accounts\" ");
// The values are matched to AccountLine by position, so a change in the order of its fields must
// be repeated here. The query must already stand on a row.
AccountLine accountOf(const db::Query& q)
{
    return {q.integer(QStringLiteral("Key")), q.text(QStringLiteral("Description")), q.text(QStringLiteral("MajorCategory")),
            q.text(QStringLiteral("MinorCategory")), int(q.integer(QStringLiteral("Account Number")))};
}
}  // namespace

std::optional<AccountLine> loadAccount(db::Database& d, qint64 accountKey)
{
    db::Query q(d, kAccountColumns + QStringLiteral("WHERE \"Key\" = ?"), {accountKey});
    if (!q.next()) return std::nullopt;
    return accountOf(q);
}

// Key breaks ties between equal numbers, so the order is the same on each call; renumberAccounts
// relies on it for accounts not in its list.
std::vector<AccountLine> accountsOf(db::Database& d, const QString& minorCategory)
{
    std::vector<AccountLine> lines;
    db::Query q(d, kAccountColumns + QStringLiteral("WHERE \"MinorCategory\" = ? ORDER BY \"Account Number\", \"Key\""),
                {minorCategory.trimmed()});
    while (q.next()) lines.push_back(accountOf(q));
    return lines;
}

// The width of 51 is one more than the 50 characters saveAccount keeps, which leaves a blank
// between the description and the categories.
QString accountLineText(const AccountLine& account)
{
    return DorvGlobal::rtpad(account.description, 51) + account.majorCategory + account.minorCategory +
           Vb::Format(qint64(account.number), QStringLiteral("#####"));
}

// Builds the full order first, then writes the numbers. For keys 7, 3, 7 in a category that holds
// 3, 5 and 7, the order becomes 7, 3, 5 and they get 1, 2 and 3. An AppError leaves before the
// commit and goes to the caller.
void renumberAccounts(db::Database& d, const QString& minorCategory, const std::vector<qint64>& keys)
{
    const Proc proc("Categories_SaveAccountOrder");
    const QString minor = minorCategory.trimmed();
    db::Transaction txn(d);
    std::vector<qint64> order;
    QSet<qint64> listed;
    for (qint64 key : keys)
        if (!listed.contains(key)) { listed.insert(key); order.push_back(key); }
    // Must run before the numbers are negated: accountsOf sorts by number, and negative numbers
    // would come back in reverse.
    for (const AccountLine& account : accountsOf(d, minor))
        if (!listed.contains(account.key)) order.push_back(account.key);
    // Negated first, so no two accounts of the category clash on the way.
    d.execute(QStringLiteral("UPDATE \"Accounts\" SET \"Account Number\" = -\"Account Number\" WHERE \"MinorCategory\" = ?"),
              {minor});
    int number = 0;
    // The number advances only when a row was changed. A key that has left the category matches
    // nothing and leaves no gap: for 7, 99, 3 with 99 elsewhere, 7 gets 1 and 3 gets 2.
    for (qint64 key : order)
        if (d.execute(QStringLiteral("UPDATE \"Accounts\" SET \"Account Number\" = ? WHERE \"Key\" = ? AND \"MinorCategory\" = ?"),
                      {number + 1, key, minor}) > 0)
            ++number;
    txn.commit();
}

// Starting from the count usually hits a free number at once. After deletions it may not: with 1,
// 2 and 4 in use the count gives 4, which is taken, so the result is 5 and the gap at 3 stays. The
// number is not reserved, so the caller should store it in the same transaction.
int nextAccountNumber(db::Database& d, const QString& minorCategory)
{
    const QVariantList minor{minorCategory.trimmed()};
    int number = int(d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Accounts\" WHERE \"MinorCategory\" = ?"), minor).toLongLong()) + 1;
    while (d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Accounts\" WHERE \"MinorCategory\" = ? AND \"Account Number\" = ?"),
                    {minorCategory.trimmed(), number}).toLongLong() > 0)
        ++number;
    return number;
}

// Choosing the number and writing the row share one transaction. The major category is derived
// from the minor one on each save, so the two stored columns change together. Zero stands for both
// a refusal and a reported error.
qint64 saveAccount(db::Database& d, bool addMode, qint64 accountKey, const QString& description,
                   const QString& categoryKey, const QString& categoryPath)
{
    const Proc proc("AccountDetail_Save");
    const QString minor = categoryKey.trimmed();
    if (minor.isEmpty()) {
        MessageHost::current().beep();
        say(QStringLiteral("You must select a Category for this Account."));
        return 0;
    }
    try {
        const QString major = TavrelGlobal::get_majorCategory(minor);
        const QString text = description.trimmed().left(50);
        const QString path = categoryPath.trimmed().left(128);
        db::Transaction txn(d);
        qint64 key = accountKey;
        if (addMode) {
            // nextAccountNumber runs before the insert, so the new account is not yet part of the
            // count.
            d.execute(QStringLiteral("INSERT INTO \"Accounts\" (\"Description\", \"MajorCategory\", \"MinorCategory\", "
                                     "\"Account Number\", \"CategoryPath\") VALUES (?, ?, ?, ?, ?)"),
                      {text, major, minor, nextAccountNumber(d, minor), path});
            key = d.lastInsertId();
        } else {
            // The stored category, not the one the window started with, decides whether this is a
            // move. An account deleted in the meantime gives the no-current-record error, which is
            // reported below.
            db::Query current(d, QStringLiteral("SELECT \"MinorCategory\" FROM \"Accounts\" WHERE \"Key\" = ?"), {key});
            if (!current.next()) throw AppError::noCurrentRecord();
            if (keyOf(current.text(QStringLiteral("MinorCategory"))) != keyOf(minor)) {
                // Its old number may be taken in the new category.
                d.execute(QStringLiteral("UPDATE \"Accounts\" SET \"Description\" = ?, \"MajorCategory\" = ?, \"MinorCategory\" = ?, "
                                         "\"Account Number\" = ?, \"CategoryPath\" = ? WHERE \"Key\" = ?"),
                          {text, major, minor, nextAccountNumber(d, minor), path, key});
            } else {
                // Account Number is left out on purpose of the SET list, so an account that stays
                // in its category keeps its place.
                d.execute(QStringLiteral("UPDATE \"Accounts\" SET \"Description\" = ?, \"MajorCategory\" = ?, \"MinorCategory\" = ?, "
                                         "\"CategoryPath\" = ? WHERE \"Key\" = ?"),
                          {text, major, minor, path, key});
            }
        }
        txn.commit();
        return key;
    } catch (const AppError& e) {
        report(e, QStringLiteral("Account Detail"));
        return 0;
    }
}

// The description is read from the table for the question, so an account that is already gone is
// reported before the user is asked anything.
bool deleteAccount(db::Database& d, qint64 accountKey)
{
    const Proc proc("Categories_DeleteAccount");
    try {
        QString description;
        {
            // The query has a block of its own, so it is finished before the box waits for an
            // answer and before the DELETE runs.
            db::Query row(d, QStringLiteral("SELECT \"Description\" FROM \"Accounts\" WHERE \"Key\" = ?"), {accountKey});
            if (!row.next()) throw AppError::noCurrentRecord();
            description = row.text(QStringLiteral("Description"));
        }
        if (say(QStringLiteral("Delete Account: '") + description.left(50).trimmed() + QLatin1Char('\''),
                Msg::YesNo | Msg::Critical, QStringLiteral("Accounts")) != Msg::Yes)
            return false;
        d.execute(QStringLiteral("DELETE FROM \"Accounts\" WHERE \"Key\" = ?"), {accountKey});
        return true;
    } catch (const AppError& e) {
        report(e, QStringLiteral("Categories"));
        return false;
    }
}

}  // namespace ChartOfAccounts
