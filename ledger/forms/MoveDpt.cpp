/*
 * Lets the user pick a company for one department and passes the pair to moveDepartment. The
 * constructor keeps only the department's number and fills the list; save() reads the selected
 * row, makes the call and closes the dialog by its result: accepted when moved, rejected when not.
 * With no row selected the dialog stays open.
 */
#include "ledger/forms/MoveDpt.h"
#include "core/LedgerDb.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "ledger/forms/CompanyDepartment.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CompaniesDepartments;

MoveDpt::MoveDpt(const ListLine& department, QWidget* parent) : QDialog(parent), m_department(department.number)
{
    setObjectName(QStringLiteral("MoveDpt"));
    setWindowTitle(QStringLiteral("Move Department to Another Company"));
    resize(474, 256);
    if (QWidget* main = parent ? parent->window() : nullptr) move(main->geometry().topLeft());
    auto* label = new QLabel(QString::number(m_department) + QLatin1Char(':') + department.name, this);
    label->setObjectName(QStringLiteral("lblDepartment"));
    m_companies = new QListWidget(this);
    m_companies->setObjectName(QStringLiteral("lstCompanies"));
    // The call is given the dialog rather than the list, so the list and its object name are set
    // up first; sorting follows once the rows are in.
    TavrelGlobal::GetCompanies(this);
    m_companies->sortItems();
    auto* save = new QPushButton(QStringLiteral("SAVE"), this);
    save->setObjectName(QStringLiteral("Command1_0"));
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Command1_1"));
    connect(save, &QPushButton::clicked, this, &MoveDpt::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_companies);
    layout->addLayout(buttons);
}

void MoveDpt::save()
{
    // The list highlights its first row when it takes the focus; only a chosen row counts.
    const QList<QListWidgetItem*> selected = m_companies->selectedItems();
    const QListWidgetItem* chosen = selected.isEmpty() ? nullptr : selected.first();
    // The optional keeps "no row chosen" apart from a company whose number is 0.
    const std::optional<qint32> company = chosen ? std::optional<qint32>(chosen->data(CompanyDepartment::NumberRole).toInt())
                                                 : std::nullopt;
    // The call is made even without a choice, with an empty optional; its result is then ignored.
    const bool moved = moveDepartment(TavrelGlobal::ledgerDb(), m_department, company);
    if (!company) return;       // the dialog stays open for a choice
    moved ? accept() : reject();
}
