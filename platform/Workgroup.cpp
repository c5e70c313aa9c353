/*
 * Keeps the accounts, group memberships and table rights of a workgroup, and turns them into a
 * guard on the ledger's database connection. A Workgroup starts without a session; signIn checks
 * the password and stores one, and the methods that change accounts, memberships or rights ask the
 * workgroup who is signed in before they write. Most methods have two paths: when m_target is set
 * they hand over to the server methods, otherwise they run SQL on the workgroup file. enforce
 * comes last: it gathers the rights of the user and its groups and gives them to a HestraGuard,
 * which answers SQLite's access requests from then on.
 */
#include "platform/Workgroup.h"
#include "platform/Db.h"
#include "platform/WorkgroupServer.h"
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <sodium.h>
#include <sqlite3.h>
#include <algorithm>
#include <mutex>

namespace {

// The workgroup file's schema. Account names are unique across users and groups, as in Jet;
// PasswordHash is an argon2id string, NULL for an account without a password.
const char* const kSchema = R"sql(
CREATE TABLE "Accounts" (
  "AccountId" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Name" TEXT(20) NOT NULL COLLATE NOCASE UNIQUE CHECK(length("Name") <= 20),
  "IsGroup" YESNO NOT NULL DEFAULT 0,
  "PasswordHash" TEXT(128) CHECK(length("PasswordHash") <= 128)
);
CREATE TABLE "Members" (
  "GroupId" LONG NOT NULL REFERENCES "Accounts"("AccountId") ON DELETE CASCADE,
  "UserId" LONG NOT NULL REFERENCES "Accounts"("AccountId") ON DELETE CASCADE,
  PRIMARY KEY ("GroupId", "UserId")
);
CREATE TABLE "Permissions" (
  "TableName" TEXT(64) NOT NULL COLLATE NOCASE CHECK(length("TableName") <= 64),
  "AccountId" LONG NOT NULL REFERENCES "Accounts"("AccountId") ON DELETE CASCADE,
  "Rights" LONG NOT NULL,
  PRIMARY KEY ("TableName", "AccountId")
);
)sql";

// Both limits repeat the CHECK lengths in kSchema, so that a name too long gets a clear error
// before SQLite sees it. Change them together with the schema.
constexpr int kMaxNameLength = 20;
constexpr int kMaxTableNameLength = 64;

// The result of the one sodium_init call is kept, so after a failed start each later call throws
// as well without trying again. Only a negative result is a failure: sodium_init gives 1 when the
// library was already running.
void initSodium()
{
    static std::once_flag once;
    static int result = 0;
    std::call_once(once, [] { result = sodium_init(); });
    if (result < 0)
        throw AppError(JetError::CannotPerform, QStringLiteral("The password library could not be started."));
}

// The password's bytes, wiped when they go out of scope.
class SecretBytes {
public:
    // The text is encoded as UTF-8 both when a hash is made and when it is verified; a different
    // encoding on one side would make passwords with accented letters fail.
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    // Copying is ruled out because QByteArray shares its buffer between copies and the non-const
    // data() in the destructor detaches a shared one. With a second holder the destructor would
    // wipe a fresh copy and leave the real bytes in memory.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    // Counts bytes, not characters: a password of one "é" has size 2.
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }
private:
    QByteArray m_bytes;
};

// NULL for no password, so the empty password needs no hashing.
QVariant hashPassword(const QString& password)
{
    if (password.isEmpty()) return QVariant();
    initSodium();
    const SecretBytes secret(password);
    // The text written here carries the salt and the cost settings along with the hash, so no
    // further columns are needed. Each call draws a new salt, so hashing one password twice gives
    // two different texts, and a comparison has to go through passwordMatches. STRBYTES includes
    // the closing zero and fits the 128 characters PasswordHash allows.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw AppError(JetError::CannotPerform, QStringLiteral("Not enough memory to protect the password."));
    return QString::fromLatin1(hash);
}

// The empty password is settled before any hashing. An account with a NULL or empty hash accepts
// the empty password and nothing else, and an account with a hash refuses the empty one. This
// mirrors hashPassword, which stores NULL for it.
bool passwordMatches(const QVariant& storedHash, const QString& password)
{
    const QString hash = storedHash.toString();
    if (storedHash.isNull() || hash.isEmpty()) return password.isEmpty();
    if (password.isEmpty()) return false;
    initSodium();
    const SecretBytes secret(password);
    const QByteArray hashBytes = hash.toLatin1();
    // The verifier reads salt and cost from the stored text, so hashes made with other cost
    // settings still verify after the constants in hashPassword are changed.
    return crypto_pwhash_str_verify(hashBytes.constData(), secret.data(), secret.size()) == 0;
}

