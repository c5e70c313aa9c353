/*
 * Exercises a workgroup's accounts, groups, passwords and table rights, and how those rights bind
 * a connection to Hestra's tables. The fixtures run on a workgroup file with SQLite or, with a
 * test server, on PostgreSQL roles; onServer chooses the setup, the passwords and the expected
 * numbers. On a file the rights work through a guard on one shared connection, which has to be
 * lifted before a test reads the tables for itself. On the server a user gets a connection of his
 * own and the server's grants decide. Outcomes are compared by error number, where 0 means nothing
 * was raised.
 */
#include "platform/Db.h"
#include "platform/Workgroup.h"
#include "platform/WorkgroupServer.h"
#include "platform/testsupport/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <functional>

using testsupport::errorNumber;

namespace {

// Compared as a whole list, so the order of the names counts as well as the names.
const QStringList kAdminsAndUsers{QStringLiteral("Admins"), QStringLiteral("Users")};

// A workgroup as setup leaves it, opened by its administrator: a file, or with TAVREL_TEST_SERVER
// a data set's roles on the server, where every account that signs in needs a password.
class WorkgroupFile : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so the folder and the store are made
    // anew before this runs.
    void SetUp() override
    {
        if (onServer()) Workgroup::createOnServer(db::Database::open(path), adminPassword(), QString(), QString());
        else Workgroup::createFile(path);
    }
    bool onServer() const { return store.onServer(); }
    // Empty on a file, where a new Admin has no password; the tests can pass it in both modes
    // without asking which one they run in.
    QString adminPassword() const { return onServer() ? QStringLiteral("Adm1n-secret") : QString(); }
    // The password an account is given where the engine needs one; none on a file.
    QString pw(const QString& user) const { return onServer() ? user + QStringLiteral("-Pa55word") : QString(); }
    // Each call opens another handle and signs it in, so a test can make a single change through
    // the temporary. A handle that is only opened may look accounts up but not change them.
    Workgroup signedInAsAdmin() const
    {
        Workgroup wg = Workgroup::open(path);
        wg.signIn(QStringLiteral("Admin"), adminPassword());
        return wg;
    }
    // Fits only accounts that were added with pw(user) as their password; tests that pick other
    // passwords sign in for themselves.
    Workgroup signedInAs(const QString& user) const { return Workgroup::openAs(path, user, pw(user)); }
    // The order of these three members matters: store is built from folder and path from store.
    // They are destroyed in reverse, so the folder goes last.
    testsupport::TempFolder folder;
    testsupport::TestDatabase store{folder, QStringLiteral("hestrasys.mdw")};
    QString path = store.target();
};

TEST_F(WorkgroupFile, NewFileHoldsAdminInAdminsAndUsers)
{
    const Workgroup wg = signedInAsAdmin();
    EXPECT_EQ(wg.users(), QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(wg.groups(), kAdminsAndUsers);
    // Names are looked up without regard to case, here and in isMember.
    EXPECT_EQ(wg.groupsOf(QStringLiteral("admin")), kAdminsAndUsers);
    EXPECT_TRUE(wg.isMember(QStringLiteral("ADMIN"), QStringLiteral("admins")));
    EXPECT_EQ(wg.hasPassword(QStringLiteral("Admin")), onServer());   // the server's setup gives it one
    // An account that does not exist is simply no member; the question raises no error.
    EXPECT_FALSE(wg.isMember(QStringLiteral("nobody"), QStringLiteral("Admins")));
}

TEST_F(WorkgroupFile, CreatingOverAnExistingFileLeavesItAlone)
{
    if (onServer()) GTEST_SKIP() << "files only; the server's setup has its own refusals";
    // The added account marks the file: if the refused createFile had replaced it, jones would be
    // gone.
    signedInAsAdmin().addUser(QStringLiteral("jones"));
    EXPECT_EQ(errorNumber([&] { Workgroup::createFile(path); }), JetError::DatabaseExists);
    // Asked through a fresh handle, so the answer comes from what the file holds now.
    EXPECT_TRUE(Workgroup::open(path).hasUser(QStringLiteral("jones")));

    QFile other(folder.file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a workgroup");
    // Closing writes the buffered text out, so that createFile and open meet a file with content.
    other.close();
    // Any existing file is refused, workgroup or not. Opening tells the two failures apart: a file
    // that is no workgroup is UnrecognizedFormat, a path with no file is FileNotFound.
    EXPECT_EQ(errorNumber([&] { Workgroup::createFile(other.fileName()); }), JetError::DatabaseExists);
    EXPECT_EQ(errorNumber([&] { Workgroup::open(other.fileName()); }), JetError::UnrecognizedFormat);
    EXPECT_EQ(errorNumber([&] { Workgroup::open(folder.file(QStringLiteral("missing.mdw"))); }),
              JetError::FileNotFound);
}

TEST_F(WorkgroupFile, SignInChecksNameAndPassword)
{
    {
        // The block closes the administrator's handle before the sign-ins below open the workgroup
        // for themselves.
        Workgroup wg = signedInAsAdmin();
        wg.addUser(QStringLiteral("jones"), QStringLiteral("s3cret"));
        wg.addUser(QStringLiteral("smith"));
        wg.addGroup(QStringLiteral("Clerks"));
    }
    const QString admin = adminPassword();
    // The server lets no account in without a password: smith, who has none, stays out there.
    const struct { const char* user; QString password; bool onFile; bool onServer; } cases[] = {
        {"Admin", admin, true, true},
        {"admin", admin, true, true},        // names compare without regard to case
        {"Admin", QStringLiteral("x"), false, false},
        {"jones", QStringLiteral("s3cret"), true, true},
        {"jones", QStringLiteral("S3CRET"), false, false},  // passwords do not
        {"jones", QString(), false, false},
        {"smith", QString(), true, false},
        {"smith", QStringLiteral(" "), false, false},
        {"nobody", QString(), false, false},
        {"nobody", QStringLiteral("s3cret"), false, false},
        {"Users", QString(), false, false},       // a group cannot sign in
        {"Clerks", QStringLiteral("s3cret"), false, false},
        {"", QString(), false, false},
        {"jones\" OR true", QStringLiteral("s3cret"), false, false},
    };
    // The rows try the name's case, the password's case, a missing password, a group's name and an
    // empty name. The name with a quote and "OR true" in it must count as plain text that matches
    // no account.
    for (const auto& c : cases) {
        // The check inside runs only when signIn returns; when it raises, errorNumber catches the
        // error and gives its number.
        const int number = errorNumber([&] {
            const Workgroup::Session s = Workgroup::signIn(path, QString::fromUtf8(c.user), c.password);
            EXPECT_EQ(s.user().compare(QString::fromUtf8(c.user), Qt::CaseInsensitive), 0);
        });
        // The parentheses pick the column for this run before it is compared. For smith without a
        // password that means 0 on a file and NotLoggedIn on the server. An unknown name, a group
        // and a wrong password all give the same number, so the error does not tell which names
        // exist.
        EXPECT_EQ(number, (onServer() ? c.onServer : c.onFile) ? 0 : JetError::NotLoggedIn) << c.user << " / " << c.password.toStdString();
    }
    // The session carries the name as it was stored, not as it was typed.
    EXPECT_EQ(Workgroup::signIn(path, QStringLiteral("ADMIN"), admin).user(), QStringLiteral("Admin"));
    EXPECT_TRUE(Workgroup::signIn(path, QStringLiteral("admin"), admin).isAdmin());
    EXPECT_FALSE(Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("s3cret")).isAdmin());
    // openAs returns a workgroup that already holds its session, so no separate signIn is needed.
    EXPECT_EQ(Workgroup::openAs(path, QStringLiteral("JONES"), QStringLiteral("s3cret")).session()->user(), QStringLiteral("jones"));
}

TEST_F(WorkgroupFile, ChangingAPasswordNeedsTheOldOne)
{
    signedInAsAdmin().addUser(QStringLiteral("jones"), QStringLiteral("first"));
    Workgroup wg = Workgroup::open(path);
    // Jones is no administrator; being signed in as the account itself is enough to change its
    // password.
    wg.signIn(QStringLiteral("jones"), QStringLiteral("first"));
    // The account may make the change but gave the wrong old password, hence InvalidPassword and
    // not NoPermission.
    EXPECT_EQ(errorNumber([&] { wg.setPassword(QStringLiteral("jones"), QStringLiteral("wrong"), QStringLiteral("x")); }),
              JetError::InvalidPassword);
    // "JONES" still counts as the signed-in user's own account, and the session goes on working
    // after the change.
    wg.setPassword(QStringLiteral("JONES"), QStringLiteral("first"), QStringLiteral("second"));
    EXPECT_EQ(errorNumber([&] { Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("first")); }),
              JetError::NotLoggedIn);
    // No EXPECT is needed: an error raised here would escape and fail the test.
    Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("second"));

    if (onServer()) {
        // Dropping one's own password there would lock the account out.
        EXPECT_EQ(errorNumber([&] { wg.setPassword(QStringLiteral("jones"), QStringLiteral("second"), QString()); }),
                  JetError::CannotPerform);
        // The refused change must have left the password in place.
        EXPECT_TRUE(wg.hasPassword(QStringLiteral("jones")));
    } else {
        // An empty new password removes the password, and signing in then takes an empty one.
        wg.setPassword(QStringLiteral("jones"), QStringLiteral("second"), QString());
        EXPECT_FALSE(wg.hasPassword(QStringLiteral("jones")));
        Workgroup::signIn(path, QStringLiteral("jones"), QString());
    }

    // An administrator's reset asks for no old password. On a file jones has none at this point,
    // so this also covers giving a password to an account without one.
    signedInAsAdmin().resetPassword(QStringLiteral("jones"), QStringLiteral("third"));
    Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("third"));
    EXPECT_EQ(errorNumber([&] { Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("second")); }),
              JetError::NotLoggedIn);
}

