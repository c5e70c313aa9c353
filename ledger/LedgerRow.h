#pragma once
// One ledger row: a staging row of TransactionTemp or a posted row of Transactions. The two
// tables share their columns in one order (posting copies a row across by position), so one
// column table and one row type serve every writer of either, and nothing else inserts into
// them. The counter IndexNumber numbers each new row itself; RecFlag, which the schema upgrade
// appends to Transactions, is written only by the writers that set it.
#include "core/TavrelGlobal.h"
#include "platform/Currency.h"
#include "platform/Statement.h"
#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace db { class Database; class RowValues; }

namespace TavrelGlobal {

// The shared columns in their stored order, IndexNumber left out.
enum class LedgerColumn {
    CompanyNumber, DepartmentNumber, AccountNumber, FiscalYear, Date, Journal, Source, Description,
    VendorNumber, CheckNumber, Amount, MajorCategory, MinorCategory,
};
constexpr int LedgerColumnCount = 13;
inline constexpr std::array<const char*, LedgerColumnCount> LedgerColumnNames = {
    "CompanyNumber", "DepartmentNumber", "AccountNumber", "FiscalYear", "Date", "Journal", "Source",
    "Description", "VendorNumber", "CheckNumber", "Amount", "MajorCategory", "MinorCategory"};
constexpr int position(LedgerColumn c) { return int(c); }
static_assert(LedgerColumnCount == position(LedgerColumn::MinorCategory) + 1);
static_assert(std::string_view(LedgerColumnNames[position(LedgerColumn::Date)]) == "Date");
static_assert(std::string_view(LedgerColumnNames[position(LedgerColumn::Amount)]) == "Amount");
static_assert(std::string_view(LedgerColumnNames[position(LedgerColumn::MinorCategory)]) == "MinorCategory");
// The shared columns quoted, in order: "\"CompanyNumber\", \"DepartmentNumber\", ...".
QString ledgerColumnList();

// An empty key, number or text (a null QString) is stored empty (NULL); an empty text that is
// not null is stored as that text.
struct LedgerRow {
    std::optional<qint64> company, department, account;
    // The new year on the year-end close's rows, the template row's on check entry's, the
    // date's calendar year on the reconciliation's adjustments; empty on every other writer's.
    std::optional<qint64> fiscalYear;
    QDate date;                        // an invalid date is stored empty
    QString journal;                   // see stagedJournal()
    QString source, description;
    std::optional<qint64> vendor;      // check entry's rows only
    std::optional<qint64> check = 0;   // 0 when none
    Currency amount;
    std::optional<qint64> majorCategory, minorCategory;   // check entry's rows only (from its template)
    std::optional<bool> recFlag;       // Transactions only: set when the reconciliation clears the row
};

// A key or number held in a variant (a window's chosen key, a stored value): empty when null.
std::optional<qint64> optionalKey(const QVariant& value);

// A journal name as manual entry and the payables load stage it: control characters dropped,
// trimmed, and padded with blanks in front to JournalWidth.
QString stagedJournal(const QString& name);

// The shared columns of a row read by name (SELECT * or the column list), typed as stored.
LedgerRow readLedgerRow(const db::RowValues& row);

// The shared columns exactly as stored, for posting's copy of a staging row.
using StoredLedgerColumns = std::array<db::StoredValue, LedgerColumnCount>;

// The one writer of both tables. Statements are prepared when first used and kept, so one
// writer serves a run of many rows; call it inside the caller's transaction. Failures raise
// AppError.
class LedgerRowWriter {
public:
    explicit LedgerRowWriter(db::Database& ledger) : m_db(ledger) {}

    void stageRow(const LedgerRow& row);             // into TransactionTemp
    void appendTransaction(const LedgerRow& row);    // into Transactions
    // Posting's copy of a staging row: every column as stored but the amount, which was read
    // and checked and is written in its place; RecFlag stays unset.
    void appendTransaction(const StoredLedgerColumns& stored, Currency amount);

private:
    db::Statement& prepared(std::optional<db::Statement>& slot, const char* table, bool recFlag);

    db::Database& m_db;
    std::optional<db::Statement> m_stage, m_append, m_appendReconciled;
};

// One row, for writers of a few.
void stageRow(db::Database& ledger, const LedgerRow& row);
void appendTransaction(db::Database& ledger, const LedgerRow& row);

}  // namespace TavrelGlobal