AppError notFound(const QString& name)
{
    return AppError::itemNotFound(name);
}

// One answer for an unknown name, a group's name and a wrong password, so the message does not
// tell which of them it was.
AppError notSignedIn()
{
    return AppError(JetError::NotLoggedIn, QStringLiteral("Not a valid account name or password."));
}

AppError refused(const QString& why)
{
    return AppError(JetError::CannotPerform, why);
}

// Throws for an empty name, one over 20 units, one that starts with a blank, and one holding a
// control character or a forbidden sign. QString counts UTF-16 units while SQLite's length()
// counts characters, so this test is the stricter one: eleven emoji are 22 units here and are
// refused, though SQLite would count 11.
void checkAccountName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\"\\[]:|<>+=;,.?*");
    // The test for an empty name has to stand first, since front() must not be called on an empty
    // string.
    bool valid = !name.isEmpty() && name.size() <= kMaxNameLength && !name.front().isSpace();
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c)) valid = false;
    if (!valid)
        throw AppError(JetError::InvalidAccountName, QStringLiteral("'%1' isn't a valid account name.").arg(name));
}

// Tests the form of the name, not whether such a table exists. A name of blanks counts as empty,
// but the length is taken with the blanks left in.
void checkTableName(const QString& table)
{
    if (table.trimmed().isEmpty() || table.size() > kMaxTableNameLength)
        throw AppError(JetError::ItemNotFound, QStringLiteral("'%1' isn't a valid table name.").arg(table));
}

