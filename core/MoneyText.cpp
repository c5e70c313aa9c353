#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "platform/VbRuntime.h"

namespace MoneyText {

QString padded(Currency amount, const QString& picture, int width)
{
    return DorvGlobal::lpad(Vb::Format(amount, picture), width);
}

QString padded(const std::optional<Currency>& amount, const QString& picture, int width)
{
    return amount ? padded(*amount, picture, width) : QString();
}

}  // namespace MoneyText
