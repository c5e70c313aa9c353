#pragma once
// What the workgroup security administrator does, without its windows: signing in like Tavrel
// (the account named in the settings, its password asked, never stored), the user, group and
// table lists, accounts, membership and table permissions. Every change goes through the
// workgroup store, which refuses it unless the signed-in account is a member of "Admins"; an
// engine failure is shown with the engine's message and the program goes on.
#include "core/Startup.h"
#include "platform/Db.h"
#include "platform/Workgroup.h"
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Wardrel {

inline const QString AppName = QStringLiteral("Wardrel");
inline const QString Caption = QStringLiteral("Hestra - User/Group Security Administration Program");
inline const QString AccountsTitle = QStringLiteral("User/Group Accounts");
// The sign-in account's name among Wardrel's settings; "Admin" when none is named.
inline const QString WorkgroupSection = QStringLiteral("Workgroup");
inline const QString WorkgroupUserKey = QStringLiteral("UserName");

// The permissions window's boxes, in its order, with Jet's bit values.
struct PermissionBox { const char* caption; int bits; };
inline constexpr std::array<PermissionBox, 4> Boxes{{
    {"Read Data", Workgroup::ReadData},
    {"Update Data", Workgroup::UpdateData},
    {"Insert Data", Workgroup::InsertData},
    {"Delete Data", Workgroup::DeleteData},
}};
using Ticks = std::array<bool, 4>;
// A box is ticked only when every bit of its right is held.
Ticks ticksOf(int rights);
// What Apply writes: the ticked rights with the right to read security information.
int rightsOf(const Ticks& ticks);
// Whether the boxes differ from the rights last read (Apply is then offered).
bool differs(const Ticks& ticks, int rightsRead);

// Asks for a new password for the user (twice, by the window); nullopt when cancelled.
using NewPasswordPrompt = Startup::NewPasswordPrompt;
// Asks the signed-in account for its old password and a new one; nullopt when cancelled.
using PasswordChange = Startup::PasswordChange;
using ChangePasswordPrompt = std::function<std::optional<PasswordChange>(const QString& user)>;

class SecurityAdmin {
public:
    // Signs in (an administrator without a password setting one first) and opens Hestra's
    // database from Hestra's setting. False when the program is to end: the sign-in failed or
    // was cancelled (shown), no first password was set, or Hestra's database cannot be opened.
    bool start(const Startup::PasswordPrompt& askPassword, const NewPasswordPrompt& askNewPassword);

    Workgroup& workgroup() { return *m_workgroup; }
    const Workgroup::Session& session() const { return *m_workgroup->session(); }

    // The engine's own accounts never show.
    QStringList userNames() const;
    QStringList groupNames() const;
    QStringList tableNames() const;           // Hestra's tables, without "MSys..."
    QStringList groupsOf(const QString& user) const;

    // Each returns true when the change was made; refusals and failures are shown.
    // A new user is given a password; the name is asked in "Add New User", the password by the prompt.
    std::optional<QString> newUser(const NewPasswordPrompt& askPassword);
    bool deleteUser(const QString& user);     // asks first
    std::optional<QString> newGroup();
    bool deleteGroup(const QString& group);   // asks first
    bool applyGroups(const QString& user, const QStringList& memberOf);
    // A member of "Admins" sets another user's password (refused before it is asked otherwise).
    bool resetPassword(const QString& user, const NewPasswordPrompt& askPassword);
    // The signed-in account changes its own password, the old one asked with the new.
    bool changeOwnPassword(const ChangePasswordPrompt& askPasswords);

    Ticks permissions(const QString& table, const QString& account) const;
    // rightsOf(ticks) on every table, or on none when one of them fails.
    bool applyPermissions(const QStringList& tables, const QString& account, const Ticks& ticks);

private:
    void requireAdmin() const;   // 3033 unless the signed-in account is in "Admins" now
    bool attempt(const QString& title, const std::function<void()>& change);

    std::unique_ptr<Workgroup> m_workgroup;
    std::shared_ptr<db::Database> m_hestraDb;
};

}  // namespace Wardrel
