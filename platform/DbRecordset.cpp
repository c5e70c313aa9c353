// Recordsets: forward-only queries and snapshots with a current position.
#include "platform/DbInternal.h"
#include "platform/DbServer.h"
#include <sqlite3.h>

namespace db {

// ---- Query ----------------------------------------------------------------------------

Query::Query(Database& db, const QString& sql, const QVariantList& params) : m_db(&db)
{
    // A server answers the whole query here, and the rows are kept in memory. The SQLite statement
    // is only prepared, and its rows are fetched one at a time by next(), so an error while
    // stepping shows up there and not in the constructor.
    if (db.isServer()) m_serverRows = std::make_shared<const ServerRows>(db.server()->run(sql, params));
    else m_stmt = db.prepare(sql, params);
}

// The query owns its statement. A statement left unfinalized would keep the connection from
// closing and can block changes to the schema, so code that alters tables ends its queries first.
Query::~Query()
{
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Query::Query(Query&& o) noexcept
    : m_db(o.m_db), m_stmt(o.m_stmt), m_serverRows(std::move(o.m_serverRows)), m_serverRow(o.m_serverRow), m_onRow(o.m_onRow),
      m_types(std::move(o.m_types))
{
    // Both objects point at the same statement until this line; clearing the source leaves one
    // owner, so the destructors finalize it once.
    o.m_stmt = nullptr;
}

// Steps to the next row and tells whether there is one. rawValue() may be called only after this
// has returned true.
bool Query::next()
{
    if (m_serverRows) {
        // The position stops at rows.size(), so calling again after the end keeps returning false
        // instead of running on.
        if (m_serverRow < qsizetype(m_serverRows->rows.size())) ++m_serverRow;
        m_onRow = m_serverRow < qsizetype(m_serverRows->rows.size());
        return m_onRow;
    }
    // Neither server rows nor a statement: a query that was moved from has no rows.
    if (!m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) { m_onRow = true; return true; }
    m_onRow = false;
    if (rc == SQLITE_DONE) return false;
    m_db->raise(sqlite3_errcode(m_db->handle()));
}

int Query::fieldCount() const
{
    if (m_serverRows) return int(m_serverRows->names.size());
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Query::fieldName(int pos) const
{
    if (m_serverRows) return m_serverRows->names.value(pos);
    return QString::fromUtf8(sqlite3_column_name(m_stmt, pos));
}

QVariant Query::rawValue(int pos) const
{
    // SQLite leaves the result of reading a column undefined when the statement is not on a row,
    // so this is checked before either kind of row is touched.
    if (!m_onRow) throw AppError::noCurrentRecord();
    if (m_serverRows) {
        const auto& row = m_serverRows->rows[size_t(m_serverRow)];
        if (pos < 0 || size_t(pos) >= row.size()) throw AppError::itemNotFound();
        return row[size_t(pos)];
    }
    return columnValue(m_stmt, pos);
}

// The declared types are read from the statement at the first call and kept. A column that is an
// expression, such as count(*), has no declared type and gives an empty string, as does a position
// out of range.
QString Query::declaredType(int pos) const
{
    if (m_serverRows) return m_serverRows->types.value(pos);
    if (m_types.empty() && m_stmt) {
        const int count = sqlite3_column_count(m_stmt);
        m_types.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const char* t = sqlite3_column_decltype(m_stmt, i);
            m_types.push_back(t ? QString::fromUtf8(t) : QString());
        }
    }
    return pos >= 0 && size_t(pos) < m_types.size() ? m_types[size_t(pos)] : QString();
}

// ---- Recordset ------------------------------------------------------------------------

namespace {

// A server row's place (its ctid "(page,item)") as the number a recordset keeps for the rowid.
qint64 serverRowKey(const QVariant& ctid)
{
    // Cuts off the outer brackets and packs page and item into one number: "(12,5)" becomes
    // "12,5", then 12 << 16 | 5 = 786437. The item takes the low 16 bits, which serverRowPlace()
    // relies on to split the key again.
    const QString t = ctid.toString().mid(1).chopped(1);
    return (t.section(QLatin1Char(','), 0, 0).toLongLong() << 16) | t.section(QLatin1Char(','), 1, 1).toLongLong();
}

// The reverse of serverRowKey(): 786437 >> 16 is 12 and 786437 & 0xffff is 5, giving "(12,5)".
QString serverRowPlace(qint64 key) { return QStringLiteral("(%1,%2)").arg(key >> 16).arg(key & 0xffff); }

}  // namespace

// Runs the stored statement and reads its whole result into m_rows, so moving about afterwards
// needs no database access. Changes made elsewhere are not seen until the next load. The position
// ends on the first row, which for an empty result is eof at once, and an edit in progress is
// dropped.
void Recordset::load()
{
    m_rows.clear();
    m_names.clear();
    m_types.clear();
    if (m_db->isServer()) {
        const ServerRows answer = m_db->server()->run(m_sql, m_params);
        // An editable recordset's statement selects the ctid as column 0. It becomes the row's key
        // and is left out of the names, types and values, so field positions count from the first
        // real column.
        const int first = editable() ? 1 : 0;
        for (int i = first; i < answer.names.size(); ++i) {
            m_names << answer.names[i];
            m_types << answer.types[i];
        }
        m_rows.reserve(answer.rows.size());
        for (const auto& values : answer.rows) {
            Row row;
            if (editable()) row.rowid = serverRowKey(values[0]);
            row.values.assign(values.begin() + first, values.end());
            m_rows.push_back(std::move(row));
        }
        m_pos = 0;
        m_mode = Mode::None;
        return;
    }
    sqlite3_stmt* st = m_db->prepare(m_sql, m_params);
    const int n = sqlite3_column_count(st);
    const int first = editable() ? 1 : 0;      // an editable recordset reads the rowid first
    for (int i = first; i < n; ++i) {
        m_names << QString::fromUtf8(sqlite3_column_name(st, i));
        const char* t = sqlite3_column_decltype(st, i);
        m_types << (t ? QString::fromUtf8(t) : QString());
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row row;
        if (editable()) row.rowid = sqlite3_column_int64(st, 0);
        row.values.reserve(n - first);
        for (int i = first; i < n; ++i) row.values.push_back(columnValue(st, i));
        m_rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    // The statement is finalized before the error is raised, since raising first would leak it.
    // The loop's own result code is passed on for that reason.
    if (rc != SQLITE_DONE) m_db->raise(rc);
    m_pos = 0;
    m_mode = Mode::None;
}

int Recordset::fieldCount() const { return int(m_names.size()); }
QString Recordset::fieldName(int pos) const { return m_names.value(pos); }
QString Recordset::declaredType(int pos) const { return m_types.value(pos); }

// The gate for whatever needs a current record: it tells apart a closed recordset, a position
// before the first or after the last row, and a row that was deleted while current.
void Recordset::checkCurrent() const
{
    if (!m_db) throw AppError::objectInvalid();
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        throw AppError::noCurrentRecord();
    if (m_rows[size_t(m_pos)].deleted) throw AppError::recordDeleted();
}

QVariant Recordset::rawValue(int pos) const
{
    if (pos < 0 || pos >= fieldCount()) throw AppError::itemNotFound();
    // While a record is being added or edited, the buffer is read, so a caller sees the values it
    // has just set. This comes before checkCurrent() because a new record can be added with no
    // current one.
    if (m_mode != Mode::None) return m_buffer[size_t(pos)];
    checkCurrent();
    return m_rows[size_t(m_pos)].values[size_t(pos)];
}

// With each row deleted there is no record on either side, so eof and bof are both true wherever
// the position stands.
bool Recordset::eof() const { return m_pos >= int(m_rows.size()) || recordCount() == 0; }
bool Recordset::bof() const { return m_pos < 0 || recordCount() == 0; }

// Deleted rows stay in m_rows and are skipped in the count, so this walks the whole list at each
// call, and eof() and bof() can call it too.
int Recordset::recordCount() const
{
    int n = 0;
    for (const Row& r : m_rows) n += r.deleted ? 0 : 1;
    return n;
}

void Recordset::skipDeletedForward()
{
    while (m_pos < int(m_rows.size()) && m_rows[size_t(m_pos)].deleted) ++m_pos;
}

void Recordset::skipDeletedBackward()
{
    while (m_pos >= 0 && m_rows[size_t(m_pos)].deleted) --m_pos;
}

void Recordset::moveFirst() { m_mode = Mode::None; m_pos = 0; skipDeletedForward(); }
// When no undeleted row is left the backward search ends at -1; the position is then set past the
// end, so an empty recordset is at eof after moveLast() as after moveFirst().
void Recordset::moveLast() { m_mode = Mode::None; m_pos = int(m_rows.size()) - 1; skipDeletedBackward(); if (m_pos < 0) m_pos = int(m_rows.size()); }

void Recordset::moveNext()
{
    // Stepping off the last record is allowed and leads to eof; a further step from there is the
    // error. With 3 rows, position 2 moves to 3, and the next call throws.
    if (m_pos >= int(m_rows.size())) throw AppError::noCurrentRecord();
    m_mode = Mode::None;
    ++m_pos;
    skipDeletedForward();
}

void Recordset::movePrevious()
{
    if (m_pos < 0) throw AppError::noCurrentRecord();
    m_mode = Mode::None;
    --m_pos;
    skipDeletedBackward();
}

// A bookmark is the row's index in m_rows. It stays good while records are added or deleted,
// because added rows go to the end and deleted ones are only marked; a requery builds the list
// anew and makes old bookmarks meaningless.
int Recordset::bookmark() const { checkCurrent(); return m_pos; }

void Recordset::setBookmark(int bookmark)
{
    m_mode = Mode::None;
    m_pos = bookmark;
    checkCurrent();
}

// Makes each record current in turn and hands the recordset itself to the test. A match stays the
// current record; without one the recordset is left at eof.
bool Recordset::findFirst(const std::function<bool(const Recordset&)>& test)
{
    moveFirst();
    while (!eof()) {
        if (test(*this)) return true;
        moveNext();
    }
    return false;
}

bool Recordset::findNext(const std::function<bool(const Recordset&)>& test)
{
    // The search starts after the current record, so repeated calls go from match to match. At eof
    // it returns false here, since moveNext() would throw.
    if (eof()) return false;
    moveNext();
    while (!eof()) {
        if (test(*this)) return true;
        moveNext();
    }
    return false;
}

// Starts a record in the buffer with each field null and unmarked. The position does not change,
// and nothing is added to m_rows until update() has stored the record.
void Recordset::addNew()
{
    if (!editable()) throw AppError::readOnly();
    m_buffer.assign(size_t(fieldCount()), QVariant());
    m_dirty.assign(size_t(fieldCount()), false);
    m_mode = Mode::Adding;
}

void Recordset::edit()
{
    if (!editable()) throw AppError::readOnly();
    // Drops any add or edit in progress before the check, so a failed check leaves no half-open
    // edit behind.
    m_mode = Mode::None;
    checkCurrent();
    // The edit works on a copy of the values, so cancelUpdate() has nothing to undo in the row
    // itself.
    m_buffer = m_rows[size_t(m_pos)].values;
    m_dirty.assign(size_t(fieldCount()), false);
    m_mode = Mode::Editing;
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    const int i = requireField(name);
    if (m_mode == Mode::None) throw AppError::updateWithoutEdit();
    // The value is converted to its stored form at once, so a value the column cannot take is met
    // here and reading the field back gives what will be written.
    m_buffer[size_t(i)] = convertForColumn(value, m_types[i], m_names[i]);
    // update() writes marked fields only. An unset field of a new record therefore gets the
    // column's default, and a null set on purpose is still written.
    m_dirty[size_t(i)] = true;
}

void Recordset::cancelUpdate() { m_mode = Mode::None; }

// The current record stays the one that was current before addNew; an eof recordset stays eof.
void Recordset::keepAdded(Row row)
{
    // Taken before the row is appended, because the new row lands at the index that meant eof.
    // With 3 rows and position 3, the list grows to 4 and the position must go to 4, or the new
    // row would become current.
    const bool wasEof = m_pos >= int(m_rows.size());
    m_rows.push_back(std::move(row));
    if (wasEof) m_pos = int(m_rows.size());
    m_lastModified = int(m_rows.size()) - 1;
}

// Writes the marked fields as one INSERT or UPDATE and reads the row back as stored. If the
// statement throws, the mode and buffer are kept, so the caller can correct a value and call
// update() again or cancel.
void Recordset::update()
{
    if (m_mode == Mode::None) throw AppError::updateWithoutEdit();
    QStringList cols;
    QVariantList params;
    for (int i = 0; i < fieldCount(); ++i)
        if (m_dirty[size_t(i)]) { cols << quoted(m_names[i]); params << m_buffer[size_t(i)]; }
    const QString table = quoted(m_table);
    if (m_db->isServer()) {
        updateOnServer(cols, params);
        return;
    }
    if (m_mode == Mode::Adding) {
        QString sql;
        if (cols.isEmpty()) sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        else sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')),
                                                                       QStringLiteral("?,").repeated(int(cols.size())).chopped(1));
        m_db->execute(sql, params);
        m_lastInsertId = m_db->lastInsertId();
        Row row;
        row.rowid = m_lastInsertId;
        // Read the stored row back (defaults and the counter filled in).
        sqlite3_stmt* st = m_db->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), {m_lastInsertId});
        // The read-back fills the row in field order: SELECT * gives the same columns that load()
        // kept after dropping the rowid.
        row.values.clear();
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < fieldCount(); ++i) row.values.push_back(columnValue(st, i));
        sqlite3_finalize(st);
        keepAdded(std::move(row));
    } else {
        Row& row = m_rows[size_t(m_pos)];
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << c + QLatin1String(" = ?");
            // The rowid goes in last, behind the SET values, because its placeholder is the last
            // in the statement.
            params << row.rowid;
            const int changed = m_db->execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1Char(','))), params);
            // No row changed means the record was deleted elsewhere since it was loaded. The edit
            // is ended first, as there is nothing left to retry it on.
            if (changed == 0) { m_mode = Mode::None; throw AppError::recordDeleted(); }
            sqlite3_stmt* st = m_db->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), {row.rowid});
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < fieldCount(); ++i) row.values[size_t(i)] = columnValue(st, i);
            sqlite3_finalize(st);
        }
        // An edit that set no field writes nothing but still counts as the last modified record.
        m_lastModified = m_pos;
    }
    m_mode = Mode::None;
}

