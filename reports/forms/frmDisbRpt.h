#pragma once
// "Disbursement Report": the option dialog of clsDisbRpt. It keeps the balance and collection
// accounts and the ten journal names in the settings file, read when it opens and written back
// whichever way it closes.
#include "reports/DisbSettings.h"
#include <QDialog>
#include <array>

class clsDisbRpt;
class MultiColumnCombo;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

class frmDisbRpt : public QDialog {
    Q_OBJECT
public:
    explicit frmDisbRpt(QWidget* parent = nullptr);
    static void install();

    clsDisbRpt* clas = nullptr;

    void Form_Load();
    void lstCompanies_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL
    void reject() override;

    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
    MultiColumnCombo* lstBalAccount;
    MultiColumnCombo* lstColAcct1;
    MultiColumnCombo* lstColAcct2;
    QTableWidget* grdJournals;
    QComboBox* lstMonth;
    QCheckBox* chkPriorYear;
    std::array<QPushButton*, 2> Cmd{};

    // The settings record as the dialog holds it.
    const DisbSettings::Record& record() const { return m_record; }

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DisbSettings::Record m_record;
    bool m_written = false;
    bool m_keepFile = false;       // a damaged file is never written over
};
