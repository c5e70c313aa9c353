#include "platform/Db.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>

using testsupport::errorNumber;

namespace {

const QStringList kAdminsAndUsers{QStringLiteral("Admins"), QStringLiteral("Users")};

// A workgroup file as setup leaves it, opened by its administrator.
class WorkgroupFile : public ::testing::Test {
protected:
    void SetUp() override { Workgroup::createFile(path); }
    Workgroup signedInAsAdmin() const
    {
        Workgroup wg = Workgroup::open(path);
        wg.signIn(QStringLiteral("Admin"), QString());
        return wg;
    }
    testsupport::TempFolder folder;
    QString path = folder.file(QStringLiteral("hestrasys.mdw"));
};

TEST_F(WorkgroupFile, NewFileHoldsAdminInAdminsAndUsers)
{
    const Workgroup wg = Workgroup::open(path);
    EXPECT_EQ(wg.users(), QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(wg.groups(), kAdminsAndUsers);
    EXPECT_EQ(wg.groupsOf(QStringLiteral("admin")), kAdminsAndUsers);
    EXPECT_TRUE(wg.isMember(QStringLiteral("ADMIN"), QStringLiteral("admins")));
    EXPECT_FALSE(wg.hasPassword(QStringLiteral("Admin")));
    EXPECT_FALSE(wg.isMember(QStringLiteral("nobody"), QStringLiteral("Admins")));
}

TEST_F(WorkgroupFile, CreatingOverAnExistingFileLeavesItAlone)
{
    signedInAsAdmin().addUser(QStringLiteral("jones"));
    EXPECT_EQ(errorNumber([&] { Workgroup::createFile(path); }), JetError::DatabaseExists);
    EXPECT_TRUE(Workgroup::open(path).hasUser(QStringLiteral("jones")));

    QFile other(folder.file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a workgroup");
    other.close();
    EXPECT_EQ(errorNumber([&] { Workgroup::createFile(other.fileName()); }), JetError::DatabaseExists);
    EXPECT_EQ(errorNumber([&] { Workgroup::open(other.fileName()); }), JetError::UnrecognizedFormat);
    EXPECT_EQ(errorNumber([&] { Workgroup::open(folder.file(QStringLiteral("missing.mdw"))); }),
              JetError::FileNotFound);
}

TEST_F(WorkgroupFile, SignInChecksNameAndPassword)
{
    {
        Workgroup wg = signedInAsAdmin();
        wg.addUser(QStringLiteral("jones"), QStringLiteral("s3cret"));
        wg.addUser(QStringLiteral("smith"));
    }
    const struct { const char* user; const char* password; bool accepted; } cases[] = {
        {"Admin", "", true},
        {"admin", "", true},        // names compare without regard to case
        {"Admin", "x", false},
        {"jones", "s3cret", true},
        {"jones", "S3CRET", false},  // passwords do not
        {"jones", "", false},
        {"smith", "", true},
        {"smith", " ", false},
        {"nobody", "", false},
        {"Users", "", false},       // a group cannot sign in
        {"", "", false},
    };
    for (const auto& c : cases) {
        const int number = errorNumber([&] {
            const Workgroup::Session s = Workgroup::signIn(path, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
            EXPECT_EQ(s.user().compare(QString::fromUtf8(c.user), Qt::CaseInsensitive), 0);
        });
        EXPECT_EQ(number, c.accepted ? 0 : JetError::NotLoggedIn) << c.user << " / " << c.password;
    }
    EXPECT_EQ(Workgroup::signIn(path, QStringLiteral("ADMIN"), QString()).user(), QStringLiteral("Admin"));
    EXPECT_TRUE(Workgroup::signIn(path, QStringLiteral("admin"), QString()).isAdmin());
    EXPECT_FALSE(Workgroup::signIn(path, QStringLiteral("smith"), QString()).isAdmin());
}

TEST_F(WorkgroupFile, ChangingAPasswordNeedsTheOldOne)
{
    signedInAsAdmin().addUser(QStringLiteral("jones"), QStringLiteral("first"));
    Workgroup wg = Workgroup::open(path);   // not signed in: the old password is the proof
    EXPECT_EQ(errorNumber([&] { wg.setPassword(QStringLiteral("jones"), QStringLiteral("wrong"), QStringLiteral("x")); }),
              JetError::InvalidPassword);
    wg.setPassword(QStringLiteral("jones"), QStringLiteral("first"), QStringLiteral("second"));
    EXPECT_EQ(errorNumber([&] { Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("first")); }),
              JetError::NotLoggedIn);
    Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("second"));

    wg.setPassword(QStringLiteral("jones"), QStringLiteral("second"), QString());
    EXPECT_FALSE(wg.hasPassword(QStringLiteral("jones")));
    Workgroup::signIn(path, QStringLiteral("jones"), QString());

    signedInAsAdmin().resetPassword(QStringLiteral("jones"), QStringLiteral("third"));
    Workgroup::signIn(path, QStringLiteral("jones"), QStringLiteral("third"));
}

TEST_F(WorkgroupFile, FileHoldsOnlyPasswordHashes)
{
    const QString password = QStringLiteral("Tr0ub4dor&3");
    {
        Workgroup wg = signedInAsAdmin();
        wg.addUser(QStringLiteral("jones"), password);
        wg.addUser(QStringLiteral("smith"), QStringLiteral("other"));
        wg.setPassword(QStringLiteral("smith"), QStringLiteral("other"), password);
    }
    {
        auto file = db::Database::open(path);
        db::Query q = file->query(QStringLiteral("SELECT PasswordHash FROM Accounts WHERE Name IN ('jones', 'smith')"));
        int hashes = 0;
        while (q.next()) {
            EXPECT_TRUE(q.text(QStringLiteral("PasswordHash")).startsWith(QLatin1String("$argon2id$")));
            ++hashes;
        }
        EXPECT_EQ(hashes, 2);
    }
    // The main file and whatever the write-ahead log still holds.
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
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
    wg.setGroupsOf(QStringLiteral("jones"), {QStringLiteral("Admins"), QStringLiteral("Clerks")});
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), (QStringList{QStringLiteral("Admins"), QStringLiteral("Clerks")}));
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
    for (const auto& c : names) {
        EXPECT_EQ(errorNumber([&] { wg.addUser(QString::fromUtf8(c.name)); }), c.number) << c.name;
        if (c.number != 0) {
            EXPECT_EQ(errorNumber([&] { wg.addGroup(QString::fromUtf8(c.name)); }), c.number) << c.name;
        }
    }