// The server has no rowid. A row is found by its counter, which never changes, or else by its
// place, which an update moves: the statement hands back the row as stored and its new place.
QString Recordset::serverRowWhere(const Row& row, QVariantList& params) const
{
    const QString counter = m_db->server()->counterColumn(m_table);
    const int pos = counter.isEmpty() ? -1 : fieldIndex(counter);
    // Looks the row up by the counter value it was loaded with, not by the buffer's. A recordset
    // without the counter among its fields falls back to the place.
    if (pos >= 0 && !row.values[size_t(pos)].isNull()) {
        params << row.values[size_t(pos)];
        return quoted(counter) + QLatin1String(" = ?");
    }
    params << serverRowPlace(row.rowid);
    return QStringLiteral("ctid = ?::tid");
}

void Recordset::updateOnServer(const QStringList& cols, QVariantList params)
{
    const QString table = quoted(m_table);
    const auto takeBack = [&](Row& row, const ServerRows& answer) {
        // Column 0 of the answer is the new ctid. It must replace the old key, or the next update
        // or delete of a row without a counter would look in the place it has left.
        row.rowid = serverRowKey(answer.rows[0][0]);
        row.values.assign(answer.rows[0].begin() + 1, answer.rows[0].end());
    };
    if (m_mode == Mode::Adding) {
        QString sql;
        if (cols.isEmpty()) sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING ctid, *").arg(table);
        else sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ctid, *")
                       .arg(table, cols.join(QLatin1Char(',')), QStringLiteral("?,").repeated(int(cols.size())).chopped(1));
        const ServerRows answer = m_db->server()->run(sql, params);
        Row row;
        takeBack(row, answer);
        const QString counter = m_db->server()->counterColumn(m_table);
        const int counterPos = counter.isEmpty() ? -1 : fieldIndex(counter);
        // Without a counter the key made from the row's place stands in for the last insert id.
        m_lastInsertId = counterPos >= 0 ? row.values[size_t(counterPos)].toLongLong() : row.rowid;
        keepAdded(std::move(row));
    } else {
        Row& row = m_rows[size_t(m_pos)];
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << c + QLatin1String(" = ?");
            // Adds its own value behind the SET values in params, so it must run after the list of
            // values is complete.
            const QString where = serverRowWhere(row, params);
            const ServerRows answer = m_db->server()->run(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING ctid, *").arg(table, sets.join(QLatin1Char(',')), where), params);
            if (answer.rows.empty()) { m_mode = Mode::None; throw AppError::recordDeleted(); }
            takeBack(row, answer);
        }
        m_lastModified = m_pos;
    }
    m_mode = Mode::None;
}

