#pragma once
// "1099 Forms": the option dialog of clsF1099. "VENDORS >>" opens a panel where individual
// vendors are listed for the report; with the panel closed every vendor is reported.
#include <QDialog>
#include <array>

class clsF1099;
class MultiColumnList;
class QCheckBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmF1099 : public QDialog {
    Q_OBJECT
public:
    explicit frmF1099(QWidget* parent = nullptr);
    static void install();

    clsF1099* clas = nullptr;

    void Form_Load();
    void Command1_Click(int index);    // 0 DISPLAY, 1 VENDORS >>, 2 EXIT
    void AddVendor_Click();
    void Remove_Click();
    void reject() override;
    bool wide() const;

    std::array<QDateEdit*, 2> dtDate{};
    std::array<QRadioButton*, 2> optOrder{};
    QCheckBox* chkDetail;
    QCheckBox* chkAddress;
    std::array<QPushButton*, 3> Command1{};
    MultiColumnList* lstVendors;
    QListWidget* lstVendPrint;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdClear;

protected:
    void done(int result) override;

private:
    QWidget* m_panel;
};
