#pragma once
// "Trial Balance": the option dialog of clsTrialBalance. DISPLAY writes the choices into the
// report object (clas) and closes; CANCEL marks the object cancelled and stops the report loop.
#include <QDialog>
#include <array>

class clsTrialBalance;
class MultiColumnCombo;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class frmTrialBalance : public QDialog {
    Q_OBJECT
public:
    explicit frmTrialBalance(QWidget* parent = nullptr);

    // Makes clsTrialBalance show this dialog modally.
    static void install();

    clsTrialBalance* clas = nullptr;

    // Fills the lists and shows the saved settings, or the object's own values for a batch job.
    void Form_Load();
    void lstCompanies_Click();
    void chkConsolidated_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL

    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
    QCheckBox* chkConsolidated;
    QCheckBox* chkZero;
    QCheckBox* chkXWorkArea;
    QComboBox* lstMonth;
    std::array<QRadioButton*, 2> optYear{};
    std::array<QPushButton*, 2> Cmd{};

protected:
    void done(int result) override;
    void reject() override;
};
