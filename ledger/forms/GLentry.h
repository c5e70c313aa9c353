#pragma once
// "Manual Journal Entries": one company, date, check number, journal and source for a whole
// entry and a grid of lines (account, department, description, amount). SAVE stages the lines
// (ledger/JournalEntry.h); closing the window after a save opens the transaction edit list.
#include "ledger/JournalEntry.h"
#include <QWidget>
#include <array>

class DatePicker;
class MultiColumnCombo;
class QLabel;
class QPushButton;
class SpreadGrid;
class Tessary;

class GLentry : public QWidget {
    Q_OBJECT
public:
    static constexpr int EntryRows = 50;
    enum Column { AccountCol = 1, DepartmentCol = 2, DescriptionCol = 3, AmountCol = 4 };

    explicit GLentry(QWidget* parent = nullptr);
    ~GLentry() override;

    void Form_Load();
    void lstCompanies_Click();
    void lstBatch_Click();
    void grdEntries_LeaveCell(int row, int col, int newRow, int newCol);
    void grdEntries_KeyDown(int key);
    void Cmd_Click(int index);     // 0 SAVE, 1 CLEAR, 2 EXIT

    // The grid's lines as they stand, with the keys their cells were chosen by.
    std::vector<JournalEntry::Line> lines() const;
    JournalEntry::Entry entry() const;
    void recomputeTotal();
    void clearEntry();
    bool saved() const { return m_saved; }

    MultiColumnCombo* lstCompanies;
    DatePicker* dtDate;
    Tessary* txtCheckNumber;
    MultiColumnCombo* lstJournals;
    Tessary* txtSource;
    MultiColumnCombo* lstBatch;
    SpreadGrid* grdEntries;
    MultiColumnCombo* lstAccounts;
    MultiColumnCombo* lstDepartments;
    Tessary* txtTotal;
    QLabel* lblHint;
    std::array<QPushButton*, 3> Cmd{};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void save();
    void setDepartmentItems();
    bool m_saved = false;
    bool m_loaded = false;
};
