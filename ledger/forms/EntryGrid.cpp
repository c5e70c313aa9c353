/*
 * Builds and drives the journal-line grid for the windows that edit entries, keeping no state of
 * its own: all of it lives in the grid and fields passed in. A window makes the grid, total and
 * button row, then hooks its handlers up through connectGrid. From there, moving between cells
 * leads to carryDown, a key press to deleteLine, and an amount change to lines and showTotal.
 */
#include "ledger/forms/EntryGrid.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "textentry/Tessary.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// With fp false neither the tag nor the Name and Key columns are set, and a minimumLength of 0
// leaves the combo's own width rule in place.
MultiColumnCombo* keyedList(QWidget* parent, const char* name, bool fp, int minimumLength)
{
    auto* combo = new MultiColumnCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    if (fp) {
        combo->setProperty("Tag", TavrelGlobal::FPTag);
        combo->setColumns({QStringLiteral("Name"), QStringLiteral("Key")});
    }
    if (minimumLength > 0) combo->setMinimumContentsLength(minimumLength);
    return combo;
}

namespace EntryGrid {

// The order is kept, so an item's index in a grid cell equals its row in the list.
QList<SpreadGrid::ListItem> itemsOf(const MultiColumnCombo* list)
{
    QList<SpreadGrid::ListItem> items;
    for (int row = 0; row < list->rowCount(); ++row) items.append({list->text(row, 0), list->key(row)});
    return items;
}

// Searches only the items the cell already has, so the drop-down must be filled first. If two
// items share a key, the first one wins.
void selectItemByKey(SpreadGrid* grid, int row, int col, const QVariant& key)
{
    const QList<SpreadGrid::ListItem> items = grid->listItems(row, col);
    for (int i = 0; i < items.size(); ++i)
        if (listsearch::sameKey(items[i].key, key)) {
            grid->setListIndex(row, col, i);
            return;
        }
}

SpreadGrid* makeGrid(QWidget* parent, int rows)
{
    auto* grid = new SpreadGrid(parent);
    grid->setObjectName(QStringLiteral("grdEntries"));
    grid->setMaxCols(4);
    grid->setMaxRows(rows);
    const char* headings[4] = {"Account", "Department", "Description", "Amount"};
    for (int c = 1; c <= 4; ++c) grid->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    grid->setTextCell(SpreadGrid::AllRows, DescriptionCol, 60);
    grid->setNumberCell(SpreadGrid::AllRows, AmountCol, 2);
    grid->setAmountColumn(AmountCol);
    // setColumnWidth counts from 0, hence the -1 on a Column value.
    grid->setColumnWidth(DescriptionCol - 1, grid->fontMetrics().averageCharWidth() * 36);
    grid->setRowsHint(10);
    return grid;
}

void holdLines(SpreadGrid* grid, size_t lines)
{
    // A grid exactly full grows too, so a free line remains: with 20 rows, 19 lines change nothing
    // and 20 lines give 30 rows. It never shrinks the grid.
    if (int(lines) >= grid->maxRows()) grid->setMaxRows(int(lines) + 10);
}

Tessary* makeTotal(QWidget* parent)
{
    auto* total = new Tessary(parent);
    total->setObjectName(QStringLiteral("txtTotal"));
    // The blank a placed field keeps is restored before its style, as a form restores it; that
    // is the field's one first change, so the padded totals put in later stay as they are.
    total->letText(QStringLiteral(" "));
    total->letSTYLE(Tessary::txtNUMERIC);
    // The same 13 that showTotal pads its text to; change both together.
    total->letMaxLength(13);
    total->letDecimals(2);
    total->letJustify(Tessary::txtRight);
    total->letEnabled(false);
    return total;
}

QHBoxLayout* buttonRow(QWidget* parent, std::array<QPushButton*, 3>& buttons, QLabel*& hint, Tessary* total,
                       const std::function<void(int)>& click)
{
    hint = new QLabel(QStringLiteral("To delete a transaction line: select the line and press DEL"), parent);
    const char* captions[3] = {"SAVE", "CLEAR", "EXIT"};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        buttons[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), parent);
        buttons[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        row->addWidget(buttons[size_t(i)]);
        // The lambda keeps its own copy of click and of the index. With parent as context, the
        // connection ends when the window does.
        QObject::connect(buttons[size_t(i)], &QPushButton::clicked, parent, [click, i] { click(i); });
    }
    row->addWidget(hint);
    row->addStretch();
    row->addWidget(total);
    return row;
}

