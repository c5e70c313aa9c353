#pragma once
// "Category Detail": adds a sub-category, or edits one, under a parent chosen from the tree.
#include <QWidget>

class Categories;
class QComboBox;
class Tessary;

// One line per tree node in tree order: the node's path shown, its key as the item's data.
void fillCategoryChoices(QComboBox* choices, Categories* owner);

class CategoryDetail : public QWidget {
    Q_OBJECT
public:
    // Adds when gAddMode is set, else edits the row of gCategoryRs.
    explicit CategoryDetail(Categories* owner);

private:
    void save();
    void exitWindow();

    Categories* m_owner;
    Tessary* m_description;
    QComboBox* m_parent;
    bool m_addMode;
    QString m_editKey;
};
