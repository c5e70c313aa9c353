#include "core/forms/frmMessage.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>

namespace {
QPointer<frmMessage> g_window;
constexpr int TwipsPerPixel = 15;
}

frmMessage::frmMessage()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMessage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // 6510 by 30 twips: only the title bar shows.
    setFixedSize(6510 / TwipsPerPixel, 30 / TwipsPerPixel);
    Form_Load();
}

void frmMessage::Form_Load()
{
    const QScreen* screen = this->screen();
    if (!screen) return;
    // The whole window, title bar included, goes in the middle of the screen.
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

void frmMessage::ShowMessage(const QString& caption)
{
    if (!g_window) g_window = new frmMessage();
    g_window->setWindowTitle(caption);
    g_window->show();
    g_window->Form_Load();      // again now that the frame's size is known
    g_window->raise();
    // Long work follows on this thread: let the window appear before it starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmMessage::UnloadMessage()
{
    if (!g_window) return;
    frmMessage* window = g_window;
    g_window = nullptr;
    window->hide();
    window->deleteLater();
}

frmMessage* frmMessage::instance() { return g_window; }
