#pragma once
// Helpers shared by the tests of every layer.
#include "platform/MessageHost.h"
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace db { class Database; }

namespace testsupport {
// A folder that lives as long as the test.
class TempFolder {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
private:
    QTemporaryDir m_dir;
};
// Where a test's database lives. With TAVREL_TEST_SERVER set (a libpq connection string, as
// scripts/with-postgres.sh exports it) a database of its own on that server, made here and
// dropped with this object; otherwise a file of the given name in the folder.
class TestDatabase {
public:
    TestDatabase(const TempFolder& folder, const QString& fileName);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    QString target() const { return m_target; }
    bool onServer() const { return !m_serverDatabase.isEmpty(); }
private:
    QString m_target;
    QString m_serverDatabase;
};
// The test server's connection string; empty when tests run on SQLite files only.
QString testServer();

// A data set as "tavrel-setup --server" makes it, in a test database of its own on the test
// server (only when there is one), signed into as "Admin" with AdminPassword.
class ServerDataSet {
public:
    explicit ServerDataSet(const TempFolder& folder);
    QString target() const { return m_database.target(); }
    static inline const QString AdminPassword = QStringLiteral("Adm1n-secret");
private:
    TestDatabase m_database;
};

// A write the database refuses, for tests of failure paths on either engine (a full disk, a row
// locked elsewhere): each row that event ("BEFORE INSERT ON TransactionTemp", "BEFORE UPDATE OF
// PayDueDate ON InvoicesBatch") touches and when holds for (a condition on NEW or OLD, empty for
// every row) fails with message. name is the refusal's own; allowWrites(name) ends it.
void refuseWrites(db::Database& d, const QString& name, const QString& event, const QString& when, const QString& message);
// The same rows stay as they are without an error: the write quietly changes nothing there.
void ignoreWrites(db::Database& d, const QString& name, const QString& event, const QString& when);
void allowWrites(db::Database& d, const QString& name);
// Each row that event ("AFTER INSERT ON Transactions") touches and when holds for also runs
// statement, which may name the row as NEW or OLD: another workstation's write, at a moment a
// test could not reach otherwise. allowWrites(name) ends it.
void alsoWrite(db::Database& d, const QString& name, const QString& event, const QString& when, const QString& statement);

// The error number an action raises as AppError; 0 when it raises none.
int errorNumber(const std::function<void()>& action);
// The texts of the boxes a scripted host was shown, in order.
QStringList shownTexts(const ScriptedMessageHost& host);

// A scripted host that runs a probe (another workstation's write) each time a box is shown,
// so a test sees that no question waits inside an open write transaction.
class ProbingMessageHost : public ScriptedMessageHost {
public:
    std::function<void()> probe;
    QStringList failures;          // "box text: error" for each probe that failed
    int msgBox(const QString& text, int flags, const QString& title) override;
};
// Compares report lines with an expected text file beside the tests (path from the source tree),
// line by line, naming the file and line of each difference.
void expectLines(const QStringList& actual, const QString& expectedFile);
// Text of a file beside the tests (expected report output), relative to the source tree.
QString sourceFile(const QString& relativePath);
// The first column of every row as stored, nulls left out, joined with commas: a list of
// values to compare in one line, in the order the query gives.
QString joinedColumn(db::Database& d, const QString& sql);
// For a forked child standing in for another workstation: runs work and ends the process with
// its code, or with 1 after writing what it threw to stderr (the parent sees only the code).
[[noreturn]] void endChild(const std::function<int()>& work);
}
