/*
 * Builds the accounts window and keeps its lists in step with the workgroup store. Account changes
 * and passwords go straight to SecurityAdmin, after which fillLists reads the user and group lists
 * again. Membership works differently: Add and Remove edit only the "Member Of" list and enable
 * Apply, and applyNewGroups then sends the whole list. The enabled state of cmdApply is thus the
 * mark of unsaved membership edits, and OK relies on it.
 */
#include "securityadmin/forms/HestraAccounts.h"
#include "core/forms/frmSetPassword.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The object name is what findChild looks a button up by, as most buttons here have no member
// pointer; the parent owns the button.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}

HestraAccounts::HestraAccounts(Wardrel::SecurityAdmin& admin, QWidget* parent) : QWidget(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("HestraAccounts"));
    setWindowTitle(QStringLiteral("User and Group Accounts"));
    resize(372, 361);   // 5580 x 5415 twips

    auto* tabs = new QTabWidget(this);
    // Users
    auto* users = new QWidget;
    auto* userFrame = new QGroupBox(QStringLiteral("User"), users);
    lstUsers = new QComboBox(userFrame);
    lstUsers->setObjectName(QStringLiteral("lstUsers"));
    auto* cmdNewUser = button(QStringLiteral("New"), "cmdNewUser", userFrame);
    auto* cmdDeleteUser = button(QStringLiteral("Delete"), "cmdDeleteUser", userFrame);
    auto* cmdPassword = button(QStringLiteral("Password..."), "cmdPassword", userFrame);
    auto* uf = new QGridLayout(userFrame);
    uf->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    uf->addWidget(lstUsers, 0, 1, 1, 3);
    uf->addWidget(cmdNewUser, 1, 1);
    uf->addWidget(cmdDeleteUser, 1, 2);
    uf->addWidget(cmdPassword, 1, 3);

    auto* memberFrame = new QGroupBox(QStringLiteral("Group Membership"), users);
    lstGrpAvail = new QListWidget(memberFrame);
    lstGrpAvail->setObjectName(QStringLiteral("lstGrpAvail"));
    // Sorting stays on, so a group added by hand falls into its alphabetical place.
    lstGrpAvail->setSortingEnabled(true);
    lstGrpMember = new QListWidget(memberFrame);
    lstGrpMember->setObjectName(QStringLiteral("lstGrpMember"));
    lstGrpMember->setSortingEnabled(true);
    auto* cmdAdd = button(QStringLiteral("Add > >"), "cmdAdd", memberFrame);
    auto* cmdRemove = button(QStringLiteral("< < Remove"), "cmdRemove", memberFrame);
    auto* mf = new QGridLayout(memberFrame);
    mf->addWidget(new QLabel(QStringLiteral("Available Groups:")), 0, 0);
    mf->addWidget(new QLabel(QStringLiteral("Member Of:")), 0, 2);
    mf->addWidget(lstGrpAvail, 1, 0, 2, 1);
    mf->addWidget(cmdAdd, 1, 1);
    mf->addWidget(cmdRemove, 2, 1);
    mf->addWidget(lstGrpMember, 1, 2, 2, 1);
    auto* ul = new QVBoxLayout(users);
    ul->addWidget(userFrame);
    ul->addWidget(memberFrame, 1);
    // The page was made without a parent; addTab hands it to the tab widget, which then owns it.
    tabs->addTab(users, QStringLiteral("Users"));

    // Groups
    auto* groups = new QWidget;
    lstGroups = new QComboBox(groups);
    lstGroups->setObjectName(QStringLiteral("lstGroups"));
    auto* cmdNewGroup = button(QStringLiteral("New"), "cmdNewGroup", groups);
    auto* cmdDeleteGroup = button(QStringLiteral("Delete"), "cmdDeleteGroup", groups);
    auto* gl = new QGridLayout(groups);
    gl->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    gl->addWidget(lstGroups, 0, 1, 1, 2);
    gl->addWidget(cmdNewGroup, 1, 1);
    gl->addWidget(cmdDeleteGroup, 1, 2);
    gl->setRowStretch(2, 1);
    tabs->addTab(groups, QStringLiteral("Groups"));

    auto* cmdOK = button(QStringLiteral("OK"), "cmdOK", this);
    auto* cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdApply = button(QStringLiteral("Apply"), "cmdApply", this);
    cmdApply->setEnabled(false);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(cmdOK);
    bl->addWidget(cmdCancel);
    bl->addWidget(cmdApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(bl);

    // Picking another user drops unsaved membership edits: the list is reloaded for the new user,
    // so Apply has nothing left to write.
    connect(lstUsers, &QComboBox::currentTextChanged, this, [this](const QString& user) {
        cmdApply->setEnabled(false);
        GetGroups(user);
    });
    connect(cmdNewUser, &QPushButton::clicked, this, &HestraAccounts::newUser);
    connect(cmdDeleteUser, &QPushButton::clicked, this, &HestraAccounts::deleteUser);
    connect(cmdPassword, &QPushButton::clicked, this, &HestraAccounts::setPassword);
    connect(cmdAdd, &QPushButton::clicked, this, &HestraAccounts::addToMember);
    connect(cmdRemove, &QPushButton::clicked, this, &HestraAccounts::removeFromMember);
    connect(cmdNewGroup, &QPushButton::clicked, this, &HestraAccounts::newGroup);
    connect(cmdDeleteGroup, &QPushButton::clicked, this, &HestraAccounts::deleteGroup);
    connect(cmdApply, &QPushButton::clicked, this, &HestraAccounts::applyNewGroups);
    // Writes only pending edits, and closes also after a refusal, whose message has been shown by
    // then.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (cmdApply->isEnabled()) applyNewGroups();
        close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    // Comes last because it uses the lists created above.
    fillLists();
}

