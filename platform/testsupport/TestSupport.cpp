#include "platform/testsupport/TestSupport.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include <QFile>
#include <gtest/gtest.h>
#include <algorithm>

namespace testsupport {
QStringList shownTexts(const ScriptedMessageHost& host)
{
    QStringList texts;
    for (const auto& m : host.shown) texts << m.text;
    return texts;
}

int errorNumber(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

QString sourceFile(const QString& relativePath)
{
    QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/") + relativePath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString joinedColumn(db::Database& d, const QString& sql)
{
    QStringList values;
    for (db::Query q(d, sql); q.next();)
        if (!q.value(0).isNull()) values << db::toStored(q.value(0)).toString();
    return values.join(QLatin1Char(','));
}

void expectLines(const QStringList& actual, const QString& expectedFile)
{
    QString text = sourceFile(expectedFile);
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    const QStringList expected = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.value(i, QStringLiteral("<missing>")).toStdString(),
                  expected.value(i, QStringLiteral("<missing>")).toStdString())
            << expectedFile.toStdString() << " line " << i + 1;
}

int ProbingMessageHost::msgBox(const QString& text, int flags, const QString& title)
{
    if (probe) {
        try {
            probe();
        } catch (const AppError& e) {
            failures << text + QStringLiteral(": ") + e.description();
        }
    }
    return ScriptedMessageHost::msgBox(text, flags, title);
}

}  // namespace testsupport
