#pragma once
// The 1099 report: for a date range, the checks paid to vendors with their totals per vendor,
// department and company, each vendor's federal tax id and, on request, its address. All
// vendors with a check in the range, or only the chosen ones.
#include "core/ReportObject.h"
#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <functional>

class clsReport;

class clsF1099 : public ReportObject {
public:
    QDate StartDate, EndDate;     // check dates, both ends included
    qint16 Order = 0;             // 0 vendor order, 1 company order
    bool Detail = false;          // one line per check
    bool Address = false;         // the vendor's street and city lines in its total
    // The chosen vendors: the vendor's list text, a tab and the vendor number; empty for all.
    QStringList Vendors;

    void F1099(bool batch);
    void print_report(clsReport& report) override;

    // Not part of batch lists.
    void Serialize(QVariantList&) const {}
    void Unserialize(const QVariantList&) {}
    void setDates() {}

    using Dialog = std::function<void(clsF1099& clas)>;
    static void setDialog(Dialog dialog);

    // The vendor numbers of the chosen entries; an entry whose number is not a number adds none.
    QList<qint64> vendorNumbers() const;

protected:
    void onRelease() override;
};
