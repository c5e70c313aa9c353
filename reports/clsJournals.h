#pragma once
// The journal report: the posted transactions of one journal for one company over a date
// range, optionally of one department, in the columns of a saved journal layout; amount
// columns may be limited to credits or debits and any column to an account range; totals per
// department (not consolidated) or at the end.
#include "core/ReportObject.h"
#include "reports/ReportRun.h"
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

class clsReport;

class clsJournals : public FinancialReport {
public:
    QString JournalName;
    QString ReportName;           // the typed title; also the title of the report's messages
    QDate StartDate, EndDate;     // both days included
    QString Company;              // the company number as text
    QString CompanyName;
    QString Department = QStringLiteral("-1");   // "-1" every department
    QString DepartmentName;
    bool PrintTotals = false;
    bool Consolidate = false;
    bool SourceSearch = false;
    QString layout;

    // Entry method: batch prints at once to the printer; otherwise the option dialog, then the preview.
    void Journals(bool batch);
    void print_report(clsReport& report) override;

    // The batch list record, elements 0 ("JR") to 12.
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    void setDates(const QDate& batchStart, const QDate& batchEnd);

    using Dialog = std::function<void(clsJournals& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

protected:
    void onRelease() override;
};
