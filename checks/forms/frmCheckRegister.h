#pragma once
// "Check Register": the option dialog of clsCheckRegister. DISPLAY writes the choices into the
// report object (clas) and closes; CANCEL marks the object cancelled and stops the report loop.
#include <QDialog>
#include <array>

class clsCheckRegister;
class MultiColumnCombo;
class QDateEdit;
class Tessary;
class QPushButton;

class frmCheckRegister : public QDialog {
    Q_OBJECT
public:
    explicit frmCheckRegister(QWidget* parent = nullptr);
    static void install();

    clsCheckRegister* clas = nullptr;

    void Form_Load();
    void lstCompanies_Click();
    void Cmd_Click(int index);     // 0 DISPLAY, 1 CANCEL

    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
    Tessary* txtStartCheck;
    Tessary* txtEndCheck;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    std::array<QPushButton*, 2> Cmd{};

protected:
    void done(int result) override;
};
