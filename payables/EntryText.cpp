/*
 * Turns typed text into money, or into a refusal worded for the clerk that the caller has to show.
 * amountRefusal builds on typedMoney, so both agree on what counts as an amount.
 */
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

QString amountRefusal(const QString& text, Currency largest)
{
    const std::optional<Currency> value = typedMoney(text);
    if (!value && Currency::refusalOf(text) == Currency::Refusal::NotANumber) return QStringLiteral("is not a number.");
    if (value && *value <= largest && *value >= -largest) return QString();
    // Cuts instead of rounding: a limit of 123.9999 is shown as 123.99, where rounding would name
    // 124.00, an amount that is itself refused.
    const Currency cents = Currency::fromRaw(largest.raw() - largest.raw() % 100);   // never above the largest
    return QStringLiteral("is too large: the largest amount allowed is %1.")
        .arg(Vb::Format(cents, QStringLiteral("###,###,###,###,##0.00")));
}

}  // namespace TavrelGlobal
