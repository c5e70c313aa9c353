#include "platform/Connection.h"
#include "platform/Db.h"
#include <chrono>
#include <cstdint>
#include <sqlite3.h>
#include <thread>

namespace db {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(1);

// The engine's own busy wait sleeps longer and longer (up to 100 ms a try): a writer that has
// waited a while misses a gap of a few milliseconds between another's batches.
int retryOften(void* timeout, int count)
{
    using Clock = std::chrono::steady_clock;
    // SQLite passes in only the timeout and the number of tries so far, so the start of the wait
    // is kept per thread. Try 0 begins a new wait.
    thread_local Clock::time_point since;
    const auto now = Clock::now();
    if (count == 0) since = now;
    // The pointer is the number of milliseconds itself, not an address. Returning 0 ends the wait,
    // and the blocked statement fails as busy.
    if (now - since >= std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(timeout))) return 0;
    std::this_thread::sleep_for(kPoll);
    return 1;
}

QString pragmaText(Database& d, const char* name)
{
    return d.scalar(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))).toString();
}

}  // namespace

void configureConnection(Database& d, int busyTimeoutMs)
{
    d.executeScript(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // Without a handler, a locked database is reported at once.
    sqlite3_busy_handler(d.handle(), busyTimeoutMs > 0 ? retryOften : nullptr,
                         reinterpret_cast<void*>(std::intptr_t(busyTimeoutMs)));
}

void letOtherWritersIn() { std::this_thread::sleep_for(3 * kPoll); }

QString connectionSettings(Database& d)
{
    if (d.isServer())
        return QStringLiteral("database server, fsync %1, synchronous_commit %2, shared_buffers %3")
            .arg(d.scalar(QStringLiteral("SELECT current_setting('fsync')")).toString(),
                 d.scalar(QStringLiteral("SELECT current_setting('synchronous_commit')")).toString(),
                 d.scalar(QStringLiteral("SELECT current_setting('shared_buffers')")).toString());
    const qint64 cache = pragmaText(d, "cache_size").toLongLong();
    const qint64 pageSize = pragmaText(d, "page_size").toLongLong();
    // SQLite gives a negative cache size in KiB and a positive one in pages: -2000 is 2000 KiB,
    // while 2000 pages of 4096 bytes are 8000 KiB.
    const qint64 kib = cache < 0 ? -cache : cache * pageSize / 1024;
    static const char* const syncNames[] = {"off", "normal", "full", "extra"};
    const int sync = pragmaText(d, "synchronous").toInt();
    static const char* const tempNames[] = {"default", "file", "memory"};
    const int temp = pragmaText(d, "temp_store").toInt();
    return QStringLiteral("cache %1 KiB, journal %2, synchronous %3, temp store %4")
        .arg(kib)
        .arg(pragmaText(d, "journal_mode"))
        .arg(QLatin1String(sync >= 0 && sync <= 3 ? syncNames[sync] : "?"))
        .arg(QLatin1String(temp >= 0 && temp <= 2 ? tempNames[temp] : "?"));
}

LongWriteRun::LongWriteRun(Database& d, int cacheKib) : m_db(d)
{
    if (d.isServer()) return;   // the server's settings are its administrator's
    m_cache = d.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
    m_synchronous = d.scalar(QStringLiteral("PRAGMA synchronous")).toLongLong();
    m_autoCheckpoint = d.scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toLongLong();
    const qint64 pageSize = d.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 current = m_cache < 0 ? -m_cache : m_cache * pageSize / 1024;
    if (current < cacheKib) d.executeScript(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKib));
    // Levels above 1 are FULL and EXTRA; OFF and NORMAL stay as they are. SQLite refuses this
    // change inside a transaction, so the run must be set up before one is opened.
    if (m_synchronous > 1) d.executeScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
    d.executeScript(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
}

LongWriteRun::~LongWriteRun()
{
    if (m_db.isServer()) return;
    // An exception leaving a destructor would end the program, so a failure to restore stops here.
    try {
        m_db.executeScript(QStringLiteral("PRAGMA cache_size = %1; PRAGMA synchronous = %2; PRAGMA wal_autocheckpoint = %3")
                               .arg(m_cache).arg(m_synchronous).arg(m_autoCheckpoint));
        // Syncs the log, then copies it into the database, without waiting for anyone.
        m_db.scalar(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    } catch (const AppError&) {
        // The next commit of any connection syncs the log; nothing committed is lost by it.
    }
}

}  // namespace db
