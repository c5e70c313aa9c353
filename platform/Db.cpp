/*
 * Gives code written for Jet's recordsets the same behaviour on a SQLite file. Values are
 * converted by declared column type on the way in (convertForColumn) and out (RowValues::value),
 * since SQLite does not hold a column to its declared type. Database::prepare compiles and binds
 * statements, SQLite asks the permission callback while compiling, and Database::raise turns
 * SQLite's codes into Jet error numbers. Query reads rows one by one from a live statement;
 * Recordset copies them all into memory and writes changes back by rowid. Transactions nest by a
 * depth counter.
 */
#include "platform/Db.h"
#include "platform/Connection.h"
#include <QAtomicInt>
#include <cmath>
#include <limits>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace db {

namespace {

// Makes the Qt connection name of each opened Database different, even for the same file. Atomic,
// so opens on two threads cannot draw the same number.
QAtomicInt g_connectionSerial;

// Makes a name fit for SQL text: Jet's square brackets come off and double quotes go on, with a
// quote inside doubled. Names cannot be bound as parameters, which is why they pass through here
// before they are pasted into a statement.
QString quoted(const QString& name)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString bare(const QString& name)
{
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) return name.mid(1, name.size() - 2);
    return name;
}

// For defaults in column definitions, where SQLite takes no parameters. The value goes through
// toStored first, so a currency default of 1.5 is written as 15000 and a Yes as -1. Seventeen
// significant digits let a double read back unchanged.
QString sqlLiteral(const QVariant& value)
{
    const QVariant v = toStored(value);
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString s = v.toString();
        return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    }
}

// Goes by the type of the stored value, which in SQLite can differ from row to row within a
// column; RowValues::value applies the declared type later. Text and bytes are copied, since
// SQLite's pointers hold only until the next step or finalize.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

QString upperType(const QString& declared) { return declared.trimmed().toUpper(); }

// The width in a type such as TEXT(50), here 50. Zero means no limit to check: a TEXT without a
// width, or LONGTEXT, which the anchored pattern does not match.
int textWidth(const QString& declared)
{
    static const QRegularExpression re(QStringLiteral("^TEXT\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declared.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QDate parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid()) return d;
    for (const char* f : {"M/d/yyyy", "M/d/yy", "M-d-yyyy"}) {
        d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx. Years before 30 move up a century, so 3/15/29 is
            // 2029 and 3/15/30 is 1930. The test of the format leaves 1929 typed with four digits
            // alone.
            if (d.year() < 1930 && QLatin1String(f).endsWith(QLatin1String("yy")) && !QLatin1String(f).endsWith(QLatin1String("yyyy")))
                d = d.addYears(100);
            return d;
        }
    }
    return QDate();
}

QDateTime parseDateTimeText(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid()) return dt;
    dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid()) return dt;
    const QDate d = parseDateText(t);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

[[noreturn]] void conversionError()
{
    throw AppError(JetError::ConversionError, QStringLiteral("Data type conversion error."));
}

