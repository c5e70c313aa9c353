#pragma once
// Controls that forms create by class name ("Quillon.Tessary") from a control library they do
// not link against by type. A library registers its classes once at start.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class ControlFactory {
public:
    using Maker = std::function<QWidget*(QWidget* parent)>;

    // A second registration of the same name replaces the first.
    static void registerClass(const QString& className, Maker maker);
    // nullptr when no library registered the name.
    static QWidget* create(const QString& className, QWidget* parent = nullptr);
    static bool isRegistered(const QString& className);
    static QStringList classNames();
};
