// A data set on a database server: made once on an empty database, the password of "Admin" taken
// only from an owner-only file or the terminal, and nothing of anyone else's touched.
#include "data/ServerSetup.h"
#include "platform/Db.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::errorNumber;

namespace {

// The mode is set last, after the text is written and the file closed, so a case's mode cannot get
// in the way of writing it, and the file ends with those bits whatever the umask gave it at
// creation.
QString writeFile(const testsupport::TempFolder& folder, const QString& name, const QByteArray& text, QFile::Permissions mode)
{
    const QString path = folder.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(mode);
    return path;
}

// Each case is a file or folder on disk and the password expected from it; nullopt stands for a
// refusal. The cases run through one loop, so the text in "what" is what tells a failure apart.
TEST(ServerSetup, AdminPasswordFileMustBeTheOwnersAlone)
{
    testsupport::TempFolder folder;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // Only the first line counts: "Secr3t pass\r\nnext\n" gives "Secr3t pass", with the inner
    // space kept and both line end characters dropped. A file holding just a line end gives no
    // password, so it is refused rather than read as an empty one.
    const struct { const char* what; QString path; std::optional<QString> password; } cases[] = {
        {"owner only, line end dropped", writeFile(folder, QStringLiteral("a"), "Secr3t pass\r\nnext\n", owner), QStringLiteral("Secr3t pass")},
        {"readable by the group", writeFile(folder, QStringLiteral("b"), "Secr3tpass\n", owner | QFile::ReadGroup), std::nullopt},
        {"writable by others", writeFile(folder, QStringLiteral("c"), "Secr3tpass\n", owner | QFile::WriteOther), std::nullopt},
        {"empty", writeFile(folder, QStringLiteral("d"), "\n", owner), std::nullopt},
        {"missing", folder.file(QStringLiteral("none")), std::nullopt},
        {"a folder", folder.path(), std::nullopt},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_EQ(DataFolder::readPasswordFile(c.path, problem), c.password) << c.what;
        // The two results exclude each other: a password comes with an empty problem, a refusal
        // with some text to show.
        EXPECT_EQ(problem.isEmpty(), c.password.has_value()) << c.what;
        // The two files refused for their mode hold this text as well, so a message quoting their
        // content would fail here.
        EXPECT_FALSE(problem.contains(QLatin1String("Secr3t"))) << c.what;
    }
}

// Tests on a real database server, skipped where none is set up. Every test gets its own fixture
// object, and so its own folder and database. The folder is declared before the store because the
// store is built from it; members are destroyed in reverse order, so the store goes first.
class ServerSetupOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!store.onServer()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
    }
    // The text after the last "dbname=" in the target, case-folded, with an underscore: a target
    // ending in "dbname=Books" gives "books_". The database name has to be the last item of the
    // target, since whatever follows it would end up in the prefix.
    QString prefix() const { return store.target().section(QStringLiteral("dbname="), -1).toCaseFolded() + QLatin1Char('_'); }
    testsupport::TempFolder folder;
    testsupport::TestDatabase store{folder, QStringLiteral("dataset")};
    const QString password = QStringLiteral("Adm1n-secret");
};

