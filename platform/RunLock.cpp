/*
 * Takes the lock in one of two ways behind the same interface: flock on a file, or a PostgreSQL
 * advisory lock on a session opened for it. Either way tryLock clears the last answer, tries once
 * without waiting, and leaves the holder's identity in m_holder when refused or a text in m_error
 * when it fails. Ownership is the open descriptor or the open session, which the destructor
 * closes, so the object must live as long as the run. The recorded identity only informs; whether
 * the lock is granted never depends on it.
 */
#include "platform/RunLock.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/DbServer.h"
#include "platform/Error.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray describe(const RunLock::Holder& h)
{
    // User and time go in through one arg call, so a user name containing "%4" stays as it is and
    // is not replaced by the time.
    return QStringLiteral("workstation=%1\nprocess=%2\nuser=%3\nsince=%4\n")
        .arg(h.workstation)
        .arg(h.process)
        .arg(h.user, h.since.toString(Qt::ISODate))
        .toUtf8();
}

// Reads back what describe wrote. Only the first '=' divides a line, so "user=a=b" gives the user
// "a=b"; lines without one and unknown keys are passed over.
std::optional<RunLock::Holder> parse(const QByteArray& text)
{
    RunLock::Holder h;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "workstation") h.workstation = value;
        else if (key == "process") h.process = value.toLongLong();
        else if (key == "user") h.user = value;
        else if (key == "since") h.since = QDateTime::fromString(value, Qt::ISODate);
    }
    // An emptied file, or one whose holder has locked it but not yet written, ends here: the
    // caller then reports Held without a name.
    if (h.workstation.isEmpty()) return std::nullopt;
    return h;
}

class FileRunLock final : public RunLock {
public:
    FileRunLock(QString path, QString user) : m_path(std::move(path)), m_user(std::move(user)) {}
    ~FileRunLock() override
    {
        // m_fd is set only once the lock is held, so an object that was refused never empties the
        // file of the run that has it.
        if (m_fd < 0) return;
        // Emptied, not removed: a run that opened the file meanwhile must lock the same file.
        // Should emptying fail, the text left names a run that is gone and holds nothing.
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
        ::close(m_fd);
    }

    Outcome tryLock() override
    {
        // Opening the file again would give a second, independent descriptor, and flock would
        // refuse it because of this object's own lock.
        if (m_fd >= 0) return Outcome::Taken;
        m_holder.reset();
        m_error.clear();
        if (!clearFolder()) return Outcome::Failed;
        const QByteArray name = QFile::encodeName(m_path);
        // There is no O_TRUNC, because the text may belong to a run that still holds the lock.
        // O_CLOEXEC keeps the descriptor out of programs started by this one; a child that
        // inherited it would keep the lock alive after the run ended.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = QStringLiteral("The lock file \"%1\" cannot be opened: %2")
                          .arg(QDir::toNativeSeparators(m_path), QString::fromLocal8Bit(std::strerror(errno)));
            return Outcome::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved at once, since the close below may change errno.
            const int err = errno;
            if (err == EWOULDBLOCK) {
                m_holder = parse(readAll(fd));
                ::close(fd);
                return Outcome::Held;
            }
            ::close(fd);
            m_error = QStringLiteral("The lock file \"%1\" cannot be locked: %2")
                          .arg(QDir::toNativeSeparators(m_path), QString::fromLocal8Bit(std::strerror(err)));
            return Outcome::Failed;
        }
        Holder me;
        me.workstation = QSysInfo::machineHostName();
        me.process = QCoreApplication::applicationPid();
        me.user = m_user;
        me.since = Clock::now();
        // Written only under the lock. The file is cut to nothing first, so that a longer text
        // from an earlier run leaves no tail behind the new one.
        const QByteArray text = describe(me);
        // Held all the same when the text cannot be written; a run refused meanwhile cannot say by whom.
        [[maybe_unused]] const bool described =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
        m_fd = fd;
        return Outcome::Taken;
    }

    std::optional<Holder> holder() const override { return m_holder; }
    QString errorString() const override { return m_error; }

private:
    // A folder of the lock's name (left by some other program or by hand) is not a lock:
    // an empty one is removed, one with files in it is moved aside.
    bool clearFolder()
    {
        const QFileInfo info(m_path);
        // A symbolic link to a folder is left alone; the open that follows then fails and reports
        // it.
        if (!info.isDir() || info.isSymLink()) return true;
        if (QDir().rmdir(m_path)) return true;
        const QString aside = m_path + Clock::now().toString(QStringLiteral(".yyyyMMdd-hhmmss.old"));
        if (QDir().rename(m_path, aside)) return true;
        m_error = QStringLiteral("A folder \"%1\" stands where the lock file belongs and cannot be moved. Remove it.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }

    static QByteArray readAll(int fd)
    {
        QByteArray out;
        char buffer[512];
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
            if (n <= 0) break;
            out.append(buffer, n);
            at += n;
            // Bounds the read when the file holds something else: blocks of 512 bytes pass 4096 at
            // the ninth, so at most 4608 bytes come back.
            if (out.size() > 4096) break;
        }
        return out;
    }

    QString m_path;
    QString m_user;
    int m_fd = -1;
    std::optional<Holder> m_holder;
    QString m_error;
};

