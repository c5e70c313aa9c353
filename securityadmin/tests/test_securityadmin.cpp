/*
 * Drives SecurityAdmin and the accounts window against a real workgroup file in a temporary
 * folder. The fixture makes that file with an administrator and a clerk, and startAs signs one of
 * them in through the settings, as the program does. Scripted hosts answer the message and input
 * boxes and record what was shown, so tests check messages along with results. Stored state is
 * read through file(), which opens the workgroup again, so an expectation does not rest on what
 * the tested object remembers.
 */
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include "securityadmin/SecurityAdmin.h"
#include "securityadmin/forms/HestraAccounts.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <gtest/gtest.h>

using Wardrel::SecurityAdmin;

namespace {

// A data folder as setup makes it, with an administrator "lead" and a clerk, both with passwords.
class SecurityAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept before the root is changed, so that TearDown can put it back and later tests see
        // their own settings.
        m_previousRoot = Settings::root();
        Settings::setRoot(tmp.file(QStringLiteral("settings")));
        ASSERT_TRUE(DataFolder::setupDataFolder(folder()).ok);
        Workgroup wg = Workgroup::open(workgroupFile());
        // The store takes changes only from a member of "Admins", so Admin signs in before the
        // accounts are added.
        wg.signIn(Workgroup::AdminUser, QString());
        wg.addUser(QStringLiteral("lead"), QStringLiteral("lead-pw"));
        wg.addMember(QStringLiteral("lead"), Workgroup::AdminsGroup);
        // Gets no membership of "Admins", which makes clerk the account for the refusal tests.
        wg.addUser(QStringLiteral("clerk"), QStringLiteral("clerk-pw"));
    }
    void TearDown() override { Settings::setRoot(m_previousRoot); }

    QString folder() const { return tmp.file(QStringLiteral("hestrasys")); }
    QString workgroupFile() const { return folder() + QStringLiteral("/hestrasys.mdw"); }
    // A fresh object without a sign-in, enough for reading what is stored.
    Workgroup file() const { return Workgroup::open(workgroupFile()); }

    // Signs in as the account the settings name, answering the password prompt.
    bool startAs(SecurityAdmin& admin, const QString& user, std::optional<QString> password)
    {
        // start takes no account name; it reads this setting, so the name has to be written first.
        Settings::SaveSetting(Wardrel::AppName, Wardrel::WorkgroupSection, Wardrel::WorkgroupUserKey, user);
        return admin.start(
            [this, password](const QString&) {
                // Counts how often the sign-in asks; returning nullopt stands for a cancelled
                // prompt.
                ++prompts;
                return password;
            },
            newPassword(std::nullopt));
    }
    static Wardrel::NewPasswordPrompt newPassword(std::optional<QString> password)
    {
        // The password is captured by value because the returned prompt outlives this call.
        return [password](const QString&) { return password; };
    }

    testsupport::TempFolder tmp;
    // Declared ahead of scoped, which takes it as its argument.
    ScriptedMessageHost host;
    ScopedMessageHost scoped{host};
    int prompts = 0;

private:
    QString m_previousRoot;
};

