/*
 * Formats numbers and dates from VB-style pictures, reads both back from text, and supplies date
 * arithmetic and string functions with VB's argument checks. Numbers become a Decimal, digits with
 * a power of ten, and formatDecimal then chooses plain text, a named format, a date or a picture
 * section. In the other direction scanVal and numericText build a Decimal from text, while
 * parseDatePart matches date patterns after stripTime has taken the time off. Bad arguments and
 * overflow raise AppError, whereas a date that cannot be made comes back invalid, so callers test
 * for that.
 */
#include "platform/VbRuntime.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include <QRegularExpression>
#include <QTime>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <optional>
#include <string>

namespace Vb {

namespace {

[[noreturn]] void invalidCall()
{
    throw AppError::invalidCall();
}
[[noreturn]] void overflow() { throw AppError::overflow(); }

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Takes blanks and tabs, whereas LTrim and RTrim take blanks alone. The second loop stops at from,
// so a text of nothing but blanks gives an empty one.
QString trimBlanks(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s.at(from))) ++from;
    while (to > from && isBlank(s.at(to - 1))) --to;
    return s.mid(from, to - from);
}

// ---------------------------------------------------------------------------------------------
// Numbers as decimal digits, so money and typed text are formatted without a binary round trip.

struct Decimal {
    // Zero carries no sign: the functions that build a Decimal leave this false when digits is
    // empty.
    bool negative = false;
    std::string digits;   // no leading zeros; empty for zero
    // 1234.5 can be held as "12345" with -1 or as "12345000" with -4; both forms occur, so code
    // must not assume that trailing zeros are gone.
    int exponent = 0;     // value = digits x 10^exponent
    bool isZero() const { return digits.empty(); }
};

// A text of zeros alone is erased completely, which is the form isZero tests for.
void stripLeadingZeros(std::string& s)
{
    const auto first = s.find_first_not_of('0');
    s.erase(0, first == std::string::npos ? s.size() : first);
}

Decimal decimalOf(std::uint64_t magnitude, bool negative, int exponent)
{
    Decimal d;
    // Zero gets neither sign nor digits here, since to_string would give "0" and isZero would then
    // be false.
    d.negative = negative && magnitude != 0;
    d.digits = magnitude == 0 ? std::string() : std::to_string(magnitude);
    d.exponent = exponent;
    return d;
}

Decimal decimalOf(qint64 value)
{
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude of
    // 9223372036854775808 does not fit in a qint64.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return decimalOf(magnitude, value < 0, 0);
}

Decimal decimalOf(Currency value)
{
    // The raw value counts ten-thousandths, hence the exponent of -4: an amount of 1234.5 has raw
    // 12345000. No double is involved, so every digit stays exact.
    const qint64 raw = value.raw();
    const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    return decimalOf(magnitude, raw < 0, -4);
}

// A double carries fifteen significant decimal digits; Format works from those, so 1.005
// is "1.00500000000000" and rounds to 1.01 as the user reads it.
Decimal decimalOf(double value)
{
    Decimal d;
    // Infinity and NaN turn into zero here, so Format(double) has to answer them before it calls
    // this.
    if (value == 0 || !std::isfinite(value)) return d;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer);
    const auto e = text.find('e');
    // Joins the digit before the point to the fourteen after it. 123.4 prints as
    // "1.23400000000000e+02", giving "123400000000000" and the exponent 2 - 14 = -12.
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.exponent = std::stoi(text.substr(e + 1)) - 14;
    d.negative = value < 0;
    stripLeadingZeros(d.digits);
    return d;
}

// Pictures round a half away from zero, conversion to Currency rounds it to the even neighbour.
enum class Rounding { HalfAwayFromZero, HalfToEven };

// Digits of the value times 10^decimals, rounded to a whole number.
std::string scaledDigits(const Decimal& d, int decimals, Rounding mode)
{
    std::string s = d.digits;
    // A positive shift is the number of zeros to append, a negative one the number of digits to
    // drop. 1.005 from a double is "100500000000000" with -14; at two decimals the shift is -12,
    // so "100" is kept and "500000000000" is dropped.
    const long long shift = static_cast<long long>(d.exponent) + decimals;
    if (shift >= 0) {
        // Zero must stay an empty text; appended zeros would make it look like a value with
        // digits.
        if (!s.empty()) s.append(static_cast<size_t>(shift), '0');
        return s;
    }
    const auto drop = static_cast<size_t>(-shift);
    std::string kept = drop < s.size() ? s.substr(0, s.size() - drop) : std::string();
    const std::string dropped = drop <= s.size() ? s.substr(s.size() - drop) : std::string();
    // When more digits are dropped than exist, the first dropped one is an implied zero, as for
    // 0.0004 at two decimals, and nothing rounds up. Since drop is at least 1 here, dropped has a
    // first character whenever it is read.
    const char first = drop <= s.size() ? dropped.front() : '0';
    bool up = first > '5' || (first == '5' && mode == Rounding::HalfAwayFromZero);
    if (first == '5' && mode == Rounding::HalfToEven) {
        // Only an exact half looks at the last kept digit: at no decimals 2.5 gives 2, 3.5 gives
        // 4, and 2.51 gives 3 because something follows the 5. With nothing kept, the digit counts
        // as even, so 0.5 gives 0.
        const bool beyond = dropped.find_first_not_of('0', 1) != std::string::npos;
        const bool odd = !kept.empty() && (kept.back() - '0') % 2 != 0;
        up = beyond || odd;
    }
    if (up) {
        // Adds one with carry: "199" becomes "200". When every kept digit was a 9, or none was
        // kept, i runs below zero and a leading 1 is put in front, so "99" becomes "100" and an
        // empty text "1".
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<size_t>(i)];
    }
    stripLeadingZeros(kept);
    return kept;
}

Currency currencyOf(const Decimal& d)
{
    // Scaling by 10^4 gives Currency's raw units directly, with the rounding done once on the
    // decimal digits.
    const std::string digits = scaledDigits(d, 4, Rounding::HalfToEven);
    // Must come before the loop: nineteen digits fit in 64 unsigned bits, while a longer text
    // could wrap around and pass the limit test below.
    if (digits.size() > 19) overflow();
    std::uint64_t magnitude = 0;
    for (const char c : digits) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    // The negative side reaches one unit further than the positive one, 2^63 against 2^63 - 1.
    const std::uint64_t limit = d.negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    if (magnitude > limit) overflow();
    // The unsigned subtraction lets a magnitude of exactly 2^63 turn into the smallest qint64.
    return Currency::fromRaw(d.negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude));
}

