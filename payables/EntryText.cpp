#include "payables/EntryText.h"
#include "platform/VbRuntime.h"

namespace TavrelGlobal {

std::optional<QString> controlCharacterRefusal(const QString& text, const QString& label)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The %1 may not contain control characters (line breaks, tabs or escapes).").arg(label);
    return std::nullopt;
}

std::optional<Currency> typedMoney(const QString& text)
{
    if (Vb::Trim(text).isEmpty()) return Currency();
    return Currency::tryParse(text);
}

}  // namespace TavrelGlobal
