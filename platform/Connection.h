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

// The settings of one long run of many small transactions on a connection (posting): a page
// cache of at least the given size, commits that do not wait for the disk one by one, and
// checkpoints put off to the end of the run. Each transaction stays whole after a crash; one
// that committed in the last moments before a power failure may be undone, never half done.
// When the run ends, the connection's own settings come back and the log is written through
// to the database and the disk, so what the run committed is then as durable as any commit.
class LongWriteRun {
public:
    LongWriteRun(Database& d, int cacheKib);
    ~LongWriteRun();
    LongWriteRun(const LongWriteRun&) = delete;
    LongWriteRun& operator=(const LongWriteRun&) = delete;
private:
    Database& m_db;
    qint64 m_cache = 0, m_synchronous = 0, m_autoCheckpoint = 0;
};

}  // namespace db