// The SQL must return a column called Name, and its ORDER BY decides the order of the list. No
// rows give an empty list.
QStringList namesOf(db::Database& file, const QString& sql, const QVariantList& params = {})
{
    QStringList names;
    db::Query q = file.query(sql, params);
    while (q.next()) names << q.text(QStringLiteral("Name"));
    return names;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool startsWithSqlite(const QString& name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

// The tables holding the schema: SQLite refuses writes to them that are not part of a design
// change (writable_schema cannot be switched on through the guard).
bool isSchemaTable(const QString& name)
{
    for (const char* table : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"})
        if (sameName(name, QLatin1String(table))) return true;
    return false;
}

// The pragmas the database layer itself issues. Those naming a table or index only describe
// it; the journal may only be set to the write-ahead log the layer opens with.
bool isDescribingPragma(const QString& name)
{
    for (const char* pragma : {"table_info", "index_list", "index_xinfo"})
        if (sameName(name, QLatin1String(pragma))) return true;
    return false;
}

// Asking for the journal mode without a value is refused too, because an empty value is not "wal";
// " WAL " passes, as blanks and case are ignored.
bool pragmaAllowed(const QString& name, const QString& value)
{
    if (isDescribingPragma(name)) return true;
    return sameName(name, QLatin1String("journal_mode")) && sameName(value.trimmed(), QLatin1String("wal"));
}

// Functions that reach outside the database.
bool functionAllowed(const QString& name)
{
    return !sameName(name, QLatin1String("load_extension")) && !sameName(name, QLatin1String("fts3_tokenizer"));
}

// What a signed-in account may do on Hestra's connection. Only "main" is reachable: attaching,
// detaching and temporary objects are refused, and rights are held on main's tables only.
// A design change that was allowed opens a window for the rest of that one statement, so the
// bookkeeping SQLite does for it (counters, statistics, the renamed table's rows) goes through,
// while the same writes typed as statements of their own are refused.
class HestraGuard {
public:
    HestraGuard(bool admin, QHash<QString, int> rights) : m_admin(admin), m_rights(std::move(rights)) {}

    // Answers one access request; false refuses it. SQLite puts the table's name in a different
    // argument for different actions, so each group of cases picks the argument that names the
    // table on which the right must be held.
    bool operator()(const db::Database::AccessRequest& r)
    {
        switch (r.action) {
        case SQLITE_SELECT: case SQLITE_RECURSIVE: case SQLITE_TRANSACTION: case SQLITE_SAVEPOINT:
        case SQLITE_REINDEX:
            return true;
        case SQLITE_FUNCTION:
            // For a function SQLite passes the name as the second argument and leaves the first
            // one empty.
            return functionAllowed(r.arg2);
        case SQLITE_PRAGMA:
            return isMain(r.database) && pragmaAllowed(r.arg1, r.arg2);
        case SQLITE_READ: case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE:
            return dataAllowed(r);
        case SQLITE_CREATE_TABLE: case SQLITE_DROP_TABLE: case SQLITE_CREATE_VIEW: case SQLITE_DROP_VIEW:
        case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE: case SQLITE_ANALYZE:
            return designAllowed(r.arg1, r.database, r.statement);
        case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX: case SQLITE_CREATE_TRIGGER: case SQLITE_DROP_TRIGGER:
            // The first argument is the index or trigger, the second the table it belongs to. The
            // right is asked for on the table, so whoever may design a table may also index it.
            return designAllowed(r.arg2, r.database, r.statement);
        case SQLITE_ALTER_TABLE:
            // ALTER TABLE is the odd one: SQLite passes the schema first and the table second,
            // hence the swapped order.
            return designAllowed(r.arg2, r.arg1, r.statement);
        default:
            // ATTACH (and VACUUM, which attaches), DETACH, temporary objects, anything newer.
            return false;
        }
    }

private:
    // SQLite names no schema when it counts a main table's rows.
    static bool isMain(const QString& database) { return database.isEmpty() || sameName(database, QLatin1String("main")); }

    // Zero stands for no statement. Without the first test, a request numbered 0 would match the
    // initial m_designStatement and count as a design change.
    bool inDesign(quint64 statement) const { return statement != 0 && statement == m_designStatement; }

    bool holds(const QString& table, int right) const
    {
        // A table without an entry has rights 0. The lookup folds the name to lower case because
        // enforce builds its keys that way; a key in mixed case would not be found.
        return m_admin || Workgroup::grants(m_rights.value(table.toLower(), 0), right);
    }

    // The order of the tests matters. The schema tables and the names starting with sqlite_ are
    // settled before the rights are looked at, so being an administrator does not open the latter
    // to writes. An ordinary table comes last, with one right for each kind of access.
    bool dataAllowed(const db::Database::AccessRequest& r) const
    {
        const QString& table = r.arg1;
        if (table.isEmpty()) return false;
        if (isSchemaTable(table)) return true;
        if (!isMain(r.database)) return false;
        // Internal tables may be read at any time but written only while a design change runs.
        // Creating a table with AUTOINCREMENT may touch the counters; an UPDATE of sqlite_sequence
        // typed by itself is refused, even for an administrator.
        if (startsWithSqlite(table)) return r.action == SQLITE_READ || inDesign(r.statement);
        if (r.action == SQLITE_READ && table.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive) &&
            isDescribingPragma(table.mid(7)))
            return true;   // the pragma itself is asked for as well
        // A user with WriteDesign but no DeleteData on Orders can drop it: the DROP TABLE request
        // opens the window with Orders as target, and the DELETE on Orders asked for in the same
        // statement passes here. A DELETE FROM Orders of its own has another statement number and
        // falls through to the rights below.
        if (inDesign(r.statement) && sameName(table, m_designTarget)) return true;
        switch (r.action) {
        case SQLITE_READ: return holds(table, Workgroup::ReadData);
        case SQLITE_INSERT: return holds(table, Workgroup::InsertData);
        case SQLITE_UPDATE: return holds(table, Workgroup::UpdateData);
        default: return holds(table, Workgroup::DeleteData);
        }
    }

    // Allows a design change on an object of main if the account holds WriteDesign on it, and
    // opens the window for the statement. The object is the table or view itself, or the table an
    // index or trigger belongs to.
    bool designAllowed(const QString& object, const QString& database, quint64 statement)
    {
        if (object.isEmpty() || !isMain(database)) return false;
        if (startsWithSqlite(object)) return inDesign(statement);   // e.g. the counters' table, made on first use
        if (!holds(object, Workgroup::WriteDesign)) return false;
        // The first allowed object of a statement becomes the target and stays it; later objects
        // in that statement still need WriteDesign but do not replace it. Nothing closes the
        // window: it ends because the next statement carries another number, so the guard relies
        // on those numbers not being used again.
        if (statement != 0 && !inDesign(statement)) {
            m_designStatement = statement;
            m_designTarget = object;
        }
        return true;
    }

    bool m_admin;
    QHash<QString, int> m_rights;   // per table of main, folded to lower case
    quint64 m_designStatement = 0;
    QString m_designTarget;
};

}  // namespace

Workgroup::Workgroup(std::shared_ptr<db::Database> file) : m_file(std::move(file)) {}
Workgroup::~Workgroup() = default;
Workgroup::Workgroup(Workgroup&&) noexcept = default;
Workgroup& Workgroup::operator=(Workgroup&&) noexcept = default;

// Refuses to touch an existing file. A new one holds the Admins and Users groups and the Admin
// user, who has no password yet. The rows are written directly through insertAccount, since
// addUser and addGroup need a signed-in administrator and there is none at this point.
void Workgroup::createFile(const QString& path)
{
    if (QFileInfo::exists(path))
        throw AppError::databaseExists(path);
    Workgroup wg(db::Database::create(path, QString::fromUtf8(kSchema)));
    db::Transaction txn(*wg.m_file);
    wg.insertAccount(AdminsGroup, true, QString());
    wg.insertAccount(UsersGroup, true, QString());
    wg.insertAccount(AdminUser, false, QString());
    // Pairs each group with the Admin user, so both groups must be inserted before this runs. With
    // two groups and one user it writes two memberships.
    wg.m_file->execute(QStringLiteral(
        "INSERT INTO Members (GroupId, UserId) SELECT g.AccountId, u.AccountId FROM Accounts g, Accounts u "
        "WHERE g.IsGroup <> 0 AND u.Name = ?"), {AdminUser});
    txn.commit();
}

// Returns a workgroup nobody has signed in to, so the methods that need an administrator throw
// until signIn has succeeded.
Workgroup Workgroup::open(const QString& path)
{
    if (db::isServerConnection(path)) return openServer(path);
    Workgroup wg(db::Database::open(path));
    // Looks for the three tables by name, which tells a workgroup file from another SQLite
    // database. Their columns are not examined.
    for (const char* table : {"Accounts", "Members", "Permissions"})
        if (!wg.m_file->tableExists(QString::fromLatin1(table)))
            throw AppError(JetError::UnrecognizedFormat,
                           QStringLiteral("'%1' is not a workgroup information file.").arg(path));
    return wg;
}

// The workgroup opened here is dropped on return; the caller keeps just the session. Use openAs
// when work on the accounts is to follow.
Workgroup::Session Workgroup::signIn(const QString& path, const QString& user, const QString& password)
{
    return open(path).signIn(user, password);
}

// A server target starts without an open database, because the connection depends on the user and
// password. m_target has to be set before signIn is called: isServer() looks at nothing else, and
// with an empty target the file path would use the null m_file.
Workgroup Workgroup::openAs(const QString& target, const QString& user, const QString& password)
{
    Workgroup wg = db::isServerConnection(target) ? Workgroup(nullptr) : open(target);
    if (db::isServerConnection(target)) {
        wg.m_target = target;
        wg.m_prefix = WorkgroupServer::defaultPrefix(target);
    }
    wg.signIn(user, password);
    return wg;
}

bool Workgroup::onServer() const { return isServer(); }
bool Workgroup::isServer() const { return !m_target.isEmpty(); }

// The session takes the name as the account spells it, so signing in as "bob" to an account "Bob"
// gives a session for "Bob". A failed attempt throws before m_session is assigned and leaves an
// earlier session in place.
Workgroup::Session Workgroup::signIn(const QString& user, const QString& password)
{
    if (isServer()) return signInOnServer(user, password);
    const std::optional<Account> account = findAccount(user);
    if (!account || account->isGroup || !passwordMatches(account->passwordHash, password))
        throw notSignedIn();
    m_session = Session(account->name, groupsOf(account->name));
    return *m_session;
}

// Finds users and groups alike, so callers must look at isGroup. The Name column compares without
// regard to case. An unknown name gives an empty optional rather than an error.
std::optional<Workgroup::Account> Workgroup::findAccount(const QString& name) const
{
    if (isServer()) return findServerAccount(name);
    db::Query q = m_file->query(
        QStringLiteral("SELECT AccountId, Name, IsGroup, PasswordHash FROM Accounts WHERE Name = ?"), {name});
    if (!q.next()) return std::nullopt;
    const QVariant hash = q.value(QStringLiteral("PasswordHash"));
    return Account{q.integer(QStringLiteral("AccountId")), q.text(QStringLiteral("Name")),
                   q.boolean(QStringLiteral("IsGroup")), hash, !hash.isNull() && !hash.toString().isEmpty(), QString()};
}

Workgroup::Account Workgroup::requireAccount(const QString& name) const
{
    std::optional<Account> account = findAccount(name);
    if (!account) throw notFound(name);
    return *account;
}

// A group's name is reported as not found, just like an unknown name; requireGroup does the same
// for a user's name.
Workgroup::Account Workgroup::requireUser(const QString& name) const
{
    Account account = requireAccount(name);
    if (account.isGroup) throw notFound(name);
    return account;
}

Workgroup::Account Workgroup::requireGroup(const QString& name) const
{
    Account account = requireAccount(name);
    if (!account.isGroup) throw notFound(name);
    return account;
}

// Checked against the file, not the session, so a right taken away meanwhile counts at once.
void Workgroup::requireAdmin(const QString& object) const
{
    if (!m_session || !isMember(m_session->user(), AdminsGroup))
        throw AppError(JetError::NoPermission,
                       QStringLiteral("You don't have the necessary permissions to use the '%1' object.").arg(object));
}

// insertAccount makes none of these checks itself, so addUser and addGroup call this first.
// Otherwise a name in use would surface as a failed UNIQUE constraint instead of AccountExists.
void Workgroup::requireFreeName(const QString& name) const
{
    checkAccountName(name);
    if (isServer()) WorkgroupServer::requireFreeRole(*m_file, roleOf(name), name);
    if (findAccount(name))
        throw AppError(JetError::AccountExists, QStringLiteral("Account name already exists. (%1)").arg(name));
}

// Counts the members of Admins apart from the one about to leave. If users 3 and 4 are members,
// taking out 4 counts one other and passes; taking out 3 afterwards counts none and is refused.
// Call it before the change, as it writes nothing and only throws.
void Workgroup::requireAdminsKeepMember(qint64 leavingUserId) const
{
    const qint64 others = isServer() ? serverOtherMembers(requireGroup(AdminsGroup), leavingUserId) : m_file->scalar(
        QStringLiteral("SELECT COUNT(*) FROM Members m JOIN Accounts g ON g.AccountId = m.GroupId "
                       "WHERE g.Name = ? AND m.UserId <> ?"), {AdminsGroup, leavingUserId}).toLongLong();
    if (others == 0)
        throw refused(QStringLiteral("The Admins group must keep at least one member."));
}

void Workgroup::insertAccount(const QString& name, bool isGroup, const QString& password)
{
    if (isServer()) return insertServerAccount(name, isGroup, password);
    m_file->execute(QStringLiteral("INSERT INTO Accounts (Name, IsGroup, PasswordHash) VALUES (?, ?, ?)"),
                    {name, isGroup, hashPassword(password)});
}

QStringList Workgroup::users() const
{
    if (isServer()) return serverNames(false);
    return namesOf(*m_file, QStringLiteral("SELECT Name FROM Accounts WHERE IsGroup = 0 ORDER BY Name"));
}

QStringList Workgroup::groups() const
{
    if (isServer()) return serverNames(true);
    return namesOf(*m_file, QStringLiteral("SELECT Name FROM Accounts WHERE IsGroup <> 0 ORDER BY Name"));
}

bool Workgroup::hasUser(const QString& user) const
{
    const std::optional<Account> account = findAccount(user);
    return account && !account->isGroup;
}

bool Workgroup::hasGroup(const QString& group) const
{
    const std::optional<Account> account = findAccount(group);
    return account && account->isGroup;
}

bool Workgroup::hasPassword(const QString& user) const
{
    return requireUser(user).hasPassword;
}

QStringList Workgroup::members(const QString& group) const
{
    const Account g = requireGroup(group);
    if (isServer()) return serverMembers(g, false);
    return namesOf(*m_file, QStringLiteral("SELECT u.Name FROM Members m JOIN Accounts u ON u.AccountId = m.UserId "
                                           "WHERE m.GroupId = ? ORDER BY u.Name"), {g.id});
}

QStringList Workgroup::groupsOf(const QString& user) const
{
    const Account u = requireUser(user);
    if (isServer()) return serverMembers(u, true);
    return namesOf(*m_file, QStringLiteral("SELECT g.Name FROM Members m JOIN Accounts g ON g.AccountId = m.GroupId "
                                           "WHERE m.UserId = ? ORDER BY g.Name"), {u.id});
}

// Unknown names, and a user given where a group belongs or the reverse, give false instead of an
// error. requireAdmin depends on this: a signed-in user whose account has since been deleted
// simply fails the test.
bool Workgroup::isMember(const QString& user, const QString& group) const
{
    if (isServer()) {
        const std::optional<Account> u = findAccount(user), g = findAccount(group);
        return u && g && !u->isGroup && g->isGroup && serverIsMember(*u, *g);
    }
    return m_file->scalar(QStringLiteral(
        "SELECT COUNT(*) FROM Members m JOIN Accounts u ON u.AccountId = m.UserId "
        "JOIN Accounts g ON g.AccountId = m.GroupId "
        "WHERE u.Name = ? AND u.IsGroup = 0 AND g.Name = ? AND g.IsGroup <> 0"), {user, group}).toLongLong() > 0;
}

void Workgroup::addUser(const QString& name, const QString& password)
{
    requireAdmin(QStringLiteral("Users"));
    requireFreeName(name);
    // The role must be held in a named variable, as a temporary would end on this line. It is
    // declared before the transaction because C++ destroys locals in reverse order, so the
    // transaction ends while the role is still in force. The other methods that use both keep the
    // same order.
    const WorkgroupServer::ActingRole admins = actingAsAdmins();
    db::Transaction txn(*m_file);
    insertAccount(name, false, password);
    if (isServer()) {
        setServerMembership(requireUser(name), requireGroup(UsersGroup), true);
        txn.commit();
        return;
    }
    // Read right after the account's INSERT, since the next INSERT may change it.
    const qint64 id = m_file->lastInsertId();
    m_file->execute(QStringLiteral("INSERT INTO Members (GroupId, UserId) SELECT AccountId, ? FROM Accounts "
                                   "WHERE Name = ? AND IsGroup <> 0"), {id, UsersGroup});
    txn.commit();
}

// Four things must hold before anything is written: an administrator is signed in, the account is
// not Admin, it is not the signed-in user, and Admins does not lose its last member.
void Workgroup::deleteUser(const QString& name)
{
    requireAdmin(QStringLiteral("Users"));
    const Account u = requireUser(name);
    if (u.name.compare(AdminUser, Qt::CaseInsensitive) == 0)
        throw refused(QStringLiteral("The Admin user cannot be deleted."));
    // m_session can be read without a test here because requireAdmin has thrown if there was none.
    if (sameName(u.name, m_session->user()))
        throw refused(QStringLiteral("The signed-in user cannot be deleted."));
    if (isMember(u.name, AdminsGroup)) requireAdminsKeepMember(u.id);
    const WorkgroupServer::ActingRole admins = actingAsAdmins();
    db::Transaction txn(*m_file);
    if (isServer()) {
        deleteServerAccount(u);
        txn.commit();
        return;
    }
    // Rights go with the account, so a later account of the same name starts with none.
    m_file->execute(QStringLiteral("DELETE FROM Members WHERE UserId = ?"), {u.id});
    m_file->execute(QStringLiteral("DELETE FROM Permissions WHERE AccountId = ?"), {u.id});
    // The account goes last. With the rows that refer to it already gone, the result does not
    // depend on foreign keys being enforced on this connection.
    m_file->execute(QStringLiteral("DELETE FROM Accounts WHERE AccountId = ?"), {u.id});
    txn.commit();
}

// Sets a password without asking for the old one, which is why it needs an administrator. In the
// file an empty new password is stored as NULL and leaves the account without one.
void Workgroup::resetPassword(const QString& user, const QString& newPassword)
{
    requireAdmin(QStringLiteral("Users"));
    const Account u = requireUser(user);
    if (isServer()) {
        const WorkgroupServer::ActingRole admins = actingAsAdmins();
        db::Transaction txn(*m_file);
        setServerPassword(u, newPassword);
        txn.commit();
        return;
    }
    m_file->execute(QStringLiteral("UPDATE Accounts SET PasswordHash = ? WHERE AccountId = ?"),
                    {hashPassword(newPassword), u.id});
}

// Needs the right as well as the old password. The old password is the one of the account being
// changed, so an administrator changing another's must know it too; resetPassword is the way
// without it.
void Workgroup::setPassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    const Account u = requireUser(user);
    // Knowing the old password is not enough: an account without one would be anyone's to take.
    if (!m_session || !(sameName(m_session->user(), u.name) || isMember(m_session->user(), AdminsGroup)))
        throw AppError(JetError::NoPermission,
                       QStringLiteral("You don't have the necessary permissions to change the password of '%1'.").arg(u.name));
    if (isServer()) {
        checkServerPassword(u, oldPassword);
        // A role changes its own password; another's is changed as "Admins".
        const WorkgroupServer::ActingRole admins = sameName(m_session->user(), u.name) ? WorkgroupServer::ActingRole()
                                                                                       : actingAsAdmins();
        db::Transaction txn(*m_file);
        setServerPassword(u, newPassword);
        txn.commit();
        return;
    }
    if (!passwordMatches(u.passwordHash, oldPassword))
        throw AppError(JetError::InvalidPassword, QStringLiteral("Not a valid password."));
    m_file->execute(QStringLiteral("UPDATE Accounts SET PasswordHash = ? WHERE AccountId = ?"),
                    {hashPassword(newPassword), u.id});
}

