/*
 * Sets up the main window, whose menu bar opens the accounts and permissions windows inside an MDI
 * workspace or changes the signed-in account's password. The windows it opens share the one
 * SecurityAdmin, held by reference, so that object must outlive this window.
 */
#include "securityadmin/forms/HestraDbSec.h"
#include "core/forms/frmSetPassword.h"
#include "securityadmin/forms/HestraAccounts.h"
#include "securityadmin/forms/HestraPermissions.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

HestraDbSec::HestraDbSec(Wardrel::SecurityAdmin& admin, QWidget* parent)
    : QMainWindow(parent), m_admin(admin), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("HestraDbSec"));
    setWindowTitle(Wardrel::Caption);
    setCentralWidget(m_mdi);
    resize(640, 480);
    QAction* exit = menuBar()->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QAction* accounts = menuBar()->addAction(QStringLiteral("&Accounts"));
    accounts->setObjectName(QStringLiteral("mnuAccounts"));
    connect(accounts, &QAction::triggered, this, &HestraDbSec::showAccounts);
    QAction* permissions = menuBar()->addAction(QStringLiteral("&Permissions"));
    permissions->setObjectName(QStringLiteral("mnuPermissions"));
    connect(permissions, &QAction::triggered, this, &HestraDbSec::showPermissions);
    QAction* password = menuBar()->addAction(QStringLiteral("&Change Password"));
    password->setObjectName(QStringLiteral("mnuChangePassword"));
    connect(password, &QAction::triggered, this, &HestraDbSec::changePassword);
}

void HestraDbSec::changePassword()
{
    m_admin.changeOwnPassword([this](const QString& user) { return frmSetPassword::askChange(user, this); });
}

void HestraDbSec::showChild(QWidget* child)
{
    // A closed window is deleted, not hidden, and each menu choice builds a new one that reads the
    // store afresh.
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // When the inner window closes itself, as OK and Cancel do, its frame would otherwise stay
    // behind empty.
    connect(child, &QObject::destroyed, sub, &QWidget::close);
    sub->show();
}

// Created without a parent, because addSubWindow takes the widget over.
void HestraDbSec::showAccounts() { showChild(new HestraAccounts(m_admin)); }
void HestraDbSec::showPermissions() { showChild(new HestraPermissions(m_admin)); }
