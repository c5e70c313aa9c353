#pragma once
// The printed form of "Balances By Account": the account's year-to-date sums for every company
// and department, one column per year, as the window shows them. It runs once into a new
// preview, from which it prints on any of the program's devices.
#include "core/ReportObject.h"
#include <QString>
#include <memory>

class clsReport;

class BalanceByAccountList : public ReportObject {
public:
    static constexpr int AmountWidth = 16;

    // accountText is the account as the window's list shows it; month 1..12.
    static std::shared_ptr<BalanceByAccountList> create(qint32 account, const QString& accountText, int month);

    void print_report(clsReport& report) override;

private:
    qint32 m_account = 0;
    QString m_accountText;
    int m_month = 1;
};
