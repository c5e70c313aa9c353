#pragma once
// Row search shared by the multi-column list and combo.
#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <functional>

namespace listsearch {
enum class Match {
    Exact,     // the whole text; a row of the same case wins over one that differs only in case
    Prefix,    // the first row that starts with the text, case ignored (typing in the list)
};

int findRow(int rowCount, const std::function<QString(int row)>& textOf, const QString& text,
            Match match, int from = 0);

// Integral keys are kept as qint64, so a key read back compares equal whatever int type set it.
QVariant normalisedKey(const QVariant& key);
bool sameKey(const QVariant& a, const QVariant& b);

// "text<TAB>key" as the loaders write a two-column row; a whole number in the last of two or
// more columns is the row's key when none is given.
QStringList tabbedColumns(const QString& line);
QVariant keyOfTabbed(const QStringList& columns);
// A column headed "Key" holds the record key the row keeps anyway: lists never show it.
bool isKeyHeading(const QString& heading);

// Letters typed in quick succession make one search text, as in any list of the desktop.
class TypeAhead {
public:
    QString add(const QString& typed);
private:
    QString m_text;
    QElapsedTimer m_since;
};
}
