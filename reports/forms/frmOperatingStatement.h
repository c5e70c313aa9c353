#pragma once
// "Operating Statement": picks or creates a saved statement definition, chooses its accounts,
// the company, department, month and year and the print options, saves the options into the
// definition and hands everything to clsOperatingStatement.
#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class clsOperatingStatement;
class MultiColumnCombo;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class frmOperatingStatement : public QDialog {
    Q_OBJECT
public:
    explicit frmOperatingStatement(QWidget* parent = nullptr);
    static void install();

    clsOperatingStatement* clas = nullptr;

    void Form_Load();
    void lstCompanies_Click();
    void lstStatement_LostFocus();
    void cmdIncome_Click();
    void cmdExpense_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL, 2 CLEAR, 3 NEW, 4 DELETE
    void reject() override;

    bool changed() const { return m_changed; }
    bool creating() const { return m_new; }

    QComboBox* lstStatement;
    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
    QCheckBox* chkConsolidated;
    QComboBox* lstMonth;
    QComboBox* lstYear;
    QPushButton* cmdIncome;
    QPushButton* cmdExpense;
    std::array<QRadioButton*, 3> optDetail{};
    std::array<QRadioButton*, 3> optCurrent{};
    QCheckBox* chkPrior;
    QCheckBox* chkPercent;
    QCheckBox* chkYTD;
    QCheckBox* chkZero;
    std::array<QPushButton*, 5> Cmd{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadControls();
    void clear();
    bool saveOptions();
    void chooseAccounts(qint32 section, const QString& first, const QString& second);
    int checkedIndex(const std::array<QRadioButton*, 3>& options) const;
    void finish(bool cancelled);

    bool m_changed = false;
    bool m_new = false;
    bool m_loading = false;            // options set from a definition are no change of the user's
    std::optional<QString> m_loaded;   // the stored name of the definition found by the name
    QString m_lookedUp;                // the name last looked up, so one leave asks once
};