void Workgroup::addGroup(const QString& name)
{
    requireAdmin(QStringLiteral("Groups"));
    requireFreeName(name);
    const WorkgroupServer::ActingRole admins = actingAsAdmins();
    db::Transaction txn(*m_file);
    insertAccount(name, true, QString());
    txn.commit();
}

// Admins and Users are refused by name because other methods look them up: requireAdmin tests
// membership of Admins, and addUser puts each new user into Users.
void Workgroup::deleteGroup(const QString& name)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account g = requireGroup(name);
    if (g.name.compare(AdminsGroup, Qt::CaseInsensitive) == 0)
        throw refused(QStringLiteral("You cannot delete the Admins group."));
    if (g.name.compare(UsersGroup, Qt::CaseInsensitive) == 0)
        throw refused(QStringLiteral("You cannot delete the Users group."));
    const WorkgroupServer::ActingRole admins = actingAsAdmins();
    db::Transaction txn(*m_file);
    if (isServer()) {
        deleteServerAccount(g);
        txn.commit();
        return;
    }
    m_file->execute(QStringLiteral("DELETE FROM Members WHERE GroupId = ?"), {g.id});
    m_file->execute(QStringLiteral("DELETE FROM Permissions WHERE AccountId = ?"), {g.id});
    m_file->execute(QStringLiteral("DELETE FROM Accounts WHERE AccountId = ?"), {g.id});
    txn.commit();
}

