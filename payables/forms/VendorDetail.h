#pragma once
// "Vendor Detail": adds a vendor (the database numbers it) or edits the one in gVendorDetailRs.
#include "core/forms/DetailWindow.h"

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
};
