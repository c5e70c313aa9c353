/*
 * Takes the program from its command line and settings to two open databases with a signed-in
 * account, and back again at closing. load finds the paths, lets openDatabases sign in and open
 * both databases, checks the schema version and only then reads the Control values. The database
 * handles, the session and gAdmins belong together: openDatabases fills the handles and the
 * session, load sets gAdmins, and closeDatabases empties them all. A failed open or version check
 * also goes through closeDatabases, so no half-opened pair is left behind.
 */
#include "core/Startup.h"
#include "core/LedgerDb.h"
#include "core/ControlTable.h"
#include "core/DatabaseCommands.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include <QFileInfo>
#include <QScopeGuard>
#include <pwd.h>
#include <unistd.h>

namespace TavrelGlobal {
qint16 gMainTop = 0;
qint16 gMainLeft = 0;
}

namespace Startup {

using namespace TavrelGlobal;

namespace {

// Filled as the last step of openDatabases and emptied by closeDatabases, so it has a value only
// after both opens succeeded.
std::optional<Workgroup::Session> g_session;

double settingNumber(const QString& key, double fallback, bool* found = nullptr)
{
    bool ok = false;
    const double v = Settings::GetSetting(AppTitle, SettingsSection, key).trimmed().toDouble(&ok);
    if (found) *found = ok;
    return ok ? v : fallback;
}

QString numberText(double v) { return QString::number(v, 'g', 10); }

}  // namespace

// At 144 dots per inch this gives 10. A resolution of 0 or below falls back to 15 instead of being
// divided by.
double twipsPerPixel(double dpi) { return dpi > 0 ? 1440.0 / dpi : 15.0; }

QString systemUserName()
{
    // getpwuid returns storage that a later call may overwrite, so the name is copied at once. The
    // environment is asked only when the account database gives no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(var);
        if (!name.isEmpty()) return name;
    }
    return QString();
}

QString userIdFrom(const QStringList& arguments)
{
    const QString whole = arguments.join(QLatin1Char(' '));
    return whole.isEmpty() ? systemUserName() : whole;
}

Placement readPlacement()
{
    Placement p;
    p.left = settingNumber(QStringLiteral("MainLeft"), p.left);
    p.top = settingNumber(QStringLiteral("MainTop"), p.top);
    bool widthFound = false, heightFound = false;
    p.width = settingNumber(QStringLiteral("MainWidth"), p.width, &widthFound);
    p.height = settingNumber(QStringLiteral("MainHeight"), p.height, &heightFound);
    p.sizeStored = widthFound && heightFound;
    p.windowState = int(settingNumber(QStringLiteral("WindowState"), p.windowState));
    return p;
}

DatabasePaths readPaths()
{
    DatabasePaths paths;
    paths.hestraDb = Settings::GetSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey,
                                          DataFolder::HestraDefaultDb);
    // The Hestra path is read first because the folder cut from it places the workgroup file and,
    // until a ledger path is stored, the ledger. unload stores that path, so later starts read it
    // from the setting.
    paths.dataFolder = DorvGlobal::GetPath(paths.hestraDb);
    paths.ledgerDb = Settings::GetSetting(AppTitle, SettingsSection, QStringLiteral("DefaultDataBase"),
                                          paths.dataFolder + DataFolder::LedgerDbName);
    paths.workgroup = paths.dataFolder + DataFolder::WorkgroupName;
    paths.server = Settings::GetSetting(AppTitle, SettingsSection, ServerKey).trimmed();
    return paths;
}

QString DatabasePaths::workgroupTarget() const { return onServer() ? server : Paths::toLocal(workgroup); }

QString workgroupUser()
{
    const QString user = Settings::GetSetting(AppTitle, WorkgroupSection, WorkgroupUserKey).trimmed();
    return user.isEmpty() ? Workgroup::AdminUser : user;
}

QString captionSuffix(const QString& userId, const QString& ledgerPath, const QString& dataFolder)
{
    return QStringLiteral(" userid <%1> - database <%2> <%3>").arg(userId, ledgerPath, dataFolder);
}

QString serverCaptionSuffix(const QString& userId, const QString& server)
{
    return QStringLiteral(" userid <%1> - server <%2>").arg(userId, server);
}

