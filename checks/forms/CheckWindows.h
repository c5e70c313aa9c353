#pragma once
// Registers the check windows: the check register in "Print Reports" with its option dialog,
// and "Check Entry" as the window a double-click on a check register line opens.
namespace CheckWindows {
void install();
}
