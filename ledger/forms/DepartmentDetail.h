#pragma once
// "Department": adds a department to a company or edits one.
#include "core/forms/DetailWindow.h"
#include "ledger/CompaniesDepartments.h"

class Tessary;

class DepartmentDetail : public DetailWindow {
    Q_OBJECT
public:
    // record: the department's row when editing, the table when adding; company: the company
    // selected in the list, whose number a new department takes.
    DepartmentDetail(QWidget* owner, Mode mode, db::Recordset record, const CompaniesDepartments::ListLine& company);
    Tessary* field(const QString& tag) const;

private:
    void save();

    db::Recordset m_record;
};
