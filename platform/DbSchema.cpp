// Schema: table, field and index definitions for the schema upgrade.
#include "platform/DbInternal.h"
#include "platform/DbServer.h"
#include <QRegularExpression>
#include <algorithm>

namespace db {

// Builds one column's definition for CREATE TABLE and ADD COLUMN. The type words are kept as the
// declared type in the database, and fieldFromDeclared() turns them back into field types, so a
// word changed here must be changed there as well.
QString columnSql(const FieldDef& f)
{
    QString sql = quoted(f.name) + QLatin1Char(' ');
    switch (f.type) {
    case FieldType::Boolean: sql += QLatin1String("YESNO"); break;
    case FieldType::Byte: sql += QLatin1String("BYTE"); break;
    case FieldType::Integer: sql += QLatin1String("SHORT"); break;
    case FieldType::Long: sql += QLatin1String("LONG"); break;
    // Returns early, since a counter takes no default or NOT NULL. SQLite makes a column the rowid
    // itself only when its type is exactly INTEGER, and AUTOINCREMENT keeps numbers of deleted
    // rows from being given out again.
    case FieldType::Counter: return sql + QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Currency: sql += QLatin1String("CURRENCY"); break;
    case FieldType::Single: sql += QLatin1String("SINGLE"); break;
    case FieldType::Double: sql += QLatin1String("DOUBLE"); break;
    case FieldType::Date: sql += QLatin1String("DATETIME"); break;
    case FieldType::Text: {
        // A text field without a size gets 255. SQLite does not enforce the width in TEXT(20), so
        // the CHECK on the length does; NOCASE makes comparisons and indexes on the column ignore
        // case.
        const int width = f.size > 0 ? f.size : 255;
        sql += QStringLiteral("TEXT(%1) COLLATE NOCASE CHECK(length(%2) <= %1)").arg(width).arg(quoted(f.name));
        break;
    }
    case FieldType::Memo: sql += QLatin1String("LONGTEXT COLLATE NOCASE"); break;
    case FieldType::Binary: sql += QLatin1String("BLOB"); break;
    }
    if (f.required && !f.defaultValue.isNull()) sql += QLatin1String(" NOT NULL");
    else if (f.required) sql += QLatin1String(" NOT NULL");
    // A null default means the field has none, so no DEFAULT clause is written.
    if (!f.defaultValue.isNull()) sql += QLatin1String(" DEFAULT ") + sqlLiteral(f.defaultValue);
    return sql;
}

// Turns a declared type back into a field definition with name, type and text size. INTEGER comes
// out as Long, since the type alone does not show a counter; fields() decides that from the key.
// An unknown type is taken as Text.
FieldDef fieldFromDeclared(const QString& name, const QString& declaredType)
{
    FieldDef f;
    f.name = name;
    const QString t = upperType(declaredType);
    // TEXT(50) gives size 50; TEXT without a width gives 255, the same default columnSql() uses.
    // LONGTEXT does not begin with TEXT and so reaches the next test.
    if (t.startsWith(QLatin1String("TEXT"))) { f.type = FieldType::Text; f.size = textWidth(declaredType); if (!f.size) f.size = 255; }
    else if (t.startsWith(QLatin1String("LONGTEXT")) || t == QLatin1String("MEMO")) f.type = FieldType::Memo;
    else if (t == QLatin1String("YESNO")) f.type = FieldType::Boolean;
    else if (t == QLatin1String("BYTE")) f.type = FieldType::Byte;
    else if (t == QLatin1String("SHORT")) f.type = FieldType::Integer;
    else if (t == QLatin1String("LONG")) f.type = FieldType::Long;
    else if (t == QLatin1String("INTEGER")) f.type = FieldType::Long;
    else if (t == QLatin1String("CURRENCY")) f.type = FieldType::Currency;
    else if (t == QLatin1String("SINGLE")) f.type = FieldType::Single;
    else if (t == QLatin1String("DOUBLE") || t == QLatin1String("REAL")) f.type = FieldType::Double;
    else if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) f.type = FieldType::Date;
    else if (t == QLatin1String("BLOB")) f.type = FieldType::Binary;
    else f.type = FieldType::Text;
    return f;
}

