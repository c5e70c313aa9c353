#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString g_userDataFolder;

bool hasDrive(const QString& path)
{
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter() && path.at(0).unicode() < 128;
}

// Follows the parts below base one by one, taking the real spelling of each that exists;
// the parts from the first missing one on stay as written.
QString resolveParts(const QString& base, const QStringList& parts)
{
    QString current = base;
    bool found = true;
    for (const QString& part : parts) {
        if (found) {
            const QString real = findFileNoCase(current, part);
            if (!real.isEmpty()) {
                current = real;
                continue;
            }
            found = false;
        }
        current = QDir(current).filePath(part);
    }
    return current;
}

}  // namespace

namespace Paths {

QString toLocal(const QString& windowsPath)
{
    QString path = windowsPath.trimmed();
    if (path.isEmpty()) return QString();
    const bool windowsForm = path.contains(QLatin1Char('\\')) || hasDrive(path);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (hasDrive(path)) path = path.mid(2);

    QString base;
    if (windowsForm && path.startsWith(QLatin1Char('/'))) {
        base = QDir::homePath();
    } else if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        base = QDir::homePath();
        path = path.mid(1);
    } else if (path.startsWith(QLatin1Char('/'))) {
        base = QStringLiteral("/");
    } else {
        base = QStringLiteral(".");
    }
    // A path under the home folder stays under it: ".." stops at the base.
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..") && (parts.isEmpty() || parts.last() == QLatin1String(".."))) {
            if (base == QLatin1String(".")) parts << part;
            continue;
        }
        if (part == QLatin1String("..")) parts.removeLast();
        else parts << part;
    }
    QString resolved = resolveParts(base, parts);
    if (base == QLatin1String(".") && resolved.startsWith(QLatin1String("./"))) resolved = resolved.mid(2);
    // A folder written with its closing separator keeps it, so a file name can be added to it.
    if (path.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
    return resolved;
}

QString userDataFolder()
{
    const QString folder = !g_userDataFolder.isEmpty()
        ? g_userDataFolder
        : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tavrel");
    QDir().mkpath(folder);
    return folder;
}

void setUserDataFolder(const QString& folder) { g_userDataFolder = folder; }

QString programFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace Paths