void Recordset::deleteRecord()
{
    if (!editable()) throw AppError::readOnly();
    m_mode = Mode::None;
    checkCurrent();
    Row& row = m_rows[size_t(m_pos)];
    if (m_db->isServer()) {
        QVariantList params;
        const QString where = serverRowWhere(row, params);
        const int changed = m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_table), where), params);
        // The row is marked before the count is checked: whether this call removed it or someone
        // else had already, it is gone. The position stays on it, so reading a field throws until
        // the caller moves.
        row.deleted = true;
        if (changed == 0) throw AppError::recordDeleted();
        return;
    }
    const int changed = m_db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table)), {row.rowid});
    row.deleted = true;
    if (changed == 0) throw AppError::recordDeleted();
}

void Recordset::requery() { load(); }

void Recordset::close()
{
    m_rows.clear();
    // Without a database, checkCurrent() reports an invalid object rather than a missing record,
    // which is how use after closing is told apart.
    m_db = nullptr;
    m_mode = Mode::None;
}

Recordset Database::openRecordset(const QString& tableOrSql, const QVariantList& params)
{
    const QString t = tableOrSql.trimmed();
    // A plain name of an existing table, bracketed or not, opens as that table with the row keys
    // that edits need. Other text, or a call with parameters, is run as a statement and carries no
    // table name.
    if (params.isEmpty() && tableExists(bare(t))) return openTable(bare(t));
    Recordset rs;
    rs.m_db = this;
    rs.m_sql = tableOrSql;
    rs.m_params = params;
    rs.load();
    return rs;
}

Recordset Database::openTable(const QString& table, const QString& where, const QVariantList& params, const QString& orderBy)
{
    Recordset rs;
    rs.m_db = this;
    rs.m_table = bare(table);
    // The key column comes first so that load() can split it off. where and orderBy are joined in
    // as SQL text, so values belong in params.
    rs.m_sql = (isServer() ? QStringLiteral("SELECT ctid, * FROM %1") : QStringLiteral("SELECT rowid, * FROM %1")).arg(quoted(table));
    if (!where.isEmpty()) rs.m_sql += QLatin1String(" WHERE ") + where;
    if (!orderBy.isEmpty()) rs.m_sql += QLatin1String(" ORDER BY ") + orderBy;
    rs.m_params = params;
    rs.load();
    return rs;
}

}  // namespace db
