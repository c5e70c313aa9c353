#include "ledger/forms/CategoryDetail.h"
#include "core/TavrelGlobal.h"
#include "ledger/ChartOfAccounts.h"
#include "ledger/LedgerGlobals.h"
#include "ledger/forms/Categories.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

using namespace ChartOfAccounts;

void fillCategoryChoices(QComboBox* choices, Categories* owner)
{
    const CategoryTree tree = owner->treeRows();
    for (const CategoryRow& row : tree) choices->addItem(categoryPath(tree, row.key), row.key);
    choices->setCurrentIndex(-1);
}

CategoryDetail::CategoryDetail(Categories* owner)
    : QWidget(nullptr, Qt::Window), m_owner(owner), m_addMode(TavrelGlobal::gAddMode)
{
    setObjectName(QStringLiteral("CategoryDetail"));
    setWindowTitle(QStringLiteral("Category Detail"));
    resize(533, 178);
    m_description = new Tessary(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->letMaxLength(32);
    m_parent = new QComboBox(this);
    m_parent->setObjectName(QStringLiteral("lstCategories"));
    fillCategoryChoices(m_parent, owner);

    auto* save = new QPushButton(QStringLiteral("SAVE"), this);
    save->setObjectName(QStringLiteral("Cmd_0"));
    save->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Cmd_1"));
    connect(save, &QPushButton::clicked, this, &CategoryDetail::save);
    connect(exit, &QPushButton::clicked, this, &CategoryDetail::exitWindow);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &CategoryDetail::exitWindow);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Description:"), m_description);
    form->addRow(QStringLiteral("Sub-Category Of:"), m_parent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    form->addRow(buttons);

    QString preselect = owner->selectedCategoryKey();
    if (!m_addMode) {
        db::Recordset& rs = TavrelGlobal::gCategoryRs;
        m_editKey = rs.text(QStringLiteral("Key")).trimmed();
        m_description->letText(rs.text(QStringLiteral("CategoryDescription")).trimmed());
        preselect = rs.text(QStringLiteral("SubOf")).trimmed();
    }
    m_parent->setCurrentIndex(m_parent->findData(preselect, Qt::UserRole, Qt::MatchFixedString));
}

void CategoryDetail::save()
{
    const QString parent = m_parent->currentIndex() < 0 ? QString() : m_parent->currentData().toString();
    const QString key = saveCategory(*TavrelGlobal::gLedgerDb, m_owner->treeRows(), m_addMode, m_editKey,
                                     m_description->Text(), parent);
    if (key.isEmpty()) return;
    exitWindow();
}

void CategoryDetail::exitWindow()
{
    m_owner->get_nodes();
    close();
}