TEST_F(SecurityAdminTest, SignsInWithTheAccountsOwnPassword)
{
    SecurityAdmin defaultAdmin;
    // Plants lead's correct password in the settings. The cancelled start below must still fail,
    // which shows that the value is not read.
    Settings::SaveSetting(Wardrel::AppName, Wardrel::WorkgroupSection, QStringLiteral("Password"), QStringLiteral("lead-pw"));
    // No account is named in the settings yet, so this start falls back to Admin, which has no
    // password.
    ASSERT_TRUE(defaultAdmin.start([this](const QString&) { ++prompts; return std::optional<QString>(); },
                                   newPassword(QStringLiteral("admin-first"))));
    EXPECT_EQ(defaultAdmin.session().user(), QStringLiteral("Admin"));   // no password: none asked, one set
    EXPECT_EQ(prompts, 0);

    SecurityAdmin wrong, cancelled, right;
    EXPECT_FALSE(startAs(wrong, QStringLiteral("lead"), QStringLiteral("guess")));
    EXPECT_FALSE(startAs(cancelled, QStringLiteral("lead"), std::nullopt));   // a password in the settings is never used
    EXPECT_TRUE(startAs(right, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    // The three starts as lead asked once each; the start as Admin added none.
    EXPECT_EQ(prompts, 3);
    EXPECT_TRUE(right.session().isAdmin());
    EXPECT_EQ(right.tableNames(), (QStringList{QStringLiteral("Building"), QStringLiteral("Error Log"), QStringLiteral("Owner")}));
    // One message each for the wrong guess and the cancelled prompt; the successful starts show
    // nothing.
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("Not a valid account name or password."));
}

// The administrator of a new workgroup file sets a password before Wardrel shows anything;
// without one Wardrel ends, and the next start asks for the password set.
TEST_F(SecurityAdminTest, AnAdministratorWithoutAPasswordSetsOneFirst)
{
    SecurityAdmin cancelled, refused, first, next;
    // No account name is saved in this test, so each start signs in as Admin. The first prompt
    // knows the right password, the second returns the chosen new one.
    const auto startAsAdmin = [this](SecurityAdmin& admin, std::optional<QString> chosen) {
        return admin.start([this](const QString&) { ++prompts; return std::optional<QString>(QStringLiteral("admin-first")); },
                           newPassword(std::move(chosen)));
    };
    EXPECT_FALSE(startAsAdmin(cancelled, std::nullopt));
    // Cancelling is the user's own choice and ends the start without a message.
    EXPECT_TRUE(host.shown.empty());
    // "short" has 5 characters, under the minimum of 8.
    EXPECT_FALSE(startAsAdmin(refused, QStringLiteral("short")));
    EXPECT_EQ(testsupport::shownTexts(host), QStringList{QStringLiteral("The password must have at least 8 characters.")});
    // Neither the cancelled nor the refused start left a password in the file.
    EXPECT_FALSE(file().hasPassword(Workgroup::AdminUser));
    EXPECT_EQ(prompts, 0);

    EXPECT_TRUE(startAsAdmin(first, QStringLiteral("admin-first")));
    EXPECT_TRUE(file().hasPassword(Workgroup::AdminUser));
    EXPECT_EQ(prompts, 0);
    // With nullopt for a new password this start would fail if a first password were still wanted,
    // so success proves that only the sign-in asked.
    EXPECT_TRUE(startAsAdmin(next, std::nullopt));   // asked at sign-in now, not set again
    EXPECT_EQ(prompts, 1);
}

// An administrator sets another user's password; everyone changes their own with the old one.
TEST_F(SecurityAdminTest, PasswordsSetByAnAdminOrChangedByTheirOwner)
{
    // Tries a password on the file apart from the objects under test; error number 0 means that
    // the sign-in went through.
    const auto signsIn = [this](const QString& user, const QString& password) {
        return testsupport::errorNumber([&] { Workgroup::signIn(workgroupFile(), user, password); }) == 0;
    };
    // Builds a prompt that answers with both passwords, as the change window would.
    const auto change = [](const char* oldPassword, const char* newPassword) {
        return [=](const QString&) {
            return std::optional<Wardrel::PasswordChange>({QString::fromLatin1(oldPassword), QString::fromLatin1(newPassword)});
        };
    };
    SecurityAdmin lead, clerk;
    ASSERT_TRUE(startAs(lead, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    // Clerk stays signed in while lead resets its password, so the change further down has to give
    // the reset password as the old one.
    ASSERT_TRUE(startAs(clerk, QStringLiteral("clerk"), QStringLiteral("clerk-pw")));

    EXPECT_FALSE(lead.resetPassword(QStringLiteral("clerk"), newPassword(QStringLiteral("short"))));
    EXPECT_TRUE(lead.resetPassword(QStringLiteral("clerk"), newPassword(QStringLiteral("reset-by-lead"))));
    EXPECT_TRUE(signsIn(QStringLiteral("clerk"), QStringLiteral("reset-by-lead")));
    // The reset replaces the password; the former one stops working at once.
    EXPECT_FALSE(signsIn(QStringLiteral("clerk"), QStringLiteral("clerk-pw")));

    // A clerk may not set another's password: refused before one is asked.
    bool asked = false;
    // The prompt only records that it was called, so the test can tell a refusal before the
    // question from one after it.
    EXPECT_FALSE(clerk.resetPassword(QStringLiteral("lead"), [&asked](const QString&) {
        asked = true;
        return std::optional<QString>(QStringLiteral("taken-over"));
    }));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(signsIn(QStringLiteral("lead"), QStringLiteral("lead-pw")));

    EXPECT_FALSE(clerk.changeOwnPassword(change("clerk-pw", "clerk-new-pw")));   // no longer the old one
    EXPECT_TRUE(clerk.changeOwnPassword(change("reset-by-lead", "clerk-new-pw")));
    EXPECT_TRUE(signsIn(QStringLiteral("clerk"), QStringLiteral("clerk-new-pw")));
    // An empty prompt counts as cancelled and shows no message.
    EXPECT_FALSE(clerk.changeOwnPassword({}));

    const QStringList texts = testsupport::shownTexts(host);
    // The three are the short password, clerk's refused reset and the outdated old password, in
    // that order.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("The password must have at least 8 characters."));
    EXPECT_EQ(texts[2], QStringLiteral("Not a valid password."));
    // Goes through the stored settings of the section to show that the changed password was not
    // written there.
    for (const QString& key : Settings::GetAllKeys(Wardrel::AppName, Wardrel::WorkgroupSection))
        EXPECT_FALSE(Settings::GetSetting(Wardrel::AppName, Wardrel::WorkgroupSection, key).contains(QStringLiteral("new-pw")));
}

TEST_F(SecurityAdminTest, TheStoreRefusesEveryChangeByANonAdmin)
{
    SecurityAdmin clerk;
    ASSERT_TRUE(startAs(clerk, QStringLiteral("clerk"), QStringLiteral("clerk-pw")));
    // Answers are queued ahead: newUser takes the first name, newGroup the second, and deleteUser
    // the Yes.
    host.answerInput(QStringLiteral("newbie"));
    host.answerInput(QStringLiteral("Clerks"));
    host.answer(Msg::Yes);
    // The short password plays no part: the account is refused before the prompt is called.
    EXPECT_FALSE(clerk.newUser(newPassword(QStringLiteral("pw"))));
    EXPECT_FALSE(clerk.newGroup());
    EXPECT_FALSE(clerk.deleteUser(QStringLiteral("lead")));
    EXPECT_FALSE(clerk.applyGroups(QStringLiteral("clerk"), {Workgroup::AdminsGroup, Workgroup::UsersGroup}));
    EXPECT_FALSE(clerk.applyPermissions({QStringLiteral("Owner")}, QStringLiteral("clerk"), {true, true, true, true}));
    // The workgroup object itself refuses, whatever a window offers.
    EXPECT_EQ(testsupport::errorNumber([&] { clerk.workgroup().addMember(QStringLiteral("clerk"), Workgroup::AdminsGroup); }),
              JetError::NoPermission);

    // The return values alone would not show a partial change, so the lists, membership and rights
    // are read from the file.
    const Workgroup wg = file();
    EXPECT_EQ(wg.users(), (QStringList{QStringLiteral("Admin"), QStringLiteral("clerk"), QStringLiteral("lead")}));
    EXPECT_EQ(wg.groups(), (QStringList{Workgroup::AdminsGroup, Workgroup::UsersGroup}));
    EXPECT_EQ(wg.groupsOf(QStringLiteral("clerk")), QStringList{Workgroup::UsersGroup});
    EXPECT_EQ(wg.permissions(QStringLiteral("Owner"), QStringLiteral("clerk")), 0);
    // Five refusals and one question make six. The direct addMember call adds none, since it
    // throws to its caller without passing through attempt.
    EXPECT_EQ(host.shown.size(), 6u);   // the delete question, then each refusal with the store's message
}

TEST_F(SecurityAdminTest, NewUsersAreGivenAPasswordKeptOnlyAsAHash)
{
    SecurityAdmin admin;
    ASSERT_TRUE(startAs(admin, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    host.answerInput(QStringLiteral("jones"));
    // An empty password is refused with a message, whereas the nullopt of the next attempt is a
    // silent cancel.
    EXPECT_FALSE(admin.newUser(newPassword(QString())));
    EXPECT_EQ(testsupport::shownTexts(host), QStringList{QStringLiteral("A new user must be given a password.")});
    host.answerInput(QStringLiteral("jones"));
    EXPECT_FALSE(admin.newUser(newPassword(std::nullopt)));
    host.answerInput(QStringLiteral("jones"));
    // The same name still works, so the two attempts before it left no account behind.
    EXPECT_EQ(admin.newUser(newPassword(QStringLiteral("Tr1cky-Pass"))), QStringLiteral("jones"));
    // The name was asked for in each of the three attempts, so it comes before the password every
    // time.
    EXPECT_EQ(host.prompts, (QStringList(3, QStringLiteral("New User Name:"))));

    const Workgroup wg = file();
    EXPECT_TRUE(wg.hasPassword(QStringLiteral("jones")));
    EXPECT_EQ(wg.groupsOf(QStringLiteral("jones")), QStringList{Workgroup::UsersGroup});
    QFile raw(workgroupFile());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Recent writes can still be in SQLite's write-ahead log rather than the main file, so both
    // are searched. A log that does not exist adds no bytes.
    const QByteArray dump = raw.readAll() + [&] {
        QFile wal(workgroupFile() + QStringLiteral("-wal"));
        return wal.open(QIODevice::ReadOnly) ? wal.readAll() : QByteArray();
    }();
    EXPECT_FALSE(dump.contains("Tr1cky-Pass"));
    EXPECT_FALSE(dump.contains("lead-pw"));
    // Guards the two checks above: finding the Argon2id prefix shows that the bytes searched do
    // include stored password hashes.
    EXPECT_TRUE(dump.contains("$argon2id$"));
}

TEST_F(SecurityAdminTest, DeletingAsksAndKeepsTheSignedInUserAndTheLastAdmin)
{
    SecurityAdmin admin;
    ASSERT_TRUE(startAs(admin, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    // Answering No must leave the account in place, and the call reports false.
    host.answer(Msg::No);
    EXPECT_FALSE(admin.deleteUser(QStringLiteral("clerk")));
    EXPECT_TRUE(file().hasUser(QStringLiteral("clerk")));
    host.answer(Msg::Yes);
    EXPECT_TRUE(admin.deleteUser(QStringLiteral("clerk")));
    EXPECT_FALSE(file().hasUser(QStringLiteral("clerk")));
    // The host records questions along with messages, so the first entry is the one answered with
    // No.
    EXPECT_EQ(host.shown[0].text, QStringLiteral("Delete the user clerk?"));

    // The question is answered with Yes, so the false result comes from the store's own refusal.
    host.answer(Msg::Yes);
    EXPECT_FALSE(admin.deleteUser(QStringLiteral("lead")));     // the signed-in user
    EXPECT_TRUE(file().hasUser(QStringLiteral("lead")));
    // Admin leaves "Admins"; lead is then its last member and stays one.
    EXPECT_TRUE(admin.applyGroups(QStringLiteral("Admin"), {Workgroup::UsersGroup}));
    // The list lacks "Admins", so accepting it would leave that group empty; the store refuses and
    // lead stays.
    EXPECT_FALSE(admin.applyGroups(QStringLiteral("lead"), {Workgroup::UsersGroup}));
    EXPECT_EQ(file().members(Workgroup::AdminsGroup), QStringList{QStringLiteral("lead")});
    EXPECT_EQ(host.shown.back().text, QStringLiteral("The Admins group must keep at least one member."));
}

TEST_F(SecurityAdminTest, GroupsAndMembershipFollowTheLists)
{
    SecurityAdmin admin;
    ASSERT_TRUE(startAs(admin, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    // Lower case on purpose: the name clashes with the existing "Admins" although the spelling
    // differs.
    host.answerInput(QStringLiteral("admins"));
    EXPECT_FALSE(admin.newGroup());
    EXPECT_EQ(host.shown.back().text, QStringLiteral("Group name already exists."));
    // No answer is queued, because the refusal comes before the question would be asked.
    EXPECT_FALSE(admin.deleteGroup(QStringLiteral("Admins")));
    EXPECT_EQ(host.shown.back().text, QStringLiteral("You cannot delete the Admins group."));
    // One beep for the duplicate name and one for the Admins group.
    EXPECT_EQ(host.beeps, 2);

    host.answerInput(QStringLiteral("Clerks"));
    host.answerInput(QStringLiteral("Owners"));
    EXPECT_EQ(admin.newGroup(), QStringLiteral("Clerks"));
    EXPECT_EQ(admin.newGroup(), QStringLiteral("Owners"));
    EXPECT_TRUE(admin.applyGroups(QStringLiteral("clerk"), {QStringLiteral("Clerks"), QStringLiteral("Owners")}));
    // Membership is exactly the list given, so clerk has left "Users" as well.
    EXPECT_EQ(file().groupsOf(QStringLiteral("clerk")), (QStringList{QStringLiteral("Clerks"), QStringLiteral("Owners")}));
    // One group goes, one stays and one comes back, which shows a replacement rather than an
    // addition.
    EXPECT_TRUE(admin.applyGroups(QStringLiteral("clerk"), {QStringLiteral("Owners"), Workgroup::UsersGroup}));
    EXPECT_EQ(file().groupsOf(QStringLiteral("clerk")), (QStringList{QStringLiteral("Owners"), Workgroup::UsersGroup}));
}

TEST(PermissionBoxes, ABoxIsTickedOnlyWhenAllItsBitsAreHeld)
{
    using Wardrel::Ticks;
    // Each case pairs rights with the ticks expected in box order: read, update, insert, delete.
    // Update with delete therefore sets the second and fourth.
    const struct { int rights; Ticks ticks; } cases[] = {
        {0, {false, false, false, false}},
        {Workgroup::ReadDesign, {false, false, false, false}},        // shares a bit with "Read Data"
        {Workgroup::ReadData | Workgroup::ReadSecurity, {true, false, false, false}},
        {Workgroup::UpdateData | Workgroup::DeleteData, {false, true, false, true}},
        {Workgroup::FullAccess, {true, true, true, true}},
    };
    // The rights are added to a failure's text, since the cases share this one line.
    for (const auto& c : cases) EXPECT_EQ(Wardrel::ticksOf(c.rights), c.ticks) << c.rights;
    // One tick gives its own bits, 20, and the 0x20000 that rightsOf puts in each result.
    EXPECT_EQ(Wardrel::rightsOf({true, false, false, false}), 20 | 0x20000);
    EXPECT_EQ(Wardrel::rightsOf({false, true, true, true}), 64 | 32 | 128 | 0x20000);
    // The 0x20000 has no box, so rights that hold it beside the 20 still match the single tick.
    EXPECT_FALSE(Wardrel::differs({true, false, false, false}, 20 | 0x20000));
    // "Read Design" alone leaves the first box unticked, so a ticked one counts as a change.
    EXPECT_TRUE(Wardrel::differs({true, false, false, false}, Workgroup::ReadDesign));
}

TEST_F(SecurityAdminTest, ApplyingWritesTheTickedRightsOnEverySelectedTable)
{
    SecurityAdmin admin;
    ASSERT_TRUE(startAs(admin, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    const QStringList tables{QStringLiteral("Owner"), QStringLiteral("Building"), QStringLiteral("Error Log")};
    ASSERT_TRUE(admin.applyPermissions(tables, QStringLiteral("clerk"), {true, true, true, true}));
    // Written over the full set from the line before, so the check below shows that unticked
    // rights are taken away.
    ASSERT_TRUE(admin.applyPermissions(tables, QStringLiteral("clerk"), {true, false, false, false}));
    for (const QString& t : tables) {
        EXPECT_EQ(file().permissions(t, QStringLiteral("clerk")), 20 | 0x20000) << t.toStdString();
        // Reads back through the tested object too, which must turn the stored bits into the same
        // ticks.
        EXPECT_EQ(admin.permissions(t, QStringLiteral("clerk")), (Wardrel::Ticks{true, false, false, false}));
    }
    // A bad table name among them writes none.
    EXPECT_FALSE(admin.applyPermissions({QStringLiteral("Owner"), QString()}, QStringLiteral("clerk"), {false, true, false, false}));
    // "Owner" came first in the list and is a valid name, yet it keeps its former rights because
    // the empty name beside it failed.
    EXPECT_EQ(file().permissions(QStringLiteral("Owner"), QStringLiteral("clerk")), 20 | 0x20000);
}

// "Password..." on another user sets it (an administrator's reset); on one's own account it
// asks for the old password too.
TEST_F(SecurityAdminTest, PasswordButtonResetsAnotherUserOrChangesOnesOwn)
{
    SecurityAdmin lead;
    ASSERT_TRUE(startAs(lead, QStringLiteral("lead"), QStringLiteral("lead-pw")));
    HestraAccounts window(lead);
    QStringList shownFields;
    // Types into the box the button opens, as the user would.
    const auto answerBox = [&shownFields](QStringList typed) {
        // The button's click does not return until the password box closes, so the answer has to
        // be scheduled beforehand. The timer then fires inside the box's own event loop.
        QTimer::singleShot(0, [&shownFields, typed]() mutable {
            QWidget* box = QApplication::activeModalWidget();
            // Inside the callback a failed assertion leaves only the callback, not the whole test.
            ASSERT_NE(box, nullptr);
            shownFields.clear();
            const QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
            for (QLineEdit* f : fields) {
                shownFields << f->objectName();
                EXPECT_EQ(f->echoMode(), QLineEdit::Password);
            }
            // Fills the fields in this order and skips those the box lacks: a reset has no
            // old-password field, so its first string goes to txtNewPassword.
            for (const char* name : {"txtOldPassword", "txtNewPassword", "txtConfirm"})
                if (auto* f = box->findChild<QLineEdit*>(QString::fromLatin1(name)); f && !typed.isEmpty())
                    f->setText(typed.takeFirst());
            // Closes the box, which lets the waiting click return to the test.
            box->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
    };
    // Selecting clerk makes the button take the reset path, because the signed-in account is lead.
    window.lstUsers->setCurrentText(QStringLiteral("clerk"));
    // Two strings, for the new password and its confirmation; the change further down needs three,
    // with the old one first.
    answerBox({QStringLiteral("clerk-new-pw"), QStringLiteral("clerk-new-pw")});
    window.findChild<QPushButton*>(QStringLiteral("cmdPassword"))->click();
    EXPECT_FALSE(shownFields.contains(QStringLiteral("txtOldPassword")));
    EXPECT_NO_THROW(Workgroup::signIn(workgroupFile(), QStringLiteral("clerk"), QStringLiteral("clerk-new-pw")));

    // Now the selected user is the signed-in one, so the same button asks for the old password as
    // well.
    window.lstUsers->setCurrentText(QStringLiteral("lead"));
    answerBox({QStringLiteral("lead-pw"), QStringLiteral("lead-new-pw"), QStringLiteral("lead-new-pw")});
    window.findChild<QPushButton*>(QStringLiteral("cmdPassword"))->click();
    EXPECT_TRUE(shownFields.contains(QStringLiteral("txtOldPassword")));
    EXPECT_NO_THROW(Workgroup::signIn(workgroupFile(), QStringLiteral("lead"), QStringLiteral("lead-new-pw")));
    // Both changes went through without any message from the host.
    EXPECT_TRUE(host.shown.empty());
}

}  // namespace
