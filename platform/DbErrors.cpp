// Error mapping: SQLite's result codes raised as Jet's error numbers.
#include "platform/DbInternal.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

// Turns a failed SQLite call into an AppError carrying a Jet error number and message. The code
// picks the error where it is specific enough; failures that share SQLite's general code are told
// apart by matching the message text afterwards, so the order of the tests matters. Refused access
// also draws on the per-thread record returned by deniedAccess(), which is used once and cleared.
// Whatever matches nothing ends as a general engine error with SQLite's own text.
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

// Every path ends in a throw, and callers such as Query::next() rely on that by having no return
// after the call.
void Database::raise(int code, const QString& context) const
{
    // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff gives 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    // Without a handle there is no connection message to read, so the generic text for the code
    // stands in.
    const QString msg = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(code));
    static const QRegularExpression noTable(QStringLiteral("no such table: (?:\\w+\\.)?(.+)$"));
    static const QRegularExpression tableExists(QStringLiteral("table (.+) already exists"));
    static const QRegularExpression noIndex(QStringLiteral("no such index: (.+)$"));
    // Needs the extended code, since the primary one is the same for every kind of constraint. A
    // foreign key failure matches none of these tests and ends as the general error at the bottom.
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw AppError(JetError::DuplicateKey,
                       QStringLiteral("The changes you requested to the table were not successful because they would create "
                                      "duplicate values in the index, primary key, or relationship. Change the data in the field "
                                      "or fields that contain duplicate data, remove the index, or redefine the index to permit "
                                      "duplicate entries and try again."));
    if (code == SQLITE_CONSTRAINT_CHECK && msg.contains(QLatin1String("length(")))
        throw AppError::fieldTooSmall();
    if (code == SQLITE_CONSTRAINT_NOTNULL) {
        // Takes what follows the first ": ", so "NOT NULL constraint failed: Orders.Name" yields
        // "Orders.Name".
        QString field = msg.section(QLatin1String(": "), 1);
        throw AppError(JetError::RequiredNull,
                       QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field "
                                      "is set to True. Enter a value in this field.").arg(field));
    }
    // A refused function is reported as a plain error that names it.
    if (primary == SQLITE_AUTH || msg.startsWith(QLatin1String("not authorized"))) {
        // Copied before the reset because deniedAccess() returns a reference; the reset keeps this
        // refusal from being reported for a later error.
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
        throw AppError::locked();
    if (primary == SQLITE_NOTADB)
        throw AppError::unrecognizedFormat(m_path);
    if (primary == SQLITE_CORRUPT)
        throw AppError::damaged(m_path);
    if (primary == SQLITE_READONLY) {
        if (!m_readOnlyReason.isEmpty()) throw AppError::writesRefused(m_path, m_readOnlyReason);
        throw AppError::readOnly();
    }
    if (primary == SQLITE_FULL) throw AppError(JetError::ResourceExceeded, QStringLiteral("System resource exceeded."));
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)
        throw AppError::cannotOpen(m_path);
    if (primary == SQLITE_MISMATCH) throw AppError::conversionError();
    // The optional group drops a schema prefix: "no such table: main.Orders" captures "Orders".
    if (auto m = noTable.match(msg); m.hasMatch())
        throw AppError::tableNotFound(m.captured(1));
    if (auto m = tableExists.match(msg); m.hasMatch())
        throw AppError::tableExists(bare(m.captured(1).remove(QLatin1Char('"'))));
    if (msg.startsWith(QLatin1String("duplicate column name")))
        throw AppError::fieldExists();
    if (auto m = noIndex.match(msg); m.hasMatch())
        throw AppError::notAnIndex(m.captured(1));
    // SQLite reports an unknown name as a missing column where Jet takes it for a parameter
    // without a value; the appended message tells which name it was.
    if (msg.startsWith(QLatin1String("no such column")))
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected 1. (%1)").arg(msg));
    if (msg.contains(QLatin1String("syntax error")))
        throw AppError(JetError::SyntaxError, QStringLiteral("Syntax error in query expression '%1'. (%2)").arg(context, msg));
    throw AppError(JetError::EngineError, QStringLiteral("Database error: %1").arg(msg));
}

}  // namespace db
