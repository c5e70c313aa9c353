#pragma once
// "PRINTING A/P CHECKS": the company, department, check number and date being printed.
#include "checks/CheckRun.h"
#include <QWidget>

class Tessary;

class LaserMsg : public QWidget {
    Q_OBJECT
public:
    explicit LaserMsg(QWidget* parent = nullptr);
    void show(const CheckRun::Account& account);

private:
    Tessary* Company;
    Tessary* Department;
    Tessary* CheckNumber;
    Tessary* CheckDate;
};
