#include "platform/testsupport/TestSupport.h"
#include "platform/Error.h"
#include <QFile>

namespace testsupport {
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
}
