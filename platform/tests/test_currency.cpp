/*
 * Checks a money type that keeps an amount as a 64-bit count of ten-thousandths, so 1234.5 is held
 * as 12345000. The tests follow a value in from text or a double, through sums, rounding and
 * multiply-then-divide, and out again as text or inside a QVariant. Two rules run through them: a
 * tie goes to the even neighbour, and a result outside the 64-bit range is refused or raised as an
 * error. The tests share no state, but many build their amounts with parse, so a parsing fault can
 * show up in the arithmetic tests too.
 */
#include "platform/Currency.h"
#include "platform/Error.h"
#include "platform/testsupport/TestSupport.h"
#include <QVariant>
#include <gtest/gtest.h>
#include <functional>
#include <limits>

TEST(CurrencyParse, AcceptedForms)
{
    // The last two rows are the exact ends of the range; the negative end reaches one raw unit
    // further than the positive one.
    const struct { const char* text; qint64 raw; } cases[] = {
        {"1234.5", 12345000},
        {"-1,234.50", -12345000},
        {"$12", 120000},
        {"-$12", -120000},
        {"$-12", -120000},
        {"(12.00)", -120000},
        {"12.00CR", -120000},
        {"12.00 cr", -120000},
        {"  7  ", 70000},
        {".5", 5000},
        {"0", 0},
        {"1.23455", 12346},     // fifth decimal half to even: 1.2346
        {"1.23445", 12344},
        {"1.234451", 12345},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
    };
    for (const auto& c : cases) {
        const auto parsed = Currency::tryParse(QString::fromLatin1(c.text));
        // ASSERT rather than EXPECT, because the next line dereferences the optional; a refused
        // text ends the test here.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->raw(), c.raw) << c.text;
    }
}

TEST(CurrencyParse, RefusedForms)
{
    // A sign may be given only once, so "(-12)" and "-12CR" fail though "(12.00)" and "12.00CR"
    // pass. The long number is one raw unit above the maximum.
    for (const char* text : {"", "   ", "abc", "1.2.3", "12-", ",5", "5,", "(-12)", "-12CR", "1e3", "$", "CR",
                             "922337203685477.5808", "12 34"}) {
        EXPECT_FALSE(Currency::tryParse(QString::fromLatin1(text)).has_value()) << text;
        // parse turns refused text into zero, the same result as for "0"; only tryParse tells the
        // two apart.
        EXPECT_TRUE(Currency::parse(QString::fromLatin1(text)).isZero()) << text;
    }
}

TEST(CurrencyText, ShortestForm)
{
    const struct { qint64 raw; const char* text; } cases[] = {
        {12345000, "1234.5"}, {-100, "-0.01"}, {0, "0"}, {10000, "1"}, {1, "0.0001"},
        {INT64_MIN, "-922337203685477.5808"}, {INT64_MAX, "922337203685477.5807"},
    };
    // INT64_MIN is the delicate row: its magnitude does not fit in a signed 64-bit integer, so
    // formatting cannot simply negate the raw value.
    for (const auto& c : cases) EXPECT_EQ(Currency::fromRaw(c.raw).toString(), QLatin1String(c.text)) << c.raw;
}