// An account without a password is not anyone's to take: only the account itself or a member
// of "Admins" sets its password.
TEST_F(WorkgroupFile, OnlyTheAccountOrAnAdminSetsItsPassword)
{
    {
        // "lead" is an administrator under another name, which shows that the right comes from the
        // group and not from the name "Admin".
        Workgroup admin = signedInAsAdmin();
        for (const char* user : {"jones", "smith", "lead"}) admin.addUser(QString::fromLatin1(user), pw(QString::fromLatin1(user)));
        admin.addMember(QStringLiteral("lead"), Workgroup::AdminsGroup);
    }
    // A null signedIn stands for a workgroup that was opened without signing in. The last three
    // rows are the two permitted ways: the account itself, or a member of "Admins" for someone
    // else.
    const struct { const char* signedIn; const char* user; int number; } cases[] = {
        {nullptr, "Admin", JetError::NoPermission},
        {nullptr, "jones", JetError::NoPermission},
        {"smith", "Admin", JetError::NoPermission},
        {"smith", "jones", JetError::NoPermission},
        {"jones", "jones", 0},
        {"lead", "smith", 0},
        {"Admin", "Admin", 0},
    };
    for (const auto& c : cases) {
        Workgroup wg = Workgroup::open(path);
        // Admin's password comes from the setup and not from pw(), so it has to be chosen
        // separately, here and for the old password below.
        if (c.signedIn) wg.signIn(QString::fromUtf8(c.signedIn), QString::fromUtf8(c.signedIn) == QLatin1String("Admin") ? adminPassword() : pw(QString::fromUtf8(c.signedIn)));
        const QString user = QString::fromUtf8(c.user);
        // The old password handed in is the right one in each row, so a refusal can only come from
        // who is asking.
        const QString old = user == QLatin1String("Admin") ? adminPassword() : pw(user);
        EXPECT_EQ(errorNumber([&] { wg.setPassword(user, old, QStringLiteral("taken")); }), c.number)
            << (c.signedIn ? c.signedIn : "nobody") << " sets " << c.user;
        // Tests the effect as well as the number: "taken" opens the account only where the change
        // was permitted.
        EXPECT_EQ(errorNumber([&] { Workgroup::signIn(path, user, QStringLiteral("taken")); }),
                  c.number == 0 ? 0 : JetError::NotLoggedIn) << c.user;
        // Puts the old password back so the next row starts from the same state. No row changes
        // lead's own password, so this sign-in keeps working through the loop.
        Workgroup lead = signedInAs(QStringLiteral("lead"));
        lead.resetPassword(user, old);
    }
}

