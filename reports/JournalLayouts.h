#pragma once
// The named column layouts of the journal report, kept in the Journals table (one row per
// defined column), and their account ranges in AccountRanges under "Journals:" and the name.
// The designer window edits a grid of rows; these are its rules, headless.
#include "platform/Db.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace JournalLayouts {

inline const QString TableName = QStringLiteral("Journals");
inline const QString RangeOwner = QStringLiteral("Journals");
inline const QString RangeMark = QStringLiteral("*******");
constexpr int NameWidth = 16;
constexpr int HeadingWidth = 16;
constexpr int NewLayoutRows = 10;
// The amount picture is Size - 3 "#" and ".00": narrower leaves no room for a digit.
constexpr int MinAmountSize = 4;

enum Field : qint16 { Date = 0, AccountName = 1, Amount = 2, Description = 3, CheckNumber = 4, Source = 5, DepartmentName = 6 };
enum Sign : qint16 { AnySign = 0, Credit = 1, Debit = 2 };

// The ITEM list texts, by field number; the number in parentheses is the default width.
const QStringList& fieldTexts();
int defaultSize(int field);

// One grid row of the designer / one stored column.
struct Column {
    int field = -1;          // -1 no item: not stored
    bool range = false;      // has account ranges (stored flag; the grid shows RangeMark)
    int type = AnySign;
    QString heading;
    bool printFlag = true;
    int size = 0;
};

// Creates the table with its "PrimaryKey" index when it is missing.
void ensureTable(db::Database& d);
// Every layout that has a row, once each, in stored order.
QStringList layoutNames(db::Database& d);
// A layout name as it is stored: trimmed; nullopt (with a message) when empty or too long.
std::optional<QString> checkedName(const QString& typed, const QString& title);
// The stored columns by column number: as many rows as the highest column needs plus an empty
// one, at least NewLayoutRows; rows without a stored column have no item. The RANGE marks come
// from AccountRanges (a failed lookup leaves them clear). Empty when the layout has no rows.
std::vector<Column> load(db::Database& d, const QString& name);
// A new layout's rows.
std::vector<Column> newRows();
// Refuses (with a message naming the row) an amount column narrower than its picture.
bool checkRows(const std::vector<Column>& rows, const QString& title);
// Replaces the layout's rows by the grid rows that have an item, in one transaction: a
// failure leaves the stored layout as it was. Rows without an item keep their number free.
void save(db::Database& d, const QString& name, const std::vector<Column>& rows);
// Deletes the layout's rows; its account ranges stay.
void remove(db::Database& d, const QString& name);
// The account ranges of column 0 given to every row that has an item; with none, asks
// whether to clear every range of the layout. The stored Range flags follow, in the same
// transaction, so the report uses the ranges without a further save.
void applyFirstRanges(db::Database& d, const QString& name, const std::vector<Column>& rows, const QString& title);

}  // namespace JournalLayouts