// "&H1F" and "&O17" as VB reads them: a value that fits 16 or 32 bits is taken as signed.
qint64 radixValue(const QString& digits, int radix)
{
    std::uint64_t v = 0;
    for (const QChar c : digits) {
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(QString(c).toInt(nullptr, radix));
        // Tested after each digit, so v has at most 32 bits before the next multiplication and
        // cannot wrap in its 64.
        if (v > 0xFFFFFFFFull) overflow();
    }
    // "&H7FFF" is 32767, "&H8000" is -32768 and "&HFFFF" is -1, but "&H10000" goes to the 32-bit
    // case and is 65536. The size of the value decides, not the number of digits typed. No digits
    // at all give 0.
    if (v <= 0xFFFF) return static_cast<qint16>(static_cast<quint16>(v));
    return static_cast<qint32>(static_cast<quint32>(v));
}

// Returns 0 for a letter that names no radix; callers use that to tell whether "&" starts such a
// number.
int radixOf(QChar c)
{
    if (c == QLatin1Char('h') || c == QLatin1Char('H')) return 16;
    if (c == QLatin1Char('o') || c == QLatin1Char('O')) return 8;
    return 0;
}

bool isRadixDigit(QChar c, int radix)
{
    if (radix == 16) return isAsciiDigit(c) || (c.toLower().unicode() >= 'a' && c.toLower().unicode() <= 'f');
    return c.unicode() >= '0' && c.unicode() <= '7';
}

// Leading number of a text as Val reads it.
Decimal scanVal(const QString& text)
{
    // Blanks, tabs and line feeds are dropped wherever they stand, so "1 234" reads as 1234.
    QString s;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s.append(c);
    qsizetype i = 0;
    if (s.size() >= 2 && s.at(0) == QLatin1Char('&') && radixOf(s.at(1)) != 0) {
        const int radix = radixOf(s.at(1));
        QString digits;
        // Stops at the first character that is no digit of the radix, so "&H1FZ" reads as 31 and
        // "&H" alone as 0. numericText rejects both.
        for (i = 2; i < s.size() && isRadixDigit(s.at(i), radix); ++i) digits.append(s.at(i));
        return decimalOf(radixValue(digits, radix));
    }
    Decimal d;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        d.negative = s.at(i++) == QLatin1Char('-');
    // A comma ends the number here: "1,234" reads as 1, while numericText takes it as 1234.
    for (; i < s.size() && isAsciiDigit(s.at(i)); ++i) d.digits.push_back(char(s.at(i).unicode()));
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        for (++i; i < s.size() && isAsciiDigit(s.at(i)); ++i) {
            d.digits.push_back(char(s.at(i).unicode()));
            // Each digit after the point is appended like the others and paid for in the exponent:
            // "12.5" becomes "125" with -1.
            --d.exponent;
        }
    }
    // Leading zeros are still present at this stage, so "0E5" counts as having digits. An exponent
    // letter with no number before it is ignored.
    if (!d.digits.empty() && i < s.size() && QStringLiteral("eEdD").contains(s.at(i))) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
            negativeExponent = s.at(j++) == QLatin1Char('-');
        long long e = 0;
        bool any = false;
        for (; j < s.size() && isAsciiDigit(s.at(j)); ++j) {
            any = true;
            // The cap keeps a long run of exponent digits from overflowing.
            e = std::min<long long>(e * 10 + (s.at(j).unicode() - '0'), 100000);
        }
        // Without digits after the letter the exponent is left alone, so "12E" reads as 12.
        if (any) d.exponent += static_cast<int>(negativeExponent ? -e : e);
    }
    stripLeadingZeros(d.digits);
    // "-0" and "-abc" both end up as a zero without sign.
    if (d.digits.empty()) d.negative = false;
    return d;
}

double toDouble(const Decimal& d)
{
    if (d.isZero()) return 0;
    // The digits go to strtod as one text, so rounding to binary happens once. The text has no
    // decimal point, which keeps the locale's own point out of play.
    const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    const double v = std::strtod(text.c_str(), nullptr);
    // Too large a value raises overflow; one too small for a double just falls to zero or near it.
    if (!std::isfinite(v)) overflow();
    return v;
}

// Numeric text as IsNumeric accepts it: "12", "-1.5", "1,234", "$12", "(12)", "1E3", "&H1F".
std::optional<Decimal> numericText(const QString& text)
{
    QString s = trimBlanks(text);
    bool negative = false;
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        // Parentheses mean a negative amount, "(12)" is -12. takeSign then refuses a sign inside
        // them, so "(-12)" is no number.
        negative = true;
        s = trimBlanks(s.mid(1, s.size() - 2));
    }
    // Needs at least one character after the prefix, and the whole rest must be digits of the
    // radix; scanVal is more lenient on both.
    if (s.size() >= 3 && s.at(0) == QLatin1Char('&') && radixOf(s.at(1)) != 0) {
        const int radix = radixOf(s.at(1));
        const QString digits = s.mid(2);
        if (!std::all_of(digits.begin(), digits.end(), [&](QChar c) { return isRadixDigit(c, radix); }))
            return std::nullopt;
        Decimal d = decimalOf(radixValue(digits, radix));
        // The value may already be negative, so the parentheses flip the sign instead of setting
        // it: "(&HFFFF)" is 1. Zero stays without sign.
        if (negative) d.negative = !d.negative && !d.isZero();
        return d;
    }
    bool signSeen = false;
    // Finding no sign is a success; false means a sign too many. It is called before and after the
    // "$", so "-$5" and "$-5" pass and "-$-5" does not. It also shortens s, so the scan below
    // starts at the first character after sign and currency mark.
    auto takeSign = [&]() -> bool {
        if (s.isEmpty() || (s.front() != QLatin1Char('-') && s.front() != QLatin1Char('+'))) return true;
        if (negative || signSeen) return false;
        signSeen = true;
        negative = s.front() == QLatin1Char('-');
        s = trimBlanks(s.mid(1));
        return true;
    };
    if (!takeSign()) return std::nullopt;
    if (!s.isEmpty() && s.front() == QLatin1Char('$')) {
        s = trimBlanks(s.mid(1));
        if (!takeSign()) return std::nullopt;
    }
    Decimal d;
    d.negative = negative;
    qsizetype i = 0;
    bool anyDigit = false;
    for (; i < s.size(); ++i) {
        if (isAsciiDigit(s.at(i))) {
            d.digits.push_back(char(s.at(i).unicode()));
            anyDigit = true;
        } else if (s.at(i) == QLatin1Char(',') && anyDigit && i + 1 < s.size() && isAsciiDigit(s.at(i + 1))) {
            // A comma with a digit on both sides is skipped, without any check for groups of
            // three: "1,2" reads as 12. Any other comma ends the scan and the text is rejected
            // further down.
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        for (++i; i < s.size() && isAsciiDigit(s.at(i)); ++i) {
            d.digits.push_back(char(s.at(i).unicode()));
            --d.exponent;
            anyDigit = true;
        }
    }
    // Digits on either side of the point are enough, so ".5" and "5." are numbers; "." or an empty
    // text is not.
    if (!anyDigit) return std::nullopt;
    if (i < s.size() && QStringLiteral("eEdD").contains(s.at(i))) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
            negativeExponent = s.at(i++) == QLatin1Char('-');
        int e = 0;
        const qsizetype start = i;
        for (; i < s.size() && isAsciiDigit(s.at(i)); ++i) e = std::min(e * 10 + (s.at(i).unicode() - '0'), 100000);
        // An exponent letter without digits makes the text no number, where scanVal would ignore
        // the letter.
        if (i == start) return std::nullopt;
        d.exponent += negativeExponent ? -e : e;
    }
    // Anything left over rejects the text, such as "12 kg" or the date "1/2/2024". Format for a
    // string relies on this to go on and try a date.
    if (i != s.size()) return std::nullopt;
    stripLeadingZeros(d.digits);
    if (d.isZero()) d.negative = false;
    // Beyond the range of a double it is no number VB would accept.
    if (!d.isZero() && static_cast<long long>(d.digits.size()) + d.exponent > 309) return std::nullopt;
    return d;
}

