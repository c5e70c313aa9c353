#include "core/DatabaseCommands.h"
#include "core/LedgerDb.h"
#include "platform/DbMaintenance.h"
#include "platform/StatusLine.h"
#include "test_startup_fixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>

using namespace TavrelGlobal;

namespace {

// Another workstation: a process of its own running body, which opens the file as Tavrel does.
// The two sides take turns through signal() and await().
class OtherWorkstation {
public:
    // Only the parent returns from this constructor; the child runs body and ends. If a pipe
    // cannot be made there is no child, and leave() gives -1.
    explicit OtherWorkstation(const std::function<void(OtherWorkstation&)>& body)
    {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        m_pid = fork();
        const bool child = m_pid == 0;
        // Each side closes the two ends it does not use. If the child kept the writing end of its
        // own input, its await() would never see the end of the pipe, and leave() would wait
        // forever.
        close(child ? down[1] : down[0]);
        close(child ? up[0] : up[1]);
        m_in = child ? down[0] : up[0];
        m_out = child ? up[1] : down[1];
        if (!child) return;
        int status = 0;
        try {
            body(*this);
        } catch (...) {
            status = 1;
        }
        // Ends the child at once, without running the exit handlers and static destructors it
        // inherited, and without returning into the test run. An exception from body becomes exit
        // status 1.
        _exit(status);
    }
    // Opens the file and keeps it open, idle, until it is let go.
    static std::function<void(OtherWorkstation&)> holding(const QString& file)
    {
        // Signals only once the file is open. If opening throws, the child ends without a signal,
        // so the parent's await() returns false instead of hanging. The handle is released when
        // await() returns, before the process exits.
        return [file](OtherWorkstation& me) {
            const auto d = db::Database::open(file);
            me.signal();
            me.await();
        };
    }
    ~OtherWorkstation() { leave(); }
    void signal() { (void)!write(m_out, "x", 1); }
    bool await() { char c; return read(m_in, &c, 1) == 1; }   // false once the other side has ended
    // Lets the other side finish; its exit status.
    int leave()
    {
        if (m_pid <= 0) return m_status;
        // Closing the pipe is what lets a child waiting in await() go on. Only then can waitpid
        // return, so the order matters.
        close(m_out);
        close(m_in);
        int status = 0;
        waitpid(m_pid, &status, 0);
        // Marks the child as collected: a later call, such as the destructor's, returns the kept
        // status and does not wait again.
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_status = -1;
};

// The file's raw content, for checking that a refused command left every byte alone. Gives an
// empty array if the file cannot be opened.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loaded ledger with rows of its own, and the commands' programs replaced by a recorder.
class DatabaseCommandsTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        makeDataFolder();
        ASSERT_TRUE(loadAsAdmin().databasesOpen);
        ledgerDb().executeScript(QStringLiteral(
            "CREATE TABLE Scratch (Id INTEGER PRIMARY KEY, Note TEXT(40));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO Scratch (Note) SELECT 'row ' || i FROM n;"
            "DELETE FROM Scratch WHERE Id > 250;"));
        DatabaseCommands::setProgramRunner(
            [this](const QString& program, const QStringList& args, const std::function<void()>& finished) {
                started.push_back(Started{program, args, bool(finished), hasLedgerDb()});
                if (duringRun) duringRun();
                if (finished && holdFinish) running = finished;
                else if (finished) finished();
                return true;
            });
    }
    void TearDown() override
    {
        DatabaseCommands::setProgramRunner({});
        StartupTest::TearDown();
    }

    // Opens the file by its path through a connection of its own, so it counts what is on disk
    // under that name, not what the ledger's handle sees.
    static qint64 rowsIn(const QString& file)
    {
        auto d = db::Database::open(file);
        return d->scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch")).toLongLong();
    }
    QString inData(const QString& name) const { return dataFolder() + QLatin1Char('/') + name; }
    QStringList titles() const
    {
        QStringList t;
        for (const auto& s : host.shown) t << s.title;
        return t;
    }

    struct Started { QString program; QStringList arguments; bool wait; bool ledgerOpen; };
    std::vector<Started> started;
    std::function<void()> duringRun;
    bool holdFinish = false;          // the program keeps running until running() is called
    std::function<void()> running;
};