// The stored form of a value assigned to a column of the declared type.
QVariant convertForColumn(const QVariant& value, const QString& declared, const QString& field)
{
    if (value.isNull() || !value.isValid()) return QVariant();
    const QString t = upperType(declared);
    const bool isText = value.typeId() == QMetaType::QString;
    const QString s = isText ? value.toString() : QString();
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("LONGTEXT"))) {
        QString text;
        // In a text column money is kept in its readable form, 12.5, and not as the raw 125000
        // that toStored would give.
        if (value.typeId() == qMetaTypeId<Currency>()) text = value.value<Currency>().toString();
        else text = toStored(value).toString();
        const int width = textWidth(declared);
        if (width > 0 && text.size() > width)
            throw AppError(JetError::FieldTooSmall,
                           QStringLiteral("The field is too small to accept the amount of data you attempted to add. "
                                          "Try inserting or pasting less data."));
        return text;
    }
    // Blank text clears a field of a type other than text. In a text column, handled above, it
    // stays an empty or blank string.
    if (isText && s.trimmed().isEmpty()) return QVariant();
    if (t == QLatin1String("CURRENCY")) {
        if (value.typeId() == qMetaTypeId<Currency>()) return QVariant(qint64(value.value<Currency>().raw()));
        if (isText) {
            const auto c = Currency::tryParse(s);
            if (!c) conversionError();
            return QVariant(qint64(c->raw()));
        }
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(qint64(Currency::fromDouble(value.toDouble()).raw()));
        if (value.typeId() == QMetaType::Bool) return QVariant(qint64(Currency::fromUnits(value.toBool() ? -1 : 0).raw()));
        bool ok = false;
        const qint64 units = value.toLongLong(&ok);
        if (!ok) conversionError();
        // Whole units scale by ten thousand: what does not fit is Jet's overflow, not a wrapped amount.
        constexpr qint64 maxUnits = std::numeric_limits<qint64>::max() / Currency::Scale;
        if (units > maxUnits || units < -maxUnits) throw AppError(6, QStringLiteral("Overflow"));
        return QVariant(qint64(Currency::fromUnits(units).raw()));
    }
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) {
        if (isText) {
            const QDateTime dt = parseDateTimeText(s);
            if (!dt.isValid()) conversionError();
            return toStored(dt);
        }
        return toStored(value);
    }
    if (t == QLatin1String("YESNO")) {
        if (isText) {
            const QString u = s.trimmed().toLower();
            // Yes is stored as -1 whether it came as text, money or a number, so SQL can compare
            // the column with -1.
            if (u == QLatin1String("true") || u == QLatin1String("yes") || u == QLatin1String("-1") || u == QLatin1String("1")) return qint64(-1);
            if (u == QLatin1String("false") || u == QLatin1String("no") || u == QLatin1String("0")) return qint64(0);
            conversionError();
        }
        if (value.typeId() == qMetaTypeId<Currency>()) return qint64(value.value<Currency>().isZero() ? 0 : -1);
        return qint64(value.toDouble() != 0 ? -1 : 0);
    }
    if (t == QLatin1String("SINGLE") || t == QLatin1String("DOUBLE")) {
        if (value.typeId() == qMetaTypeId<Currency>()) return value.value<Currency>().toDouble();
        bool ok = false;
        const double d = isText ? s.trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok) conversionError();
        return d;
    }
    if (t == QLatin1String("BYTE") || t == QLatin1String("SHORT") || t == QLatin1String("LONG") || t == QLatin1String("INTEGER")) {
        // Rounds half to even, so 2.5 becomes 2 and 3.5 becomes 4. After rounding, the raw value
        // is a whole multiple of the scale and the division is exact.
        if (value.typeId() == qMetaTypeId<Currency>()) return QVariant(qint64(value.value<Currency>().rounded(0).raw() / Currency::Scale));
        if (value.typeId() == QMetaType::Bool) return qint64(value.toBool() ? -1 : 0);
        bool ok = false;
        qint64 n = 0;
        if (isText) {
            // Whole numbers are read as integers first, because a detour through double would lose
            // digits above 9007199254740992. Text such as 2.5 takes the second try and rounds to
            // the even 2.
            n = s.trimmed().toLongLong(&ok);
            if (!ok) {
                const double d = s.trimmed().toDouble(&ok);
                n = qint64(std::nearbyint(d));
            }
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            n = qint64(std::nearbyint(value.toDouble()));
            ok = true;
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok) conversionError();
        // BYTE holds 0 to 255, SHORT 16 bits and LONG 32. INTEGER is left out of the range check
        // since it is the type of counter columns, which hold 64-bit rowids.
        const qint64 lo = t == QLatin1String("BYTE") ? 0 : t == QLatin1String("SHORT") ? -32768 : INT32_MIN;
        const qint64 hi = t == QLatin1String("BYTE") ? 255 : t == QLatin1String("SHORT") ? 32767 : INT32_MAX;
        if (t != QLatin1String("INTEGER") && (n < lo || n > hi))
            throw AppError(6, QStringLiteral("Overflow"));
        return n;
    }
    Q_UNUSED(field);
    return toStored(value);
}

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

}  // namespace

// ---- values ---------------------------------------------------------------------------

QVariant toStored(const QVariant& value)
{
    // The stored form without knowledge of a column, used for bound parameters as well. Currency
    // becomes its raw ten-thousandths, but a plain number passes as it is: compared with a
    // currency column, the integer 5 means 0.0005.
    if (!value.isValid() || value.isNull()) return QVariant();
    const int id = value.typeId();
    if (id == qMetaTypeId<Currency>()) return QVariant(qint64(value.value<Currency>().raw()));
    switch (id) {
    case QMetaType::Bool: return qint64(value.toBool() ? -1 : 0);
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::Double: case QMetaType::Float: return value.toDouble();
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) return QVariant();
        // Midnight is dropped, so a date and a date-time at midnight are stored alike, as
        // 2026-03-15, and compare as equal text. RowValues::value goes by the length to tell the
        // two forms apart. Milliseconds are not kept.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray: return value;
    case QMetaType::QString: return value;
    default: return value.toString();
    }
}

QString columnSql(const FieldDef& f)
{
    // SQLite keeps these type names as text, and fieldFromDeclared, convertForColumn and
    // RowValues::value read them back. A new type needs its name in all of these places.
    QString sql = quoted(f.name) + QLatin1Char(' ');
    switch (f.type) {
    case FieldType::Boolean: sql += QLatin1String("YESNO"); break;
    case FieldType::Byte: sql += QLatin1String("BYTE"); break;
    case FieldType::Integer: sql += QLatin1String("SHORT"); break;
    case FieldType::Long: sql += QLatin1String("LONG"); break;
    // A counter returns at once: it must be declared INTEGER PRIMARY KEY to be the rowid, and
    // AUTOINCREMENT keeps the numbers of deleted records from being given out again.
    case FieldType::Counter: return sql + QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Currency: sql += QLatin1String("CURRENCY"); break;
    case FieldType::Single: sql += QLatin1String("SINGLE"); break;
    case FieldType::Double: sql += QLatin1String("DOUBLE"); break;
    case FieldType::Date: sql += QLatin1String("DATETIME"); break;
    case FieldType::Text: {
        const int width = f.size > 0 ? f.size : 255;
        // SQLite ignores the width in TEXT(50), so a CHECK enforces it. raise looks for length( in
        // the message of a failed check and reports Jet's field-too-small error. NOCASE makes
        // comparisons ignore the case of ASCII letters.
        sql += QStringLiteral("TEXT(%1) COLLATE NOCASE CHECK(length(%2) <= %1)").arg(width).arg(quoted(f.name));
        break;
    }
    case FieldType::Memo: sql += QLatin1String("LONGTEXT COLLATE NOCASE"); break;
    case FieldType::Binary: sql += QLatin1String("BLOB"); break;
    }
    if (f.required && !f.defaultValue.isNull()) sql += QLatin1String(" NOT NULL");
    else if (f.required) sql += QLatin1String(" NOT NULL");
    if (!f.defaultValue.isNull()) sql += QLatin1String(" DEFAULT ") + sqlLiteral(f.defaultValue);
    return sql;
}

