#pragma once
// "A/P CHECKS - ENTER CHECK NUNBER": the starting check number and check date of one company
// and department, asked before its first check.
#include "checks/CheckRun.h"
#include <QDialog>

class DatePicker;
class Tessary;

class LaserChk : public QDialog {
    Q_OBJECT
public:
    explicit LaserChk(QWidget* parent = nullptr);
    // Shows the dialog modally for the account and takes back what the user continued with.
    void ask(CheckRun::Account& account);

private:
    void onContinue();

    Tessary* Company;
    Tessary* Department;
    Tessary* CheckNumber;
    DatePicker* CheckDate;
};