    wg.setPermissions(QStringLiteral("Owners"), QStringLiteral("jones"), Workgroup::ReadData);
    wg.deleteUser(QStringLiteral("jones"));
    wg.deleteGroup(QStringLiteral("Clerks"));
    EXPECT_FALSE(wg.hasUser(QStringLiteral("jones")));
    EXPECT_FALSE(wg.hasGroup(QStringLiteral("Clerks")));
    // A new account of the same name inherits nothing.
    wg.addUser(QStringLiteral("jones"));
    EXPECT_EQ(wg.permissions(QStringLiteral("Owners"), QStringLiteral("jones")), 0);
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), QStringList{QStringLiteral("Users")});
}

TEST_F(WorkgroupFile, RefusesWhatWouldLeaveItUnmanageable)
{
    Workgroup wg = signedInAsAdmin();
    wg.addUser(QStringLiteral("jones"));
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
    for (const auto& c : cases) EXPECT_EQ(errorNumber(c.action), c.number) << c.what;
    EXPECT_EQ(wg.groupsOf(QStringLiteral("Admin")), kAdminsAndUsers);
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), QStringList{QStringLiteral("Users")});

    // With a second administrator the first may go.
    wg.addMember(QStringLiteral("jones"), QStringLiteral("Admins"));
    wg.removeMember(QStringLiteral("Admin"), QStringLiteral("Admins"));
    EXPECT_EQ(wg.members(QStringLiteral("Admins")), QStringList{QStringLiteral("jones")});
    // ...and has then lost the right to administer.
    EXPECT_EQ(errorNumber([&] { wg.addGroup(QStringLiteral("Clerks")); }), JetError::NoPermission);
}

TEST_F(WorkgroupFile, OnlyAdminsChangeAccounts)
{
    signedInAsAdmin().addUser(QStringLiteral("jones"));
    Workgroup anonymous = Workgroup::open(path);
    Workgroup jones = Workgroup::open(path);
    jones.signIn(QStringLiteral("jones"), QString());
    for (Workgroup* wg : {&anonymous, &jones}) {
        EXPECT_EQ(errorNumber([&] { wg->addUser(QStringLiteral("smith")); }), JetError::NoPermission);
        EXPECT_EQ(errorNumber([&] { wg->addMember(QStringLiteral("jones"), QStringLiteral("Admins")); }),
                  JetError::NoPermission);
        EXPECT_EQ(errorNumber([&] { wg->resetPassword(QStringLiteral("Admin"), QStringLiteral("x")); }),
                  JetError::NoPermission);
        EXPECT_EQ(errorNumber([&] { wg->setPermissions(QStringLiteral("Owners"), QStringLiteral("jones"),
                                                       Workgroup::FullAccess); }),
                  JetError::NoPermission);
    }
    EXPECT_FALSE(anonymous.isMember(QStringLiteral("jones"), QStringLiteral("Admins")));
}