Workgroup signInTo(const QString& workgroupFile, const QString& user, const PasswordPrompt& askPassword,
                   QString* keptPassword)
{
    if (db::isServerConnection(workgroupFile)) {
        // Nobody reads a server's workgroup before signing in, so whether the account has a
        // password cannot be asked first: the server checks it.
        std::optional<QString> typed = askPassword ? askPassword(user) : std::nullopt;
        // A missing prompt counts as a cancelled one.
        if (!typed) throw AppError(JetError::NotLoggedIn, QStringLiteral("The sign-in was cancelled."));
        try {
            Workgroup wg = Workgroup::openAs(workgroupFile, user, *typed);
            // QString copies on write, so blanking typed afterwards leaves the caller's copy
            // readable for opening the connections.
            if (keptPassword) *keptPassword = *typed;
            typed->fill(QLatin1Char(' '));
            return wg;
        } catch (...) {
            typed->fill(QLatin1Char(' '));
            throw;
        }
    }
    Workgroup wg = Workgroup::open(workgroupFile);
    QString password;
    // An unknown user asks for nothing: signIn refuses it as a wrong name.
    if (wg.hasUser(user) && wg.hasPassword(user)) {
        std::optional<QString> typed = askPassword ? askPassword(user) : std::nullopt;
        if (!typed) throw AppError(JetError::NotLoggedIn, QStringLiteral("The sign-in was cancelled."));
        password = std::move(*typed);
    }
    wg.signIn(user, password);
    password.fill(QLatin1Char(' '));
    return wg;
}

QString newPasswordProblem(const QString& password, const QString& confirmation)
{
    // Length is judged first: a short password that also differs from its confirmation gets the
    // length message.
    if (password.size() < MinPasswordLength)
        return QStringLiteral("The password must have at least %1 characters.").arg(MinPasswordLength);
    if (password != confirmation) return QStringLiteral("The two passwords do not agree.");
    return QString();
}

bool requireOwnPassword(Workgroup& signedIn, const NewPasswordPrompt& askNewPassword)
{
    const Workgroup::Session& session = *signedIn.session();
    if (!signedIn.isMember(session.user(), Workgroup::AdminsGroup) || signedIn.hasPassword(session.user()))
        return true;
    std::optional<QString> typed = askNewPassword ? askNewPassword(session.user()) : std::nullopt;
    if (!typed) return false;
    // The prompt hands back a single text, so it is passed as its own confirmation and only the
    // length rule can refuse it.
    const QString problem = newPasswordProblem(*typed, *typed);
    if (!problem.isEmpty()) {
        typed->fill(QLatin1Char(' '));
        throw AppError(JetError::InvalidPassword, problem);
    }
    signedIn.setPassword(session.user(), QString(), *typed);
    typed->fill(QLatin1Char(' '));
    return true;
}

bool openDatabases(const DatabasePaths& paths, const QString& user, const PasswordPrompt& askPassword,
                   const NewPasswordPrompt& askNewPassword)
{
    closeDatabases();
    const QString workgroupFile = paths.workgroupTarget();
    QString password;   // on a server, until the session's two connections are open
    // Set up before signInTo, so the password is blanked on every way out: success, a first
    // password not set, or an exception.
    const auto forget = qScopeGuard([&password] { password.fill(QLatin1Char(' ')); });
    Workgroup signedIn = signInTo(workgroupFile, user, askPassword, paths.onServer() ? &password : nullptr);
    if (!requireOwnPassword(signedIn, askNewPassword)) return false;
    Workgroup::Session session = *signedIn.session();

    try {
        if (paths.onServer()) {
            // Both as the signed-in account: the server enforces Hestra's table rights itself.
            db::OpenOptions shared = signedIn.serverOptions(Workgroup::LedgerSchema, password);
            db::OpenOptions hestra = signedIn.serverOptions(Workgroup::HestraSchema, password);
            // The options carry the password too; this guard blanks it there when the block ends,
            // also when an open throws.
            const auto forgetCopies = qScopeGuard([&] {
                shared.password.fill(QLatin1Char(' '));
                hestra.password.fill(QLatin1Char(' '));
            });
            shared.exclusive = false;
            gLedgerDb = db::Database::open(paths.server, shared);
            gHestraDb = db::Database::open(paths.server, hestra);
        } else {
            db::OpenOptions shared;
            shared.exclusive = false;
            gLedgerDb = db::Database::open(Paths::toLocal(paths.ledgerDb), shared);
            gHestraDb = db::Database::open(Paths::toLocal(paths.hestraDb));
            // With files there is no server to check table rights, so the session's permissions
            // are laid on the open Hestra database here.
            Workgroup::open(workgroupFile).enforce(*gHestraDb, session);
        }
    } catch (...) {
        // The ledger may already be open when Hestra's database fails, so both are closed before
        // the error goes on.
        closeDatabases();
        throw;
    }
    g_session = std::move(session);
    return true;
}

