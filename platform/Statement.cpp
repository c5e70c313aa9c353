/*
 * Runs one SQL statement on either of two engines: SQLite, stepped row by row, or a database
 * server, whose whole result is fetched at the first step and then walked by index. Binding ends a
 * run in progress, step moves to a row, and storage checks that there is a row and such a column
 * before a stored value is read. A StoredValue carries a column from one statement to another
 * unchanged. StatementGroup puts several writes under one savepoint and gives back their counts
 * together.
 */
#include "platform/Statement.h"
#include "platform/DbInternal.h"
#include "platform/DbServer.h"
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace db {

Statement::Statement(Database& db, const QString& sql) : m_db(&db), m_sql(sql)
{
    // Nothing is prepared for the server here: the SQL is kept as given and goes out with each
    // run. The list gets one slot per parameter, and a slot never bound is sent as null.
    if (db.isServer()) {
        m_onServer = true;
        m_serverParams.resize(size_t(db.server()->translate(sql).parameters));
        return;
    }
    if (!db.handle()) throw AppError::objectInvalid();
    const QByteArray text = caseBlindFunctions(sql).toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
        db.raise(sqlite3_extended_errcode(db.handle()), sql);
    }
}

Statement::~Statement()
{
    if (m_st) sqlite3_finalize(m_st);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_sql(std::move(other.m_sql)), m_st(other.m_st), m_onServer(other.m_onServer),
      m_serverParams(std::move(other.m_serverParams)), m_serverRows(std::move(other.m_serverRows)),
      m_serverRow(other.m_serverRow), m_running(other.m_running), m_onRow(other.m_onRow)
{
    // The source's destructor must not finalize the statement that now belongs to this object. A
    // run in progress moves along with its row; the cached upper-case types do not, and are built
    // again when asked for.
    other.m_st = nullptr;
}

StoredValue::~StoredValue() { sqlite3_value_free(m_value); }

StoredValue& StoredValue::operator=(StoredValue&& other) noexcept
{
    // Assigning a value to itself would otherwise free it and then keep nothing.
    if (this != &other) {
        sqlite3_value_free(m_value);
        m_value = other.m_value;
        other.m_value = nullptr;
        m_serverValue = std::move(other.m_serverValue);
    }
    return *this;
}

StoredValue Statement::storedValue(int col) const
{
    storage(col);   // on a row, and a column of it
    StoredValue stored;
    if (m_onServer) {
        stored.m_serverValue = rawValue(col);
        return stored;
    }
    // SQLite's own column value is good only until the next step or reset, so it is duplicated. A
    // null column still gives a value object; a null pointer means that memory ran out, and
    // letting it pass would later bind as null and lose the data.
    stored.m_value = sqlite3_value_dup(sqlite3_column_value(m_st, col));
    if (!stored.m_value) m_db->raise(SQLITE_NOMEM, m_sql);
    return stored;
}

// Binds without a detour through QVariant on SQLite, so type and bytes stay exact. The value must
// come from a statement on the same engine, as each engine reads its own member of it.
Statement& Statement::bind(int pos, const StoredValue& value)
{
    if (m_onServer) return bindOnServer(pos, value.m_serverValue);
    beginBinding();
    if (!value.m_value) check(sqlite3_bind_null(m_st, pos));
    else check(sqlite3_bind_value(m_st, pos, value.m_value));
    return *this;
}

void Statement::fail(int code) const
{
    if (m_onServer) throw AppError(JetError::EngineError, QStringLiteral("Database error: %1").arg(code));
    // Ends the failed run before raising. Callers fetch the error code beforehand, because it is
    // the connection's last error and later calls may change it.
    sqlite3_reset(m_st);
    m_db->raise(code, m_sql);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK) fail(rc == SQLITE_RANGE ? rc : sqlite3_extended_errcode(m_db->handle()));
}

void Statement::beginBinding()
{
    // SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps
    // the other parameters, so a loop needs to bind only what changes.
    if (m_running) reset();
}

Statement& Statement::bindOnServer(int pos, const QVariant& stored)
{
    beginBinding();
    // Positions count from 1 and the list from 0: with three parameters, 1 to 3 fill slots 0 to 2,
    // while 0 and 4 raise.
    if (pos < 1 || size_t(pos) > m_serverParams.size())
        throw AppError(JetError::EngineError, QStringLiteral("Database error: column index out of range"));
    m_serverParams[size_t(pos - 1)] = stored;
    return *this;
}

Statement& Statement::bind(int pos, qint64 value)
{
    if (m_onServer) return bindOnServer(pos, value);
    beginBinding();
    check(sqlite3_bind_int64(m_st, pos, value));
    return *this;
}

Statement& Statement::bind(int pos, const std::optional<qint64>& value)
{
    return value ? bind(pos, *value) : bindNull(pos);
}

// An amount is stored as its raw scaled integer, which currency() turns back with fromRaw.
Statement& Statement::bind(int pos, Currency value) { return bind(pos, qint64(value.raw())); }

