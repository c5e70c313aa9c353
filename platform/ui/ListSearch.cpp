#include "platform/ui/ListSearch.h"
#include <QApplication>
#include <QStringList>

namespace listsearch {
int findRow(int rowCount, const std::function<QString(int)>& textOf, const QString& text, Match match, int from)
{
    from = qMax(0, from);
    if (match == Match::Prefix) {
        for (int r = from; r < rowCount; ++r)
            if (textOf(r).startsWith(text, Qt::CaseInsensitive)) return r;
        return -1;
    }
    // Remembers the first row that differs only in case, used when no exact one follows: "abc"
    // over "ABC", "abc" returns 1.
    int caseless = -1;
    for (int r = from; r < rowCount; ++r) {
        const QString t = textOf(r);
        if (t == text) return r;
        if (caseless < 0 && t.compare(text, Qt::CaseInsensitive) == 0) caseless = r;
    }
    return caseless;
}

QVariant normalisedKey(const QVariant& key)
{
    switch (key.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
        return QVariant::fromValue<qint64>(key.toLongLong());
    default:
        return key;
    }
}

bool sameKey(const QVariant& a, const QVariant& b)
{
    // Two missing keys do not match; otherwise a search without a key would stop at the first
    // keyless row.
    if (!a.isValid() || !b.isValid()) return false;
    return normalisedKey(a) == normalisedKey(b);
}

QStringList tabbedColumns(const QString& line) { return line.split(u'\t'); }

QVariant keyOfTabbed(const QStringList& columns)
{
    // A lone column is text, even when it reads "42".
    if (columns.size() < 2) return QVariant();
    bool ok = false;
    const qint64 key = columns.back().trimmed().toLongLong(&ok);
    return ok ? QVariant::fromValue<qint64>(key) : QVariant();
}

bool isKeyHeading(const QString& heading) { return heading.trimmed().compare(QLatin1String("Key"), Qt::CaseInsensitive) == 0; }

QString TypeAhead::add(const QString& typed)
{
    // The first call also starts empty, as the timer is not yet valid.
    if (!m_since.isValid() || m_since.elapsed() > QApplication::keyboardInputInterval()) m_text.clear();
    m_since.start();
    m_text += typed;
    return m_text;
}
}
