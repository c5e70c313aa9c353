#include "core/FormSettings.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/Settings.h"

namespace FormSettings {

QString section(const QString& formName) { return QStringLiteral("Forms_") + formName; }

QString keyFor(const QString& controlName, std::optional<int> index)
{
    // Tests whether an index is present, not its value: index 0 gives "name_0", no index gives
    // "name_".
    return controlName + QLatin1Char('_') + (index ? QString::number(*index) : QString());
}

QString defaultFor(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QString();
    case Kind::ListRow: return QStringLiteral("-1");
    case Kind::Check: return QStringLiteral("0");
    case Kind::Option: return QStringLiteral("False");
    case Kind::Date: return db::toStored(Clock::today()).toString();
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

void store(const QString& formName, const QString& controlName, std::optional<int> index, const QString& value)
{
    try {
        Settings::SaveSetting(TavrelGlobal::AppTitle, section(formName), keyFor(controlName, index), value);
    } catch (const AppError&) {
        LogError::LogCaught(QStringLiteral("A window's choices could not be kept."));
    }
}

QString recall(const QString& formName, const QString& controlName, std::optional<int> index, Kind kind)
{
    return Settings::GetSetting(TavrelGlobal::AppTitle, section(formName), keyFor(controlName, index), defaultFor(kind));
}

bool isStored(const QString& formName, const QString& controlName, std::optional<int> index)
{
    const QString none = QStringLiteral("\x01");   // no text a control stores
    return Settings::GetSetting(TavrelGlobal::AppTitle, section(formName), keyFor(controlName, index), none) != none;
}

}  // namespace FormSettings
