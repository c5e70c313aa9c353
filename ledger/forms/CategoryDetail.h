#pragma once
// "Category Detail": adds a sub-category, or edits one, under a parent chosen from the tree.
#include "core/forms/DetailWindow.h"
#include "ledger/ChartOfAccounts.h"

class QComboBox;
class Tessary;

// One line per tree node in tree order: the node's path shown, its key as the item's data.
void fillCategoryChoices(QComboBox* choices, const ChartOfAccounts::CategoryTree& tree);

class CategoryDetail : public DetailWindow {
    Q_OBJECT
public:
    // tree: the owner's tree as shown. Adding: record.subOf is the parent to preselect;
    // editing: record is the stored category.
    CategoryDetail(QWidget* owner, Mode mode, ChartOfAccounts::CategoryTree tree, const ChartOfAccounts::CategoryRow& record);

private:
    void save();

    ChartOfAccounts::CategoryTree m_tree;
    Tessary* m_description;
    QComboBox* m_parent;
    QString m_editKey;
};
