#pragma once
// The operating statement: the income and expense accounts of a saved definition with their
// amounts for a month, the fiscal quarter to date or the fiscal year to date, optionally each
// line's share of its section, a column from 1 January and the same period of the prior year
// with the difference; then the section totals and the profit or loss.
#include "reports/ReportRun.h"
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

class clsReport;

class clsOperatingStatement : public FinancialReport {
public:
    QString StmtName;             // as typed in the dialog; the report's first line
    QString DepartmentName;
    QString ReportName;           // "OpStmt:" and the trimmed statement name
    bool ShowZero = false;
    bool ShowYTD = false;
    bool ShowPercentage = false;
    bool ShowPriorYear = false;
    qint16 CurrentQtdYtd = 0;     // 0 the month, 1 fiscal quarter to date, 2 fiscal year to date
    qint16 DetailSummaryTotals = 0;
    QString CompanyName;
    qint16 rptYear = 0;           // the year the company's current fiscal year starts in, or the one before
    qint16 rptMonth = 0;          // 1..12
    qint32 Department = -1;       // -1 (or 0) every department
    bool Consolidated = false;
    qint32 Company = 0;

    void OperatingStatement(bool batch);
    void print_report(clsReport& report) override;

    // The batch list record, elements 0 ("OS") to 14.
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    void setDates(qint16 batchMonth, qint16 batchYear);

    struct Periods {
        bool valid = false;       // false: rptYear is neither the current nor the prior fiscal year
        QDate first, last;        // the period reported
        QDate priorFirst, priorLast;
        QDate fromJanuary;        // first day of the column from 1 January (to last)
    };
    Periods periods() const;

    using Dialog = std::function<void(clsOperatingStatement& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

protected:
    void onRelease() override;
};
