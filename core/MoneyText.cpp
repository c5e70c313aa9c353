#include "core/MoneyText.h"
#include "platform/VbRuntime.h"

namespace MoneyText {

QString padded(Currency amount, const QString& picture, int width)
{
    QString text;
    appendPadded(text, amount, picture, width);
    return text;
}

void appendPadded(QString& out, Currency amount, const QString& picture, int width)
{
    // As DorvGlobal::lpad pads: a figure wider than its column leaves it empty.
    const QString figure = Vb::Format(amount, picture);
    if (figure.size() > width) return;
    out.resize(out.size() + width - figure.size(), QLatin1Char(' '));
    out += figure;
}

QString padded(const std::optional<Currency>& amount, const QString& picture, int width)
{
    return amount ? padded(*amount, picture, width) : QString();
}

}  // namespace MoneyText