// Ignores case and brackets in the name on both engines, and counts tables only, so a view of that
// name does not make it true.
bool Database::tableExists(const QString& table) const
{
    if (m_server)
        return m_server->runNative(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                                  "AND lower(tablename) = lower($1)"), {bare(table)})
                   .rows.at(0).at(0).toLongLong() > 0;
    // scalar() is not a const method, so the cast is needed here, although the statement only
    // reads.
    auto* self = const_cast<Database*>(this);
    return self->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                        {bare(table)}).toLongLong() > 0;
}

QStringList Database::tableNames() const
{
    QStringList names;
    if (m_server) {
        const ServerRows rows = m_server->runNative(QStringLiteral("SELECT tablename::text FROM pg_tables WHERE schemaname = current_schema() "
                                                                   "ORDER BY tablename"));
        for (const auto& row : rows.rows) names << row[0].toString();
        return names;
    }
    auto* self = const_cast<Database*>(this);
    // An underscore in LIKE matches any character, so it is escaped: only names that really begin
    // with "sqlite_", the engine's own tables such as sqlite_sequence, are left out.
    Query q = self->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (q.next()) names << q.text(QStringLiteral("name"));
    return names;
}

namespace {
// Turns the SQL text of a default into a value: "(0)" gives the integer 0, "1.5" a double,
// "'it''s'" the text it's. Null and the word NULL both mean no default.
QVariant parseDefault(const QVariant& dflt)
{
    if (dflt.isNull()) return QVariant();
    QString s = dflt.toString().trimmed();
    while (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) s = s.mid(1, s.size() - 2).trimmed();
    if (s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return QVariant();
    // Quoted text is tested before numbers, so '12' stays text. The length test keeps a single
    // quote mark from counting as both the opening and the closing one.
    if (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')) && s.size() >= 2)
        return s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    // Whole numbers are tried before fractions, so that fields() can recognise an integer default
    // by its type when it builds a Currency.
    const qint64 n = s.toLongLong(&ok);
    if (ok) return n;
    const double d = s.toDouble(&ok);
    if (ok) return d;
    return s;   // an expression such as datetime('now')
}
}

namespace {

// A default as the server shows it: "0", "'x'::character varying", "(now() AT TIME ZONE ...)".
QVariant serverDefault(const QVariant& expression)
{
    if (expression.isNull()) return QVariant();
    // Matches one cast at the very end, with or without a length: "'x'::character varying" loses
    // the cast and leaves 'x', which parseDefault() reads as x. Stacked casts are removed one
    // after another by the loop.
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+(\\(\\d+\\))?$"));
    QString s = expression.toString().trimmed();
    while (cast.match(s).hasMatch()) s.remove(cast);
    return parseDefault(s);
}

}  // namespace

// Reads a table's fields from the engine's catalog, in column order, as the same definitions
// createTable() and addField() take. Callers count on the exception for a missing table.
QList<FieldDef> Database::fields(const QString& table) const
{
    // Neither catalog query fails for an unknown table, it just returns no rows, so the missing
    // table has to be caught here.
    if (!tableExists(table))
        throw AppError::tableNotFound(bare(table));
    if (m_server) {
        const ServerRows rows = m_server->runNative(
            QStringLiteral("SELECT a.attname::text, t.typname::text, a.atttypmod, a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
                           "a.attidentity <> '' FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                           "JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                           "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r' "
                           "AND lower(c.relname) = lower($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
            {bare(table)});
        QList<FieldDef> result;
        for (const auto& row : rows.rows) {
            const QString typname = row[1].toString();
            const int typmod = int(row[2].toLongLong());
            // The server keeps a varchar's length with 4 added: varchar(50) has a type modifier of
            // 54, which gives TEXT(50). Other type names are passed on as they are, apart from the
            // three mapped below, and an unknown one ends up as Text.
            QString declared = typname == QLatin1String("varchar") ? QStringLiteral("TEXT(%1)").arg(typmod - 4) : typname;
            if (typname == QLatin1String("int8")) declared = QStringLiteral("INTEGER");
            else if (typname == QLatin1String("float8")) declared = QStringLiteral("DOUBLE");
            else if (typname == QLatin1String("bytea")) declared = QStringLiteral("BLOB");
            FieldDef f = fieldFromDeclared(row[0].toString(), declared);
            const bool counter = row[5].toLongLong() != 0;
            if (counter) f.type = FieldType::Counter;
            f.required = row[3].toLongLong() != 0 && !counter;   // as SQLite reports its counter
            f.defaultValue = counter ? QVariant() : serverDefault(row[4]);
            // A currency column stores its amounts as raw integers, so an integer default is
            // already in raw units and must go through fromRaw() to keep its value.
            if (f.type == FieldType::Currency && f.defaultValue.typeId() == QMetaType::LongLong)
                f.defaultValue = QVariant::fromValue(Currency::fromRaw(f.defaultValue.toLongLong()));
            result << f;
        }
        return result;
    }
    auto* self = const_cast<Database*>(this);
    const QString createSql = self->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                                           {bare(table)}).toString();
    const bool autoincrement = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QList<FieldDef> result;
    Query q = self->query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {bare(table)});
    while (q.next()) {
        FieldDef f = fieldFromDeclared(q.text(QStringLiteral("name")), q.text(QStringLiteral("type")));
        // A counter is the first key column, declared INTEGER, in an AUTOINCREMENT table. A plain
        // INTEGER PRIMARY KEY without that word stays a Long field.
        if (q.integer(QStringLiteral("pk")) == 1 && q.text(QStringLiteral("type")).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
            && autoincrement)
            f.type = FieldType::Counter;
        f.required = q.integer(QStringLiteral("notnull")) != 0;
        f.defaultValue = parseDefault(q.value(QStringLiteral("dflt_value")));
        if (f.type == FieldType::Currency && f.defaultValue.typeId() == QMetaType::LongLong)
            f.defaultValue = QVariant::fromValue(Currency::fromRaw(f.defaultValue.toLongLong()));
        result << f;
    }
    return result;
}

// Lists a table's indexes in the form createIndex() takes: the name without the table prefix, and
// a "-" before each descending field. An unknown table gives an empty list on the server, while on
// SQLite fields() throws for it.
QList<IndexDef> Database::indexes(const QString& table) const
{
    auto* self = const_cast<Database*>(this);
    const QString t = bare(table);
    QList<IndexDef> result;
    if (m_server) {
        const ServerRows rows = m_server->runNative(
            QStringLiteral("SELECT i.relname::text, x.indisunique, x.indisprimary, array_to_string(array("
                           "SELECT CASE WHEN x.indoption[k] & 1 = 1 THEN '-' ELSE '' END || a.attname "
                           "FROM generate_subscripts(x.indkey, 1) k JOIN pg_attribute a ON a.attrelid = x.indrelid "
                           "AND a.attnum = x.indkey[k] ORDER BY k), ',') FROM pg_index x "
                           "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class c ON c.oid = x.indrelid "
                           "WHERE c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = lower($1) ORDER BY i.oid"),
            {t});
        // The fourth column holds the fields already joined, with the low bit of indoption marking
        // descending order: an index on Date descending and then ID arrives as "-Date,ID" and is
        // split at the comma.
        for (const auto& row : rows.rows) {
            IndexDef idx;
            idx.name = row[0].toString();
            idx.unique = row[1].toLongLong() != 0;
            idx.primary = row[2].toLongLong() != 0;
            if (idx.primary) idx.name = QStringLiteral("PrimaryKey");
            else if (idx.name.startsWith(t + QLatin1Char('_'), Qt::CaseInsensitive)) idx.name = idx.name.mid(t.size() + 1);
            idx.required = idx.primary;
            idx.fields = row[3].toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            result << idx;
        }
        return result;
    }
    bool havePrimary = false;
    Query list = self->query(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC"), {t});
    while (list.next()) {
        IndexDef idx;
        const QString stored = list.text(QStringLiteral("name"));
        idx.unique = list.integer(QStringLiteral("unique")) != 0;
        idx.primary = list.text(QStringLiteral("origin")) == QLatin1String("pk");
        idx.name = stored;
        if (idx.name.startsWith(t + QLatin1Char('_'), Qt::CaseInsensitive)) idx.name = idx.name.mid(t.size() + 1);
        if (idx.primary || stored.startsWith(QLatin1String("sqlite_autoindex"))) idx.name = idx.primary ? QStringLiteral("PrimaryKey") : idx.name;
        Query cols = self->query(QStringLiteral("SELECT name, \"desc\", key FROM pragma_index_xinfo(?) ORDER BY seqno"), {stored});
        while (cols.next())
            if (cols.integer(QStringLiteral("key")) != 0)
                idx.fields << (cols.integer(QStringLiteral("desc")) ? QStringLiteral("-") : QString()) + cols.text(QStringLiteral("name"));
        // A primary index made by createIndex() is an ordinary unique index to SQLite, with no
        // "pk" origin, so one named PrimaryKey is accepted as well.
        havePrimary = havePrimary || idx.primary || idx.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
        result << idx;
    }
    // SQLite keeps no index for an INTEGER PRIMARY KEY, since the table itself is ordered by it. A
    // counter's key is therefore missing from the list and is put in front here, so that callers
    // see a primary key as they do on the server.
    if (!havePrimary) {
        for (const FieldDef& f : fields(t))
            if (f.type == FieldType::Counter) {
                IndexDef pk;
                pk.name = QStringLiteral("PrimaryKey");
                pk.fields << f.name;
                pk.primary = pk.unique = pk.required = true;
                result.prepend(pk);
            }
    }
    return result;
}

// Creates the table and its indexes in one transaction, so that they are committed together. An
// existing table of the same name is an error and is left as it is.
void Database::createTable(const TableDef& table)
{
    if (tableExists(table.name)) throw AppError::tableExists(table.name);
    QStringList cols;
    QString counter;
    for (const FieldDef& f : table.fields) {
        cols << columnSql(f);
        if (f.type == FieldType::Counter) counter = f.name;
    }
    Transaction txn(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), cols.join(QStringLiteral(", "))));
    for (const IndexDef& idx : table.indexes) {
        // The counter's column definition already makes it the primary key, so a primary index on
        // that field alone would be a second one for the same purpose. Other primary indexes are
        // created as unique ones.
        if (idx.primary && idx.fields.size() == 1 && idx.fields.first().compare(counter, Qt::CaseInsensitive) == 0) continue;
        createIndex(table.name, idx);
    }
    txn.commit();
}

