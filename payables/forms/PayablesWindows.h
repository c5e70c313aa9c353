#pragma once
// The payables entries of the main window and the preview's way into an invoice: registered
// once at start by the program.
class QWidget;

namespace PayablesWindows {
void install();
// Closes every window of the main window's workspace but the one holding this window (a window
// outside the workspace closes nothing).
void closeOtherWindows(QWidget* self);
// True while a window is being closed by closeOtherWindows.
bool closedForOther(const QWidget* window);
}
