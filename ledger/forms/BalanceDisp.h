#pragma once
// The three balance windows: "Account Balances" (one account of a company and department,
// month by month, this year and last), "Display Account Balances" (one account per department
// of a company for a month and year) and "Balances By Account" (every company and department,
// year to date, one column per year).
#include "ledger/forms/BalanceWindow.h"

class QComboBox;

class BalanceDisp : public BalanceWindow {
    Q_OBJECT
public:
    explicit BalanceDisp(QWidget* parent = nullptr);
    void Form_Load();
    void lstCompanies_Click();
    void lstDepartments_Click();
    void showBalances() override;

    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
};

class CmpBalanceDisp : public BalanceWindow {
    Q_OBJECT
public:
    explicit CmpBalanceDisp(QWidget* parent = nullptr);
    void Form_Load();
    void lstCompanies_Click();
    void showBalances() override;

    MultiColumnCombo* lstCompanies;
    QComboBox* lstMonths;
    QComboBox* lstYears;
};

class BalanceByAcct : public BalanceWindow {
    Q_OBJECT
public:
    explicit BalanceByAcct(QWidget* parent = nullptr);
    void Form_Load();
    void showBalances() override;
    // PRINT: the balances as the grid shows them, into a preview that prints on any device.
    void printGrid();

    QComboBox* lstMonths;
    QPushButton* cmdPrint;

private:
    void setColumns(const QList<int>& years);
};
