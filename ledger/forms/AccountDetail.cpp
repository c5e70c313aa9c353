#include "ledger/forms/AccountDetail.h"
#include "core/TavrelGlobal.h"
#include "ledger/ChartOfAccounts.h"
#include "ledger/LedgerGlobals.h"
#include "ledger/forms/Categories.h"
#include "ledger/forms/CategoryDetail.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

using namespace ChartOfAccounts;

AccountDetail::AccountDetail(Categories* owner)
    : QWidget(nullptr, Qt::Window), m_owner(owner), m_addMode(TavrelGlobal::gAddMode)
{
    setObjectName(QStringLiteral("AccountDetail"));
    setWindowTitle(QStringLiteral("Account"));
    resize(457, 177);
    m_description = new Tessary(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->letMaxLength(50);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("lstCategories"));
    fillCategoryChoices(m_category, owner);

    auto* save = new QPushButton(QStringLiteral("SAVE"), this);
    save->setObjectName(QStringLiteral("Cmd_0"));
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Cmd_1"));
    connect(save, &QPushButton::clicked, this, &AccountDetail::save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Description:"), m_description);
    form->addRow(QStringLiteral("Category:"), m_category);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    form->addRow(buttons);

    QString preselect = owner->selectedCategoryKey();
    if (m_addMode) {
        m_category->setEnabled(false);     // the account goes into the selected category
    } else {
        const db::Recordset& account = TavrelGlobal::gAccountRs;
        m_accountKey = account.integer(QStringLiteral("Key"));
        m_formerCategory = account.text(QStringLiteral("MinorCategory")).trimmed();
        m_description->letText(account.text(QStringLiteral("Description")));
        if (!TavrelGlobal::gCategoryRs.eof()) preselect = TavrelGlobal::gCategoryRs.text(QStringLiteral("Key")).trimmed();
    }
    m_category->setCurrentIndex(m_category->findData(preselect, Qt::UserRole, Qt::MatchFixedString));
}

void AccountDetail::save()
{
    const bool chosen = m_category->currentIndex() >= 0;
    const QString key = chosen ? m_category->currentData().toString() : QString();
    const QString path = chosen ? m_category->currentText() : QString();
    if (saveAccount(*TavrelGlobal::gLedgerDb, m_addMode, m_accountKey, m_description->Text(), key, path) == 0) return;
    m_owner->get_Accounts(m_addMode ? key : m_formerCategory);
    close();
}