TEST_F(DatabaseCommandsTest, CompactKeepsTheOldCopyWhenAskedAndReopensTheLedger)
{
    // Yes to start, the file to compact, Yes to keep the old copy, and OK to the renaming. The
    // file dialog is not counted among the messages, which is why three are expected.
    host.answer(Msg::Yes);
    host.answerFile(ledgerFile());
    host.answer(Msg::Yes);
    host.answer(Msg::OK);
    DatabaseCommands::CompactDatabase();
    EXPECT_EQ(testsupport::shownTexts(host).size(), 3u) << testsupport::shownTexts(host).join('|').toStdString();
    EXPECT_EQ(host.shown[2].text,
              QStringLiteral("Old Database will be renamed to: old_tavrel.mdb.  Pressing CANCEL will remove the old Database."));
    ASSERT_TRUE(hasLedgerDb());
    EXPECT_EQ(ledgerDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch")).toLongLong(), 250);
    EXPECT_TRUE(QFileInfo::exists(inData(QStringLiteral("old_tavrel.mdb"))));
    EXPECT_FALSE(QFileInfo::exists(inData(QStringLiteral("new_tavrel.mdb"))));
    EXPECT_EQ(rowsIn(inData(QStringLiteral("old_tavrel.mdb"))), 250);
    // The kept copy still has the space of the 250 deleted rows, so the compacted file must be
    // smaller.
    EXPECT_LT(QFileInfo(ledgerFile()).size(), QFileInfo(inData(QStringLiteral("old_tavrel.mdb"))).size());
    EXPECT_TRUE(db::integrityProblems(ledgerFile()).isEmpty());
}

TEST_F(DatabaseCommandsTest, CompactLeavesTheOriginalWhenTheNewFileCannotBeWritten)
{
    // No: nothing is closed or changed.
    host.answer(Msg::No);
    DatabaseCommands::CompactDatabase();
    EXPECT_TRUE(hasLedgerDb());

    // Occupies the name the compacted file is first written under. The command has to report this,
    // keep the ledger usable, and leave the stranger's file as it was.
    QFile taken(inData(QStringLiteral("new_tavrel.mdb")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("in the way");
    taken.close();
    host.answer(Msg::Yes);
    host.answerFile(ledgerFile());
    DatabaseCommands::CompactDatabase();
    EXPECT_EQ(host.shown.back().title, QStringLiteral("COMPACT DATABASE"));
    EXPECT_TRUE(hasLedgerDb());
    EXPECT_EQ(rowsIn(ledgerFile()), 250);
    // The file on disk and the reopened ledger must agree, so the ledger is not attached to some
    // other file.
    EXPECT_EQ(rowsIn(ledgerFile()), ledgerDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch")).toLongLong());
    QFile f(inData(QStringLiteral("new_tavrel.mdb")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("in the way"));

}

TEST_F(DatabaseCommandsTest, CopyRefusesTheSameFileAndCopiesWhatOthersHaveWritten)
{
    host.answer(Msg::Yes);
    host.answerFile(ledgerFile());
    // The same file spelled another way, through the parent folder and a "." step. Comparing the
    // two paths as text would let it pass.
    host.answerFile(dataFolder() + QStringLiteral("/../hestrasys/./tavrel.mdb"));
    host.answer(Msg::No);
    DatabaseCommands::CopyDatabase();
    EXPECT_EQ(host.shown[1].text, QStringLiteral("FROM file cannot be the same as the TO file.  Do you want to try again?"));
    EXPECT_TRUE(hasLedgerDb());

    // Another workstation has written rows that are still in its log, and keeps the file open.
    auto other = db::Database::open(ledgerFile());
    // The handle stays open to the end of the test, so the row has not been folded into the main
    // file by a last close. A plain copy of that file alone could miss it; 251 rows show that it
    // came along.
    other->execute(QStringLiteral("INSERT INTO Scratch (Note) VALUES ('from elsewhere')"));
    const QString target = inData(QStringLiteral("copy.mdb"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file replaced by the copy");
    old.close();
    host.answer(Msg::Yes);
    host.answerFile(ledgerFile());
    host.answerFile(target);
    DatabaseCommands::CopyDatabase();
    EXPECT_EQ(rowsIn(target), 251);
    EXPECT_TRUE(db::integrityProblems(target).isEmpty());
    // No working file may stay behind, hidden ones included.
    EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("*.copying")}, QDir::Hidden | QDir::Files).isEmpty());
    EXPECT_TRUE(hasLedgerDb());
}

TEST_F(DatabaseCommandsTest, RepairRebuildsASoundFileAndReportsOneDamagedBeyondIt)
{
    host.answer(Msg::Yes);
    host.answerFile(ledgerFile());
    DatabaseCommands::RepairDatabase();
    EXPECT_EQ(host.shown.back().text,
              QStringLiteral("Database successfully Repaired.  You should now verify that the database is accessible."));
    EXPECT_EQ(rowsIn(ledgerFile()), 250);

    // A copy whose table pages were overwritten.
    const QString damaged = inData(QStringLiteral("damaged.mdb"));
    db::copyDatabase(ledgerFile(), damaged);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // Leaves the first 8192 bytes and overwrites everything after them, so the file still begins
    // like a database but its rows cannot be read.
    for (qint64 at = 4096 * 2; at < size; at += 4096) {
        f.seek(at);
        f.write(QByteArray(4096, '\xA5'));
    }
    f.close();
    // Taken after the damage, because a failed repair must leave even a damaged file byte for byte
    // as it was found.
    const QByteArray before = [&] { QFile g(damaged); g.open(QIODevice::ReadOnly); return g.readAll(); }();
    host.answer(Msg::Yes);
    host.answerFile(damaged);
    DatabaseCommands::RepairDatabase();
    EXPECT_TRUE(host.shown.back().text.startsWith(QStringLiteral("The database could not be repaired and was left as it was")))
        << host.shown.back().text.toStdString();
    EXPECT_EQ(host.shown.back().title, QStringLiteral("REPAIR DATABASE"));
    QFile g(damaged);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(inData(QStringLiteral("repair_damaged.mdb"))));
    EXPECT_TRUE(hasLedgerDb());
}

TEST_F(DatabaseCommandsTest, RefusesToReplaceAFileOpenOnAnotherWorkstationUntilItIsClosed)
{
    const QString copy = inData(QStringLiteral("copy.mdb"));
    db::copyDatabase(ledgerFile(), copy);
    ledgerDb().execute(QStringLiteral("INSERT INTO Scratch (Note) VALUES ('since the copy')"));
    struct Case {
        const char* name;
        void (*command)();
        QString held;                       // the file the other workstation has open
        QStringList files;                  // chosen in the command's dialogs
        std::function<void()> answersAfterSuccess;
        std::function<bool()> succeeded;
    };
    const std::vector<Case> cases = {
        {"compact", DatabaseCommands::CompactDatabase, ledgerFile(), {ledgerFile()},
         [this] { host.answer(Msg::No); },
         [this, copy] { return QFileInfo(ledgerFile()).size() < QFileInfo(copy).size() && rowsIn(ledgerFile()) == 251; }},
        {"repair", DatabaseCommands::RepairDatabase, ledgerFile(), {ledgerFile()}, [] {},
         [this] { return host.shown.back().text.startsWith(QStringLiteral("Database successfully Repaired.")); }},
        {"copy over", DatabaseCommands::CopyDatabase, copy, {ledgerFile(), copy}, [] {},
         [&] { return rowsIn(copy) == 251; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Startup::closeDatabases();           // nothing of ours open on the file when the other process starts
        OtherWorkstation other(OtherWorkstation::holding(c.held));
        ASSERT_TRUE(other.await());
        const QByteArray before = bytesOf(c.held);
        ASSERT_TRUE(loadAsAdmin().databasesOpen);
        host.shown.clear();
        host.answer(Msg::Yes);
        for (const QString& f : c.files) host.answerFile(f);
        c.command();
        ASSERT_EQ(host.shown.size(), 2u) << testsupport::shownTexts(host).join('|').toStdString();
        EXPECT_EQ(host.shown[1].text.toStdString(), QStringLiteral("The database '%1' is open on another workstation; close Tavrel there and try again.")
                                          .arg(QDir::toNativeSeparators(c.held)).toStdString());
        EXPECT_EQ(bytesOf(c.held), before);
        EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("new_*"), QStringLiteral("repair_*"), QStringLiteral("*.copying")},
                                                 QDir::Hidden | QDir::Files).isEmpty());
        EXPECT_TRUE(hasLedgerDb());

        other.leave();
        host.answer(Msg::Yes);
        for (const QString& f : c.files) host.answerFile(f);
        c.answersAfterSuccess();
        c.command();
        EXPECT_TRUE(c.succeeded()) << testsupport::shownTexts(host).join('|').toStdString();
        EXPECT_TRUE(db::integrityProblems(c.held).isEmpty());
        EXPECT_TRUE(hasLedgerDb());
    }
}

TEST_F(DatabaseCommandsTest, AWorkstationOpeningTheFileWhileItIsCompactedWritesToTheCompactedFile)
{
    Startup::closeDatabases();
    OtherWorkstation other([this](OtherWorkstation& me) {
        // Waits until the parent has begun compacting, so the open below meets a file that is
        // already held.
        me.await();                                    // the compaction holds the file now
        const auto d = db::Database::open(ledgerFile());
        d->execute(QStringLiteral("INSERT INTO Scratch (Note) VALUES ('written elsewhere')"));
    });
    {
        // The inner block sets the lifetime: the compaction takes hold of the file here and is
        // finished and destroyed before the other process is waited for.
        db::Compaction compaction(ledgerFile(), inData(QStringLiteral("new_tavrel.mdb")));
        other.signal();
        QThread::msleep(300);                          // by now it waits for the file
        compaction.replaceOriginal();
    }
    // Status 0 means the other process opened the file and inserted its row without an exception.
    EXPECT_EQ(other.leave(), 0);
    EXPECT_TRUE(db::integrityProblems(ledgerFile()).isEmpty());
    auto d = db::Database::open(ledgerFile());
    // Had the other process kept the replaced file, its row would be lost with it. One row found
    // here, and 251 in all, show that it wrote to the new one.
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch WHERE Note = 'written elsewhere'")).toLongLong(), 1);
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch")).toLongLong(), 251);
}

TEST_F(DatabaseCommandsTest, CompanionProgramsStartFromTheProgramsOwnFolder)
{
    // The account that signed in decides, not the name on the command line ("jones").
    duringRun = [this] {
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, AdminPassword);
        wg.removeMember(Workgroup::AdminUser, Workgroup::UsersGroup);
    };
    DatabaseCommands::UserSecurity();
    DatabaseCommands::ViewErrorLog();
    ASSERT_EQ(started.size(), 2u);
    const QDir own(QCoreApplication::applicationDirPath());
    EXPECT_EQ(started[0].program, own.filePath(QStringLiteral("wardrel")));
    EXPECT_TRUE(started[0].arguments.isEmpty());
    EXPECT_TRUE(started[0].wait);
    EXPECT_FALSE(started[0].ledgerOpen);          // closed while it runs
    EXPECT_EQ(started[1].program, own.filePath(QStringLiteral("faultlens")));
    EXPECT_EQ(started[1].arguments, QStringList{QStringLiteral("--account=Admin")});   // who signed in, not "jones"
    EXPECT_FALSE(started[1].wait);
    EXPECT_TRUE(started[1].ledgerOpen);
    EXPECT_EQ(gAdmins, QStringLiteral("Admins"));
    EXPECT_TRUE(hasLedgerDb());
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(DatabaseCommandsTest, AdminsFollowsTheSignedInAccountsMembershipAfterUserSecurity)
{
    Startup::closeDatabases();
    {
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, AdminPassword);
        wg.addUser(QStringLiteral("clerk"), QStringLiteral("pw"));
    }
    Settings::SaveSetting(AppTitle, Startup::WorkgroupSection, Startup::WorkgroupUserKey, QStringLiteral("clerk"));
    ASSERT_TRUE(Startup::load({QStringLiteral("Admin")}, [](const QString&) { return std::optional<QString>(QStringLiteral("pw")); },
                              chosenPassword())
                    .databasesOpen);
    DatabaseCommands::UserSecurity();
    EXPECT_EQ(gAdmins, QString());                // the command line's "Admin" does not count
    duringRun = [this] {
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, AdminPassword);
        wg.addMember(QStringLiteral("clerk"), Workgroup::AdminsGroup);
    };
    DatabaseCommands::UserSecurity();
    EXPECT_EQ(gAdmins, QStringLiteral("Admins"));
    // The new rights hold on Hestra's database at once.
    EXPECT_NO_THROW(gHestraDb->execute(QStringLiteral("DELETE FROM \"Error Log\" WHERE 0")));
}

