#pragma once
// "User and Group Accounts": users with their group membership, and groups.
#include "securityadmin/SecurityAdmin.h"
#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

class HestraAccounts : public QWidget {
    Q_OBJECT
public:
    explicit HestraAccounts(Wardrel::SecurityAdmin& admin, QWidget* parent = nullptr);

    QComboBox* lstUsers = nullptr;
    QListWidget* lstGrpAvail = nullptr;
    QListWidget* lstGrpMember = nullptr;
    QComboBox* lstGroups = nullptr;
    QPushButton* cmdApply = nullptr;

    void GetGroups(const QString& user);
    void applyNewGroups();
    void addToMember();
    void removeFromMember();
    void newUser();
    void deleteUser();
    // The selected user's password: set by a member of "Admins", or changed by its own account.
    void setPassword();
    void newGroup();
    void deleteGroup();

private:
    void fillLists();
    // Held by reference and not owned, so the SecurityAdmin must outlive the window.
    Wardrel::SecurityAdmin& m_admin;
};