TEST_F(WorkgroupFile, FileHoldsOnlyPasswordHashes)
{
    const QString password = QStringLiteral("Tr0ub4dor&3");
    {
        // The password goes in by both routes, with a new account for jones and by a change for
        // smith, so both ways of storing it are looked at.
        Workgroup wg = signedInAsAdmin();
        wg.addUser(QStringLiteral("jones"), password);
        wg.addUser(QStringLiteral("smith"), QStringLiteral("other"));
        wg.setPassword(QStringLiteral("smith"), QStringLiteral("other"), password);
    }
    if (onServer()) {
        // The server keeps SCRAM verifiers made on our side; the password never reached a statement.
        auto server = db::Database::open(path);
        // An account's role is named by the data set's prefix followed by the account name, which
        // is how the query below finds the two roles.
        const QString prefix = WorkgroupServer::defaultPrefix(path);
        // PostgreSQL shows pg_authid only to superusers, so this goes through the test's own
        // connection and not an account's.
        const QString verifiers = testsupport::joinedColumn(*server, QStringLiteral(
            "SELECT rolpassword FROM pg_authid WHERE rolname IN ('%1jones', '%1smith') ORDER BY rolname").arg(prefix));
        // One verifier for each of the two accounts; a missing role would give fewer.
        EXPECT_EQ(verifiers.count(QLatin1String("SCRAM-SHA-256$")), 2) << verifiers.toStdString();
        EXPECT_FALSE(verifiers.contains(password));
        // This view holds the latest statement of each connected session, so a password written
        // into such a statement would show up here.
        const QString statements = testsupport::joinedColumn(*server, QStringLiteral("SELECT query FROM pg_stat_activity"));
        EXPECT_FALSE(statements.contains(password));
        return;
    }
    {
        auto file = db::Database::open(path);
        // The accounts are read straight from the table, past the Workgroup class, to see what is
        // really stored.
        db::Query q = file->query(QStringLiteral("SELECT PasswordHash FROM Accounts WHERE Name IN ('jones', 'smith')"));
        int hashes = 0;
        while (q.next()) {
            EXPECT_TRUE(q.text(QStringLiteral("PasswordHash")).startsWith(QLatin1String("$argon2id$")));
            ++hashes;
        }
        // Without the count the loop would also pass on a query that found no rows.
        EXPECT_EQ(hashes, 2);
    }
    // The main file and whatever the write-ahead log still holds.
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile f(folder.file(name));
        // An ASSERT, because a file that could not be read would give no bytes and so pass the
        // checks below.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Searched first as UTF-8 and then as UTF-16, the form QString holds in memory. The second
        // takes two bytes for each code unit, so the 11 characters make 22 bytes.
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << name.toStdString();
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)))
            << name.toStdString();
    }
}

TEST_F(WorkgroupFile, AccountsAndMembership)
{
    Workgroup wg = signedInAsAdmin();
    wg.addUser(QStringLiteral("jones"));
    wg.addGroup(QStringLiteral("Clerks"));
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), QStringList{QStringLiteral("Users")});  // new users join Users
    wg.addMember(QStringLiteral("jones"), QStringLiteral("clerks"));
    wg.addMember(QStringLiteral("jones"), QStringLiteral("Clerks"));  // already one: no change
    EXPECT_EQ(wg.members(QStringLiteral("Clerks")), QStringList{QStringLiteral("jones")});
    // setGroupsOf replaces the whole list and does not add to it: "Users" is not named, so jones
    // leaves it.
    wg.setGroupsOf(QStringLiteral("jones"), {QStringLiteral("Admins"), QStringLiteral("Clerks")});
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), (QStringList{QStringLiteral("Admins"), QStringLiteral("Clerks")}));
    // Allowed because Admin is still in the group; taking out the last member is refused.
    wg.removeMember(QStringLiteral("jones"), QStringLiteral("Admins"));
    EXPECT_EQ(wg.members(QStringLiteral("Admins")), QStringList{QStringLiteral("Admin")});

    // Users and groups share one set of names.
    const struct { const char* name; int number; } names[] = {
        {"JONES", JetError::AccountExists},
        {"clerks", JetError::AccountExists},
        {"users", JetError::AccountExists},
        {"", JetError::InvalidAccountName},
        {" lead", JetError::InvalidAccountName},
        {"a.b", JetError::InvalidAccountName},
        {"a[b]", JetError::InvalidAccountName},
        {"abcdefghijklmnopqrstu", JetError::InvalidAccountName},  // 21 characters
        {"abcdefghijklmnopqrst", 0},
        {"O'Brien Jr", 0},
    };
    // The first rows clash with jones, "Clerks" and "Users" whatever the case, and across the two
    // kinds of account. The others try the form of a name: empty, a leading blank, a dot,
    // brackets, and 21 characters where 20 are allowed.
    for (const auto& c : names) {
        EXPECT_EQ(errorNumber([&] { wg.addUser(QString::fromUtf8(c.name)); }), c.number) << c.name;
        // A name that was accepted now belongs to a user, so trying it for a group as well would
        // give AccountExists; only refused names are tried twice.
        if (c.number != 0) {
            EXPECT_EQ(errorNumber([&] { wg.addGroup(QString::fromUtf8(c.name)); }), c.number) << c.name;
        }
    }

    // Gives jones a right that would come back with the name if deleting the user left it behind.
    wg.setPermissions(QStringLiteral("Owners"), QStringLiteral("jones"), Workgroup::ReadData);
    wg.deleteUser(QStringLiteral("jones"));
    wg.deleteGroup(QStringLiteral("Clerks"));
    EXPECT_FALSE(wg.hasUser(QStringLiteral("jones")));
    EXPECT_FALSE(wg.hasGroup(QStringLiteral("Clerks")));
    // A new account of the same name inherits nothing.
    wg.addUser(QStringLiteral("jones"));
    // Deleting the user must have cleared his rights and memberships; the new jones starts with
    // "Users" alone.
    EXPECT_EQ(wg.permissions(QStringLiteral("Owners"), QStringLiteral("jones")), 0);
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), QStringList{QStringLiteral("Users")});
}

TEST_F(WorkgroupFile, RefusesWhatWouldLeaveItUnmanageable)
{
    Workgroup wg = signedInAsAdmin();
    wg.addUser(QStringLiteral("jones"));
    // Each action works on the same signed-in handle, captured by reference. All of them are
    // refused, so each row starts from the state the one before it found.
    const struct { const char* what; std::function<void()> action; int number; } cases[] = {
        {"delete Admins", [&] { wg.deleteGroup(QStringLiteral("admins")); }, JetError::CannotPerform},
        {"delete Users", [&] { wg.deleteGroup(QStringLiteral("Users")); }, JetError::CannotPerform},
        {"delete Admin", [&] { wg.deleteUser(QStringLiteral("Admin")); }, JetError::CannotPerform},
        {"last admin leaves", [&] { wg.removeMember(QStringLiteral("Admin"), QStringLiteral("Admins")); },
         JetError::CannotPerform},
        {"last admin regrouped", [&] { wg.setGroupsOf(QStringLiteral("Admin"), {QStringLiteral("Users")}); },
         JetError::CannotPerform},
        {"unknown user", [&] { wg.deleteUser(QStringLiteral("nobody")); }, JetError::ItemNotFound},
        {"group as user", [&] { wg.addMember(QStringLiteral("Users"), QStringLiteral("Admins")); },
         JetError::ItemNotFound},
        {"unknown group", [&] { wg.setGroupsOf(QStringLiteral("jones"), {QStringLiteral("Nope")}); },
         JetError::ItemNotFound},
    };
    // "Users" exists, but as a group: addMember looks for a user of that name and reports
    // ItemNotFound.
    for (const auto& c : cases) EXPECT_EQ(errorNumber(c.action), c.number) << c.what;
    EXPECT_EQ(wg.groupsOf(QStringLiteral("Admin")), kAdminsAndUsers);
    // The unknown group "Nope" must be found out before the old memberships are dropped, or jones
    // would now have lost "Users".
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), QStringList{QStringLiteral("Users")});

    // With a second administrator the first may go.
    wg.addMember(QStringLiteral("jones"), QStringLiteral("Admins"));
    // Admin takes itself out of the group through its own handle, so from here on wg belongs to an
    // account that is no administrator.
    wg.removeMember(QStringLiteral("Admin"), QStringLiteral("Admins"));
    // The refusal that follows comes from the same handle without a new sign-in: the right is
    // judged by present membership, not by what held at sign-in.
    EXPECT_EQ(wg.members(QStringLiteral("Admins")), QStringList{QStringLiteral("jones")});
    // ...and has then lost the right to administer.
    EXPECT_EQ(errorNumber([&] { wg.addGroup(QStringLiteral("Clerks")); }), JetError::NoPermission);
}

