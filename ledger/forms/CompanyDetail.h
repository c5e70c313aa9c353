#pragma once
// "Company": adds a company (gAddMode) or edits the one in gCompanyRs; its number is fixed once saved.
#include <QWidget>

class CompanyDepartment;
class Tessary;

class CompanyDetail : public QWidget {
    Q_OBJECT
public:
    explicit CompanyDetail(CompanyDepartment* owner);
    Tessary* field(const QString& tag) const;

private:
    Tessary* addField(const QString& tag, int maxLength, int style);
    void save();

    CompanyDepartment* m_owner;
    bool m_addMode;
};
