#pragma once
// The payables entries of the main window and the preview's way into an invoice: registered
// once at start by the program.
namespace PayablesWindows {
void install();
}
