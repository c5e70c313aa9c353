/*
 * Turns doubles and typed text into whole ten-thousandths and back, and does the arithmetic that
 * needs rounding. Doubles and text both become strings of decimal digits that meet in digitsToRaw,
 * so they share one rounding rule and one range check. Ties go to the even neighbour throughout. A
 * result out of range raises an error, except in the text readers, which answer with an empty
 * optional or zero.
 */
#include "platform/Currency.h"
#include "platform/Error.h"
#include <QLocale>
#include <QMetaType>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void overflow() { throw AppError::overflow(); }

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Strips spaces and tabs only; a line break stays in the text and makes tryParse refuse it.
QStringView trimmedBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front())) s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back())) s.chop(1);
    return s;
}

// Decimal digits scaled to ten-thousandths, rounded half to even at the fourth decimal.
// Returns false when the magnitude does not fit in a Currency.
bool digitsToRaw(const QString& intDigits, const QString& fracDigits, bool negative, std::int64_t& raw)
{
    // One above the largest whole amount, 922337203685477. Stopping there keeps the sums below
    // within 64 unsigned bits; the exact limit is checked at the end.
    constexpr std::uint64_t maxUnits = std::uint64_t(std::numeric_limits<std::int64_t>::max()) / Currency::Scale + 1;
    std::uint64_t units = 0;
    for (const QChar c : intDigits) {
        units = units * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
        if (units > maxUnits) return false;
    }
    std::uint64_t fraction = 0;
    // Missing decimals count as zeros: "5" becomes 5000.
    for (int i = 0; i < 4; ++i)
        fraction = fraction * 10 + static_cast<std::uint64_t>(i < fracDigits.size() ? fracDigits.at(i).unicode() - '0' : 0);
    std::uint64_t value = units * Currency::Scale + fraction;
    if (fracDigits.size() > 4) {
        const int first = fracDigits.at(4).unicode() - '0';
        bool beyond = false;
        for (qsizetype i = 5; i < fracDigits.size(); ++i)
            if (fracDigits.at(i) != QLatin1Char('0')) beyond = true;
        // The digits after the fourth decide: 0.00015 gives 2, 0.00025 is a tie on an even 2 and
        // stays, 0.000251 lies beyond the tie and gives 3.
        if (first > 5 || (first == 5 && (beyond || value % 2 != 0))) ++value;
    }
    // The negative side reaches one step further: -922337203685477.5808 fits, its positive twin
    // does not.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    if (value > limit) return false;
    raw = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    return true;
}

// Lets item models and QVariant::toString show money without knowing the type.
const bool registered = [] {
    qRegisterMetaType<Currency>("Currency");
    QMetaType::registerConverter<Currency, QString>(&Currency::toString);
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    return true;
}();

}  // namespace

Currency Currency::fromDouble(double value)
{
    (void)registered;
    // NaN and the infinities have no digits to convert, so they count as overflow.
    if (!std::isfinite(value)) overflow();
    if (value == 0) return Currency();
    // The shortest text that reads back as this double is the decimal the user typed or saw;
    // rounding that text keeps 0.00015 at 0.0002 where the binary value lies just below.
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString intDigits = point < 0 ? text : text.left(point);
    const QString fracDigits = point < 0 ? QString() : text.mid(point + 1);
    std::int64_t raw = 0;
    if (intDigits.size() > 19 || !digitsToRaw(intDigits, fracDigits, value < 0, raw)) overflow();
    return fromRaw(raw);
}

// Peels the marks from the outside in: parentheses or CR, a sign, the dollar sign, then a sign
// again, so "-$12" and "$-12" both give -12. What remains must be digits to its very end.
std::optional<Currency> Currency::tryParse(QStringView text)
{
    QStringView s = trimmedBlanks(text);
    bool negative = false;
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = trimmedBlanks(s.mid(1, s.size() - 2));
    } else if (s.size() >= 2 && s.right(2).compare(QLatin1String("CR"), Qt::CaseInsensitive) == 0) {
        negative = true;
        s = trimmedBlanks(s.left(s.size() - 2));
    }
    auto takeSign = [&] {
        if (s.isEmpty()) return;
        if (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+')) {
            // Emptying the text leaves no digits, so the check after the loops refuses it.
            if (negative) { s = QStringView(); return; }   // "(-12)", "-12CR": no double signs
            negative = s.front() == QLatin1Char('-');
            s = trimmedBlanks(s.mid(1));
        }
    };
    takeSign();
    if (!s.isEmpty() && s.front() == QLatin1Char('$')) {
        s = trimmedBlanks(s.mid(1));
        takeSign();
    }
    QString intDigits, fracDigits;
    qsizetype i = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // isDigit also accepts the digits of other scripts, which the subtraction of '0' in
        // digitsToRaw would turn into wrong values.
        if (c.isDigit() && c.unicode() < 128) {
            intDigits.append(c);
        } else if (c == QLatin1Char(',')) {
            // A separator sits between digits: "1,234" but not ",5" or "5,".
            if (intDigits.isEmpty() || i + 1 >= s.size() || !s.at(i + 1).isDigit()) return std::nullopt;
        } else {
            break;
        }
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        for (++i; i < s.size() && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9'; ++i)
            fracDigits.append(s.at(i));
    }
    // "5." and ".5" are read; a lone point is not.
    if (i != s.size() || (intDigits.isEmpty() && fracDigits.isEmpty())) return std::nullopt;
    while (intDigits.size() > 1 && intDigits.front() == QLatin1Char('0')) intDigits.remove(0, 1);
    std::int64_t raw = 0;
    // Leading zeros are gone by now, so a long run of them does not count against the 19 digits.
    if (intDigits.size() > 19 || !digitsToRaw(intDigits, fracDigits, negative, raw)) return std::nullopt;
    return fromRaw(raw);
}

