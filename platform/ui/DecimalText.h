#pragma once
// Exact decimal numbers as text, for grid cells and bound columns: what the user typed is
// kept digit for digit, so a cell never turns 0.1 into 0.1000000000000000055.
#include <QString>
#include <QStringView>
#include <optional>

namespace decimaltext {
// "1,234.50", " -60 ", "+.5" are numbers; blank is the empty number ""; anything else nullopt.
// The canonical form has no grouping, no leading zeros and no trailing fraction zeros:
// "1234.5", "-60", "0.5", "0".
std::optional<QString> canonical(QStringView text);
// The canonical number with exactly `decimals` fraction digits, rounded half away from zero
// ("2.345" with 2 gives "2.35"); "" stays "".
QString fixed(const QString& canonical, int decimals);
// Ten-thousandths (Currency's raw form), rounded half to even at the fourth decimal as Jet does;
// nullopt when the number lies beyond Currency's range.
std::optional<qint64> toRaw4(const QString& canonical);
QString fromRaw4(qint64 raw);
QString fromDouble(double value);
}
