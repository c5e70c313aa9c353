#include "core/DatabaseCommands.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/MenuRegistry.h"
#include "core/Startup.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/DbMaintenance.h"
#include "platform/MessageHost.h"
#include "platform/Paths.h"
#include "platform/StatusLine.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

namespace TavrelGlobal {
// Holds the administrators' group name when the signed-in user belongs to it, and is empty
// otherwise. UserSecurity() works it out again after the security program has run.
QString gAdmins;
}

namespace DatabaseCommands {

using namespace TavrelGlobal;

namespace {

const QString kFilter = QStringLiteral("Databases (*.mdb);;All files (*)");
constexpr int kCriticalQuestion = Msg::YesNo | Msg::Critical;   // 20

QString canonical(const QString& path);

ProgramRunner g_runner;
std::function<void(bool)> g_busyHandler;
std::function<void(const QString&)> g_showWait;
std::function<void()> g_unloadWait;
bool g_securityRunning = false;

bool runProgram(const QString& program, const QStringList& arguments, const std::function<void()>& finished)
{
    return g_runner ? g_runner(program, arguments, finished) : startProgram(program, arguments, finished);
}

void setBusy(bool busy)
{
    g_securityRunning = busy;
    if (g_busyHandler) g_busyHandler(busy);
}

// Only members of "Admins" may replace or rebuild database files.
bool allowedToMaintain(const QString& title)
{
    if (Startup::readPaths().onServer()) {
        LogError::ErrMsgBox(QStringLiteral("The ledger is kept on a database server, which keeps its own copies and maintenance: "
                                           "ask its administrator for a backup (pg_dump) or a VACUUM instead. Nothing was changed."),
                            Msg::Information, title);
        return false;
    }
    if (gAdmins == Workgroup::AdminsGroup) return true;
    LogError::ErrMsgBox(QStringLiteral("Only members of the Admins group may copy, compact or repair a database."),
                        Msg::Exclamation, title);
    return false;
}

// The workgroup file and Hestra's database stay open while Tavrel runs: a copy must not land on them.
bool inUseByTavrel(const QString& file)
{
    const QString workgroup = gDataFolder.isEmpty() ? QString() : gDataFolder + DataFolder::WorkgroupName;
    for (const QString& used : {workgroup, gHestraDbPath})
        if (!used.isEmpty() && canonical(Paths::toLocal(used)) == canonical(file)) return true;
    return false;
}

// Shows the wait cursor for the length of a scope. The destructor also runs when an exception
// leaves the scope, so the cursor is back before a catch block shows its message.
class Hourglass {
public:
    // Override cursors belong to a GUI application, so under a plain QCoreApplication nothing is
    // set. m_set remembers this, because Qt stacks these cursors and each restore must match one
    // set.
    Hourglass() { if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); m_set = true; } }
    ~Hourglass() { if (m_set) QGuiApplication::restoreOverrideCursor(); }
private:
    bool m_set = false;
};

// Runs the long file work on a thread of its own under the please-wait window and the hourglass,
// while this thread goes on painting (input waits until the work is done). The work's error is
// raised here.
void whilePainting(const QString& caption, const std::function<void()>& work)
{
    const Hourglass wait;
    if (g_showWait) g_showWait(caption);
    // The file dialog that just closed leaves the window under it to be painted again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(20);
    }
    worker.join();
    if (g_unloadWait) g_unloadWait();
    if (failure) std::rethrow_exception(failure);
}

// A server's ledger blocks no file, and its password is not kept for opening it again.
void closeLedger()
{
    if (gLedgerDb && gLedgerDb->isServer()) return;
    if (gLedgerDb) gLedgerDb->close();
    gLedgerDb.reset();
}

void reopenLedger(const QString& title)
{
    if (gLedgerDb && gLedgerDb->isServer()) return;
    try {
        db::OpenOptions shared;
        shared.exclusive = false;
        gLedgerDb = db::Database::open(Paths::toLocal(gLedgerDbPath), shared);
    } catch (const AppError& e) {
        gLedgerDb.reset();
        LogError::ReportError(e, QString(), Msg::Critical, title);
    }
}

// An empty result means that the user cancelled. The existing flag chooses between the dialog for
// opening a file and the one for saving.
QString chooseFile(const QString& title, const QString& preset, bool existing)
{
    MessageHost& host = MessageHost::current();
    const QString local = preset.isEmpty() ? QString() : Paths::toLocal(preset);
    return existing ? host.openFileName(title, local, kFilter) : host.saveFileName(title, local, kFilter);
}

