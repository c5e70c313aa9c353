#pragma once
// "Account": adds an account to the category selected in the tree, or edits one.
#include "core/forms/DetailWindow.h"
#include "ledger/ChartOfAccounts.h"

class QComboBox;
class Tessary;

class AccountDetail : public DetailWindow {
    Q_OBJECT
public:
    // tree: the owner's tree as shown. Adding: account.minorCategory is the category it goes
    // into; editing: account is the stored account.
    AccountDetail(QWidget* owner, Mode mode, const ChartOfAccounts::CategoryTree& tree, const ChartOfAccounts::AccountLine& account);

private:
    void save();

    Tessary* m_description;
    QComboBox* m_category;
    qint64 m_accountKey = 0;
};