// Plain text of a number as Format shows it without a picture.
QString plainText(const Decimal& d, bool exponentForm)
{
    if (d.isZero()) return QStringLiteral("0");
    std::string digits = d.digits;
    int exponent = d.exponent;
    // Moves trailing zeros into the exponent without changing the value: "123400000000000" with
    // -12 becomes "1234" with -1. integerDigits is then 3 and the text "123.4".
    while (digits.size() > 1 && digits.back() == '0') { digits.pop_back(); ++exponent; }
    const long long integerDigits = static_cast<long long>(digits.size()) + exponent;
    std::string out;
    // Set for doubles, while Currency, whole numbers and numeric text print in full. 10^15 has
    // sixteen integer digits and shows as "1E+15"; 0.00001 has an integerDigits of -4 and is still
    // written out, 0.000001 has -5 and shows as "1E-06".
    if (exponentForm && (integerDigits > 15 || integerDigits < -4)) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const long long e = integerDigits - 1;
        out += (e < 0 ? "E-" : "E+") + std::string(std::abs(e) < 10 ? "0" : "") + std::to_string(std::abs(e));
    } else if (exponent >= 0) {
        out = digits + std::string(static_cast<size_t>(exponent), '0');
    } else if (integerDigits > 0) {
        out = digits.substr(0, static_cast<size_t>(integerDigits)) + "." + digits.substr(static_cast<size_t>(integerDigits));
    } else {
        // A value below one has integerDigits of zero or less, which counts the zeros after the
        // point: 0.00123 is "123" with -5, so -2 gives two zeros.
        out = "0." + std::string(static_cast<size_t>(-integerDigits), '0') + digits;
    }
    return QString::fromStdString((d.negative ? "-" : "") + out);
}

// ---------------------------------------------------------------------------------------------
// Picture formats for numbers.

enum class Tok { Zero, Hash, Point, Comma, Percent, Literal };
// Only Literal and Percent carry text to print; the other kinds leave it empty.
struct Token {
    Tok kind;
    QString text;
};

// Splits on ";" outside quotes and escapes.
QStringList sections(const QString& picture)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('\\') && i + 1 < picture.size()) {
            // The backslash stays in the part, as do quotes, because numberTokens and
            // formatDateTime interpret them again. Here they only keep an escaped or quoted ";"
            // from splitting.
            current += c;
            current += picture.at(++i);
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so there is at least one part, and "0;" gives two.
    parts << current;
    return parts;
}

QVector<Token> numberTokens(const QString& section)
{
    QVector<Token> tokens;
    // Joins neighbouring literal characters into one token.
    auto literal = [&](const QString& text) {
        if (!tokens.isEmpty() && tokens.back().kind == Tok::Literal) tokens.back().text += text;
        else tokens.push_back({Tok::Literal, text});
    };
    bool pointSeen = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            literal(section.at(++i));
        } else if (c == QLatin1Char('"')) {
            qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the rest of the section is literal text.
            if (end < 0) end = section.size();
            literal(section.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('0')) {
            tokens.push_back({Tok::Zero, {}});
        } else if (c == QLatin1Char('#')) {
            tokens.push_back({Tok::Hash, {}});
        } else if (c == QLatin1Char('.') && !pointSeen) {
            // A second point falls through to the literals, so a section has at most one Point
            // token.
            pointSeen = true;
            tokens.push_back({Tok::Point, {}});
        } else if (c == QLatin1Char(',')) {
            tokens.push_back({Tok::Comma, {}});
        } else if (c == QLatin1Char('%')) {
            tokens.push_back({Tok::Percent, QStringLiteral("%")});
        } else {
            literal(c);
        }
    }
    return tokens;
}

bool isDigitToken(const Token& t) { return t.kind == Tok::Zero || t.kind == Tok::Hash; }

// Digit at power-of-ten position p of the integer digits, with its group separator.
QString digitAt(const std::string& integerDigits, bool grouping, int p)
{
    // p counts from the right, 0 being the units, and must be less than the number of digits. The
    // separator follows its digit: with 1234567, p = 6 gives "1," and p = 3 gives "4,".
    QString s(QLatin1Char(integerDigits[integerDigits.size() - 1 - static_cast<size_t>(p)]));
    if (grouping && p > 0 && p % 3 == 0) s += QLatin1Char(',');
    return s;
}

struct Shown {
    QString text;
    // Lets formatDecimal drop the minus sign when rounding leaves nothing, as for -0.001 in
    // "0.00".
    bool roundedToZero = false;
};

