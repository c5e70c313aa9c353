#pragma once
// The server engine of the database layer: a PostgreSQL connection through libpq. The layer's
// SQL (quoted or bracketed names, "?" parameters, Jet's column types) is rewritten here into the
// server's, and the server's answers come back in the stored forms the SQLite engine gives:
// integers, doubles, ISO date text, text and bytes. Not part of the layer's interface.
#include "platform/Db.h"
#include <QHash>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

// Rows of one statement, read whole, with the Jet type each column was declared with
// ("CURRENCY", "TEXT(10)"; empty for an expression, as SQLite gives none either).
struct ServerRows {
    QStringList names;
    QStringList types;
    std::vector<std::vector<QVariant>> rows;
    int changed = 0;
};

// A statement in the server's dialect, with the number of parameters it takes.
struct ServerSql {
    QString text;
    int parameters = 0;
    bool changesSchema = false;
    // A grouped read: the server plans it with the values of each run. A plan it would keep for
    // any values cannot tell a month of one company from a year of all of them, and may read
    // every company's rows; the planning costs little beside the read.
    bool planEachRun = false;
};

class ServerLink {
public:
    // Connects; a server that cannot be reached raises 3151, a missing database 3024.
    static std::unique_ptr<ServerLink> connect(const QString& conninfo, const OpenOptions& options);
    ~ServerLink();
    // The database a connection string names (its user's name when it names none).
    static QString databaseOf(const QString& conninfo);
    QString databaseName() const;
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // Runs one statement. Inside a transaction a failed statement undoes only itself, as on SQLite.
    ServerRows run(const QString& sql, const QVariantList& params);
    // A statement already in the server's dialect ($n parameters): the engine's own catalog reads.
    ServerRows runNative(const QString& sql, const QVariantList& params = {});
    // Runs statements without parameters, one after another.
    void runScript(const QString& script);
    // Transaction control, as it is: never wrapped in a statement's savepoint.
    void control(const QString& sql);
    // Writes sent without waiting for their answers, inside a transaction: each goes to the
    // server while the one before it runs. collect() reads the rows each changed, in order, and
    // raises the first failure; the transaction must then be rolled back to a savepoint taken
    // before the first was sent. Anything else run on the link reads the answers first.
    void send(const QString& sql, const QVariantList& params);
    std::vector<int> collect();
    void setInTransaction(bool inTransaction) { m_inTransaction = inTransaction; }
    // The server's text of a statement of ours; kept, since the ledger runs the same ones often.
    const ServerSql& translate(const QString& sql);
    // Makes a database on the server ready for our schema: the case-blind collation and
    // Jet's column types as domains. Harmless when they are there already.
    void prepareSchema();
    bool hasTables();
    // The server and database as messages name them ("/tmp/pg.x:5432, database ledger"); never the password.
    QString name() const;
    qint64 lastInsertId();
    // A session of its own on the same server and database, as the same account, named
    // application in the server's activity list: for a lock that must end with a session. The
    // caller owns it (PQfinish); 3151 when it cannot be had.
    PGconn* connectAlike(const QString& application) const;
    // A name or a text made safe for statements that take no parameters (role and schema
    // statements): PQescapeIdentifier and PQescapeLiteral.
    QString quoteIdentifier(const QString& name);
    QString quoteLiteral(const QString& text);
    // The SCRAM verifier of a role's password, made here so that the password itself never
    // reaches the server's statements or its log.
    QString passwordVerifier(const QString& role, const QString& password);
    // The counter column of a table, empty when it has none.
    QString counterColumn(const QString& table);
    void forgetSchema();

private:
    ServerLink() = default;
    ServerRows runTranslated(const ServerSql& translated, const QVariantList& params, const QString& sql);
    PGresult* exec(const QByteArray& sql, const QVariantList& params, int parameters);
    // One statement, prepared once per session (unless planned each run) and run in one round
    // trip, inside the statement's savepoint when a transaction is open. Null when it failed:
    // then the failure's result is in failure, and the transaction is as it was before the statement.
    PGresult* execPrepared(const QByteArray& sql, const QVariantList& params, int parameters, bool guarded,
                           PGresult*& failure, bool planEachRun = false);
    void dropPrepared();
    void dropPreparedWhenDue();   // before a statement is prepared: after dropPrepared(), or when there are too many
    void readSent();
    PGresult* execDirect(const QByteArray& text, const QVariantList& params, const ServerSql& translated, const QString& sql);
    ServerRows answerRows(PGresult* r, const ServerSql& translated);
    [[noreturn]] void fail(PGresult* result, const QString& sql);
    void loadNames();
    QString declaredType(unsigned table, int column);
    QString resolve(const QString& name);
    bool isStoredName(const QString& name);

    PGconn* m_conn = nullptr;
    QString m_name;
    bool m_namesLoaded = false;
    bool m_inTransaction = false;
    QString m_lastState;                             // SQLSTATE of the last failure
    QHash<QString, QString> m_names;                 // lower case -> stored name of tables and columns
    QSet<QString> m_neverNull;                      // lower case names of columns that are NOT NULL wherever they stand
    QHash<QString, ServerSql> m_translated;
    QHash<quint64, QString> m_declared;              // (table oid, column) -> Jet type
    QHash<unsigned, bool> m_tablesRead;
    QHash<QString, QString> m_counters;
    QHash<QByteArray, QByteArray> m_prepared;        // server text -> name of its prepared statement
    int m_preparedSerial = 0;
    bool m_deallocate = false;                       // prepared statements to drop before the next one
    // Writes sent whose answers are not read yet, and what the answers read so far said.
    struct Sent {
        QByteArray text;
        bool prepares = false;
        QString sql;
    };
    std::vector<Sent> m_sent;
    std::vector<int> m_sentCounts;
    PGresult* m_sentFailure = nullptr;
    QString m_sentFailedSql;
    bool m_sentLost = false;
};

}  // namespace db
