#pragma once
// "General Ledger Report": the option dialog of clsLedger. DISPLAY checks the company, the
// single department and the single account in that order, writes the choices into the report
// object (clas) and closes; CANCEL marks the object cancelled and stops the report loop.
#include <QDialog>
#include <array>

class clsLedger;
class MultiColumnCombo;
class QCheckBox;
class QDateEdit;
class QPushButton;

class frmLedger : public QDialog {
    Q_OBJECT
public:
    explicit frmLedger(QWidget* parent = nullptr);
    static void install();

    clsLedger* clas = nullptr;

    void Form_Load();
    void lstCompanies_Click();
    void chkDepartment_Click();
    void chkAccount_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL

    MultiColumnCombo* lstCompanies;
    QCheckBox* chkConsolidate;
    QCheckBox* chkDepartment;
    MultiColumnCombo* lstDepartments;
    QCheckBox* chkAccount;
    QCheckBox* chkBalance;
    MultiColumnCombo* lstAccounts;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    std::array<QPushButton*, 2> Cmd{};

    void reject() override;        // Esc and the close box are CANCEL

protected:
    void done(int result) override;
};
