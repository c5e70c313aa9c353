#pragma once
// The Data menu's commands on the ledger database and the companion programs: copy, compact
// and repair a database file (members of "Admins" only), the security administrator (waited for
// on the event loop) and the error-log viewer. The first four close the ledger database while
// they work and open it again afterwards.
// Headless: questions and file choices go through the message host; programs start through a
// runner that tests replace.
#include <QString>
#include <QStringList>
#include <functional>

namespace TavrelGlobal {
// "Admins" when the signed-in workgroup account is a member of "Admins": set at sign-in and again
// after User Security; Copy, Compact and Repair need it.
extern QString gAdmins;
}

namespace DatabaseCommands {

inline const QString SecurityProgram = QStringLiteral("wardrel");
inline const QString ErrorLogProgram = QStringLiteral("faultlens");
// How the error-log viewer is told the account to sign in as (the name only).
inline const QString ErrorLogAccountOption = QStringLiteral("--account=");

// Starts a program with its arguments (never through a shell) and returns at once; with finished,
// that is called from the event loop once the program has ended. False when it could not be
// started (finished is then never called).
using ProgramRunner = std::function<bool(const QString& program, const QStringList& arguments,
                                         const std::function<void()>& finished)>;
void setProgramRunner(ProgramRunner runner);   // empty restores the real one
bool startProgram(const QString& program, const QStringList& arguments, const std::function<void()>& finished);

// Told true when User Security starts waiting for the administrator program and false when it is
// done, so the main window keeps painting with its entries disabled meanwhile.
void setBusyHandler(std::function<void(bool busy)> handler);
bool securityRunning();
// The please-wait window that Copy, Compact and Repair show while the file work runs (the work
// runs beside the event loop, so the windows keep painting). Empty hooks: nothing is shown.
void setWaitWindow(std::function<void(const QString& caption)> show, std::function<void()> unload);
inline const QString CopyingCaption = QStringLiteral("Copying Database . . .");
inline const QString CompactingCaption = QStringLiteral("Compacting Database . . .");
inline const QString RepairingCaption = QStringLiteral("Repairing Database . . .");
// A companion program: only ever the one in the folder of the running program.
QString companionPath(const QString& name);

void CopyDatabase();
void CompactDatabase();
void RepairDatabase();
// Starts Wardrel and returns; the membership and the ledger follow when it ends.
void UserSecurity();
// Faultlens signs in as the account Tavrel signed in with (its password asked again).
void ViewErrorLog();

// Registers the five commands for the main window's Data menu and toolbar.
void install();

}  // namespace DatabaseCommands
