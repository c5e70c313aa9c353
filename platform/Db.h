#pragma once
// The database engine of the ledger: DAO's role over SQLite. One Database per open file;
// recordsets on a table (editable) or on a parameterised query (read-only); definitions of
// tables, fields and indexes for the schema upgrade; transactions that nest as savepoints.
//
// Jet's rules that the ledger relies on are kept here, not in callers:
//  - declared text widths are enforced (error 3163), text compares without regard to case;
//  - counters are never reused; failures raise AppError with Jet's numbers.
//
// Stored forms: Currency as INTEGER ten-thousandths, dates as ISO text ("2026-12-21", or
// "2026-12-21 14:05:00" when the value has a time of day), yes/no as -1/0, NULL when empty.
// Declared column types name Jet's types: YESNO, BYTE, SHORT, LONG, CURRENCY, SINGLE, DOUBLE,
// DATETIME, TEXT(n), LONGTEXT (memo), BLOB; a counter is "INTEGER PRIMARY KEY AUTOINCREMENT".
#include "platform/Currency.h"
#include "platform/Error.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class ServerLink;
struct ServerRows;

// A libpq connection string ("host=... dbname=...", or a postgresql:// address) names a database
// on a server; anything else is a file path.
bool isServerConnection(const QString& target);

enum class FieldType { Boolean, Byte, Integer, Long, Counter, Currency, Single, Double, Date, Text, Memo, Binary };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // text width; 0 for other types
    QVariant defaultValue;        // null: none
    bool required = false;
    bool allowZeroLength = true;
};

struct IndexDef {
    QString name;
    QStringList fields;           // a leading "-" sorts that field descending
    bool primary = false;
    bool unique = false;
    bool required = false;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// The column definition our schema uses for a field, e.g.
// "Name" TEXT(30) COLLATE NOCASE CHECK(length("Name") <= 30)
QString columnSql(const FieldDef& field);
// Field type of a declared column type ("TEXT(30)" gives Text, size 30).
FieldDef fieldFromDeclared(const QString& name, const QString& declaredType);

struct OpenOptions {
    bool exclusive = false;       // no other connection may open the file while we hold it
    bool readOnly = false;
    int busyTimeoutMs = 15000;    // shared mode waits this long for another writer
    // Server only: the schema of the data set that holds the tables (empty: the server's
    // default), and the account to connect as. The password is used for connecting and never kept.
    QString schema;
    QString user;
    QString password;
    // Server only: the role the session acts as once connected (SET ROLE), for a schema whose
    // objects every account shares; the account must be a member of it.
    QString role;
    // Server only: act as the owner of the schema, so tables and fields added there belong to the
    // data set like the rest (a copy between engines); the account must be allowed to.
    bool asSchemaOwner = false;
};

// Column values as the ledger sees them: typed by the column's declared type.
class RowValues {
public:
    virtual ~RowValues() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int pos) const = 0;
    int fieldIndex(const QString& name) const;        // -1 when absent, any case
    FieldType fieldType(int pos) const;

    // Typed by the declared column type: Currency, QDate (QDateTime when the text holds a time),
    // bool, qint64, double or QString; a null field is a null QVariant.
    // Unknown names raise 3265, no current record 3021.
    QVariant value(const QString& name) const;
    QVariant value(int pos) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // Convenience readers; null gives "", 0, false or a null date, as the forms expect.
    QString text(const QString& name) const;
    qint64 integer(const QString& name) const;
    double number(const QString& name) const;
    Currency currency(const QString& name) const;
    QDate date(const QString& name) const;
    QDateTime dateTime(const QString& name) const;
    bool boolean(const QString& name) const;
    // The same by position, for scans that read many rows.
    QString text(int pos) const;
    qint64 integer(int pos) const;
    double number(int pos) const;
    Currency currency(int pos) const;
    QDate date(int pos) const;
    QDateTime dateTime(int pos) const;
    bool boolean(int pos) const;

protected:
    virtual QVariant rawValue(int pos) const = 0;     // as stored
    virtual QString declaredType(int pos) const = 0;
    // The declared type in capitals, as value() compares it; a reader of many rows keeps it.
    virtual QString upperDeclaredType(int pos) const;
    int requireField(const QString& name) const;
};

class Database;

