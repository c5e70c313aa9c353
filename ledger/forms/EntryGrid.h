#pragma once
// What the windows that edit journal-entry lines share (manual entry and the templates window):
// the lines grid (account, department, description, amount) with its carry-down, the Delete
// key and the total beside the SAVE/CLEAR/EXIT row; and the keyed lists the ledger windows fill.
#include "ledger/JournalEntry.h"
#include "platform/ui/SpreadGrid.h"
#include <QList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

class MultiColumnCombo;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class Tessary;

// A list of names keyed in its second column ("Name", "Key") when fp, a plain list otherwise;
// minimumLength > 0 sizes it for that many characters.
MultiColumnCombo* keyedList(QWidget* parent, const char* name, bool fp = true, int minimumLength = 0);

namespace EntryGrid {

enum Column { AccountCol = 1, DepartmentCol = 2, DescriptionCol = 3, AmountCol = 4 };

// The list's rows as grid drop-down items (name and key).
QList<SpreadGrid::ListItem> itemsOf(const MultiColumnCombo* list);
// Chooses the cell's item with the key; the cell is left as it is when none has it.
void selectItemByKey(SpreadGrid* grid, int row, int col, const QVariant& key);

// The grid "grdEntries" of the given number of lines, asking room for ten of them.
SpreadGrid* makeGrid(QWidget* parent, int rows);
// Grows the grid, when needed, to hold that many stored lines and ten more to add.
void holdLines(SpreadGrid* grid, size_t lines);
// The total "txtTotal" (disabled, right-justified, two decimals).
Tessary* makeTotal(QWidget* parent);
// SAVE, CLEAR and EXIT ("Cmd_0".."Cmd_2"; a click calls click(index)), the Delete hint and the total.
QHBoxLayout* buttonRow(QWidget* parent, std::array<QPushButton*, 3>& buttons, QLabel*& hint, Tessary* total,
                       const std::function<void(int)>& click);

// Entering a cell of the next line carries the department and the description down from the
// line above; the first line's department starts at the first one listed. A locked department
// column is left alone.
void carryDown(SpreadGrid* grid, int row, int newRow, int newCol);
// The Delete key: after the question, the active line goes and the grid keeps its number of
// lines. True when a line was deleted.
bool deleteLine(SpreadGrid* grid, int key);
// The grid's lines with the keys their cells were chosen by. With unnamedIsBlank an account
// text that names no listed account counts as blank.
std::vector<JournalEntry::Line> lines(const SpreadGrid* grid, bool unnamedIsBlank);
// The lines' total as the total field shows it.
void showTotal(Tessary* total, const std::vector<JournalEntry::Line>& lines);

// Wires the grid to the window: leaving a cell, the Delete key, and the total kept up to date.
void connectGrid(SpreadGrid* grid, QWidget* window, const std::function<void(int, int, int, int)>& leaveCell,
                 const std::function<void(int)>& keyDown, const std::function<void()>& recomputeTotal);

}  // namespace EntryGrid
