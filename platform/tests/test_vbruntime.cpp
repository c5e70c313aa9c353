/*
 * Runs tables of inputs and expected results through the Vb functions that read, convert and
 * compute numbers, dates and text. Each loop streams its input into the message, so a failing row
 * can be told from its neighbours. Calls that must fail go through errorNumber, which hands back
 * the number of the error raised. The tests share nothing but the Clock, which the date-parsing
 * test sets and resets again at its end.
 */
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/VbRuntime.h"
#include "platform/testsupport/TestSupport.h"
#include <functional>
#include <gtest/gtest.h>

using testsupport::errorNumber;

TEST(Val, LeadingNumber)
{
    // Blanks inside a number are skipped, so "1 2 3" reads as 123, and reading stops at the first
    // character that cannot continue it: "-1,234" gives -1 and "12/31/2026" gives 12. "1e" keeps
    // the 1 because no exponent digits follow. "&HFFFF" is taken as a signed 16-bit value: 65535 -
    // 65536 = -1.
    const struct { const char* text; double value; } cases[] = {
        {"", 0},          {"abc", 0},         {"  12.5abc", 12.5}, {"1 2 3", 123},
        {"-1,234", -1},   {"&H1F", 31},       {"&HFFFF", -1},      {"&o17", 15},
        {"1e3", 1000},    {"2.5D2", 250},     {"1e", 1},           {".5", 0.5},
        {"- 5", -5},      {"0          ", 0}, {"   -125.50", -125.5}, {"007", 7},
        {"12/31/2026", 12}, {"00000123", 123}, {"999999999999999", 999999999999999.0},
        {"12345678901234567", 12345678901234567.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Vb::Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Val, StraightIntoCurrency)
{
    // An amount keeps four decimals and a tie goes to the even neighbour: 0.00005 lies between 0
    // and 0.0001 and becomes 0, while 0.00015 lies between 0.0001 and 0.0002 and becomes 0.0002.
    // The last row is the largest amount a 64-bit count of ten-thousandths can hold.
    const struct { const char* text; const char* amount; } cases[] = {
        {"1234.56789", "1234.5679"}, {"0.00005", "0"}, {"0.00015", "0.0002"}, {"  -12.5 ", "-12.5"},
        {"&H10", "16"},              {"", "0"},        {"    100.10 ", "100.1"}, {"1.5e2", "150"},
        {"922337203685477.5807", "922337203685477.5807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vb::ValCurrency(QString::fromLatin1(c.text)).toString(), QLatin1String(c.amount)) << c.text;
    // Too large for the type, so it raises VB's overflow error, number 6, instead of wrapping or
    // clamping.
    EXPECT_EQ(errorNumber([] { Vb::ValCurrency(QStringLiteral("1e20")); }), 6);
}

TEST(DateSerial, RollsOver)
{
    // Months and days outside their range carry over: month 0 is the December before, day 0 the
    // last day of the month before. Month -11 lies twelve months before January 2026, which gives
    // January 2025. A two-digit year gets its century first, so 99 with month 13 is January 2000.
    const struct { int y, m, d; QDate expected; } cases[] = {
        {2026, 13, 1,  QDate(2027, 1, 1)},
        {2026, 1, 0,   QDate(2025, 12, 31)},
        {2026, 3, 0,   QDate(2026, 2, 28)},
        {2024, 3, 0,   QDate(2024, 2, 29)},
        {2026, 0, 1,   QDate(2025, 12, 1)},
        {2026, -1, 15, QDate(2025, 11, 15)},
        {2026, -11, 1, QDate(2025, 1, 1)},
        {2026, 1, -1,  QDate(2025, 12, 30)},
        {2026, 12, 32, QDate(2027, 1, 1)},
        {2026, 25, 1,  QDate(2028, 1, 1)},
        {2026, 2, 29,  QDate(2026, 3, 1)},
        {26, 1, 1,     QDate(2026, 1, 1)},
        {99, 13, 1,    QDate(2000, 1, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(Vb::DateSerial(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    // A year past 9999 gives an invalid date and raises nothing.
    EXPECT_FALSE(Vb::DateSerial(10000, 1, 1).isValid());
}

TEST(ParseDate, MonthDayYear)
{
    // "12/31" names no year and takes it from the Clock, so the clock has to stand still in 2026
    // for that row to hold.
    Clock::set(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    // Two-digit years turn over between 29 and 30: 29 is 2029, 30 is 1930. One bad piece spoils
    // the whole text: "12/31/2026 25:00" is no date, although its date part could be read.
    const struct { const char* text; QDate expected; } cases[] = {
        {"12/31/2026",          QDate(2026, 12, 31)},
        {"1/5/26",              QDate(2026, 1, 5)},
        {"12-31-2026",          QDate(2026, 12, 31)},
        {"07/04/01",            QDate(2001, 7, 4)},
        {"1/1/29",              QDate(2029, 1, 1)},
        {"1/1/30",              QDate(1930, 1, 1)},
        {" 2/29/2024 ",         QDate(2024, 2, 29)},
        {"12/31",               QDate(2026, 12, 31)},
        {"2026-12-31",          QDate(2026, 12, 31)},
        {"July 4, 2026",        QDate(2026, 7, 4)},
        {"Saturday, July 4, 2026", QDate(2026, 7, 4)},
        {"4-Jul-26",            QDate(2026, 7, 4)},
        {"12/31/2026 10:30 PM", QDate(2026, 12, 31)},
        {"13/45/2001",          QDate()},
        {"2/29/2025",           QDate()},
        {"12/31-2026",          QDate()},
        {"  /  /    ",          QDate()},
        {"",                    QDate()},
        {"abc",                 QDate()},
        {"12/31/2026 25:00",    QDate()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Vb::parseDate(QString::fromLatin1(c.text)), c.expected) << c.text;
        // IsDate has to agree with parseDate on the same text, row by row.
        EXPECT_EQ(Vb::IsDate(QString::fromLatin1(c.text)), c.expected.isValid()) << c.text;
        // A date field shows the text it reads back to the same day.
        EXPECT_EQ(Vb::parseDate(Vb::dateText(c.expected)), c.expected) << c.text;
    }
    EXPECT_EQ(Vb::dateText(QDate(2026, 7, 4)), QStringLiteral("07/04/2026"));
    // The year is padded to four digits; a shorter one could be read back with a century added.
    EXPECT_EQ(Vb::dateText(QDate(999, 1, 2)), QStringLiteral("01/02/0999"));
    // An invalid date shows as empty text, which parses back to an invalid date; the round trip
    // above relies on this for the bad rows.
    EXPECT_EQ(Vb::dateText(QDate()), QString());
    // Without this the tests that run later in the same process would see the fixed time.
    Clock::reset();
}

TEST(VbDates, ParseDateTimeKeepsTheTimeOfDay)
{
    // A date alone means midnight, and 12:15 am is a quarter past zero. A time alone has no day to
    // belong to and gives an invalid result.
    const struct { const char* text; QDateTime expected; } cases[] = {
        {"12/31/2026",          QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
        {"12/31/2026 10:30 PM", QDateTime(QDate(2026, 12, 31), QTime(22, 30))},
        {"1/5/26 12:15 am",     QDateTime(QDate(2026, 1, 5), QTime(0, 15))},
        {"2026-12-21 14:05:09", QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9))},
        {"2026-12-21T14:05",    QDateTime(QDate(2026, 12, 21), QTime(14, 5))},
        {"12/31/2026 25:00",    QDateTime()},
        {"2/30/2026 10:00",     QDateTime()},
        {"14:05",               QDateTime()},
    };
    for (const auto& c : cases) EXPECT_EQ(Vb::parseDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(DateArithmetic, AddAndDiff)
{
    // A day the target month lacks is pulled back to that month's last day, so January 31 becomes
    // February 28, or 29 in a leap year.
    EXPECT_EQ(Vb::DateAdd(QStringLiteral("m"), 1, QDate(2026, 1, 31)), QDate(2026, 2, 28));
    EXPECT_EQ(Vb::DateAdd(QStringLiteral("m"), 1, QDate(2024, 1, 31)), QDate(2024, 2, 29));
    EXPECT_EQ(Vb::DateAdd(QStringLiteral("m"), -13, QDate(2026, 1, 15)), QDate(2024, 12, 15));
    EXPECT_EQ(Vb::DateAdd(QStringLiteral("d"), -1, QDate(2026, 3, 1)), QDate(2026, 2, 28));
    EXPECT_EQ(Vb::DateAdd(QStringLiteral("yyyy"), 1, QDate(2024, 2, 29)), QDate(2025, 2, 28));
    // An invalid date passes through DateAdd quietly, while DateDiff below raises an error for
    // one.
    EXPECT_FALSE(Vb::DateAdd(QStringLiteral("d"), 1, QDate()).isValid());
    EXPECT_EQ(errorNumber([] { Vb::DateAdd(QStringLiteral("x"), 1, QDate(2026, 1, 1)); }), 5);

    // The difference counts boundaries crossed, so one day from December 31 to January 1 is a
    // whole "yyyy". Backwards it is negative: from month 3 of 2026 to month 12 of 2025 is -3.
    const struct { const char* unit; QDate from, to; qint64 diff; } cases[] = {
        {"d",    QDate(2026, 1, 1),   QDate(2026, 12, 31), 364},
        {"m",    QDate(2026, 1, 31),  QDate(2026, 2, 1),   1},     // calendar months, not elapsed time
        {"m",    QDate(2026, 3, 1),   QDate(2025, 12, 31), -3},
        {"yyyy", QDate(2025, 12, 31), QDate(2026, 1, 1),   1},
        {"q",    QDate(2026, 3, 31),  QDate(2026, 4, 1),   1},
    };
    for (const auto& c : cases) EXPECT_EQ(Vb::DateDiff(QString::fromLatin1(c.unit), c.from, c.to), c.diff) << c.unit;
    EXPECT_EQ(errorNumber([] { Vb::DateDiff(QStringLiteral("d"), QDate(), QDate(2026, 1, 1)); }), 94);
}

TEST(IsNumeric, UserInput)
{
    for (const char* yes : {"12", "-1.5", "1,234", " 7 ", "$12", "(12)", "1E3", "&H1F", ".5", "+3", "- 5"})
        EXPECT_TRUE(Vb::IsNumeric(QString::fromLatin1(yes))) << yes;
    // The whole text must be one number, unlike Val, which takes what it can: "12 34" and "1e"
    // fail here. "1e999" is well formed but too large for a double.
    for (const char* no : {"", "   ", "1-", "abc", "1.2.3", "-", ".", "1,", "12CR", "1e", "12 34", "--1", "1e999"})
        EXPECT_FALSE(Vb::IsNumeric(QString::fromLatin1(no))) << no;
}

TEST(Conversions, HalfToEven)
{
    // Only exact ties go to the even neighbour, 2.5 to 2 and 3.5 to 4; 2.5001 is past the tie and
    // rounds up to 3.
    const struct { double value; qint64 rounded; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {0.5, 0}, {1.5, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Vb::CLng(c.value), c.rounded) << c.value;
    EXPECT_EQ(errorNumber([] { Vb::CLng(1e20); }), 6);
    EXPECT_EQ(Vb::CCur(1234.56), Currency::fromCents(123456));
    EXPECT_EQ(Vb::CCur(0.00005), Currency());
}

TEST(StringHelpers, AsVbDoesThem)
{
    EXPECT_EQ(Vb::Space(3), QStringLiteral("   "));
    EXPECT_EQ(Vb::String(3, QLatin1Char('*')), QStringLiteral("***"));
    EXPECT_EQ(Vb::Left(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(Vb::Right(QStringLiteral("abc"), 2), QStringLiteral("bc"));
    // Positions count from 1, so start 2 and length 3 take characters 2 to 4. A start past the end
    // gives empty text, but a start of 0 is error 5.
    EXPECT_EQ(Vb::Mid(QStringLiteral("Hello"), 2, 3), QStringLiteral("ell"));
    EXPECT_EQ(Vb::Mid(QStringLiteral("Hello"), 4), QStringLiteral("lo"));
    EXPECT_EQ(Vb::Mid(QStringLiteral("Hello"), 9), QString());
    EXPECT_EQ(Vb::Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(Vb::Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));   // blanks only
    EXPECT_EQ(Vb::LTrim(QStringLiteral("  a  ")), QStringLiteral("a  "));
    EXPECT_EQ(Vb::RTrim(QStringLiteral("  a  ")), QStringLiteral("  a"));
    EXPECT_EQ(errorNumber([] { Vb::Mid(QStringLiteral("Hello"), 0); }), 5);
    EXPECT_EQ(errorNumber([] { Vb::Left(QStringLiteral("Hello"), -1); }), 5);
    EXPECT_EQ(errorNumber([] { Vb::Space(-1); }), 5);
}