FieldDef fieldFromDeclared(const QString& name, const QString& declaredType)
{
    // The reverse of columnSql. A counter comes back as Long, since its declared INTEGER does not
    // show AUTOINCREMENT; Database::fields corrects that. Unknown names, and the empty type of a
    // computed column, become Text.
    FieldDef f;
    f.name = name;
    const QString t = upperType(declaredType);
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

// ---- RowValues ------------------------------------------------------------------------

int RowValues::fieldIndex(const QString& name) const
{
    // Case does not matter and brackets are stripped. When a join returns two columns of one name
    // the first is found, so the other needs an alias to be reached.
    const QString n = bare(name);
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int RowValues::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0) throw AppError(JetError::ItemNotFound, QStringLiteral("Item not found in this collection. (%1)").arg(name));
    return i;
}

FieldType RowValues::fieldType(int pos) const { return fieldFromDeclared(fieldName(pos), declaredType(pos)).type; }

QVariant RowValues::value(const QString& name) const { return value(requireField(name)); }

// Turns the stored value into the type the column is declared with: 125000 in a CURRENCY column
// becomes 12.5, -1 in a YESNO column becomes true. Null stays null whatever the type. The typed
// readers below start from this result.
QVariant RowValues::value(int pos) const
{
    const QVariant raw = rawValue(pos);
    if (raw.isNull() || !raw.isValid()) return QVariant();
    const QString t = upperType(declaredType(pos));
    // Expressions such as count(*) or SUM(Amount) have no declared type and come out as stored;
    // currency() is the reader that takes such an integer for money.
    if (t.isEmpty()) return raw;
    if (t == QLatin1String("CURRENCY")) {
        if (raw.typeId() == QMetaType::LongLong) return QVariant::fromValue(Currency::fromRaw(raw.toLongLong()));
        if (raw.typeId() == QMetaType::Double) return QVariant::fromValue(Currency::fromDouble(raw.toDouble() / Currency::Scale));
        return QVariant::fromValue(Currency::parse(raw.toString()));
    }
    if (t == QLatin1String("YESNO")) return QVariant(raw.toLongLong() != 0);
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) {
        const QString s = raw.toString();
        if (s.size() > 10) {
            const QDateTime dt = parseDateTimeText(s);
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        const QDate d = parseDateText(s);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    if (t == QLatin1String("BYTE") || t == QLatin1String("SHORT") || t == QLatin1String("LONG") || t == QLatin1String("INTEGER")) {
        if (raw.typeId() == QMetaType::LongLong) return raw;
        return QVariant(qint64(raw.toDouble()));
    }
    if (t == QLatin1String("SINGLE") || t == QLatin1String("DOUBLE") || t == QLatin1String("REAL")) return QVariant(raw.toDouble());
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("LONGTEXT"))) return QVariant(raw.toString());
    return raw;
}

QString RowValues::text(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull()) return QString();
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

qint64 RowValues::integer(const QString& name) const
{
    // Null reads as zero, here and in number; a caller that must tell them apart has to use value.
    // Money and doubles round half to even rather than being cut, so 3.5 gives 4.
    const QVariant v = value(name);
    if (v.isNull()) return 0;
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().rounded(0).raw() / Currency::Scale;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    if (v.typeId() == QMetaType::Double) return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double RowValues::number(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull()) return 0;
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    return v.toDouble();
}

// A column without a declared type (SUM(Amount), a literal) that holds an integer is taken
// as stored ten-thousandths: that is what sums of currency columns give.
Currency RowValues::currency(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull()) return Currency();
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>();
    if (v.typeId() == QMetaType::LongLong) return Currency::fromRaw(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return Currency::fromDouble(v.toDouble() / Currency::Scale);
    return Currency::parse(v.toString());
}

QDate RowValues::date(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return parseDateText(v.toString());
    return QDate();
}

QDateTime RowValues::dateTime(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) return parseDateTimeText(v.toString());
    return QDateTime();
}

bool RowValues::boolean(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull()) return false;
    if (v.typeId() == qMetaTypeId<Currency>()) return !v.value<Currency>().isZero();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || (s.toDouble() != 0);
    }
    return v.toDouble() != 0;
}

// ---- Query ----------------------------------------------------------------------------

Query::Query(Database& db, const QString& sql, const QVariantList& params)
    : m_db(&db), m_stmt(db.prepare(sql, params)) {}

Query::~Query()
{
    // The object owns its statement. Letting go of it also ends the read that a half-finished
    // statement keeps open on the database.
    if (m_stmt) sqlite3_finalize(m_stmt);
}

// The source gives up the statement; otherwise both destructors would finalize it. The source then
// reports no rows and no fields.
Query::Query(Query&& o) noexcept : m_db(o.m_db), m_stmt(o.m_stmt), m_onRow(o.m_onRow) { o.m_stmt = nullptr; }

// The first call moves to the first row, so a loop calls this before it reads. Stop at the first
// false: stepping a finished statement runs it again from the start.
bool Query::next()
{
    if (!m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) { m_onRow = true; return true; }
    m_onRow = false;
    if (rc == SQLITE_DONE) return false;
    m_db->raise(sqlite3_errcode(m_db->handle()));
}

int Query::fieldCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }
QString Query::fieldName(int pos) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, pos)); }