bool readControl()
{
    if (!hasLedgerDb()) return false;
    try {
        // All values are read before the first is assigned, so a read error changes none of the
        // variables.
        const ControlTable::StartupValues v = ControlTable::readForStartup(ledgerDb());
        gGLCashAccount = v.cashAccount;
        gBatchDate = v.batchDate;
        // An empty date counts as checked, as a failed comparison did.
        gBatchChecked = !gBatchDate.isValid() || gBatchDate >= Clock::today();
        // Only raised here: a switch that is off leaves gBatchOn alone and shows in the return
        // value.
        if (v.batchOn) gBatchOn = true;
        return v.batchOn;
    } catch (const AppError&) {
        return false;   // the variables keep their values
    }
}

LoadResult load(const QStringList& arguments, const PasswordPrompt& askPassword,
                const NewPasswordPrompt& askNewPassword)
{
    const Proc proc("frmMain_MDIForm_Load");
    LoadResult result;
    gBalanceWindowCount = 0;
    gUserID = userIdFrom(arguments);

    const DatabasePaths paths = readPaths();
    gHestraDbPath = paths.hestraDb;
    gDataFolder = paths.dataFolder;
    gLedgerDbPath = paths.ledgerDb;
    result.captionSuffix = paths.onServer() ? serverCaptionSuffix(gUserID, paths.server)
                                            : captionSuffix(gUserID, gLedgerDbPath, gDataFolder);

    gAdmins.clear();
    try {
        if (!openDatabases(paths, workgroupUser(), askPassword, askNewPassword)) {
            result.endProgram = true;
            return result;
        }
    } catch (const AppError& e) {
        // databasesOpen and endProgram both stay false, which lets the program run on without
        // databases.
        LogError::ReportError(e, e.description(), Msg::Critical, LogError::currentProc());
        return result;
    }

    switch (VersionCheck()) {
    case VersionCheckResult::Current:
    case VersionCheckResult::Upgraded:
        break;
    case VersionCheckResult::Failed:
        // The upgrade rolled back and was reported: no window may work on the old layout.
        closeDatabases();
        return result;
    case VersionCheckResult::ControlTableError:
        closeDatabases();
        result.endProgram = true;
        return result;
    }

    // Must come after openDatabases, whose opening call to closeDatabases empties gAdmins.
    if (g_session->isAdmin()) gAdmins = Workgroup::AdminsGroup;
    result.databasesOpen = true;
    result.batchInvoicesEnabled = readControl();
    return result;
}

const std::optional<Workgroup::Session>& session() { return g_session; }

void queryUnload()
{
    gReportStop = true;
    // Releasing a report's clsReport clears gReportStop, so that flag alone may not last until the
    // program ends; gQuitting is the lasting one.
    gQuitting = true;
}

void unload(WindowShow show, const Placement& current)
{
    const Proc proc("frmMain_MDIForm_Unload");
    try {
        // A maximized or minimized window leaves the earlier stored placement in force, so the
        // last normal size is not lost. A minimized one leaves the stored state as well.
        if (show == WindowShow::Normal) {
            Settings::SaveSetting(AppTitle, SettingsSection, QStringLiteral("MainLeft"), numberText(current.left));
            Settings::SaveSetting(AppTitle, SettingsSection, QStringLiteral("MainTop"), numberText(current.top));
            Settings::SaveSetting(AppTitle, SettingsSection, QStringLiteral("MainWidth"), numberText(current.width));
            Settings::SaveSetting(AppTitle, SettingsSection, QStringLiteral("MainHeight"), numberText(current.height));
        }
        if (show != WindowShow::Minimized)
            Settings::SaveSetting(AppTitle, SettingsSection, QStringLiteral("WindowState"),
                                  QString::number(show == WindowShow::Maximized ? 2 : 0));
        Settings::SaveSetting(AppTitle, SettingsSection, QStringLiteral("DefaultDataBase"), gLedgerDbPath);
    } catch (const AppError& e) {
        // The empty text leaves the error's details as the whole message; without the Critical
        // flag no error-log row is written.
        LogError::ReportError(e, QString(), Msg::OKOnly, QStringLiteral("TAVREL Shutdown"));
    }
    // A setting that could not be written must not leave the databases open.
    closeDatabases();
}

void closeDatabases()
{
    // Each handle is tested, so this also serves after a half-finished open or on a second call.
    // Once gHestraDb is empty, WriteErrorLog writes no row.
    if (gHestraDb) gHestraDb->close();
    gHestraDb.reset();
    if (gLedgerDb) gLedgerDb->close();
    gLedgerDb.reset();
    g_session.reset();
    gAdmins.clear();
}

QString systemInfoProgram()
{
    const QString named = Settings::GetSetting(AppTitle, SettingsSection, SysInfoKey).trimmed();
    if (named.isEmpty()) return QString();
    const QFileInfo program(Paths::toLocal(named));
    // A folder can be executable as well, so isFile is tested too.
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

}  // namespace Startup
