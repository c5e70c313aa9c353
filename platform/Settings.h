#pragma once
// GetSetting / SaveSetting by application, section and key. Each application keeps an INI
// file of its own in the user's configuration folder (Tavrel's, and Hestra's that Tavrel reads).
#include <QString>
#include <QStringList>

namespace Settings {
QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Throws AppError when the store cannot be written.
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Without a key, the whole section goes.
void DeleteSetting(const QString& app, const QString& section, const QString& key = QString());
QStringList GetAllKeys(const QString& app, const QString& section);
// Where the INI files live; tests point it at a folder of their own.
void setRoot(const QString& folder);
QString root();
}