// Wardrel runs beside Tavrel: the command returns at once, and the membership and the ledger
// follow when it ends; a second start meanwhile does nothing.
TEST_F(DatabaseCommandsTest, UserSecurityWaitsForWardrelWithoutHoldingTheProgram)
{
    std::vector<bool> busy;
    DatabaseCommands::setBusyHandler([&busy](bool b) { busy.push_back(b); });
    holdFinish = true;
    duringRun = [this] {
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, AdminPassword);
        wg.addUser(QStringLiteral("lead"), QStringLiteral("lead-pw1"));
    };
    DatabaseCommands::UserSecurity();
    ASSERT_TRUE(running);
    EXPECT_TRUE(DatabaseCommands::securityRunning());
    EXPECT_FALSE(hasLedgerDb());
    EXPECT_EQ(busy, std::vector<bool>{true});
    DatabaseCommands::UserSecurity();
    EXPECT_EQ(started.size(), 1u);

    gAdmins.clear();
    running();
    EXPECT_FALSE(DatabaseCommands::securityRunning());
    EXPECT_TRUE(hasLedgerDb());
    EXPECT_EQ(gAdmins, QStringLiteral("Admins"));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host.shown.empty());
    DatabaseCommands::setBusyHandler({});
}

TEST(DatabaseCommandsPrograms, AWaitedProgramEndsOnTheEventLoop)
{
    bool ended = false;
    ASSERT_TRUE(DatabaseCommands::startProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2")},
                                               [&ended] { ended = true; }));
    EXPECT_FALSE(ended);   // returned while it still runs
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 10000));
    EXPECT_FALSE(DatabaseCommands::startProgram(QStringLiteral("/nonexistent/wardrel"), {}, [&ended] { ended = false; }));
    EXPECT_TRUE(ended);
}

