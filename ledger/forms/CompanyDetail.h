#pragma once
// "Company": adds a company or edits one; its number is fixed once saved.
#include "core/forms/DetailWindow.h"
#include "platform/Db.h"

class Tessary;

class CompanyDetail : public DetailWindow {
    Q_OBJECT
public:
    // record: the company's row when editing, the table when adding.
    CompanyDetail(QWidget* owner, Mode mode, db::Recordset record);
    Tessary* field(const QString& tag) const;

private:
    void save();

    db::Recordset m_record;
};