// One section applied to a magnitude.
Shown formatSection(Decimal value, const QString& section)
{
    // The sign of the value is ignored; formatDecimal chooses the section and adds the sign. A
    // first pass over the tokens counts the places, the value is then scaled and rounded once, and
    // a second pass writes digits and literals in picture order.
    const QVector<Token> tokens = numberTokens(section);
    const auto point = std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Tok::Point; });
    // Without a point this is the number of tokens, so all placeholders count as integer places.
    const qsizetype pointAt = point == tokens.end() ? tokens.size() : point - tokens.begin();

    int integerPlaces = 0, decimalPlaces = 0, firstForcedInteger = -1, lastForcedDecimal = -1, percents = 0;
    qsizetype firstIntegerAt = -1, lastIntegerAt = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens.at(i);
        if (t.kind == Tok::Percent) ++percents;
        if (!isDigitToken(t)) continue;
        if (i < pointAt) {
            // Every place from the first 0 rightwards is forced, later # included: "#0##" has four
            // places, of which three are forced.
            if (t.kind == Tok::Zero && firstForcedInteger < 0) firstForcedInteger = integerPlaces;
            if (firstIntegerAt < 0) firstIntegerAt = i;
            lastIntegerAt = i;
            ++integerPlaces;
        } else {
            // Decimals up to the last 0 print even when they are zeros; a # beyond it prints only
            // as far as a nonzero digit reaches.
            if (t.kind == Tok::Zero) lastForcedDecimal = decimalPlaces;
            ++decimalPlaces;
        }
    }
    // A "," between digit placeholders groups thousands; one right after the last of them scales by 1000.
    bool grouping = false;
    // Each trailing comma divides by a thousand, so "0,," shows 12345678 as "12".
    int scaling = 0;
    for (qsizetype i = firstIntegerAt + 1; firstIntegerAt >= 0 && i < lastIntegerAt; ++i)
        if (tokens.at(i).kind == Tok::Comma) grouping = true;
    for (qsizetype i = lastIntegerAt + 1; lastIntegerAt >= 0 && i < tokens.size() && tokens.at(i).kind == Tok::Comma; ++i)
        ++scaling;

    // Percent signs and scaling commas change only the exponent, so no digit is lost. This must
    // precede scaledDigits, or rounding would happen at the wrong place.
    value.exponent += 2 * percents - 3 * scaling;
    const std::string all = scaledDigits(value, decimalPlaces, Rounding::HalfAwayFromZero);
    Shown shown;
    shown.roundedToZero = all.empty();
    const auto places = static_cast<size_t>(decimalPlaces);
    // The last decimalPlaces digits are the fraction and the rest the integer part. 0.05 in "0.00"
    // gives all = "5", so the integer part is empty and the fraction must be padded in front to
    // "05".
    std::string integerDigits = all.size() > places ? all.substr(0, all.size() - places) : std::string();
    std::string fraction = all.size() > places ? all.substr(all.size() - places) : all;
    fraction.insert(0, places - fraction.size(), '0');
    // Zeros are added up to the forced places: "000" shows 7 as "007", while "###" shows it as
    // "7".
    const int forced = firstForcedInteger < 0 ? 0 : integerPlaces - firstForcedInteger;
    if (static_cast<int>(integerDigits.size()) < forced)
        integerDigits.insert(0, static_cast<size_t>(forced) - integerDigits.size(), '0');
    const int length = static_cast<int>(integerDigits.size());
    const auto lastNonZero = fraction.find_last_not_of('0');
    // 1.5 in "0.0##" has the fraction "500": the last forced and the last nonzero place are both
    // 0, so "1.5" appears. With 1.25 the last nonzero place is 1, and two decimals print.
    const int lastShown = std::max(lastForcedDecimal, lastNonZero == std::string::npos ? -1 : static_cast<int>(lastNonZero));

    QString& out = shown.text;
    int integerSeen = 0, decimalSeen = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens.at(i);
        switch (t.kind) {
        case Tok::Zero:
        case Tok::Hash:
            if (i < pointAt) {
                // Placeholders take their digits by place value, so literals between them stay in
                // position: "000-0000" shows 5551234 as "555-1234".
                const int p = integerPlaces - 1 - integerSeen;
                if (integerSeen == 0)   // digits beyond the placeholders go in front
                    for (int q = length - 1; q >= integerPlaces; --q) out += digitAt(integerDigits, grouping, q);
                // A place beyond the available digits prints nothing. Forced zeros were already
                // inserted, so only an unforced # gets here without a digit.
                if (p < length) out += digitAt(integerDigits, grouping, p);
                ++integerSeen;
            } else {
                if (decimalSeen <= lastShown) out += QLatin1Char(fraction[static_cast<size_t>(decimalSeen)]);
                ++decimalSeen;
            }
            break;
        case Tok::Point:
            // With no integer placeholder the whole part would otherwise be lost; ".00" shows 12.5
            // as "12.50" and 0.5 as ".50".
            if (integerPlaces == 0)
                for (int q = length - 1; q >= 0; --q) out += digitAt(integerDigits, grouping, q);
            // The point prints even if no decimal follows it: "0.##" shows 5 as "5.".
            out += QLatin1Char('.');
            break;
        // Commas had their effect in grouping and scaling and print nothing themselves.
        case Tok::Comma:
            break;
        case Tok::Percent:
        case Tok::Literal:
            out += t.text;
            break;
        }
    }
    return shown;
}

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Named date formats as a US system shows them.
QString namedDatePicture(const QString& picture)
{
    // An empty result means that the picture is no date name. Both time pictures with AM/PM get a
    // twelve-hour clock in formatDateTime, "hh:mm" a twenty-four-hour one.
    const QString p = picture.trimmed();
    if (sameName(p, "Short Date")) return QStringLiteral("m/d/yyyy");
    if (sameName(p, "Medium Date")) return QStringLiteral("dd-mmm-yy");
    if (sameName(p, "Long Date")) return QStringLiteral("dddd, mmmm d, yyyy");
    if (sameName(p, "Short Time")) return QStringLiteral("hh:mm");
    if (sameName(p, "Medium Time")) return QStringLiteral("hh:mm AM/PM");
    if (sameName(p, "Long Time")) return QStringLiteral("h:mm:ss AM/PM");
    if (sameName(p, "General Date")) return QStringLiteral("c");
    return QString();
}

// A picture with date placeholders and no digit placeholders shows a number as a date.
bool isDatePicture(const QString& picture)
{
    if (!namedDatePicture(picture).isEmpty()) return true;
    bool quoted = false, dateToken = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('"')) { quoted = !quoted; continue; }
        if (quoted) continue;
        if (c == QLatin1Char('\\')) { ++i; continue; }
        // One digit placeholder outside quotes settles it as a number picture, whatever letters
        // stand around it. Quoted and escaped characters count for neither side.
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) return false;
        if (QStringLiteral("dmyhnswq").contains(c.toLower())) dateToken = true;
    }
    return dateToken;
}