// The same file however it is written: through links, "..", or not yet existing.
QString canonical(const QString& path)
{
    // Qt gives an empty canonical path for a file that does not exist, so for a new file only its
    // folder is resolved. If /data/link points to /data/real, then /data/link/new.mdb becomes
    // /data/real/new.mdb. When the folder is missing too, the absolute path has to do.
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString beside(const QString& file, const QString& prefix)
{
    // Puts the prefix before the file name and keeps the folder: /data/books.mdb with "new_" gives
    // /data/new_books.mdb.
    const QFileInfo info(file);
    return info.absoluteDir().filePath(prefix + info.fileName());
}

// A file held on another workstation is told plainly; anything else as the engine reported it.
void reportFailure(const AppError& e, const QString& title)
{
    if (e.number() == JetError::LockedByUser)
        LogError::ErrMsgBox(e.description(), Msg::Critical, title);
    else
        LogError::ReportError(e, QString(), Msg::Critical, title);
}

}  // namespace

void setProgramRunner(ProgramRunner runner) { g_runner = std::move(runner); }
void setBusyHandler(std::function<void(bool)> handler) { g_busyHandler = std::move(handler); }
void setWaitWindow(std::function<void(const QString&)> show, std::function<void()> unload)
{
    g_showWait = std::move(show);
    g_unloadWait = std::move(unload);
}
bool securityRunning() { return g_securityRunning; }

bool startProgram(const QString& program, const QStringList& arguments, const std::function<void()>& finished)
{
    if (!finished) return QProcess::startDetached(program, arguments);
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QObject::connect(process, &QProcess::finished, process, [process, finished] {
        process->deleteLater();
        finished();
    });
    // Tavrel may close first: the administrator's work goes on undisturbed.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        process->disconnect();
        process->setParent(nullptr);
    });
    return true;
}