// The first key of every run lock of ours; the second comes from the job and the data set.
constexpr int kRunLockClass = 0x54617672;
constexpr char kNameMark[] = "tavrel-run";

class ServerRunLock final : public RunLock {
public:
    ServerRunLock(db::Database& d, QString job, QString user) : m_db(d), m_job(std::move(job)), m_user(std::move(user)) {}
    ~ServerRunLock() override
    {
        if (m_conn) PQfinish(m_conn);   // the session ends, and its lock with it
    }

    Outcome tryLock() override
    {
        // A session may take the same advisory lock repeatedly and PostgreSQL counts each time, so
        // a repeated call must not ask again.
        if (m_taken) return Outcome::Taken;
        m_holder.reset();
        m_error.clear();
        try {
            // The schema is part of the key, so data sets in two schemas do not block each other:
            // the job "checks" in schema "public" locks on "checks/public". The database need not
            // be in it, because PostgreSQL keeps advisory locks apart by database.
            const db::ServerRows set = m_db.server()->runNative(QStringLiteral("SELECT current_schema()"));
            const QVariant schema = set.rows.empty() ? QVariant() : set.rows[0][0];
            const QByteArray key = (m_job + QLatin1Char('/') + schema.toString()).toUtf8();
            if (!m_conn) m_conn = m_db.server()->connectAlike(describe());
            const QByteArray lockClass = QByteArray::number(kRunLockClass);
            const char* params[] = {lockClass.constData(), key.constData()};
            PGresult* r = PQexecParams(m_conn, "SELECT pg_try_advisory_lock($1::int4, hashtext($2))", 2, nullptr, params,
                                       nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                m_error = QStringLiteral("The lock of the run cannot be taken on the database server %1: %2")
                              .arg(m_db.server()->name(), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
                PQclear(r);
                return Outcome::Failed;
            }
            m_taken = qstrcmp(PQgetvalue(r, 0, 0), "t") == 0;
            PQclear(r);
            if (m_taken) return Outcome::Taken;
            // The holder may let go between the refusal and this query; the answer is then still
            // Held, with no holder.
            m_holder = readHolder(lockClass, key);
            return Outcome::Held;
        } catch (const AppError& e) {
            m_error = e.description();
            return Outcome::Failed;
        }
    }

    std::optional<Holder> holder() const override { return m_holder; }
    QString errorString() const override { return m_error; }

private:
    // The session's name says who holds the lock: "tavrel-run|since|process|user|workstation"
    // (the server keeps 63 bytes of it, so the workstation comes last).
    QString describe() const
    {
        return QStringList{QString::fromLatin1(kNameMark), QString::number(Clock::now().toSecsSinceEpoch()),
                           QString::number(QCoreApplication::applicationPid()), m_user, QSysInfo::machineHostName()}
            .join(QLatin1Char('|'));
    }

    std::optional<Holder> readHolder(const QByteArray& lockClass, const QByteArray& key)
    {
        const char* params[] = {lockClass.constData(), key.constData()};
        // A lock taken with two int4 keys shows in pg_locks with the first as classid, the second
        // as objid and objsubid 2. Those columns are unsigned, hence the casts: a hash of -1 is
        // listed as 4294967295.
        PGresult* r = PQexecParams(m_conn,
                                   "SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                   "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                                   "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                   "AND l.classid = $1::int4::oid AND l.objid = hashtext($2)::oid",
                                   2, nullptr, params, nullptr, nullptr, 0);
        std::optional<Holder> found;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            const QStringList parts = QString::fromUtf8(PQgetvalue(r, 0, 0)).split(QLatin1Char('|'));
            // For example "tavrel-run|1772460309|4711|clerk|ws12" splits into five parts, with the
            // seconds since 1970 in parts[1]. Whatever follows the fourth bar is joined again, so
            // a bar in the workstation's name survives.
            if (parts.size() >= 5 && parts[0] == QLatin1String(kNameMark)) {
                Holder h;
                h.since = QDateTime::fromSecsSinceEpoch(parts[1].toLongLong());
                h.process = parts[2].toLongLong();
                h.user = parts[3];
                h.workstation = parts.mid(4).join(QLatin1Char('|'));
                found = h;
            }
        }
        PQclear(r);   // a holder that cannot be read is only not named
        return found;
    }

    db::Database& m_db;
    QString m_job, m_user;
    // Owned here. It stays open after a refusal, so the next tryLock asks on the same session.
    PGconn* m_conn = nullptr;
    bool m_taken = false;
    std::optional<Holder> m_holder;
    QString m_error;
};

}  // namespace

std::unique_ptr<RunLock> RunLock::onServer(db::Database& d, const QString& job, const QString& user)
{
    return std::make_unique<ServerRunLock>(d, job, user);
}

// The job counts only on a server and the path only without one, so jobs that may run side by side
// on files need different paths.
std::unique_ptr<RunLock> RunLock::forRun(db::Database& d, const QString& job, const QString& path, const QString& user)
{
    if (d.isServer()) return onServer(d, job, user);
    return onFile(path, user);
}

std::unique_ptr<RunLock> RunLock::onFile(const QString& path, const QString& user)
{
    return std::make_unique<FileRunLock>(path, user);
}
