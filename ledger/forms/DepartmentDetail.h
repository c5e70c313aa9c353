#pragma once
// "Department": adds a department to the company in gCompanyRs (gAddMode) or edits the one in
// gDepartmentRs.
#include <QWidget>

class CompanyDepartment;
class Tessary;

class DepartmentDetail : public QWidget {
    Q_OBJECT
public:
    explicit DepartmentDetail(CompanyDepartment* owner);
    Tessary* field(const QString& tag) const;

private:
    Tessary* addField(const QString& tag, int maxLength, int style);
    void save();

    CompanyDepartment* m_owner;
    bool m_addMode;
};