TEST_F(ServerSetupOn, MakesALedgerHestraAndTheWorkgroupOnce)
{
    const DataFolder::SetupReport report = DataFolder::setupServer(store.target(), password);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    // The report's lines are joined first, so one check covers them all.
    EXPECT_FALSE(report.lines.join(QLatin1Char('\n')).contains(password));

    Workgroup admin = Workgroup::openAs(store.target(), Workgroup::AdminUser, password);
    EXPECT_TRUE(admin.session()->isAdmin());
    EXPECT_EQ(admin.groups(), (QStringList{Workgroup::AdminsGroup, Workgroup::UsersGroup}));
    const auto ledger = db::Database::open(store.target(), admin.serverOptions(Workgroup::LedgerSchema, password));
    // Exact counts, so starting rows put in twice would fail as well as missing ones.
    EXPECT_EQ(ledger->scalar(QStringLiteral("SELECT count(*) FROM Category")).toInt(), 5);
    EXPECT_EQ(ledger->scalar(QStringLiteral("SELECT count(*) FROM Control")).toInt(), 1);

    // A clerk adds to the error log and reads it, but may not clear it; the ledger is everyone's.
    admin.addUser(QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass"));
    const Workgroup clerk = Workgroup::openAs(store.target(), QStringLiteral("clerk"), QStringLiteral("Cl3rk-pass"));
    const auto log = db::Database::open(store.target(), clerk.serverOptions(Workgroup::HestraSchema, QStringLiteral("Cl3rk-pass")));
    // Names a single column, so the insert also needs the clerk to be able to draw a new key for
    // the row; the next line reads that key back.
    log->execute(QStringLiteral("INSERT INTO \"Error Log\" (\"Application Name\") VALUES ('Tavrel')"));
    EXPECT_GT(log->lastInsertId(), 0);
    EXPECT_EQ(log->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\"")).toInt(), 1);
    // A refused change and a refused read carry different error numbers, so the two checks expect
    // different ones.
    EXPECT_EQ(errorNumber([&] { log->execute(QStringLiteral("DELETE FROM \"Error Log\"")); }), JetError::NoPermission);
    EXPECT_EQ(errorNumber([&] { log->scalar(QStringLiteral("SELECT count(*) FROM Owner")); }), JetError::NoReadPermission);
    const auto clerkLedger = db::Database::open(store.target(), clerk.serverOptions(Workgroup::LedgerSchema, QStringLiteral("Cl3rk-pass")));
    // The 7 is read back further down through the admin's connection, after the new column is
    // added: both users work on one table, and the upgrade keeps its rows.
    clerkLedger->execute(QStringLiteral("UPDATE Control SET GLSourceNumber = 7"));
    // ... and may run the schema upgrade on it.
    db::FieldDef extra;
    extra.name = QStringLiteral("Extra");
    extra.type = db::FieldType::Long;
    // PostgreSQL lets a table be altered by its owner or a member of the owning role, so plain
    // rights to read and write rows would not be enough here.
    clerkLedger->addField(QStringLiteral("Control"), extra);
    EXPECT_EQ(ledger->scalar(QStringLiteral("SELECT GLSourceNumber FROM Control")).toInt(), 7);

    // The second run gives another password on purpose; logging in with the first one afterwards
    // shows that the refused run did not replace it.
    const DataFolder::SetupReport again = DataFolder::setupServer(store.target(), QStringLiteral("0ther-secret"));
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QLatin1String("holds a data set already"))) << again.error.toStdString();
    Workgroup::openAs(store.target(), Workgroup::AdminUser, password);   // its password unchanged
}

// A role of the names the setup would make belongs to someone else: the setup stops before changing anything.
TEST_F(ServerSetupOn, NeverTouchesARoleItDidNotMake)
{
    auto server = db::Database::open(store.target());
    // Has to be a name the setup itself would use, such as "books_users" for a database "books";
    // with another name there would be no clash to detect.
    const QString theirs = prefix() + QStringLiteral("users");
    // Roles belong to the whole server, not to one database. The limit of 3 serves as a mark:
    // PostgreSQL's default is -1, so a role altered or made anew would show.
    server->execute(QStringLiteral("CREATE ROLE \"%1\" NOLOGIN CONNECTION LIMIT 3").arg(theirs));
    const DataFolder::SetupReport report = DataFolder::setupServer(store.target(), password);
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.error.contains(theirs)) << report.error.toStdString();
    EXPECT_EQ(testsupport::joinedColumn(*server, QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = '%1'").arg(theirs)),
              QStringLiteral("3"));
    // starts_with compares plain text; in a LIKE pattern the underscore ending the prefix would
    // match any character. The one name expected back shows that no further role was left behind.
    EXPECT_EQ(testsupport::joinedColumn(*server, QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, '%1') "
                                                                "ORDER BY rolname").arg(prefix())),
              theirs);
    // An empty result means that none of the three schemas was created before the setup stopped.
    EXPECT_EQ(testsupport::joinedColumn(*server, QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname IN "
                                                                "('ledger', 'hestra', 'workgroup')")),
              QString());
}

TEST_F(ServerSetupOn, TheProgramReadsOnlyAnOwnerOnlyPasswordFile)
{
    const QString program = QStringLiteral(TAVREL_BINARY_DIR "/data/tavrel-setup");
    // Runs the built program as a user would and returns its exit code with both output streams
    // joined. Each run, refused or not, is also checked for printing the password.
    const auto run = [&](const QString& file) {
        QProcess p;
        // The arguments go as a list without a shell, so a target containing spaces stays one
        // argument.
        p.start(program, {QStringLiteral("--server"), store.target(), QStringLiteral("--admin-password-file"), file});
        // Closes the program's standard input, so reading from it meets the end of input instead
        // of waiting for the time limit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_FALSE(output.contains(password)) << output.toStdString();
        return std::pair{p.exitCode(), output};
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // The refused run comes first, on the empty database. The second run can then succeed only if
    // this one left no data set behind, because a setup refuses a database that holds one.
    const auto [openCode, openText] = run(writeFile(folder, QStringLiteral("open"), password.toUtf8() + '\n', owner | QFile::ReadOther));
    EXPECT_EQ(openCode, 1);
    EXPECT_TRUE(openText.contains(QLatin1String("owner-only"))) << openText.toStdString();
    const auto [code, text] = run(writeFile(folder, QStringLiteral("closed"), password.toUtf8() + '\n', owner));
    EXPECT_EQ(code, 0) << text.toStdString();
    Workgroup::openAs(store.target(), Workgroup::AdminUser, password);
}

}  // namespace