// Hestra's database with two tables, and the workgroup that guards it.
class Enforcement : public WorkgroupFile {
protected:
    void SetUp() override
    {
        WorkgroupFile::SetUp();
        hestra = db::Database::create(folder.file(QStringLiteral("hestra.mdb")), QStringLiteral(
            "CREATE TABLE Owners (OwnerID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
            "CREATE TABLE Buildings (BuildingID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(30));"
            "INSERT INTO Owners (Name) VALUES ('Pell');"));
        Workgroup wg = signedInAsAdmin();
        wg.addUser(QStringLiteral("jones"), QStringLiteral("pw"));
    }
    // What the user may do on Owners: read, insert, update, delete.
    std::string allowed(const QString& user, const QString& password, const QString& table = QStringLiteral("Owners"))
    {
        const Workgroup wg = Workgroup::open(path);
        wg.enforce(*hestra, Workgroup::signIn(path, user, password));
        std::string result;
        const auto attempt = [&](char letter, const std::function<void()>& action) {
            const int number = errorNumber(action);
            EXPECT_TRUE(number == 0 || number == JetError::NoPermission || number == JetError::NoReadPermission)
                << number;
            result += number == 0 ? letter : '-';
        };
        attempt('R', [&] { hestra->scalar(QStringLiteral("SELECT Name FROM [%1]").arg(table)); });
        attempt('I', [&] { hestra->execute(QStringLiteral("INSERT INTO [%1] (Name) VALUES ('x')").arg(table)); });
        attempt('U', [&] { hestra->execute(QStringLiteral("UPDATE [%1] SET Name = 'y'").arg(table)); });
        attempt('D', [&] { hestra->execute(QStringLiteral("DELETE FROM [%1] WHERE Name = 'nobody'").arg(table)); });
        hestra->setAuthorizer({});
        return result;
    }
    const QString jones = QStringLiteral("jones");
    const QString pw = QStringLiteral("pw");
    std::shared_ptr<db::Database> hestra;
};

TEST_F(Enforcement, NewTablesAreOpenToUsers)
{
    EXPECT_EQ(allowed(jones, pw), "RIUD");
    const Workgroup wg = Workgroup::open(path);
    EXPECT_EQ(wg.permissions(QStringLiteral("Owners"), QStringLiteral("Users")), Workgroup::FullAccess);
    EXPECT_EQ(wg.permissions(QStringLiteral("Owners"), jones), 0);
}

TEST_F(Enforcement, NarrowedUsersRightsDenyAndGrantsAllow)
{
    Workgroup admin = signedInAsAdmin();
    admin.setPermissions(QStringLiteral("owners"), QStringLiteral("Users"), Workgroup::ReadSecurity);
    EXPECT_EQ(allowed(jones, pw), "----");
    EXPECT_EQ(allowed(jones, pw, QStringLiteral("Buildings")), "RIUD");   // other tables keep the default

    admin.setPermissions(QStringLiteral("Owners"), jones, Workgroup::ReadData | Workgroup::ReadSecurity);
    EXPECT_EQ(allowed(jones, pw), "R---");
    EXPECT_EQ(admin.permissions(QStringLiteral("OWNERS"), jones), Workgroup::ReadData | Workgroup::ReadSecurity);

    // Through a group: the user's rights and its groups' add up.
    admin.addGroup(QStringLiteral("Clerks"));
    admin.addMember(jones, QStringLiteral("Clerks"));
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Clerks"), Workgroup::InsertData | Workgroup::UpdateData);
    EXPECT_EQ(allowed(jones, pw), "RIU-");

    // Rewriting a right replaces it; an update that reads no column needs no read right.
    admin.setPermissions(QStringLiteral("Owners"), jones, Workgroup::ReadSecurity);
    EXPECT_EQ(allowed(jones, pw), "-IU-");
}

TEST_F(Enforcement, AdminsMayDoEverything)
{
    Workgroup admin = signedInAsAdmin();
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Users"), 0);
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Admins"), 0);
    admin.addMember(jones, QStringLiteral("Admins"));
    EXPECT_EQ(allowed(jones, pw), "RIUD");
    EXPECT_EQ(allowed(QStringLiteral("Admin"), QString()), "RIUD");
    admin.removeMember(jones, QStringLiteral("Admins"));
    EXPECT_EQ(allowed(jones, pw), "----");
}

TEST_F(Enforcement, LeavingUsersLosesTheDefaultRights)
{
    signedInAsAdmin().setGroupsOf(jones, {});
    EXPECT_EQ(allowed(jones, pw), "----");
}

TEST_F(Enforcement, DesignChangesNeedWriteDesign)
{
    Workgroup admin = signedInAsAdmin();
    admin.setPermissions(QStringLiteral("Owners"), QStringLiteral("Users"), Workgroup::FullAccess & ~Workgroup::WriteDesign);
    const Workgroup wg = Workgroup::open(path);
    wg.enforce(*hestra, Workgroup::signIn(path, jones, pw));
    EXPECT_EQ(errorNumber([&] { hestra->execute(QStringLiteral("DROP TABLE Owners")); }), JetError::NoPermission);
    EXPECT_TRUE(hestra->tableExists(QStringLiteral("Owners")));
    hestra->execute(QStringLiteral("CREATE TABLE Notes (Text TEXT(10))"));   // a new table is the user's to make
    EXPECT_TRUE(hestra->tableExists(QStringLiteral("Notes")));
}

}  // namespace
