#pragma once
// What only a server's workgroup needs: the role prefix, role names checked before a role
// is made, and acting as a group role for a change. Not part of the workgroup's interface.
#include <QString>

class AppError;
namespace db { class Database; }

namespace WorkgroupServer {

// The prefix a data set's roles carry by default: the database's name folded to one case and "_".
QString defaultPrefix(const QString& target);
// The longest role name the server keeps whole (it would cut a longer one short without a word).
inline constexpr int MaxRoleBytes = 63;
// 3030 when the role name is too long for the server, 3390 when the server has a role of that name.
void requireFreeRole(db::Database& server, const QString& role, const QString& name);

// Acts as the role (SET ROLE) while it lives; the default one does nothing.
class ActingRole {
public:
    ActingRole() = default;
    ActingRole(db::Database& server, const QString& role);
    ~ActingRole();
    ActingRole(const ActingRole&) = delete;
    ActingRole& operator=(const ActingRole&) = delete;
private:
    db::Database* m_server = nullptr;
};

}  // namespace WorkgroupServer
