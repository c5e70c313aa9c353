/*
 * Keeps settings in one INI file per application under root(). Each call opens its file through
 * store() and lets it go on return; the only state held here between calls is the folder given to
 * setRoot, which counts from the next call on. Reading, writing and deleting all build their entry
 * names with keyPath, so they agree on the spelling.
 */
#include "platform/Settings.h"
#include "platform/Error.h"
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {
QString g_root;

std::unique_ptr<QSettings> store(const QString& app)
{
    const QString folder = Settings::root();
    QDir().mkpath(folder);
    return std::make_unique<QSettings>(QDir(folder).filePath(app + QStringLiteral(".ini")),
                                       QSettings::IniFormat);
}

// QSettings treats "/" and "\" in keys as group separators; the stored names never hold them.
QString keyPath(const QString& section, const QString& key)
{
    // Section "A/B" with key "C\D" becomes "A_B/C_D", leaving one separator between group and key.
    QString s = section, k = key;
    s.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    k.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s + QLatin1Char('/') + k;
}
}

namespace Settings {

QString root()
{
    if (!g_root.isEmpty()) return g_root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tavrel-settings");
}

void setRoot(const QString& folder) { g_root = folder; }

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
    auto s = store(app);
    const QVariant v = s->value(keyPath(section, key));
    // Only a missing entry gives the default; a stored empty text is returned as it is.
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    auto s = store(app);
    s->setValue(keyPath(section, key), value);
    // setValue changes memory only; the sync writes the file, so status can report a failure.
    s->sync();
    if (s->status() != QSettings::NoError)
        throw AppError(FileError::PathFileAccess, QStringLiteral("Path/File access error"));
}

void DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    auto s = store(app);
    // With an empty key keyPath ends in the separator; chopping it leaves the group's name, and
    // remove then takes everything under it.
    if (key.isEmpty()) s->remove(keyPath(section, QString()).chopped(1));
    else s->remove(keyPath(section, key));
    s->sync();
}

QStringList GetAllKeys(const QString& app, const QString& section)
{
    auto s = store(app);
    s->beginGroup(keyPath(section, QString()).chopped(1));
    return s->childKeys();
}

}  // namespace Settings
