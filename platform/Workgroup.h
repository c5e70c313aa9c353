#pragma once
// The workgroup file ("hestrasys.mdw"): users, groups, membership and per-table permissions,
// in an SQLite file of its own. Tavrel, Hestra, Wardrel and Faultlens share it.
//
// Jet's account rules are kept here:
//  - users and groups share one set of names, compared without regard to case;
//  - passwords are kept only as argon2id hashes; an account may have no password;
//  - only members of "Admins" change accounts, membership and permissions; a password is
//    changed by the signed-in account itself, or by a member of "Admins";
//  - "Admins", "Users" and the user "Admin" cannot be deleted, and "Admins" never loses its
//    last member, so the file can always be administered;
//  - new users join "Users", as Jet's own tools add them.
//
// Permissions use Jet's bit values, so a table's rights read and write as the numbers DAO has.
//
// On a database server (a libpq connection string in place of the file) the workgroup is the
// server's own roles, so the server itself enforces what is set here:
//  - an account is a LOGIN role and a group a NOLOGIN role, named by the data set's prefix
//    (recorded in schema "workgroup"; by default the database's name and "_") and the account's
//    name folded to one case; the name as typed is kept beside it. Only roles recorded there are
//    ever changed or dropped, so two data sets on one server keep apart;
//  - membership is role membership; signing in is connecting as the role with its password,
//    which the server checks (scram). The server lets no role in without a password, so an
//    account without one cannot sign in there until a member of "Admins" gives it one;
//  - Hestra's table rights are GRANTs on the tables of schema "hestra"; the Jet numbers are kept
//    beside them so they read back as written. Design rights are kept as numbers only: design
//    changes of Hestra's tables on the server belong to "Admins", which owns them;
//  - every account acts on the ledger (schema "ledger") through the data set's own role, which
//    owns the ledger's tables, so each may run the schema upgrade;
//  - members of "Admins" make their changes as the "Admins" role, which may create roles.
#include "platform/Error.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace db { class Database; struct OpenOptions; }
namespace WorkgroupServer { class ActingRole; }

class Workgroup {
public:
    // Jet's permission bits (dbSec...). A right is granted when all of its bits are set.
    static constexpr int ReadDesign = 4;
    static constexpr int ReadData = 20;
    static constexpr int InsertData = 32;
    static constexpr int UpdateData = 64;
    static constexpr int DeleteData = 128;
    static constexpr int WriteDesign = 65548;
    static constexpr int ReadSecurity = 0x20000;
    static constexpr int FullAccess = 0xFFFFF;
    static bool grants(int rights, int right) { return (rights & right) == right; }
    // The shortest password a new one may be (the first password of an administrator, the setup's).
    static constexpr int MinPasswordLength = 8;

    static inline const QString AdminUser = QStringLiteral("Admin");
    static inline const QString AdminsGroup = QStringLiteral("Admins");
    static inline const QString UsersGroup = QStringLiteral("Users");
    // The schemas of a data set on a server.
    static inline const QString LedgerSchema = QStringLiteral("ledger");
    static inline const QString HestraSchema = QStringLiteral("hestra");
    static inline const QString WorkgroupSchema = QStringLiteral("workgroup");

    // Who signed in: only signIn makes one, so enforcement cannot be handed an unchecked name.
    class Session {
    public:
        const QString& user() const { return m_user; }        // as stored in the file
        const QStringList& groups() const { return m_groups; }  // at sign-in
        bool isMemberOf(const QString& group) const { return m_groups.contains(group, Qt::CaseInsensitive); }
        bool isAdmin() const { return isMemberOf(AdminsGroup); }
    private:
        friend class Workgroup;
        Session(QString user, QStringList groups) : m_user(std::move(user)), m_groups(std::move(groups)) {}
        QString m_user;
        QStringList m_groups;
    };

    // A new workgroup file: the user "Admin" without a password, member of "Admins" and "Users".
    // Raises 3204 when the file exists; an existing file is never touched.
    static void createFile(const QString& path);
    // Opens an existing workgroup file (3024 when missing, 3343 when it is not a workgroup file).
    // Reading needs no sign-in; changes need signIn as a member of "Admins".
    static Workgroup open(const QString& path);
    // Opens the file and checks the account: a wrong name or password raises 3029.
    static Session signIn(const QString& path, const QString& user, const QString& password);
    // The workgroup opened and signed in as the account. On a server this is the only way in
    // for anyone but the server's administrator: it connects as the account's role.
    static Workgroup openAs(const QString& target, const QString& user, const QString& password);

    // Makes a data set's workgroup on an empty server database, in one transaction with the
    // schemas "ledger" and "hestra" filled by the two scripts: the data set's roles (its own,
    // "Admins", "Users" and "Admin" with the password given), their rights, and the records of
    // schema "workgroup". finish runs inside the same transaction, signed in as "Admin".
    // Refused (3204) when the database holds those schemas, (3390) when a role of those names
    // exists: a role this did not make is never changed.
    static void createOnServer(const std::shared_ptr<db::Database>& server, const QString& adminPassword, const QString& ledgerScript,
                               const QString& hestraScript, const std::function<void(Workgroup& admin)>& finish = {});
    // On a server: the workgroup read through a connection already signed in as the session's
    // account (start-up's own; its password is not kept for another). 3029 for any other connection.
    static Workgroup openOver(const std::shared_ptr<db::Database>& connection, const Session& session);
    bool onServer() const;
    // The options that open a schema of the data set as the signed-in account, with the password
    // it signed in with (used for connecting, never kept). 3029 unless signed in on a server.
    db::OpenOptions serverOptions(const QString& schema, const QString& password) const;

