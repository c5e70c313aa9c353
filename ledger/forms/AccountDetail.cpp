/*
 * Adds or edits one account: the constructor fills the controls from the given account, and save
 * hands their contents to saveAccount and closes the window once that reports success.
 */
#include "ledger/forms/AccountDetail.h"
#include "core/LedgerDb.h"
#include "ledger/forms/CategoryDetail.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QPushButton>

using namespace ChartOfAccounts;

AccountDetail::AccountDetail(QWidget* owner, Mode mode, const CategoryTree& tree, const AccountLine& account)
    : DetailWindow(owner, mode, QStringLiteral("AccountDetail"), QStringLiteral("Account"))
{
    resize(457, 177);
    m_description = new Tessary(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->letMaxLength(50);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("lstCategories"));
    fillCategoryChoices(m_category, tree);
    addRow(QStringLiteral("Description:"), m_description);
    addRow(QStringLiteral("Category:"), m_category);
    connect(addButton(QStringLiteral("SAVE"), Default), &QPushButton::clicked, this, &AccountDetail::save);
    connect(addButton(QStringLiteral("CANCEL"), Cancel), &QPushButton::clicked, this, &QWidget::close);

    if (adding()) {
        m_category->setEnabled(false);     // the account goes into the selected category
    } else {
        m_accountKey = account.key;
        m_description->letText(account.description);
    }
    // Needs the list filled above. MatchFixedString ignores case here, and a category that is not
    // found gives -1, which leaves nothing chosen; save then passes an empty key and path.
    m_category->setCurrentIndex(m_category->findData(account.minorCategory.trimmed(), Qt::UserRole, Qt::MatchFixedString));
}

void AccountDetail::save()
{
    const bool chosen = m_category->currentIndex() >= 0;
    const QString key = chosen ? m_category->currentData().toString() : QString();
    const QString path = chosen ? m_category->currentText() : QString();
    // When adding, m_accountKey is still its initial 0. A result of 0 keeps the window open with
    // the entries as typed, and saved is not emitted.
    if (saveAccount(TavrelGlobal::ledgerDb(), adding(), m_accountKey, m_description->Text(), key, path) == 0) return;
    emit saved();
    close();
}
