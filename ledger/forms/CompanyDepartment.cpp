/*
 * Runs two linked lists and opens the windows that change them. Making a company current fills the
 * department list; the buttons and double-clicks go through onCommand by number to one method per
 * command. Adding and editing fetch the record first, hand it to a detail window and refill a list
 * when that window reports a save; moving and removing refill after the call returns. Items are
 * identified by the number stored under NumberRole, not by their position.
 */
#include "ledger/forms/CompanyDepartment.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "ledger/CompaniesDepartments.h"
#include "ledger/forms/CompanyDetail.h"
#include "ledger/forms/DepartmentDetail.h"
#include "ledger/forms/MoveDpt.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace CompaniesDepartments;
using TavrelGlobal::ledgerDb;

namespace {

void say(const QString& text, int flags = Msg::OKOnly)
{
    LogError::ErrMsgBox(text, flags, ListTitle);
}

// No current item gives nullopt rather than 0, so callers can tell a missing choice from a number.
std::optional<qint32> numberOf(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    if (!item) return std::nullopt;
    return qint32(item->data(CompanyDepartment::NumberRole).toInt());
}

}  // namespace

CompanyDepartment::CompanyDepartment(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CompanyDepartment"));
    setWindowTitle(QStringLiteral("Companies and Departments"));
    resize(551, 303);
    m_companies = new QListWidget(this);
    m_companies->setObjectName(QStringLiteral("lstCompanies"));
    m_departments = new QListWidget(this);
    m_departments->setObjectName(QStringLiteral("lstDepartments"));

    // The index ties three places together: captions[i], place[i] (row, column) and case i in
    // onCommand. So 5 is EXIT at row 3, column 0, and a new order here needs the same change in
    // place and in onCommand.
    const char* captions[] = {"Add New Company", "Remove Company", "Add Department", "Move Department",
                              "Remove Department", "EXIT", "Edit Department", "Edit Company"};
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Companies"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Departments"), this), 0, 1);
    grid->addWidget(m_companies, 1, 0);
    grid->addWidget(m_departments, 1, 1);
    auto* buttons = new QGridLayout;
    const int place[8][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 1}, {3, 1}, {3, 0}, {1, 1}, {2, 0}};
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), this);
        button->setObjectName(QStringLiteral("cmdCompanyDepartment_%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { onCommand(i); });
        buttons->addWidget(button, place[i][0], place[i][1]);
    }
    grid->addLayout(buttons, 2, 0, 1, 2);

    // item is null when the list loses its current line, as when it is emptied; the departments
    // then go too.
    connect(m_companies, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) fillDepartments(item->data(NumberRole).toInt());
        else m_departments->clear();
    });
    connect(m_companies, &QListWidget::itemDoubleClicked, this, [this] { onCommand(7); });
    connect(m_departments, &QListWidget::itemDoubleClicked, this, [this] { onCommand(6); });

    m_departments->clear();
    fillCompanies();
}

// Refills the company list and restores the choice by number, since an added or removed company
// shifts the rows. A company that is gone matches no line, and no row is chosen here. A change of
// current row runs the handler connected in the constructor, which fills the departments.
void CompanyDepartment::fillCompanies()
{
    const std::optional<qint32> selected = selectedCompany();
    m_departments->clear();
    TavrelGlobal::GetCompanies(this);
    m_companies->sortItems();           // a sorted list: by its text, so by number
    for (int i = 0; selected && i < m_companies->count(); ++i)
        if (m_companies->item(i)->data(NumberRole).toInt() == *selected) m_companies->setCurrentRow(i);
}

void CompanyDepartment::fillDepartments(qint32 company)
{
    m_departments->clear();
    try {
        for (const ListLine& line : departmentLines(ledgerDb(), company)) {
            auto* item = new QListWidgetItem(line.text(), m_departments);
            item->setData(NumberRole, line.number);
        }
    } catch (const AppError& e) {
        // No current record is taken as a company without departments: the list stays empty and
        // nothing is reported.
        if (e.number() != JetError::NoCurrentRecord)
            LogError::ReportError(e, QStringLiteral("Error while reading Department table: "), Msg::Critical, ListTitle);
    }
}

std::optional<qint32> CompanyDepartment::selectedCompany() const { return numberOf(m_companies); }
std::optional<qint32> CompanyDepartment::selectedDepartment() const { return numberOf(m_departments); }

void CompanyDepartment::closeEvent(QCloseEvent* event)
{
    // A QPointer turns null once its window is destroyed, so the test also covers a detail window
    // that is gone.
    if (m_detail) m_detail->close();
    event->accept();
}

void CompanyDepartment::showDetail(DetailWindow* detail)
{
    m_detail = detail;
    detail->open(window()->geometry().topLeft());
}

