#pragma once
// "Payroll Report": the option dialog of clsPayrollReport. Two account lists for each payroll
// column choose the accounts that feed it (kept in PRaccounts); the dates and the year-to-date
// choice go into the report object.
#include <QDialog>
#include <array>

class clsPayrollReport;
class MultiColumnCombo;
class QCheckBox;
class QDateEdit;
class QPushButton;

class frmPayrollReport : public QDialog {
    Q_OBJECT
public:
    explicit frmPayrollReport(QWidget* parent = nullptr);
    static void install();

    clsPayrollReport* clas = nullptr;

    void Form_Load();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL
    void reject() override;

    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QCheckBox* chkYTD;
    std::array<MultiColumnCombo*, 18> lstAccounts{};
    std::array<QPushButton*, 2> Cmd{};

protected:
    void done(int result) override;
};