void HestraAccounts::fillLists()
{
    // The selection is remembered by text, since indexes shift when accounts come and go.
    const QString user = lstUsers->currentText(), group = lstGroups->currentText();
    // Clearing and refilling would otherwise fire currentTextChanged and load groups for passing
    // selections. That is why GetGroups is called by hand at the end.
    const QSignalBlocker block(lstUsers);
    lstUsers->clear();
    lstUsers->addItems(m_admin.userNames());
    lstGrpAvail->clear();
    lstGrpAvail->addItems(m_admin.groupNames());
    lstGroups->clear();
    lstGroups->addItems(m_admin.groupNames());
    const int u = lstUsers->findText(user);
    // findText gives -1 for a name that is gone, and on the first fill; the first entry is chosen
    // then.
    lstUsers->setCurrentIndex(u >= 0 ? u : 0);
    const int g = lstGroups->findText(group);
    lstGroups->setCurrentIndex(g >= 0 ? g : 0);
    GetGroups(lstUsers->currentText());
}

// Shows the stored membership in place of whatever the list held. It leaves Apply alone, so
// callers set that themselves.
void HestraAccounts::GetGroups(const QString& user)
{
    lstGrpMember->clear();
    lstGrpMember->addItems(m_admin.groupsOf(user));
}

void HestraAccounts::addToMember()
{
    QListWidgetItem* item = lstGrpAvail->currentItem();
    // MatchFixedString ignores case, so "clerks" is not added beside "Clerks". Without a selected
    // group nothing happens.
    if (!item || !lstGrpMember->findItems(item->text(), Qt::MatchFixedString).isEmpty()) return;
    lstGrpMember->addItem(item->text());
    cmdApply->setEnabled(true);
}

void HestraAccounts::removeFromMember()
{
    QListWidgetItem* item = lstGrpMember->currentItem();
    if (!item) return;
    // Deleting the item also takes it out of the list widget.
    delete item;
    cmdApply->setEnabled(true);
}

void HestraAccounts::applyNewGroups()
{
    QStringList memberOf;
    // The store replaces the membership with this list, so unchanged groups must be sent too.
    for (int i = 0; i < lstGrpMember->count(); ++i) memberOf << lstGrpMember->item(i)->text();
    m_admin.applyGroups(lstUsers->currentText(), memberOf);
    GetGroups(lstUsers->currentText());   // what the file holds now, also after a refusal
    cmdApply->setEnabled(false);
}

void HestraAccounts::newUser()
{
    // SecurityAdmin asks for the name and calls back with it only once the name is accepted, so
    // the password box never opens for a refused one.
    const std::optional<QString> made = m_admin.newUser([this](const QString& user) {
        return frmSetPassword::ask(user, this, QStringLiteral("Add New User"));
    });
    fillLists();
    // Possible only after the refill, which puts the name in the list. Signals are unblocked again
    // by now, so selecting it loads its groups.
    if (made) lstUsers->setCurrentIndex(lstUsers->findText(*made));
}

void HestraAccounts::deleteUser()
{
    // Deleting clerk from Admin, clerk, lead moves the box to Admin, and fillLists then finds
    // Admin again and keeps it.
    if (m_admin.deleteUser(lstUsers->currentText())) lstUsers->setCurrentIndex(0);
    fillLists();
}

void HestraAccounts::newGroup()
{
    const std::optional<QString> made = m_admin.newGroup();
    fillLists();
    if (made) lstGroups->setCurrentIndex(lstGroups->findText(*made));
}

void HestraAccounts::deleteGroup()
{
    if (m_admin.deleteGroup(lstGroups->currentText())) lstGroups->setCurrentIndex(0);
    // This also reloads "Member Of", where the deleted group may still stand.
    fillLists();
}

void HestraAccounts::setPassword()
{
    const QString user = lstUsers->currentText();
    // Case is ignored, so "LEAD" counts as the signed-in "lead" and is asked for the old password.
    // Other names take the reset, which requires membership of "Admins".
    if (user.compare(m_admin.session().user(), Qt::CaseInsensitive) == 0) {
        m_admin.changeOwnPassword([this](const QString& own) { return frmSetPassword::askChange(own, this); });
        return;
    }
    m_admin.resetPassword(user, [this](const QString& other) { return frmSetPassword::ask(other, this); });
}
