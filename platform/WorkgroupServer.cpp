// The workgroup on a database server: the server's roles, role membership and GRANTs on Hestra's
// tables, with the account names as typed and the Jet rights kept in schema "workgroup". Every
// role name goes to the server quoted by libpq; every other value as a parameter.
#include "platform/Db.h"
#include "platform/DbServer.h"
#include "platform/Workgroup.h"
#include "platform/WorkgroupServer.h"
#include <algorithm>

namespace WorkgroupServer {

namespace {

// Raises CannotPerform for a database that is not on a server, so the native SQL below, which goes
// through rows and run, never reaches a workgroup file.
db::ServerLink& linkOf(db::Database& d)
{
    if (!d.server()) throw AppError(JetError::CannotPerform, QStringLiteral("The workgroup is not on a database server."));
    return *d.server();
}

db::ServerRows rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return linkOf(d).runNative(sql, params);
}

void run(db::Database& d, const QString& sql, const QVariantList& params = {}) { rows(d, sql, params); }

// PostgreSQL takes no parameters for identifiers, so role and schema names are put into the
// statement text and must pass through here. Quoting also keeps their spelling, which the server
// would otherwise fold to lower case.
QString quoted(db::Database& d, const QString& name) { return linkOf(d).quoteIdentifier(name); }

// The value travels as a word, which is why the statements cast it with $n::boolean.
QVariant flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Sign-in refusals share one text, so a caller cannot tell an unknown name from a group or a
// foreign data set.
AppError notSignedIn() { return AppError(JetError::NotLoggedIn, QStringLiteral("Not a valid account name or password.")); }

// Takes the first column of each row. Sorting here rather than with ORDER BY keeps the order
// independent of the server's collation.
QStringList sortedNames(const db::ServerRows& r)
{
    QStringList names;
    for (const auto& row : r.rows) names << row.at(0).toString();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// The rights a Jet number grants on a table, as the server's privileges.
QStringList privilegesOf(int rights)
{
    // Each right needs all of its bits: 52 (20 + 32) gives SELECT and INSERT, while 4 (ReadDesign)
    // gives nothing, as ReadData is 20 and needs 16 as well. Design bits have no counterpart here.
    QStringList privileges;
    if (Workgroup::grants(rights, Workgroup::ReadData)) privileges << QStringLiteral("SELECT");
    if (Workgroup::grants(rights, Workgroup::InsertData)) privileges << QStringLiteral("INSERT");
    if (Workgroup::grants(rights, Workgroup::UpdateData)) privileges << QStringLiteral("UPDATE");
    if (Workgroup::grants(rights, Workgroup::DeleteData)) privileges << QStringLiteral("DELETE");
    return privileges;
}

// A missing table, a refused read and a row count other than one all end as UnrecognizedFormat.
QString recordedPrefix(db::Database& d)
{
    try {
        const db::ServerRows r = rows(d, QStringLiteral("SELECT \"Prefix\" FROM workgroup.\"DataSet\""));
        if (r.rows.size() == 1) return r.rows[0][0].toString();
    } catch (const AppError& e) {
        // A failed connection says nothing about what the database holds, so it keeps its own
        // error.
        if (e.number() == JetError::ConnectionFailed) throw;
    }
    throw AppError(JetError::UnrecognizedFormat,
                   QStringLiteral("The database %1 holds no workgroup: it was not set up with tavrel-setup --server.")
                       .arg(linkOf(d).name()));
}

}  // namespace

// A database "Sales" gives "sales_", so the account "Admin" becomes the role "sales_admin".
QString defaultPrefix(const QString& target)
{
    const QString database = db::ServerLink::databaseOf(target);
    if (database.isEmpty())
        throw AppError(JetError::ConnectionFailed, QStringLiteral("The database server's connection string names no database."));
    return database.toCaseFolded() + QLatin1Char('_');
}

// The limit counts UTF-8 bytes, not characters, so an accented letter may take two. PostgreSQL
// cuts longer identifiers, which could make two names meet in one role. Roles are shared by all
// databases of a server, so a role used by another database counts as taken too.
void requireFreeRole(db::Database& server, const QString& role, const QString& name)
{
    if (role.toUtf8().size() > MaxRoleBytes)
        throw AppError(JetError::InvalidAccountName,
                       QStringLiteral("'%1' isn't a valid account name: with the data set's prefix it is too long for the database server.").arg(name));
    if (rows(server, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role}).rows.empty()) return;
    throw AppError(JetError::AccountExists,
                   QStringLiteral("Account name already exists. (%1: the database server has a role %2)").arg(name, role));
}

