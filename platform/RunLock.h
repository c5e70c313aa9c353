#pragma once
// A lock that keeps a second run of one job (the check run) from starting while the first one
// lasts, on this workstation or another. It cannot outlive its run: the file lock is the
// kernel's, so it ends with the process that holds it, however that process ends. The file
// records who holds it and since when, so a refusal can say so; a file left behind (empty,
// from an older run, or a folder of that name) takes nothing away from the next run.
//
// Kept behind this small interface so that a server engine can hold the lock in its session.
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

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
};
