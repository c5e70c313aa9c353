#pragma once
// Reading a printed report back from its PDF with poppler's tools.
#include <QProcess>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace pdftext {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every page read as fixed-pitch text of `pitch` points a character, blank lines
// dropped, with the left margin that all lines share taken off, so columns read as they were
// sent. Pages are separated by a form-feed line.
inline QStringList pageText(const QString& file, double pitch = 7.2)
{
    QStringList lines;
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-fixed"),
                                                           QString::number(pitch), file, QStringLiteral("-")});
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('\f'))) {
            lines.append(QStringLiteral("\f"));
            line.remove(0, 1);
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        if (!line.isEmpty()) lines.append(line);
    }
    while (!lines.isEmpty() && lines.last() == QStringLiteral("\f")) lines.removeLast();
    qsizetype margin = 1000;
    for (const QString& line : lines) {
        if (line == QStringLiteral("\f")) continue;
        qsizetype blanks = 0;
        while (blanks < line.size() && line.at(blanks) == QLatin1Char(' ')) ++blanks;
        margin = std::min(margin, blanks);
    }
    for (QString& line : lines)
        if (line != QStringLiteral("\f")) line.remove(0, margin);
    return lines;
}

// "Page size" and "Pages" of pdfinfo.
inline QSizeF pageSize(const QString& file)
{
    for (const QString& line : run(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("Page size:"))) continue;
        const QStringList parts = line.mid(10).simplified().split(QLatin1Char(' '));
        if (parts.size() >= 3) return {parts[0].toDouble(), parts[2].toDouble()};
    }
    return {};
}

inline int pages(const QString& file)
{
    for (const QString& line : run(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return 0;
}

// The width of one character of the first word `word` on the first page, in points: 7.2 for
// Courier at 12 points, 4.5 at 7.5 points. 0 when the word is not there.
inline double charWidth(const QString& file, const QString& word)
{
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                                            QStringLiteral("1"), file, QStringLiteral("-")});
    const QString tail = QStringLiteral(">%1</word>").arg(word);
    for (const QString& line : boxes.split(QLatin1Char('\n'))) {
        if (!line.trimmed().endsWith(tail)) continue;
        auto attribute = [&](const QString& name) {
            const qsizetype at = line.indexOf(name + QStringLiteral("=\""));
            if (at < 0) return 0.0;
            const qsizetype from = at + name.size() + 2;
            return line.mid(from, line.indexOf(QLatin1Char('"'), from) - from).toDouble();
        };
        return (attribute(QStringLiteral("xMax")) - attribute(QStringLiteral("xMin"))) / double(word.size());
    }
    return 0;
}

}  // namespace pdftext
