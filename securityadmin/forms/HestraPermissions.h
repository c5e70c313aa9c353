#pragma once
// "User and Group Permissions": the rights of a user or group on tables of Hestra's database.
#include "securityadmin/SecurityAdmin.h"
#include <QWidget>
#include <array>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class HestraPermissions : public QWidget {
    Q_OBJECT
public:
    explicit HestraPermissions(Wardrel::SecurityAdmin& admin, QWidget* parent = nullptr);

    QListWidget* lstUsrGrp = nullptr;
    QListWidget* lstTables = nullptr;
    QRadioButton* optUsers = nullptr;
    QRadioButton* optGroups = nullptr;
    std::array<QCheckBox*, 4> chkPerm{};
    QPushButton* cmdApply = nullptr;

    void Get_Permissions();
    void Set_Permissions();

private:
    QStringList selectedTables() const;
    void fillAccounts();
    Wardrel::Ticks ticks() const;
    Wardrel::SecurityAdmin& m_admin;
    int m_read = 0;          // the rights last read, as rights of the boxes
};