// The numbers are the button indices from the constructor; double-clicks send 6 and 7 as if the
// button were pressed.
void CompanyDepartment::onCommand(int index)
{
    switch (index) {
    case 0: addCompany(); break;
    case 1: removeCompany(); break;
    case 2: addDepartment(); break;
    case 3: moveDepartment(); break;
    case 4: removeDepartment(); break;
    case 5: close(); break;
    case 6: editDepartment(); break;
    case 7: editCompany(); break;
    default: break;
    }
}

void CompanyDepartment::addCompany()
{
    // Opened before the window is created, so a failure is reported and no empty window appears.
    // nullopt asks for the table, not for one company's row.
    db::Recordset record;
    try {
        record = companyRecord(ledgerDb(), std::nullopt);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while reading Company table: "), Msg::Critical, ListTitle);
        return;
    }
    auto* detail = new CompanyDetail(this, DetailWindow::Mode::Add, std::move(record));
    // Shown at once, so a new company does not look unsaved.
    connect(detail, &DetailWindow::saved, this, &CompanyDepartment::fillCompanies);
    showDetail(detail);
}

void CompanyDepartment::editCompany()
{
    const std::optional<qint32> company = selectedCompany();
    if (!company) {
        say(QStringLiteral("You must select an Company to edit."));
        return;
    }
    db::Recordset record;
    try {
        record = companyRecord(ledgerDb(), *company);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while reading Company table: "), Msg::Critical, ListTitle);
        return;
    }
    auto* detail = new CompanyDetail(this, DetailWindow::Mode::Edit, std::move(record));
    connect(detail, &DetailWindow::saved, this, &CompanyDepartment::fillCompanies);
    showDetail(detail);
}

void CompanyDepartment::removeCompany()
{
    // The namespace is spelled out because the method of the same name hides the function. A
    // missing choice is passed on as nullopt, and the list is refilled just when the call returns
    // true.
    if (CompaniesDepartments::removeCompany(ledgerDb(), selectedCompany())) fillCompanies();
}

void CompanyDepartment::addDepartment()
{
    const std::optional<qint32> company = selectedCompany();
    if (!company) {
        say(QStringLiteral("You must select an Company to which to add a Department."));
        return;
    }
    openDepartment(DetailWindow::Mode::Add, *company, std::nullopt, QStringLiteral("Error locating Company: "));
}

void CompanyDepartment::editDepartment()
{
    const std::optional<qint32> department = selectedDepartment();
    if (!department) {
        say(QStringLiteral("You must select a Department to edit."));
        return;
    }
    openDepartment(DetailWindow::Mode::Edit, selectedCompany().value_or(0), department,
                   QStringLiteral("Error while reading Department table: "));
}

// Shared by adding (department is nullopt) and editing. The company is looked up first because the
// detail window shows its name and, for a new department, takes its number. The two try blocks
// differ in their message: the first uses the caller's failure text, the second names the
// Department table.
void CompanyDepartment::openDepartment(DetailWindow::Mode mode, qint32 company, std::optional<qint32> department,
                                       const QString& failure)
{
    std::optional<ListLine> owner;
    db::Recordset record;
    try {
        owner = findCompany(ledgerDb(), company);
        if (!owner) throw AppError::noCurrentRecord();
    } catch (const AppError& e) {
        LogError::ReportError(e, failure, Msg::Critical, ListTitle);
        return;
    }
    try {
        record = departmentRecord(ledgerDb(), department);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while reading Department table: "), Msg::Critical, ListTitle);
        return;
    }
    auto* detail = new DepartmentDetail(this, mode, std::move(record), *owner);
    // company is captured by value because this runs after the method has returned.
    connect(detail, &DetailWindow::saved, this, [this, company] { fillDepartments(company); });
    showDetail(detail);
}

void CompanyDepartment::moveDepartment()
{
    const std::optional<qint32> department = selectedDepartment();
    if (!department) {
        say(QStringLiteral("You must select a Department to move."));
        return;
    }
    try {
        const std::optional<ListLine> line = findDepartment(ledgerDb(), *department);
        if (!line) throw AppError::noCurrentRecord();
        MoveDpt dialog(*line, this);
        dialog.exec();
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, ListTitle);
    }
    // Runs after a cancelled move and after a reported error too; a moved department leaves the
    // list of its old company.
    if (const std::optional<qint32> company = selectedCompany()) fillDepartments(*company);
}

void CompanyDepartment::removeDepartment()
{
    if (CompaniesDepartments::removeDepartment(ledgerDb(), selectedDepartment()))
        if (const std::optional<qint32> company = selectedCompany()) fillDepartments(*company);
}