// SET ROLE changes current_user until the destructor resets it; session_user stays the role that
// connected. The server allows it only to a member of the role or a superuser.
ActingRole::ActingRole(db::Database& server, const QString& role) : m_server(&server)
{
    run(server, QStringLiteral("SET ROLE ") + quoted(server, role));
}

ActingRole::~ActingRole()
{
    // A guard without a server, as actingAsAdmins returns for a workgroup file, has no role to
    // reset.
    if (!m_server) return;
    try {
        // This goes back to the role the connection started with, not to one set in between, so
        // ending an inner guard would also end an outer one. In a failed transaction the server
        // refuses the statement and it is only logged; the rollback itself undoes a SET ROLE made
        // inside it.
        run(*m_server, QStringLiteral("RESET ROLE"));
    } catch (const AppError& e) {
        // A destructor may not throw; a lost connection takes the role with it.
        qWarning("The workgroup's role could not be reset: %s", e.what());
    }
}

}  // namespace WorkgroupServer

using namespace WorkgroupServer;

// Connects with whatever the target itself carries and sets no session; signInOnServer later
// replaces this connection with the account's own.
Workgroup Workgroup::openServer(const QString& target)
{
    db::OpenOptions options;
    options.schema = WorkgroupSchema;
    Workgroup wg(db::Database::open(target, options));
    wg.m_target = target;
    // Role names are built from this prefix, so it must be known before the first account lookup.
    wg.m_prefix = recordedPrefix(*wg.m_file);
    return wg;
}

Workgroup Workgroup::openOver(const std::shared_ptr<db::Database>& connection, const Session& session)
{
    if (!connection || !connection->isServer()) throw notSignedIn();
    Workgroup wg(connection);
    wg.m_target = connection->path();
    wg.m_prefix = recordedPrefix(*connection);
    // The check uses session_user because current_user would name the acting role after a SET
    // ROLE. The role that connected must be the one the session's name leads to, or the session
    // belongs to another login.
    const db::ServerRows who = rows(*connection, QStringLiteral("SELECT session_user::text"));
    if (who.rows.empty() || who.rows[0][0].toString() != wg.roleOf(session.user())) throw notSignedIn();
    // The groups are read again from the server, so a membership changed since the session was
    // made counts here.
    wg.m_session = Session(session.user(), wg.groupsOf(session.user()));
    return wg;
}

// With the prefix "sales_", both "Admin" and "ADMIN" give "sales_admin", which makes account
// lookup ignore case. createOnServer builds its role names by the same rule, and the two must stay
// alike.
QString Workgroup::roleOf(const QString& name) const { return m_prefix + name.toCaseFolded(); }

// The role lasts as long as the returned object, so a caller must hold it in a variable until its
// changes are done. For a workgroup file the guard is empty, so the same calling code serves both
// kinds.
WorkgroupServer::ActingRole Workgroup::actingAsAdmins() const
{
    if (!isServer()) return ActingRole();
    return ActingRole(*m_file, roleOf(AdminsGroup));
}