// Adds a column at the end of an existing table. The field is copied because two of its properties
// may have to be relaxed before the engine accepts it, so the column can differ from the
// definition asked for; addCounterField() is the way to add a real counter.
void Database::addField(const QString& table, const FieldDef& field)
{
    const QList<FieldDef> existing = fields(table);   // raises 3078 for a missing table
    for (const FieldDef& f : existing)
        if (f.name.compare(field.name, Qt::CaseInsensitive) == 0)
            throw AppError::fieldExists();
    FieldDef f = field;
    if (f.type == FieldType::Counter) f.type = FieldType::Long;     // SQLite cannot add a key column
    // A required field with a default keeps its NOT NULL, as the existing rows take the default.
    if (f.required && f.defaultValue.isNull()) f.required = false;  // existing rows would be null
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnSql(f)));
}

namespace {

// The column list of a CREATE TABLE statement: the text between the first bracket outside the
// table's (quoted) name and the last one; -1 when there is none.
std::pair<qsizetype, qsizetype> columnListBounds(const QString& createSql)
{
    qsizetype open = -1;
    for (qsizetype i = 0; i < createSql.size() && open < 0; ++i) {
        const QChar c = createSql[i];
        // A bracketed name ends at "]"; the other quote marks end at the same mark they begin
        // with.
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            const qsizetype end = createSql.indexOf(close, i + 1);
            if (end < 0) return {-1, -1};
            // Jumps to the closing mark, so for "Jobs (old)" the bracket inside the name is not
            // taken for the start of the columns. A doubled mark inside a name works too: its
            // second half simply opens another quoted stretch that ends at the real end.
            i = end;
        } else if (c == QLatin1Char('(')) {
            open = i;
        }
    }
    // The last bracket in the statement closes the list; those of a CHECK or of TEXT(20) lie
    // before it.
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return {-1, -1};
    return {open, close};
}

}  // namespace