void Workgroup::addMember(const QString& user, const QString& group)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account u = requireUser(user);
    const Account g = requireGroup(group);
    if (isServer()) {
        const WorkgroupServer::ActingRole admins = actingAsAdmins();
        return setServerMembership(u, g, true);
    }
    // OR IGNORE makes adding an existing member do nothing, where a plain INSERT would break the
    // primary key.
    m_file->execute(QStringLiteral("INSERT OR IGNORE INTO Members (GroupId, UserId) VALUES (?, ?)"), {g.id, u.id});
}

void Workgroup::removeMember(const QString& user, const QString& group)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account u = requireUser(user);
    const Account g = requireGroup(group);
    // The last-member check is skipped for a user who is not in Admins, since removing such a user
    // changes nothing there.
    if (g.name.compare(AdminsGroup, Qt::CaseInsensitive) == 0 && isMember(u.name, g.name))
        requireAdminsKeepMember(u.id);
    if (isServer()) {
        const WorkgroupServer::ActingRole admins = actingAsAdmins();
        return setServerMembership(u, g, false);
    }
    m_file->execute(QStringLiteral("DELETE FROM Members WHERE GroupId = ? AND UserId = ?"), {g.id, u.id});
}

// Makes the given list the user's complete set of groups; an empty list takes away every
// membership, unless that would leave Admins without a member.
void Workgroup::setGroupsOf(const QString& user, const QStringList& groups)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account u = requireUser(user);
    QList<qint64> groupIds;
    QHash<qint64, Account> accounts;
    // Each name is resolved before the first write, so one unknown group throws with the
    // memberships untouched. A group named twice counts once, because the ids end up in a set.
    for (const QString& group : groups) {
        const Account g = requireGroup(group);
        groupIds << g.id;
        accounts.insert(g.id, g);
    }
    const bool staysAdmin = std::any_of(groups.begin(), groups.end(), [](const QString& g) {
        return g.compare(AdminsGroup, Qt::CaseInsensitive) == 0;
    });
    if (!staysAdmin && isMember(u.name, AdminsGroup)) requireAdminsKeepMember(u.id);
    // Only the difference is written: memberships kept are never removed, even for a moment.
    QSet<qint64> wanted(groupIds.begin(), groupIds.end());
    QSet<qint64> held;
    if (isServer()) {
        for (const QString& group : serverMembers(u, true)) {
            const Account g = requireGroup(group);
            held.insert(g.id);
            accounts.insert(g.id, g);
        }
        const WorkgroupServer::ActingRole admins = actingAsAdmins();
        db::Transaction txn(*m_file);
        for (const qint64 groupId : held - wanted) setServerMembership(u, accounts.value(groupId), false);
        for (const qint64 groupId : wanted - held) setServerMembership(u, accounts.value(groupId), true);
        txn.commit();
        return;
    }
    // The query lives only as long as the loop, so the read is finished before the transaction
    // starts writing.
    for (db::Query q = m_file->query(QStringLiteral("SELECT GroupId FROM Members WHERE UserId = ?"), {u.id}); q.next();)
        held.insert(q.integer(QStringLiteral("GroupId")));
    db::Transaction txn(*m_file);
    // With groups 1 and 2 held and 2 and 5 wanted, the first loop removes 1, the second adds 5,
    // and 2 is not touched.
    for (const qint64 groupId : held - wanted)
        m_file->execute(QStringLiteral("DELETE FROM Members WHERE GroupId = ? AND UserId = ?"), {groupId, u.id});
    for (const qint64 groupId : wanted - held)
        m_file->execute(QStringLiteral("INSERT INTO Members (GroupId, UserId) VALUES (?, ?)"), {groupId, u.id});
    txn.commit();
}

