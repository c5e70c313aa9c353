#include "platform/RunLock.h"
#include "platform/Clock.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray describe(const RunLock::Holder& h)
{
    return QStringLiteral("workstation=%1\nprocess=%2\nuser=%3\nsince=%4\n")
        .arg(h.workstation)
        .arg(h.process)
        .arg(h.user, h.since.toString(Qt::ISODate))
        .toUtf8();
}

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
    if (h.workstation.isEmpty()) return std::nullopt;
    return h;
}

class FileRunLock final : public RunLock {
public:
    FileRunLock(QString path, QString user) : m_path(std::move(path)), m_user(std::move(user)) {}
    ~FileRunLock() override
    {
        if (m_fd < 0) return;
        // Emptied, not removed: a run that opened the file meanwhile must lock the same file.
        // Should emptying fail, the text left names a run that is gone and holds nothing.
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
        ::close(m_fd);
    }

    Outcome tryLock() override
    {
        if (m_fd >= 0) return Outcome::Taken;
        m_holder.reset();
        m_error.clear();
        if (!clearFolder()) return Outcome::Failed;
        const QByteArray name = QFile::encodeName(m_path);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = QStringLiteral("The lock file \"%1\" cannot be opened: %2")
                          .arg(QDir::toNativeSeparators(m_path), QString::fromLocal8Bit(std::strerror(errno)));
            return Outcome::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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

}  // namespace

std::unique_ptr<RunLock> RunLock::onFile(const QString& path, const QString& user)
{
    return std::make_unique<FileRunLock>(path, user);
}
