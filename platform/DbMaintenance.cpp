#include "platform/DbMaintenance.h"
#include "platform/Error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <cstdio>
#include <unistd.h>

namespace db {

namespace {

AppError engineError(sqlite3* handle, const QString& path)
{
    const QString why = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    return AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot use the file '%1' (%2).").arg(path, why));
}

// A raw connection of its own, closed on every way out.
class Connection {
public:
    Connection(const QString& path, int flags) : m_path(path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr) != SQLITE_OK) {
            const AppError e = engineError(m_handle, path);
            sqlite3_close(m_handle);
            throw e;
        }
        sqlite3_busy_timeout(m_handle, 2000);
    }
    ~Connection() { if (m_handle) sqlite3_close(m_handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return m_handle; }
    sqlite3* release() { sqlite3* h = m_handle; m_handle = nullptr; return h; }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw engineError(m_handle, m_path);
    }
    QStringList rows(const char* sql);

private:
    QString m_path;
    sqlite3* m_handle = nullptr;
};

QStringList rowsOf(sqlite3* handle, const QString& path, const char* sql)
{
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) throw engineError(handle, path);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw engineError(handle, path);
    return out;
}

QStringList Connection::rows(const char* sql) { return rowsOf(m_handle, m_path, sql); }

void requireDatabaseFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw AppError(JetError::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
}

void requireFree(const QString& path)
{
    if (QFileInfo::exists(path)) throw AppError(3204, QStringLiteral("Database '%1' already exists.").arg(path));
}

QStringList problemsOf(sqlite3* handle, const QString& path)
{
    QStringList found;
    try {
        found = rowsOf(handle, path, "PRAGMA integrity_check");
    } catch (const AppError& e) {
        return {e.description()};
    }
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return found;
}

