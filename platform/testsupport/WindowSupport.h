#pragma once
// Small helpers for the window tests: find a window or control by name, press a button or key.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

template <typename W = QWidget>
W* topWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return qobject_cast<W*>(w);
    return nullptr;
}

template <typename W>
W* control(QWidget* window, const QString& name)
{
    W* found = window ? window->findChild<W*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

inline void press(QWidget* window, const QString& button)
{
    if (auto* b = control<QPushButton>(window, button)) b->click();
    QApplication::processEvents();
}

// A key pressed in the control, as the user would with the focus there.
inline void pressKey(QWidget* control, Qt::Key key)
{
    QTest::keyClick(control, key);
    QApplication::processEvents();
}

// Windows closed with delete-on-close are gone after the queued deletes run.
inline void settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
