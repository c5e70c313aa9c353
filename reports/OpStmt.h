#pragma once
// Saved operating statement definitions: one OpStmt row per name with the statement's print
// options. Its accounts are the AccountRanges rows under "OpStmt:" and the name (sections 1
// income, 2 expense), which deleting a definition keeps. Names compare without regard to case.
#include "platform/Db.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace OpStmt {

inline const QString TableName = QStringLiteral("OpStmt");
inline const QString RangeOwner = QStringLiteral("OpStmt");
constexpr int NameWidth = 32;
constexpr int IncomeSection = 1;
constexpr int ExpenseSection = 2;

struct Definition {
    QString ReportName;      // trimmed
    qint16 Detail = 0;       // 0 Detail, 1 Summary, 2 Totals
    qint16 Current = 0;      // 0 the month, 1 quarter to date, 2 year to date
    bool Prior = false;
    bool Percent = false;
    bool YTD = false;
    bool Zero = false;
};

void ensureTable(db::Database& d);
// Every saved name in the table's order; none when the table does not exist yet.
QStringList names(db::Database& d);
// The definition saved under the trimmed name; none when there is none or no table.
std::optional<Definition> find(db::Database& d, const QString& name);
// Adds the definition, or rewrites the one saved under storedName.
void add(db::Database& d, const Definition& definition);
void update(db::Database& d, const QString& storedName, const Definition& definition);
void remove(db::Database& d, const QString& name);
// The longest name both OpStmt and the account range table can key under "OpStmt:".
int maxNameLength(db::Database& d);
// "OpStmt:" and the trimmed name: the key of the definition's account ranges.
QString rangeName(const QString& name);

}  // namespace OpStmt
