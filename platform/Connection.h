#pragma once
// Engine settings of the connections the database layer opens, and the few knobs long runs
// of row-by-row writes use. Callers above platform/ name what they need (a larger cache for a
// run, a pause that lets another workstation write); the engine's pragmas stay here.
#include <QString>

namespace db {

class Database;

// Called once for every connection when it is opened: temporary journals (the savepoints'
// statement journals, sorts) in memory, and a wait for another connection's write lock that
// retries every millisecond, up to busyTimeoutMs, so a waiting writer gets in as soon as the
// lock is free instead of sleeping through the gap.
void configureConnection(Database& d, int busyTimeoutMs);

// Long enough for every other connection waiting for the write lock to notice that it is free.
void letOtherWritersIn();

// The settings that decide the speed of writes, as one line for benchmarks:
// "cache 2000 KiB, journal wal, synchronous full, temp store memory".
QString connectionSettings(Database& d);

// A page cache of at least the given size for the life of the object; the connection's own
// comes back after.
class RunCache {
public:
    RunCache(Database& d, int kib);
    ~RunCache();
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;
private:
    Database& m_db;
    qint64 m_previous = 0;
    bool m_changed = false;
};

}  // namespace db
