/*
 * Pads and cleans strings, splits paths at their last separator, finds month boundaries and builds
 * number pictures, with results that depend on the arguments alone. The noNulls overloads hand
 * their text to the QString one, which filters and trims; both path functions share lastSeparator,
 * and LastOfThisMonth counts back from FirstOfNextMonth.
 */
#include "core/DorvGlobal.h"
#include "platform/VbRuntime.h"
#include <cstdlib>

namespace DorvGlobal {

QString lpad(const QString& text, int width)
{
    if (text.size() > width) return QString();
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString rtpad(const QString& text, int width)
{
    const int w = std::abs(width);
    if (text.size() >= w) return text;
    return text + QString(w - text.size(), QLatin1Char(' '));
}

QString rpad(const QString& text, int maxLength)
{
    if (maxLength <= 0 || text.size() >= maxLength) return text;
    return text + QString(maxLength - text.size(), QLatin1Char(' '));
}

QString noNulls(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 32) kept.append(c);
    // Trimming comes after the filter, so blanks that stood behind a dropped character go too: a
    // tab, two blanks and "Total" give "Total".
    qsizetype from = 0, to = kept.size();
    while (from < to && kept.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && kept.at(to - 1) == QLatin1Char(' ')) --to;
    return kept.mid(from, to - from);
}

QString noNulls(const char* text) { return noNulls(QString::fromUtf8(text)); }

QString noNulls(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return QString();
    if (value.typeId() == QMetaType::QString) return noNulls(value.toString());
    return noNulls(Vb::Format(value, QString()));
}

namespace {
qsizetype lastSeparator(const QString& path, bool colonToo)
{
    qsizetype at = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // "C:ledger.mdb" shows the difference: GetFileName counts the colon and gives "ledger.mdb",
    // GetPath does not and gives "\".
    if (colonToo) at = qMax(at, path.lastIndexOf(QLatin1Char(':')));
    return at;
}
}  // namespace

QString GetPath(const QString& path)
{
    const qsizetype at = lastSeparator(path, false);
    return at < 0 ? QStringLiteral("\\") : path.left(at + 1);
}

QString GetFileName(const QString& path)
{
    const qsizetype at = lastSeparator(path, true);
    return at < 0 ? path : path.mid(at + 1);
}

QDate FirstOfNextMonth(const QDate& date)
{
    if (!date.isValid()) return QDate();
    // Going through day 1 keeps short months out of the sum: 31 January becomes 1 January, then 1
    // February.
    return QDate(date.year(), date.month(), 1).addMonths(1);
}

QDate LastOfThisMonth(const QDate& date)
{
    if (!date.isValid()) return QDate();
    return FirstOfNextMonth(date).addDays(-1);
}

QString c_format(int maxLength)
{
    if (maxLength <= 0) return QStringLiteral("0.00");
    // A length of 10 gives six "#" and "0.00", ten characters; lengths 1 to 4 give plain "0.00".
    return QString(qMax(0, maxLength - 4), QLatin1Char('#')) + QStringLiteral("0.00");
}

QString m_format(const QString& fieldText)
{
    QString picture = fieldText;
    return picture.replace(QLatin1Char('_'), QLatin1Char('0'));
}

}  // namespace DorvGlobal