// Gives the rights stored for this one account. Those a user has through groups are not added in;
// enforce does that. In the file, a missing row reads as 0.
int Workgroup::permissions(const QString& table, const QString& account) const
{
    checkTableName(table);
    const Account a = requireAccount(account);
    if (isServer()) return serverPermissions(table, a);
    const QVariant rights = m_file->scalar(
        QStringLiteral("SELECT Rights FROM Permissions WHERE TableName = ? AND AccountId = ?"), {table, a.id});
    return rights.isNull() ? 0 : rights.toInt();
}

void Workgroup::setPermissions(const QString& table, const QString& account, int rights)
{
    requireAdmin(table);
    checkTableName(table);
    const Account a = requireAccount(account);
    if (isServer()) {
        const WorkgroupServer::ActingRole admins = actingAsAdmins();
        db::Transaction txn(*m_file);
        setServerPermissions(table, a, rights);
        txn.commit();
        return;
    }
    // Replaces the stored rights rather than adding to them: an account with ReadData that is
    // given InsertData alone can no longer read through this entry. Pass the combined value to
    // keep both. Rights of 0 leave a row that reads the same as no row.
    m_file->execute(QStringLiteral("INSERT INTO Permissions (TableName, AccountId, Rights) VALUES (?, ?, ?) "
                                   "ON CONFLICT (TableName, AccountId) DO UPDATE SET Rights = excluded.Rights"),
                    {table, a.id, rights});
}

