#pragma once
// The main window's status line, reached from logic that has no window of its own: what a
// finished print went to, the source number a saved entry got. Without a sink (tests, the
// companion programs) a text goes nowhere.
#include <QString>
#include <functional>

namespace StatusLine {

using Sink = std::function<void(const QString& text)>;
// Installs the sink (the main window) and returns the one it replaces.
Sink setSink(Sink sink);
void show(const QString& text);
// The last text shown since the program started (tests read it).
QString last();

}  // namespace StatusLine
