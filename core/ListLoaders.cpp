#include "core/ListLoaders.h"
#include "core/LedgerDb.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include <functional>

namespace TavrelGlobal {


namespace {

using DorvGlobal::rtpad;

// Reads the query's rows into list rows. An empty table is no error. A read error is shown
// with the table's message; 3021 (no current record) is passed over silently where the
// loader allows it. count receives the number of rows once the query is open.
QList<ListRow> readRows(const QString& sql, const QVariantList& params,
                        const std::function<ListRow(const db::Recordset&)>& rowOf,
                        const QString& errorText, bool ignoreNoCurrentRecord, qint32* count = nullptr)
{
    // Declared outside the try so that rows gathered before an error survive it. The ledger
    // database is fetched inside, so a closed one is reported like a read error and gives an empty
    // list.
    QList<ListRow> rows;
    try {
        db::Recordset rs = ledgerDb().openRecordset(sql, params);
        if (count) *count = rs.recordCount();
        for (; !rs.eof(); rs.moveNext()) rows.append(rowOf(rs));
    } catch (const AppError& e) {
        // The title is the current procedure name, which is why the loader's Proc must still be
        // alive while readRows runs.
        if (!(ignoreNoCurrentRecord && e.number() == JetError::NoCurrentRecord))
            LogError::ReportError(e, errorText, Msg::Critical, LogError::currentProc());
    }
    return rows;
}

QVariant keyOf(const db::Recordset& rs, const QString& field)
{
    // A null field is kept apart from 0: it gives an invalid QVariant, which tabbedRow shows
    // without a tab or key.
    return rs.isNull(field) ? QVariant() : QVariant::fromValue<qint64>(rs.integer(field));
}

}  // namespace

QString tabbedRow(const ListRow& row)
{
    if (!row.key.isValid() || row.key.isNull()) return row.text;
    return row.text + QLatin1Char('\t') + row.key.toString();
}

QList<ListRow> companyRows(bool fp)
{
    const Proc proc("TavrelGlobal_GetCompanies");
    return readRows(
        QStringLiteral("SELECT CompanyNumber, Name FROM Company ORDER BY Name"), {},
        [fp](const db::Recordset& rs) {
            const QString name = rs.text(QStringLiteral("Name"));
            const QVariant key = keyOf(rs, QStringLiteral("CompanyNumber"));
            // rtpad fills but does not cut, so left(50) is what holds a longer name to 50
            // characters.
            if (fp) return ListRow{rtpad(name.left(50), 50), key};
            return ListRow{Vb::Format(rs.integer(QStringLiteral("CompanyNumber")), QStringLiteral("00#")) +
                               QLatin1Char(' ') + name,
                           key};
        },
        QStringLiteral("Error while reading Companies table: "), true);
}

QList<ListRow> departmentRows(bool fp, qint32 companyNumber)
{
    const Proc proc("TavrelGlobal_GetDepartments");
    QString sql = QStringLiteral("SELECT \"Department Number\", Name FROM Department");
    QVariantList params;
    if (companyNumber != 0) {
        sql += QStringLiteral(" WHERE \"Company Number\" = ?");
        params << companyNumber;
    }
    sql += QStringLiteral(" ORDER BY Name");
    return readRows(
        sql, params,
        [fp](const db::Recordset& rs) {
            const QString name = rs.text(QStringLiteral("Name"));
            const QVariant key = keyOf(rs, QStringLiteral("Department Number"));
            if (fp) return ListRow{rtpad(name, 50), key};
            return ListRow{Vb::Format(rs.integer(QStringLiteral("Department Number")), QStringLiteral("000#")) +
                               QLatin1Char(' ') + name,
                           key};
        },
        QStringLiteral("Error while reading Departments table: "), true);
}

AccountRows accountRows(bool fp, int orderCode, const QString& majorCategory)
{
    const Proc proc("TavrelGlobal_getAccounts");
    QString sql = QStringLiteral(
        "SELECT Key, Description, MajorCategory, MinorCategory, \"Account Number\", OldAccountNumber, OldSubNumber "
        "FROM Accounts");
    QVariantList params;
    const QString category = Vb::Trim(majorCategory);
    if (!category.isEmpty()) {
        sql += QStringLiteral(" WHERE MajorCategory = ?");
        params << category;
    }
    switch (orderCode) {
    case 0: sql += QStringLiteral(" ORDER BY Description"); break;
    case 1: sql += QStringLiteral(" ORDER BY MajorCategory, MinorCategory, \"Account Number\""); break;
    case 2: sql += QStringLiteral(" ORDER BY OldAccountNumber, OldSubNumber"); break;
    default: break;
    }
    AccountRows result;
    result.rows = readRows(
        sql, params,
        [fp, orderCode](const db::Recordset& rs) {
            const QString description = rs.text(QStringLiteral("Description"));
            const QVariant key = keyOf(rs, QStringLiteral("Key"));
            if (!fp)
                return ListRow{Vb::Format(rs.integer(QStringLiteral("Key")), QStringLiteral("000#")) +
                                   QLatin1Char(' ') + description,
                               key};
            if (orderCode == 1) {
                const QVariant number = rs.value(QStringLiteral("Account Number"));
                return ListRow{rs.text(QStringLiteral("MajorCategory")) + rs.text(QStringLiteral("MinorCategory")) +
                                   QLatin1Char(':') + (number.isNull() ? QString() : number.toString()) +
                                   QLatin1Char(' ') + description,
                               key};
            }
            if (orderCode == 2)
                return ListRow{rs.text(QStringLiteral("OldAccountNumber")) + QLatin1Char('-') +
                                   rs.text(QStringLiteral("OldSubNumber")) + QLatin1Char(' ') + description,
                               key};
            return ListRow{rtpad(description, 50), key};
        },
        QStringLiteral("Error while reading Accounts table: "), true, &result.count);
    return result;
}

QList<ListRow> vendorRows(bool fp)
{
    const Proc proc("TavrelGlobal_GetVendors");
    // The last argument is false here, unlike in the other loaders, so a no-current-record error
    // is shown as well.
    return readRows(
        QStringLiteral("SELECT VendorNumber, VendorName, OldNumber FROM Vendors ORDER BY VendorName"), {},
        [fp](const db::Recordset& rs) {
            const QString name = rs.text(QStringLiteral("VendorName"));
            const QVariant key = keyOf(rs, QStringLiteral("VendorNumber"));
            if (fp)
                return ListRow{Vb::Trim(name) + QStringLiteral(" [") + rs.text(QStringLiteral("OldNumber")) +
                                   QLatin1Char(']'),
                               key};
            return ListRow{Vb::Format(rs.integer(QStringLiteral("VendorNumber")), QStringLiteral("0000# ")) + name, key};
        },
        QStringLiteral("Error while reading Vendors table: "), false);
}

// The flag is unnamed because both list kinds get the same text; the null key makes tabbedRow
// return the name alone.
QList<ListRow> journalRows(bool)
{
    const Proc proc("TavrelGlobal_GetJournals");
    return readRows(
        QStringLiteral("SELECT JournalName FROM JournalNames ORDER BY JournalName"), {},
        [](const db::Recordset& rs) { return ListRow{Vb::Trim(rs.text(QStringLiteral("JournalName"))), QVariant()}; },
        QStringLiteral("Error while reading Journals table: "), true);
}

QList<ListRow> jrnBatchRows(bool fp)
{
    const Proc proc("TavrelGlobal_GetJrnBatches");
    return readRows(
        QStringLiteral("SELECT Key, BatchName FROM BatchJrnHeader ORDER BY BatchName"), {},
        [fp](const db::Recordset& rs) {
            const QString name = rs.text(QStringLiteral("BatchName"));
            const QVariant key = keyOf(rs, QStringLiteral("Key"));
            if (fp) return ListRow{rtpad(name, 30), key};
            // The picture itself ends in a blank, so none is added before the name as companyRows
            // does.
            return ListRow{Vb::Format(rs.integer(QStringLiteral("Key")), QStringLiteral("0000# ")) + name, key};
        },
        QStringLiteral("Error while reading Batch Journal Header table: "), true);
}

}  // namespace TavrelGlobal
