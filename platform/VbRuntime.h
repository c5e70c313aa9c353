#pragma once
// The runtime behaviour the ledger's procedures were written against: picture and
// date formats, Val, DateSerial and the small string and date helpers.
#include "platform/Currency.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Vb {

// Picture formats ("###,###,##0.00", "00#", "$###,###,##0.00  ;$###,###,##0.00CR", "0.00%")
// and named ones ("Currency", "Fixed", "Standard", "Percent"). Sections split by ";" are
// positive;negative;zero. An empty picture gives the plain text of the number.
// Shown digits round half away from zero (2.345 shows as "2.35"), unlike CCur and CLng;
// a double is read as its fifteen significant digits, Currency exactly.
QString Format(Currency value, const QString& picture);
QString Format(double value, const QString& picture);
QString Format(qint64 value, const QString& picture);
inline QString Format(int value, const QString& picture) { return Format(qint64(value), picture); }
// Date formats ("mm/dd/yy", "mm/dd/yyyy", "m/d/yyyy", "yyyy", "mmmm", "mmm yyyy", "hh:nn:ss AM/PM",
// "Short Date", "Long Date", ...). A null date formats as an empty text.
QString Format(const QDate& value, const QString& picture);
QString Format(const QDateTime& value, const QString& picture);
// The text every date field shows and parseDate reads back: "mm/dd/yyyy", empty for a null date.
QString dateText(const QDate& value);
// Dispatches on the variant's type (Currency, integer, double, date, date-time, text).
// A null or empty variant formats as an empty text; text that reads as a number is formatted as one.
QString Format(const QVariant& value, const QString& picture);

// Leading number of a text as Val reads it: blanks skipped, "&H" hex, stops at the first
// character that cannot continue the number; "" and "abc" give 0.
double Val(const QString& text);
// Val read straight into currency without passing through binary floating point.
Currency ValCurrency(const QString& text);

// Date from parts with VB's rollover: month 13 is January of the next year, day 0 is the last
// day of the month before, negative values count back. Years 0..99 follow parseDate's
// two-digit rule; a result outside the years 100..9999 is a null date.
QDate DateSerial(int year, int month, int day);
// Month/day/year text as the windows accept it: "12/31/2026", "1/5/26", "12-31-2026".
// Two-digit years 00..29 are 2000..2029, 30..99 are 1930..1999. Invalid gives a null date.
// A time of day after the date is allowed and dropped ("12/31/2026 2:05 PM"); an impossible one
// makes the whole text invalid.
QDate parseDate(const QString& text);
// The same texts with their time of day kept (midnight when none): how every layer reads a date.
QDateTime parseDateTime(const QString& text);
bool IsDate(const QString& text);
// DateAdd with "m" (months, clamped to month end), "d" and "yyyy".
QDate DateAdd(const QString& interval, int number, const QDate& date);
// DateDiff in days, months ("m", by calendar month numbers) or years ("yyyy").
qint64 DateDiff(const QString& interval, const QDate& from, const QDate& to);

// Numeric test as IsNumeric does it for user input ("12", "-1.5", "1,234", " 7 "; not "", "1-").
bool IsNumeric(const QString& text);

// CInt/CLng rounding: half to even.
qint64 CLng(double value);
Currency CCur(double value);

QString Space(int n);
QString String(int n, QChar c);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
// 1-based start as Mid$; a start past the end gives "". A start below 1 or a negative
// count (Mid, Left, Right, Space, String) raises AppError 5 as VB does.
QString Mid(const QString& s, int start, int length = -1);
QString Trim(const QString& s);      // blanks only, as VB trims
QString LTrim(const QString& s);
QString RTrim(const QString& s);

}  // namespace Vb
