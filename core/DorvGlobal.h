#pragma once
// General helpers every subsystem uses: filling text with blanks for fixed-pitch columns,
// cleaning text, paths and month boundaries. Plain functions without state; none of them fails.
#include <QDate>
#include <QString>
#include <QVariant>

namespace DorvGlobal {

// Blanks in front up to the width; empty text when the text is longer than the width
// (a value too wide for its report column shows as nothing rather than a wrong figure).
QString lpad(const QString& text, int width);
// The text followed by blanks up to |width|; unchanged when it is longer.
QString rtpad(const QString& text, int width);
// A field's text filled with blanks to the field's maximum length; unchanged when longer or
// when the field has no maximum length (0).
QString rpad(const QString& text, int maxLength);

// Characters of code 32 and above, in order, with blanks trimmed at both ends.
QString noNulls(const QString& text);
QString noNulls(const char* text);
// Any value: null gives empty text; non-text values are taken as their plain text first.
QString noNulls(const QVariant& value);

// Up to and including the last separator; "\" when there is none. Both "\" and "/" separate,
// since paths from the settings may be written either way.
QString GetPath(const QString& path);
// The part after the last "\", "/" or ":"; the whole path when it has none.
QString GetFileName(const QString& path);

// The first day of the month after the date's month; a null date stays null.
QDate FirstOfNextMonth(const QDate& date);
// The last day of the date's month; a null date stays null.
QDate LastOfThisMonth(const QDate& date);

// Picture for an amount field of the given maximum length: "#" repeated (maxLength - 4)
// times, then "0.00"; "0.00" when the field has no maximum length.
QString c_format(int maxLength);
// A field's current text used as a picture, with every "_" read as "0".
QString m_format(const QString& fieldText);

}  // namespace DorvGlobal