void Workgroup::setPermissions(const QStringList& tables, const QString& account, int rights)
{
    // The whole list is tested before anything is written, so a bad name at its end stops the call
    // before the first table is changed.
    for (const QString& table : tables) {
        requireAdmin(table);
        checkTableName(table);
    }
    const WorkgroupServer::ActingRole admins = actingAsAdmins();
    db::Transaction txn(*m_file);
    // The single-table method repeats the checks and, on a server, opens a transaction inside this
    // one, so the loop relies on db::Transaction being nestable.
    for (const QString& table : tables) setPermissions(table, account, rights);
    txn.commit();
}

void Workgroup::enforce(db::Database& hestraDb, const Session& session) const
{
    // The server's own grants guard a server connection.
    if (isServer() || hestraDb.isServer()) return;
    // Membership is read again from the file: the session only says who signed in.
    const Account user = requireUser(session.user());
    const QStringList groups = groupsOf(user.name);
    const auto inGroup = [&groups](const QString& name) { return groups.contains(name, Qt::CaseInsensitive); };

    // Rights per table of the user and its groups together; a table nobody was given rights on
    // grants nothing.
    QHash<QString, int> rights;
    db::Query q = m_file->query(QStringLiteral(
        "SELECT p.TableName, p.Rights, a.Name, a.AccountId FROM Permissions p "
        "JOIN Accounts a ON a.AccountId = p.AccountId"));
    while (q.next()) {
        // Account names are unique across users and groups, so matching a group by name cannot
        // pick up a user's row. The rights are joined with OR under the lower-case table name:
        // ReadData for the user on "Orders" and InsertData for a group on "orders" give one entry
        // "orders" with both.
        if (q.integer(QStringLiteral("AccountId")) == user.id || inGroup(q.text(QStringLiteral("Name"))))
            rights[q.text(QStringLiteral("TableName")).toLower()] |= static_cast<int>(q.integer(QStringLiteral("Rights")));
    }
    // The guard gets the rights as they are now. Changes made in the workgroup file later reach
    // this connection when enforce is called again.
    hestraDb.setGuard(HestraGuard(inGroup(AdminsGroup), std::move(rights)));
}
