#include "platform/Workgroup.h"
#include "platform/Db.h"
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <sodium.h>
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

constexpr int kMaxNameLength = 20;
constexpr int kMaxTableNameLength = 64;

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
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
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
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw AppError(JetError::CannotPerform, QStringLiteral("Not enough memory to protect the password."));
    return QString::fromLatin1(hash);
}

bool passwordMatches(const QVariant& storedHash, const QString& password)
{
    const QString hash = storedHash.toString();
    if (storedHash.isNull() || hash.isEmpty()) return password.isEmpty();
    if (password.isEmpty()) return false;
    initSodium();
    const SecretBytes secret(password);
    const QByteArray hashBytes = hash.toLatin1();
    return crypto_pwhash_str_verify(hashBytes.constData(), secret.data(), secret.size()) == 0;
}

AppError notFound(const QString& name)
{
    return AppError::itemNotFound(name);
}

AppError notSignedIn()
{
    return AppError(JetError::NotLoggedIn, QStringLiteral("Not a valid account name or password."));
}

AppError refused(const QString& why)
{
    return AppError(JetError::CannotPerform, why);
}

void checkAccountName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\"\\[]:|<>+=;,.?*");
    bool valid = !name.isEmpty() && name.size() <= kMaxNameLength && !name.front().isSpace();
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c)) valid = false;
    if (!valid)
        throw AppError(JetError::InvalidAccountName, QStringLiteral("'%1' isn't a valid account name.").arg(name));
}

void checkTableName(const QString& table)
{
    if (table.trimmed().isEmpty() || table.size() > kMaxTableNameLength)
        throw AppError(JetError::ItemNotFound, QStringLiteral("'%1' isn't a valid table name.").arg(table));
}

QStringList namesOf(db::Database& file, const QString& sql, const QVariantList& params = {})
{
    QStringList names;
    db::Query q = file.query(sql, params);
    while (q.next()) names << q.text(QStringLiteral("Name"));
    return names;
}

int rightFor(db::Database::Access access)
{
    switch (access) {
    case db::Database::Access::Read: return Workgroup::ReadData;
    case db::Database::Access::Insert: return Workgroup::InsertData;
    case db::Database::Access::Update: return Workgroup::UpdateData;
    case db::Database::Access::Delete: return Workgroup::DeleteData;
    case db::Database::Access::Schema: return Workgroup::WriteDesign;
    }
    return Workgroup::FullAccess;
}

}  // namespace

struct Workgroup::Account {
    qint64 id = 0;
    QString name;
    bool isGroup = false;
    QVariant passwordHash;
};

Workgroup::Workgroup(std::shared_ptr<db::Database> file) : m_file(std::move(file)) {}
Workgroup::~Workgroup() = default;
Workgroup::Workgroup(Workgroup&&) noexcept = default;
Workgroup& Workgroup::operator=(Workgroup&&) noexcept = default;

void Workgroup::createFile(const QString& path)
{
    if (QFileInfo::exists(path))
        throw AppError::databaseExists(path);
    Workgroup wg(db::Database::create(path, QString::fromUtf8(kSchema)));
    db::Transaction txn(*wg.m_file);
    wg.insertAccount(AdminsGroup, true, QString());
    wg.insertAccount(UsersGroup, true, QString());
    wg.insertAccount(AdminUser, false, QString());
    wg.m_file->execute(QStringLiteral(
        "INSERT INTO Members (GroupId, UserId) SELECT g.AccountId, u.AccountId FROM Accounts g, Accounts u "
        "WHERE g.IsGroup <> 0 AND u.Name = ?"), {AdminUser});
    txn.commit();
}

Workgroup Workgroup::open(const QString& path)
{
    Workgroup wg(db::Database::open(path));
    for (const char* table : {"Accounts", "Members", "Permissions"})
        if (!wg.m_file->tableExists(QString::fromLatin1(table)))
            throw AppError(JetError::UnrecognizedFormat,
                           QStringLiteral("'%1' is not a workgroup information file.").arg(path));
    return wg;
}

Workgroup::Session Workgroup::signIn(const QString& path, const QString& user, const QString& password)
{
    return open(path).signIn(user, password);
}

Workgroup::Session Workgroup::signIn(const QString& user, const QString& password)
{
    const std::optional<Account> account = findAccount(user);
    if (!account || account->isGroup || !passwordMatches(account->passwordHash, password))
        throw notSignedIn();
    m_session = Session(account->name, groupsOf(account->name));
    return *m_session;
}

std::optional<Workgroup::Account> Workgroup::findAccount(const QString& name) const
{
    db::Query q = m_file->query(
        QStringLiteral("SELECT AccountId, Name, IsGroup, PasswordHash FROM Accounts WHERE Name = ?"), {name});
    if (!q.next()) return std::nullopt;
    return Account{q.integer(QStringLiteral("AccountId")), q.text(QStringLiteral("Name")),
                   q.boolean(QStringLiteral("IsGroup")), q.value(QStringLiteral("PasswordHash"))};
}

