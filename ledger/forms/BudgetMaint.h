#pragma once
// "Change Budgets": a list of companies and departments, from which stored budgets are raised
// by a percentage, and a budget grid for one company and department laid out like the chart
// of accounts, in which monthly budgets are typed, copied or spread from January, and saved.
#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class SpreadGrid;
class Tessary;

class BudgetMaint : public QWidget {
    Q_OBJECT
public:
    // Budget grid columns: heading, account, January..December (3..14), account key.
    enum Column { HeadingCol = 1, AccountCol = 2, JanuaryCol = 3, DecemberCol = 14, KeyCol = 15 };
    // List columns.
    enum ListColumn { CompanyCol = 1, DepartmentCol = 2, CompanyNumberCol = 3, DepartmentNumberCol = 4 };

    explicit BudgetMaint(QWidget* parent = nullptr);
    ~BudgetMaint() override;

    void Form_Load();
    void editSelected(int row);          // double-click or EDIT BUDGETS
    void Cmd1_Click(int index);          // 0 selected department, 1 all departments
    void Cmd2_Click(int index);          // 0 EDIT / SAVE, 1 EXIT / BACK
    void Cmd3_Click(int index);          // 0 copy January, 1 divide January by 12
    // Moves a locked current cell to the first unlocked cell down the column, then the next columns.
    void moveOffLocked(int row, int col);
    bool editing() const;

    SpreadGrid* grdCompDept;
    SpreadGrid* grdBudgets;
    QLabel* Label2;
    QGroupBox* Frame1;
    Tessary* txtIncrease;
    std::array<QPushButton*, 2> Cmd1{};
    std::array<QPushButton*, 2> Cmd2{};
    std::array<QPushButton*, 2> Cmd3{};

private:
    void fillBudgetGrid();
    bool saveGrid();
    void showList();
    qint32 m_company = -1;
    qint32 m_department = -1;
    int m_listRow = 0;
};
