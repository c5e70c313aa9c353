#pragma once
// "Batch Journal Entry Maintenance": creates, edits and deletes journal-entry templates, laid
// out like the manual entry window without date and check number. Saving stages nothing; the
// templates are kept by ledger/Templates.h.
#include "ledger/JournalEntry.h"
#include <QWidget>
#include <array>

class MultiColumnCombo;
class QLabel;
class QLineEdit;
class QPushButton;
class SpreadGrid;
class Tessary;

class BatchJrnEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int EntryRows = 50;
    enum Column { AccountCol = 1, DepartmentCol = 2, DescriptionCol = 3, AmountCol = 4 };

    explicit BatchJrnEdit(QWidget* parent = nullptr);

    void Form_Load();
    void lstCompanies_Click();
    void lstBatch_Click();
    void grdEntries_LeaveCell(int row, int col, int newRow, int newCol);
    void grdEntries_KeyDown(int key);
    void cmdBatch_Click(int index);   // 0 DELETE, 1 ADD NEW, 2 SAVE, 3 CANCEL
    void Cmd_Click(int index);        // 0 SAVE, 1 CLEAR, 2 EXIT

    std::vector<JournalEntry::Line> lines() const;
    void recomputeTotal();
    void clearEntry();

    MultiColumnCombo* lstBatch;
    std::array<QPushButton*, 4> cmdBatch{};
    QLabel* lblBatch;
    QLineEdit* txtBatch;
    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstJournals;
    Tessary* txtSource;
    SpreadGrid* grdEntries;
    MultiColumnCombo* lstAccounts;
    MultiColumnCombo* lstDepartments;
    Tessary* txtTotal;
    QLabel* lblHint;
    std::array<QPushButton*, 3> Cmd{};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showNameControls(bool shown);
    void resetWindow();
    void reloadTemplates();
    void saveLines();
    bool m_loaded = false;
};
