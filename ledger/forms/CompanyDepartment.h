#pragma once
// "Companies and Departments": the companies, the departments of the selected company and the
// buttons that add, edit, move and remove them.
#include "core/forms/DetailWindow.h"
#include <QPointer>
#include <QWidget>
#include <optional>

class QListWidget;

class CompanyDepartment : public QWidget {
    Q_OBJECT
public:
    // Where the shared list loaders keep each line's record number.
    static constexpr int NumberRole = Qt::UserRole;

    explicit CompanyDepartment(QWidget* parent = nullptr);

    void fillCompanies();
    void fillDepartments(qint32 company);
    std::optional<qint32> selectedCompany() const;
    std::optional<qint32> selectedDepartment() const;
    DetailWindow* detailWindow() const { return m_detail; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onCommand(int index);
    void addCompany();
    void editCompany();
    void removeCompany();
    void addDepartment();
    void editDepartment();
    void moveDepartment();
    void removeDepartment();
    void openDepartment(DetailWindow::Mode mode, qint32 company, std::optional<qint32> department, const QString& failure);
    void showDetail(DetailWindow* detail);

    QListWidget* m_companies;
    QListWidget* m_departments;
    QPointer<DetailWindow> m_detail;
};
