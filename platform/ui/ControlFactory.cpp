/*
 * Keeps one process-wide table from class name to maker function, through which create builds a
 * widget from its name alone.
 */
#include "platform/ui/ControlFactory.h"
#include <QHash>
#include <QWidget>

namespace {
QHash<QString, ControlFactory::Maker>& registry()
{
    // Built on first use, so a library may register during static initialisation, before main
    // runs.
    static QHash<QString, ControlFactory::Maker> makers;
    return makers;
}
}

void ControlFactory::registerClass(const QString& className, Maker maker)
{
    registry().insert(className, std::move(maker));
}

QWidget* ControlFactory::create(const QString& className, QWidget* parent)
{
    const auto it = registry().constFind(className);
    if (it == registry().constEnd() || !*it) return nullptr;
    return (*it)(parent);
}

bool ControlFactory::isRegistered(const QString& className)
{
    return registry().contains(className);
}

QStringList ControlFactory::classNames()
{
    QStringList names = registry().keys();
    names.sort();
    return names;
}
