/*
 * Gives windows a remembered size and columns a width that suits their text. keepSize sizes a
 * window at once, while fitWhenShown waits until the first showing is over; each leaves an event
 * filter on the window that writes its width and height to the form settings on hide. The filters
 * are children of the window and go with it. The column helpers are separate from this and measure
 * text in the font of the view.
 */
#include "core/forms/WindowRoom.h"
#include "core/FormSettings.h"
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

namespace WindowRoom {

namespace {

QString formName(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Reads text such as "640,480". A different number of parts, a part that is no number, or a zero
// or negative side gives an invalid QSize, which the callers take as no stored size.
QSize storedSize(const QWidget* window)
{
    const QStringList parts =
        FormSettings::recall(formName(window), SizeKey, std::nullopt, FormSettings::Kind::Text).split(QLatin1Char(','));
    if (parts.size() != 2) return {};
    bool w = false, h = false;
    const QSize size(parts[0].toInt(&w), parts[1].toInt(&h));
    return w && h && size.width() > 0 && size.height() > 0 ? size : QSize();
}

void storeSize(const QWidget* window)
{
    FormSettings::store(formName(window), SizeKey, std::nullopt, QStringLiteral("%1,%2").arg(window->width()).arg(window->height()));
}

// Minimized or maximized (the window or its workspace frame): not a size to come back at.
bool stretched(const QWidget* w) { return w && (w->isMinimized() || w->isMaximized()); }

// Works for keepSize: corrects the frame at the first showing, then stores the size at each hide.
class SizeKeeper : public QObject {
public:
    SizeKeeper(QWidget* window, QSize size) : QObject(window), m_size(size) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && m_size.isValid()) {
            // A workspace frame takes the size its window asks for, not the size it was given.
            QWidget* frame = window->parentWidget();
            // The frame grows by what the window lacks. A frame of 420x330 around a window of
            // 400x300 that should be 640x480 becomes 660x510, which keeps the border of 20x30.
            if (frame && frame->inherits("QMdiSubWindow") && !frame->isMaximized() && window->size() != m_size)
                frame->resize(frame->size() + m_size - window->size());
            // An invalid size marks the first showing as done, so later ones keep the size the
            // user has chosen.
            m_size = QSize();
        }
        // A minimized or maximized window keeps its earlier stored size, because that of the
        // moment would be a poor one to reopen at.
        if (event->type() == QEvent::Hide && !stretched(window) && !stretched(window->parentWidget())) storeSize(window);
        return false;
    }

private:
    QSize m_size;   // until it is first shown
};

QMdiSubWindow* frameOf(QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }

// Gives the window that size, or as much of it as its workspace or screen has room for.
void place(QWidget* window, QSize size)
{
    QMdiSubWindow* frame = frameOf(window);
    // What the frame adds around the window: title bar and edges. A window without a frame counts
    // as having none.
    const QSize border = frame ? frame->size() - window->size() : QSize(0, 0);
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    QSize room;
    if (area) room = area->viewport()->size();
    else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        room = screen->availableSize();
    // The limit applies to the window without its border: a room of 800x600 and a border of 10x30
    // allow at most 790x570.
    if (room.isValid()) size = size.boundedTo(room - border);
    if (!frame) {
        window->resize(size);
        return;
    }
    frame->resize(size + border);
    // The far edge is pulled inside first, then the near edge is held at 0. A frame 400 wide at x
    // 500 in a room of 800 moves to x 400.
    if (area)
        frame->move(std::max(0, std::min(frame->x(), room.width() - frame->width())),
                    std::max(0, std::min(frame->y(), room.height() - frame->height())));
}

// Works for fitWhenShown: it sizes the window once, after its first showing, and stores the size
// at each later hide.
class FitKeeper : public QObject {
public:
    // WA_Resized tells whether the window was given an explicit size before this point. If not,
    // 0x0 is noted, and the size hint alone decides later.
    explicit FitKeeper(QWidget* window)
        : QObject(window), m_window(window), m_designed(window->testAttribute(Qt::WA_Resized) ? window->size() : QSize(0, 0))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window) return false;
        if (event->type() == QEvent::Show && !m_fitted) {
            // Set before the timer fires, so a second show event in the meantime does not queue
            // another fitting. It also keeps a hide before the first showing from storing a size.
            m_fitted = true;
            // After the window's own first showing, which may fill its lists.
            QTimer::singleShot(0, this, [this] { fit(); });
        } else if (event->type() == QEvent::Hide && m_fitted && !stretched(m_window) && !stretched(m_window->parentWidget())) {
            storeSize(m_window);
        }
        return false;
    }

