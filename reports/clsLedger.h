#pragma once
// The general ledger report: for one company and a date range, every account of the chart (or
// one) with its opening balance, each posted transaction of the range, and the account's
// totals and net; consolidated, for one department, or once per department of the company.
// The all-accounts form ends each section with a page of totals per top category.
#include "reports/ReportRun.h"
#include "platform/Currency.h"
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

class clsReport;

class clsLedger : public FinancialReport {
public:
    QString DepartmentName;       // printed after "Dept: " for one department
    QString CompanyName;          // as the company list shows it (filled to 50)
    bool ZeroBalances = false;    // also accounts with no opening balance and no transaction
    QDate EndDate, StartDate;     // both days included
    qint32 Account = -1;          // -1 every account, else Accounts.Key
    qint32 Department = -1;       // -1 every department of the company, else one
    bool Consolidated = false;    // takes precedence over Department
    qint32 Company = 0;

    // Entry method: batch prints at once to the printer; otherwise the option dialog, then the preview.
    void Ledger(bool batch);
    void print_report(clsReport& report) override;

    // First day of the fiscal year that holds StartDate (the current one when StartDate is
    // on or after its start): opening balances count from there.
    QDate fiscalStart() const;

    // The batch list record, elements 0 ("GL") to 9.
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    void setDates(const QDate& batchStart, const QDate& batchEnd);

    using Dialog = std::function<void(clsLedger& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

protected:
    void onRelease() override;
};
