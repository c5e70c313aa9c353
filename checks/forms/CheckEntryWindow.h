#pragma once
// "Check Entry" (CheckRegister): one posted check, opened modally with the check key as its tag,
// corrected or deleted through CheckEntry. Every button sets the report-stop flag, so the
// preview that opened it re-runs its report in place.
#include "checks/CheckEntry.h"
#include "platform/ui/SpreadGrid.h"
#include <QDialog>
#include <array>

class MultiColumnCombo;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Tessary;

class CheckRegister : public QDialog {
    Q_OBJECT
public:
    // The grid holds every row of the check and room to add; it grows as the last row is reached.
    static constexpr int MinRows = 20;
    static constexpr int SpareRows = 10;
    // The grid counts rows and columns from 1.
    enum Column { DeleteCol = 1, CompanyCol, DepartmentCol, AccountCol, AmountCol, KeyCol };

    explicit CheckRegister(QWidget* parent = nullptr);
    ~CheckRegister() override;

    // Shows the check named by the key modally; returns when the window has closed.
    static bool openCheck(QWidget* parent, const QString& checkKey);

    // False when the check cannot be shown (the message was given).
    bool showCheck(const QString& tag);
    void Cmd_Click(int index);     // 0 SAVE, 1 DELETE CHECK, 2 CANCEL
    void updateTotal();
    void txtCheck_Validate();
    CheckEntry::Changes changes() const;

    QLabel* lblCompany;
    QLabel* lblDepartment;
    Tessary* txtCheck;
    MultiColumnCombo* lstVendors;
    QDateEdit* dtCheck;
    QCheckBox* chkRecon;
    QLineEdit* txtNet;
    SpreadGrid* grdCheck;
    Tessary* txtTotal;
    std::array<QPushButton*, 3> Cmd{};

private:
    // Refills the row's department list from its company; firstWhenMissing picks the list's
    // first department when the row's own is not in it, else the cell keeps its text.
    void fillDepartments(int row, bool firstWhenMissing);
    // Makes the grid hold rows up to `rows`, the new ones empty and ready for input.
    void growTo(int rows);
    CheckEntry::Check m_check;
    QList<SpreadGrid::ListItem> m_companies, m_accounts;
};
