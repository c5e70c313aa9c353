#pragma once
// The check register: the payables checks of one company (one department or all), within a
// range of check numbers and dates, one line per distribution row with a check total for checks
// of several rows, a mark for checks not yet reconciled and a report total. In the preview the
// first line of each check carries the check key, by which a double-click opens the check.
#include "core/ReportObject.h"
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

class clsReport;

class clsCheckRegister : public ReportObject {
public:
    qint32 Company = 0;
    qint32 Department = 0;        // 0 prints every department of the company
    qint32 StartCheck = 0;
    qint32 EndCheck = 999999;
    QDate StartDate;
    QDate EndDate;
    QString CompanyName;
    QString DepartmentName;

    // Entry method: batch prints at once to the printer; otherwise the option dialog, then the preview.
    void CheckRegister(bool batch);
    void print_report(clsReport& report) override;

    // The batch list record of code "CR".
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    void setDates(const QDate& start, const QDate& end);

    // The option dialog, shown modally; the windows install frmCheckRegister here.
    using Dialog = std::function<void(clsCheckRegister& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

    // "000123(*001/0002*)": the text that names one posted check.
    static QString checkKey(qint64 check, qint64 company, qint64 department);

protected:
    void onRelease() override;
};
