#pragma once
// The chart of accounts laid out for the reports and the budget window: per top-level
// category, its own row, then every sub-category in tree order, each category followed by a
// row of its accounts. Entries are addressed (top, row, column) and walked in that order.
#include "platform/Currency.h"
#include <QString>
#include <functional>
#include <vector>

namespace TavrelGlobal {

struct LedgerNode {
    QString Kind;           // "C" top-level category, "S" sub-category, "A" account; "" unused
    QString Description;    // category description, or the account's trimmed description
    QString Key;            // "001_" (trimmed) for a top category, the stored key of a
                            // sub-category, Accounts.Key as "00000000" for an account
};

// Grows to fit any chart: the top index is the top-level key's number ("005_" is 5), a row
// holds as many columns as it needs. Reading outside what was written gives a blank entry.
class LedgerStructure {
public:
    void clear() { m_tops.clear(); }
    bool empty() const { return m_tops.empty(); }
    // One past the highest top index, row or column written (0 when none).
    int topCount() const { return int(m_tops.size()); }
    int rowCount(int top) const;
    int columnCount(int top, int row) const;
    const LedgerNode& at(int top, int row, int column) const;
    LedgerNode& put(int top, int row, int column);      // grows as needed; raises 9 below 0

    // Every entry that is not blank, in (top, row, column) order.
    void walk(const std::function<void(int top, int row, int column, const LedgerNode&)>& visit) const;

private:
    std::vector<std::vector<std::vector<LedgerNode>>> m_tops;
};

// Per top index: the top-level category's description, and a total the ledger report keeps.
struct MajorCategoryEntry {
    QString Description;
    Currency Total;
};

extern LedgerStructure gLedgerStructure;
extern std::vector<MajorCategoryEntry> gMajorCategories;

// Builds gLedgerStructure anew from Category and Accounts and writes the top-level
// descriptions into gMajorCategories. A database error passes to the caller.
void getLedgerStructure();

// Key of the top-level category above the category (the key itself for a top-level one);
// empty when the key, or a parent on the way up, is missing, or when the parents form a loop.
QString get_majorCategory(const QString& categoryKey);

}  // namespace TavrelGlobal
