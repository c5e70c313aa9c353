#include "platform/Statement.h"
#include "platform/DbInternal.h"
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace db {

Statement::Statement(Database& db, const QString& sql) : m_db(&db), m_sql(sql)
{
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
    : m_db(other.m_db), m_sql(std::move(other.m_sql)), m_st(other.m_st), m_running(other.m_running),
      m_onRow(other.m_onRow)
{
    other.m_st = nullptr;
}

StoredValue::~StoredValue() { sqlite3_value_free(m_value); }

StoredValue& StoredValue::operator=(StoredValue&& other) noexcept
{
    if (this != &other) {
        sqlite3_value_free(m_value);
        m_value = other.m_value;
        other.m_value = nullptr;
    }
    return *this;
}

StoredValue Statement::storedValue(int col) const
{
    storage(col);   // on a row, and a column of it
    StoredValue stored;
    stored.m_value = sqlite3_value_dup(sqlite3_column_value(m_st, col));
    if (!stored.m_value) m_db->raise(SQLITE_NOMEM, m_sql);
    return stored;
}

Statement& Statement::bind(int pos, const StoredValue& value)
{
    beginBinding();
    if (!value.m_value) check(sqlite3_bind_null(m_st, pos));
    else check(sqlite3_bind_value(m_st, pos, value.m_value));
    return *this;
}

void Statement::fail(int code) const
{
    sqlite3_reset(m_st);
    m_db->raise(code, m_sql);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK) fail(rc == SQLITE_RANGE ? rc : sqlite3_extended_errcode(m_db->handle()));
}

void Statement::beginBinding()
{
    if (m_running) reset();
}

Statement& Statement::bind(int pos, qint64 value)
{
    beginBinding();
    check(sqlite3_bind_int64(m_st, pos, value));
    return *this;
}

Statement& Statement::bind(int pos, const std::optional<qint64>& value)
{
    return value ? bind(pos, *value) : bindNull(pos);
}

Statement& Statement::bind(int pos, Currency value) { return bind(pos, qint64(value.raw())); }

Statement& Statement::bind(int pos, const QString& value)
{
    beginBinding();
    const QByteArray s = value.toUtf8();
    check(sqlite3_bind_text(m_st, pos, s.constData(), int(s.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int pos, const QDate& value)
{
    return value.isValid() ? bind(pos, QVariant(value)) : bindNull(pos);
}

Statement& Statement::bind(int pos, const QVariant& value)
{
    const QVariant v = toStored(value);
    if (v.isNull()) return bindNull(pos);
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
    beginBinding();
    check(sqlite3_bind_null(m_st, pos));
    return *this;
}

bool Statement::step()
{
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
    const int changed = sqlite3_changes(m_db->handle());
    reset();
    return changed;
}

void Statement::reset()
{
    sqlite3_reset(m_st);
    m_running = false;
    m_onRow = false;
}

Statement::Storage Statement::storage(int col) const
{
    if (!m_onRow) throw AppError::noCurrentRecord();
    if (col < 0 || col >= fieldCount())
        throw AppError(JetError::ItemNotFound, QStringLiteral("Item not found in this collection."));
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
    const Storage s = storage(col);
    if (s == Storage::Null) return Currency();
    if (s == Storage::Integer) return Currency::fromRaw(sqlite3_column_int64(m_st, col));
    if (s == Storage::Real) return Currency::fromDouble(sqlite3_column_double(m_st, col) / double(Currency::Scale));
    // Stored as text by another program: only an amount as the layer writes or reads it will do.
    const auto amount = s == Storage::Text ? Currency::tryParse(storedText(col)) : std::nullopt;
    if (!amount) throw AppError::typeMismatch();
    return *amount;
}

int Statement::fieldCount() const { return m_st ? sqlite3_column_count(m_st) : 0; }

QString Statement::fieldName(int pos) const { return QString::fromUtf8(sqlite3_column_name(m_st, pos)); }

QVariant Statement::rawValue(int pos) const
{
    switch (storage(pos)) {
    case Storage::Integer: return QVariant(qint64(sqlite3_column_int64(m_st, pos)));
    case Storage::Real: return QVariant(sqlite3_column_double(m_st, pos));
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
    const char* t = sqlite3_column_decltype(m_st, pos);
    return t ? QString::fromUtf8(t) : QString();
}

QStringList Statement::declaredTypes(const QSqlQuery& executed)
{
    QStringList types;
    const QVariant handle = executed.result() ? executed.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return types;
    auto* st = *static_cast<sqlite3_stmt* const*>(handle.constData());
    for (int c = 0; st && c < sqlite3_column_count(st); ++c) {
        const char* declared = sqlite3_column_decltype(st, c);
        types << QString::fromUtf8(declared ? declared : "");
    }
    return types;
}

}  // namespace db