Statement& Statement::bind(int pos, const QString& value)
{
    if (m_onServer) return bindOnServer(pos, value);
    beginBinding();
    const QByteArray s = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; the buffer is gone when this method
    // returns.
    check(sqlite3_bind_text(m_st, pos, s.constData(), int(s.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int pos, const QDate& value)
{
    // The explicit QVariant picks the overload that converts to the stored form; passing the date
    // itself would call this method again without end.
    return value.isValid() ? bind(pos, QVariant(value)) : bindNull(pos);
}

Statement& Statement::bind(int pos, const QVariant& value)
{
    // Null is tested after the conversion, so a value that has no stored form other than null is
    // bound as null too.
    const QVariant v = toStored(value);
    if (v.isNull()) return bindNull(pos);
    if (m_onServer) return bindOnServer(pos, v);
    switch (v.typeId()) {
    case QMetaType::LongLong: return bind(pos, v.toLongLong());
    case QMetaType::Double:
        beginBinding();
        check(sqlite3_bind_double(m_st, pos, v.toDouble()));
        return *this;
    case QMetaType::QByteArray: {
        beginBinding();
        const QByteArray b = v.toByteArray();
        check(sqlite3_bind_blob(m_st, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT));
        return *this;
    }
    default: return bind(pos, v.toString());
    }
}

Statement& Statement::bindNull(int pos)
{
    if (m_onServer) return bindOnServer(pos, QVariant());
    beginBinding();
    check(sqlite3_bind_null(m_st, pos));
    return *this;
}

bool Statement::step()
{
    if (m_onServer) {
        if (!m_running) {
            const QVariantList params(m_serverParams.begin(), m_serverParams.end());
            m_serverRows = std::make_shared<const ServerRows>(m_db->server()->run(m_sql, params));
            m_serverRow = -1;
            m_running = true;
        }
        // The index stops one past the last row: with two rows the steps give 0, 1, then 2 and
        // false, and it stays at 2. SQLite instead starts the statement again when stepped past
        // its end, so callers should stop at the first false.
        if (m_serverRow < qsizetype(m_serverRows->rows.size())) ++m_serverRow;
        m_onRow = m_serverRow < qsizetype(m_serverRows->rows.size());
        return m_onRow;
    }
    // Set before the step, so that a run which fails or ends at once is still reset before the
    // next binding.
    m_running = true;
    const int rc = sqlite3_step(m_st);
    m_onRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return m_onRow;
    fail(sqlite3_extended_errcode(m_db->handle()));
}

int Statement::run()
{
    if (m_running) reset();
    while (step()) {}
    // Read before the reset, which drops the server's rows and their count. SQLite's figure is
    // that of the latest insert, update or delete on the connection, so it means nothing after
    // other statements.
    const int changed = m_onServer ? m_serverRows->changed : sqlite3_changes(m_db->handle());
    reset();
    return changed;
}

void Statement::reset()
{
    if (m_onServer) m_serverRows.reset();
    else sqlite3_reset(m_st);
    m_running = false;
    m_onRow = false;
    // On the server the column types come with the rows, so the cache may not outlive the run.
    m_upperTypes.clear();
}

Statement::Storage Statement::storage(int col) const
{
    // This test comes first because it also guarantees that m_serverRow points at an existing row
    // below.
    if (!m_onRow) throw AppError::noCurrentRecord();
    if (col < 0 || col >= fieldCount())
        throw AppError(JetError::ItemNotFound, QStringLiteral("Item not found in this collection."));
    if (m_onServer) {
        const QVariant& v = m_serverRows->rows[size_t(m_serverRow)][size_t(col)];
        if (v.isNull()) return Storage::Null;
        switch (v.typeId()) {
        case QMetaType::LongLong: return Storage::Integer;
        case QMetaType::Double: return Storage::Real;
        case QMetaType::QByteArray: return Storage::Blob;
        default: return Storage::Text;
        }
    }
    switch (sqlite3_column_type(m_st, col)) {
    case SQLITE_INTEGER: return Storage::Integer;
    case SQLITE_FLOAT: return Storage::Real;
    case SQLITE_TEXT: return Storage::Text;
    case SQLITE_BLOB: return Storage::Blob;
    default: return Storage::Null;
    }
}

std::optional<qint64> Statement::optionalInteger(int col) const
{
    const QVariant v = value(col);
    if (v.isNull()) return std::nullopt;
    // Rounded before the division, which would merely cut off the fraction: 2.75 gives 3, not 2.
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().rounded(0).raw() / Currency::Scale;
    return v.toLongLong();
}

qint64 Statement::integer(int col) const { return optionalInteger(col).value_or(0); }

QString Statement::text(int col) const
{
    const QVariant v = value(col);
    if (v.isNull()) return QString();
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

QString Statement::storedText(int col) const { return rawValue(col).toString(); }

QDate Statement::date(int col) const
{
    const QVariant v = value(col);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return v.toDate();
}

Currency Statement::currency(int col) const
{
    // Goes by the stored form, not the declared type. Integers and reals both hold scaled units,
    // so a real is divided by the scale while an integer is taken as raw.
    const Storage s = storage(col);
    if (s == Storage::Null) return Currency();
    if (s == Storage::Integer)
        return Currency::fromRaw(m_onServer ? rawValue(col).toLongLong() : sqlite3_column_int64(m_st, col));
    if (s == Storage::Real)
        return Currency::fromDouble((m_onServer ? rawValue(col).toDouble() : sqlite3_column_double(m_st, col)) / double(Currency::Scale));
    // Stored as text by another program: only an amount as the layer writes or reads it will do.
    const auto amount = s == Storage::Text ? Currency::tryParse(storedText(col)) : std::nullopt;
    // Text that does not parse ends here, and so does a blob, which is never tried as an amount.
    if (!amount) throw AppError::typeMismatch();
    return *amount;
}

int Statement::fieldCount() const
{
    // On the server the columns are known only while a run is in progress: 0 before the first step
    // and after a reset.
    if (m_onServer) return m_serverRows ? int(m_serverRows->names.size()) : 0;
    return m_st ? sqlite3_column_count(m_st) : 0;
}

QString Statement::fieldName(int pos) const
{
    if (m_onServer) return m_serverRows ? m_serverRows->names.value(pos) : QString();
    return QString::fromUtf8(sqlite3_column_name(m_st, pos));
}

QVariant Statement::rawValue(int pos) const
{
    if (m_onServer) {
        storage(pos);   // on a row, and a column of it
        return m_serverRows->rows[size_t(m_serverRow)][size_t(pos)];
    }
    switch (storage(pos)) {
    case Storage::Integer: return QVariant(qint64(sqlite3_column_int64(m_st, pos)));
    case Storage::Real: return QVariant(sqlite3_column_double(m_st, pos));
    // The length is passed along, so text with a zero byte inside is not cut short there.
    case Storage::Text:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, pos)),
                                          sqlite3_column_bytes(m_st, pos)));
    case Storage::Blob:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, pos)),
                                   sqlite3_column_bytes(m_st, pos)));
    case Storage::Null: break;
    }
    return QVariant();
}

