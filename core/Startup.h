#pragma once
// The start-up and shutdown of the main program that its main window runs: the settings it reads,
// where the databases are, signing in to the workgroup, opening the two databases, the schema
// upgrade, the Control values, and what shutdown writes. Headless: the window only gathers the
// placement and asks for a password through the prompt it is handed.
#include "platform/Workgroup.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace TavrelGlobal {
// The main window's top and left in twips, kept up to date on every move and resize; child
// windows place themselves from them.
extern qint16 gMainTop;
extern qint16 gMainLeft;
}

namespace Startup {

inline const QString SettingsSection = QStringLiteral("Settings");
// A data set on a database server: a libpq connection string without a password. Empty: the
// data folder's files.
inline const QString ServerKey = QStringLiteral("Server");
// Where the workgroup account's name is kept. Its password is never stored: it is asked for.
inline const QString WorkgroupSection = QStringLiteral("Workgroup");
inline const QString WorkgroupUserKey = QStringLiteral("UserName");
// The system-information program the about box starts, when one is named.
inline const QString SysInfoKey = QStringLiteral("SystemInfoProgram");

// The main window's placement in twips; "WindowState" 0 normal, 2 maximized.
struct Placement {
    double left = 1000;
    double top = 1000;
    double width = 6500;
    double height = 6500;
    int windowState = 0;
    bool sizeStored = false;    // both "MainWidth" and "MainHeight" were in the settings
};
enum class WindowShow { Normal, Minimized, Maximized };

// Twips per pixel at the given dots per inch (15 at 96).
double twipsPerPixel(double dpi);

// The command line's arguments (after the program name) as one text; empty arguments give the
// login name of the user running the program.
QString userIdFrom(const QStringList& arguments);
QString systemUserName();

Placement readPlacement();

struct DatabasePaths {
    QString hestraDb;       // as in Hestra's setting, Windows style
    QString dataFolder;     // up to and including its last "\"; "\" when it has none
    QString ledgerDb;       // Tavrel's setting, or the data folder & "tavrel.mdb"
    QString workgroup;      // the data folder & "hestrasys.mdw"
    QString server;         // setting "Server"; when set, all three lie in its data set instead
    bool onServer() const { return !server.isEmpty(); }
    // Where the workgroup is: the server's data set, or the local form of the workgroup file.
    QString workgroupTarget() const;
};
DatabasePaths readPaths();

QString workgroupUser();    // "Admin" when the settings name none

// " userid <jones> - database <\hestrasys\tavrel.mdb> <\hestrasys\>"
QString captionSuffix(const QString& userId, const QString& ledgerPath, const QString& dataFolder);
// On a server: " userid <jones> - server <host=office dbname=tavrel>"
QString serverCaptionSuffix(const QString& userId, const QString& server);

// Asks the user for the workgroup account's password; nullopt when cancelled.
using PasswordPrompt = std::function<std::optional<QString>(const QString& user)>;
// Asks for a new password for the account (typed twice by the window); nullopt when cancelled.
using NewPasswordPrompt = std::function<std::optional<QString>(const QString& user)>;
// An account changing its own password types the old one with the new.
struct PasswordChange { QString oldPassword, newPassword; };

inline constexpr int MinPasswordLength = Workgroup::MinPasswordLength;
// Why a new password cannot be used; empty when it can.
QString newPasswordProblem(const QString& password, const QString& confirmation);

// A member of "Admins" without a password sets one before anything else, so the account of a new
// workgroup file is nobody's to take. True when the signed-in account may go on; false when the
// prompt was cancelled (the program then ends). A password the rules refuse raises 3031.
bool requireOwnPassword(Workgroup& signedIn, const NewPasswordPrompt& askNewPassword);

struct LoadResult {
    QString captionSuffix;
    bool databasesOpen = false;
    bool batchInvoicesEnabled = false;  // "&Batch Invoices" may be enabled (Control.BatchOn)
    bool endProgram = false;            // the Control table could not be opened
};

// The main window's load after its placement: user id, paths, sign-in (and the administrator's
// first password), both databases, the schema upgrade and the Control values. Failures are
// reported through the message routine; the program then runs without databases, or ends when
// endProgram is set (also when the first password was not set).
LoadResult load(const QStringList& arguments, const PasswordPrompt& askPassword,
                const NewPasswordPrompt& askNewPassword);

// The workgroup file opened and signed in as the user, asking for the password only when the
// account has one (Tavrel, Wardrel and Faultlens sign in the same way). 3029 when the password is
// wrong or the prompt was cancelled. On a server (a connection string for the file) the password
// is always asked, and the server checks it; keptPassword then receives it for opening the
// session's connections, and the caller wipes it once they are open.
Workgroup signInTo(const QString& workgroupFile, const QString& user, const PasswordPrompt& askPassword,
                   QString* keptPassword = nullptr);

// Signs in to the workgroup file (an administrator without a password setting one first) and
// opens the ledger (shared) and Hestra's database, whose tables the session's permissions then
// guard. False when no password was set; throws AppError; nothing stays open on either.
bool openDatabases(const DatabasePaths& paths, const QString& user, const PasswordPrompt& askPassword,
                   const NewPasswordPrompt& askNewPassword);

// Control's cash account, batch date and batch switch into the shared variables; read errors
// leave them as they were. True when batch invoices are on.
bool readControl();

// The session of the signed-in workgroup account, when the databases were opened.
const std::optional<Workgroup::Session>& session();

// Closing begins: report objects stop reopening their dialogs from now on, for good.
void queryUnload();
// Writes the placement (neither minimized nor maximized), the state (not minimized) and the ledger
// path, then closes both databases, also when a setting could not be written.
void unload(WindowShow show, const Placement& current);
void closeDatabases();

// The system-information program named in the settings, when it exists and can run.
QString systemInfoProgram();

}  // namespace Startup