QVariant Query::rawValue(int pos) const
{
    // Before the first next and after the last row there are no values to give; the check makes
    // that Jet's error instead of a null that looks like data.
    if (!m_onRow) throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
    return columnValue(m_stmt, pos);
}

QString Query::declaredType(int pos) const
{
    const char* t = sqlite3_column_decltype(m_stmt, pos);
    return t ? QString::fromUtf8(t) : QString();
}

// ---- Recordset ------------------------------------------------------------------------

void Recordset::load()
{
    // Copies the whole result into memory, so no statement stays open and other connections can
    // write while the caller moves through the rows. What others change later is not seen until
    // requery.
    m_rows.clear();
    m_names.clear();
    m_types.clear();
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
    if (rc != SQLITE_DONE) m_db->raise(rc);
    m_pos = 0;
    m_mode = Mode::None;
}

int Recordset::fieldCount() const { return int(m_names.size()); }
QString Recordset::fieldName(int pos) const { return m_names.value(pos); }
QString Recordset::declaredType(int pos) const { return m_types.value(pos); }

void Recordset::checkCurrent() const
{
    // Three cases in this order: a closed recordset, a position before the first or past the last
    // row, and a row deleted through this recordset.
    if (!m_db) throw AppError(3420, QStringLiteral("Object invalid or no longer set."));
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
    if (m_rows[size_t(m_pos)].deleted) throw AppError(3167, QStringLiteral("Record is deleted."));
}

QVariant Recordset::rawValue(int pos) const
{
    if (pos < 0 || pos >= fieldCount()) throw AppError(JetError::ItemNotFound, QStringLiteral("Item not found in this collection."));
    // Between addNew or edit and update, reads come from the buffer. A caller sees what it has
    // set, and after addNew the fields it has not set are null, since the database fills in
    // defaults when the row is inserted.
    if (m_mode != Mode::None) return m_buffer[size_t(pos)];
    checkCurrent();
    return m_rows[size_t(m_pos)].values[size_t(pos)];
}

// A recordset whose rows are all deleted reports both eof and bof, like one that was empty from
// the start.
bool Recordset::eof() const { return m_pos >= int(m_rows.size()) || recordCount() == 0; }
bool Recordset::bof() const { return m_pos < 0 || recordCount() == 0; }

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

// Moving drops a pending addNew or edit without writing it.
void Recordset::moveFirst() { m_mode = Mode::None; m_pos = 0; skipDeletedForward(); }
// If no row is left the backward search ends at -1; the position then goes to the end, the same
// place where moveFirst leaves such a recordset.
void Recordset::moveLast() { m_mode = Mode::None; m_pos = int(m_rows.size()) - 1; skipDeletedBackward(); if (m_pos < 0) m_pos = int(m_rows.size()); }

void Recordset::moveNext()
{
    // Stepping from the last row to the end is allowed, a step beyond it is not. On a row just
    // deleted this goes on to the next one left, so a loop may delete and then move.
    if (m_pos >= int(m_rows.size())) throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
    m_mode = Mode::None;
    ++m_pos;
    skipDeletedForward();
}

void Recordset::movePrevious()
{
    if (m_pos < 0) throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
    m_mode = Mode::None;
    --m_pos;
    skipDeletedBackward();
}

// A bookmark is the row's index. It holds through adds and deletes, since new rows go to the end
// and deleted ones are only flagged, but not through requery, which builds the list anew.
int Recordset::bookmark() const { checkCurrent(); return m_pos; }

void Recordset::setBookmark(int bookmark)
{
    m_mode = Mode::None;
    m_pos = bookmark;
    checkCurrent();
}

bool Recordset::findFirst(const std::function<bool(const Recordset&)>& test)
{
    // A match is left as the current record, so the caller can read or edit it at once. Without a
    // match the recordset is at eof, and the earlier position is lost unless a bookmark was kept.
    moveFirst();
    while (!eof()) {
        if (test(*this)) return true;
        moveNext();
    }
    return false;
}

bool Recordset::findNext(const std::function<bool(const Recordset&)>& test)
{
    if (eof()) return false;
    moveNext();
    while (!eof()) {
        if (test(*this)) return true;
        moveNext();
    }
    return false;
}

void Recordset::addNew()
{
    if (!editable()) throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    // Nothing is written yet and the current record does not move. With the fields marked as
    // untouched, update names only those set after this, and the database fills in the rest from
    // its defaults.
    m_buffer.assign(size_t(fieldCount()), QVariant());
    m_dirty.assign(size_t(fieldCount()), false);
    m_mode = Mode::Adding;
}