// Gives an existing table a counter that also numbers the rows already there. A table can have one
// counter only, so a second is refused, as is a name already in use.
void Database::addCounterField(const QString& table, const QString& name)
{
    for (const FieldDef& f : fields(table)) {   // raises 3078 for a missing table
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) throw AppError::fieldExists();
        if (f.type == FieldType::Counter)
            throw AppError(JetError::CannotPerform, QStringLiteral("The table '%1' has a counter field already.").arg(bare(table)));
    }
    FieldDef counter;
    counter.name = name;
    counter.type = FieldType::Counter;
    if (m_server) {
        // An identity column numbers the rows there are and its sequence goes on after them.
        execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnSql(counter)));
        return;
    }

    // SQLite adds no key column to a table: the table is made again with the counter at the
    // end, each row numbered by its row number, so the rows keep the order they were stored in.
    QString t, createSql;
    {
        // The block ends the query before the table is dropped, because SQLite refuses to drop a
        // table while a statement is still reading. The stored spelling of the name is taken for
        // the statements that follow.
        Query q(*this, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                {bare(table)});
        if (q.next()) {
            t = q.text(0);
            createSql = q.text(1);
        }
    }
    const auto [open, close] = columnListBounds(createSql);
    // A WITHOUT ROWID table has no row numbers to fill the counter from, so it is refused, along
    // with a definition whose column list cannot be found.
    if (open < 0 || createSql.mid(close + 1).contains(QLatin1String("WITHOUT"), Qt::CaseInsensitive))
        throw AppError(JetError::CannotPerform, QStringLiteral("The definition of table '%1' cannot be extended.").arg(t));
    QStringList indexSql;
    // Dropping the table drops its indexes, so their statements are collected first. Indexes the
    // engine made for a constraint have no SQL and come back with the column definitions.
    for (Query q(*this, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                                       "AND sql IS NOT NULL ORDER BY name"), {t});
         q.next();)
        indexSql << q.text(0);
    QStringList columns;
    // The fields are named one by one, because the new table has a column more than the old and
    // SELECT * would not fit it.
    for (const FieldDef& f : fields(t)) columns << quoted(f.name);
    const QString list = columns.join(QStringLiteral(", "));
    const QString rebuilt = t + QStringLiteral("_counter_rebuild");

    // The steps from here on replace the table and belong together: the old table is dropped
    // before the new one has its name, so the whole change is committed at once.
    Transaction txn(*this);
    // The old column text is reused as written, which keeps its checks, collations and defaults.
    // Passing the four pieces in one arg() call matters: chained calls would also replace a %1 or
    // %2 occurring inside that text.
    execute(QStringLiteral("CREATE TABLE %1 (%2, %3)%4")
                .arg(quoted(rebuilt), createSql.mid(open + 1, close - open - 1).trimmed(), columnSql(counter),
                     createSql.mid(close + 1)));
    // Rows with rowids 1, 2 and 5 get the counters 1, 2 and 5; gaps stay. SQLite records the
    // highest explicit value of an AUTOINCREMENT column, so the next new row gets 6.
    execute(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, rowid FROM %4 ORDER BY rowid")
                .arg(quoted(rebuilt), list, quoted(name), quoted(t)));
    execute(QStringLiteral("DROP TABLE %1").arg(quoted(t)));
    // The old table has to be gone before its name can be taken. SQLite carries the recorded
    // counter over to the new name.
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(rebuilt), quoted(t)));
    // The index statements name the original table, so they can run only after the rename.
    for (const QString& sql : indexSql) execute(sql);
    txn.commit();
}

