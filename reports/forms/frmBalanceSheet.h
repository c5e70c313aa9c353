#pragma once
// "Balance Sheet": the option dialog of clsBalanceSheet. DISPLAY checks the company, the
// department (only for a report that is not consolidated) and asks about a missing
// profit/loss account; CANCEL, Esc and the close box cancel the report.
#include <QDialog>
#include <array>

class clsBalanceSheet;
class MultiColumnCombo;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class frmBalanceSheet : public QDialog {
    Q_OBJECT
public:
    explicit frmBalanceSheet(QWidget* parent = nullptr);
    static void install();

    clsBalanceSheet* clas = nullptr;

    void Form_Load();
    void lstCompanies_Click();
    void chkConsolidated_Click();
    void chkAccount_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL
    void reject() override;

    MultiColumnCombo* lstCompanies;
    QCheckBox* chkConsolidated;
    MultiColumnCombo* lstDepartments;
    MultiColumnCombo* lstAccounts;
    QCheckBox* chkAccount;
    QComboBox* lstMonth;
    std::array<QRadioButton*, 2> optYear{};
    std::array<QPushButton*, 2> Cmd{};

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
};