// The server checks the password when the connection opens; the recorded prefix and account then
// decide whether that role belongs to this data set. A refusal before the new connection is stored
// leaves the present connection and session as they were.
Workgroup::Session Workgroup::signInOnServer(const QString& user, const QString& password)
{
    // The server lets no role in without a password.
    const QString role = roleOf(user);
    // An overlong name is refused before connecting, since the server might cut it to the name of
    // a different role.
    if (user.isEmpty() || password.isEmpty() || role.toUtf8().size() > MaxRoleBytes) throw notSignedIn();
    db::OpenOptions options;
    options.schema = WorkgroupSchema;
    options.user = role;
    options.password = password;
    std::shared_ptr<db::Database> connection = db::Database::open(m_target, options);
    // A role of another data set that happens to carry this prefix is no account here.
    if (recordedPrefix(*connection) != m_prefix) throw notSignedIn();
    // findAccount and groupsOf read through m_file, so the new connection must be in place first.
    // The old session goes with the old connection.
    m_file = std::move(connection);
    m_session.reset();
    const std::optional<Account> account = findAccount(user);
    // A role can connect and still be unrecorded, or recorded as a group. The connection is then
    // dropped, so nothing can be read through it as an unconfirmed account.
    if (!account || account->isGroup) {
        m_file.reset();
        throw notSignedIn();
    }
    // The recorded spelling is kept: signing in as "ADMIN" gives a session for "Admin".
    m_session = Session(account->name, groupsOf(account->name));
    return *m_session;
}

// The password is only passed along here; a wrong one shows when the options are used to connect.
db::OpenOptions Workgroup::serverOptions(const QString& schema, const QString& password) const
{
    if (!isServer() || !m_session) throw notSignedIn();
    db::OpenOptions options;
    options.schema = schema;
    options.user = roleOf(m_session->user());
    options.password = password;
    // The ledger's tables belong to the data set's role, so every account may change their design.
    if (schema == LedgerSchema) options.role = m_prefix;
    return options;
}