namespace {
QString counterField(const QList<FieldDef>& fields)
{
    for (const FieldDef& f : fields)
        if (f.type == FieldType::Counter) return f.name;
    return QString();
}

// A table's name as the server stores it, for the server's functions that take a name.
QString storedName(ServerLink& server, const QString& table)
{
    const ServerRows rows = server.runNative(QStringLiteral("SELECT relname::text FROM pg_class WHERE relkind = 'r' "
                                                            "AND relnamespace = current_schema()::regnamespace "
                                                            "AND lower(relname) = lower($1)"), {bare(table)});
    // Without this check a missing table would reach the sequence functions as an empty name.
    if (rows.rows.empty()) throw AppError::tableNotFound(bare(table));
    return rows.rows[0][0].toString();
}
}  // namespace

// The last value the table's counter handed out as the engine keeps it, deleted rows included.
qint64 Database::counterIssued(const QString& table, const QString& counter)
{
    if (m_server) {
        // The identity column's sequence; NULL until it has handed out a value.
        const ServerRows rows = m_server->runNative(QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence($1, $2)::regclass)"),
                                                    {quoted(storedName(*m_server, table)), counter});
        return rows.rows.empty() ? 0 : rows.rows[0][0].toLongLong();
    }
    // The engine adds a table's row to sqlite_sequence at its first insert; before that there is
    // nothing to find and the result is 0.
    return scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {bare(table)}).toLongLong();
}