private:
    void fit()
    {
        if (stretched(m_window) || stretched(m_window->parentWidget())) return;
        // A stored size may be smaller than the size hint, since the user chose it, but not
        // smaller than the minimum hint.
        const QSize stored = storedSize(m_window);
        place(m_window, stored.isValid() ? stored.expandedTo(m_window->minimumSizeHint())
                                         : m_designed.expandedTo(m_window->sizeHint()));
    }

    QWidget* m_window;
    QSize m_designed;     // the size the window gave itself
    bool m_fitted = false;
};

}  // namespace

void fitWhenShown(QWidget* window)
{
    if (window) window->installEventFilter(new FitKeeper(window));
}

void grow(QWidget* window)
{
    if (!window || stretched(window) || stretched(window->parentWidget())) return;
    // Each side is compared by itself: 300x400 with a hint of 500x200 gives 500x400. If nothing
    // grows, place is not called and the frame stays where it is.
    const QSize size = window->size().expandedTo(window->sizeHint());
    if (size != window->size()) place(window, size);
}

void keepSize(QWidget* window)
{
    if (!window) return;
    // The order decides which rule wins: the stored size or the hint, then the minimum the content
    // needs, and last the screen, which may cut below that minimum.
    QSize size = storedSize(window);
    if (!size.isValid()) size = window->size().expandedTo(window->sizeHint());
    size = size.expandedTo(window->minimumSizeHint());
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 80));   // the frame and title bar
    window->resize(size);
    window->installEventFilter(new SizeKeeper(window, size));
}

int textWidth(const QWidget* widget, const QString& text) { return widget->fontMetrics().horizontalAdvance(text); }

int textWidth(const QWidget* widget, int characters)
{
    // Measures a run of zeros, so 10 characters means the width of "0000000000".
    return widget->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0')));
}

void fitColumn(QHeaderView* header, int column, const QStringList& texts, int maxCharacters, bool dropDown)
{
    // Cell texts are measured in the font of the view, which may differ from that of the heading.
    const QWidget* view = header->parentWidget() ? header->parentWidget() : header;
    int width = header->fontMetrics().horizontalAdvance(header->model()
                                                            ? header->model()->headerData(column, header->orientation()).toString()
                                                            : QString());
    // The cap holds for the cell texts; a long heading still gets its full width.
    const int cap = textWidth(view, maxCharacters);
    for (const QString& t : texts) width = std::max(width, std::min(cap, textWidth(view, t)));
    width += 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    // The list's arrow shows only while the cell is being edited; the editor may cover a little of the text.
    if (dropDown) width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) / 2;
    header->resizeSection(column, width);
}

namespace {

// A template, because the tree and table views offer the same column calls without a shared base
// class that declares them.
template <typename View>
int fitColumns(View* view, const QHeaderView* header, int width)
{
    // Counts both frame edges and a vertical scroll bar, shown or not, so that a bar appearing
    // later does not cover the last column.
    width += 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    for (int c = 0; c < header->count(); ++c) {
        if (view->isColumnHidden(c)) continue;
        const int before = view->columnWidth(c);
        view->resizeColumnToContents(c);
        // A column that was 120 wide and needs 80 for its contents goes back to 120.
        if (view->columnWidth(c) < before) view->setColumnWidth(c, before);
        width += view->columnWidth(c);
    }
    return width;
}

}  // namespace

int fitListColumns(QTreeView* list) { return fitColumns(list, list->header(), 0); }

int fitListColumns(QTableView* grid)
{
    const QHeaderView* rows = grid->verticalHeader();
    // isHidden is asked rather than isVisible, because a grid that has not been shown yet has no
    // visible parts although its row header will take up room.
    return fitColumns(grid, grid->horizontalHeader(), rows->isHidden() ? 0 : rows->sizeHint().width());
}

}  // namespace WindowRoom
