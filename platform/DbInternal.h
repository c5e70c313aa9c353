#pragma once
// Helpers the database layer's files share; not part of its interface.
#include "platform/Db.h"

namespace db {

// A table or field name quoted for SQL; a bracketed name loses its brackets.
QString quoted(const QString& name);
QString bare(const QString& name);
QString sqlLiteral(const QVariant& value);
QVariant columnValue(sqlite3_stmt* st, int i);
QString upperType(const QString& declared);
int textWidth(const QString& declared);
// The stored form of a value assigned to a column of the declared type.
QVariant convertForColumn(const QVariant& value, const QString& declared, const QString& field);
const char* accessWord(Database::Access a);
// Text compares without regard to case through the NOCASE columns; a text function's result
// has no collation, so TRIM(Journal) = ? would compare exactly. In a statement that reads or
// writes rows, every call of a text function gets COLLATE NOCASE after it.
QString caseBlindFunctions(const QString& sql);

// The access the authorizer refused last on this thread, for the error that follows.
struct DeniedAccess { Database::Access access; QString table; bool set = false; };
DeniedAccess& deniedAccess();

}  // namespace db
