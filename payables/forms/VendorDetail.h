#pragma once
// "Vendor Detail": adds a vendor (the database numbers it) or edits the one in gVendorDetailRs.
// The window is not modal, so it keeps the record it was opened on: the list may open another
// detail window meanwhile.
#include "core/forms/DetailWindow.h"
#include "platform/Db.h"

class MultiColumnCombo;
class Tessary;

class VendorDetail : public DetailWindow {
    Q_OBJECT
public:
    VendorDetail(QWidget* owner, Mode mode);
    Tessary* field(const QString& tag) const;
    MultiColumnCombo* lstJournals;

private:
    void save();
    db::Recordset m_record;
};
