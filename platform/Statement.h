#pragma once
// A statement prepared once and run again and again with new values, for work that goes row
// by row over many rows (posting). Values bind by position from 1, columns read by position
// from 0, typed by the column's declared type as every recordset reads them. Failures raise
// AppError with Jet's numbers, as the rest of the database layer does.
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

struct sqlite3_value;

namespace db {

// One column's value as the database holds it, copied off its row.
class StoredValue {
public:
    StoredValue() = default;
    ~StoredValue();
    StoredValue(StoredValue&& other) noexcept : m_value(other.m_value), m_serverValue(std::move(other.m_serverValue))
    {
        other.m_value = nullptr;
    }
    StoredValue& operator=(StoredValue&& other) noexcept;
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;

private:
    friend class Statement;
    sqlite3_value* m_value = nullptr;   // null: no value taken yet, bound as null
    QVariant m_serverValue;             // the same on the server engine
};

class Statement : public RowValues {
public:
    Statement(Database& db, const QString& sql);
    ~Statement() override;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binding a value ends the previous run, so a statement can be bound again straight away.
    Statement& bind(int pos, qint64 value);
    Statement& bind(int pos, const std::optional<qint64>& value);
    Statement& bind(int pos, Currency value);
    Statement& bind(int pos, const QString& value);
    Statement& bind(int pos, const QDate& value);       // an invalid date binds null
    Statement& bind(int pos, const QVariant& value);    // any value, in its stored form
    Statement& bindNull(int pos);
    Statement& bind(int pos, const StoredValue& value);

    // Steps to the next row: false after the last one.
    bool step();
    // Runs to the end and gets ready to run again; the number of rows changed.
    int run();
    // Ends the current run; the bound values stay.
    void reset();

    // The current row's columns.
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage storage(int col) const;                     // as stored, whatever the declared type
    bool isNull(int col) const { return storage(col) == Storage::Null; }
    std::optional<qint64> optionalInteger(int col) const;   // null is nullopt
    qint64 integer(int col) const;                      // null is 0
    QString text(int col) const;                        // null is ""
    QString storedText(int col) const;                  // as stored, for messages about bad values
    // The column exactly as stored, byte for byte, kept after the row is left: bound back it
    // is stored unchanged, as a copy by SQL would store it.
    StoredValue storedValue(int col) const;
    // A stored form that reads as no date (null, or an impossible day such as 2026-02-30) is an
    // invalid date; storage() tells the two apart.
    QDate date(int col) const;
    // Null is 0. A text that is not an amount raises 13, a value beyond the currency range 6.
    Currency currency(int col) const;

    using RowValues::currency;
    using RowValues::date;
    using RowValues::integer;
    using RowValues::isNull;
    using RowValues::text;

    int fieldCount() const override;
    QString fieldName(int pos) const override;

    // The declared types of the columns of a query that Qt's SQLite driver has run, so a grid
    // can tell amounts and dates from plain values; empty when the query is not one of ours.
    static QStringList declaredTypes(const QSqlQuery& executed);

protected:
    QVariant rawValue(int pos) const override;
    QString declaredType(int pos) const override;
    QString upperDeclaredType(int pos) const override;

private:
    friend class StatementGroup;
    [[noreturn]] void fail(int code) const;
    void check(int rc) const;
    void beginBinding();
    Statement& bindOnServer(int pos, const QVariant& stored);

    Database* m_db;
    QString m_sql;
    sqlite3_stmt* m_st = nullptr;
    // On the server engine: the values bound, and the rows of the current run, read whole.
    bool m_onServer = false;
    std::vector<QVariant> m_serverParams;
    std::shared_ptr<const ServerRows> m_serverRows;
    qsizetype m_serverRow = -1;
    bool m_running = false;      // stepped since the last reset
    bool m_onRow = false;
    mutable QStringList m_upperTypes;   // of the current run's columns, once asked for
};

// Writes that run one after another without waiting for each to end: on the server each is
// sent while the one before it runs, and their counts are read once, at the end. Whole or not
// at all: it holds a savepoint, and a failure undoes every write of the group, then raises.
// Meant for writes that return no rows; opened inside a transaction.
class StatementGroup {
public:
    explicit StatementGroup(Database& d);
    ~StatementGroup();   // not finished: undone
    StatementGroup(const StatementGroup&) = delete;
    StatementGroup& operator=(const StatementGroup&) = delete;

    // Runs the statement with the values bound now; it may be bound again straight away.
    void run(Statement& s);
    // Writes run so far.
    size_t size() const { return m_runs; }
    // The rows each write changed, in the order they ran; the savepoint is kept.
    std::vector<int> finish();

private:
    Database& m_db;
    std::optional<Transaction> m_savepoint;
    std::vector<int> m_counts;   // each engine but the server: counted as they run
    size_t m_runs = 0;
};

}  // namespace db
