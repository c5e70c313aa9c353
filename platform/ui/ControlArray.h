#pragma once
// Control arrays: the elements share a name and each carries its index, as the control's own
// "Index" property; the element's object name is name_index ("optYear_1"). Whether a control
// belongs to an array is read from that property, never guessed from its name.
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace ControlArray {

inline constexpr const char* IndexProperty = "Index";

// Makes control the element index of the array name.
inline void place(QObject* control, const QString& name, int index)
{
    control->setObjectName(name + QLatin1Char('_') + QString::number(index));
    control->setProperty(IndexProperty, index);
}

// The control's index in its array; nullopt for a control that is in none.
inline std::optional<int> indexOf(const QObject* control)
{
    bool ok = false;
    const int index = control->property(IndexProperty).toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

// The array's name for an element, the control's own name otherwise.
inline QString nameOf(const QObject* control)
{
    const QString name = control->objectName();
    const std::optional<int> index = indexOf(control);
    const QString suffix = index ? QLatin1Char('_') + QString::number(*index) : QString();
    return index && name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

}  // namespace ControlArray
