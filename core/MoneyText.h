#pragma once
// Money as reports, check files and entry fields show it: the pictures by name, and an amount
// right-aligned in its column.
#include "platform/Currency.h"
#include <QString>
#include <optional>

namespace MoneyText {

// Named by their whole-number digits; "Grouped" pictures separate thousands.
inline const QString Digits7 = QStringLiteral("######0.00");
inline const QString Digits8 = QStringLiteral("#######0.00");
inline const QString Digits9 = QStringLiteral("########0.00");
inline const QString Digits10 = QStringLiteral("#########0.00");
inline const QString Grouped7 = QStringLiteral("####,##0.00");
inline const QString Grouped8 = QStringLiteral("##,###,##0.00");
inline const QString Grouped9 = QStringLiteral("###,###,##0.00");
inline const QString Dollars9 = QStringLiteral("$###,###,##0.00");

// The amount in the picture with blanks in front up to the width; blank when too wide, so a
// column never shows a cut figure.
QString padded(Currency amount, const QString& picture, int width);
// The same appended to a line being made, without a text of its own.
void appendPadded(QString& out, Currency amount, const QString& picture, int width);
// No amount leaves the column blank.
QString padded(const std::optional<Currency>& amount, const QString& picture, int width);

}  // namespace MoneyText
