#pragma once
// "Journal Reports": the option dialog of clsJournals: company, consolidated or one department,
// journal, layout, title, dates, source search and totals. EDIT LAYOUT opens the designer.
#include <QDialog>
#include <array>

class clsJournals;
class MultiColumnCombo;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class frmJournals : public QDialog {
    Q_OBJECT
public:
    explicit frmJournals(QWidget* parent = nullptr);
    static void install();

    clsJournals* clas = nullptr;

    // False when the dialog closed itself (no layout table yet).
    bool Form_Load();
    void listLayouts();
    void lstCompanies_Click();
    void lstDepartments_Click();
    void chkConsolidate_Click();
    void chkDepartment_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL, 2 EDIT LAYOUT

    MultiColumnCombo* lstCompanies;
    QCheckBox* chkConsolidate;
    QCheckBox* chkDepartment;
    MultiColumnCombo* lstDepartments;
    QComboBox* lstJournals;
    QComboBox* lstLayouts;
    QLineEdit* txtTitle;
    QCheckBox* chkSource;
    QCheckBox* chkTotals;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    std::array<QPushButton*, 3> Cmd{};

    void reject() override;        // Esc is EDIT LAYOUT

protected:
    void done(int result) override;
};
