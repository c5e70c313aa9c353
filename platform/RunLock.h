#pragma once
// A lock that keeps a second run of one job (the check run) from starting while the first one
// lasts, on this workstation or another. It cannot outlive its run: the file lock is the
// kernel's, so it ends with the process that holds it, however that process ends. The file
// records who holds it and since when, so a refusal can say so; a file left behind (empty,
// from an older run, or a folder of that name) takes nothing away from the next run.
//
// On a database server the lock is the server's own: an advisory lock held by a session that
// exists for it alone, so it ends with that session (the run's end, its process killed, the
// server restarted) and no file can go stale; the holder is read from that session's name.
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace db { class Database; }

class RunLock {
public:
    struct Holder {
        QString workstation;
        qint64 process = 0;
        QString user;
        QDateTime since;
    };
    enum class Outcome { Taken, Held, Failed };

    virtual ~RunLock() = default;
    // Takes the lock without waiting. Held: another run has it (holder() says who, when the
    // holder has written it yet). Failed: the lock cannot be taken at all (errorString()).
    virtual Outcome tryLock() = 0;
    virtual std::optional<Holder> holder() const = 0;
    virtual QString errorString() const = 0;

    // A lock on the file at path, recording this workstation, process, the user and the time.
    static std::unique_ptr<RunLock> onFile(const QString& path, const QString& user);
    // A lock of the server that holds d, for the job (a short name, "checks") in d's data set
    // (its database and schema), on a session of its own opened as d's account.
    static std::unique_ptr<RunLock> onServer(db::Database& d, const QString& job, const QString& user);
    // The lock of a run on d: the server's when d is on a server, else the file at path.
    static std::unique_ptr<RunLock> forRun(db::Database& d, const QString& job, const QString& path, const QString& user);
};
