/*
 * Maps names to callables in three hash tables, filled by the register functions and read by the
 * lookups. Actions and windows share one set of names, while report keys are separate, so a report
 * may bear a menu entry's name.
 */
#include "core/MenuRegistry.h"
#include <QHash>

namespace MenuRegistry {

namespace {
struct Entries {
    QHash<QString, Action> actions;
    QHash<QString, WindowMaker> windows;
    QHash<QString, Action> reports;
};
// Built on first use, so a registration made during static start-up already finds the tables.
Entries& entries()
{
    static Entries e;
    return e;
}
}  // namespace

void registerAction(const QString& menuObjectName, Action action)
{
    // Removing the name from the other table keeps it either an action or a window, not both.
    entries().windows.remove(menuObjectName);
    entries().actions.insert(menuObjectName, std::move(action));
}

void registerWindow(const QString& menuObjectName, WindowMaker maker)
{
    entries().actions.remove(menuObjectName);
    entries().windows.insert(menuObjectName, std::move(maker));
}

void registerReport(const QString& reportKey, Action action)
{
    entries().reports.insert(reportKey, std::move(action));
}

// value() gives a copy, or an empty function for an unknown name, so a caller's function outlives
// a later replacement or clear().
Action action(const QString& menuObjectName) { return entries().actions.value(menuObjectName); }
WindowMaker window(const QString& menuObjectName) { return entries().windows.value(menuObjectName); }
Action report(const QString& reportKey) { return entries().reports.value(reportKey); }

bool hasEntry(const QString& menuObjectName)
{
    return bool(action(menuObjectName)) || bool(window(menuObjectName));
}

bool hasReport(const QString& reportKey) { return bool(report(reportKey)); }

void clear() { entries() = Entries{}; }

}  // namespace MenuRegistry
