#include "core/forms/DetailWindow.h"
#include "platform/ui/ControlArray.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

DetailWindow::DetailWindow(QWidget* owner, Mode mode, const QString& name, const QString& title)
    : QWidget(owner, Qt::Window), m_mode(mode)
{
    setObjectName(name);
    setWindowTitle(title);
    m_rows = new QFormLayout;
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_rows);
    layout->addStretch();
    layout->addLayout(m_buttons);
}

void DetailWindow::addRow(const QString& caption, QWidget* control) { m_rows->addRow(caption, control); }

void DetailWindow::addRow(const QString& caption, QLayout* controls) { m_rows->addRow(caption, controls); }

QPushButton* DetailWindow::addButton(const QString& caption, int roles)
{
    auto* button = new QPushButton(caption, this);
    ControlArray::place(button, QStringLiteral("Cmd"), m_buttonCount++);
    // Outside a dialog a button takes Enter only when told to.
    button->setAutoDefault(true);
    if (roles & Default) {
        m_default = button;
        button->setDefault(true);
    }
    if (roles & Cancel) m_cancel = button;
    m_buttons->addWidget(button);
    return button;
}

void DetailWindow::open(const QPoint& topLeft, Qt::WindowModality modality)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(modality);
    move(topLeft);
    show();
}

void DetailWindow::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, so that flag is masked out.
    const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QPushButton* target = nullptr;
    if (bare && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) target = m_default;
    else if (bare && event->key() == Qt::Key_Escape) target = m_cancel;
    if (target && target->isEnabled()) {
        event->accept();
        target->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