// The whole database as the source connection sees it, into a new file.
void backupInto(sqlite3* source, const QString& sourcePath, const QString& target)
{
    Connection out(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* b = sqlite3_backup_init(out.handle(), "main", source, "main");
    if (!b) throw engineError(out.handle(), target);
    int rc;
    while ((rc = sqlite3_backup_step(b, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        if (rc != SQLITE_OK) sqlite3_sleep(20);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw engineError(source, sourcePath);
    // A copy keeps no write-ahead log of its own beside it until it is opened shared again.
    out.exec("PRAGMA journal_mode = DELETE");
}

void atomicRename(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw AppError(JetError::CannotOpen, QStringLiteral("'%1' could not be renamed to '%2'.").arg(from, to));
}

AppError openElsewhere(const QString& path)
{
    return AppError(JetError::LockedByUser,
                    QStringLiteral("The database '%1' is open on another workstation; close Tavrel there and try again.")
                        .arg(QDir::toNativeSeparators(path)));
}

// Another connection holds a lock we need. In the write-ahead log every open connection keeps a
// shared lock on the file for as long as it is open, idle or not, so this also finds one that
// merely has the file open.
bool lockedByAnother(sqlite3* handle)
{
    const int primary = sqlite3_extended_errcode(handle) & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Holds the file against every other connection until it is closed: out of the write-ahead log
// and in exclusive locking mode, the lock an exclusive transaction takes is kept after it ends,
// so the whole file can be read (VACUUM INTO) through this connection alone, and replaced
// without anyone left writing to the file that loses its name.
sqlite3* openAlone(const QString& path)
{
    requireDatabaseFile(path);
    Connection c(path, SQLITE_OPEN_READWRITE);
    QStringList mode;
    try {
        mode = c.rows("PRAGMA journal_mode = DELETE");
    } catch (const AppError&) {
        if (lockedByAnother(c.handle())) throw openElsewhere(path);
        throw;
    }
    if (mode != QStringList{QStringLiteral("delete")}) throw openElsewhere(path);
    if (sqlite3_exec(c.handle(), "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (lockedByAnother(c.handle())) throw openElsewhere(path);
        throw engineError(c.handle(), path);
    }
    return c.release();
}

void vacuumInto(sqlite3* source, const QString& sourcePath, const QString& target)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &stmt, nullptr) != SQLITE_OK) throw engineError(source, sourcePath);
    const QByteArray name = QFile::encodeName(target);
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        const AppError e = engineError(source, sourcePath);
        QFile::remove(target);
        throw e;
    }
}

// The rebuilt file, checked; removed again when it fails.
void verify(const QString& path)
{
    Connection c(path, SQLITE_OPEN_READONLY);
    const QStringList problems = problemsOf(c.handle(), path);
    if (!problems.isEmpty()) {
        QFile::remove(path);
        throw AppError(JetError::CannotOpen, QStringLiteral("The rebuilt file '%1' failed its check: %2")
                                                 .arg(path, problems.join(QStringLiteral("; "))));
    }
}

void closeHeld(sqlite3*& handle)
{
    if (!handle) return;
    sqlite3_close(handle);
    handle = nullptr;
}

// A file about to be replaced, held alone until the replacement has its name. A file that is
// no database cannot be open anywhere as one and is not held.
struct HeldTarget {
    explicit HeldTarget(const QString& path)
    {
        if (!QFileInfo(path).isFile()) return;
        try {
            handle = openAlone(path);
        } catch (const AppError& e) {
            if (e.number() == JetError::LockedByUser) throw;
        }
    }
    ~HeldTarget() { closeHeld(handle); }
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;
    sqlite3* handle = nullptr;
};

}  // namespace

QStringList integrityProblems(const QString& path)
{
    requireDatabaseFile(path);
    Connection c(path, SQLITE_OPEN_READONLY);
    return problemsOf(c.handle(), path);
}

void copyDatabase(const QString& from, const QString& to)
{
    requireDatabaseFile(from);
    const HeldTarget target(to);
    const QString temp = QFileInfo(to).absoluteDir().filePath(QStringLiteral(".%1.copying").arg(QFileInfo(to).fileName()));
    QFile::remove(temp);
    try {
        Connection source(from, SQLITE_OPEN_READONLY);
        backupInto(source.handle(), from, temp);
        Connection check(temp, SQLITE_OPEN_READONLY);
        const QStringList problems = problemsOf(check.handle(), temp);
        if (!problems.isEmpty())
            throw AppError(JetError::CannotOpen, QStringLiteral("The copy of '%1' failed its check: %2")
                                                     .arg(from, problems.join(QStringLiteral("; "))));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    QFile::remove(to + QStringLiteral("-wal"));
    QFile::remove(to + QStringLiteral("-shm"));
    atomicRename(temp, to);
}

Compaction::Compaction(const QString& file, const QString& newFile) : m_file(file), m_newFile(newFile)
{
    requireFree(newFile);
    m_source = openAlone(file);
    try {
        vacuumInto(m_source, file, newFile);
        verify(newFile);
    } catch (...) {
        QFile::remove(newFile);
        closeHeld(m_source);
        throw;
    }
}

Compaction::~Compaction() { closeHeld(m_source); }

void Compaction::keepOriginalAs(const QString& oldFile)
{
    requireFree(oldFile);
    // A second name for the original: it never leaves its own name before the replacement.
    if (::link(QFile::encodeName(m_file).constData(), QFile::encodeName(oldFile).constData()) != 0 &&
        !QFile::copy(m_file, oldFile))
        throw AppError(JetError::CannotOpen, QStringLiteral("'%1' could not be kept as '%2'.").arg(m_file, oldFile));
}

void Compaction::replaceOriginal()
{
    atomicRename(m_newFile, m_file);
    closeHeld(m_source);
}

RepairResult repairDatabase(const QString& file, const QString& workFile)
{
    RepairResult result;
    sqlite3* held = nullptr;
    try {
        held = openAlone(file);
    } catch (const AppError& e) {
        if (e.number() == JetError::LockedByUser) throw;
        result.failure = e.description();   // too damaged to be opened at all
        return result;
    }
    // With the file held alone no other repair of it can be running: a work file is what a
    // repair that was killed left behind.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString leftover = workFile + QLatin1String(suffix);
        if (QFileInfo::exists(leftover) && !QFile::remove(leftover)) {
            closeHeld(held);
            requireFree(leftover);
        }
    }
    result.problems = problemsOf(held, file);
    try {
        vacuumInto(held, file, workFile);
        verify(workFile);
        atomicRename(workFile, file);
        result.repaired = true;
    } catch (const AppError& e) {
        QFile::remove(workFile);
        result.failure = e.description();
    }
    closeHeld(held);
    return result;
}

}  // namespace db