// The join with pg_roles leaves out a record whose role no longer exists on the server. The oid
// becomes the account's id, which the membership queries match on.
std::optional<Workgroup::Account> Workgroup::findServerAccount(const QString& name) const
{
    const db::ServerRows r = rows(*m_file, QStringLiteral(
        "SELECT r.oid::bigint, a.\"Name\", a.\"IsGroup\", a.\"HasPassword\", a.\"Role\" FROM workgroup.\"Accounts\" a "
        "JOIN pg_roles r ON r.rolname = a.\"Role\" WHERE a.\"Role\" = $1"), {roleOf(name)});
    if (r.rows.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    // The flags are read as numbers, so this relies on runNative not handing booleans over as the
    // text "t", which would read as 0.
    return Account{row[0].toLongLong(), row[1].toString(), row[2].toLongLong() != 0, QVariant(), row[3].toLongLong() != 0,
                   row[4].toString()};
}

// Uses the same join as findServerAccount, so a name listed here can also be looked up.
QStringList Workgroup::serverNames(bool groups) const
{
    return sortedNames(rows(*m_file, QStringLiteral(
        "SELECT a.\"Name\" FROM workgroup.\"Accounts\" a JOIN pg_roles r ON r.rolname = a.\"Role\" "
        "WHERE a.\"IsGroup\" = $1::boolean"), {flag(groups)}));
}

// One method for both directions: the account's oid is matched as the member to find a user's
// groups, and as the granted role to find a group's users. Only direct grants are seen; membership
// through another role is not followed.
QStringList Workgroup::serverMembers(const Account& account, bool groupsOfUser) const
{
    // Only the data set's recorded roles count: its own role, which every user is in, is no group.
    const QString sql = groupsOfUser
        ? QStringLiteral("SELECT a.\"Name\" FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                         "JOIN workgroup.\"Accounts\" a ON a.\"Role\" = g.rolname WHERE m.member = $1::oid AND a.\"IsGroup\"")
        : QStringLiteral("SELECT a.\"Name\" FROM pg_auth_members m JOIN pg_roles u ON u.oid = m.member "
                         "JOIN workgroup.\"Accounts\" a ON a.\"Role\" = u.rolname WHERE m.roleid = $1::oid AND NOT a.\"IsGroup\"");
    return sortedNames(rows(*m_file, sql, {account.id}));
}

bool Workgroup::serverIsMember(const Account& user, const Account& group) const
{
    return !rows(*m_file, QStringLiteral("SELECT 1 FROM pg_auth_members WHERE roleid = $1::oid AND member = $2::oid"),
                 {group.id, user.id}).rows.empty();
}

// Counts the users that remain if the given one leaves: with "Admin" and one more user in the
// group, either leaving gives 1, and a sole member leaving gives 0. Roles without a record, such
// as a server administrator's, do not count.
qint64 Workgroup::serverOtherMembers(const Account& group, qint64 leavingUserId) const
{
    return rows(*m_file, QStringLiteral(
        "SELECT count(*) FROM pg_auth_members m JOIN pg_roles u ON u.oid = m.member "
        "JOIN workgroup.\"Accounts\" a ON a.\"Role\" = u.rolname "
        "WHERE m.roleid = $1::oid AND NOT a.\"IsGroup\" AND m.member <> $2::oid"), {group.id, leavingUserId})
        .rows.at(0).at(0).toLongLong();
}

// Creates the role, then its record, then the data set membership. No transaction is opened here,
// so a caller needs one around the call, or a failure in between would leave a role without a
// record. The statement carries the verifier made from the password, not the password itself.
void Workgroup::insertServerAccount(const QString& name, bool isGroup, const QString& password)
{
    db::ServerLink& link = linkOf(*m_file);
    const QString role = roleOf(name);
    QString sql = QStringLiteral("CREATE ROLE ") + link.quoteIdentifier(role);
    if (isGroup) sql += QStringLiteral(" NOLOGIN");
    else if (password.isEmpty()) sql += QStringLiteral(" LOGIN PASSWORD NULL");
    else sql += QStringLiteral(" LOGIN PASSWORD ") + link.quoteLiteral(link.passwordVerifier(role, password));
    run(*m_file, sql);
    run(*m_file, QStringLiteral("INSERT INTO workgroup.\"Accounts\" (\"Role\", \"Name\", \"IsGroup\", \"HasPassword\") "
                                "VALUES ($1, $2, $3::boolean, $4::boolean)"),
        {role, name, flag(isGroup), flag(!isGroup && !password.isEmpty())});
    // Membership in the data set's role brings the right to connect, the use of the schemas and
    // the reading of the workgroup's tables. Without it a new user could not sign in, as
    // createOnServer takes the database away from PUBLIC.
    if (!isGroup) run(*m_file, QStringLiteral("GRANT %1 TO %2").arg(link.quoteIdentifier(m_prefix), link.quoteIdentifier(role)));
}

// PostgreSQL refuses to drop a role that still holds rights on objects, so the grants go first and
// the role last. Dropping it also ends its memberships.
void Workgroup::deleteServerAccount(const Account& account)
{
    const QString role = quoted(*m_file, account.role);
    run(*m_file, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(quoted(*m_file, HestraSchema), role));
    run(*m_file, QStringLiteral("DELETE FROM workgroup.\"Permissions\" WHERE \"Role\" = $1"), {account.role});
    run(*m_file, QStringLiteral("DELETE FROM workgroup.\"Accounts\" WHERE \"Role\" = $1"), {account.role});
    run(*m_file, QStringLiteral("DROP ROLE ") + role);
}

void Workgroup::setServerPassword(const Account& account, const QString& password)
{
    db::ServerLink& link = linkOf(*m_file);
    // Clearing one's own password would lock the account out, so that is refused; clearing
    // another's is allowed and blocks its sign-in until a new one is set.
    const bool own = m_session && m_session->user().compare(account.name, Qt::CaseInsensitive) == 0;
    if (own && password.isEmpty())
        throw AppError(JetError::CannotPerform,
                       QStringLiteral("The database server lets no account sign in without a password; keep one."));
    const QString verifier = password.isEmpty() ? QStringLiteral("NULL")
                                                : link.quoteLiteral(link.passwordVerifier(account.role, password));
    run(*m_file, QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(link.quoteIdentifier(account.role), verifier));
    // Ordinary accounts may only read this table. Changing one password for another leaves the
    // flag as it is, so skipping the write lets them change their own.
    if (account.hasPassword != !password.isEmpty())
        run(*m_file, QStringLiteral("UPDATE workgroup.\"Accounts\" SET \"HasPassword\" = $1::boolean WHERE \"Role\" = $2"),
            {flag(!password.isEmpty()), account.role});
}

// The old password is checked by the server itself: a connection as the role with it.
void Workgroup::checkServerPassword(const Account& account, const QString& password) const
{
    const AppError wrong(JetError::InvalidPassword, QStringLiteral("Not a valid password."));
    // An account without a password cannot be tried by connecting, so the recorded flag decides
    // and only an empty old password matches.
    if (!account.hasPassword) {
        if (!password.isEmpty()) throw wrong;
        return;
    }
    if (password.isEmpty()) throw wrong;
    db::OpenOptions options;
    options.schema = WorkgroupSchema;
    options.user = account.role;
    options.password = password;
    try {
        // This connection exists only to try the password and is closed at once; the signed-in one
        // in m_file is untouched.
        db::Database::open(m_target, options)->close();
    } catch (const AppError& e) {
        // Only a refused sign-in means a wrong password; other failures, such as an unreachable
        // server, keep their own error.
        if (e.number() == JetError::NotLoggedIn) throw wrong;
        throw;
    }
}

// The rule that "Admins" keeps a member is not checked here and must be settled before the call.
// The groups in m_session stay as they were at sign-in.
void Workgroup::setServerMembership(const Account& user, const Account& group, bool member)
{
    const QString g = quoted(*m_file, group.role), u = quoted(*m_file, user.role);
    run(*m_file, member ? QStringLiteral("GRANT %1 TO %2").arg(g, u) : QStringLiteral("REVOKE %1 FROM %2").arg(g, u));
}

// Gives the account's own number, without what it holds through groups. It comes from the record
// rather than the server's grants, which could not express the design bits.
int Workgroup::serverPermissions(const QString& table, const Account& account) const
{
    const db::ServerRows r = rows(*m_file, QStringLiteral(
        "SELECT \"Rights\" FROM workgroup.\"Permissions\" WHERE lower(\"TableName\") = lower($1) AND \"Role\" = $2"),
        {table, account.role});
    return r.rows.empty() ? 0 : int(r.rows[0][0].toLongLong());
}

void Workgroup::setServerPermissions(const QString& table, const Account& account, int rights)
{
    // The conflict target has to match the unique index "Permissions_Table", or the server rejects
    // the statement. Setting "orders" and then "Orders" leaves one row, spelled as last given.
    run(*m_file, QStringLiteral(
        "INSERT INTO workgroup.\"Permissions\" (\"TableName\", \"Role\", \"Rights\") VALUES ($1, $2, $3) "
        "ON CONFLICT (lower(\"TableName\"), \"Role\") DO UPDATE SET \"TableName\" = excluded.\"TableName\", "
        "\"Rights\" = excluded.\"Rights\""), {table, account.role, rights});
    // "Admins" owns Hestra's tables and holds every right on them.
    if (account.name.compare(AdminsGroup, Qt::CaseInsensitive) == 0) return;
    // A table Hestra's schema does not hold (yet) keeps the number only.
    const db::ServerRows found = rows(*m_file, QStringLiteral(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 "
        "AND c.relkind IN ('r', 'v', 'p', 'm') AND lower(c.relname) = lower($2) ORDER BY c.relname"), {HestraSchema, table});
    // The rights reach the server when this is called again once the table exists.
    if (found.rows.empty()) return;
    // Quoted names are case-sensitive, so the server's own spelling is used: "orders" finds the
    // table "Orders". Should two names differ only in case, the first in order is taken.
    const QString object = quoted(*m_file, HestraSchema) + QLatin1Char('.') + quoted(*m_file, found.rows[0][0].toString());
    const QString role = quoted(*m_file, account.role);
    // GRANT only adds, so going from 52 to 20 would leave INSERT in place without this. With
    // rights of 0 the work ends here.
    run(*m_file, QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(object, role));
    const QStringList privileges = privilegesOf(rights);
    if (!privileges.isEmpty())
        run(*m_file, QStringLiteral("GRANT %1 ON %2 TO %3").arg(privileges.join(QStringLiteral(", ")), object, role));
}

// All refusals come before the first change. Roles, schemas, tables, scripts and finish then share
// one transaction, which works because PostgreSQL can roll back role and schema changes too. The
// role current at each CREATE TABLE becomes the table's owner, so the SET ROLE statements decide
// who owns what.
void Workgroup::createOnServer(const std::shared_ptr<db::Database>& server, const QString& adminPassword,
                               const QString& ledgerScript, const QString& hestraScript,
                               const std::function<void(Workgroup& admin)>& finish)
{
    db::Database& d = *server;
    db::ServerLink& link = linkOf(d);
    if (adminPassword.isEmpty())
        throw AppError(JetError::InvalidPassword, QStringLiteral("The Admin account needs a password on the database server."));
    // The three names go as one array parameter, {ledger,hestra,workgroup}, which needs no inner
    // quoting because they are plain fixed words.
    const db::ServerRows schemas = rows(d, QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = ANY($1::text[]) "
                                                          "ORDER BY nspname"),
                                        {QStringLiteral("{%1,%2,%3}").arg(LedgerSchema, HestraSchema, WorkgroupSchema)});
    if (!schemas.rows.empty())
        throw AppError(JetError::DatabaseExists,
                       QStringLiteral("The database %1 holds a data set already (schema %2); nothing was changed.")
                           .arg(link.name(), schemas.rows[0][0].toString()));
    // For a database "Sales" the roles are "sales_" (the data set's own), "sales_admins",
    // "sales_users" and "sales_admin". The data set's role is the bare prefix, which serverOptions
    // relies on when it sets the ledger's role.
    const QString prefix = link.databaseName().toCaseFolded() + QLatin1Char('_');
    const QString dataSet = prefix, admins = prefix + AdminsGroup.toCaseFolded(), users = prefix + UsersGroup.toCaseFolded(),
                  admin = prefix + AdminUser.toCaseFolded();
    for (const QString& role : {dataSet, admins, users, admin}) {
        if (role.toUtf8().size() > MaxRoleBytes)
            throw AppError(JetError::InvalidAccountName,
                           QStringLiteral("The database's name is too long for its role names (%1).").arg(role));
        if (!rows(d, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role}).rows.empty())
            throw AppError(JetError::AccountExists,
                           QStringLiteral("The database server has a role %1 already, which this setup did not make; "
                                          "nothing was changed.").arg(role));
    }
    // Read before any SET ROLE, after which current_user would name the acting role. A superuser
    // may take on any role without being a member, so the temporary grant and its revoke are
    // skipped.
    const bool superuser = rows(d, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).rows.at(0).at(0).toLongLong() != 0;
    const QString qDataSet = link.quoteIdentifier(dataSet), qAdmins = link.quoteIdentifier(admins),
                  qUsers = link.quoteIdentifier(users), qAdmin = link.quoteIdentifier(admin),
                  qDatabase = link.quoteIdentifier(link.databaseName());
    const QString qLedger = link.quoteIdentifier(LedgerSchema), qHestra = link.quoteIdentifier(HestraSchema),
                  qWorkgroup = link.quoteIdentifier(WorkgroupSchema);

    db::Transaction txn(d);
    run(d, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(qDataSet));
    // PostgreSQL does not pass CREATEROLE on through membership, so a member of "Admins" has it
    // only while acting as this role, which is what actingAsAdmins is for.
    run(d, QStringLiteral("CREATE ROLE %1 NOLOGIN CREATEROLE").arg(qAdmins));
    run(d, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(qUsers));
    run(d, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(qAdmin, link.quoteLiteral(link.passwordVerifier(admin, adminPassword))));
    run(d, QStringLiteral("GRANT %1, %2, %3 TO %4").arg(qDataSet, qAdmins, qUsers, qAdmin));
    // An administrator who is no superuser makes the schemas' objects as their owners.
    if (!superuser) run(d, QStringLiteral("GRANT %1, %2 TO CURRENT_USER").arg(qDataSet, qAdmins));
    // Only the data set's own accounts connect to its database.
    run(d, QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(qDatabase));
    // Users receive the right to connect through the data set's role, which insertServerAccount
    // grants to each new one.
    run(d, QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(qDatabase, qDataSet));
    run(d, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %2").arg(qWorkgroup, qAdmins));
    run(d, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %2").arg(qHestra, qAdmins));
    run(d, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %2").arg(qLedger, qDataSet));
    // USAGE only lets the accounts reach names in these schemas; reading or writing a table still
    // needs a grant on it.
    run(d, QStringLiteral("GRANT USAGE ON SCHEMA %1, %2 TO %3").arg(qWorkgroup, qHestra, qDataSet));

    run(d, QStringLiteral("SET ROLE %1").arg(qAdmins));
    run(d, QStringLiteral("CREATE TABLE workgroup.\"DataSet\" (\"Prefix\" text NOT NULL)"));
    // Must exist before "Permissions", whose rows refer to it and disappear with their account.
    run(d, QStringLiteral("CREATE TABLE workgroup.\"Accounts\" (\"Role\" text PRIMARY KEY, \"Name\" text NOT NULL, "
                          "\"IsGroup\" boolean NOT NULL, \"HasPassword\" boolean NOT NULL DEFAULT false)"));
    run(d, QStringLiteral("CREATE TABLE workgroup.\"Permissions\" (\"TableName\" text NOT NULL, "
                          "\"Role\" text NOT NULL REFERENCES workgroup.\"Accounts\" ON DELETE CASCADE, \"Rights\" integer NOT NULL)"));
    // Keeps one row per table and role whatever the case of the table's name, and carries the ON
    // CONFLICT in setServerPermissions.
    run(d, QStringLiteral("CREATE UNIQUE INDEX \"Permissions_Table\" ON workgroup.\"Permissions\" (lower(\"TableName\"), \"Role\")"));
    // ON ALL TABLES covers only tables that exist at this moment, so it has to follow the three
    // CREATE TABLE statements.
    run(d, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(qWorkgroup, qDataSet));
    // Reading a new row's counter (lastval) needs a right on its sequence.
    run(d, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON SEQUENCES TO %2").arg(qHestra, qDataSet));
    run(d, QStringLiteral("INSERT INTO workgroup.\"DataSet\" (\"Prefix\") VALUES ($1)"), {prefix});
    const struct { QString role, name; bool group; } accounts[] = {
        {admins, AdminsGroup, true}, {users, UsersGroup, true}, {admin, AdminUser, false}};
    for (const auto& a : accounts)
        run(d, QStringLiteral("INSERT INTO workgroup.\"Accounts\" (\"Role\", \"Name\", \"IsGroup\", \"HasPassword\") "
                              "VALUES ($1, $2, $3::boolean, $4::boolean)"), {a.role, a.name, flag(a.group), flag(!a.group)});

    // The search path sends the script's unqualified names to the given schema, so it is set, and
    // the link's schema state renewed, before the script runs.
    const auto fill = [&](const QString& schema, const QString& script) {
        run(d, QStringLiteral("SET search_path = ") + link.quoteIdentifier(schema));
        link.forgetSchema();
        link.prepareSchema();
        d.executeScript(script);
    };
    // Runs while "Admins" is the current role, so that role owns Hestra's tables. The default
    // privileges above reach only objects made later by the same role, so they had to be set
    // first.
    fill(HestraSchema, hestraScript);
    // The server checks this switch against the login role, not the current one, so it can go
    // straight from "Admins" to the data set's role.
    run(d, QStringLiteral("SET ROLE %1").arg(qDataSet));
    fill(LedgerSchema, ledgerScript);
    run(d, QStringLiteral("RESET ROLE"));
    run(d, QStringLiteral("SET search_path = ") + qWorkgroup);
    link.forgetSchema();

    if (finish) {
        // The workgroup is put together by hand on this same connection, because a second one
        // could not see the uncommitted roles. An exception from finish leaves before the commit.
        Workgroup wg(server);
        wg.m_target = d.path();
        wg.m_prefix = prefix;
        wg.m_session = Session(AdminUser, {AdminsGroup, UsersGroup});
        finish(wg);
    }
    // Ends the temporary membership, so the administrator who ran the setup does not stay in the
    // data set's roles. It comes after finish, whose changes may still need to act as "Admins".
    if (!superuser) run(d, QStringLiteral("REVOKE %1, %2 FROM CURRENT_USER").arg(qDataSet, qAdmins));
    txn.commit();
}
