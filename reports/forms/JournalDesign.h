#pragma once
// "G/L Journal Report Layouts": the designer of the journal report's column layouts. One grid
// row per report column; SAVE, DELETE, APPLY RANGES (the first column's accounts to every
// column) and EXIT; a RANGE cell opens the account selection for that column.
#include "reports/JournalLayouts.h"
#include <QWidget>
#include <array>

class QListWidget;
class QPushButton;
class SpreadGrid;

class JournalDesign : public QWidget {
    Q_OBJECT
public:
    explicit JournalDesign(QWidget* parent = nullptr);

    void Form_Load();
    void lstLayouts_Click();
    void ClearGrid();
    void Cmd_Click(int index);     // 0 SAVE, 1 DELETE, 2 APPLY RANGES, 3 EXIT
    void XGrid1_ButtonClicked(int row, int col);
    void XGrid1_ComboSelected(int row, int col);

    QString selectedLayout() const;
    std::vector<JournalLayouts::Column> gridRows() const;
    void showRows(const std::vector<JournalLayouts::Column>& rows);
    bool SaveLayout();

    QListWidget* lstLayouts;
    SpreadGrid* XGrid1;
    std::array<QPushButton*, 4> Cmd{};

private:
    void setRowCount(int rows);
    bool m_loading = false;
};
