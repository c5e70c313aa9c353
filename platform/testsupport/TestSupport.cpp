/*
 * Gives tests a database to work in, ways to make that database refuse, skip or add writes on
 * chosen rows, and helpers to compare what came out. testServer() decides where the database lives
 * and isServer() which dialect a trigger is written in, so one test can run on either engine.
 * refuseWrites, ignoreWrites and alsoWrite install a trigger under the caller's name, and
 * allowWrites removes it by that name. A data set that cannot be made, or a database that cannot
 * be dropped, is reported as a non-fatal googletest failure.
 */
#include "platform/testsupport/TestSupport.h"
#include "data/ServerSetup.h"
#include "platform/Db.h"
#include "platform/DbServer.h"
#include "platform/Error.h"
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace testsupport {

QString testServer() { return qEnvironmentVariable("TAVREL_TEST_SERVER"); }

namespace {
// Numbers the databases made by this process; the process id in the name keeps test programs that
// share a server apart.
QAtomicInt g_serverDatabases;
}

TestDatabase::TestDatabase(const TempFolder& folder, const QString& fileName)
{
    const QString server = testServer();
    if (server.isEmpty()) {
        m_target = folder.file(fileName);
        return;
    }
    // Process 4711 gets tavrel_test_4711_0, then tavrel_test_4711_1, and so on.
    const QString name = QStringLiteral("tavrel_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_serverDatabases.fetchAndAddRelaxed(1));
    db::Database::open(server)->execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    m_serverDatabase = name;
    m_target = server + QStringLiteral(" dbname=") + name;   // a later keyword overrides the server's own
}

TestDatabase::~TestDatabase()
{
    if (m_serverDatabase.isEmpty()) return;
    // An exception leaving a destructor would end the process, so an AppError becomes a failure of
    // the running test.
    try {
        auto server = db::Database::open(testServer());
        // FORCE ends sessions still connected, which would otherwise make the drop fail. The
        // database goes first because PostgreSQL refuses to drop a role that still owns objects or
        // holds privileges.
        server->execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_serverDatabase));
        // Roles outlive their database: a workgroup set up in it leaves its prefixed roles behind.
        QStringList roles;
        // The closing underscore keeps neighbours apart: tavrel_test_4711_1_ does not match the
        // roles of tavrel_test_4711_10.
        for (db::Query q(*server, QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, ?)"),
                         {m_serverDatabase.toCaseFolded() + QLatin1Char('_')});
             q.next();)
            roles << QLatin1Char('"') + q.text(0).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        if (!roles.isEmpty()) server->execute(QStringLiteral("DROP ROLE ") + roles.join(QStringLiteral(", ")));
    } catch (const AppError& e) {
        ADD_FAILURE() << "the test database " << m_serverDatabase.toStdString() << " was not dropped: " << e.what();
    }
}

namespace {
// A trigger on either engine. SQLite says what to do in the trigger itself; the server runs a
// function of the same name, which RETURNs the row to let the write go on.
void addTrigger(db::Database& d, const QString& name, const QString& event, const QString& when, bool ignore,
                const QString& message)
{
    // The message goes into a quoted SQL literal, so can't is passed as can''t.
    QString quotedMessage = message;
    quotedMessage.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!d.isServer()) {
        const QString action = ignore ? QStringLiteral("RAISE(IGNORE)") : QStringLiteral("RAISE(ABORT, '%1')").arg(quotedMessage);
        d.executeScript(QStringLiteral("CREATE TRIGGER \"%1\" %2 %3 BEGIN SELECT %4; END")
                            .arg(name, event, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, action));
        return;
    }
    // Names as stored, quoted: the server folds bare ones to lower case.
    const auto serverText = [&](const QString& text) {
        // translate() is given a whole statement, so the fragment travels behind "SELECT " and
        // those seven characters are cut off again.
        return d.server()->translate(QStringLiteral("SELECT ") + text).text.mid(7);
    };
    // A BEFORE row trigger that returns null cancels the row. NEW is null for a delete, so a
    // delete must return OLD to go on.
    const QString row = event.contains(QLatin1String("DELETE"), Qt::CaseInsensitive) ? QStringLiteral("OLD") : QStringLiteral("NEW");
    // Ignoring uses that same rule: RETURN NULL skips the row without an error.
    const QString refusal = ignore ? QStringLiteral("RETURN NULL;") : QStringLiteral("RAISE EXCEPTION '%1';").arg(quotedMessage);
    const QString body = when.isEmpty() ? refusal
                                        : QStringLiteral("IF %1 THEN %2 END IF;").arg(serverText(when), refusal);
    d.server()->runNative(QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $tavrel$ BEGIN %2 "
                                         "RETURN %3; END $tavrel$; CREATE TRIGGER \"%1\" %4 FOR EACH ROW EXECUTE FUNCTION \"%1\"()")
                              .arg(name, body, row, serverText(event)));
}
}  // namespace