    ~Workgroup();
    Workgroup(Workgroup&&) noexcept;
    Workgroup& operator=(Workgroup&&) noexcept;

    // Checks the account (3029 when wrong); this object then acts as that account.
    Session signIn(const QString& user, const QString& password);
    const std::optional<Session>& session() const { return m_session; }

    // Names sorted without regard to case.
    QStringList users() const;
    QStringList groups() const;
    bool hasUser(const QString& user) const;
    bool hasGroup(const QString& group) const;
    bool hasPassword(const QString& user) const;           // 3265 for an unknown user
    QStringList members(const QString& group) const;       // 3265 for an unknown group
    QStringList groupsOf(const QString& user) const;       // 3265 for an unknown user
    bool isMember(const QString& user, const QString& group) const;  // false when either is unknown

    // Changes; each raises 3033 unless signed in as a member of "Admins".
    // Names: 1 to 20 characters, no leading blank, no control characters and none of
    // " \ [ ] : | < > + = ; , . ? * (3030); taken by a user or group: 3390.
    void addUser(const QString& name, const QString& password = QString());
    // Also its memberships and permissions; never the signed-in user.
    void deleteUser(const QString& name);
    void resetPassword(const QString& user, const QString& newPassword);
    void addGroup(const QString& name);
    void deleteGroup(const QString& name);
    void addMember(const QString& user, const QString& group);     // no change when already one
    void removeMember(const QString& user, const QString& group);
    // Makes the user's groups exactly these in one transaction, writing only the difference,
    // checked as a whole (so the last member of "Admins" may move through it as long as it stays one).
    void setGroupsOf(const QString& user, const QStringList& groups);

    // Signed in as that user or as a member of "Admins" (3033 otherwise), with the old password
    // (3031 when wrong).
    void setPassword(const QString& user, const QString& oldPassword, const QString& newPassword);

    // The rights stored for a user or group on a table of Hestra's database; 0 when none were set.
    int permissions(const QString& table, const QString& account) const;
    void setPermissions(const QString& table, const QString& account, int rights);
    // The same rights on each of the tables, written together or not at all.
    void setPermissions(const QStringList& tables, const QString& account, int rights);

    // Installs on hestraDb a guard that allows reading, inserting, updating and deleting rows of
    // a table of its main database only when the session's user, itself or through one of its
    // groups, holds that right on the table; creating, dropping or altering a table, index,
    // view or trigger needs WriteDesign on the table (on the view itself for views). Members
    // of "Admins" hold every right. Refused for everyone: attaching and detaching databases,
    // temporary objects, writes to SQLite's own tables other than those a design change
    // makes, load_extension, and every pragma but those the database layer issues. Rights are
    // read now: changes made later apply when enforce is called again.
    void enforce(db::Database& hestraDb, const Session& session) const;

private:
    struct Account {
        qint64 id = 0;             // the role's oid on a server
        QString name;
        bool isGroup = false;
        QVariant passwordHash;     // files only
        bool hasPassword = false;
        QString role;              // servers only
    };
    explicit Workgroup(std::shared_ptr<db::Database> file);
    static Workgroup openServer(const QString& target);
    bool isServer() const;
    QString roleOf(const QString& name) const;
    Session signInOnServer(const QString& user, const QString& password);
    std::optional<Account> findServerAccount(const QString& name) const;
    QStringList serverNames(bool groups) const;
    QStringList serverMembers(const Account& account, bool groupsOfUser) const;
    bool serverIsMember(const Account& user, const Account& group) const;
    qint64 serverOtherMembers(const Account& group, qint64 leavingUserId) const;
    void insertServerAccount(const QString& name, bool isGroup, const QString& password);
    void deleteServerAccount(const Account& account);
    void setServerPassword(const Account& account, const QString& password);
    void checkServerPassword(const Account& account, const QString& password) const;
    void setServerMembership(const Account& user, const Account& group, bool member);
    int serverPermissions(const QString& table, const Account& account) const;
    void setServerPermissions(const QString& table, const Account& account, int rights);
    WorkgroupServer::ActingRole actingAsAdmins() const;

    std::optional<Account> findAccount(const QString& name) const;
    Account requireUser(const QString& name) const;
    Account requireGroup(const QString& name) const;
    Account requireAccount(const QString& name) const;
    void requireAdmin(const QString& object) const;
    void requireFreeName(const QString& name) const;
    void requireAdminsKeepMember(qint64 leavingUserId) const;
    void insertAccount(const QString& name, bool isGroup, const QString& password);

    std::shared_ptr<db::Database> m_file;
    std::optional<Session> m_session;
    QString m_target;     // server only: the connection string, without a password
    QString m_prefix;     // server only: the data set's prefix of role names
};
