#pragma once
// The check run's entry of the main window, registered once at start by the program.
namespace CheckRunWindows {
void install();
}
