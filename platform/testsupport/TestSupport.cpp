#include "platform/testsupport/TestSupport.h"
#include <QFile>

namespace testsupport {
QString sourceFile(const QString& relativePath)
{
    QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/") + relativePath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}
}
