// Values: the stored form of what the ledger assigns, and typed reads of what is stored.
#include "platform/DbInternal.h"
#include "platform/VbRuntime.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace db {

// Strips one pair of Jet brackets, then wraps the name in double quotes and doubles the quotes
// inside it. [Order No] becomes "Order No" and a"b becomes "a""b". A name that arrives already in
// double quotes is not unwrapped: its quotes count as part of the name.
QString quoted(const QString& name)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Only a full pair of brackets is removed; double quotes stay. fieldIndex() needs this form to
// compare an asked name with the plain column names.
QString bare(const QString& name)
{
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) return name.mid(1, name.size() - 2);
    return name;
}

QString sqlLiteral(const QVariant& value)
{
    // Going through toStored() first makes the literal match what a column holds: a currency of
    // 12.5 is written 125000, True is -1, and a date is quoted ISO text.
    const QVariant v = toStored(value);
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    // Seventeen significant digits are enough for a double to read back as exactly the same value.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString s = v.toString();
        // Apostrophes are doubled so that they cannot end the literal early: O'Brien becomes
        // 'O''Brien'.
        return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int i)
{
    // The type comes from the value in this row, not from the column's declaration, since SQLite
    // lets one column hold different types. Integers leave as qint64, which the LongLong tests in
    // RowValues rely on; NULL gives an invalid QVariant.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        // The byte count is passed along so that text with a zero byte inside is kept whole. The
        // characters are copied here because SQLite's pointer does not outlive the next step of
        // the statement.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

// Declared types are compared with upper case literals in this code, so each comparison has to
// start from this form.
QString upperType(const QString& declared) { return declared.trimmed().toUpper(); }

// The form the ledger stores dates in ("2024-03-31"), read without the general parser: reports
// read it for every row. Anything else, or an impossible date, is left to the parser.
QDate storedDate(const QString& s)
{
    // The length is tested first, which keeps the fixed positions 4 and 7 within the string. A
    // null date means "not this form" and sends the caller to the parser.
    if (s.size() != 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return QDate();
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        // Only the ASCII digits pass; digits of other scripts fall outside 0 to 9 and end the
        // attempt.
        const int digit = s[i].unicode() - '0';
        if (digit < 0 || digit > 9) return QDate();
        parts[part] = parts[part] * 10 + digit;
    }
    // Years below 100 are left to the parser, so "0024-03-31" gives a null date here.
    if (parts[0] < 100) return QDate();
    return QDate(parts[0], parts[1], parts[2]);
}

int textWidth(const QString& declared)
{
    // Built once, as reading a pattern is costly beside matching it. The anchor keeps LONGTEXT
    // out: TEXT(10) gives 10, while plain TEXT and LONGTEXT give 0, meaning no limit.
    static const QRegularExpression re(QStringLiteral("^TEXT\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declared.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

namespace {

// Marked noreturn so that convertForColumn() can call it on a path that has no value to return.
[[noreturn]] void conversionError()
{
    throw AppError::conversionError();
}

}  // namespace

// The stored form of a value assigned to a column of the declared type.
QVariant convertForColumn(const QVariant& value, const QString& declared, const QString& field)
{
    // Null stays null for every declared type; whether the column accepts it is not checked here.
    if (value.isNull() || !value.isValid()) return QVariant();
    const QString t = upperType(declared);
    const bool isText = value.typeId() == QMetaType::QString;
    const QString s = isText ? value.toString() : QString();
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("LONGTEXT"))) {
        QString text;
        // Currency must not pass through toStored() here: 12.5 would be written into the text
        // column as its raw 125000.
        if (value.typeId() == qMetaTypeId<Currency>()) text = value.value<Currency>().toString();
        else text = toStored(value).toString();
        const int width = textWidth(declared);
        // Text that is too long is refused rather than cut: "abcd" for TEXT(3) raises 3163. The
        // length counts UTF-16 units.
        if (width > 0 && text.size() > width)
            throw AppError::fieldTooSmall();
        return text;
    }
    // Blank text means null for the types below. This has to follow the text branch, where an
    // empty string is a value of its own.
    if (isText && s.trimmed().isEmpty()) return QVariant();
    if (t == QLatin1String("CURRENCY")) {
        if (value.typeId() == qMetaTypeId<Currency>()) return QVariant(qint64(value.value<Currency>().raw()));
        if (isText) {
            const auto c = Currency::tryParse(s);
            if (!c) conversionError();
            return QVariant(qint64(c->raw()));
        }
        // A floating value is taken as units, not as ten-thousandths: 12.5 is stored as 125000.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(qint64(Currency::fromDouble(value.toDouble()).raw()));
        // True counts as -1, so in a currency column it is stored as -10000.
        if (value.typeId() == QMetaType::Bool) return QVariant(qint64(Currency::fromUnits(value.toBool() ? -1 : 0).raw()));
        bool ok = false;
        const qint64 units = value.toLongLong(&ok);
        if (!ok) conversionError();
        // Whole units scale by ten thousand: what does not fit is Jet's overflow, not a wrapped amount.
        constexpr qint64 maxUnits = std::numeric_limits<qint64>::max() / Currency::Scale;
        // The test comes before the scaling, because signed overflow could not be detected
        // afterwards. 922337203685477 units still fit; one more raises error 6.
        if (units > maxUnits || units < -maxUnits) throw AppError::overflow();
        return QVariant(qint64(Currency::fromUnits(units).raw()));
    }
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) {
        if (isText) {
            const QDateTime dt = Vb::parseDateTime(s);
            if (!dt.isValid()) conversionError();
            // Parsing and writing again gives one spelling per moment, whatever form the user
            // typed, so stored dates compare and sort as text.
            return toStored(dt);
        }
        return toStored(value);
    }
    if (t == QLatin1String("YESNO")) {
        if (isText) {
            const QString u = s.trimmed().toLower();
            // Only these words are accepted: the text "2" raises 3421, although the number 2 below
            // counts as True.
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
        // Rounding comes before the division, which alone would cut the fraction off: 12.7 is raw
        // 127000, rounds to 130000 and gives 13 instead of 12.
        if (value.typeId() == qMetaTypeId<Currency>()) return QVariant(qint64(value.value<Currency>().rounded(0).raw() / Currency::Scale));
        if (value.typeId() == QMetaType::Bool) return qint64(value.toBool() ? -1 : 0);
        bool ok = false;
        qint64 n = 0;
        if (isText) {
            // The integer reading is tried first because a double cannot hold every 64-bit number
            // exactly. Text such as "3.5" fails it and is read as a double; if that fails too, the
            // test of ok below raises 3421.
            n = s.trimmed().toLongLong(&ok);
            if (!ok) {
                const double d = s.trimmed().toDouble(&ok);
                n = qint64(std::nearbyint(d));
            }
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5
            // gives 4.
            n = qint64(std::nearbyint(value.toDouble()));
            ok = true;
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok) conversionError();
        const qint64 lo = t == QLatin1String("BYTE") ? 0 : t == QLatin1String("SHORT") ? -32768 : INT32_MIN;
        const qint64 hi = t == QLatin1String("BYTE") ? 255 : t == QLatin1String("SHORT") ? 32767 : INT32_MAX;
        // INTEGER is exempt and keeps the full 64-bit range. For the others the limits hold
        // inclusively: 255 fits BYTE, 256 raises error 6.
        if (t != QLatin1String("INTEGER") && (n < lo || n > hi))
            throw AppError::overflow();
        return n;
    }
    Q_UNUSED(field);
    return toStored(value);
}

// ---- values ---------------------------------------------------------------------------

QVariant toStored(const QVariant& value)
{
    // A value already in stored form comes back unchanged, so it does no harm to call this twice
    // on the same value.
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
        // Midnight drops the time, so a QDate and a QDateTime of the same day give the same text.
        // RowValues::value() tells the two forms apart by length.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        // Fractions of a second are not kept.
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray: return value;
    case QMetaType::QString: return value;
    default: return value.toString();
    }
}

// ---- RowValues ------------------------------------------------------------------------

int RowValues::fieldIndex(const QString& name) const
{
    const QString n = bare(name);
    // The search is blind to case and stops at the first match, so with two columns of one name
    // the later one is reachable by position only.
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The readers by name go through here, which is why a misspelt column raises 3265 instead of
// reading as empty.
int RowValues::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0) throw AppError::itemNotFound(name);
    return i;
}

