#pragma once
#include <QStringList>

namespace TavrelGlobal {
// The program: splash, main window load, main window shown, event loop. Returns the exit code.
int Main(const QStringList& arguments);
}
