#pragma once
// "Account": adds an account to the category selected in the tree, or edits one.
#include <QString>
#include <QWidget>

class Categories;
class QComboBox;
class Tessary;

class AccountDetail : public QWidget {
    Q_OBJECT
public:
    // Adds when gAddMode is set, else edits the row of gAccountRs (in gCategoryRs's category).
    explicit AccountDetail(Categories* owner);

private:
    void save();

    Categories* m_owner;
    Tessary* m_description;
    QComboBox* m_category;
    bool m_addMode;
    qint64 m_accountKey = 0;
    QString m_formerCategory;
};