QDateTime fromSerial(double serial)
{
    const double days = std::trunc(serial);
    // The fraction counts forward from midnight even for negative serials: -1.25 is one day before
    // 30 December 1899, at 06:00.
    const double fraction = std::fabs(serial - days);
    // Also keeps the number of days well within what the cast and addDays can take.
    if (std::fabs(days) > 3e6) return QDateTime();
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    // Rounded to whole seconds, so binary noise in the fraction does not show one second less.
    const auto ms = static_cast<int>(std::llround(fraction * 86400.0) * 1000);
    return QDateTime(date, QTime(0, 0).addMSecs(ms));
}

QString formatDateTime(const QDate& date, const QTime& time, const QString& picture);

QString formatDecimal(const Decimal& value, const QString& picture, bool fromDouble)
{
    // fromDouble matters only to plainText, where it permits the exponent form.
    if (picture.isEmpty()) return plainText(value, fromDouble);
    // Names must be tested before isDatePicture, because their letters would pass for date
    // placeholders: "Fixed" contains a d and "Currency" an n and a y.
    const QString name = picture.trimmed();
    if (sameName(name, "General Number")) return plainText(value, fromDouble);
    if (sameName(name, "Yes/No")) return value.isZero() ? QStringLiteral("No") : QStringLiteral("Yes");
    if (sameName(name, "True/False")) return value.isZero() ? QStringLiteral("False") : QStringLiteral("True");
    if (sameName(name, "On/Off")) return value.isZero() ? QStringLiteral("Off") : QStringLiteral("On");
    // The remaining names are rewritten as pictures and take the same way as a picture given by
    // the caller.
    QString effective = picture;
    if (sameName(name, "Currency")) effective = QStringLiteral("$#,##0.00;($#,##0.00)");
    else if (sameName(name, "Fixed")) effective = QStringLiteral("0.00");
    else if (sameName(name, "Standard")) effective = QStringLiteral("#,##0.00");
    else if (sameName(name, "Percent")) effective = QStringLiteral("0.00%");
    else if (isDatePicture(picture)) {
        const QDateTime when = fromSerial(toDouble(value));
        return when.isValid() ? formatDateTime(when.date(), when.time(), picture) : QString();
    }

    const QStringList parts = sections(effective);
    auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    Decimal magnitude = value;
    // Sections work on the magnitude; the second one supplies its own mark for negatives, so -5 in
    // "Currency" shows as "($5.00)".
    magnitude.negative = false;
    // The section is chosen by the value before rounding. A missing or empty zero or negative
    // section falls back to the first one.
    if (value.isZero() && !part(2).isEmpty()) return formatSection(magnitude, part(2)).text;
    if (value.negative && !part(1).isEmpty()) return formatSection(magnitude, part(1)).text;
    if (part(0).isEmpty()) return plainText(value, fromDouble);
    const Shown shown = formatSection(magnitude, part(0));
    // One section: the sign goes in front of everything, "-$1,234.50"; a value that rounds
    // away to nothing shows no sign.
    return value.negative && !shown.roundedToZero ? QLatin1Char('-') + shown.text : shown.text;
}

// ---------------------------------------------------------------------------------------------
// Date formats.