void Recordset::edit()
{
    if (!editable()) throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    m_mode = Mode::None;
    checkCurrent();
    // setValue changes this copy and not the row, so cancelUpdate only has to drop the mode to
    // undo the edit.
    m_buffer = m_rows[size_t(m_pos)].values;
    m_dirty.assign(size_t(fieldCount()), false);
    m_mode = Mode::Editing;
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    const int i = requireField(name);
    if (m_mode == Mode::None) throw AppError(JetError::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    // Converted at once, so a bad value fails here and not in update. If the conversion throws,
    // the buffer and its mark keep their earlier state.
    m_buffer[size_t(i)] = convertForColumn(value, m_types[i], m_names[i]);
    m_dirty[size_t(i)] = true;
}

void Recordset::cancelUpdate() { m_mode = Mode::None; }

void Recordset::update()
{
    // Writes the marked fields and reads the row back. If the INSERT or UPDATE statement throws,
    // the mode stays as it was, so the caller can correct a field and call update again, or
    // cancelUpdate.
    if (m_mode == Mode::None) throw AppError(JetError::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList cols;
    QVariantList params;
    for (int i = 0; i < fieldCount(); ++i)
        if (m_dirty[size_t(i)]) { cols << quoted(m_names[i]); params << m_buffer[size_t(i)]; }
    const QString table = quoted(m_table);
    if (m_mode == Mode::Adding) {
        QString sql;
        // With no field set SQLite needs this form, since an empty column list is not valid SQL.
        if (cols.isEmpty()) sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        else sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')),
                                                                       QStringLiteral("?,").repeated(int(cols.size())).chopped(1));
        m_db->execute(sql, params);
        m_lastInsertId = m_db->lastInsertId();
        Row row;
        row.rowid = m_lastInsertId;
        // Read the stored row back (defaults and the counter filled in).
        sqlite3_stmt* st = m_db->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), {m_lastInsertId});
        row.values.clear();
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < fieldCount(); ++i) row.values.push_back(columnValue(st, i));
        sqlite3_finalize(st);
        // The current record stays the one that was current before addNew; an eof recordset stays eof.
        const bool wasEof = m_pos >= int(m_rows.size());
        m_rows.push_back(std::move(row));
        // The end has moved by one. Without this the old end index would be that of the new row,
        // and eof would turn false.
        if (wasEof) m_pos = int(m_rows.size());
        m_lastModified = int(m_rows.size()) - 1;
    } else {
        Row& row = m_rows[size_t(m_pos)];
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << c + QLatin1String(" = ?");
            params << row.rowid;
            const int changed = m_db->execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1Char(','))), params);
            // SQLite counts a matched row even if its values do not change, so zero means that the
            // row itself is gone, removed since it was loaded.
            if (changed == 0) { m_mode = Mode::None; throw AppError(3167, QStringLiteral("Record is deleted.")); }
            sqlite3_stmt* st = m_db->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), {row.rowid});
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < fieldCount(); ++i) row.values[size_t(i)] = columnValue(st, i);
            sqlite3_finalize(st);
        }
        m_lastModified = m_pos;
    }
    m_mode = Mode::None;
}

void Recordset::deleteRecord()
{
    if (!editable()) throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    m_mode = Mode::None;
    checkCurrent();
    Row& row = m_rows[size_t(m_pos)];
    const int changed = m_db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table)), {row.rowid});
    // Flagged, not erased, so the other indexes and bookmarks hold. The flag is set before the
    // check because a row that someone else removed first is gone here as well.
    row.deleted = true;
    if (changed == 0) throw AppError(3167, QStringLiteral("Record is deleted."));
}

void Recordset::requery() { load(); }

void Recordset::close()
{
    m_rows.clear();
    m_db = nullptr;
    m_mode = Mode::None;
}

// ---- Database -------------------------------------------------------------------------

namespace {
int authorize(void* userData, int action, const char* a1, const char*, const char*, const char*);
}

