/*
 * Runs the workgroup security program behind its windows. start has to succeed first: it creates
 * the signed-in workgroup object that the account and permission methods dereference, and then
 * opens Hestra's database, which supplies the table names. The lists are read again from these two
 * objects on each call. Changes run as a callback inside attempt, which turns an engine error into
 * a message and a false result. Ticks and rights bits are converted by ticksOf and rightsOf, which
 * share the order of Boxes.
 */
#include "securityadmin/SecurityAdmin.h"
#include "data/Schema.h"
#include "platform/MessageHost.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include <QScopeGuard>

namespace Wardrel {

namespace {

// The filter userNames passes to removeIf; case is ignored, so "ENGINE" matches too.
bool engineAccount(const QString& name)
{
    return name.compare(QLatin1String("Creator"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Engine"), Qt::CaseInsensitive) == 0;
}

void show(const QString& text, const QString& title)
{
    MsgBox(text, Msg::OKOnly | Msg::Exclamation, title);
}

const QString kPasswordTitle = QStringLiteral("Set Password");

// The same rule as the first password; told to the user when it is broken.
bool usable(const QString& password, const QString& title)
{
    // The prompts hand over a single string, so it is passed for both arguments.
    const QString problem = Startup::newPasswordProblem(password, password);
    if (problem.isEmpty()) return true;
    show(problem, title);
    return false;
}

}  // namespace

Ticks ticksOf(int rights)
{
    Ticks ticks{};
    // Tick i belongs to Boxes[i]. "Read Data" is 20, that is 16 and 4, so rights holding only the
    // 4 leave it unticked.
    for (size_t i = 0; i < Boxes.size(); ++i) ticks[i] = Workgroup::grants(rights, Boxes[i].bits);
    return ticks;
}

int rightsOf(const Ticks& ticks)
{
    // Starting from this right means that no ticks give 0x20000, not 0. Only the four boxes can
    // add to it: all ticked give 244 | 0x20000, whatever other rights were read before.
    int rights = Workgroup::ReadSecurity;
    for (size_t i = 0; i < Boxes.size(); ++i)
        if (ticks[i]) rights |= Boxes[i].bits;
    return rights;
}

// Compares ticks, not raw rights, so a bit without a box makes no difference: 20 and 20 | 0x20000
// both match a lone "Read Data" tick.
bool differs(const Ticks& ticks, int rightsRead) { return ticks != ticksOf(rightsRead); }

bool SecurityAdmin::start(const Startup::PasswordPrompt& askPassword, const NewPasswordPrompt& askNewPassword)
{
    const Startup::DatabasePaths paths = Startup::readPaths();
    // Trimmed first, so a setting of blanks alone also falls back to the Admin account.
    QString user = Settings::GetSetting(AppName, WorkgroupSection, WorkgroupUserKey).trimmed();
    if (user.isEmpty()) user = Workgroup::AdminUser;
    QString password;   // on a server, until Hestra's tables are open as the account
    // Declared after password, so it runs while the string still exists, on each return below.
    const auto forget = qScopeGuard([&password] { password.fill(QLatin1Char(' ')); });
    try {
        // Only a server needs the password again, to open Hestra's tables; otherwise nullptr is
        // passed and the local string stays empty.
        m_workgroup = std::make_unique<Workgroup>(
            Startup::signInTo(paths.workgroupTarget(), user, askPassword, paths.onServer() ? &password : nullptr));
        if (!Startup::requireOwnPassword(*m_workgroup, askNewPassword)) {
            m_workgroup.reset();
            return false;
        }
    } catch (const AppError& e) {
        // Needed when requireOwnPassword throws: by then m_workgroup already holds the signed-in
        // object.
        m_workgroup.reset();
        show(e.description(), AppName);
        return false;
    }
    // A server has one target, so a failure is shown and ends the start, with no second place to
    // try.
    if (paths.onServer()) {
        try {
            m_hestraDb = db::Database::open(paths.server, m_workgroup->serverOptions(Workgroup::HestraSchema, password));
            return true;
        } catch (const AppError& e) {
            m_hestraDb.reset();
            show(e.description(), AppName);
            return false;
        }
    }
    // The configured file comes first, then the default one. A path counts only when enforce
    // succeeds as well as open; an error in either drops the database and moves on without a
    // message.
    for (const QString& path : {paths.hestraDb, DataFolder::HestraDefaultDb}) {
        try {
            m_hestraDb = db::Database::open(Paths::toLocal(path));
            m_workgroup->enforce(*m_hestraDb, session());
            return true;
        } catch (const AppError&) {
            m_hestraDb.reset();
        }
    }
    return false;
}

QStringList SecurityAdmin::userNames() const
{
    QStringList names = m_workgroup->users();
    names.removeIf(engineAccount);
    return names;
}

QStringList SecurityAdmin::groupNames() const { return m_workgroup->groups(); }

QStringList SecurityAdmin::tableNames() const
{
    // Without an open database the list is empty rather than an error.
    QStringList names = m_hestraDb ? m_hestraDb->tableNames() : QStringList();
    names.removeIf([](const QString& t) { return t.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive); });
    return names;
}

QStringList SecurityAdmin::groupsOf(const QString& user) const
{
    // An engine error gives an empty list, which looks the same to the caller as an account in no
    // group.
    try {
        return m_workgroup->groupsOf(user);
    } catch (const AppError&) {
        return {};
    }
}

void SecurityAdmin::requireAdmin() const
{
    // The null test has to come first because session() dereferences the pointer. Membership is
    // asked of the workgroup on each call.
    if (!m_workgroup->session() || !m_workgroup->isMember(session().user(), Workgroup::AdminsGroup))
        throw AppError(JetError::NoPermission,
                       QStringLiteral("You don't have the necessary permissions to use the 'Users' object."));
}

// The callbacks capture locals by reference, which works because change runs before this returns.
// Only AppError is caught; other exceptions pass through to the caller.
bool SecurityAdmin::attempt(const QString& title, const std::function<void()>& change)
{
    try {
        change();
        return true;
    } catch (const AppError& e) {
        show(e.description(), title);
        return false;
    }
}

std::optional<QString> SecurityAdmin::newUser(const NewPasswordPrompt& askPassword)
{
    const QString title = QStringLiteral("Add New User");
    const std::optional<QString> typed = MessageHost::current().inputBox(QStringLiteral("New User Name:"), title, QString());
    if (!typed || typed->trimmed().isEmpty()) return std::nullopt;
    // Only the blank test above trims; the name goes on as typed.
    const QString name = *typed;
    // Refused before the password is asked, so nobody types one for nothing.
    if (!attempt(title, [&] {
            requireAdmin();
            // Users and groups are both searched, so a new user cannot take a group's name. The
            // throw is caught by attempt and becomes the message.
            if (m_workgroup->hasUser(name) || m_workgroup->hasGroup(name))
                throw AppError(JetError::AccountExists, QStringLiteral("Account name already exists. (%1)").arg(name));
        }))
        return std::nullopt;
    std::optional<QString> password = askPassword ? askPassword(name) : std::nullopt;
    if (!password) return std::nullopt;
    // Tested ahead of usable so that an empty password gets its own message.
    if (password->isEmpty()) {
        show(QStringLiteral("A new user must be given a password."), title);
        return std::nullopt;
    }
    if (!usable(*password, title)) return std::nullopt;
    const bool made = attempt(title, [&] { m_workgroup->addUser(name, *password); });
    // Done after attempt has returned, since the callback reads this same string.
    password->fill(QLatin1Char(' '));
    return made ? std::optional<QString>(name) : std::nullopt;
}

bool SecurityAdmin::deleteUser(const QString& user)
{
    if (user.isEmpty()) return false;
    if (MsgBox(QStringLiteral("Delete the user %1?").arg(user), Msg::YesNo | Msg::Question,
                                      AccountsTitle) != Msg::Yes)
        return false;
    return attempt(AccountsTitle, [&] { m_workgroup->deleteUser(user); });
}

std::optional<QString> SecurityAdmin::newGroup()
{
    const QString title = QStringLiteral("Create New Group");
    const std::optional<QString> typed =
        MessageHost::current().inputBox(QStringLiteral("Enter New Group Name:"), title, QString());
    if (!typed || typed->trimmed().isEmpty()) return std::nullopt;
    const QString name = *typed;
    // The test ignores case: "admins" is refused because of "Admins". The right to add a group is
    // left to addGroup, as nothing more is asked of the user here.
    if (m_workgroup->hasGroup(name)) {
        MessageHost::current().beep();
        show(QStringLiteral("Group name already exists."), title);
        return std::nullopt;
    }
    if (!attempt(title, [&] { m_workgroup->addGroup(name); })) return std::nullopt;
    return name;
}

bool SecurityAdmin::deleteGroup(const QString& group)
{
    if (group.isEmpty()) return false;
    // Refused before the question, so nobody confirms a deletion that cannot happen.
    if (group.compare(Workgroup::AdminsGroup, Qt::CaseInsensitive) == 0) {
        MessageHost::current().beep();
        show(QStringLiteral("You cannot delete the Admins group."), AccountsTitle);
        return false;
    }
    if (MsgBox(QStringLiteral("Delete the group %1?").arg(group), Msg::YesNo | Msg::Question,
                                      AccountsTitle) != Msg::Yes)
        return false;
    return attempt(AccountsTitle, [&] { m_workgroup->deleteGroup(group); });
}

bool SecurityAdmin::applyGroups(const QString& user, const QStringList& memberOf)
{
    if (user.isEmpty()) return false;
    // The list replaces the membership: a user in Clerks and Owners given Owners and Users leaves
    // Clerks.
    return attempt(AccountsTitle, [&] { m_workgroup->setGroupsOf(user, memberOf); });
}

bool SecurityAdmin::resetPassword(const QString& user, const NewPasswordPrompt& askPassword)
{
    if (user.isEmpty()) return false;
    // Refused before the password is asked, so nobody types one for nothing.
    if (!attempt(kPasswordTitle, [&] {
            requireAdmin();
            if (!m_workgroup->hasUser(user)) throw AppError::itemNotFound(user);
        }))
        return false;
    std::optional<QString> password = askPassword ? askPassword(user) : std::nullopt;
    if (!password) return false;
    // The && keeps an unusable password from reaching the store; either refusal has shown its own
    // message.
    const bool set = usable(*password, kPasswordTitle) &&
                     attempt(kPasswordTitle, [&] { m_workgroup->resetPassword(user, *password); });
    password->fill(QLatin1Char(' '));
    return set;
}

bool SecurityAdmin::changeOwnPassword(const ChangePasswordPrompt& askPasswords)
{
    const QString title = QStringLiteral("Change Password");
    std::optional<PasswordChange> typed = askPasswords ? askPasswords(session().user()) : std::nullopt;
    if (!typed) return false;
    // No requireAdmin here: any account may change its own password, and setPassword is given the
    // old one to check.
    const bool set = usable(typed->newPassword, title) && attempt(title, [&] {
        m_workgroup->setPassword(session().user(), typed->oldPassword, typed->newPassword);
    });
    typed->oldPassword.fill(QLatin1Char(' '));
    typed->newPassword.fill(QLatin1Char(' '));
    return set;
}

Ticks SecurityAdmin::permissions(const QString& table, const QString& account) const
{
    try {
        return ticksOf(m_workgroup->permissions(table, account));
    } catch (const AppError&) {
        return {};
    }
}

bool SecurityAdmin::applyPermissions(const QStringList& tables, const QString& account, const Ticks& ticks)
{
    if (account.isEmpty() || tables.isEmpty()) return false;
    // The tables go over in a single call, which is what lets one bad name leave them all
    // unchanged.
    return attempt(QStringLiteral("User and Group Permissions"), [&] {
        m_workgroup->setPermissions(tables, account, rightsOf(ticks));
    });
}

}  // namespace Wardrel
