#pragma once
// "Budget Display": every account with a budget for one company and department, its yearly
// budget, actual and difference; a double-click shows the account's twelve months.
#include <QWidget>

class MultiColumnCombo;
class QLabel;
class QPushButton;
class QStackedLayout;
class SpreadGrid;

class BudgetDisp : public QWidget {
    Q_OBJECT
public:
    explicit BudgetDisp(QWidget* parent = nullptr);
    void lstCompanies_Click();
    void lstDepartments_Click();
    void grdOverview_DblClick(int row);
    void Cmd_Click();

    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
    SpreadGrid* grdOverview;
    SpreadGrid* grdBudgets;
    QLabel* Label2;
    QPushButton* Cmd;

private:
    void showOverview();
    QStackedLayout* m_grids = nullptr;
    qint32 m_company = -1;
    qint32 m_department = -1;
    qint64 m_account = -1;
};