std::shared_ptr<Database> Database::open(const QString& path, const OpenOptions& options)
{
    const QFileInfo fi(path);
    // Checked by hand because Qt's SQLite driver, when it opens for writing, creates a missing
    // file instead of failing, and a mistyped path would yield an empty database.
    if (!fi.exists() || !fi.isFile())
        throw AppError(JetError::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'. You need permission to view its data.").arg(path));
        // The sixteen bytes include the closing zero. A file of length zero fails too, although
        // SQLite would take it for a new, empty database.
        if (f.read(16) != QByteArray("SQLite format 3", 16))
            throw AppError(JetError::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }
    std::shared_ptr<Database> d(new Database);
    d->m_path = fi.absoluteFilePath();
    d->m_connection = QStringLiteral("tavrel-db-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_connection);
        qdb.setDatabaseName(d->m_path);
        QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs);
        if (options.readOnly) opts += QStringLiteral(";QSQLITE_OPEN_READONLY");
        qdb.setConnectOptions(opts);
        if (!qdb.open()) {
            const QString why = qdb.lastError().text();
            // Qt complains if a connection is removed while a handle to it exists, so the local
            // one is emptied first.
            qdb = QSqlDatabase();
            QSqlDatabase::removeDatabase(d->m_connection);
            d->m_connection.clear();
            throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'. (%2)").arg(path, why));
        }
        const QVariant h = qdb.driver()->handle();
        // Qt owns the connection and hands out the raw SQLite pointer inside it. It is borrowed:
        // good until the Qt connection closes, and not to be closed with sqlite3_close.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) d->m_handle = *static_cast<sqlite3* const*>(h.constData());
    }
    if (!d->m_handle) throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'.").arg(path));
    // raise tells a duplicate key from a missing value by the extended codes; without them both
    // would be the plain SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(d->m_handle, 1);
    // SQLite now asks authorize about table access while it compiles a statement. It keeps the
    // bare pointer to this object, so close has to take the callback away.
    sqlite3_set_authorizer(d->m_handle, authorize, d.get());
    if (options.exclusive) {
        // No waiting while testing for sole use: if another connection holds the file, the open
        // fails at once. The empty exclusive transaction takes the lock, and the locking mode set
        // before it keeps the lock after the COMMIT.
        sqlite3_busy_timeout(d->m_handle, 0);
        d->executeScript(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;"));
        try {
            d->executeScript(QStringLiteral("BEGIN EXCLUSIVE; COMMIT;"));
        } catch (const AppError&) {
            throw AppError(3045, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
        }
        sqlite3_busy_timeout(d->m_handle, options.busyTimeoutMs);
    } else if (!options.readOnly) {
        try {
            // In WAL mode readers and a writer do not block each other. Changing the mode writes
            // to the file, so a read-only connection skips this branch.
            d->scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        } catch (const AppError& e) {
            if (e.number() == JetError::UnrecognizedFormat) throw;
            throw AppError(3045, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
        }
    }
    // Comes after the branches above because it installs its own busy handler and SQLite keeps
    // only one per connection: a busy timeout set later would replace it.
    configureConnection(*d, options.busyTimeoutMs);
    // Reads the schema, so a damaged file fails here and not in some later query.
    d->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return d;
}

std::shared_ptr<Database> Database::create(const QString& path, const QString& script)
{
    if (QFileInfo::exists(path)) throw AppError(3204, QStringLiteral("Database already exists."));
    sqlite3* h = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString failure;
    if (rc == SQLITE_OK) {
        char* err = nullptr;
        // The journal mode cannot change to WAL inside a transaction, so it goes before BEGIN. The
        // script then runs as one transaction, so its tables are made all or none. The newline
        // before the last semicolon ends a comment on the script's last line, which would
        // otherwise swallow the COMMIT.
        const QByteArray sql = QStringLiteral("PRAGMA journal_mode = WAL; BEGIN; %1\n; COMMIT;").arg(script).toUtf8();
        rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) failure = QString::fromUtf8(err ? err : sqlite3_errmsg(h));
        sqlite3_free(err);
    } else {
        failure = QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(h);
    if (rc != SQLITE_OK) {
        // A half-made file would make the next create fail as already existing, so the database
        // and its two companion files go.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw AppError(JetError::CannotOpen, QStringLiteral("Could not create '%1': %2").arg(path, failure));
    }
    return open(path);
}

Database::~Database() { close(); }

void Database::close()
{
    if (!m_handle) return;
    if (m_depth > 0) {
        // An open transaction is given up, not committed; a plain ROLLBACK ends the savepoints
        // inside it too, whatever the depth.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        m_depth = 0;
    }
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    m_handle = nullptr;
    {
        QSqlDatabase qdb = QSqlDatabase::database(m_connection, false);
        qdb.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase Database::sqlDatabase() const { return QSqlDatabase::database(m_connection, false); }

namespace {
// SQLite reports a refusal as a bare SQLITE_AUTH. The table and the kind of access are left here
// for raise, which runs on the same thread after the failed prepare and clears the record.
struct DeniedAccess { Database::Access access; QString table; bool set = false; };
thread_local DeniedAccess g_denied;

int authorize(void* userData, int action, const char* a1, const char* a2, const char*, const char*)
{
    auto* dbp = static_cast<Database*>(userData);
    Database::Access access;
    switch (action) {
    case SQLITE_READ: access = Database::Access::Read; break;
    case SQLITE_INSERT: access = Database::Access::Insert; break;
    case SQLITE_UPDATE: access = Database::Access::Update; break;
    case SQLITE_DELETE: access = Database::Access::Delete; break;
    case SQLITE_CREATE_TABLE: case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX: case SQLITE_ALTER_TABLE:
        access = Database::Access::Schema; break;
    default: return SQLITE_OK;
    }
    // Index statements name the index first and the table second; ALTER TABLE names the schema first.
    const bool tableSecond = action == SQLITE_CREATE_INDEX || action == SQLITE_DROP_INDEX || action == SQLITE_ALTER_TABLE;
    const char* name = tableSecond ? a2 : a1;
    const QString table = QString::fromUtf8(name ? name : "");
    // Schema changes and table lists read and write SQLite's own sqlite_ tables, so these are
    // exempt from the program's permissions.
    if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) return SQLITE_OK;
    if (dbp->checkAccess(access, table)) return SQLITE_OK;
    g_denied = {access, table, true};
    return SQLITE_DENY;
}
}

bool Database::checkAccess(Access access, const QString& table) const
{
    return !m_authorizer || m_authorizer(access, table);
}

void Database::setAuthorizer(Authorizer authorizer) { m_authorizer = std::move(authorizer); }

void Database::raise(int code, const QString& context) const
{
    // Each path ends in a throw. Extended codes are tested first, as the most exact, then the
    // primary code in the low byte, then the message text, since SQLite gives a missing table,
    // column or index the same general error. The message is that of the connection's last call,
    // so no other statement should run on it between the failure and this call.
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
        const DeniedAccess denied = g_denied;
        g_denied = {};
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

sqlite3_stmt* Database::prepare(const QString& sql, const QVariantList& params)
{
    if (!m_handle) throw AppError(3420, QStringLiteral("Object invalid or no longer set."));
    // The caller owns the statement returned and must finalize it. SQLite compiles just the first
    // statement in the text; several at once go through executeScript.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        raise(sqlite3_extended_errcode(m_handle), sql);
    }
    const int expected = sqlite3_bind_parameter_count(st);
    // SQLite would take a parameter without a value for null and run anyway, so a wrong count is
    // refused here, with the statement released first.
    if (expected != params.size()) {
        sqlite3_finalize(st);
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(expected));
    }
    for (int i = 0; i < expected; ++i) {
        const QVariant v = toStored(params[i]);
        int brc = SQLITE_OK;
        if (v.isNull()) brc = sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::LongLong) brc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double) brc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, here and for text below; the local
            // byte array is gone before the statement is stepped.
            brc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray s = v.toString().toUtf8();
            brc = sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        if (brc != SQLITE_OK) { sqlite3_finalize(st); raise(brc, sql); }
    }
    return st;
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* st = prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    const int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_handle);
    sqlite3_finalize(st);
    if (code != SQLITE_OK) raise(code, sql);
    // Counts the rows of the last INSERT, UPDATE or DELETE, without those changed by triggers.
    // After another kind of statement it is still the older count, so rely on it for these three
    // alone.
    return sqlite3_changes(m_handle);
}