// Copy, Compact and Repair replace or rebuild files: a clerk outside "Admins" is refused before
// anything is closed or chosen.
TEST_F(DatabaseCommandsTest, OnlyAdminsCopyCompactOrRepair)
{
    Startup::closeDatabases();
    {
        Workgroup wg = Workgroup::open(workgroupFile());
        wg.signIn(Workgroup::AdminUser, AdminPassword);
        wg.addUser(QStringLiteral("clerk"), QStringLiteral("clerk-pw"));
    }
    Settings::SaveSetting(AppTitle, Startup::WorkgroupSection, Startup::WorkgroupUserKey, QStringLiteral("clerk"));
    ASSERT_TRUE(Startup::load({QStringLiteral("Admin")}, [](const QString&) { return std::optional<QString>(QStringLiteral("clerk-pw")); },
                              chosenPassword())
                    .databasesOpen);
    EXPECT_TRUE(gAdmins.isEmpty());
    const QByteArray before = bytesOf(ledgerFile());
    const struct { const char* title; void (*command)(); } cases[] = {
        {"COPY DATABASE", DatabaseCommands::CopyDatabase},
        {"COMPACT DATABASE", DatabaseCommands::CompactDatabase},
        {"REPAIR DATABASE", DatabaseCommands::RepairDatabase},
    };
    for (const auto& c : cases) {
        host.shown.clear();
        host.answerFile(ledgerFile());
        host.answerFile(inData(QStringLiteral("copy.mdb")));
        c.command();
        ASSERT_EQ(host.shown.size(), 1u) << c.title;
        EXPECT_EQ(host.shown[0].text, QStringLiteral("Only members of the Admins group may copy, compact or repair a database."));
        EXPECT_EQ(host.shown[0].title, QString::fromLatin1(c.title));
        EXPECT_TRUE(hasLedgerDb());
        // The file dialogs were never shown: their answers are still queued for the next case.
        EXPECT_EQ(host.openFileName(QString(), QString(), QString()), ledgerFile());
        host.saveFileName(QString(), QString(), QString());
    }
    EXPECT_EQ(bytesOf(ledgerFile()), before);
    EXPECT_FALSE(QFileInfo::exists(inData(QStringLiteral("copy.mdb"))));
}

