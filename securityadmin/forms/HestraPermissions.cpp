/*
 * Shows and changes the rights of one account on the tables of the database. Choosing an account
 * or a table makes Get_Permissions load the boxes and remember their state in m_read; ticking a
 * box compares the boxes with m_read and enables Apply only while they differ. Set_Permissions
 * then writes the ticks to every selected table, whereas the boxes show the rights on the current
 * table alone.
 */
#include "securityadmin/forms/HestraPermissions.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

HestraPermissions::HestraPermissions(Wardrel::SecurityAdmin& admin, QWidget* parent) : QWidget(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("HestraPermissions"));
    setWindowTitle(QStringLiteral("User and Group Permissions"));
    // At 15 twips to a pixel, 5475 / 15 = 365 and 4936 / 15 is just over 329.
    resize(365, 329);   // 5475 x 4936 twips

    lstUsrGrp = new QListWidget(this);
    lstUsrGrp->setObjectName(QStringLiteral("lstUsrGrp"));
    optUsers = new QRadioButton(QStringLiteral("Users"), this);
    optUsers->setObjectName(QStringLiteral("optUsers"));
    optGroups = new QRadioButton(QStringLiteral("Groups"), this);
    optGroups->setObjectName(QStringLiteral("optGroups"));
    lstTables = new QListWidget(this);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    // Allows several tables to be selected, so that one Apply covers them all.
    lstTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTables->addItems(m_admin.tableNames());

    auto* frame = new QGroupBox(QStringLiteral("Permissions"), this);
    auto* fl = new QVBoxLayout(frame);
    for (size_t i = 0; i < chkPerm.size(); ++i) {
        chkPerm[i] = new QCheckBox(QString::fromLatin1(Wardrel::Boxes[i].caption), frame);
        chkPerm[i]->setObjectName(QStringLiteral("chkPerm_%1").arg(i));
        fl->addWidget(chkPerm[i]);
        // cmdApply is created further down, so no box may be toggled before that point. Ticking a
        // box and clearing it again brings the boxes back to m_read and disables Apply.
        connect(chkPerm[i], &QCheckBox::toggled, this,
                [this] { cmdApply->setEnabled(Wardrel::differs(ticks(), m_read)); });
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("User/Group Name:")), 0, 0);
    grid->addWidget(lstUsrGrp, 1, 0, 3, 1);
    auto* list = new QHBoxLayout;
    list->addWidget(new QLabel(QStringLiteral("List:")));
    list->addWidget(optUsers);
    list->addWidget(optGroups);
    grid->addLayout(list, 4, 0);
    grid->addWidget(new QLabel(QStringLiteral("Table Name:")), 0, 1);
    grid->addWidget(lstTables, 1, 1);
    grid->addWidget(frame, 2, 1);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setEnabled(false);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(cmdOK);
    bl->addWidget(cmdCancel);
    bl->addWidget(cmdApply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bl);

    // One connection serves both buttons: they exclude each other, so choosing Groups unchecks
    // Users and emits this signal as well.
    connect(optUsers, &QRadioButton::toggled, this, [this] { fillAccounts(); });
    connect(lstUsrGrp, &QListWidget::currentTextChanged, this, [this] { Get_Permissions(); });
    connect(lstTables, &QListWidget::currentTextChanged, this, [this] { Get_Permissions(); });
    connect(cmdApply, &QPushButton::clicked, this, &HestraPermissions::Set_Permissions);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (cmdApply->isEnabled()) Set_Permissions();
        close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // Comes after the connections because the first filling of the account list depends on the
    // signal it emits.
    optUsers->setChecked(true);
}

void HestraPermissions::fillAccounts()
{
    lstUsrGrp->clear();
    lstUsrGrp->addItems(optUsers->isChecked() ? m_admin.userNames() : m_admin.groupNames());
}

QStringList HestraPermissions::selectedTables() const
{
    QStringList tables;
    for (const QListWidgetItem* item : lstTables->selectedItems()) tables << item->text();
    return tables;
}

Wardrel::Ticks HestraPermissions::ticks() const
{
    Wardrel::Ticks t{};
    // chkPerm[i] was made from Boxes[i], so the positions match those that rightsOf expects.
    for (size_t i = 0; i < chkPerm.size(); ++i) t[i] = chkPerm[i]->isChecked();
    return t;
}

void HestraPermissions::Get_Permissions()
{
    const QListWidgetItem* account = lstUsrGrp->currentItem();
    const QListWidgetItem* table = lstTables->currentItem();
    // Without both an account and a table there is nothing to look up, and the boxes are cleared.
    const Wardrel::Ticks t = account && table ? m_admin.permissions(table->text(), account->text()) : Wardrel::Ticks{};
    // Rebuilt from the ticks rather than taken from the store, so it holds only what the boxes can
    // show plus the right that rightsOf adds. With no ticks it is 0x20000.
    m_read = Wardrel::rightsOf(t);
    for (size_t i = 0; i < chkPerm.size(); ++i) {
        // Without the blocker each changed box would run the comparison against the new m_read
        // while later boxes still showed the old rights.
        const QSignalBlocker block(chkPerm[i]);
        chkPerm[i]->setChecked(t[i]);
    }
    cmdApply->setEnabled(false);
}

void HestraPermissions::Set_Permissions()
{
    const QListWidgetItem* account = lstUsrGrp->currentItem();
    if (!account) return;
    // m_read moves on only after a successful write, so later ticks are compared with what was
    // really stored.
    if (m_admin.applyPermissions(selectedTables(), account->text(), ticks())) m_read = Wardrel::rightsOf(ticks());
    cmdApply->setEnabled(false);
}
