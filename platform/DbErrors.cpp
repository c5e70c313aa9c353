// Error mapping: SQLite's result codes raised as Jet's error numbers.
#include "platform/DbInternal.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

const char* accessWord(Database::Access a)
{
    switch (a) {
    case Database::Access::Read: return "read";
    case Database::Access::Insert: return "insert";
    case Database::Access::Update: return "update";
    case Database::Access::Delete: return "delete";
    default: return "change";
    }
}

void Database::raise(int code, const QString& context) const
{
    const int primary = code & 0xff;
    const QString msg = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(code));
    static const QRegularExpression noTable(QStringLiteral("no such table: (?:\\w+\\.)?(.+)$"));
    static const QRegularExpression tableExists(QStringLiteral("table (.+) already exists"));
    static const QRegularExpression noIndex(QStringLiteral("no such index: (.+)$"));
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw AppError(JetError::DuplicateKey,
                       QStringLiteral("The changes you requested to the table were not successful because they would create "
                                      "duplicate values in the index, primary key, or relationship. Change the data in the field "
                                      "or fields that contain duplicate data, remove the index, or redefine the index to permit "
                                      "duplicate entries and try again."));
    if (code == SQLITE_CONSTRAINT_CHECK && msg.contains(QLatin1String("length(")))
        throw AppError(JetError::FieldTooSmall,
                       QStringLiteral("The field is too small to accept the amount of data you attempted to add. "
                                      "Try inserting or pasting less data."));
    if (code == SQLITE_CONSTRAINT_NOTNULL) {
        QString field = msg.section(QLatin1String(": "), 1);
        throw AppError(JetError::RequiredNull,
                       QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field "
                                      "is set to True. Enter a value in this field.").arg(field));
    }
    if (primary == SQLITE_AUTH) {
        const DeniedAccess denied = deniedAccess();
        deniedAccess() = {};
        if (denied.set && denied.access == Access::Read)
            throw AppError(JetError::NoReadPermission,
                           QStringLiteral("Record(s) cannot be read; no read permission on '%1'.").arg(denied.table));
        throw AppError(JetError::NoPermission,
                       QStringLiteral("You do not have the necessary permissions to %1 the '%2' object. Have your system "
                                      "administrator establish the appropriate permissions for you.")
                           .arg(QLatin1String(accessWord(denied.access)), denied.table));
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw AppError(3218, QStringLiteral("Could not update; currently locked."));
    if (primary == SQLITE_NOTADB)
        throw AppError(JetError::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(m_path));
    if (primary == SQLITE_CORRUPT)
        throw AppError(3049, QStringLiteral("Cannot open database '%1'. It may not be a database that your application "
                                            "recognizes, or the file may be corrupt.").arg(m_path));
    if (primary == SQLITE_READONLY) throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    if (primary == SQLITE_FULL) throw AppError(3035, QStringLiteral("System resource exceeded."));
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)
        throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'.").arg(m_path));
    if (primary == SQLITE_MISMATCH) throw AppError(JetError::ConversionError, QStringLiteral("Data type conversion error."));
    if (auto m = noTable.match(msg); m.hasMatch())
        throw AppError(JetError::TableNotFound,
                       QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it exists "
                                      "and that its name is spelled correctly.").arg(m.captured(1)));
    if (auto m = tableExists.match(msg); m.hasMatch())
        throw AppError(JetError::TableExists, QStringLiteral("Table '%1' already exists.").arg(bare(m.captured(1).remove(QLatin1Char('"')))));
    if (msg.startsWith(QLatin1String("duplicate column name")))
        throw AppError(JetError::FieldExists, QStringLiteral("Cannot define field more than once."));
    if (auto m = noIndex.match(msg); m.hasMatch())
        throw AppError(JetError::NotAnIndex, QStringLiteral("'%1' isn't an index in this table.").arg(m.captured(1)));
    if (msg.startsWith(QLatin1String("no such column")))
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected 1. (%1)").arg(msg));
    if (msg.contains(QLatin1String("syntax error")))
        throw AppError(JetError::SyntaxError, QStringLiteral("Syntax error in query expression '%1'. (%2)").arg(context, msg));
    throw AppError(3000 + 0 * primary, QStringLiteral("Database error: %1").arg(msg));
}

}  // namespace db