// Decimal reading of the double: the shortest text that gives it back is rounded half to
// even at the fourth decimal, so what the user saw is what is kept.
TEST(CurrencyFromDouble, HalfToEvenAtFourthDecimal)
{
    const struct { double value; qint64 raw; } cases[] = {
        {0.00005, 0},       {0.00015, 2},      {0.00025, 2},     {-0.00015, -2},
        {1.23455, 12346},   {2.50005, 25000},  {1234.56, 12345600},
        {0.1 + 0.2, 3000},  {-19.99, -199900}, {0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw) << c.value;
}

TEST(CurrencyFromDouble, OutOfRangeIsOverflow)
{
    // The finite values lie beyond roughly 9.2e14, the largest amount. NaN compares false with
    // everything, so a plain "too big or too small" check would let it through.
    for (double v : {1e20, -1e16, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        try {
            Currency::fromDouble(v);
            ADD_FAILURE() << v;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST(CurrencyRounded, HalfToEven)
{
    const struct { const char* value; int decimals; const char* rounded; } cases[] = {
        {"2.345", 2, "2.34"},  {"2.355", 2, "2.36"}, {"-2.345", 2, "-2.34"}, {"2.3451", 2, "2.35"},
        {"2.5", 0, "2"},       {"3.5", 0, "4"},      {"-3.5", 0, "-4"},      {"1.23456", 4, "1.2346"},
        {"0.05", 1, "0"},      {"0.15", 1, "0.2"},   {"999.995", 2, "1000"},
    };
    // For example, 999.995 is 99999.5 cents, a tie that goes to the even 100000 and carries into
    // "1000".
    for (const auto& c : cases)
        EXPECT_EQ(Currency::parse(QString::fromLatin1(c.value)).rounded(c.decimals).toString(), QLatin1String(c.rounded))
            << c.value << " to " << c.decimals;
}

TEST(CurrencySums, ExactWhereDoublesDrift)
{
    Currency total;
    double drift = 0;
    for (int i = 0; i < 1000; ++i) {
        total += Currency::parse(u"0.10");
        drift += 0.10;
    }
    EXPECT_EQ(total, Currency::fromUnits(100));
    EXPECT_NE(drift, 100.0);   // the reason money is never a double

    // In raw units: 12345600 - 12345500 + 49 - 49 = 100, which is one cent.
    const Currency lines[] = {Currency::parse(u"1234.56"), Currency::parse(u"-1234.55"), Currency::parse(u"0.0049"),
                              Currency::parse(u"-0.0049")};
    Currency sum;
    for (Currency c : lines) sum += c;
    EXPECT_EQ(sum, Currency::fromCents(1));
}

TEST(CurrencyVariant, TravelsThroughQVariant)
{
    const Currency amount = Currency::parse(u"-1234.5");
    const QVariant v = QVariant::fromValue(amount);
    EXPECT_EQ(v.typeId(), qMetaTypeId<Currency>());
    EXPECT_EQ(v.value<Currency>(), amount);
    // This needs a string conversion registered for the type; without one, QVariant returns an
    // empty string.
    EXPECT_EQ(v.toString(), QStringLiteral("-1234.5"));
    EXPECT_EQ(v, QVariant::fromValue(Currency::fromRaw(-12345000)));
    EXPECT_EQ(QMetaType::fromName("Currency").id(), qMetaTypeId<Currency>());
}

TEST(CurrencySums, BeyondTheRangeIsOverflowNeverAWrappedValue)
{
    const Currency largest = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Currency smallest = Currency::fromRaw(std::numeric_limits<std::int64_t>::min());
    const Currency one = Currency::fromUnits(1);
    EXPECT_EQ(Currency::checkedAdd(largest, one), std::nullopt);
    EXPECT_EQ(Currency::checkedAdd(largest, -one), largest - one);
    // Wrapped in functions so that each overflow happens inside errorNumber below, not while the
    // array is built.
    const std::function<Currency()> overflowing[] = {
        [&] { return largest + Currency::fromRaw(1); },
        [&] { return smallest - Currency::fromRaw(1); },
        [&] { Currency c = smallest; return c += -one; },
        [&] { return -smallest; },
        [&] { return largest * 2; },
    };
    for (const auto& f : overflowing) EXPECT_EQ(testsupport::errorNumber([&] { f(); }), JetError::Overflow);
}

TEST(CurrencyMulDiv, ExactProductRoundedOnce)
{
    const auto c = [](const char* text) { return Currency::parse(QString::fromLatin1(text)); };
    // Rounding to four decimals before rounding to cents would break the first row: 0.00505 would
    // become 0.0050, then a tie, then 0.00.
    const struct { const char *value, *numerator, *denominator; int decimals; const char* expected; } cases[] = {
        {"0.01", "1.01", "2.00", 2, "0.01"},         // 0.00505: past half a cent (truncating first gave 0.00)
        {"0.01", "0.99", "2.00", 2, "0"},            // 0.00495
        {"0.01", "1", "2", 2, "0"},                  // a half exactly: to even
        {"0.03", "1", "2", 2, "0.02"},
        {"-0.03", "1", "2", 2, "-0.02"},
        {"-0.01", "1.01", "2", 2, "-0.01"},
        {"1000", "2", "100", 2, "20"},               // 2% of 1000
        {"10", "1", "3", 4, "3.3333"},
        {"922337203685477", "2", "2", 4, "922337203685477"},   // the product is wider than 64 bits
    };
    for (const auto& t : cases)
        EXPECT_EQ(Currency::mulDiv(c(t.value), c(t.numerator), c(t.denominator), t.decimals), c(t.expected))
            << t.value << " * " << t.numerator << " / " << t.denominator;
    // The same wide product as in the last row, but divided by 1 the result itself no longer fits.
    EXPECT_EQ(testsupport::errorNumber([&] { Currency::mulDiv(c("922337203685477"), c("2"), c("1")); }), JetError::Overflow);
    EXPECT_EQ(testsupport::errorNumber([&] { Currency::mulDiv(c("1"), c("1"), Currency()); }), JetError::DivisionByZero);
}
