#pragma once
// Wardrel's main window: the workspace of the accounts and permissions windows.
#include "securityadmin/SecurityAdmin.h"
#include <QMainWindow>

class QMdiArea;

class HestraDbSec : public QMainWindow {
    Q_OBJECT
public:
    explicit HestraDbSec(Wardrel::SecurityAdmin& admin, QWidget* parent = nullptr);
    void showAccounts();
    void showPermissions();
    void changePassword();   // the signed-in account's own
    QMdiArea* workspace() const { return m_mdi; }

private:
    void showChild(QWidget* child);
    Wardrel::SecurityAdmin& m_admin;
    QMdiArea* m_mdi;
};