const char* const monthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
// Starts with Monday because QDate::dayOfWeek counts from 1 for Monday, and the callers index with
// that number less one.
const char* const dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Near the end of the text mid returns fewer characters, so the comparison fails without reading
// past it.
bool matchesAt(const QString& s, qsizetype i, const char* word)
{
    const QLatin1String w(word);
    return s.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

QString two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString formatDateTime(const QDate& date, const QTime& time, const QString& picture)
{
    QString pic = picture.isEmpty() ? QStringLiteral("c") : picture;
    const QString named = namedDatePicture(pic);
    if (!named.isEmpty()) pic = named;

    // The hour usually stands before the marker, so the whole picture is searched before anything
    // is written.
    bool twelveHour = false;
    for (const char* marker : {"AM/PM", "A/P", "AMPM"})
        if (pic.contains(QLatin1String(marker), Qt::CaseInsensitive)) twelveHour = true;
    // Midnight and noon both have a remainder of 0 and show as 12.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const bool pm = time.hour() >= 12;

    QString out;
    bool afterHour = false;   // "m" right after an hour means minutes ("hh:mm")
    qsizetype i = 0;
    while (i < pic.size()) {
        const QChar c = pic.at(i);
        const QChar lc = c.toLower();
        // Escapes and quotes come before the markers and letters, so their content is copied as it
        // stands.
        if (c == QLatin1Char('\\') && i + 1 < pic.size()) { out += pic.at(i + 1); i += 2; continue; }
        if (c == QLatin1Char('"')) {
            qsizetype end = pic.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) end = pic.size();
            out += pic.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // The markers must be tried before single letters, otherwise the M in them would print a
        // month.
        if (matchesAt(pic, i, "AM/PM")) {
            const bool lower = c.isLower();
            out += pm ? (lower ? QStringLiteral("pm") : QStringLiteral("PM")) : (lower ? QStringLiteral("am") : QStringLiteral("AM"));
            i += 5;
            afterHour = false;
            continue;
        }
        if (matchesAt(pic, i, "A/P")) {
            out += QChar(c.isLower() ? (pm ? 'p' : 'a') : (pm ? 'P' : 'A'));
            i += 3;
            afterHour = false;
            continue;
        }
        if (matchesAt(pic, i, "AMPM")) {
            out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            i += 4;
            afterHour = false;
            continue;
        }
        // Repeats of a letter count regardless of case, so "Mm" is a run of two.
        qsizetype run = 1;
        while (i + run < pic.size() && pic.at(i + run).toLower() == lc) ++run;
        // Characters outside ASCII become 0 and reach the default case as literals.
        const char letter = static_cast<char>(lc.unicode() < 128 ? lc.unicode() : 0);
        bool hour = false;
        // The number of characters consumed, which may be less than the run; the rest is read as a
        // new placeholder on the next turn.
        qsizetype used = 1;
        switch (letter) {
        case 'd':
            used = std::min<qsizetype>(run, 6);
            // The composite forms call this function again with a fixed picture.
            if (used == 6) out += formatDateTime(date, time, QStringLiteral("dddd, mmmm d, yyyy"));
            else if (used == 5) out += formatDateTime(date, time, QStringLiteral("m/d/yyyy"));
            else if (used == 4) out += QLatin1String(dayNames[date.dayOfWeek() - 1]);
            else if (used == 3) out += QLatin1String(dayNames[date.dayOfWeek() - 1]).left(3);
            else out += used == 2 ? two(date.day()) : QString::number(date.day());
            break;
        case 'm':
            used = std::min<qsizetype>(run, 4);
            // Only one or two letters can mean minutes; "mmm" and "mmmm" are month names even
            // right after an hour.
            if (afterHour && used <= 2) {
                out += used == 2 ? two(time.minute()) : QString::number(time.minute());
            } else if (used == 4) {
                out += QLatin1String(monthNames[date.month() - 1]);
            } else if (used == 3) {
                out += QLatin1String(monthNames[date.month() - 1]).left(3);
            } else {
                out += used == 2 ? two(date.month()) : QString::number(date.month());
            }
            break;
        case 'y':
            if (run >= 4) {
                used = 4;
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            } else if (run >= 2) {
                // "yyy" uses two letters for the year and leaves one y, which prints the day of
                // the year.
                used = 2;
                out += two(date.year() % 100);
            } else {
                out += QString::number(date.dayOfYear());
            }
            break;
        case 'h': {
            used = std::min<qsizetype>(run, 2);
            const int h = twelveHour ? hour12 : time.hour();
            out += used == 2 ? two(h) : QString::number(h);
            hour = true;
            break;
        }
        case 'n':
            used = std::min<qsizetype>(run, 2);
            out += used == 2 ? two(time.minute()) : QString::number(time.minute());
            break;
        case 's':
            used = std::min<qsizetype>(run, 2);
            out += used == 2 ? two(time.second()) : QString::number(time.second());
            break;
        case 'w': {
            used = std::min<qsizetype>(run, 2);
            const int weekday = date.dayOfWeek() % 7;   // Sunday is the first day of the week
            if (used == 1) {
                out += QString::number(weekday + 1);
            } else {
                // Weeks begin on Sunday and 1 January is in week 1. In 2024 that day is a Monday,
                // so jan1 is 1: 6 January gives (5 + 1) / 7 + 1 = 1 and Sunday the 7th gives (6 +
                // 1) / 7 + 1 = 2.
                const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
            }
            break;
        }
        case 'q':
            // Whole division maps months 1 to 3 to 1 and 10 to 12 to 4.
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case 't':
            if (run >= 5) {
                used = 5;
                out += formatDateTime(date, time, QStringLiteral("h:mm:ss AM/PM"));
            } else {
                out += c;
            }
            break;
        case 'c': {
            // 30 December 1899 is serial day 0 and stands for a time without a date, so serial 0.5
            // shows as "12:00:00 PM". Midnight counts as no time. When both are absent, the date
            // prints so that the text is not empty.
            const bool hasDate = date != QDate(1899, 12, 30);
            const bool hasTime = time != QTime(0, 0);
            QString general;
            if (hasDate || !hasTime) general = formatDateTime(date, time, QStringLiteral("m/d/yyyy"));
            if (hasTime) {
                if (!general.isEmpty()) general += QLatin1Char(' ');
                general += formatDateTime(date, time, QStringLiteral("h:mm:ss AM/PM"));
            }
            out += general;
            break;
        }
        default:
            out += c;   // "/", ":", blanks and any other literal
            i += 1;
            // Skips the update of afterHour below, so the ":" in "hh:mm" does not make the m after
            // it a month.
            continue;
        }
        // Set by h alone; any other placeholder clears it, so the month in "h:nn m" stays a month.
        afterHour = hour;
        i += used;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading dates.

int windowedYear(int year, int digits)
{
    // digits is the length as typed: "29" becomes 2029 and "30" becomes 1930, but "0029" stays 29
    // and checkedDate refuses it.
    if (digits > 2) return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

int monthOfName(const QString& name)
{
    const QString n = name.endsWith(QLatin1Char('.')) ? name.chopped(1) : name;
    // At least three letters are needed, since shorter ones can fit several months. Any longer
    // beginning of a name works, with or without a full stop, such as "Sept.".
    if (n.size() < 3) return 0;
    for (int m = 0; m < 12; ++m)
        if (QLatin1String(monthNames[m]).startsWith(n, Qt::CaseInsensitive)) return m + 1;
    return 0;
}

QDate checkedDate(int year, int month, int day)
{
    // DateSerial and DateAdd keep to the same years, 100 to 9999.
    if (year < 100 || year > 9999) return QDate();
    const QDate d(year, month, day);
    return d.isValid() ? d : QDate();
}

// Removes a trailing time of day ("10:30", "10:30:15 PM"); false when it is no valid time.
// Takes a time of day off the end of the text; false when the time is impossible.
bool stripTime(QString& s, QTime* time = nullptr)
{
    // The hour needs a blank or a "T" before it, which separates it from the date. Fractions of a
    // second are accepted and dropped.
    static const QRegularExpression timePart(
        QStringLiteral("^(.*?)(?:[ T]+)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?\\s*([AaPp][Mm]?)?$"));
    const QRegularExpressionMatch m = timePart.match(s);
    // A text without a time is no failure; s and *time keep their values, so the caller's default
    // stands.
    if (!m.hasMatch()) return true;
    int h = m.captured(2).toInt();
    const int minute = m.captured(3).toInt();
    const int second = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const bool meridian = !m.captured(5).isEmpty();
    // With AM or PM the hour must be 1 to 12, otherwise 0 to 23.
    if (minute > 59 || second > 59 || (meridian ? (h < 1 || h > 12) : h > 23)) return false;
    // The remainder turns 12 AM into 0 and 12 PM into 12; 3 PM becomes 15.
    if (meridian) h = h % 12 + (m.captured(5).startsWith(QLatin1Char('p'), Qt::CaseInsensitive) ? 12 : 0);
    if (time) *time = QTime(h, minute, second);
    s = m.captured(1).trimmed();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// Whole cents in a picture of optional digits and "0.00" (the reports' "#########0.00"), the
// form most amounts print in, made without reading the picture section by section.
std::optional<QString> plainCents(Currency value, const QString& picture)
{
    // The number of raw units in a cent. A value with a fraction of a cent needs rounding and is
    // left to formatDecimal.
    constexpr qint64 kCent = Currency::Scale / 100;
    if (value.raw() % kCent != 0 || !picture.endsWith(QLatin1String("0.00"))) return std::nullopt;
    // The last four characters are the "0.00" just tested; any character but # before them, such
    // as a comma or "$", needs the general way.
    for (qsizetype i = 0; i < picture.size() - 4; ++i)
        if (picture.at(i) != QLatin1Char('#')) return std::nullopt;
    const qint64 cents = value.raw() / kCent;
    quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    // Written from the right into one buffer: reports print thousands of these.
    QChar digits[24];
    qsizetype at = 24;
    // The two cents digits are written unconditionally, so 0.05 keeps its zero. 12.34 is 1234
    // cents: "4", "3", the point, then "2" and "1" from the remaining 12.
    digits[--at] = QLatin1Char(char('0' + magnitude % 10));
    digits[--at] = QLatin1Char(char('0' + magnitude / 10 % 10));
    digits[--at] = QLatin1Char('.');
    magnitude /= 100;
    // Runs at least once, which gives the 0 before the point. The whole amount takes at most
    // seventeen digits, a point and a sign, within the 24 places.
    do {
        digits[--at] = QLatin1Char(char('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    if (cents < 0) digits[--at] = QLatin1Char('-');
    return QString(digits + at, 24 - at);
}

}  // namespace

QString Format(Currency value, const QString& picture)
{
    // Without a picture the amount's own text is used, not plainText.
    if (picture.isEmpty()) return value.toString();
    if (auto fast = plainCents(value, picture)) return *fast;
    return formatDecimal(decimalOf(value), picture, false);
}

QString Format(double value, const QString& picture)
{
    // These have no decimal digits and would otherwise print as zero.
    if (!std::isfinite(value)) return QString::number(value);
    return formatDecimal(decimalOf(value), picture, true);
}

QString Format(qint64 value, const QString& picture)
{
    return formatDecimal(decimalOf(value), picture, false);
}

QString Format(const QDate& value, const QString& picture)
{
    // An invalid date shows as an empty text, and must not reach formatDateTime, which indexes the
    // name tables by month and weekday.
    if (!value.isValid()) return QString();
    return formatDateTime(value, QTime(0, 0), picture);
}

QString dateText(const QDate& value) { return Format(value, QStringLiteral("mm/dd/yyyy")); }

QString Format(const QDateTime& value, const QString& picture)
{
    if (!value.isValid()) return QString();
    return formatDateTime(value.date(), value.time(), picture);
}

QString Format(const QVariant& value, const QString& picture)
{
    if (!value.isValid() || value.isNull()) return QString();
    const int type = value.typeId();
    // Tested outside the switch because the id of a registered type is known only at run time and
    // cannot be a case label.
    if (type == qMetaTypeId<Currency>()) return Format(value.value<Currency>(), picture);
    switch (type) {
    case QMetaType::Bool:
        if (picture.isEmpty()) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // True counts as -1, as in VB, so "0" shows it as "-1".
        return Format(qint64(value.toBool() ? -1 : 0), picture);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::ULong:
        return Format(value.toLongLong(), picture);
    case QMetaType::ULongLong:
        // A value too large for qint64 goes through double and keeps fifteen significant digits.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return Format(value.toDouble(), picture);
        return Format(value.toLongLong(), picture);
    case QMetaType::Double:
    case QMetaType::Float:
        return Format(value.toDouble(), picture);
    case QMetaType::QDate:
        return Format(value.toDate(), picture);
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), picture);
    case QMetaType::QTime:
        // Day 0 marks the value as a time without a date, so the general date format prints just
        // the time.
        return Format(QDateTime(QDate(1899, 12, 30), value.toTime()), picture);
    case QMetaType::QString: {
        const QString text = value.toString();
        // Numbers are tried before dates, and a text that is neither comes back unchanged. An
        // empty text stays empty whatever the picture.
        if (picture.isEmpty() || text.isEmpty()) return text;
        if (const auto number = numericText(text)) return formatDecimal(*number, picture, false);
        const QDate date = parseDate(text);
        if (date.isValid()) return Format(date, picture);
        return text;
    }
    default:
        return value.toString();
    }
}

double Val(const QString& text)
{
    // Digits alone (a key as the chart lays it out, "00000123"): read without the general scan.
    if (!text.isEmpty() && text.size() <= 15) {
        // Fifteen digits fit in a qint64 and are below 2^53, so the result converts to double
        // exactly.
        qint64 value = 0;
        qsizetype i = 0;
        for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) value = value * 10 + (text.at(i).unicode() - '0');
        // Any other character, even a sign or point, discards the partial value and the general
        // scan starts over.
        if (i == text.size()) return double(value);
    }
    return toDouble(scanVal(text));
}

// Goes from decimal digits straight to raw units, so amounts with more digits than a double holds
// stay exact.
Currency ValCurrency(const QString& text) { return currencyOf(scanVal(text)); }

QDate DateSerial(int year, int month, int day)
{
    if (year >= 0 && year <= 99) year = windowedYear(year, 2);
    // Counts months from year 0, so a month outside 1 to 12 carries into the year: month 0 of 2024
    // gives 24287, which is year 2023 and month 12.
    const qint64 months = qint64(year) * 12 + (month - 1);
    // Rounds down for negative counts too, which keeps m between 1 and 12.
    const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = static_cast<int>(months - y * 12) + 1;
    if (y < 100 || y > 9999) return QDate();
    // Days carry in the same way from the first of the month: day 0 of March 2024 is 29 February.
    const QDate result = QDate(static_cast<int>(y), m, 1).addDays(qint64(day) - 1);
    return result.isValid() && result.year() >= 100 && result.year() <= 9999 ? result : QDate();
}

namespace {

QDate parseDatePart(QString s)
{
    if (s.isEmpty()) return QDate();

    // The \2 demands the same separator twice, so "1/2-2024" does not match.
    static const QRegularExpression monthDayYear(QStringLiteral("^(\\d{1,2})([/-])(\\d{1,2})\\2(\\d{1,4})$"));
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})$"));
    // At least three digits for the year keep this apart from monthDayYear, which starts with one
    // or two.
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{3,4})([/-])(\\d{1,2})\\2(\\d{1,2})$"));
    // A weekday in front is allowed but not compared with the date.
    static const QRegularExpression namedMonthFirst(
        QStringLiteral("^(?:[A-Za-z]+,?\\s+)?([A-Za-z]+\\.?)\\s+(\\d{1,2}),?\\s+(\\d{1,4})$"));
    static const QRegularExpression namedMonthSecond(QStringLiteral("^(\\d{1,2})[-\\s]([A-Za-z]+\\.?)[-\\s,]+(\\d{1,4})$"));

    // The first pattern that matches decides. "13/1/2024" is month 13 and so no date; day and
    // month are not swapped to make it fit.
    QRegularExpressionMatch m = monthDayYear.match(s);
    if (m.hasMatch())
        return checkedDate(windowedYear(m.captured(4).toInt(), int(m.captured(4).size())), m.captured(1).toInt(),
                           m.captured(3).toInt());
    m = monthDay.match(s);
    // A date without a year gets the current one from Clock, so the result depends on the day it
    // is read.
    if (m.hasMatch()) return checkedDate(Clock::today().year(), m.captured(1).toInt(), m.captured(2).toInt());
    m = yearFirst.match(s);
    if (m.hasMatch()) return checkedDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    m = namedMonthFirst.match(s);
    if (m.hasMatch()) {
        const int month = monthOfName(m.captured(1));
        if (month == 0) return QDate();
        return checkedDate(windowedYear(m.captured(3).toInt(), int(m.captured(3).size())), month, m.captured(2).toInt());
    }
    m = namedMonthSecond.match(s);
    if (m.hasMatch()) {
        const int month = monthOfName(m.captured(2));
        if (month == 0) return QDate();
        return checkedDate(windowedYear(m.captured(3).toInt(), int(m.captured(3).size())), month, m.captured(1).toInt());
    }
    return QDate();
}

}  // namespace

QDate parseDate(const QString& text)
{
    QString s = trimBlanks(text);
    // The time is dropped but still has to be possible: "1/2/2024 25:00" is no date.
    if (!stripTime(s)) return QDate();
    return parseDatePart(s);
}

QDateTime parseDateTime(const QString& text)
{
    QString s = trimBlanks(text);
    // Midnight stands when the text has no time.
    QTime time(0, 0);
    if (!stripTime(s, &time)) return QDateTime();
    const QDate date = parseDatePart(s);
    return date.isValid() ? QDateTime(date, time) : QDateTime();
}

bool IsDate(const QString& text) { return parseDate(text).isValid(); }

QDate DateAdd(const QString& interval, int number, const QDate& date)
{
    const QString unit = interval.trimmed().toLower();
    QDate result;
    // Where the target month is shorter, Qt moves to its last day: 31 January 2024 plus one month
    // is 29 February.
    if (unit == QLatin1String("yyyy")) result = date.addYears(number);
    else if (unit == QLatin1String("q")) result = date.addMonths(3 * number);
    else if (unit == QLatin1String("m")) result = date.addMonths(number);
    else if (unit == QLatin1String("ww")) result = date.addDays(7 * qint64(number));
    else if (unit == QLatin1String("d") || unit == QLatin1String("y") || unit == QLatin1String("w")) result = date.addDays(number);
    else invalidCall();
    // Tested after the unit, so an unknown interval raises an error even for an invalid date.
    if (!date.isValid() || !result.isValid() || result.year() < 100 || result.year() > 9999) return QDate();
    return result;
}

qint64 DateDiff(const QString& interval, const QDate& from, const QDate& to)
{
    const QString unit = interval.trimmed().toLower();
    const QStringList known = {QStringLiteral("yyyy"), QStringLiteral("q"), QStringLiteral("m"), QStringLiteral("d"),
                               QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("ww")};
    // The interval is tested before the dates, so a wrong interval is the error reported when both
    // are bad.
    if (!known.contains(unit)) invalidCall();
    if (!from.isValid() || !to.isValid()) throw AppError::invalidUseOfNull();
    // Years, quarters and months count the boundaries crossed, not the time elapsed: from 31
    // December 2023 to 1 January 2024 each of them gives 1.
    if (unit == QLatin1String("yyyy")) return to.year() - from.year();
    if (unit == QLatin1String("q"))
        return (qint64(to.year()) * 4 + (to.month() - 1) / 3) - (qint64(from.year()) * 4 + (from.month() - 1) / 3);
    if (unit == QLatin1String("m")) return (qint64(to.year()) * 12 + to.month()) - (qint64(from.year()) * 12 + from.month());
    // Full spans of seven days, with the remainder cut off.
    if (unit == QLatin1String("w")) return from.daysTo(to) / 7;
    if (unit == QLatin1String("ww")) {
        // Moves each date back to its Sunday, so "ww" counts the Sundays passed. From Saturday 6
        // to Sunday 7 January 2024 it gives 1, where "w" gives 0.
        const auto sunday = [](const QDate& d) { return d.addDays(-(d.dayOfWeek() % 7)); };
        return sunday(from).daysTo(sunday(to)) / 7;
    }
    // Reached by "d" and "y", which both count days; the result is negative when to lies before
    // from.
    return from.daysTo(to);
}

bool IsNumeric(const QString& text) { return numericText(text).has_value(); }

qint64 CLng(double value)
{
    const double r = std::nearbyint(value);   // the default rounding mode: half to even
    // Written as a negated range so that NaN, which fails every comparison, overflows too. The
    // upper bound is exclusive because 2^63 itself does not fit.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) overflow();
    return static_cast<qint64>(r);
}

Currency CCur(double value) { return Currency::fromDouble(value); }

QString Space(int n)
{
    if (n < 0) invalidCall();
    return QString(n, QLatin1Char(' '));
}

QString String(int n, QChar c)
{
    if (n < 0) invalidCall();
    return QString(n, c);
}

QString Left(const QString& s, int n)
{
    // Needed because QString::left returns the whole text for a negative length.
    if (n < 0) invalidCall();
    return s.left(n);
}

QString Right(const QString& s, int n)
{
    if (n < 0) invalidCall();
    return s.right(n);
}

QString Mid(const QString& s, int start, int length)
{
    // start counts from 1, and a length of -1 asks for the rest of the text; anything lower is an
    // error. "abcdef" from 2 with length 3 gives "bcd".
    if (start < 1 || length < -1) invalidCall();
    // A start past the end is no error and gives an empty text.
    if (start > s.size()) return QString();
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

QString Trim(const QString& s)
{
    return LTrim(RTrim(s));
}

QString LTrim(const QString& s)
{
    qsizetype from = 0;
    while (from < s.size() && s.at(from) == QLatin1Char(' ')) ++from;
    return s.mid(from);
}

QString RTrim(const QString& s)
{
    qsizetype to = s.size();
    while (to > 0 && s.at(to - 1) == QLatin1Char(' ')) --to;
    return s.left(to);
}

}  // namespace Vb
