/*
 * Checks Vb::Format with tables of value, picture and expected text, for amounts, whole numbers,
 * doubles, dates, times and variants. The C++ type of the argument picks the overload, while a
 * QVariant is sorted out at run time by what it holds. A picture is either a named format such as
 * Standard or Long Date, or a pattern of places and literals that may be split into sections by
 * semicolons. The rows do not depend on each other, and a failing one prints its picture.
 */
#include "platform/VbRuntime.h"
#include <gtest/gtest.h>

using Vb::Format;

namespace {
// Amounts are parsed from text because a double literal could not hold a value such as
// 922337203685477.5807 exactly.
Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }
}

TEST(FormatPicture, AmountsAndPadding)
{
    // A # place prints nothing when it has no digit, while a 0 place prints a zero, so 0.5 under
    // ###.00 is ".50". A comma among the places turns on grouping by threes for the whole number,
    // wherever it stands: #####,### gives 1,234,567. The minus goes before everything else, the
    // dollar sign included, and is decided after rounding, so -0.001 becomes a plain 0.00. A
    // percent sign multiplies by 100 first.
    const struct { const char* amount; const char* picture; const char* shown; } cases[] = {
        {"1234.5",      "###,###,##0.00",  "1,234.50"},
        {"0",           "###,###,##0.00",  "0.00"},
        {"-1234.5",     "$###,###,##0.00", "-$1,234.50"},
        {"1234567.89",  "$###,###,##0.00", "$1,234,567.89"},
        {"1234567.89",  "####,##0.00",     "1,234,567.89"},
        {"1234.5",      "#########0.00",   "1234.50"},
        {"-0.5",        "#######0.00",     "-0.50"},
        {"1234.5",      "##,###,##0.00",   "1,234.50"},
        {"12.5",        " ###,###,##0.00", " 12.50"},
        {"0.5",         "###,###,###.00",  ".50"},
        {"0",           "#########.00",    ".00"},
        {"1234.5",      "######0.00",      "1234.50"},
        {"0",           "#####",           ""},
        {"12345",       "#####",           "12345"},
        {"123456",      "#####",           "123456"},   // more digits than places still show
        {"0",           "#,###",           ""},
        {"1234",        "#,###",           "1,234"},
        {"1234567",     "#####,###",       "1,234,567"},
        {"0.99",        "#####,###",       "1"},
        {"0.12",        "0.00%",           "12.00%"},
        {"-0.001",      "0.00",            "0.00"},     // no "-0.00"
        {"922337203685477.5807", "#,##0.0000", "922,337,203,685,477.5807"},
        // Whole cents in plain pictures, as the reports print most amounts.
        {"0",           "#########0.00",   "0.00"},
        {"-1234.5",     "#########0.00",   "-1234.50"},
        {"0.07",        "0.00",            "0.07"},
        {"-0.07",       "#0.00",           "-0.07"},
        {"922337203685477.58",  "#########0.00", "922337203685477.58"},
        {"-922337203685477.58", "#########0.00", "-922337203685477.58"},
        {"2.345",       "#######0.00",     "2.35"},     // part of a cent: rounded
        {"-0.004",      "#0.00",           "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(money(c.amount), QString::fromLatin1(c.picture)), QLatin1String(c.shown))
            << c.amount << " " << c.picture;
}

TEST(FormatPicture, ForcedDigitsAndLiterals)
{
    // Once a 0 has appeared, the # places after it are forced as well: 12 under 000# is 0012.
    // Places are a minimum and cut nothing off, so 123 under 00 stays 123, and the sign takes up
    // no place. Literals print even when the number itself is empty, which is why 0 under "######
    // " gives one blank. Quotes or a backslash turn picture symbols into plain text.
    const struct { qint64 value; const char* picture; const char* shown; } cases[] = {
        {1,      "00#",      "001"},
        {123,    "00#",      "123"},
        {12,     "000#",     "0012"},
        {7,      "0000# ",   "00007 "},
        {42,     "000000",   "000042"},
        {42,     "00000000", "00000042"},
        {3,      "00",       "03"},
        {123,    "00",       "123"},
        {5,      "000",      "005"},
        {5,      "000_",     "005_"},
        {5,      "##000",    "005"},
        {0,      "#0",       "0"},
        {0,      "###",      ""},
        {0,      "##0",      "0"},
        {42,     "####### ", "42 "},
        {0,      "###### ",  " "},
        {7,      "0000 ",    "0007 "},
        {2026,   "0000",     "2026"},
        {-7,     "0000# ",   "-00007 "},
        {5,      "\"No. \"0", "No. 5"},
        {5,      "\\#0",     "#5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.picture)), QLatin1String(c.shown)) << c.value << " " << c.picture;
}

TEST(FormatPicture, Sections)
{
    // The two blanks that end the first section take up as many characters as CR, so debits and
    // credits line up in a column.
    const QString debitCredit = QStringLiteral("$###,###,##0.00  ;$###,###,##0.00CR");
    const QString plain = QStringLiteral("########0.00  ;########0.00CR");
    // The sign picks the section: first for positive, second for negative, third for zero. With
    // only two sections zero uses the first, hence "$0.00  " with its blanks. The named Currency
    // format puts negative amounts in parentheses, unlike a plain $ picture.
    const struct { const char* amount; QString picture; const char* shown; } cases[] = {
        {"1234.5",  debitCredit, "$1,234.50  "},
        {"-1234.5", debitCredit, "$1,234.50CR"},   // the negative section shows the magnitude
        {"0",       debitCredit, "$0.00  "},
        {"-5",      plain,       "5.00CR"},
        {"5",       QStringLiteral("0;(0);\"zero\""), "5"},
        {"-5",      QStringLiteral("0;(0);\"zero\""), "(5)"},
        {"0",       QStringLiteral("0;(0);\"zero\""), "zero"},
        {"-5",      QStringLiteral("0;;\"zero\""),    "-5"},   // an empty section falls back to the first
        {"-1234.5", QStringLiteral("Currency"),       "($1,234.50)"},
        {"1234.5",  QStringLiteral("Standard"),       "1,234.50"},
        {"3",       QStringLiteral("Fixed"),          "3.00"},
        {"0.5",     QStringLiteral("Percent"),        "50.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(money(c.amount), c.picture), QLatin1String(c.shown)) << c.amount << " " << c.picture.toStdString();
}

// Format rounds the shown digits half away from zero, on the decimal digits the user sees;
// CCur, CLng and Currency::rounded round half to even. Both are what the old program did.
TEST(FormatPicture, RoundsHalfAwayUnlikeConversions)
{
    EXPECT_EQ(Format(money("2.345"), QStringLiteral("0.00")), QStringLiteral("2.35"));
    // The same amount goes two ways: Format shows 2.35, while rounded goes to the even digit,
    // 2.34. One shared rounding routine would break one of the two.
    EXPECT_EQ(money("2.345").rounded(2), money("2.34"));
    EXPECT_EQ(Format(2.5, QStringLiteral("0")), QStringLiteral("3"));
    EXPECT_EQ(Vb::CLng(2.5), 2);
    EXPECT_EQ(Format(-2.5, QStringLiteral("0")), QStringLiteral("-3"));

    // Rounding works on the shortest decimal form and not on the binary value: 2.675 is stored
    // slightly below that, and rounding the stored value would give 2.67. A carry may add a digit,
    // as from 99.95 to 100.0. The decimal point is printed even when no digit follows, so 1 under
    // 0.## is "1.". An empty picture gives the number in its plain form.
    const struct { double value; const char* picture; const char* shown; } cases[] = {
        {1.005,   "0.00",  "1.01"},    // binary 1.00499999... reads as 1.005
        {0.125,   "0.00",  "0.13"},
        {2.675,   "0.00",  "2.68"},
        {45.25,   "##0.0", "45.3"},
        {0.04,    "##0.0", "0.0"},
        {99.95,   "##0.0", "100.0"},
        {0.1234,  "0.00%", "12.34%"},
        {1.5,     "0.##",  "1.5"},
        {1,       "0.##",  "1."},
        {1234.5,  "",      "1234.5"},
        {0.1,     "",      "0.1"},
        {1e20,    "",      "1E+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.picture)), QLatin1String(c.shown)) << c.value << " " << c.picture;
}

TEST(FormatDate, Pictures)
{
    const QDate july4(2026, 7, 4);
    // Letters count without regard to case, and the length of a run picks the form: m is 7, mm is
    // 07, mmm is Jul, mmmm is July. A change of letter ends a run, so yyyymmdd needs no
    // separators. An empty picture gives the same text as Short Date.
    const struct { const char* picture; const char* shown; } cases[] = {
        {"mm/dd/yy",    "07/04/26"},
        {"mm/dd/yy ",   "07/04/26 "},
        {"mm/dd/yyyy",  "07/04/2026"},
        {"m/d/yy",      "7/4/26"},
        {"m/d/yyyy",    "7/4/2026"},
        {"MM/DD/YYYY",  "07/04/2026"},
        {"yyyy",        "2026"},
        {"yy",          "26"},
        {"mm",          "07"},
        {"mmm yyyy",    "Jul 2026"},
        {"mmmm",        "July"},
        {"mmmm yyyy",   "July 2026"},
        {"mmmm, yyyy",  "July, 2026"},
        {"mmddyy",      "070426"},
        {"mmyy",        "0726"},
        {"yyyymmdd",    "20260704"},
        {"dddd",        "Saturday"},
        {"Short Date",  "7/4/2026"},
        {"Long Date",   "Saturday, July 4, 2026"},
        {"",            "7/4/2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(july4, QString::fromLatin1(c.picture)), QLatin1String(c.shown)) << c.picture;
    EXPECT_EQ(Format(QDate(2001, 1, 5), QStringLiteral("mm/dd/yy")), QStringLiteral("01/05/01"));
}

TEST(FormatDate, Times)
{
    const QDateTime afternoon(QDate(2026, 12, 31), QTime(13, 5, 9));
    // In the date and time picture the first mm is the month, because no hour stands before it. An
    // AM/PM marker switches to the 12-hour clock, 13 becoming 01, and its own case decides between
    // PM and pm.
    const struct { const char* picture; const char* shown; } cases[] = {
        {"hh:mm",              "13:05"},     // "mm" after an hour is minutes
        {"hh:nn:ss",           "13:05:09"},
        {"hh:nn:ss AM/PM",     "01:05:09 PM"},
        {"h:nn am/pm",         "1:05 pm"},
        {"mm/dd/yyyy hh:nn",   "12/31/2026 13:05"},
        {"General Date",       "12/31/2026 1:05:09 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(afternoon, QString::fromLatin1(c.picture)), QLatin1String(c.shown)) << c.picture;
    // Midnight is hour 0, which the 12-hour clock shows as 12.
    EXPECT_EQ(Format(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QStringLiteral("hh:nn AM/PM")), QStringLiteral("12:00 AM"));
}

TEST(FormatVariant, DispatchesOnType)
{
    // A null or an invalid date gives empty text whatever the picture. Text that reads as a number
    // or a date is converted first; other text passes unchanged, and with an empty picture "007"
    // keeps its zeros. True counts as -1. A date picture makes a number a count of days from 30
    // December 1899, so 45000 is 15 March 2023.
    const struct { QVariant value; const char* picture; const char* shown; } cases[] = {
        {QVariant(),                                 "###,###,##0.00", ""},
        {QVariant(QDate()),                          "mm/dd/yy",       ""},
        {QVariant::fromValue(money("1234.5")),       "$###,###,##0.00", "$1,234.50"},
        {QVariant(qint64(7)),                        "000",            "007"},
        {QVariant(int(-3)),                          "00",             "-03"},
        {QVariant(12.5),                             "0.00",           "12.50"},
        {QVariant(QDate(2026, 7, 4)),                "mm/dd/yy",       "07/04/26"},
        {QVariant(QStringLiteral(" 1,234.5 ")),      "#,##0.00",       "1,234.50"},   // numeric text as a number
        {QVariant(QStringLiteral("12/31/2026")),     "yyyymmdd",       "20261231"},
        {QVariant(QStringLiteral("abc")),            "000",            "abc"},
        {QVariant(QStringLiteral("007")),            "",               "007"},
        {QVariant(true),                             "0",              "-1"},
        {QVariant(qint64(45000)),                    "mm/dd/yyyy",     "03/15/2023"},   // a serial number as a date
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.picture)), QLatin1String(c.shown))
            << c.value.toString().toStdString() << " " << c.picture;
}