Currency::Refusal Currency::refusalOf(QStringView text)
{
    if (tryParse(text)) return Refusal::None;
    // What is left of a number without its money marks must read as one, in any notation.
    QString plain = text.toString();
    // The marks go wherever they stand, since this text only picks the reason and never becomes an
    // amount.
    plain.remove(QLatin1Char('$')).remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    plain = plain.trimmed();
    if (plain.endsWith(QLatin1String("CR"), Qt::CaseInsensitive)) plain.chop(2);
    plain.remove(QLatin1Char(' '));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    // Within the range a refused number was written in a form money is not typed in ("1e3").
    return ok && std::isfinite(value) && std::fabs(value) >= 9.2e14 ? Refusal::TooLarge : Refusal::NotANumber;
}

Currency Currency::parse(QStringView text)
{
    // A number too large also gives zero, so a zero result does not tell whether the text was
    // read.
    return tryParse(text).value_or(Currency());
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    // Through unsigned so the most negative value has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(m_raw) : static_cast<std::uint64_t>(m_raw);
    QString text = QString::number(magnitude / Scale);
    std::uint64_t frac = magnitude % Scale;
    if (frac != 0) {
        // The padding keeps the place of small fractions: 12.05 leaves 500, which becomes "0500"
        // and then "05".
        QString digits = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Not constexpr, so an overflow inside a constant expression fails to compile instead of being
// raised at run time.
void Currency::overflowed() { overflow(); }

// The scales of numerator and denominator cancel, so the quotient is in units of the last decimal
// kept. For 100 * 1 / 3 to two decimals, 10000000000 / 3000000 gives 3333, and times the factor
// 100 that is 333300, or 33.33.
Currency Currency::mulDiv(Currency value, Currency numerator, Currency denominator, int decimals)
{
    if (denominator.isZero()) throw AppError(JetError::DivisionByZero, QStringLiteral("Division by zero"));
    __extension__ typedef __int128 Wide;    // a product of two currency values fits
    std::int64_t factor = 1;                // ten-thousandths per unit of the last decimal kept
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) factor *= 10;
    const Wide product = Wide(value.m_raw) * Wide(numerator.m_raw);
    Wide divisor = Wide(denominator.m_raw) * factor;
    // The sign is taken before both sides are made positive, so amounts below zero round as the
    // mirror image of those above.
    const bool negative = (product < 0) != (divisor < 0);
    const Wide magnitude = product < 0 ? -product : product;
    if (divisor < 0) divisor = -divisor;
    Wide quotient = magnitude / divisor;
    const Wide twice = (magnitude % divisor) * 2;
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) ++quotient;
    const Wide raw = (negative ? -quotient : quotient) * factor;
    // The range is checked only on the final value, so a product far beyond 64 bits is fine when
    // the division brings it back.
    if (raw > Wide(INT64_MAX) || raw < Wide(INT64_MIN)) overflow();
    return fromRaw(std::int64_t(raw));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    std::int64_t factor = 1;
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) factor *= 10;
    // Division truncates toward zero, so the rest carries the sign of the amount and the
    // correction steps away from zero. To two decimals, 12.345 is a tie on an even 1234 and gives
    // 12.34; -12.355 is a tie on -1235 and gives -12.36.
    std::int64_t quotient = m_raw / factor;
    const std::int64_t rest = m_raw % factor;
    const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
    if (twice > factor || (twice == factor && quotient % 2 != 0)) quotient += m_raw < 0 ? -1 : 1;
    return fromRaw(quotient * factor);
}