void refuseWrites(db::Database& d, const QString& name, const QString& event, const QString& when, const QString& message)
{
    addTrigger(d, name, event, when, false, message);
}

void ignoreWrites(db::Database& d, const QString& name, const QString& event, const QString& when)
{
    addTrigger(d, name, event, when, true, QString());
}

// The statement comes without its closing semicolon, which both branches add. The server ignores
// what an AFTER row trigger returns, so its function can end with RETURN NULL.
void alsoWrite(db::Database& d, const QString& name, const QString& event, const QString& when, const QString& statement)
{
    if (!d.isServer()) {
        d.executeScript(QStringLiteral("CREATE TRIGGER \"%1\" %2 %3 BEGIN %4; END")
                            .arg(name, event, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, statement));
        return;
    }
    const QString written = d.server()->translate(statement).text;
    // An empty condition becomes true, so the IF in the function body is valid either way.
    const QString condition = d.server()->translate(QStringLiteral("SELECT ") + (when.isEmpty() ? QStringLiteral("true") : when)).text.mid(7);
    d.server()->runNative(QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $tavrel$ BEGIN IF %2 THEN %3; "
                                         "END IF; RETURN NULL; END $tavrel$; CREATE TRIGGER \"%1\" %4 FOR EACH ROW EXECUTE FUNCTION \"%1\"()")
                              .arg(name, condition, written, d.server()->translate(QStringLiteral("SELECT ") + event).text.mid(7)));
}

void allowWrites(db::Database& d, const QString& name)
{
    // CASCADE takes the trigger along with its function. The server's DROP TRIGGER would also need
    // the table's name, which is not known here.
    if (d.isServer()) d.server()->runNative(QStringLiteral("DROP FUNCTION \"%1\"() CASCADE").arg(name));
    else d.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
}

ServerDataSet::ServerDataSet(const TempFolder& folder) : m_database(folder, QStringLiteral("dataset"))
{
    const DataFolder::SetupReport report = DataFolder::setupServer(target(), AdminPassword);
    if (!report.ok) ADD_FAILURE() << "the data set was not made: " << report.error.toStdString();
}

QStringList shownTexts(const ScriptedMessageHost& host)
{
    QStringList texts;
    for (const auto& m : host.shown) texts << m.text;
    return texts;
}

// An exception other than AppError passes through to the test.
int errorNumber(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

QString sourceFile(const QString& relativePath)
{
    QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/") + relativePath);
    // An unreadable file gives empty text, which expectLines compares as a single empty line.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

void endChild(const std::function<int()>& work)
{
    // Stays 1 unless work returns, so a child that threw is told apart from one that returned 0.
    int code = 1;
    try {
        code = work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the other workstation failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "the other workstation failed with an exception that is no std::exception\n");
    }
    // _exit skips exit handlers, static destructors and the flushing of stdio buffers. The child
    // holds copies of its parent's, which must not run or be written twice.
    std::fflush(stderr);
    _exit(code);
}

QString joinedColumn(db::Database& d, const QString& sql)
{
    QStringList values;
    // Rows 3, null and 5 give "3,5".
    for (db::Query q(d, sql); q.next();)
        if (!q.value(0).isNull()) values << db::toStored(q.value(0)).toString();
    return values.join(QLatin1Char(','));
}

void expectLines(const QStringList& actual, const QString& expectedFile)
{
    QString text = sourceFile(expectedFile);
    // Without this the final newline would count as one more, empty, expected line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    const QStringList expected = text.split(QLatin1Char('\n'));
    // Runs to the end of the longer list, so a line too many or too few on either side shows up
    // against <missing>.
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.value(i, QStringLiteral("<missing>")).toStdString(),
                  expected.value(i, QStringLiteral("<missing>")).toStdString())
            << expectedFile.toStdString() << " line " << i + 1;
}

int ProbingMessageHost::msgBox(const QString& text, int flags, const QString& title)
{
    // The probe runs before the scripted answer is given, at the moment a user would be looking at
    // the box. Its error is collected rather than thrown, so the code under test carries on
    // undisturbed.
    if (probe) {
        try {
            probe();
        } catch (const AppError& e) {
            failures << text + QStringLiteral(": ") + e.description();
        }
    }
    return ScriptedMessageHost::msgBox(text, flags, title);
}

}  // namespace testsupport