QString Statement::declaredType(int pos) const
{
    if (m_onServer) return m_serverRows ? m_serverRows->types.value(pos) : QString();
    const char* t = sqlite3_column_decltype(m_st, pos);
    // SQLite gives null for a column that is an expression, such as a sum; it has no declared
    // type.
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::upperDeclaredType(int pos) const
{
    if (m_upperTypes.isEmpty()) {
        const int count = fieldCount();
        // The qualified call reaches the base version; an unqualified one would come back here
        // without end. Reading 5 columns over 10,000 rows thus builds 5 names per run instead of
        // 50,000.
        for (int i = 0; i < count; ++i) m_upperTypes << RowValues::upperDeclaredType(i);
    }
    return m_upperTypes.value(pos);
}

QStringList Statement::declaredTypes(const QSqlQuery& executed)
{
    QStringList types;
    const QVariant handle = executed.result() ? executed.result()->handle() : QVariant();
    // The type name is checked before the cast, since another driver's handle is a different type.
    // The statement still belongs to the query and must not be finalized here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return types;
    auto* st = *static_cast<sqlite3_stmt* const*>(handle.constData());
    for (int c = 0; st && c < sqlite3_column_count(st); ++c) {
        const char* declared = sqlite3_column_decltype(st, c);
        types << QString::fromUtf8(declared ? declared : "");
    }
    return types;
}

StatementGroup::StatementGroup(Database& d) : m_db(d)
{
    // Checked before the savepoint is opened, so a refusal leaves nothing to undo.
    if (d.transactionDepth() == 0) throw AppError::noTransaction();
    m_savepoint.emplace(d);
}

StatementGroup::~StatementGroup()
{
    // The savepoint is a member and is destroyed after this body, which undoes the writes.
    // SQLite's writes have already ended by then; the server's may still have answers waiting, and
    // an error among them must not leave a destructor.
    if (!m_savepoint || !m_db.isServer()) return;
    // The answers are read before the savepoint is rolled back; what they say no longer matters.
    try {
        m_db.server()->collect();
    } catch (const AppError& e) {
        qWarning("Writes of a group undone: %s", e.what());
    }
}

void StatementGroup::run(Statement& s)
{
    // The savepoint is gone once finish has succeeded, so a finished group takes no more writes.
    if (!m_savepoint) throw AppError::invalidCall();
    ++m_runs;
    if (!m_db.isServer()) {
        m_counts.push_back(s.run());
        return;
    }
    // Drops the rows of an earlier run of this statement. The values go out as a list of their
    // own, which is why binding anew does not disturb a write already sent.
    if (s.m_running) s.reset();
    m_db.server()->send(s.m_sql, QVariantList(s.m_serverParams.begin(), s.m_serverParams.end()));
}

std::vector<int> StatementGroup::finish()
{
    if (!m_savepoint) throw AppError::invalidCall();
    // Collected before the commit: a write that failed on the server raises here at the latest,
    // with the savepoint still open for the destructor to undo. Three writes give three counts.
    std::vector<int> counts = m_db.isServer() ? m_db.server()->collect() : std::move(m_counts);
    m_savepoint->commit();
    m_savepoint.reset();
    return counts;
}

}  // namespace db
