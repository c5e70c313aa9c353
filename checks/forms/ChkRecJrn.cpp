/*
 * Asks for the journal of one adjustment and hands it back together with the "use for all" tick.
 * The caller passes in the text that describes the transaction, runs the dialog and then reads
 * choice(), which takes the widgets as they stand at that moment.
 */
#include "checks/forms/ChkRecJrn.h"
#include "core/ListLoaders.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ChkRecJrn::ChkRecJrn(QWidget* parent, const QString& info) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChkRecJrn"));
    setWindowTitle(QStringLiteral("Check Reconciliation Journal Entry"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter the journal name for the following transaction:"), this));
    lblInfo = new QLabel(info, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(lblInfo);
    layout->addWidget(new QLabel(QStringLiteral("Journal Name:"), this));
    lstJournals = new QComboBox(this);
    lstJournals->setObjectName(QStringLiteral("lstJournals"));
    // The blank row goes in first because a combo box selects its first item, so no journal is
    // preselected.
    lstJournals->addItem(QString());
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::journalRows(false)) lstJournals->addItem(r.text);
    layout->addWidget(lstJournals);
    chkBox = new QCheckBox(QStringLiteral("Use this journal for all subsequent transactions"), this);
    chkBox->setObjectName(QStringLiteral("chkBox"));
    layout->addWidget(chkBox);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

BankRec::JournalChoice ChkRecJrn::choice() const
{
    const QString chosen = lstJournals->currentText();
    // The blank row comes back as one space, so the journal name in the result is never an empty
    // string.
    return {chosen.isEmpty() ? QStringLiteral(" ") : chosen, chkBox->isChecked()};
}