Workgroup::Account Workgroup::requireAccount(const QString& name) const
{
    std::optional<Account> account = findAccount(name);
    if (!account) throw notFound(name);
    return *account;
}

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

void Workgroup::requireFreeName(const QString& name) const
{
    checkAccountName(name);
    if (findAccount(name))
        throw AppError(JetError::AccountExists, QStringLiteral("Account name already exists. (%1)").arg(name));
}

void Workgroup::requireAdminsKeepMember(qint64 leavingUserId) const
{
    const qint64 others = m_file->scalar(
        QStringLiteral("SELECT COUNT(*) FROM Members m JOIN Accounts g ON g.AccountId = m.GroupId "
                       "WHERE g.Name = ? AND m.UserId <> ?"), {AdminsGroup, leavingUserId}).toLongLong();
    if (others == 0)
        throw refused(QStringLiteral("The Admins group must keep at least one member."));
}

void Workgroup::insertAccount(const QString& name, bool isGroup, const QString& password)
{
    m_file->execute(QStringLiteral("INSERT INTO Accounts (Name, IsGroup, PasswordHash) VALUES (?, ?, ?)"),
                    {name, isGroup, hashPassword(password)});
}

QStringList Workgroup::users() const
{
    return namesOf(*m_file, QStringLiteral("SELECT Name FROM Accounts WHERE IsGroup = 0 ORDER BY Name"));
}

QStringList Workgroup::groups() const
{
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
    const Account account = requireUser(user);
    return !account.passwordHash.isNull() && !account.passwordHash.toString().isEmpty();
}

QStringList Workgroup::members(const QString& group) const
{
    const Account g = requireGroup(group);
    return namesOf(*m_file, QStringLiteral("SELECT u.Name FROM Members m JOIN Accounts u ON u.AccountId = m.UserId "
                                           "WHERE m.GroupId = ? ORDER BY u.Name"), {g.id});
}

QStringList Workgroup::groupsOf(const QString& user) const
{
    const Account u = requireUser(user);
    return namesOf(*m_file, QStringLiteral("SELECT g.Name FROM Members m JOIN Accounts g ON g.AccountId = m.GroupId "
                                           "WHERE m.UserId = ? ORDER BY g.Name"), {u.id});
}

bool Workgroup::isMember(const QString& user, const QString& group) const
{
    return m_file->scalar(QStringLiteral(
        "SELECT COUNT(*) FROM Members m JOIN Accounts u ON u.AccountId = m.UserId "
        "JOIN Accounts g ON g.AccountId = m.GroupId "
        "WHERE u.Name = ? AND u.IsGroup = 0 AND g.Name = ? AND g.IsGroup <> 0"), {user, group}).toLongLong() > 0;
}

void Workgroup::addUser(const QString& name, const QString& password)
{
    requireAdmin(QStringLiteral("Users"));
    requireFreeName(name);
    db::Transaction txn(*m_file);
    insertAccount(name, false, password);
    const qint64 id = m_file->lastInsertId();
    m_file->execute(QStringLiteral("INSERT INTO Members (GroupId, UserId) SELECT AccountId, ? FROM Accounts "
                                   "WHERE Name = ? AND IsGroup <> 0"), {id, UsersGroup});
    txn.commit();
}

void Workgroup::deleteUser(const QString& name)
{
    requireAdmin(QStringLiteral("Users"));
    const Account u = requireUser(name);
    if (u.name.compare(AdminUser, Qt::CaseInsensitive) == 0)
        throw refused(QStringLiteral("The Admin user cannot be deleted."));
    if (isMember(u.name, AdminsGroup)) requireAdminsKeepMember(u.id);
    db::Transaction txn(*m_file);
    // Rights go with the account, so a later account of the same name starts with none.
    m_file->execute(QStringLiteral("DELETE FROM Members WHERE UserId = ?"), {u.id});
    m_file->execute(QStringLiteral("DELETE FROM Permissions WHERE AccountId = ?"), {u.id});
    m_file->execute(QStringLiteral("DELETE FROM Accounts WHERE AccountId = ?"), {u.id});
    txn.commit();
}

void Workgroup::resetPassword(const QString& user, const QString& newPassword)
{
    requireAdmin(QStringLiteral("Users"));
    const Account u = requireUser(user);
    m_file->execute(QStringLiteral("UPDATE Accounts SET PasswordHash = ? WHERE AccountId = ?"),
                    {hashPassword(newPassword), u.id});
}

void Workgroup::setPassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    const Account u = requireUser(user);
    if (!passwordMatches(u.passwordHash, oldPassword))
        throw AppError(JetError::InvalidPassword, QStringLiteral("Not a valid password."));
    m_file->execute(QStringLiteral("UPDATE Accounts SET PasswordHash = ? WHERE AccountId = ?"),
                    {hashPassword(newPassword), u.id});
}

void Workgroup::addGroup(const QString& name)
{
    requireAdmin(QStringLiteral("Groups"));
    requireFreeName(name);
    insertAccount(name, true, QString());
}

