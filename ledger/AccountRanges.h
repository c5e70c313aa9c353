#pragma once
// Chosen accounts per report section, kept in AccountRanges under a report name such as
// "OpStmt:Monthly" and a section number: the rules of the account selection window and the
// reader the reports use. A ticked group heading is stored too, with its 0 or negative key.
#include "platform/Db.h"
#include <QString>
#include <vector>

namespace AccountRanges {

inline const QString TableName = QStringLiteral("AccountRanges");
// Wide enough for the longest owner prefix ("Journals:") and a 32-character name.
constexpr int ReportNameWidth = 50;

// Owner table name, ":" and the report's name, both trimmed.
QString reportName(const QString& owner, const QString& name);
// The longest name the stored table can key under the owner's prefix (from the table's own
// width when it exists, which an older data folder may have made narrower).
int maxNameLength(db::Database& d, const QString& owner);
// Creates the table when it is missing.
void ensureTable(db::Database& d);

// One line of the selection grid: a group heading before each base category's accounts, then
// the accounts. A heading's key is minus its row number, so the first row's is 0.
struct Line {
    QString text;
    bool heading = false;
    bool ticked = false;
    qint32 key = 0;
};

// The accounts of the one or two base categories (blank keys are left out; none given lists
// every account), by category then description, each line ticked as stored for the section.
std::vector<Line> load(db::Database& d, const QString& reportName, qint32 section,
                       const QString& firstCategory = QString(), const QString& secondCategory = QString());
// Ticks or clears a line; a heading passes its tick to every account down to the next heading.
void setTick(std::vector<Line>& lines, size_t row, bool ticked);
void setAll(std::vector<Line>& lines, bool ticked);
// Replaces the section's stored rows with the ticked lines, top to bottom, in one transaction:
// a failure leaves the old rows. Creates the table when it is missing.
void save(db::Database& d, const QString& reportName, qint32 section, const std::vector<Line>& lines);

// Every stored AccountNumber of the section, headings included, in stored order; empty when
// the table does not exist.
std::vector<qint32> sectionKeys(db::Database& d, const QString& reportName, qint32 section);

}  // namespace AccountRanges
