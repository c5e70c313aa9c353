#pragma once
// The trial balance: for one company and one month of the current or prior calendar year, the
// balance of every account from 1 January to the month's end in a debit and a credit column,
// under the top-level categories of the chart, with a work area beside each line and totals.
// Consolidated, for one department, or one line per department of the company.
#include "reports/ReportRun.h"
#include "platform/Currency.h"
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

class clsReport;

class clsTrialBalance : public FinancialReport {
public:
    bool PriorYear = false;
    bool XWorkArea = false;
    bool ZeroBalances = false;
    bool Consolidated = false;
    qint16 rptYear = 0;           // shown by the dialog, carried in batch lists; the period ignores it
    qint16 rptMonth = 0;          // 1..12
    QString DepartmentName;
    qint32 Department = 0;        // -1 none chosen, > 0 one department
    QString CompanyName;          // as the company list shows it (filled to 50)
    qint32 Company = 0;

    // Entry method: batch prints at once to the printer; otherwise the option dialog, then the preview.
    void TrialBalance(bool batch);
    void print_report(clsReport& report) override;

    // The batch list record, elements 0 ("TB") to 9; the record grows to hold them.
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    void setDates(qint16 batchMonth, qint16 batchYear);

    // The option dialog, shown modally; the windows install frmTrialBalance here.
    using Dialog = std::function<void(clsTrialBalance& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

    // The period of a run: 1 January of the report year to the last day of rptMonth.
    QDate firstDay() const;
    QDate lastDay() const;

protected:
    void onRelease() override;

private:
    friend struct TrialBalanceRun;
};