// Forward-only rows of a query, read as they come: for large scans.
class Query : public RowValues {
public:
    Query(Database& db, const QString& sql, const QVariantList& params = {});
    ~Query() override;
    Query(Query&&) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool next();                                        // false after the last row
    int fieldCount() const override;
    QString fieldName(int pos) const override;
protected:
    QVariant rawValue(int pos) const override;
    QString declaredType(int pos) const override;
private:
    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::shared_ptr<const ServerRows> m_serverRows;     // the server engine's answer, read whole
    qsizetype m_serverRow = -1;
    bool m_onRow = false;
    mutable std::vector<QString> m_types;               // declared types, read once per statement
};

// A snapshot of rows with a current position. Opened on a table it is editable:
// addNew/edit, setValue, update write the row; deleteRecord removes it. A row that another
// connection deleted meanwhile makes edit's update and deleteRecord raise 3167.
class Recordset : public RowValues {
public:
    Recordset() = default;
    bool eof() const;
    bool bof() const;
    int recordCount() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Position of the current record among the live ones (0-based), for bookmarks.
    int bookmark() const;
    void setBookmark(int bookmark);
    // Moves to the first record from the top that satisfies the test; false (and eof) when none.
    bool findFirst(const std::function<bool(const Recordset&)>& test);
    bool findNext(const std::function<bool(const Recordset&)>& test);

    bool editable() const { return !m_table.isEmpty(); }
    QString tableName() const { return m_table; }
    void addNew();
    void edit();
    // Assigning a text longer than the field's width raises 3163 at once, as Jet does.
    void setValue(const QString& name, const QVariant& value);
    void update();                                      // 3020 without addNew/edit
    void cancelUpdate();
    void deleteRecord();
    // The counter (rowid) of the record last added by update().
    qint64 lastInsertId() const { return m_lastInsertId; }
    // Bookmark of the record last written by update() (LastModified), -1 when none.
    int lastModified() const { return m_lastModified; }
    bool editing() const { return m_mode != Mode::None; }
    void requery();
    void close();

    int fieldCount() const override;
    QString fieldName(int pos) const override;

protected:
    QVariant rawValue(int pos) const override;
    QString declaredType(int pos) const override;

private:
    friend class Database;
    enum class Mode { None, Adding, Editing };
    struct Row { qint64 rowid = 0; std::vector<QVariant> values; bool deleted = false; };
    void load();
    void updateOnServer(const QStringList& cols, QVariantList params);
    void keepAdded(Row row);
    QString serverRowWhere(const Row& row, QVariantList& params) const;
    int liveIndex(int pos) const;
    void skipDeletedForward();
    void skipDeletedBackward();
    void checkCurrent() const;

    Database* m_db = nullptr;
    QString m_table;                   // empty: read-only query
    QString m_sql;
    QVariantList m_params;
    QStringList m_names;
    QStringList m_types;
    std::vector<Row> m_rows;
    int m_pos = 0;                     // index into m_rows; == size() is eof, -1 is bof
    Mode m_mode = Mode::None;
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_dirty;
    qint64 m_lastInsertId = 0;
    int m_lastModified = -1;
};

