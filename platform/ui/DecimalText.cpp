/*
 * Brings typed text, raw Currency values and doubles to one canonical decimal string, and rounds
 * or converts from that string. canonical does the checking: fixed and toRaw4 take its output as
 * given, while fromRaw4 and fromDouble send their own text through it, so equal numbers end as
 * equal text.
 */
#include "platform/ui/DecimalText.h"
#include "platform/Currency.h"
#include <QRegularExpression>
#include <cmath>

namespace decimaltext {
namespace {
struct Parts { bool negative = false; QString whole; QString fraction; };

Parts split(const QString& c)
{
    Parts p;
    QStringView v(c);
    if (v.startsWith(u'-')) { p.negative = true; v = v.mid(1); }
    const qsizetype dot = v.indexOf(u'.');
    p.whole = (dot < 0 ? v : v.left(dot)).toString();
    if (dot >= 0) p.fraction = v.mid(dot + 1).toString();
    return p;
}

// Adds one unit in the last place of a digit string; "999" becomes "1000".
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') { digits[i] = u'0'; continue; }
        digits[i] = QChar(digits[i].unicode() + 1);
        return digits;
    }
    // Reached only when no digit could absorb the carry, so the string grows by one place.
    return u'1' + digits;
}
}

std::optional<QString> canonical(QStringView text)
{
    QStringView v = text.trimmed();
    if (v.isEmpty()) return QString();
    bool negative = false;
    if (v.startsWith(u'-') || v.startsWith(u'+')) { negative = v.front() == u'-'; v = v.mid(1); }
    QString whole, fraction;
    bool inFraction = false, anyDigit = false;
    for (QChar ch : v) {
        if (ch.isDigit() && ch.unicode() < 128) {
            (inFraction ? fraction : whole) += ch;
            anyDigit = true;
        } else if (ch == u'.' && !inFraction) {
            inFraction = true;
        } else if (ch == u',' && !inFraction) {
            // grouping separator
        } else {
            return std::nullopt;
        }
    }
    // Refuses signs, commas or a point without a digit, such as "-" or ".".
    if (!anyDigit) return std::nullopt;
    while (whole.size() > 1 && whole.front() == u'0') whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    while (fraction.endsWith(u'0')) fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty()) out += u'.' + fraction;
    // "-0.00" has shrunk to "0" by now, so zero never carries a sign.
    if (negative && out != u"0") out.prepend(u'-');
    return out;
}

QString fixed(const QString& c, int decimals)
{
    if (c.isEmpty()) return c;
    Parts p = split(c);
    decimals = qMax(0, decimals);
    // The digits are joined without the point so that a carry can cross it: "9.996" with 2 gives
    // "999", the dropped 6 makes it "1000", and cutting two digits from the right gives "10.00".
    QString digits = p.whole + p.fraction.left(decimals).leftJustified(decimals, u'0');
    if (p.fraction.size() > decimals && p.fraction[decimals] >= u'5') digits = incremented(digits);
    QString whole = digits.left(digits.size() - decimals);
    const QString fraction = digits.right(decimals);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString out = whole;
    if (decimals > 0) out += u'.' + fraction;
    // Checked after rounding: "-0.004" with 2 becomes "0.00", not "-0.00".
    const bool zero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (p.negative && !zero) out.prepend(u'-');
    return out;
}

std::optional<qint64> toRaw4(const QString& c)
{
    if (c.isEmpty()) return 0;
    // Currency reads the digits exactly, rounds as Jet does and refuses what does not fit.
    const std::optional<Currency> money = Currency::tryParse(c);
    if (!money) return std::nullopt;
    return money->raw();
}

QString fromRaw4(qint64 raw)
{
    const bool negative = raw < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 size = negative ? quint64(0) - quint64(raw) : quint64(raw);
    QString out = QString::number(size / 10000) + u'.' + QString::number(size % 10000).rightJustified(4, u'0');
    // The text built above is always a number, so the optional holds a value; 500 comes out as
    // "0.0500" and then "0.05".
    return *canonical(negative ? u'-' + out : out);
}

// The decimals shrink as the whole part grows: 1234.5 gets 11, making 15 digits in all, and
// canonical trims the zeros. The added 1 keeps the logarithm defined at zero.
QString fromDouble(double value)
{
    if (!std::isfinite(value)) return QString();
    // Fifteen significant digits: what a double holds faithfully.
    QString text = QString::number(value, 'f', qMax(0, 14 - int(std::floor(std::log10(std::abs(value) + 1)))));
    return canonical(text).value_or(QString());
}
}