// The workgroup file and Hestra's database are open while Tavrel runs: a copy never lands on them.
TEST_F(DatabaseCommandsTest, CopyNeverReplacesTheWorkgroupOrHestrasDatabase)
{
    const QStringList targets{workgroupFile(), dataFolder() + QStringLiteral("/../hestrasys/./") + DataFolder::HestraDbName};
    for (const QString& target : targets) {
        const QByteArray before = bytesOf(target);
        host.shown.clear();
        host.answer(Msg::Yes);
        host.answerFile(ledgerFile());
        host.answerFile(target);
        host.answer(Msg::No);
        DatabaseCommands::CopyDatabase();
        ASSERT_EQ(host.shown.size(), 2u) << target.toStdString();
        EXPECT_EQ(host.shown[1].text, QStringLiteral("The TO file is in use by Tavrel and cannot be replaced.  Do you want to try again?"));
        EXPECT_EQ(bytesOf(target), before);
        EXPECT_TRUE(hasLedgerDb());
    }
    EXPECT_NO_THROW(Workgroup::signIn(workgroupFile(), Workgroup::AdminUser, AdminPassword));
}

// A repair killed half-way leaves its work file behind; the next repair clears it and goes on.
TEST_F(DatabaseCommandsTest, RepairClearsTheWorkFileOfAnInterruptedRepair)
{
    for (const QString& leftover : {QStringLiteral("repair_tavrel.mdb"), QStringLiteral("repair_tavrel.mdb-journal")}) {
        QFile f(inData(leftover));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a rebuild");
    }
    host.answer(Msg::Yes);
    host.answerFile(ledgerFile());
    DatabaseCommands::RepairDatabase();
    EXPECT_EQ(testsupport::shownTexts(host).last(),
              QStringLiteral("Database successfully Repaired.  You should now verify that the database is accessible."));
    EXPECT_EQ(rowsIn(ledgerFile()), 250);
    EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("repair_*")}, QDir::Hidden | QDir::Files).isEmpty());
    EXPECT_TRUE(hasLedgerDb());
}

}  // namespace

