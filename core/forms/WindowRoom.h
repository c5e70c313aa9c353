#pragma once
// Room to read: a window opens at the size the user last left it at (kept per window in the form
// settings store under "WindowSize_"), never smaller than its content asks for and never larger
// than the screen; columns are given the width of what they hold.
#include <QString>

class QHeaderView;
class QTableView;
class QTreeView;
class QWidget;

namespace WindowRoom {

inline const QString SizeKey = QStringLiteral("WindowSize");

// Call once the window's controls are laid out, before it is shown. Every later hide (closing
// it included) stores the size it had.
void keepSize(QWidget* window);

// For a window that fills its lists when it is first shown: once shown and filled it takes the
// size it was left at, else at least what its content asks for (and the size it gave itself);
// never more than its screen or the workspace that holds it, a child window moved back inside.
// Every later hide stores the size, as keepSize does.
void fitWhenShown(QWidget* window);
// Grows a window that now holds more (rows just shown, another face of it) to what its content
// asks for, within the same bounds; it never shrinks.
void grow(QWidget* window);

// Pixels that text, or characters of the widest digit, take in the widget's font.
int textWidth(const QWidget* widget, const QString& text);
int textWidth(const QWidget* widget, int characters);

// A column of a header as wide as its heading and the widest of texts (each capped at
// maxCharacters), with a little room for a drop-down's editor when it is one.
void fitColumn(QHeaderView* header, int column, const QStringList& texts, int maxCharacters, bool dropDown = false);

// Every column of a list at least as wide as its rows and heading (never narrower than it was); returns the width the list then needs
// to show them all without scrolling sideways.
int fitListColumns(QTreeView* list);
int fitListColumns(QTableView* grid);

}  // namespace WindowRoom