class Database {
public:
    // Opens an existing SQLite file, or a database on a server when given a connection string
    // (its SQL rewritten, its answers typed alike; 3151 when the server cannot be reached); never creates one. A missing file raises 3024, a file that
    // is not an SQLite database 3343, a file held exclusively by another connection 3045.
    static std::shared_ptr<Database> open(const QString& path, const OpenOptions& options = {});
    // Creates a new file and runs the script in it; refuses (3010-like error 3204) when the file exists.
    // On a server the database must exist: it gets Jet's types and the script, refused when it has tables;
    // options name the schema (which must exist) and the account.
    static std::shared_ptr<Database> create(const QString& path, const QString& script, const OpenOptions& options = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void close();
    bool isOpen() const { return m_handle != nullptr || m_server != nullptr; }
    bool isServer() const { return m_server != nullptr; }
    ServerLink* server() const { return m_server.get(); }
    QString path() const { return m_path; }
    // The same connection for Qt's models (grids bound to a table or query).
    QSqlDatabase sqlDatabase() const;
    sqlite3* handle() const { return m_handle; }

    // Values: QString, integers, double, bool (-1/0), Currency, QDate, QDateTime, null QVariant.
    int execute(const QString& sql, const QVariantList& params = {});   // rows changed
    void executeScript(const QString& script);
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    Query query(const QString& sql, const QVariantList& params = {});
    // On a table name (plain or bracketed) an editable recordset of the whole table;
    // on anything else a read-only recordset of the query.
    Recordset openRecordset(const QString& tableOrSql, const QVariantList& params = {});
    // An editable recordset on some rows of a table. where and orderBy are fixed SQL text of
    // the caller's; every value goes in params.
    Recordset openTable(const QString& table, const QString& where = QString(),
                        const QVariantList& params = {}, const QString& orderBy = QString());
    qint64 lastInsertId() const;
    // A SELECT of rows this transaction goes on to change, made to hold them until it ends. On
    // the server, where writers run side by side, another writer of those rows waits, and reads
    // them as this one left them; on SQLite the transaction holds the only write lock already.
    QString lockingRead(const QString& select) const;

    bool tableExists(const QString& table) const;
    QStringList tableNames() const;
    QList<FieldDef> fields(const QString& table) const;      // 3078 when the table is missing
    QList<IndexDef> indexes(const QString& table) const;
    void createTable(const TableDef& table);                 // 3010 when it exists
    void addField(const QString& table, const FieldDef& field);   // 3191 when present, 3078 no table
    // Appends a counter field to a table that has none; the rows it has are numbered in the
    // order they were stored and new rows follow them. On SQLite the table is built again in one
    // transaction, its indexes kept. 3191 when present, 3032 when the table has a counter already.
    void addCounterField(const QString& table, const QString& name);
    void createIndex(const QString& table, const IndexDef& index);
    void deleteIndex(const QString& table, const QString& indexName);  // 3015 when absent
    // The highest value the table's counter has handed out, deleted rows included (counters are
    // never reused); 0 when it has none or handed out none.
    qint64 counterHighWater(const QString& table);
    // Makes the table's counter hand out values above this one from now on; never lowers it.
    void raiseCounter(const QString& table, qint64 value);

    // Workspace transactions: the outermost is BEGIN IMMEDIATE, inner ones are savepoints.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // Inside a transaction: another connection asking for the same named lock waits until this
    // transaction ends (an advisory lock on the server; on SQLite the write transaction itself
    // already keeps other writers out). Waits as long as a write waits; 3218 after that.
    void holdTransactionLock(const QString& name);

    // Called for every table a statement reads or writes; return false to refuse (3112 on read,
    // 3033 otherwise). SQLite's own tables and every other request are allowed.
    enum class Access { Read, Insert, Update, Delete, Schema };
    using Authorizer = std::function<bool(Access access, const QString& table)>;
    void setAuthorizer(Authorizer authorizer);

    // Every question SQLite's authorizer asks while a statement is compiled, as it asks it.
    // Used to enforce workgroup permissions; a guard replaces the authorizer above.
    struct AccessRequest {
        int action = 0;          // SQLite's action code (SQLITE_READ, SQLITE_PRAGMA, ...)
        QString arg1, arg2;      // its two details: table and column, pragma and value, ...
        QString database;        // "main", "temp" or an attached name; empty when none is named
        QString inner;           // the trigger or view whose inner statement asks; empty otherwise
        quint64 statement = 0;   // serial of the statement prepare() is compiling; 0 outside it
    };
    using Guard = std::function<bool(const AccessRequest& request)>;
    void setGuard(Guard guard);
    bool checkAccess(AccessRequest request) const;   // fills in the statement being compiled

    // Whole-file utilities for the database commands; the source must not be open for writing.
    static void copyFile(const QString& from, const QString& to);
    static void compact(const QString& from, const QString& to);
    static void repair(const QString& path);

    // Raises the AppError that matches the connection's last failure.
    [[noreturn]] void raise(int sqliteCode, const QString& context = QString()) const;
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params);

private:
    Database();
    qint64 counterIssued(const QString& table, const QString& counter);
    QString m_path;
    std::unique_ptr<ServerLink> m_server;
    QString m_connection;
    sqlite3* m_handle = nullptr;
    int m_depth = 0;
    Guard m_guard;
    quint64 m_statementSerial = 0;
    quint64 m_preparing = 0;      // serial of the statement being compiled, 0 when none
    QString m_readOnlyReason;     // why writes are refused; empty when they are allowed
};

// A transaction object: rolls back when it leaves scope uncommitted.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(&db) { db.beginTrans(); }
    ~Transaction()
    {
        if (!m_db) return;
        try {
            m_db->rollback();
        } catch (const std::exception& e) {
            // A destructor may not throw: the failed rollback goes to the log.
            qWarning("A transaction could not be rolled back: %s", e.what());
        } catch (...) {
            qWarning("A transaction could not be rolled back.");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() { m_db->commitTrans(); m_db = nullptr; }
    // Undoes it now, raising when it cannot be undone (leaving scope only logs that).
    void rollback()
    {
        Database* d = std::exchange(m_db, nullptr);
        d->rollback();
    }
private:
    Database* m_db;
};

// Binding form of a value, as stored.
QVariant toStored(const QVariant& value);

}  // namespace db
