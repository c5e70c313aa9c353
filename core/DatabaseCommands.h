#pragma once
// The Data menu's commands on the ledger database and the companion programs: copy, compact
// and repair a database file, the security administrator (waited for) and the error-log viewer.
// The first four close the ledger database while they work and open it again afterwards.
// Headless: questions and file choices go through the message host; programs start through a
// runner that tests replace.
#include <QString>
#include <QStringList>
#include <functional>

namespace TavrelGlobal {
// "Admins" when the signed-in workgroup account is a member of "Admins" after User Security.
extern QString gAdmins;
}

namespace DatabaseCommands {

inline const QString SecurityProgram = QStringLiteral("wardrel");
inline const QString ErrorLogProgram = QStringLiteral("faultlens");

// Starts a program with its arguments (never through a shell); with wait, returns once it has
// ended. False when it could not be started.
using ProgramRunner = std::function<bool(const QString& program, const QStringList& arguments, bool wait)>;
void setProgramRunner(ProgramRunner runner);   // empty restores the real one
// A companion program: only ever the one in the folder of the running program.
QString companionPath(const QString& name);

void CopyDatabase();
void CompactDatabase();
void RepairDatabase();
void UserSecurity();
void ViewErrorLog();

// Registers the five commands for the main window's Data menu and toolbar.
void install();

}  // namespace DatabaseCommands