QString companionPath(const QString& name)
{
    // Looks in the folder of the running executable, so the result does not depend on the current
    // working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void CopyDatabase()
{
    const QString title = QStringLiteral("COPY DATABASE");
    const Proc proc("frmMain_mnudatadata_copy_Click");
    if (!allowedToMaintain(title)) return;
    if (LogError::ErrMsgBox(QStringLiteral("You are about to COPY a database.  Do you want to continue?"),
                            kCriticalQuestion, title) != Msg::Yes)
        return;
    closeLedger();
    for (;;) {
        const QString from = chooseFile(QStringLiteral("Copy FROM"), gLedgerDbPath, true);
        if (from.isEmpty()) break;
        const QString to = chooseFile(QStringLiteral("Copy TO"), QString(), false);
        if (to.isEmpty()) break;
        if (canonical(from) == canonical(to)) {
            if (MsgBox(QStringLiteral("FROM file cannot be the same as the TO file.  Do you want to try again?"),
                       Msg::YesNo, title) == Msg::Yes)
                continue;
            break;
        }
        if (inUseByTavrel(to)) {
            if (LogError::ErrMsgBox(QStringLiteral("The TO file is in use by Tavrel and cannot be replaced.  Do you want to try again?"),
                                    Msg::YesNo, title) == Msg::Yes)
                continue;
            break;
        }
        try {
            whilePainting(CopyingCaption, [&] { db::copyDatabase(from, to); });
            StatusLine::show(QStringLiteral("Database copied to ") + QDir::toNativeSeparators(canonical(to)));
        } catch (const AppError& e) {
            reportFailure(e, title);
        }
        break;
    }
    reopenLedger(title);
}

void CompactDatabase()
{
    const QString title = QStringLiteral("COMPACT DATABASE");
    const Proc proc("frmMain_mnudatadata_compact_Click");
    if (!allowedToMaintain(title)) return;
    if (LogError::ErrMsgBox(QStringLiteral("You are about to COMPACT a database.  Do you want to continue?"),
                            kCriticalQuestion, title) != Msg::Yes)
        return;
    closeLedger();
    const QString file = chooseFile(QStringLiteral("Compact Database"), gLedgerDbPath, true);
    if (!file.isEmpty()) {
        try {
            std::unique_ptr<db::Compaction> compaction;
            whilePainting(CompactingCaption,
                          [&] { compaction = std::make_unique<db::Compaction>(file, beside(file, QStringLiteral("new_"))); });
            const QString name = QFileInfo(file).fileName();
            if (LogError::ErrMsgBox(QStringLiteral("Database successfully Compacted.  Do you want to keep a copy of the old database?"),
                                    kCriticalQuestion, title) == Msg::Yes &&
                LogError::ErrMsgBox(QStringLiteral("Old Database will be renamed to: old_") + name +
                                        QStringLiteral(".  Pressing CANCEL will remove the old Database."),
                                    Msg::OKCancel | Msg::Critical, title) == Msg::OK)
                compaction->keepOriginalAs(beside(file, QStringLiteral("old_")));
            compaction->replaceOriginal();
        } catch (const AppError& e) {
            reportFailure(e, title);
        }
    }
    reopenLedger(title);
}

void RepairDatabase()
{
    const QString title = QStringLiteral("REPAIR DATABASE");
    const Proc proc("frmMain_mnudatadata_repair_Click");
    if (!allowedToMaintain(title)) return;
    if (LogError::ErrMsgBox(QStringLiteral("You are about to REPAIR a database.  Do you want to continue?  "
                                           "(If you answer 'Yes' be sure that you have a backup copy of the Database.)"),
                            kCriticalQuestion, title) != Msg::Yes)
        return;
    closeLedger();
    const QString file = chooseFile(QStringLiteral("Repair Database"), gLedgerDbPath, true);
    if (!file.isEmpty()) {
        try {
            db::RepairResult result;
            whilePainting(RepairingCaption, [&] { result = db::repairDatabase(file, beside(file, QStringLiteral("repair_"))); });
            if (result.repaired) {
                LogError::ErrMsgBox(QStringLiteral("Database successfully Repaired.  You should now verify that the database is accessible."),
                                    Msg::Critical, title);
            } else {
                QString text = QStringLiteral("The database could not be repaired and was left as it was: ") + result.failure;
                if (!result.problems.isEmpty())
                    text += QStringLiteral("  The check found: ") + result.problems.join(QStringLiteral("; "));
                LogError::ErrMsgBox(text, Msg::Critical, title);
            }
        } catch (const AppError& e) {
            reportFailure(e, title);
        }
    }
    reopenLedger(title);
}

namespace {

// The rest of User Security, once Wardrel has ended: the account's membership as the file
// holds it now, its rights on Hestra's database, and the ledger again.
void userSecurityDone()
{
    const QString title = QStringLiteral("frmMain_mnudatadata_security_Click");
    const Proc proc("frmMain_mnudatadata_security_Click");
    // The account that signed in, not the name on the command line.
    gAdmins.clear();
    const std::optional<Workgroup::Session>& session = Startup::session();
    if (session) {
        try {
            const Startup::DatabasePaths paths = Startup::readPaths();
            const Workgroup wg = paths.onServer() ? Workgroup::openOver(gHestraDb, *session) : Workgroup::open(paths.workgroupTarget());
            if (wg.isMember(session->user(), Workgroup::AdminsGroup)) gAdmins = Workgroup::AdminsGroup;
            // Rights changed meanwhile apply to Hestra's database from now on.
            if (gHestraDb && gHestraDb->isOpen()) wg.enforce(*gHestraDb, *session);
        } catch (const AppError& e) {
            LogError::ReportError(e, QString(), Msg::Critical, title);
        }
    }
    reopenLedger(title);
    setBusy(false);
}

}  // namespace

void UserSecurity()
{
    const QString title = QStringLiteral("frmMain_mnudatadata_security_Click");
    const Proc proc("frmMain_mnudatadata_security_Click");
    if (g_securityRunning) return;
    const QString program = companionPath(SecurityProgram);
    closeLedger();
    setBusy(true);
    if (!runProgram(program, {}, userSecurityDone)) {
        LogError::ErrMsgBox(QStringLiteral("The security administrator could not be started: ") + program,
                            Msg::Exclamation, title);
        userSecurityDone();
    }
}

void ViewErrorLog()
{
    const Proc proc("frmMain_mnudatadata_error_Click");
    const QString program = companionPath(ErrorLogProgram);
    QStringList arguments;
    if (const std::optional<Workgroup::Session>& session = Startup::session())
        arguments << ErrorLogAccountOption + session->user();
    if (!runProgram(program, arguments, {}))
        LogError::ErrMsgBox(QStringLiteral("The error-log viewer could not be started: ") + program,
                            Msg::Exclamation, QStringLiteral("View Error Log"));
}

// Until this has run, the menu entries are not tied to these functions. The names must match those
// of the menu exactly, since they are plain strings that the compiler cannot check.
void install()
{
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_copy"), CopyDatabase);
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_compact"), CompactDatabase);
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_repair"), RepairDatabase);
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_security"), UserSecurity);
    MenuRegistry::registerAction(QStringLiteral("mnudatadata_error"), ViewErrorLog);
}

}  // namespace DatabaseCommands
