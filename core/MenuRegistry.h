#pragma once
// What the main window's menu entries and "Print Reports" entries do. The main window lives in
// the core layer and may not call the layers below it, so each later layer registers its own
// entries here at start (from the program's main); an entry with nothing registered is shown
// disabled.
//
// Names are the menu objects' names ("mnutaskstasks_vendors", "check_laser", "disp_balance_cmp")
// and the report entries' keys ("rpt_acct", "rpt_trial", "rpt_batch"). A second registration of
// a name replaces the first.
//
// How the main window runs an entry:
//  - an action is simply called; the main window first asks the entry's own question where it
//    has one (the two loads), and for "rpt_..." entries it clears gReportStop first;
//  - a window maker returns a new window that the main window shows as a child in its workspace
//    (at 0,0 for the entries that open there, modally for the modal ones); the balance entries
//    take window makers only: the main window counts them against the limit of two and lowers
//    the count itself when such a window is destroyed, so the window must not touch the count.
// Entries that set a mode before their window opens (gBatchInvoiceMode, gMaintenanceMode,
// gCloseYearMode) set it in what they register; a report entry keeps its report object alive
// itself for as long as the report needs it.
// An AppError thrown by an entry is reported through the message routine, except for the
// entries whose errors are ignored (and everything started from the toolbar).
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace MenuRegistry {

using Action = std::function<void()>;
using WindowMaker = std::function<QWidget*()>;

void registerAction(const QString& menuObjectName, Action action);
void registerWindow(const QString& menuObjectName, WindowMaker maker);
void registerReport(const QString& reportKey, Action action);

// Empty functions when nothing is registered.
Action action(const QString& menuObjectName);
WindowMaker window(const QString& menuObjectName);
Action report(const QString& reportKey);
bool hasEntry(const QString& menuObjectName);   // an action or a window maker
bool hasReport(const QString& reportKey);

// Forgets every registration (tests).
void clear();

}  // namespace MenuRegistry
