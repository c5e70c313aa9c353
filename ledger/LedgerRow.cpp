/*
 * Turns ledger rows into INSERT parameters and back, with the order of LedgerColumn as the one
 * link between the column names, the row's fields and the parameter positions. A LedgerRow is
 * bound field by field, while posting's copy arrives as stored values and is bound by index. Both
 * go through LedgerRowWriter, which keeps one prepared statement per form of INSERT and runs it
 * again for each further row. Reading goes by column name instead, so it does not depend on the
 * order of the query's columns.
 */
#include "ledger/LedgerRow.h"
#include "core/DorvGlobal.h"
#include "platform/Db.h"
#include <QStringList>

namespace TavrelGlobal {

namespace {

db::Statement& bindText(db::Statement& s, int pos, const QString& text)
{
    return text.isNull() ? s.bindNull(pos) : s.bind(pos, text);
}

// Parameters count from 1 and columns from 0, so Amount, column 10, goes to parameter 11. Each
// column needs its case here: one added to the enum without a case would leave its parameter unset
// by this function.
void bindRow(db::Statement& s, const LedgerRow& row)
{
    for (int i = 0; i < LedgerColumnCount; ++i) {
        const int pos = i + 1;
        switch (LedgerColumn(i)) {
        case LedgerColumn::CompanyNumber: s.bind(pos, row.company); break;
        case LedgerColumn::DepartmentNumber: s.bind(pos, row.department); break;
        case LedgerColumn::AccountNumber: s.bind(pos, row.account); break;
        case LedgerColumn::FiscalYear: s.bind(pos, row.fiscalYear); break;
        case LedgerColumn::Date: s.bind(pos, row.date); break;
        case LedgerColumn::Journal: bindText(s, pos, row.journal); break;
        case LedgerColumn::Source: bindText(s, pos, row.source); break;
        case LedgerColumn::Description: bindText(s, pos, row.description); break;
        case LedgerColumn::VendorNumber: s.bind(pos, row.vendor); break;
        case LedgerColumn::CheckNumber: s.bind(pos, row.check); break;
        case LedgerColumn::Amount: s.bind(pos, row.amount); break;
        case LedgerColumn::MajorCategory: s.bind(pos, row.majorCategory); break;
        case LedgerColumn::MinorCategory: s.bind(pos, row.minorCategory); break;
        }
    }
}

}  // namespace

std::optional<qint64> optionalKey(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    // Rounding comes before the integer division, which alone would cut 12.75 to 12 instead of
    // giving 13.
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().rounded(0).raw() / Currency::Scale;
    return v.toLongLong();
}

QString ledgerColumnList()
{
    QStringList quoted;
    for (const char* name : LedgerColumnNames) quoted << QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

QString stagedJournal(const QString& name) { return DorvGlobal::lpad(DorvGlobal::noNulls(name), JournalWidth); }

LedgerRow readLedgerRow(const db::RowValues& r)
{
    const auto value = [&](LedgerColumn c) { return r.value(QLatin1String(LedgerColumnNames[size_t(position(c))])); };
    const auto text = [&](LedgerColumn c) {
        // A stored NULL becomes a null QString, which bindText writes back as NULL, so reading and
        // rewriting a row does not turn it into an empty text.
        const QVariant v = value(c);
        return v.isNull() ? QString() : v.toString();
    };
    LedgerRow row;
    row.company = optionalKey(value(LedgerColumn::CompanyNumber));
    row.department = optionalKey(value(LedgerColumn::DepartmentNumber));
    row.account = optionalKey(value(LedgerColumn::AccountNumber));
    row.fiscalYear = optionalKey(value(LedgerColumn::FiscalYear));
    const QVariant date = value(LedgerColumn::Date);
    // A value stored with a time is cut to its date, and an empty column gives an invalid date.
    row.date = date.typeId() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate();
    row.journal = text(LedgerColumn::Journal);
    row.source = text(LedgerColumn::Source);
    row.description = text(LedgerColumn::Description);
    row.vendor = optionalKey(value(LedgerColumn::VendorNumber));
    row.check = optionalKey(value(LedgerColumn::CheckNumber));
    const QVariant amount = value(LedgerColumn::Amount);
    if (!amount.isNull()) row.amount = amount.value<Currency>();
    row.majorCategory = optionalKey(value(LedgerColumn::MajorCategory));
    row.minorCategory = optionalKey(value(LedgerColumn::MinorCategory));
    // RecFlag is looked up by index first because a staging row has no such column. A missing
    // column and a NULL both leave recFlag empty, which is not the same as false:
    // appendTransaction then uses the INSERT that leaves the column out.
    if (const int flag = r.fieldIndex(QStringLiteral("RecFlag")); flag >= 0 && !r.value(flag).isNull())
        row.recFlag = r.value(flag).toBool();
    return row;
}

// The table and the flag count only on the first call for a slot; later calls return the statement
// already there. Each slot must therefore be used with one table and one flag only. The
// placeholders are one "?" and count - 1 repeats: 13 for the shared columns, 14 with RecFlag.
db::Statement& LedgerRowWriter::prepared(std::optional<db::Statement>& slot, const char* table, bool recFlag)
{
    if (!slot) {
        const QString columns = ledgerColumnList() + (recFlag ? QStringLiteral(", \"RecFlag\"") : QString());
        const int count = LedgerColumnCount + (recFlag ? 1 : 0);
        slot.emplace(m_db, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (?%3)")
                               .arg(QLatin1String(table), columns, QStringLiteral(", ?").repeated(count - 1)));
    }
    return *slot;
}

void LedgerRowWriter::stageRow(const LedgerRow& row)
{
    db::Statement& s = prepared(m_stage, "TransactionTemp", false);
    bindRow(s, row);
    s.run();
}

void LedgerRowWriter::appendTransaction(const LedgerRow& row)
{
    // The two forms differ in their parameter count, so each has its own slot. RecFlag comes after
    // the shared columns, as parameter 14.
    db::Statement& s = row.recFlag ? prepared(m_appendReconciled, "Transactions", true)
                                   : prepared(m_append, "Transactions", false);
    bindRow(s, row);
    // True as Jet stores it.
    if (row.recFlag) s.bind(LedgerColumnCount + 1, qint64(*row.recFlag ? -1 : 0));
    s.run();
}

// The values must stand in LedgerColumn order, since they are bound by index alone. The slot is
// shared with the other overload, which works because both bind all 13 parameters before each run.
void LedgerRowWriter::appendTransaction(const StoredLedgerColumns& stored, Currency amount)
{
    db::Statement& s = prepared(m_append, "Transactions", false);
    for (int i = 0; i < LedgerColumnCount; ++i) {
        if (i == position(LedgerColumn::Amount)) s.bind(i + 1, amount);
        else s.bind(i + 1, stored[size_t(i)]);
    }
    s.run();
}

// Each call builds a writer and so prepares its statement anew; a loop over many rows should hold
// one LedgerRowWriter instead.
void stageRow(db::Database& ledger, const LedgerRow& row) { LedgerRowWriter(ledger).stageRow(row); }

void appendTransaction(db::Database& ledger, const LedgerRow& row) { LedgerRowWriter(ledger).appendTransaction(row); }

}  // namespace TavrelGlobal
