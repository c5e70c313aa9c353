/*
 * Edits or adds one category in a small form with a description and a parent chosen from a list.
 * The window works on its own copy of the tree, which fills the choices and is passed to
 * saveCategory. A successful save emits saved, so the opener can reload, and closes the form.
 */
#include "ledger/forms/CategoryDetail.h"
#include "core/LedgerDb.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QPushButton>

using namespace ChartOfAccounts;

// Shows each category's path but stores its key as item data, and leaves nothing chosen.
void fillCategoryChoices(QComboBox* choices, const CategoryTree& tree)
{
    for (const CategoryRow& row : tree) choices->addItem(categoryPath(tree, row.key), row.key);
    choices->setCurrentIndex(-1);
}

CategoryDetail::CategoryDetail(QWidget* owner, Mode mode, CategoryTree tree, const CategoryRow& record)
    : DetailWindow(owner, mode, QStringLiteral("CategoryDetail"), QStringLiteral("Category Detail")), m_tree(std::move(tree))
{
    resize(533, 178);
    m_description = new Tessary(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->letMaxLength(32);
    m_parent = new QComboBox(this);
    m_parent->setObjectName(QStringLiteral("lstCategories"));
    // Uses m_tree because the tree argument has been moved from.
    fillCategoryChoices(m_parent, m_tree);
    addRow(QStringLiteral("Description:"), m_description);
    addRow(QStringLiteral("Sub-Category Of:"), m_parent);
    connect(addButton(QStringLiteral("SAVE")), &QPushButton::clicked, this, &CategoryDetail::save);
    connect(addButton(QStringLiteral("EXIT"), Default | Cancel), &QPushButton::clicked, this, &QWidget::close);

    if (!adding()) {
        m_editKey = record.key;
        m_description->letText(record.description);
    }
    // Runs in both modes, so adding starts with the proposed parent. The match ignores case; an
    // unknown key gives -1, meaning no choice.
    m_parent->setCurrentIndex(m_parent->findData(record.subOf, Qt::UserRole, Qt::MatchFixedString));
}

void CategoryDetail::save()
{
    const QString parent = m_parent->currentIndex() < 0 ? QString() : m_parent->currentData().toString();
    // An empty result keeps the form open with its entries.
    if (saveCategory(TavrelGlobal::ledgerDb(), m_tree, adding(), m_editKey, m_description->Text(), parent).isEmpty()) return;
    emit saved();
    close();
}
