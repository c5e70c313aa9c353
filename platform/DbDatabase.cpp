// The database: opening files, statements, transactions and whole-file utilities.
#include "platform/DbInternal.h"
#include "platform/Connection.h"
#include "platform/DbServer.h"
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>
#include <algorithm>
#include <vector>

namespace db {

namespace {

// Qt keeps connections in one table for the whole process, so each opened file needs a name of its
// own; the atomic counter hands out distinct numbers even when several threads open at once.
QAtomicInt g_connectionSerial;

}  // namespace

// ---- Database -------------------------------------------------------------------------

namespace {
// Declared ahead because open() installs it as a callback well before its definition in the later
// block of the same unnamed namespace.
int authorize(void* userData, int action, const char* a1, const char* a2, const char* dbName, const char* inner);

// A statement of the opening itself; SQLite's extended result code, SQLITE_OK when it ran.
int runOpening(sqlite3* handle, const char* sql)
{
    // sqlite3_exec stops at the first statement that fails, so one string may hold several steps
    // and the code returned belongs to the step that broke.
    const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(handle);
}

// The file was replaced under its name while we waited for its lock (compacted or repaired on
// another workstation): what we hold has lost the name, so the one that has it now is opened.
bool hasMoved(sqlite3* handle)
{
    int moved = 0;
    // When SQLite cannot answer the question, the file counts as not moved and the opening goes
    // on.
    return sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

// Why a file could not be opened, by the real cause of the failure: another user holding it,
// a damaged file, or a data folder this user may not write (SQLite keeps its work files there).
[[noreturn]] void refuseOpening(const Database& d, int code)
{
    // An extended code carries its primary code in the low byte: SQLITE_IOERR_SHORT_READ is 522,
    // and 522 & 0xff gives 10, SQLITE_IOERR.
    const int primary = code & 0xff;
    const QFileInfo file(d.path());
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw AppError::inUse(d.path());
    // The short read is compared by its full code, because the other SQLITE_IOERR variants do not
    // point to a damaged file and must reach the tests below.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_IOERR_SHORT_READ)
        throw AppError::damaged(d.path());
    // These codes alone do not prove a rights problem, so the folder itself is asked; if it is
    // writable, the plain SQLite error is raised instead.
    if ((primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)
        && !QFileInfo(file.absolutePath()).isWritable())
        throw AppError::folderNotWritable(QDir::toNativeSeparators(file.absolutePath()), d.path());
    // The function is declared noreturn, so raise() has to throw for any code that gets here.
    d.raise(code);
}
}

Database::Database() = default;

// Yields a connection that is ready for use or throws. A server connection string is handled first
// and never reaches the file checks; a file passes cheap checks, then the Qt opening, the locking
// or journal mode, and a first real read.
std::shared_ptr<Database> Database::open(const QString& path, const OpenOptions& options)
{
    if (isServerConnection(path)) {
        std::shared_ptr<Database> d(new Database);
        d->m_path = path;
        d->m_server = ServerLink::connect(path, options);
        return d;
    }
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw AppError::fileNotFound(path);
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'. You need permission to view its data.").arg(path));
        // The file header is 15 characters plus a terminating zero, hence the explicit length of
        // 16. An empty file, which SQLite itself would take for a new database, fails here as
        // well.
        if (f.read(16) != QByteArray("SQLite format 3", 16))
            throw AppError::unrecognizedFormat(path);
    }
    std::shared_ptr<Database> d(new Database);
    d->m_path = fi.absoluteFilePath();
    d->m_connection = QStringLiteral("tavrel-db-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    {
        // The inner scope ends the local QSqlDatabase early; Qt wants no copies left when a
        // connection is later removed by name.
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_connection);
        qdb.setDatabaseName(d->m_path);
        QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs);
        if (options.readOnly) opts += QStringLiteral(";QSQLITE_OPEN_READONLY");
        qdb.setConnectOptions(opts);
        if (!qdb.open()) {
            const QString why = qdb.lastError().text();
            // The local copy lets go of the connection before its name is removed. This path must
            // tidy up by itself, since close() returns early while m_handle is null.
            qdb = QSqlDatabase();
            QSqlDatabase::removeDatabase(d->m_connection);
            d->m_connection.clear();
            throw AppError(JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'. (%2)").arg(path, why));
        }
        const QVariant h = qdb.driver()->handle();
        // The raw handle is borrowed from the Qt driver, which goes on owning it; it must not be
        // passed to sqlite3_close. The type name is checked because the cast from the variant's
        // data is unchecked.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) d->m_handle = *static_cast<sqlite3* const*>(h.constData());
    }
    if (!d->m_handle) throw AppError::cannotOpen(path);
    sqlite3_extended_result_codes(d->m_handle, 1);
    // SQLite keeps the bare pointer to this object, so close() has to take the authorizer off
    // before the object goes away. No guard is set yet, so the opening statements below are all
    // allowed.
    sqlite3_set_authorizer(d->m_handle, authorize, d.get());
    if (options.readOnly) d->m_readOnlyReason = QStringLiteral("it is open for reading only");
    if (options.exclusive) {
        // With no waiting time, a file in use by somebody else is reported at once instead of
        // after the busy timeout.
        sqlite3_busy_timeout(d->m_handle, 0);
        // The locking mode alone takes no lock. The empty exclusive transaction acquires it, and
        // the mode keeps COMMIT from giving it back.
        if (const int rc = runOpening(d->m_handle, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"))
            refuseOpening(*d, rc);
        sqlite3_busy_timeout(d->m_handle, options.busyTimeoutMs);
    } else if (!options.readOnly) {
        // Falling back to reading is not an error: the reason is noted and the connection stays
        // usable. Switching the journal mode is skipped then, since it may need to write to the
        // file.
        if (sqlite3_db_readonly(d->m_handle, "main") == 1) {
            // SQLite fell back to reading: the file or its folder may not be written by this user.
            d->m_readOnlyReason = QStringLiteral("you may not write to it or to its data folder '%1'")
                                      .arg(QDir::toNativeSeparators(fi.absolutePath()));
        } else if (const int rc = runOpening(d->m_handle, "PRAGMA journal_mode = WAL")) {
            // The failure may come from holding a file that has lost its name, so this is ruled
            // out before the error is reported.
            if (hasMoved(d->m_handle)) {
                // The old connection is closed before the path is opened again, so that no handle
                // or lock on the replaced file stays behind during the second attempt.
                d.reset();
                return open(path, options);
            }
            refuseOpening(*d, rc);
        }
    }
    // SQLite opens files lazily; this first read of the schema brings a lock held by others or a
    // damaged file to light here rather than in the caller's first query.
    if (const int rc = runOpening(d->m_handle, "SELECT count(*) FROM sqlite_master")) refuseOpening(*d, rc);
    // Asked again after the read, and in every mode, because the exclusive and read-only branches
    // have not checked it.
    if (hasMoved(d->m_handle)) {
        d.reset();
        return open(path, options);
    }
    // Comes last, so that only the connection finally kept is configured.
    db::configureConnection(*d, options.busyTimeoutMs);
    return d;
}

std::shared_ptr<Database> Database::create(const QString& path, const QString& script, const OpenOptions& options)
{
    if (isServerConnection(path)) {
        auto d = open(path, options);
        // A server database exists beforehand, so "already there" is judged by whether it holds
        // tables, not by the connection itself.
        if (d->m_server->hasTables()) throw AppError::databaseExists(d->m_server->name());
        d->m_server->prepareSchema();
        Transaction txn(*d);
        d->executeScript(script);
        txn.commit();
        return d;
    }
    if (QFileInfo::exists(path)) throw AppError::databaseExists(path);
    sqlite3* h = nullptr;
    const QByteArray p = QFile::encodeName(path);
    // Uses a plain SQLite handle without Qt or an authorizer; it lives only until the script has
    // run, and the regular connection comes from open() afterwards.
    int rc = sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString failure;
    if (rc == SQLITE_OK) {
        char* err = nullptr;
        // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
        // transaction. The line break after the script keeps a closing "--" comment from
        // swallowing the COMMIT.
        const QByteArray sql = QStringLiteral("PRAGMA journal_mode = WAL; BEGIN; %1\n; COMMIT;").arg(script).toUtf8();
        rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) failure = QString::fromUtf8(err ? err : sqlite3_errmsg(h));
        sqlite3_free(err);
    } else {
        failure = QString::fromUtf8(sqlite3_errstr(rc));
    }
    // A failed sqlite3_open_v2 can still leave a handle to release, and closing a null one does
    // nothing. Closing also drops an unfinished transaction and frees the files for removal.
    sqlite3_close(h);
    if (rc != SQLITE_OK) {
        // A half-made file left in place would make the next attempt fail on the existence check
        // above.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw AppError(JetError::CannotOpen, QStringLiteral("Could not create '%1': %2").arg(path, failure));
    }
    return open(path);
}

Database::~Database() { close(); }

// May be called more than once: the second call finds neither a server link nor a handle and does
// nothing, so the destructor can follow an explicit close().
void Database::close()
{
    if (m_server) {
        m_server.reset();   // the server rolls back what the session left open
        m_depth = 0;
        return;
    }
    if (!m_handle) return;
    if (m_depth > 0) {
        // The outermost ROLLBACK ends all nested savepoints too, so one statement is enough at any
        // depth. Its result is ignored because the connection is closed regardless.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        m_depth = 0;
    }
    // From here on SQLite must not call back into this object, which may be in its destructor.
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    m_handle = nullptr;
    {
        // The second argument keeps Qt from opening the connection again just to look it up. The
        // scope ends this copy before removeDatabase below.
        QSqlDatabase qdb = QSqlDatabase::database(m_connection, false);
        qdb.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase Database::sqlDatabase() const
{
    // There is no Qt connection behind a server link, so callers get an invalid QSqlDatabase and
    // have to allow for it.
    if (m_server) return QSqlDatabase();
    return QSqlDatabase::database(m_connection, false);
}

namespace {

// SQLite passes null for arguments that an action does not use; they become null strings here.
QString detail(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The kind of access and the object a request names. Index and trigger statements name the
// table second, ALTER TABLE names the schema first, functions come with their name second.
DeniedAccess describe(const Database::AccessRequest& r)
{
    switch (r.action) {
    case SQLITE_READ: return {Database::Access::Read, r.arg1, true};
    case SQLITE_INSERT: return {Database::Access::Insert, r.arg1, true};
    case SQLITE_UPDATE: return {Database::Access::Update, r.arg1, true};
    case SQLITE_DELETE: return {Database::Access::Delete, r.arg1, true};
    case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX: case SQLITE_CREATE_TEMP_INDEX: case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER: case SQLITE_DROP_TRIGGER: case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER: case SQLITE_ALTER_TABLE: case SQLITE_FUNCTION:
        return {Database::Access::Schema, r.arg2, true};
    default: return {Database::Access::Schema, r.arg1, true};
    }
}

// SQLite calls this while it compiles a statement, once for each access the statement needs. A
// single refusal makes the whole compilation fail.
int authorize(void* userData, int action, const char* a1, const char* a2, const char* dbName, const char* inner)
{
    const auto* dbp = static_cast<const Database*>(userData);
    Database::AccessRequest request{action, detail(a1), detail(a2), detail(dbName), detail(inner)};
    bool allowed = false;
    try {
        allowed = dbp->checkAccess(request);
    } catch (...) {
        allowed = false;   // nothing may be thrown through SQLite
    }
    if (allowed) return SQLITE_OK;
    // SQLite reports a refusal only as a general authorization error, so the object and the kind
    // of access are kept here. The next refusal on the same thread overwrites them.
    deniedAccess() = describe(request);
    return SQLITE_DENY;
}
}

DeniedAccess& deniedAccess()
{
    // One slot per thread is enough because the callback runs on the thread that compiles the
    // statement; refusals on other threads do not mix in.
    thread_local DeniedAccess denied;
    return denied;
}

bool Database::checkAccess(AccessRequest request) const
{
    // The request is taken by value so that the statement number can be filled in. It is 0 when
    // the access comes from outside prepare(), for instance from executeScript().
    request.statement = m_preparing;
    return !m_guard || m_guard(request);
}

namespace {
// The server enforces table rights through its own grants; a guard of ours would never be asked there.
void refuseGuardOnServer(const Database& d)
{
    if (d.isServer())
        throw AppError(JetError::CannotPerform,
                       QStringLiteral("Table rights on the database server are the server's own grants; they cannot be checked here."));
}
}

void Database::setGuard(Guard guard)
{
    // An empty guard is accepted on a server too, so clearing it works on either kind of
    // connection.
    if (guard) refuseGuardOnServer(*this);
    m_guard = std::move(guard);
}

void Database::setAuthorizer(Authorizer authorizer)
{
    if (authorizer) refuseGuardOnServer(*this);
    if (!authorizer) {
        m_guard = nullptr;
        return;
    }
    // The authorizer is wrapped as a guard and shares its slot, so setGuard() and setAuthorizer()
    // replace each other.
    m_guard = [authorizer = std::move(authorizer)](const AccessRequest& r) {
        // The listed actions are put to the authorizer; others, such as SQLITE_SELECT or
        // SQLITE_TRANSACTION, pass without a question.
        switch (r.action) {
        case SQLITE_READ: case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE:
        case SQLITE_CREATE_TABLE: case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX: case SQLITE_ALTER_TABLE:
            break;
        default:
            return true;
        }
        const DeniedAccess d = describe(r);
        // SQLite's own tables are exempt because ordinary statements touch them in passing: CREATE
        // TABLE t also asks to insert into sqlite_master, and the authorizer should be asked about
        // t only.
        return d.table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || authorizer(d.access, d.table);
    };
}

// A function result does not carry the collation of its column in SQLite, so comparing trim(name)
// would be case-sensitive even on a NOCASE column. Appending the collation to calls of the listed
// functions keeps such comparisons case-blind for ASCII letters.
QString caseBlindFunctions(const QString& sql)
{
    static const QStringList kTextFunctions{QStringLiteral("trim"),  QStringLiteral("ltrim"), QStringLiteral("rtrim"),
                                            QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("substr"),
                                            QStringLiteral("substring"), QStringLiteral("replace")};
    static const QStringList kRowStatements{QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                            QStringLiteral("DELETE"), QStringLiteral("WITH"), QStringLiteral("REPLACE")};
    qsizetype first = 0;
    while (first < sql.size() && !sql[first].isLetter()) ++first;
    qsizetype last = first;
    while (last < sql.size() && sql[last].isLetter()) ++last;
    const QString head = sql.mid(first, last - first);
    if (!kRowStatements.contains(head, Qt::CaseInsensitive)) return sql;   // table definitions keep their text
    const qsizetype n = sql.size();
    // The end of a quoted run starting at i: '...', "...", [...] or `...`.
    const auto skipQuoted = [&](qsizetype i) {
        const QChar open = sql[i];
        const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
        for (++i; i < n; ++i) {
            if (sql[i] != close) continue;
            // In 'it''s' the two inner quotes stand for one character, so the run goes on behind
            // them. Square brackets know no such doubling.
            if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) { ++i; continue; }   // doubled quote
            return i + 1;
        }
        // A run that is never closed reaches to the end of the text, which ends the loops that use
        // it.
        return n;
    };
    const auto isQuote = [](QChar c) {
        return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`');
    };
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    std::vector<qsizetype> insertAfter;   // positions just past the closing parenthesis of a call
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (isQuote(c)) { i = skipQuoted(i); continue; }
        if (!isWord(c)) { ++i; continue; }
        qsizetype end = i;
        while (end < n && isWord(sql[end])) ++end;
        // A name behind a dot, as in t.lower, is a column and not a call.
        const bool call = (i == 0 || sql[i - 1] != QLatin1Char('.')) && kTextFunctions.contains(sql.mid(i, end - i), Qt::CaseInsensitive);
        qsizetype open = end;
        while (open < n && sql[open].isSpace()) ++open;
        if (call && open < n && sql[open] == QLatin1Char('(')) {
            int depth = 0;
            qsizetype j = open;
            for (; j < n; ) {
                // Parentheses inside quotes do not count: in replace(a, ')', '') the quoted one is
                // jumped over and the last one closes the call.
                if (isQuote(sql[j])) { j = skipQuoted(j); continue; }
                if (sql[j] == QLatin1Char('(')) ++depth;
                else if (sql[j] == QLatin1Char(')') && --depth == 0) break;
                ++j;
            }
            // If the closing parenthesis is missing, nothing is inserted and SQLite reports the
            // syntax error itself.
            if (j < n) {
                qsizetype next = j + 1;
                while (next < n && sql[next].isSpace()) ++next;
                // A collation written by the caller wins; a second one behind it would not be
                // wanted.
                if (sql.mid(next, 7).compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) != 0) insertAfter.push_back(j + 1);
            }
        }
        // The scan resumes behind the name, not behind the call, so calls nested in the arguments
        // are found as well.
        i = end;
    }
    if (insertAfter.empty()) return sql;
    // Outer calls are found before inner ones: in SELECT upper(trim(a)) the position 21 is stored
    // before 20. Copying piece by piece needs them ascending and gives upper(trim(a) COLLATE
    // NOCASE) COLLATE NOCASE.
    std::sort(insertAfter.begin(), insertAfter.end());
    QString out;
    // The inserted text is 15 characters long, including its leading space.
    out.reserve(n + qsizetype(insertAfter.size()) * 15);
    qsizetype from = 0;
    for (const qsizetype at : insertAfter) {
        out += QStringView(sql).mid(from, at - from);
        out += QLatin1String(" COLLATE NOCASE");
        from = at;
    }
    out += QStringView(sql).mid(from);
    return out;
}

// The caller owns the returned statement and must finalize it. Each failing path here finalizes it
// before throwing.
sqlite3_stmt* Database::prepare(const QString& sql, const QVariantList& params)
{
    if (m_server)
        throw AppError(JetError::CannotPerform, QStringLiteral("Prepared statements are not yet available on the database server."));
    if (!m_handle) throw AppError::objectInvalid();
    const QByteArray text = caseBlindFunctions(sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    m_preparing = ++m_statementSerial;   // the guard sees which statement asks
    const int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &st, nullptr);
    // Reset before any error is raised, so that later accesses are not credited to this statement.
    m_preparing = 0;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        raise(sqlite3_extended_errcode(m_handle), sql);
    }
    // SQLite gives the highest parameter number, not the count of marks: "?1 = ?1" expects one
    // value, while a lone "?3" expects three.
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size()) {
        sqlite3_finalize(st);
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(expected));
    }
    for (int i = 0; i < expected; ++i) {
        // Whatever toStored() returns that is not null, a 64-bit integer, a double or a byte array
        // is bound as text. SQLite numbers its parameters from 1, hence i + 1.
        const QVariant v = toStored(params[i]);
        int brc = SQLITE_OK;
        if (v.isNull()) brc = sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::LongLong) brc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double) brc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because the local
            // buffer is gone before the statement runs.
            brc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray s = v.toString().toUtf8();
            brc = sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        if (brc != SQLITE_OK) { sqlite3_finalize(st); raise(brc, sql); }
    }
    return st;
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    if (m_server) return m_server->run(sql, params).changed;
    sqlite3_stmt* st = prepare(sql, params);
    int rc;
    // Rows are read and dropped, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    // The code is read before the statement is finalized, and the statement is finalized before
    // raise() throws, so neither the cause nor the statement is lost.
    const int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_handle);
    sqlite3_finalize(st);
    if (code != SQLITE_OK) raise(code, sql);
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so the
    // number means something only after one of these.
    return sqlite3_changes(m_handle);
}

// Runs several statements without parameters and without the NOCASE rewriting that prepare() does.
// It stops at the first failure; earlier statements stay in effect unless a surrounding
// transaction is rolled back.
void Database::executeScript(const QString& script)
{
    if (m_server) {
        m_server->runScript(script);
        return;
    }
    if (!m_handle) throw AppError::objectInvalid();
    const QByteArray text = script.toUtf8();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_handle, text.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    // Only the first 200 characters go into the error, as a script can be very long.
    if (rc != SQLITE_OK) raise(sqlite3_extended_errcode(m_handle), script.left(200));
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Query q(*this, sql, params);
    // No row at all gives an invalid QVariant.
    if (!q.next()) return QVariant();
    return q.value(0);
}

Query Database::query(const QString& sql, const QVariantList& params) { return Query(*this, sql, params); }

qint64 Database::lastInsertId() const
{
    if (m_server) return m_server->lastInsertId();
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

QString Database::lockingRead(const QString& select) const
{
    // The clause is simply appended, so the SELECT must not end in a semicolon. A SQLite file has
    // no row locks; there the write lock taken by beginTrans() does this work.
    return m_server ? select + QStringLiteral(" FOR UPDATE") : select;
}

// Only the outermost level is a real transaction; deeper ones are savepoints numbered by the
// current depth. The first call sends BEGIN and sets the depth to 1, the second creates tavrel_sp1
// and sets it to 2.
void Database::beginTrans()
{
    if (m_server) {
        m_server->control(m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT tavrel_sp%1").arg(m_depth));
        ++m_depth;
        m_server->setInTransaction(true);
        return;
    }
    // IMMEDIATE takes the write lock right away, so waiting for another writer happens here and
    // not at the first change in the middle of the work.
    if (m_depth == 0) executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    else executeScript(QStringLiteral("SAVEPOINT tavrel_sp%1").arg(m_depth));
    ++m_depth;
}

void Database::commitTrans()
{
    if (m_depth == 0)
        throw AppError::noTransaction();
    if (m_server) {
        m_server->control(m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE tavrel_sp%1").arg(m_depth - 1));
        --m_depth;
        m_server->setInTransaction(m_depth > 0);
        return;
    }
    // At depth 2 this releases tavrel_sp1, which only hands the changes to the level above; they
    // become permanent with the outermost COMMIT.
    if (m_depth == 1) executeScript(QStringLiteral("COMMIT"));
    else executeScript(QStringLiteral("RELEASE tavrel_sp%1").arg(m_depth - 1));
    // Lowered only after the statement succeeded: when a COMMIT fails, the transaction still
    // counts as open and can be rolled back.
    --m_depth;
}

void Database::rollback()
{
    if (m_depth == 0)
        throw AppError::noTransaction();
    // Lowered first, unlike in commitTrans(), so the level counts as closed even if the statement
    // fails. The new depth is also the savepoint's number: from 2 it drops to 1 and tavrel_sp1 is
    // undone.
    --m_depth;
    if (m_server) {
        m_server->setInTransaction(m_depth > 0);
        m_server->control(m_depth == 0 ? QStringLiteral("ROLLBACK")
                                       : QStringLiteral("ROLLBACK TO tavrel_sp%1; RELEASE tavrel_sp%1").arg(m_depth));
        return;
    }
    if (m_depth == 0) executeScript(QStringLiteral("ROLLBACK"));
    else executeScript(QStringLiteral("ROLLBACK TO tavrel_sp%1; RELEASE tavrel_sp%1").arg(m_depth));
}

void Database::holdTransactionLock(const QString& name)
{
    // The server lock lasts as long as its transaction; without one it would be gone as soon as
    // its own statement ended.
    if (m_depth == 0) throw AppError::noTransaction();
    // SQLite: BEGIN IMMEDIATE took the file's write lock already.
    if (!m_server) return;
    // Released by the server itself when the transaction ends, also when the session is lost.
    m_server->runNative(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tavrel'), hashtext($1))"), {name});
}

namespace {
void refuseOnServer(const QString& target)
{
    if (isServerConnection(target))
        throw AppError(JetError::CannotPerform,
                       QStringLiteral("The ledger is kept on a database server, which keeps its own copies and maintenance: "
                                      "ask its administrator for a backup (pg_dump) or a VACUUM instead. Nothing was changed."));
}

void vacuumInto(const QString& from, const QString& to)
{
    refuseOnServer(from);
    if (QFileInfo::exists(to)) throw AppError::databaseExists(to);
    auto src = Database::open(from);
    // VACUUM cannot run inside a transaction, which a freshly opened connection does not have. The
    // path is bound as a value, so quotes in it need no escaping.
    src->execute(QStringLiteral("VACUUM INTO ?"), {to});
}
}

// Copying and compacting are the same operation: VACUUM INTO writes a consistent copy, including
// changes still in the WAL, and leaves out free pages.
void Database::copyFile(const QString& from, const QString& to) { vacuumInto(from, to); }
void Database::compact(const QString& from, const QString& to) { vacuumInto(from, to); }

void Database::repair(const QString& path)
{
    refuseOnServer(path);
    const QString rebuilt = path + QStringLiteral(".repair");
    // VACUUM INTO refuses a target that already has content, so a leftover from an earlier run has
    // to go first.
    QFile::remove(rebuilt);
    {
        auto d = open(path);
        // Indexes are rebuilt from the table rows before the copy is made. The scope then closes
        // the connection, so the file is no longer held open here when it is replaced.
        d->executeScript(QStringLiteral("REINDEX"));
        d->execute(QStringLiteral("VACUUM INTO ?"), {rebuilt});
    }
    // These companion files are tied to the database by name only; left in place they would sit
    // beside the rebuilt file, to which they do not belong.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    if (!QFile::remove(path) || !QFile::rename(rebuilt, path))
        throw AppError::cannotOpen(path);
}

}  // namespace db