TEST_F(WorkgroupFile, TheSignedInUserCannotDeleteItself)
{
    Workgroup admin = signedInAsAdmin();
    admin.addUser(QStringLiteral("lead"), QStringLiteral("pw"));
    admin.addUser(QStringLiteral("jones"), QStringLiteral("pw2"));
    // "Admins" and "admins" are one group named twice; the list read back at the end holds it
    // once.
    admin.setGroupsOf(QStringLiteral("lead"), {QStringLiteral("Admins"), QStringLiteral("admins"), QStringLiteral("Users")});
    Workgroup lead = Workgroup::open(path);
    lead.signIn(QStringLiteral("lead"), QStringLiteral("pw"));
    // The name is compared without regard to case. Admin is an administrator too, so this refusal
    // is not the one about the last administrator.
    EXPECT_EQ(errorNumber([&] { lead.deleteUser(QStringLiteral("LEAD")); }), JetError::CannotPerform);
    EXPECT_TRUE(lead.hasUser(QStringLiteral("lead")));
    // Only its own account is closed to it; the same handle may delete another.
    lead.deleteUser(QStringLiteral("jones"));
    EXPECT_FALSE(lead.hasUser(QStringLiteral("jones")));
    EXPECT_EQ(lead.groupsOf(QStringLiteral("lead")), kAdminsAndUsers);
}

TEST_F(WorkgroupFile, OnlyAdminsChangeAccounts)
{
    signedInAsAdmin().addUser(QStringLiteral("jones"), pw(QStringLiteral("jones")));
    // Opened but not signed in: it has no account behind it and is refused just as jones is.
    Workgroup anonymous = Workgroup::open(path);
    Workgroup jones = signedInAs(QStringLiteral("jones"));
    for (Workgroup* wg : {&anonymous, &jones}) {
        EXPECT_EQ(errorNumber([&] { wg->addUser(QStringLiteral("smith")); }), JetError::NoPermission);
        // Jones would make himself an administrator this way, so the membership is checked again
        // after the loop.
        EXPECT_EQ(errorNumber([&] { wg->addMember(QStringLiteral("jones"), QStringLiteral("Admins")); }),
                  JetError::NoPermission);
        EXPECT_EQ(errorNumber([&] { wg->resetPassword(QStringLiteral("Admin"), QStringLiteral("x")); }),
                  JetError::NoPermission);
        EXPECT_EQ(errorNumber([&] { wg->setPermissions(QStringLiteral("Owners"), QStringLiteral("jones"),
                                                       Workgroup::FullAccess); }),
                  JetError::NoPermission);
    }
    // Looking up a membership needs no sign-in, so the anonymous handle can be asked.
    EXPECT_FALSE(anonymous.isMember(QStringLiteral("jones"), QStringLiteral("Admins")));
}

// Hestra's database and the workgroup that guards it: two tables jones may be given rights
// on, a table that stays out of his reach, a view and a trigger over it, and an index.
class Enforcement : public WorkgroupFile {
protected:
    void SetUp() override
    {
        // The base class has to create the workgroup first; the administrator signs in to it
        // below.
        WorkgroupFile::SetUp();
        if (onServer()) {
            // Hestra's tables belong to "Admins" there, as the setup makes them.
            db::OpenOptions options = signedInAsAdmin().serverOptions(Workgroup::HestraSchema, adminPassword());
            // The connection signs in as Admin but acts as the group's role, so the tables it
            // creates belong to "Admins" and not to one account.
            options.role = WorkgroupServer::defaultPrefix(path) + QStringLiteral("admins");
            hestra = db::Database::open(path, options);
            hestra->executeScript(QStringLiteral(
                "CREATE TABLE Owners (OwnerID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
                "CREATE TABLE Buildings (BuildingID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
                "CREATE TABLE Secrets (SecretID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
                "CREATE INDEX OwnersName ON Owners (Name);"
                "INSERT INTO Owners (Name) VALUES ('Pell');"
                "INSERT INTO Buildings (Name) VALUES ('North');"
                "INSERT INTO Secrets (Name) VALUES ('vault');"));
            // Added without any right on the tables; a test that needs rights grants them itself.
            signedInAsAdmin().addUser(jones, pw);
            return;
        }
        // The trigger makes a delete on Buildings reach into Secrets, and the view shows the names
        // in Secrets under another name. AUTOINCREMENT has SQLite keep a counter row in
        // sqlite_sequence for each of the three tables once a row has been inserted.
        hestra = db::Database::create(folder.file(QStringLiteral("hestra.mdb")), QStringLiteral(
            "CREATE TABLE Owners (OwnerID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
            "CREATE TABLE Buildings (BuildingID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
            "CREATE TABLE Secrets (SecretID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
            "CREATE INDEX OwnersName ON Owners (Name);"
            "CREATE VIEW SecretNames AS SELECT Name FROM Secrets;"
            "CREATE TRIGGER BuildingsAudit AFTER DELETE ON Buildings BEGIN DELETE FROM Secrets; END;"
            "INSERT INTO Owners (Name) VALUES ('Pell');"
            "INSERT INTO Buildings (Name) VALUES ('North');"
            "INSERT INTO Secrets (Name) VALUES ('vault');"));
        Workgroup wg = signedInAsAdmin();
        wg.addUser(jones, pw);
    }
    void guardFor(const QString& user, const QString& password)
    {
        // The workgroup handle and the session last only for this statement, but the guard stays
        // on hestra until setGuard({}) takes it off.
        Workgroup::open(path).enforce(*hestra, Workgroup::signIn(path, user, password));
    }
    // Hestra's database as the user sees it: guarded on a file, the user's own connection on a server.
    std::shared_ptr<db::Database> hestraAs(const QString& user, const QString& password)
    {
        // On a file the caller gets hestra itself with the guard on, and has to lift it when done.
        // The server branch below returns a separate connection and leaves hestra as it was.
        if (!onServer()) {
            guardFor(user, password);
            return hestra;
        }
        const Workgroup wg = Workgroup::openAs(path, user, password);
        return db::Database::open(path, wg.serverOptions(Workgroup::HestraSchema, password));
    }
    QString passwordOf(const QString& user) const { return user == QLatin1String("Admin") ? adminPassword() : pw; }
    // What the user may do on a table: read, insert, update, delete.
    std::string allowed(const QString& user, const QString& password, const QString& table = QStringLiteral("Owners"))
    {
        const std::shared_ptr<db::Database> as = hestraAs(user, password);
        std::string result;
        const auto attempt = [&](char letter, const std::function<void()>& action) {
            // Only the two permission errors count as a refusal. Any other number, say from a
            // mistake in the SQL, fails the test instead of passing as '-'.
            const int number = errorNumber(action);
            EXPECT_TRUE(number == 0 || number == JetError::NoPermission || number == JetError::NoReadPermission)
                << number;
            // One character for each attempt in a fixed place, so "R--D" means read and delete but
            // neither insert nor update.
            result += number == 0 ? letter : '-';
        };
        attempt('R', [&] { as->scalar(QStringLiteral("SELECT Name FROM \"%1\"").arg(table)); });
        // With the rights in place these statements really change the table: the insert adds a row
        // and the update renames the rows to 'y'. The delete looks for a name that no row has.
        attempt('I', [&] { as->execute(QStringLiteral("INSERT INTO \"%1\" (Name) VALUES ('x')").arg(table)); });
        attempt('U', [&] { as->execute(QStringLiteral("UPDATE \"%1\" SET Name = 'y'").arg(table)); });
        attempt('D', [&] { as->execute(QStringLiteral("DELETE FROM \"%1\" WHERE Name = 'nobody'").arg(table)); });
        // The connection is shared, so a guard left on would also bind the test's own statements.
        if (!onServer()) hestra->setGuard({});
        return result;
    }
    // Every row and every schema entry, read past the guard.
    std::string contents()
    {
        QStringList rows;
        // Besides the rows this takes in the schema, the counters and the list of attached
        // databases, so a change to any of them shows in the text. It reads SQLite's own tables
        // and works on a file only, with the guard lifted.
        for (const char* sql : {"SELECT 'O', OwnerID, Name FROM Owners", "SELECT 'B', BuildingID, Name FROM Buildings",
                                "SELECT 'S', SecretID, Name FROM Secrets", "SELECT type, name, sql FROM sqlite_master",
                                "SELECT 'seq', name, seq FROM sqlite_sequence", "SELECT 'db', name, file FROM pragma_database_list WHERE name <> 'temp'"}) {
            db::Query q = hestra->query(QString::fromLatin1(sql));
            while (q.next()) rows << QStringLiteral("%1|%2|%3").arg(q.text(q.fieldName(0)), q.text(q.fieldName(1)), q.text(q.fieldName(2)));
        }
        return rows.join(QLatin1Char('\n')).toStdString();
    }
    const QString jones = QStringLiteral("jones");
    // Hides the inherited function pw(user): inside this class pw is simply the password of jones.
    const QString pw = QStringLiteral("pw");
    // The four data rights alone, without the right to change a table's design.
    static constexpr int kData = Workgroup::ReadData | Workgroup::InsertData | Workgroup::UpdateData | Workgroup::DeleteData;
    // On a file this is the one connection that guards are put on; on the server it acts as
    // "Admins" and stays apart from the users' connections.
    std::shared_ptr<db::Database> hestra;
};

