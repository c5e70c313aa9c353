#include "core/DorvGlobal.h"
#include "core/MoneyText.h"
#include "core/TavrelGlobal.h"
#include <gtest/gtest.h>

using namespace DorvGlobal;

TEST(Padding, LeftRightAndStars)
{
    // lpad and spad fill on the left and give nothing when the text is longer than the width,
    // while rtpad fills on the right and keeps the whole text. With width -4, "ab" is too long for
    // the first two, but rtpad pads it to four characters.
    const struct { const char* text; int width; const char* lpadded; const char* rtpadded; const char* spadded; } cases[] = {
        {"abc",    5, "  abc",  "abc  ",  "**abc"},
        {"abcdef", 5, "",       "abcdef", ""},        // too wide: report columns stay empty
        {"abcde",  5, "abcde",  "abcde",  "abcde"},
        {"",       3, "   ",    "   ",    "***"},
        {"ab",    -4, "",       "ab  ",   ""},        // rtpad takes the width's absolute value
        {"ab",     0, "",       "ab",     ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lpad(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.lpadded)) << c.text << c.width;
        EXPECT_EQ(rtpad(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.rtpadded)) << c.text << c.width;
        EXPECT_EQ(TavrelGlobal::spad(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.spadded)) << c.text << c.width;
    }
}

TEST(Padding, FieldToItsMaximumLength)
{
    // Text longer than the field is returned uncut, so the caller must not count on the result
    // fitting.
    EXPECT_EQ(rpad(QStringLiteral("ab"), 5), QStringLiteral("ab   "));
    EXPECT_EQ(rpad(QStringLiteral("abcdef"), 5), QStringLiteral("abcdef"));
    EXPECT_EQ(rpad(QStringLiteral("ab"), 0), QStringLiteral("ab"));      // no maximum length
}

TEST(NoNulls, DropsControlCharactersAndTrimsBlanks)
{
    // Control characters are removed, not replaced by a blank, so "a\tb\r\nc" closes up to "abc".
    // Blanks inside the text survive, even two in a row.
    const struct { QString in; QString out; } cases[] = {
        {QStringLiteral("a\tb\r\nc"), QStringLiteral("abc")},
        {QStringLiteral("  text: \r\n\r\nError 5 "), QStringLiteral("text: Error 5")},
        {QStringLiteral("\t inner  blanks \n"), QStringLiteral("inner  blanks")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("x")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(noNulls(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(noNulls(QVariant()), QString());
    EXPECT_EQ(noNulls(QVariant(QStringLiteral(" name\t"))), QStringLiteral("name"));
}

TEST(Paths, FolderAndFileName)
{
    // The folder keeps its closing separator, of either kind. A path without one gives "\\" as its
    // folder, and a drive prefix such as "C:" is dropped from both parts.
    const struct { const char* path; const char* folder; const char* file; } cases[] = {
        {"C:\\data\\tavrel.mdb",       "C:\\data\\",         "tavrel.mdb"},
        {"tavrel.mdb",                 "\\",                 "tavrel.mdb"},
        {"C:tavrel.mdb",               "\\",                 "tavrel.mdb"},
        {"\\hestrasys\\hestra.mdb",    "\\hestrasys\\",      "hestra.mdb"},
        {"/home/ann/hestra/hestra.mdb", "/home/ann/hestra/", "hestra.mdb"},
        {"C:\\data\\",                 "C:\\data\\",         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(GetFileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.file)) << c.path;
    }
}

TEST(MonthBoundaries, FirstOfNextAndLastOfThis)
{
    // January 31 must lead to February 1, and December to the next year. 1900 is no leap year but
    // 2000 is, hence February 28 and 29.
    const struct { QDate date; QDate firstOfNext; QDate lastOfThis; } cases[] = {
        {QDate(2000, 2, 10), QDate(2000, 3, 1), QDate(2000, 2, 29)},
        {QDate(1900, 2, 1),  QDate(1900, 3, 1), QDate(1900, 2, 28)},
        {QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2026, 12, 31)},
        {QDate(2026, 1, 31), QDate(2026, 2, 1), QDate(2026, 1, 31)},
        {QDate(2026, 4, 1),  QDate(2026, 5, 1), QDate(2026, 4, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstOfNextMonth(c.date), c.firstOfNext) << c.date.toString().toStdString();
        EXPECT_EQ(LastOfThisMonth(c.date), c.lastOfThis) << c.date.toString().toStdString();
    }
    EXPECT_TRUE(LastOfThisMonth(QDate()).isNull());
}

TEST(LeapYear, WidensTwoDigitYearsAndPicksTheColumn)
{
    // Two-digit years up to 49 become 20xx and those from 50 become 19xx. The column is 1 for a
    // common year and 2 for a leap year.
    const struct { qint16 year; qint16 widened; int column; } cases[] = {
        {96, 1996, 2}, {1, 2001, 1}, {0, 2000, 2}, {49, 2049, 1}, {50, 1950, 1},
        {2000, 2000, 2}, {1900, 1900, 1}, {2100, 2100, 1}, {2024, 2024, 2},
    };
    for (const auto& c : cases) {
        // leapyear writes the widened year back into its argument, so it gets a copy of the
        // constant case.
        qint16 year = c.year;
        EXPECT_EQ(TavrelGlobal::leapyear(year), c.column) << c.year;
        EXPECT_EQ(year, c.widened) << c.year;
    }
    // Both indexes count from zero: row 1 is February, and the leap-year column, 2 from leapyear,
    // is index 1 here.
    EXPECT_EQ(TavrelGlobal::gDaysInMonth[1][0], 28);
    EXPECT_EQ(TavrelGlobal::gDaysInMonth[1][1], 29);
    EXPECT_EQ(TavrelGlobal::gDaysInMonth[11][0], 31);
}

TEST(AmountFormats, FieldPicturesAndFixedWidthAmounts)
{
    // The picture is as long as the field: width 10 gives six "#" and "0.00". Width 0 still gives
    // "0.00".
    EXPECT_EQ(c_format(10), QStringLiteral("######0.00"));
    EXPECT_EQ(c_format(0), QStringLiteral("0.00"));
    EXPECT_EQ(m_format(QStringLiteral("__/__/____")), QStringLiteral("00/00/0000"));

    // Amounts get two decimals and are right-aligned: "1234.50" has 7 characters, so width 10 puts
    // three blanks in front.
    const struct { const char* amount; int width; const char* shown; } cases[] = {
        {"1234.5",     10, "   1234.50"},
        {"0",           6, "  0.00"},
        {"-12.34",      8, "  -12.34"},
        {"1234567.89",  8, ""},           // too long for the width
    };
    for (const auto& c : cases)
        EXPECT_EQ(TavrelGlobal::fmt(Currency::parse(QString::fromLatin1(c.amount)), c.width), QString::fromLatin1(c.shown))
            << c.amount << " " << c.width;
}

// A money column is right-aligned; a figure too wide for it, or no amount, leaves it blank.
TEST(Padding, MoneyInItsColumn)
{
    using namespace MoneyText;
    const struct { std::optional<Currency> amount; const QString& picture; int width; const char* text; } cases[] = {
        {Currency::fromCents(123456), Grouped7, 11, "   1,234.56"},
        {Currency::fromCents(-5), Digits8, 11, "      -0.05"},
        {Currency::fromCents(123456789), Dollars9, 15, "  $1,234,567.89"},
        {Currency::fromCents(123456789), Grouped7, 9, ""},
        {std::nullopt, Digits8, 11, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padded(c.amount, c.picture, c.width), QString::fromLatin1(c.text)) << c.text;
}
