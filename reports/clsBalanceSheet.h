#pragma once
// The balance sheet: for one company (consolidated or one department) and one month of the
// current or prior calendar year, the assets, liabilities and equity balances from 1 January
// to the month's end under their sub-category titles with subtotals and section totals; the
// period's net income is added to the chosen profit/loss account, so total assets stand
// beside liabilities plus equity.
#include "reports/ReportRun.h"
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

class clsReport;

class clsBalanceSheet : public FinancialReport {
public:
    QString PLAccountName;        // as the account list shows it (filled to 50)
    QString CompanyName;
    qint16 rptYear = -1;          // a flag: -1 the current calendar year, 0 the prior one
    qint16 rptMonth = 0;          // 1..12
    qint32 PLAccount = -1;        // an equity account, -1 none
    qint32 Department = 0;
    bool Consolidated = false;
    qint32 Company = 0;

    void BalanceSheet(bool batch);
    void print_report(clsReport& report) override;

    QDate firstDay() const;
    QDate lastDay() const;

    // The batch list record, elements 0 ("BS") to 8.
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    void setDates(qint16 batchMonth);

    using Dialog = std::function<void(clsBalanceSheet& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

protected:
    void onRelease() override;
};
