/*
 * Reads the categories and accounts in two queries, groups them by parent in memory, and lays them
 * out as a grid of top category, row and column. Each top category is then walked depth first,
 * with one row counter passed by reference through the recursion so that every category and
 * account row lands below the one before. The result stays in two globals that readers share until
 * the next build. The climb from a category to its top-level one does not use the grid; it queries
 * the table one parent at a time.
 */
#include "ledger/LedgerStructure.h"
#include "core/LogError.h"
#include "core/LedgerDb.h"
#include "platform/VbRuntime.h"
#include <QHash>
#include <QSet>

namespace TavrelGlobal {

LedgerStructure gLedgerStructure;
// Unlike the grid, this is not cleared by a build: it only grows, and only the descriptions are
// overwritten, so the totals stay as they were.
std::vector<MajorCategoryEntry> gMajorCategories;

namespace {

// at() returns a reference, so the blank entry has to be an object that outlives the call.
const LedgerNode kBlank;
const QString kTopParent = QStringLiteral("0_");

struct CategoryRow {
    QString key;            // as stored
    QString subOf;          // trimmed
    QString description;
};

struct AccountRow {
    qint64 key = 0;
    QString description;
};

// The whole chart read once: categories by parent, accounts by category, each in walk order.
struct Chart {
    std::vector<CategoryRow> tops;
    QHash<QString, std::vector<CategoryRow>> children;
    QHash<QString, std::vector<AccountRow>> accounts;
};

// Both sides of each lookup go through this, so a parent written "005a " still finds the children
// filed under "005A".
QString keyOf(const QString& key) { return key.trimmed().toUpper(); }

Chart readChart(db::Database& d)
{
    Chart chart;
    // The first sort term is false for a category without a sequence, which puts those first; the
    // others follow by sequence, and equal ones by key.
    db::Query categories(d, QStringLiteral(
        "SELECT \"Key\", \"SubOf\", \"CategoryDescription\" FROM \"Category\" ORDER BY (\"Sequence\" IS NOT NULL), \"Sequence\", \"Key\""));
    while (categories.next()) {
        CategoryRow row{categories.text(QStringLiteral("Key")), categories.text(QStringLiteral("SubOf")).trimmed(),
                        categories.text(QStringLiteral("CategoryDescription"))};
        // A category whose parent is not in the table is still filed under that parent's key, but
        // the walk never asks for it, so it does not appear in the grid.
        if (row.subOf == kTopParent) chart.tops.push_back(row);
        else chart.children[keyOf(row.subOf)].push_back(row);
    }
    db::Query accounts(d, QStringLiteral(
        "SELECT \"Key\", \"Description\", \"MinorCategory\" FROM \"Accounts\" ORDER BY \"Account Number\", \"Key\""));
    while (accounts.next())
        chart.accounts[keyOf(accounts.text(QStringLiteral("MinorCategory")))].push_back(
            {accounts.integer(QStringLiteral("Key")), Vb::Trim(accounts.text(QStringLiteral("Description")))});
    return chart;
}

// The category's accounts fill the row from column 1; the row is used only when one was written.
void putAccounts(const Chart& chart, const QString& categoryKey, int& row, int top)
{
    const auto found = chart.accounts.constFind(keyOf(categoryKey));
    if (found == chart.accounts.cend() || found->empty()) return;
    // Counting starts at column 1, so column 0 of an account row stays blank and walk passes over
    // it.
    int column = 0;
    for (const AccountRow& account : *found) {
        LedgerNode& node = gLedgerStructure.put(top, row, ++column);
        node.Kind = QStringLiteral("A");
        node.Description = account.description;
        // Account 42 becomes "00000042".
        node.Key = Vb::Format(account.key, QStringLiteral("00000000"));
    }
    ++row;
}

// Each category takes its own row, then its accounts' row if it has accounts, then its children.
// With accounts in both, a top category and its one sub-category give: row 0 the top category, row
// 1 its accounts, row 2 the sub-category, row 3 its accounts. The set of placed keys also ends the
// recursion when parents form a loop.
void putSubCategories(const Chart& chart, const QString& parentKey, int& row, int top, QSet<QString>& placed)
{
    const auto found = chart.children.constFind(keyOf(parentKey));
    if (found == chart.children.cend()) return;
    for (const CategoryRow& child : *found) {
        if (placed.contains(keyOf(child.key))) continue;   // never twice, whatever the table holds
        placed.insert(keyOf(child.key));
        LedgerNode& node = gLedgerStructure.put(top, row, 0);
        node.Kind = QStringLiteral("S");
        node.Description = child.description;
        node.Key = child.key;
        ++row;
        putAccounts(chart, child.key, row, top);
        putSubCategories(chart, child.key, row, top, placed);
    }
}

}  // namespace

int LedgerStructure::rowCount(int top) const
{
    return top >= 0 && top < topCount() ? int(m_tops[size_t(top)].size()) : 0;
}

int LedgerStructure::columnCount(int top, int row) const
{
    return row >= 0 && row < rowCount(top) ? int(m_tops[size_t(top)][size_t(row)].size()) : 0;
}

const LedgerNode& LedgerStructure::at(int top, int row, int column) const
{
    // columnCount gives 0 for a bad row and, through rowCount, for a bad top, so this one test
    // covers all three indexes.
    if (column < 0 || column >= columnCount(top, row)) return kBlank;
    return m_tops[size_t(top)][size_t(row)][size_t(column)];
}

// Skipped positions come into being blank: put(5, 0, 0) on an empty structure makes tops 0 to 5,
// the first five without rows. The returned reference holds only until the next put or clear,
// since growing a vector can move its entries.
LedgerNode& LedgerStructure::put(int top, int row, int column)
{
    if (top < 0 || row < 0 || column < 0) throw AppError::subscriptOutOfRange();
    if (size_t(top) >= m_tops.size()) m_tops.resize(size_t(top) + 1);
    auto& rows = m_tops[size_t(top)];
    if (size_t(row) >= rows.size()) rows.resize(size_t(row) + 1);
    auto& columns = rows[size_t(row)];
    if (size_t(column) >= columns.size()) columns.resize(size_t(column) + 1);
    return columns[size_t(column)];
}

// The visitor gets a reference into the structure while the loops run over it, so it must not call
// put or clear on the same structure.
void LedgerStructure::walk(const std::function<void(int, int, int, const LedgerNode&)>& visit) const
{
    for (int top = 0; top < topCount(); ++top)
        for (int row = 0; row < rowCount(top); ++row)
            for (int column = 0; column < columnCount(top, row); ++column) {
                const LedgerNode& node = m_tops[size_t(top)][size_t(row)][size_t(column)];
                if (!node.Kind.isEmpty()) visit(top, row, column, node);
            }
}

void getLedgerStructure()
{
    const Proc proc("TavrelGlobal_getLedgerStructure");
    // Clearing comes before reading, so a failed read leaves the structure empty and not with the
    // former chart.
    gLedgerStructure.clear();
    const Chart chart = readChart(ledgerDb());
    QSet<QString> placed;
    for (const CategoryRow& category : chart.tops) {
        // The number in the key is the index, so "005_" goes to top 5, and tops 0 to 4 stay
        // without rows if no category has those numbers.
        const int top = int(Vb::Val(category.key));
        if (top < 0) throw AppError::subscriptOutOfRange();
        placed.insert(keyOf(category.key));
        LedgerNode& node = gLedgerStructure.put(top, 0, 0);
        node.Kind = QStringLiteral("C");
        node.Description = category.description;
        node.Key = category.key.trimmed();
        if (size_t(top) >= gMajorCategories.size()) gMajorCategories.resize(size_t(top) + 1);
        gMajorCategories[size_t(top)].Description = category.description;
        int row = 1;
        putAccounts(chart, category.key, row, top);
        putSubCategories(chart, category.key, row, top, placed);
    }
}

// Climbs by SubOf until it meets a category directly under "0_": from a key whose SubOf is "005_",
// the second query finds "005_" itself and its stored key is returned. A database error is
// reported here and not passed on, so the caller then gets an empty result just as for a missing
// key.
QString get_majorCategory(const QString& categoryKey)
{
    const Proc proc("TavrelGlobal_get_majorCategory");
    QString result;
    try {
        db::Database& d = ledgerDb();
        const QString sql = QStringLiteral("SELECT \"Key\", \"SubOf\" FROM \"Category\" WHERE \"Key\" = ?");
        QSet<QString> seen;
        QString key = categoryKey.trimmed();
        // A key met a second time means the parents form a loop; the climb ends there with an
        // empty result.
        while (!seen.contains(keyOf(key))) {
            seen.insert(keyOf(key));
            db::Query row(d, sql, {key});
            if (!row.next()) break;
            const QString subOf = row.text(QStringLiteral("SubOf")).trimmed();
            if (subOf == kTopParent) {
                result = row.text(QStringLiteral("Key"));
                break;
            }
            key = subOf;
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, LogError::currentProc());
    }
    return result;
}

}  // namespace TavrelGlobal