FieldType RowValues::fieldType(int pos) const { return fieldFromDeclared(fieldName(pos), declaredType(pos)).type; }

QVariant RowValues::value(const QString& name) const { return value(requireField(name)); }

QString RowValues::upperDeclaredType(int pos) const { return upperType(declaredType(pos)); }

// Undoes convertForColumn(): the declared type decides how the raw stored value is read. The typed
// readers below all start from this result.
QVariant RowValues::value(int pos) const
{
    const QVariant raw = rawValue(pos);
    if (raw.isNull() || !raw.isValid()) return QVariant();
    const QString t = upperDeclaredType(pos);
    // An expression has no declared type, so its raw value passes through; a sum of currency is
    // still in ten-thousandths at this point.
    if (t.isEmpty()) return raw;
    if (t == QLatin1String("CURRENCY")) {
        if (raw.typeId() == QMetaType::LongLong) return QVariant::fromValue(Currency::fromRaw(raw.toLongLong()));
        // A double in a currency column also counts ten-thousandths: 125000.0 is read as 12.5.
        if (raw.typeId() == QMetaType::Double) return QVariant::fromValue(Currency::fromDouble(raw.toDouble() / Currency::Scale));
        return QVariant::fromValue(Currency::parse(raw.toString()));
    }
    if (t == QLatin1String("YESNO")) return QVariant(raw.toLongLong() != 0);
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) {
        const QString s = raw.toString();
        // More than ten characters means a time follows the date. The result is then a QDateTime,
        // otherwise a QDate, so callers must expect both. Unreadable text gives null, not an
        // error.
        if (s.size() > 10) {
            const QDateTime dt = Vb::parseDateTime(s);
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        if (const QDate stored = storedDate(s); stored.isValid()) return QVariant(stored);
        const QDate d = Vb::parseDate(s);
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

QString RowValues::text(const QString& name) const { return text(requireField(name)); }

QString RowValues::text(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull()) return QString();
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

qint64 RowValues::integer(const QString& name) const { return integer(requireField(name)); }

// Null reads as 0; a caller that must tell them apart has to use value(). Yes reads as -1, where
// QVariant's own conversion would give 1.
qint64 RowValues::integer(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull()) return 0;
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().rounded(0).raw() / Currency::Scale;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    if (v.typeId() == QMetaType::Double) return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double RowValues::number(const QString& name) const { return number(requireField(name)); }

// For an undeclared sum of currency this gives the raw ten-thousandths, not units; currency() is
// the reader that scales it.
double RowValues::number(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull()) return 0;
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    return v.toDouble();
}

// A column without a declared type (SUM(Amount), a literal) that holds an integer is taken
// as stored ten-thousandths: that is what sums of currency columns give.
Currency RowValues::currency(const QString& name) const { return currency(requireField(name)); }

Currency RowValues::currency(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull()) return Currency();
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>();
    // Stored amounts of 12.50 and 7.50 add up to 125000 + 75000 = 200000, read here as 20.00. The
    // rule covers integers from declared LONG columns too: 5 reads as 0.0005.
    if (v.typeId() == QMetaType::LongLong) return Currency::fromRaw(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return Currency::fromDouble(v.toDouble() / Currency::Scale);
    return Currency::parse(v.toString());
}

QDate RowValues::date(const QString& name) const { return date(requireField(name)); }

QDate RowValues::date(int pos) const
{
    const QVariant v = value(pos);
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // Reached by expressions such as MAX over a date column, which arrive as plain text without a
    // declared type.
    if (v.typeId() == QMetaType::QString) return Vb::parseDate(v.toString());
    return QDate();
}

QDateTime RowValues::dateTime(const QString& name) const { return dateTime(requireField(name)); }

QDateTime RowValues::dateTime(int pos) const
{
    const QVariant v = value(pos);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    // Restores the midnight that toStored() left out.
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) return Vb::parseDateTime(v.toString());
    return QDateTime();
}

bool RowValues::boolean(const QString& name) const { return boolean(requireField(name)); }

bool RowValues::boolean(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull()) return false;
    if (v.typeId() == qMetaTypeId<Currency>()) return !v.value<Currency>().isZero();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Text that is neither a known word nor a number converts to 0 and so reads as False;
        // nothing is raised here, unlike in convertForColumn().
        return s == QLatin1String("true") || s == QLatin1String("yes") || (s.toDouble() != 0);
    }
    return v.toDouble() != 0;
}

}  // namespace db