void carryDown(SpreadGrid* grid, int row, int newRow, int newCol)
{
    if (newRow <= 0 || newCol <= 0) return;           // the focus leaves the grid
    // Carries only within the same line or to the one directly below: from row 3, entering row 3
    // or 4 counts, while row 2 or 5 does nothing.
    if (newRow < row || newRow > row + 1) return;
    if (newCol == DepartmentCol && grid->isLocked(newRow, DepartmentCol)) return;
    // Row 1 has no line above to copy from, so only its department gets a default, and only if
    // none is chosen and the list is not empty.
    if (newRow == 1) {
        if (newCol == DepartmentCol && grid->listIndex(1, DepartmentCol) < 0 && !grid->listItems(1, DepartmentCol).isEmpty())
            grid->setListIndex(1, DepartmentCol, 0);
        return;
    }
    if (newCol == DepartmentCol) {
        // The index is copied rather than the key, which relies on both rows offering the same
        // items in the same order.
        const int above = grid->listIndex(newRow - 1, DepartmentCol);
        if (grid->listIndex(newRow, DepartmentCol) < 0 && above >= 0) grid->setListIndex(newRow, DepartmentCol, above);
    } else if (newCol == DescriptionCol) {
        // Only a blank description is filled, so text already typed on the line is kept.
        if (grid->isBlank(newRow, DescriptionCol)) grid->setText(newRow, DescriptionCol, grid->text(newRow - 1, DescriptionCol));
    }
}

bool deleteLine(SpreadGrid* grid, int key)
{
    if (key != Qt::Key_Delete) return false;
    const int row = grid->activeRow();
    if (row < 1) return false;
    if (LogError::ErrMsgBox(QStringLiteral("DELETE this transaction line?"), Msg::YesNo) != Msg::Yes) return false;
    // Read before the deletion so that the count can be put back afterwards.
    const int rows = grid->maxRows();
    grid->deleteRows(row);
    grid->setMaxRows(rows);   // the grid keeps its number of lines
    return true;
}

std::vector<JournalEntry::Line> lines(const SpreadGrid* grid, bool unnamedIsBlank)
{
    std::vector<JournalEntry::Line> out;
    // Every row is returned, blank ones too, so element i always stands for grid row i + 1.
    for (int row = 1; row <= grid->maxRows(); ++row) {
        JournalEntry::Line line;
        line.accountBlank = grid->isBlank(row, AccountCol);
        // The key is taken only when a listed account is chosen. Other text leaves the line
        // without a key but not blank, unless unnamedIsBlank is set, so the two cases can be told
        // apart.
        if (grid->listIndex(row, AccountCol) >= 0) line.account = grid->key(row, AccountCol);
        else if (unnamedIsBlank) line.accountBlank = true;
        if (grid->listIndex(row, DepartmentCol) >= 0) line.department = grid->key(row, DepartmentCol);
        line.description = grid->text(row, DescriptionCol);
        line.amount = grid->value(row, AmountCol);
        out.push_back(std::move(line));
    }
    return out;
}

void showTotal(Tessary* total, const std::vector<JournalEntry::Line>& lines)
{
    try {
        // The sum comes from JournalEntry::total, which throws AppError when the amounts go beyond
        // the range.
        total->letText(MoneyText::padded(JournalEntry::total(lines), MoneyText::Digits10, 13));
    } catch (const AppError& error) {
        // Amounts beyond the range: said, and no total rather than a wrong one.
        total->letText(QString());
        LogError::ReportError(error, QStringLiteral("The amounts add up to more than the largest amount allowed. "),
                              Msg::OKOnly, total->window()->windowTitle());
    }
}

void connectGrid(SpreadGrid* grid, QWidget* window, const std::function<void(int, int, int, int)>& leaveCell,
                 const std::function<void(int)>& keyDown, const std::function<void()>& recomputeTotal)
{
    // All connections use window as the receiver, so a single disconnect between grid and window
    // removes them all, as ~GLentry does.
    QObject::connect(grid, &SpreadGrid::leaveCell, window, leaveCell);
    QObject::connect(grid, &SpreadGrid::cellChanged, window, [recomputeTotal](int, int col) {
        if (col == AmountCol) recomputeTotal();
    });
    QObject::connect(grid, &SpreadGrid::focusLeft, window, recomputeTotal);
    QObject::connect(grid, &SpreadGrid::keyPressed, window, [keyDown](int key, int, int) { keyDown(key); });
}

}  // namespace EntryGrid