void Workgroup::deleteGroup(const QString& name)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account g = requireGroup(name);
    if (g.name.compare(AdminsGroup, Qt::CaseInsensitive) == 0)
        throw refused(QStringLiteral("You cannot delete the Admins group."));
    if (g.name.compare(UsersGroup, Qt::CaseInsensitive) == 0)
        throw refused(QStringLiteral("You cannot delete the Users group."));
    db::Transaction txn(*m_file);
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
    m_file->execute(QStringLiteral("INSERT OR IGNORE INTO Members (GroupId, UserId) VALUES (?, ?)"), {g.id, u.id});
}

void Workgroup::removeMember(const QString& user, const QString& group)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account u = requireUser(user);
    const Account g = requireGroup(group);
    if (g.name.compare(AdminsGroup, Qt::CaseInsensitive) == 0 && isMember(u.name, g.name))
        requireAdminsKeepMember(u.id);
    m_file->execute(QStringLiteral("DELETE FROM Members WHERE GroupId = ? AND UserId = ?"), {g.id, u.id});
}

void Workgroup::setGroupsOf(const QString& user, const QStringList& groups)
{
    requireAdmin(QStringLiteral("Groups"));
    const Account u = requireUser(user);
    QList<qint64> groupIds;
    for (const QString& group : groups) groupIds << requireGroup(group).id;
    const bool staysAdmin = std::any_of(groups.begin(), groups.end(), [](const QString& g) {
        return g.compare(AdminsGroup, Qt::CaseInsensitive) == 0;
    });
    if (!staysAdmin && isMember(u.name, AdminsGroup)) requireAdminsKeepMember(u.id);
    db::Transaction txn(*m_file);
    m_file->execute(QStringLiteral("DELETE FROM Members WHERE UserId = ?"), {u.id});
    for (const qint64 groupId : groupIds)
        m_file->execute(QStringLiteral("INSERT OR IGNORE INTO Members (GroupId, UserId) VALUES (?, ?)"),
                        {groupId, u.id});
    txn.commit();
}

int Workgroup::permissions(const QString& table, const QString& account) const
{
    checkTableName(table);
    const Account a = requireAccount(account);
    const QVariant rights = m_file->scalar(
        QStringLiteral("SELECT Rights FROM Permissions WHERE TableName = ? AND AccountId = ?"), {table, a.id});
    if (!rights.isNull()) return rights.toInt();
    const bool builtIn = a.isGroup && (a.name.compare(AdminsGroup, Qt::CaseInsensitive) == 0 ||
                                       a.name.compare(UsersGroup, Qt::CaseInsensitive) == 0);
    return builtIn ? FullAccess : 0;
}

void Workgroup::setPermissions(const QString& table, const QString& account, int rights)
{
    requireAdmin(table);
    checkTableName(table);
    const Account a = requireAccount(account);
    m_file->execute(QStringLiteral("INSERT INTO Permissions (TableName, AccountId, Rights) VALUES (?, ?, ?) "
                                   "ON CONFLICT (TableName, AccountId) DO UPDATE SET Rights = excluded.Rights"),
                    {table, a.id, rights});
}

void Workgroup::enforce(db::Database& hestraDb, const Session& session) const
{
    // Membership is read again from the file: the session only says who signed in.
    const Account user = requireUser(session.user());
    const QStringList groups = groupsOf(user.name);
    const auto inGroup = [&groups](const QString& name) { return groups.contains(name, Qt::CaseInsensitive); };

    if (inGroup(AdminsGroup)) {
        hestraDb.setAuthorizer([](db::Database::Access, const QString&) { return true; });
        return;
    }

    // Rights per table (folded to lower case) of the user and its groups together.
    QHash<QString, int> rights;
    QSet<QString> usersRestricted;   // tables whose "Users" rights were set explicitly
    db::Query q = m_file->query(QStringLiteral(
        "SELECT p.TableName, p.Rights, a.Name, a.AccountId FROM Permissions p "
        "JOIN Accounts a ON a.AccountId = p.AccountId"));
    while (q.next()) {
        const QString table = q.text(QStringLiteral("TableName")).toLower();
        const QString account = q.text(QStringLiteral("Name"));
        if (account.compare(UsersGroup, Qt::CaseInsensitive) == 0) usersRestricted.insert(table);
        if (q.integer(QStringLiteral("AccountId")) == user.id || inGroup(account))
            rights[table] |= static_cast<int>(q.integer(QStringLiteral("Rights")));
    }
    const bool usersMember = inGroup(UsersGroup);

    hestraDb.setAuthorizer([rights = std::move(rights), usersRestricted = std::move(usersRestricted),
                            usersMember](db::Database::Access access, const QString& table) {
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) return true;
        const QString key = table.toLower();
        int granted = rights.value(key, 0);
        if (usersMember && !usersRestricted.contains(key)) granted |= FullAccess;
        return grants(granted, rightFor(access));
    });
}