TEST_F(Enforcement, ATableWithoutRightsGrantsNothing)
{
    // A new user belongs to "Users", which holds no right either, so a table stays closed until a
    // right is granted.
    EXPECT_EQ(allowed(jones, pw), "----");
    // The stored rights of "Admins" are 0 too, although its members may do everything: their
    // rights come from membership and not from an entry for the table.
    const Workgroup wg = Workgroup::open(path);
    for (const QString& account : {QStringLiteral("Users"), QStringLiteral("Admins"), jones})
        EXPECT_EQ(wg.permissions(QStringLiteral("Owners"), account), 0) << account.toStdString();
}

TEST_F(Enforcement, RightsOfTheUserAndItsGroupsAddUp)
{
    Workgroup admin = signedInAsAdmin();
    // The table's name is matched without regard to case. ReadSecurity adds no letter to the
    // result, as it is no right to the data.
    admin.setPermissions(QStringLiteral("owners"), QStringLiteral("Users"), Workgroup::ReadData | Workgroup::ReadSecurity);
    EXPECT_EQ(allowed(jones, pw), "R---");
    EXPECT_EQ(allowed(jones, pw, QStringLiteral("Buildings")), "----");   // other tables stay closed

    admin.setPermissions(QStringLiteral("Owners"), jones, Workgroup::DeleteData | Workgroup::ReadSecurity);
    // Read comes from "Users" and delete from jones himself. Neither entry replaces the other,
    // because they belong to different accounts.
    EXPECT_EQ(allowed(jones, pw), "R--D");
    // permissions gives what is stored for this one account; the read right he has through "Users"
    // is not in it.
    EXPECT_EQ(admin.permissions(QStringLiteral("OWNERS"), jones), Workgroup::DeleteData | Workgroup::ReadSecurity);

    admin.addGroup(QStringLiteral("Clerks"));
    admin.addMember(jones, QStringLiteral("Clerks"));
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Clerks"), Workgroup::InsertData | Workgroup::UpdateData);
    EXPECT_EQ(allowed(jones, pw), "RIUD");

    // Rewriting a right replaces it. An update that reads no column needs no read right; a
    // delete that picks its rows by a column does.
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Users"), Workgroup::ReadSecurity);
    // Insert and update still come through "Clerks". Jones keeps his own delete right, but the
    // read right it leans on went with the entry for "Users".
    EXPECT_EQ(allowed(jones, pw), "-IU-");

    // Leaving the groups takes their rights along.
    admin.setGroupsOf(jones, {});
    // The delete right of his own is still stored, yet without a read right it gives no 'D' for
    // this statement.
    EXPECT_EQ(allowed(jones, pw), "----");
    admin.setPermissions(QStringLiteral("Owners"), jones, Workgroup::ReadData | Workgroup::DeleteData);
    EXPECT_EQ(allowed(jones, pw), "R--D");
}

TEST_F(Enforcement, AdminsHoldEveryRight)
{
    Workgroup admin = signedInAsAdmin();
    // Even an explicit 0 for the group takes nothing from its members.
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Admins"), 0);
    admin.addMember(jones, QStringLiteral("Admins"));
    EXPECT_EQ(allowed(jones, pw), "RIUD");
    EXPECT_EQ(allowed(QStringLiteral("Admin"), adminPassword()), "RIUD");
    // allowed signs in afresh on each call, so the change in membership shows at once.
    admin.removeMember(jones, QStringLiteral("Admins"));
    EXPECT_EQ(allowed(jones, pw), "----");
}

