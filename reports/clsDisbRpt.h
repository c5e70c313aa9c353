#pragma once
// The disbursement report: a monthly statement for one department of one company listing the
// month's expense payments of chosen journals account by account with month and year-to-date
// totals, closed by a balance line for a balance account (old balance plus collections less
// disbursements). Afterwards it offers, once per object, to store the new balance as the
// balance account's balance for the report month.
#include "core/ReportObject.h"
#include "reports/ReportRun.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Currency.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class clsReport;

namespace TavrelGlobal {
// The journal names of the dialog's last DISPLAY (until the program ends); before any DISPLAY
// a report takes the names of the settings file.
extern std::optional<QStringList> gDisbJournals;
}

class clsDisbRpt : public FinancialReport {
public:
    qint32 Company = 0;
    QString CompanyName;
    qint32 Department = 0;
    QString DepartmentName;
    qint16 rptMonth = 0;              // 1..12
    qint16 rptYear = 0;               // prior-year flag: 0 the current calendar year, 1 the previous one
    qint32 BalanceAccount = 0;        // account keys, 0 for none
    qint32 CollectionAccount1 = 0;
    qint32 CollectionAccount2 = 0;

    void DisbRpt(bool batch);
    void print_report(clsReport& report) override;

    // The batch list record, elements 0 ("DR") to 9.
    void Serialize(QVariantList& record) const;
    void Unserialize(const QVariantList& record);
    // The batch month, and the prior-year flag from the batch year (a year before today's).
    void setDates(qint16 batchMonth, qint16 batchYear);

    using Dialog = std::function<void(clsDisbRpt& clas)>;
    static void setDialog(Dialog dialog);
    static const Dialog& dialog();

    int reportYear() const;
    QDate firstDay() const;
    QDate lastDay() const;
    bool posted() const { return m_posted; }

    // The Balances column of a date for this company by the ledger's month-column rule;
    // nullopt for a date before the prior fiscal year, which no column holds.
    std::optional<TavrelGlobal::BalanceMonth> balanceColumnOf(const QDate& date) const;
    // The posting question: asked until the answer is an amount or empty (nothing posted).
    void offerPosting(Currency newBalance);

private:
    bool m_posted = false;
};