void Database::executeScript(const QString& script)
{
    if (!m_handle) throw AppError(3420, QStringLiteral("Object invalid or no longer set."));
    const QByteArray text = script.toUtf8();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_handle, text.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(sqlite3_extended_errcode(m_handle), script.left(200));
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Query q(*this, sql, params);
    // No row and a null value look the same to the caller. The declared type still applies: a
    // currency column comes back as Currency, but a SUM of it as a bare integer of
    // ten-thousandths.
    if (!q.next()) return QVariant();
    return q.value(0);
}

Query Database::query(const QString& sql, const QVariantList& params) { return Query(*this, sql, params); }

Recordset Database::openRecordset(const QString& tableOrSql, const QVariantList& params)
{
    const QString t = tableOrSql.trimmed();
    // A bare table name opens as a table, read with its rowid. Other text, or a call with
    // parameters, is run as SQL and leaves no table name for update to write to.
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
    // The rowid in front is what update and deleteRecord use later to find the row; load keeps it
    // out of the fields. The where and orderBy texts are pasted in as they stand, so values belong
    // in params.
    rs.m_sql = QStringLiteral("SELECT rowid, * FROM %1").arg(quoted(table));
    if (!where.isEmpty()) rs.m_sql += QLatin1String(" WHERE ") + where;
    if (!orderBy.isEmpty()) rs.m_sql += QLatin1String(" ORDER BY ") + orderBy;
    rs.m_params = params;
    rs.load();
    return rs;
}

qint64 Database::lastInsertId() const { return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0; }

bool Database::tableExists(const QString& table) const
{
    auto* self = const_cast<Database*>(this);
    return self->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                        {bare(table)}).toLongLong() > 0;
}

QStringList Database::tableNames() const
{
    auto* self = const_cast<Database*>(this);
    QStringList names;
    Query q = self->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (q.next()) names << q.text(QStringLiteral("name"));
    return names;
}

namespace {
QVariant parseDefault(const QVariant& dflt)
{
    // SQLite keeps a default as the SQL text it was written with. A text of (0) gives the number
    // 0, 'It''s' gives It's, and NULL means no default.
    if (dflt.isNull()) return QVariant();
    QString s = dflt.toString().trimmed();
    while (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) s = s.mid(1, s.size() - 2).trimmed();
    if (s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return QVariant();
    if (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')) && s.size() >= 2)
        return s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    if (ok) return n;
    const double d = s.toDouble(&ok);
    if (ok) return d;
    return s;   // an expression such as datetime('now')
}
}

QList<FieldDef> Database::fields(const QString& table) const
{
    if (!tableExists(table))
        throw AppError(JetError::TableNotFound,
                       QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it exists "
                                      "and that its name is spelled correctly.").arg(bare(table)));
    auto* self = const_cast<Database*>(this);
    const QString createSql = self->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                                           {bare(table)}).toString();
    const bool autoincrement = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QList<FieldDef> result;
    Query q = self->query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {bare(table)});
    while (q.next()) {
        FieldDef f = fieldFromDeclared(q.text(QStringLiteral("name")), q.text(QStringLiteral("type")));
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

QList<IndexDef> Database::indexes(const QString& table) const
{
    auto* self = const_cast<Database*>(this);
    const QString t = bare(table);
    QList<IndexDef> result;
    bool havePrimary = false;
    Query list = self->query(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC"), {t});
    while (list.next()) {
        IndexDef idx;
        const QString stored = list.text(QStringLiteral("name"));
        idx.unique = list.integer(QStringLiteral("unique")) != 0;
        idx.primary = list.text(QStringLiteral("origin")) == QLatin1String("pk");
        idx.name = stored;
        // Takes off the table prefix that createIndex adds, so Vendors_ByName is listed as ByName.
        if (idx.name.startsWith(t + QLatin1Char('_'), Qt::CaseInsensitive)) idx.name = idx.name.mid(t.size() + 1);
        if (idx.primary || stored.startsWith(QLatin1String("sqlite_autoindex"))) idx.name = idx.primary ? QStringLiteral("PrimaryKey") : idx.name;
        Query cols = self->query(QStringLiteral("SELECT name, \"desc\", key FROM pragma_index_xinfo(?) ORDER BY seqno"), {stored});
        // The query also lists the rowid that SQLite appends to an index; its key is 0 and it is
        // skipped. A leading minus marks a descending field, the form createIndex takes.
        while (cols.next())
            if (cols.integer(QStringLiteral("key")) != 0)
                idx.fields << (cols.integer(QStringLiteral("desc")) ? QStringLiteral("-") : QString()) + cols.text(QStringLiteral("name"));
        havePrimary = havePrimary || idx.primary || idx.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
        result << idx;
    }
    // A counter is the rowid itself and has no index in SQLite's list, so a PrimaryKey entry is
    // made up for it and put first.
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

void Database::createTable(const TableDef& table)
{
    if (tableExists(table.name)) throw AppError(JetError::TableExists, QStringLiteral("Table '%1' already exists.").arg(table.name));
    QStringList cols;
    QString counter;
    for (const FieldDef& f : table.fields) {
        cols << columnSql(f);
        if (f.type == FieldType::Counter) counter = f.name;
    }
    // The table and its indexes form one transaction, committed after the last index, so a table
    // is not committed without its indexes.
    Transaction txn(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), cols.join(QStringLiteral(", "))));
    for (const IndexDef& idx : table.indexes) {
        if (idx.primary && idx.fields.size() == 1 && idx.fields.first().compare(counter, Qt::CaseInsensitive) == 0) continue;
        createIndex(table.name, idx);
    }
    txn.commit();
}

void Database::addField(const QString& table, const FieldDef& field)
{
    const QList<FieldDef> existing = fields(table);   // raises 3078 for a missing table
    for (const FieldDef& f : existing)
        if (f.name.compare(field.name, Qt::CaseInsensitive) == 0)
            throw AppError(JetError::FieldExists, QStringLiteral("Cannot define field more than once."));
    FieldDef f = field;
    if (f.type == FieldType::Counter) f.type = FieldType::Long;     // SQLite cannot add a key column
    if (f.required && f.defaultValue.isNull()) f.required = false;  // existing rows would be null
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnSql(f)));
}