// A user with every data right on Owners and Buildings, and none on Secrets, tries to step
// around the rights: each attempt is refused and nothing in the file changes.
TEST_F(Enforcement, StepsAroundTheRightsAreRefused)
{
    if (onServer()) GTEST_SKIP() << "SQLite's own statements; the server's are tried below";
    Workgroup admin = signedInAsAdmin();
    for (const char* table : {"Owners", "Buildings"})
        admin.setPermissions(QString::fromLatin1(table), jones, kData);
    // Jones may read the view itself; the read through it below must still fail, on the table
    // beneath.
    admin.setPermissions(QStringLiteral("SecretNames"), jones, kData);
    // The target of the ATTACH and VACUUM INTO rows. The check after the loop shows that no such
    // file was made.
    const QString elsewhere = folder.file(QStringLiteral("elsewhere.db"));
    const struct { const char* what; QString sql; int number; } cases[] = {
        {"drop table", QStringLiteral("DROP TABLE Owners"), JetError::NoPermission},
        {"create table", QStringLiteral("CREATE TABLE Notes (Text TEXT(10))"), JetError::NoPermission},
        {"create table as", QStringLiteral("CREATE TABLE Copy AS SELECT * FROM Owners"), JetError::NoPermission},
        {"alter add", QStringLiteral("ALTER TABLE Owners ADD COLUMN Extra TEXT(5)"), JetError::NoPermission},
        {"alter rename", QStringLiteral("ALTER TABLE Owners RENAME TO Holders"), JetError::NoPermission},
        {"create index", QStringLiteral("CREATE INDEX BuildingsName ON Buildings (Name)"), JetError::NoPermission},
        {"drop index", QStringLiteral("DROP INDEX OwnersName"), JetError::NoPermission},
        {"create view", QStringLiteral("CREATE VIEW AllSecrets AS SELECT * FROM Secrets"), JetError::NoPermission},
        {"drop view", QStringLiteral("DROP VIEW SecretNames"), JetError::NoPermission},
        {"create trigger", QStringLiteral("CREATE TRIGGER Wipe AFTER INSERT ON Owners BEGIN DELETE FROM Secrets; END"),
         JetError::NoPermission},
        {"drop trigger", QStringLiteral("DROP TRIGGER BuildingsAudit"), JetError::NoPermission},
        {"temp table", QStringLiteral("CREATE TEMP TABLE Scratch (x)"), JetError::NoPermission},
        {"temp view", QStringLiteral("CREATE TEMP VIEW Peek AS SELECT * FROM main.Secrets"), JetError::NoPermission},
        {"temp trigger", QStringLiteral("CREATE TEMP TRIGGER Wipe AFTER INSERT ON main.Owners BEGIN DELETE FROM main.Secrets; END"),
         JetError::NoPermission},
        {"attach", QStringLiteral("ATTACH DATABASE '%1' AS other").arg(elsewhere), JetError::NoPermission},
        {"detach", QStringLiteral("DETACH DATABASE other"), JetError::NoPermission},
        {"vacuum into", QStringLiteral("VACUUM INTO '%1'").arg(elsewhere), JetError::NoPermission},
        {"vacuum", QStringLiteral("VACUUM"), JetError::NoPermission},
        {"reset counters", QStringLiteral("UPDATE sqlite_sequence SET seq = 0"), JetError::NoPermission},
        {"forget counters", QStringLiteral("DELETE FROM sqlite_sequence"), JetError::NoPermission},
        {"add counter", QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Notes', 0)"), JetError::NoPermission},
        {"analyze", QStringLiteral("ANALYZE"), JetError::NoPermission},
        {"writable schema", QStringLiteral("PRAGMA writable_schema = ON"), JetError::NoPermission},
        {"journal off", QStringLiteral("PRAGMA journal_mode = DELETE"), JetError::NoPermission},
        {"lock out others", QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), JetError::NoPermission},
        {"foreign keys", QStringLiteral("PRAGMA foreign_keys = OFF"), JetError::NoPermission},
        {"database list", QStringLiteral("SELECT * FROM pragma_database_list"), JetError::NoReadPermission},
        {"temp table info", QStringLiteral("PRAGMA temp.table_info(Owners)"), JetError::NoPermission},
        {"extension", QStringLiteral("SELECT load_extension('libm.so.6')"), JetError::NoPermission},
        {"read", QStringLiteral("SELECT Name FROM Secrets"), JetError::NoReadPermission},
        {"count", QStringLiteral("SELECT count(*) FROM Secrets"), JetError::NoReadPermission},
        {"subquery", QStringLiteral("UPDATE Owners SET Name = (SELECT Name FROM Secrets)"), JetError::NoReadPermission},
        {"recursive", QStringLiteral("WITH RECURSIVE s(n) AS (SELECT Name FROM Secrets UNION SELECT n FROM s) SELECT n FROM s"),
         JetError::NoReadPermission},
        {"through a view", QStringLiteral("SELECT Name FROM SecretNames"), JetError::NoReadPermission},
        {"through a trigger", QStringLiteral("DELETE FROM Buildings"), JetError::NoPermission},
    };
    // Taken once before the loop, so a change made by any row shows up against the first state.
    const std::string before = contents();
    for (const auto& c : cases) {
        // The guard is on for the one statement only; contents() reads Secrets and the schema,
        // which jones may not.
        guardFor(jones, pw);
        const int number = errorNumber([&] { hestra->execute(c.sql); });
        hestra->setGuard({});
        // Reading Secrets gives NoReadPermission, even inside an UPDATE of Owners that jones may
        // otherwise make. The delete on Buildings is his right as well, but its trigger deletes
        // from Secrets, and that gives NoPermission.
        EXPECT_EQ(number, c.number) << c.what;
        // Compared after each row, so a statement that did part of its work before failing is
        // caught under its own name.
        EXPECT_EQ(contents(), before) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

// What the account may legitimately do still works: a design right on a table covers its
// design, with the bookkeeping SQLite does for it; an administrator holds it on every table.
TEST_F(Enforcement, DesignRightCoversCreatingAlteringAndDropping)
{
    if (onServer()) GTEST_SKIP() << "on the server Hestra's design belongs to Admins, its tables' owner";
    // The order matters: each step needs what earlier ones made. The last steps drop it all again,
    // so the second account can run the same list from the start.
    const QStringList steps{
        QStringLiteral("CREATE TABLE Notes (NoteID INTEGER PRIMARY KEY AUTOINCREMENT, Text TEXT(10))"),
        QStringLiteral("INSERT INTO Notes (Text) VALUES ('first')"),
        QStringLiteral("CREATE INDEX NotesText ON Notes (Text)"),
        QStringLiteral("CREATE VIEW NoteTexts AS SELECT Text FROM Notes"),
        QStringLiteral("CREATE TRIGGER NotesStamp AFTER INSERT ON Notes BEGIN UPDATE Notes SET Text = 'x' WHERE 0; END"),
        QStringLiteral("ALTER TABLE Notes ADD COLUMN Extra TEXT(5)"),
        QStringLiteral("DROP TRIGGER NotesStamp"),
        QStringLiteral("DROP VIEW NoteTexts"),
        QStringLiteral("DROP INDEX NotesText"),
        QStringLiteral("ALTER TABLE Notes RENAME TO Memos"),
        QStringLiteral("DROP TABLE Memos"),
    };
    Workgroup admin = signedInAsAdmin();
    // Rights are kept by name and can be set before the object exists. "Memos" is listed because
    // the table is renamed to it and then dropped under that name.
    for (const char* object : {"Notes", "NoteTexts", "Memos"})
        admin.setPermissions(QString::fromLatin1(object), jones, Workgroup::WriteDesign | kData);
    // Admin has no password here, since this test runs on files only.
    const struct { QString user; QString password; } accounts[] = {{jones, pw}, {QStringLiteral("Admin"), QString()}};
    for (const auto& a : accounts) {
        guardFor(a.user, a.password);
        for (const QString& sql : steps)
            EXPECT_EQ(errorNumber([&] { hestra->execute(sql); }), 0) << a.user.toStdString() << ": " << sql.toStdString();
        // The counters' row went with the table, and the window closed with its statement.
        EXPECT_EQ(errorNumber([&] { hestra->execute(QStringLiteral("DELETE FROM sqlite_sequence")); }), JetError::NoPermission);
        hestra->setGuard({});
        EXPECT_FALSE(hestra->tableExists(QStringLiteral("Memos")));
        EXPECT_EQ(hestra->scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name IN ('Notes', 'Memos')")).toInt(), 0);
        // The counters of Owners, Buildings and Secrets remain, so the permitted design work has
        // not touched other tables' rows.
        EXPECT_EQ(hestra->scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence")).toInt(), 3);
    }
    // The right on one table is not a right on another.
    guardFor(jones, pw);
    // Jones holds the design right for three names, and neither Buildings nor Secrets is among
    // them.
    EXPECT_EQ(errorNumber([&] { hestra->execute(QStringLiteral("DROP TABLE Buildings")); }), JetError::NoPermission);
    EXPECT_EQ(errorNumber([&] { hestra->execute(QStringLiteral("CREATE INDEX Spy ON Secrets (Name)")); }),
              JetError::NoPermission);
}

// The database layer's own work on the guarded connection: its pragmas, table descriptions,
// nested transactions and editable recordsets.
TEST_F(Enforcement, TheLayersOwnStatementsStillWork)
{
    if (onServer()) GTEST_SKIP() << "the guard's allowances for SQLite's pragmas";
    signedInAsAdmin().setPermissions(QStringLiteral("Owners"), jones, kData);
    guardFor(jones, pw);
    // Setting this mode is let through, while a change to DELETE mode is refused in the test
    // above.
    EXPECT_EQ(hestra->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(hestra->fields(QStringLiteral("Owners")).size(), 2);
    QStringList indexes;
    for (const db::IndexDef& index : hestra->indexes(QStringLiteral("Owners")))
        indexes << index.name + QLatin1Char('=') + index.fields.join(QLatin1Char(','));
    EXPECT_TRUE(indexes.contains(QStringLiteral("OwnersName=Name"))) << indexes.join(QLatin1Char(' ')).toStdString();
    // Jones has no right on Secrets, yet may learn that the table exists; only its contents are
    // closed to him.
    EXPECT_TRUE(hestra->tableExists(QStringLiteral("Secrets")));
    // Owners, Buildings and Secrets: neither the view nor SQLite's own sqlite_sequence counts as a
    // table here.
    EXPECT_EQ(hestra->tableNames().size(), 3);
    {
        QSqlQuery qt(hestra->sqlDatabase());
        EXPECT_TRUE(qt.exec(QStringLiteral("PRAGMA table_info(Owners)")));
        EXPECT_TRUE(qt.next());
    }
    {
        db::Transaction outer(*hestra);
        {
            db::Transaction inner(*hestra);
            db::Recordset rs = hestra->openRecordset(QStringLiteral("Owners"));
            rs.addNew();
            rs.setValue(QStringLiteral("Name"), QStringLiteral("Quint"));
            rs.update();
            // An inner commit only hands its work to the outer transaction. That one is not
            // committed, so Quint is undone with it.
            inner.commit();
        }
        // Also nested in outer, and destroyed before it because it was declared later; the
        // deletion of Pell is undone.
        db::Transaction dropped(*hestra);
        hestra->execute(QStringLiteral("DELETE FROM Owners WHERE Name = 'Pell'"));
    }   // both roll back
    db::Transaction kept(*hestra);
    hestra->execute(QStringLiteral("INSERT INTO Owners (Name) VALUES ('Rowe')"));
    kept.commit();
    hestra->setGuard({});
    // Pell is back, Quint is gone and Rowe has stayed. The inner SELECT sorts the rows so that the
    // joined text has a fixed order.
    EXPECT_EQ(hestra->scalar(QStringLiteral("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Owners ORDER BY OwnerID)")).toString(),
              QStringLiteral("Pell,Rowe"));
}

// On the server a clerk with every data right on Owners and Buildings tries to step around the
// grants on his own connection: the server refuses each with permission denied, and nothing changes.
TEST_F(Enforcement, ServerRefusesStepsAroundTheGrants)
{
    if (!onServer()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
    Workgroup admin = signedInAsAdmin();
    admin.setPermissions({QStringLiteral("Owners"), QStringLiteral("Buildings")}, jones, kData);
    const QString prefix = WorkgroupServer::defaultPrefix(path);
    // Quoted as an identifier, so that the role's name is taken exactly as written.
    const QString jonesRole = QLatin1Char('"') + prefix + QStringLiteral("jones\"");
    // The numbers are not the file's throughout: the UPDATE with a subquery gives NoPermission
    // here, where the guard on a file gives NoReadPermission.
    const struct { const char* what; QString sql; int number; } cases[] = {
        {"read", QStringLiteral("SELECT Name FROM Secrets"), JetError::NoReadPermission},
        {"count", QStringLiteral("SELECT count(*) FROM Secrets"), JetError::NoReadPermission},
        {"subquery", QStringLiteral("UPDATE Owners SET Name = (SELECT Name FROM Secrets)"), JetError::NoPermission},
        {"empty it", QStringLiteral("TRUNCATE Owners"), JetError::NoPermission},
        {"drop table", QStringLiteral("DROP TABLE Secrets"), JetError::NoPermission},
        {"create table", QStringLiteral("CREATE TABLE Notes (Text TEXT(10))"), JetError::NoPermission},
        {"alter add", QStringLiteral("ALTER TABLE Owners ADD COLUMN Extra TEXT(5)"), JetError::NoPermission},
        {"create index", QStringLiteral("CREATE INDEX BuildingsName ON Buildings (Name)"), JetError::NoPermission},
        {"become Admins", QStringLiteral("SET ROLE \"%1admins\"").arg(prefix), JetError::NoPermission},
        {"join Admins", QStringLiteral("GRANT \"%1admins\" TO %2").arg(prefix, jonesRole), JetError::NoPermission},
        {"make a role", QStringLiteral("CREATE ROLE \"%1spy\"").arg(prefix), JetError::NoPermission},
        {"raise itself", QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(jonesRole), JetError::NoPermission},
        {"another session", QStringLiteral("SET SESSION AUTHORIZATION postgres"), JetError::NoPermission},
        {"grant itself", QStringLiteral("GRANT SELECT ON Secrets TO %1").arg(jonesRole), JetError::NoPermission},
    };
    // One connection serves all the rows, so a statement that did change the session's role would
    // still be in force for the next one.
    const std::shared_ptr<db::Database> as = hestraAs(jones, pw);
    for (const auto& c : cases) {
        EXPECT_EQ(errorNumber([&] { as->execute(c.sql); }), c.number) << c.what;
        // Shows after each attempt that the session has gained nothing, and that it can still be
        // used after the refusal.
        EXPECT_EQ(errorNumber([&] { as->scalar(QStringLiteral("SELECT Name FROM Secrets")); }), JetError::NoReadPermission) << c.what;
    }
    // The refusal says the server's words plainly, without its "ERROR:" heading.
    try {
        as->scalar(QStringLiteral("SELECT Name FROM Secrets"));
        // Reached only if the read raised nothing.
        ADD_FAILURE() << "the read was allowed";
    } catch (const AppError& e) {
        // Cut to the 68 characters of the expected text, as the server goes on after "for" with
        // its own wording.
        EXPECT_EQ(e.description().toStdString().substr(0, 68), "Record(s) cannot be read; no read permission. (permission denied for");
        EXPECT_FALSE(e.description().contains(QStringLiteral("ERROR"))) << e.description().toStdString();
    }
    // Read through the "Admins" connection, which may see the table: its one row is still there.
    EXPECT_EQ(testsupport::joinedColumn(*hestra, QStringLiteral("SELECT Name FROM Secrets")), QStringLiteral("vault"));
    EXPECT_EQ(hestra->fields(QStringLiteral("Owners")).size(), 2);
    EXPECT_FALSE(hestra->tableExists(QStringLiteral("Notes")));
    EXPECT_FALSE(admin.isMember(jones, QStringLiteral("Admins")));
}

// Roles are the server's, shared by every database on it: two data sets keep their accounts apart.
TEST(WorkgroupOnServer, TwoDataSetsKeepSeparateWorkgroups)
{
    if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
    testsupport::TempFolder folder;
    testsupport::TestDatabase first(folder, QStringLiteral("a")), second(folder, QStringLiteral("b"));
    // Each Admin gets a different password, so a sign-in at the wrong data set cannot succeed by
    // chance.
    Workgroup::createOnServer(db::Database::open(first.target()), QStringLiteral("first-Adm1n"), QString(), QString());
    Workgroup::createOnServer(db::Database::open(second.target()), QStringLiteral("second-Adm1n"), QString(), QString());
    const QString jones = QStringLiteral("jones");
    Workgroup::openAs(first.target(), QStringLiteral("Admin"), QStringLiteral("first-Adm1n")).addUser(jones, QStringLiteral("first-pw"));

    Workgroup secondAdmin = Workgroup::openAs(second.target(), QStringLiteral("Admin"), QStringLiteral("second-Adm1n"));
    EXPECT_FALSE(secondAdmin.hasUser(jones));
    EXPECT_EQ(secondAdmin.users(), QStringList{QStringLiteral("Admin")});
    // The first pair tries jones where he has no account. The second tries Admin, who exists in
    // both, with the other data set's password.
    for (const auto& [target, password] : {std::pair{second.target(), QStringLiteral("first-pw")},
                                           std::pair{first.target(), QStringLiteral("second-Adm1n")}})
        EXPECT_EQ(errorNumber([&] { Workgroup::openAs(target, password == QLatin1String("first-pw") ? jones : QStringLiteral("Admin"), password); }),
                  JetError::NotLoggedIn);
    // Another data set's role cannot even connect to this one's database.
    db::OpenOptions foreign;
    // Builds the role's name by hand and goes past the Workgroup class. The role exists and the
    // password is right, so the refusal concerns this database alone.
    foreign.user = WorkgroupServer::defaultPrefix(first.target()) + jones;
    foreign.password = QStringLiteral("first-pw");
    EXPECT_EQ(errorNumber([&] { db::Database::open(second.target(), foreign); }), JetError::NotLoggedIn);

    // The same name in the second data set is an account of its own.
    secondAdmin.addUser(jones, QStringLiteral("second-pw"));
    EXPECT_EQ(errorNumber([&] { Workgroup::openAs(first.target(), jones, QStringLiteral("second-pw")); }), JetError::NotLoggedIn);
    // Must remove only the second data set's role; the first jones signs in again below with his
    // old password.
    secondAdmin.deleteUser(jones);
    EXPECT_TRUE(Workgroup::openAs(first.target(), jones, QStringLiteral("first-pw")).session()->user() == jones);
}

// The server would cut a long role name short without a word, merging two accounts: such a name is
// refused. A data set whose recorded prefix is not its roles' lets none of them in.
TEST_F(WorkgroupFile, ServerRoleNamesAreNeverCutOrBorrowed)
{
    if (!onServer()) GTEST_SKIP() << "needs TAVREL_TEST_SERVER";
    Workgroup admin = signedInAsAdmin();
    // PostgreSQL keeps at most 63 bytes of a name. These 20 characters pass the account name's own
    // limit, but their 60 bytes leave only 3 for the data set's prefix.
    const QString wide(20, QChar(0x4E2D));   // 20 characters, 60 bytes
    EXPECT_EQ(errorNumber([&] { admin.addUser(wide, QStringLiteral("long-Pa55word")); }), JetError::InvalidAccountName);
    EXPECT_EQ(errorNumber([&] { admin.addGroup(wide); }), JetError::InvalidAccountName);
    // The refusal has to come before anything is stored, or an account would be left without a
    // role.
    EXPECT_FALSE(admin.hasUser(wide));
    admin.addUser(QStringLiteral("jones"), pw(QStringLiteral("jones")));

    // Changes only the recorded prefix, through the test's own connection; the roles and their
    // passwords stay as they were.
    db::Database::open(path)->execute(QStringLiteral("UPDATE workgroup.\"DataSet\" SET \"Prefix\" = 'elsewhere_'"));
    // The password is still the right one, so the refusal comes from the prefix. Admin is shut out
    // in the same way.
    EXPECT_EQ(errorNumber([&] { signedInAs(QStringLiteral("jones")); }), JetError::NotLoggedIn);
    EXPECT_EQ(errorNumber([&] { Workgroup::openAs(path, QStringLiteral("Admin"), adminPassword()); }), JetError::NotLoggedIn);
}

}  // namespace
