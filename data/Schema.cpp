/*
 * Turns SQL scripts embedded in the program into new database files and fills a data folder with
 * them. Each script is read as a resource and handed whole to the database layer, while the folder
 * setup wraps each creation so that a file already present is kept and a failed one is cleared
 * away. Hestra's stored setting steers which database file is meant, so paths pass between its
 * backslash form and the local form on the way in and out. The setup writes that setting last,
 * once the files it relies on exist.
 */
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#if __has_include("platform/Paths.h")
#include "platform/Paths.h"
#define TAVREL_HAVE_PATHS 1
#endif
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

// The scripts live in a static library; without this call the linker may drop them.
static void initDataResources() { Q_INIT_RESOURCE(data); }

namespace DataFolder {
namespace {

QString resourceText(const QString& name)
{
    // The static's initialiser registers the resources once, before the first lookup; the comma
    // expression merely yields a value to store.
    static const bool initialised = (initDataResources(), true);
    Q_UNUSED(initialised);
    QFile f(QStringLiteral(":/data/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(JetError::FileNotFound, QStringLiteral("The script '%1' is missing from the program.").arg(name));
    return QString::fromUtf8(f.readAll());
}

QString homeFolder() { return QDir::cleanPath(QDir::homePath()); }

bool sameFolder(const QString& a, const QString& b)
{
    // Compares text after making both paths absolute and clean, so it also works for files and for
    // paths that do not exist yet; symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Removes what a failed creation left behind; only called for a file this setup started.
void removeLeftovers(const QString& path)
{
    // The empty suffix stands for the database itself, the others for SQLite's side files, which
    // must not linger beside a later database of the same name.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// One file of the folder: created when missing, left alone when present.
void ensureFile(SetupReport& report, const QString& what, const QString& path,
                const std::function<void(const QString&)>& create)
{
    if (QFileInfo::exists(path)) {
        report.lines << QStringLiteral("Kept existing %1 %2").arg(what, path);
        return;
    }
    try {
        create(path);
    } catch (const AppError& e) {
        // This test must come before the clean-up below, which would otherwise delete a file that
        // another process created after the check above.
        if (e.number() == JetError::DatabaseExists) {   // appeared meanwhile: someone else made it
            report.lines << QStringLiteral("Kept existing %1 %2").arg(what, path);
            return;
        }
        removeLeftovers(path);
        throw AppError(e.number(), QStringLiteral("Could not create %1 %2: %3").arg(what, path, e.description()));
    }
    report.lines << QStringLiteral("Created %1 %2").arg(what, path);
}

// Rights can be granted only after the file is made, opened and signed in to. An AppError from any
// of these steps reaches ensureFile, which deletes the half-made file, so a later run does not
// keep a workgroup without its default rights.
void createWorkgroupFile(const QString& path)
{
    Workgroup::createFile(path);
    Workgroup wg = Workgroup::open(path);
    wg.signIn(Workgroup::AdminUser, QString());
    grantDefaultRights(wg);
}

}  // namespace

// Every user writes the error log and the viewer reads it, so "Users" may read and add its rows
// (clearing it stays with "Admins"); a table without rights grants nothing.
void grantDefaultRights(Workgroup& admin)
{
    admin.setPermissions(QStringLiteral("Error Log"), Workgroup::UsersGroup, Workgroup::ReadData | Workgroup::InsertData);
}

QString ledgerSql() { return resourceText(QStringLiteral("ledger.sql")); }
QString ledgerChartSql() { return resourceText(QStringLiteral("ledger_chart.sql")); }
QString hestraSql() { return resourceText(QStringLiteral("hestra.sql")); }

std::shared_ptr<db::Database> createLedgerDb(const QString& path, Chart chart)
{
    QString script = ledgerSql();
    // The line break keeps the last line of the first script from running into the chart script.
    if (chart == Chart::BaseCategories) script += QLatin1Char('\n') + ledgerChartSql();
    return db::Database::create(path, script);
}

std::shared_ptr<db::Database> createHestraDb(const QString& path)
{
    return db::Database::create(path, hestraSql());
}

QString localPath(const QString& settingPath)
{
#ifdef TAVREL_HAVE_PATHS
    return Paths::toLocal(settingPath);
#else
    QString p = settingPath;
    // The leading backslash becomes the separator after the home folder: with home "/home/u",
    // "\data\hestra.mdb" gives "/home/u/data/hestra.mdb".
    if (p.startsWith(QLatin1Char('\\'))) return QDir::cleanPath(homeFolder() + p.replace(QLatin1Char('\\'), QLatin1Char('/')));
    return QDir::cleanPath(p.replace(QLatin1Char('\\'), QLatin1Char('/')));
#endif
}

QString settingPath(const QString& localPath)
{
    const QString path = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    const QString home = homeFolder();
    // The added slash keeps "/home/u2" from counting as below "/home/u"; the home folder itself
    // does not match either and is returned unchanged.
    if (path.startsWith(home + QLatin1Char('/'))) {
        // Cutting at the length of home leaves the slash in front, which turns into the leading
        // backslash that localPath looks for.
        QString rest = path.mid(home.size());
        return rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    return path;
}

QString defaultFolder()
{
    QString setting = Settings::GetSetting(HestraApp, HestraSection, HestraKey).trimmed();
    if (setting.isEmpty()) setting = HestraDefaultDb;
    return QFileInfo(localPath(setting)).absolutePath();
}

QString hestraDbIn(const QString& folder)
{
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    const QString setting = Settings::GetSetting(HestraApp, HestraSection, HestraKey).trimmed();
    const QString settingLocal = setting.isEmpty() ? QString() : localPath(setting);
    // Only the folder has to match, so the setting may name a differently called file:
    // "\data\old.mdb" is chosen for "/home/u/data".
    if (!settingLocal.isEmpty() && sameFolder(QFileInfo(settingLocal).absolutePath(), dir))
        return QDir::cleanPath(QFileInfo(settingLocal).absoluteFilePath());
    return QDir(dir).filePath(HestraDbName);
}

SetupReport setupDataFolder(const QString& folder)
{
    SetupReport report;
    try {
        const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
        if (!QFileInfo(dir).isDir()) {
            // Something that exists here but is not a folder, such as a plain file, stops the
            // setup; otherwise mkpath also makes missing parents.
            if (QFileInfo::exists(dir) || !QDir().mkpath(dir))
                throw AppError(FileError::PathFileAccess, QStringLiteral("Could not create the folder %1.").arg(dir));
            report.lines << QStringLiteral("Created folder %1").arg(dir);
        }

        const QString setting = Settings::GetSetting(HestraApp, HestraSection, HestraKey).trimmed();
        report.hestraDbPath = hestraDbIn(dir);
        // hestraDbIn returns the setting's own file when that lies in this folder, so comparing
        // the two full paths tells whether the setting points here.
        const bool settingHere = !setting.isEmpty() && sameFolder(report.hestraDbPath, localPath(setting));
        report.workgroupPath = QDir(dir).filePath(WorkgroupName);
        report.ledgerDbPath = QDir(dir).filePath(LedgerDbName);

        ensureFile(report, QStringLiteral("Hestra's database"), report.hestraDbPath,
                   [](const QString& p) { createHestraDb(p); });
        ensureFile(report, QStringLiteral("workgroup file"), report.workgroupPath,
                   [](const QString& p) { createWorkgroupFile(p); });
        ensureFile(report, QStringLiteral("ledger database"), report.ledgerDbPath,
                   [](const QString& p) { createLedgerDb(p, Chart::BaseCategories); });

        // Reached only when all three files are present, so a failed creation leaves the setting
        // unwritten.
        if (setting.isEmpty()) {
            const QString value = settingPath(report.hestraDbPath);
            Settings::SaveSetting(HestraApp, HestraSection, HestraKey, value);
            report.lines << QStringLiteral("Set Hestra's setting %1 to %2").arg(HestraKey, value);
        } else if (settingHere) {
            report.lines << QStringLiteral("Kept Hestra's setting %1 = %2").arg(HestraKey, setting);
        } else {
            report.lines << QStringLiteral("Kept Hestra's setting %1 = %2, which points to another folder")
                                .arg(HestraKey, setting);
        }
    } catch (const AppError& e) {
        // The lines gathered before the failure stay in the report, and files already created stay
        // on disk; the next run finds and keeps them.
        report.ok = false;
        report.error = e.description();
    }
    return report;
}

}  // namespace DataFolder