void Database::createIndex(const QString& table, const IndexDef& index)
{
    QStringList cols;
    for (const QString& c : index.fields) {
        if (c.startsWith(QLatin1Char('-'))) cols << quoted(c.mid(1)) + QLatin1String(" DESC");
        else cols << quoted(c);
    }
    // Index names are unique across a SQLite database, not within a table as in Jet. The prefix
    // lets two tables each have an index named ByName.
    const QString name = bare(table) + QLatin1Char('_') + index.name;
    execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg((index.unique || index.primary) ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(table),
                     cols.join(QStringLiteral(", "))));
}

void Database::deleteIndex(const QString& table, const QString& indexName)
{
    const QString t = bare(table);
    // Tries the prefixed name first, then the name as given. Indexes that SQLite made itself for a
    // key or a UNIQUE column have no sql text and cannot be dropped, so they count as not found.
    for (const QString& candidate : {t + QLatin1Char('_') + indexName, indexName}) {
        const qint64 found = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE "
                                                   "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"), {candidate, t}).toLongLong();
        if (found) {
            execute(QStringLiteral("DROP INDEX %1").arg(quoted(candidate)));
            return;
        }
    }
    throw AppError(JetError::NotAnIndex, QStringLiteral("'%1' isn't an index in this table.").arg(indexName));
}

void Database::beginTrans()
{
    // IMMEDIATE takes the write lock at the start, so a wait or a lock error comes here and not
    // halfway through the work. Inner levels are savepoints named by depth: the second call opens
    // tavrel_sp1, the third tavrel_sp2. The depth goes up only if the statement succeeded.
    if (m_depth == 0) executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    else executeScript(QStringLiteral("SAVEPOINT tavrel_sp%1").arg(m_depth));
    ++m_depth;
}

void Database::commitTrans()
{
    if (m_depth == 0)
        throw AppError(3034, QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    // The outermost commit makes the work lasting; an inner one merges it into the level above.
    // The depth goes down after the statement, so a COMMIT that finds the database locked leaves
    // the transaction open to be tried again or rolled back.
    if (m_depth == 1) executeScript(QStringLiteral("COMMIT"));
    else executeScript(QStringLiteral("RELEASE tavrel_sp%1").arg(m_depth - 1));
    --m_depth;
}

void Database::rollback()
{
    if (m_depth == 0)
        throw AppError(3034, QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    // Lowered first, so the number is that of the savepoint to undo: depth 3 becomes 2 and undoes
    // tavrel_sp2. ROLLBACK TO leaves the savepoint on SQLite's stack, so a RELEASE follows to take
    // it off.
    --m_depth;
    if (m_depth == 0) executeScript(QStringLiteral("ROLLBACK"));
    else executeScript(QStringLiteral("ROLLBACK TO tavrel_sp%1; RELEASE tavrel_sp%1").arg(m_depth));
}

namespace {
void vacuumInto(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to)) throw AppError(3204, QStringLiteral("Database already exists."));
    auto src = Database::open(from);
    // Copies through SQLite rather than as a file, so committed changes that are still in the -wal
    // file are included, and the copy comes out without free pages.
    src->execute(QStringLiteral("VACUUM INTO ?"), {to});
}
}

void Database::copyFile(const QString& from, const QString& to) { vacuumInto(from, to); }
void Database::compact(const QString& from, const QString& to) { vacuumInto(from, to); }

void Database::repair(const QString& path)
{
    // The rebuilt copy is made beside the old file and takes its place at the end. If opening,
    // REINDEX or the copy fails, the exception leaves before the old file is removed.
    const QString rebuilt = path + QStringLiteral(".repair");
    // VACUUM INTO refuses a target that already has content, so a copy left from an earlier run
    // has to go.
    QFile::remove(rebuilt);
    {
        auto d = open(path);
        d->executeScript(QStringLiteral("REINDEX"));
        d->execute(QStringLiteral("VACUUM INTO ?"), {rebuilt});
    }
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    // If the removal works but the rename fails, the rebuilt data is still there under the .repair
    // name.
    if (!QFile::remove(path) || !QFile::rename(rebuilt, path))
        throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'.").arg(path));
}

}  // namespace db