// The file work of Copy, Compact and Repair runs under the please-wait window while the program
// goes on handling its events, and Copy says where the copy went.
TEST_F(DatabaseCommandsTest, LongFileWorkShowsThePleaseWaitWindowAndKeepsTheEventLoopRunning)
{
    const QString target = inData(QStringLiteral("copy.mdb"));
    struct Shown { QString caption; bool targetThere; bool timerFired; };
    std::vector<Shown> shown;
    bool visible = false, timerFired = false, firedWhileShown = false;
    DatabaseCommands::setWaitWindow(
        [&](const QString& caption) {
            shown.push_back({caption, QFileInfo::exists(target), timerFired});
            visible = true;
            // A repaint or clock tick that comes due once the work has started.
            QTimer::singleShot(0, [&] { timerFired = true; firedWhileShown = visible; });
        },
        [&] { visible = false; });
    const struct { void (*command)(); QString caption; std::vector<QString> files; int answers; } cases[] = {
        {DatabaseCommands::CopyDatabase, DatabaseCommands::CopyingCaption, {ledgerFile(), target}, 1},
        {DatabaseCommands::CompactDatabase, DatabaseCommands::CompactingCaption, {ledgerFile()}, 2},
        {DatabaseCommands::RepairDatabase, DatabaseCommands::RepairingCaption, {ledgerFile()}, 1},
    };
    for (const auto& c : cases) {
        shown.clear();
        timerFired = firedWhileShown = false;
        host.answer(Msg::Yes);
        for (const QString& f : c.files) host.answerFile(f);
        for (int i = 1; i < c.answers; ++i) host.answer(Msg::No);
        c.command();
        ASSERT_EQ(shown.size(), 1u) << c.caption.toStdString();
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_TRUE(firedWhileShown) << c.caption.toStdString();
        EXPECT_FALSE(visible) << c.caption.toStdString();
        EXPECT_TRUE(hasLedgerDb());
    }
    DatabaseCommands::setWaitWindow({}, {});
    EXPECT_EQ(rowsIn(target), 250);
    EXPECT_EQ(StatusLine::last(), QStringLiteral("Database copied to ") + QFileInfo(target).canonicalFilePath());
}