// The highest number the counter has reached, whether the engine gave it out or a row brought it
// along; 0 for a table without a counter.
qint64 Database::counterHighWater(const QString& table)
{
    const QString counter = counterField(fields(table));
    if (counter.isEmpty()) return 0;
    // Rows given their counter by a copy never drew it from the engine.
    const qint64 highest = scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(quoted(counter), quoted(table))).toLongLong();
    // Either side can be the larger. Rows copied in up to 120 with 95 issued give 120; if the last
    // rows were deleted and 80 is the highest left, the 95 issued still counts.
    return std::max(highest, counterIssued(table, counter));
}

// Moves the counter forward so that the next new row gets a number above value. Unlike
// counterHighWater(), it treats a table without a counter as an error.
void Database::raiseCounter(const QString& table, qint64 value)
{
    const QString counter = counterField(fields(table));
    if (counter.isEmpty()) throw AppError::itemNotFound(bare(table) + QStringLiteral(" counter"));
    // The counter is never set back, as numbers already given out would come up again. With 95
    // issued, a value of 90 changes nothing, and 200 makes the next number 201.
    if (value <= counterIssued(table, counter)) return;
    if (m_server) {
        m_server->runNative(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), $3)"),
                            {quoted(storedName(*m_server, table)), counter, value});
        return;
    }
    // A table that has had no insert yet has no row in sqlite_sequence; the update then changes
    // nothing and the row is added instead.
    if (execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE"), {value, bare(table)}) == 0)
        execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {bare(table), value});
}

// Creates an index from a definition like those indexes() returns. A leading "-" marks a
// descending field: "-Date" becomes Date DESC.
void Database::createIndex(const QString& table, const IndexDef& index)
{
    QStringList cols;
    for (const QString& c : index.fields) {
        if (c.startsWith(QLatin1Char('-'))) cols << quoted(c.mid(1)) + QLatin1String(" DESC");
        else cols << quoted(c);
    }
    // Index names are shared by all tables of a database, so the table's name goes in front; two
    // tables can then each have an index ByDate.
    const QString name = bare(table) + QLatin1Char('_') + index.name;
    execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg((index.unique || index.primary) ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(table),
                     cols.join(QStringLiteral(", "))));
}

// Tries the prefixed name that createIndex() gives before the bare one, so an index made under a
// plain name can be dropped too. If neither exists, the name is reported as no index.
void Database::deleteIndex(const QString& table, const QString& indexName)
{
    const QString t = bare(table);
    for (const QString& candidate : {t + QLatin1Char('_') + indexName, indexName}) {
        if (m_server) {
            const ServerRows rows = m_server->runNative(
                QStringLiteral("SELECT indexname::text FROM pg_indexes WHERE schemaname = current_schema() "
                               "AND lower(indexname) = lower($1) AND lower(tablename) = lower($2)"), {candidate, t});
            if (rows.rows.empty()) continue;
            // Uses the name as the server returned it, since a quoted name there must match in
            // case as well.
            execute(QStringLiteral("DROP INDEX %1").arg(quoted(rows.rows[0][0].toString())));
            return;
        }
        // The table is part of the test, so an index of the same name on another table is left
        // alone. Indexes without SQL belong to a constraint, and SQLite does not allow them to be
        // dropped.
        const qint64 found = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE "
                                                   "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"), {candidate, t}).toLongLong();
        if (found) {
            execute(QStringLiteral("DROP INDEX %1").arg(quoted(candidate)));
            return;
        }
    }
    throw AppError::notAnIndex(indexName);
}

}  // namespace db
