#pragma once
// The spreadsheet grid of the entry windows: cells typed one by one (text, number with
// decimals, whole number, drop-down list, button, tick box), locked per cell, rows inserted
// and deleted, saved to a file of our own and loaded back, exported to an xlsx sheet.
//
// Rows and columns count from 1, as the windows count them; 0 is never a cell. AllRows and
// AllCols address a whole column or row; a column set for all rows also types the rows added
// later. Values set by the program raise no signal; cellChanged reports what the user changed.
#include "platform/Currency.h"
#include <QColor>
#include <QList>
#include <QTableView>
#include <QVariant>

class SpreadModel;

class SpreadGrid : public QTableView {
    Q_OBJECT
public:
    enum class CellType { Text, Number, WholeNumber, DropDown, Button, CheckBox };
    // A drop-down item: the text shown and the record key kept beside it, so two items
    // with the same text stay distinct.
    struct ListItem {
        QString text;
        QVariant key;
        friend bool operator==(const ListItem&, const ListItem&) = default;
    };
    static constexpr int AllRows = -1;
    static constexpr int AllCols = -1;

    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    // Size. Growing adds empty rows typed like their column; shrinking drops the last ones.
    int maxRows() const;
    int maxCols() const;
    void setMaxRows(int rows);
    void setMaxCols(int cols);
    int rowCount() const { return maxRows(); }
    int colCount() const { return maxCols(); }
    void setColumnHeader(int col, const QString& text);
    QString columnHeader(int col) const;

    // Cell types. A cell keeps its value when the value suits the new type.
    void setTextCell(int row, int col, int maxLength = 0);          // 0: no limit
    void setNumberCell(int row, int col, int decimals = 2);
    void setWholeNumberCell(int row, int col);
    // Keeps the cell's choice when the new items hold it (same key, else same text).
    void setDropDownCell(int row, int col, const QList<ListItem>& items);
    void setButtonCell(int row, int col, const QString& caption);
    void setCheckBoxCell(int row, int col);
    CellType cellType(int row, int col) const;
    int decimals(int row, int col) const;
    QList<ListItem> listItems(int row, int col) const;

    void setLocked(int row, int col, bool locked);
    bool isLocked(int row, int col) const;
    void setCellBackground(int row, int col, const QColor& colour);   // invalid colour: default
    // Amounts kept as text (formatted with separators) are still shown right-aligned.
    void setAlignment(int row, int col, Qt::Alignment alignment);
    Qt::Alignment alignment(int row, int col) const;
    QColor cellBackground(int row, int col) const;
    // Widens each shown column to what its heading and cells need, a drop-down column to its
    // longest item; none is made narrower.
    void widenColumnsToContents();
    // What the grid asks of its window: room for every shown column and that many rows.
    void setRowsHint(int rows);
    QSize sizeHint() const override;
    // A column of amounts kept as text: right-aligned, and at least wide enough for the
    // widest amount its format shows.
    void setAmountColumn(int col, const QString& widest = QStringLiteral("-999,999,999.99"));
    void setCellBottomBorder(int row, int col, const QColor& colour);  // invalid colour: none
    QColor cellBottomBorder(int row, int col) const;

    // Values.
    // What the cell shows: a number with its decimals, the chosen item's text, the button's
    // caption, "1" or "0" for a tick box.
    QString text(int row, int col) const;
    // The value unformatted: a number as exact decimal text ("83.3333"), otherwise as text().
    QString value(int row, int col) const;
    // Sets a value as if the user had typed it; a number cell refuses text that is not a
    // number (returns false, the cell unchanged). A drop-down cell selects the first item of
    // that text, or keeps the text with no item (list index -1) when none has it.
    bool setText(int row, int col, const QString& text);
    // Currency, integers, double, bool or text; false when the cell cannot hold it.
    bool setValue(int row, int col, const QVariant& value);
    Currency currency(int row, int col) const;      // empty or text: 0
    double number(int row, int col) const;
    qint64 wholeNumber(int row, int col) const;
    bool isChecked(int row, int col) const;
    void setChecked(int row, int col, bool checked);
    // No text, or blanks only.
    bool isBlank(int row, int col) const;

    // Drop-down choice: -1 when no item is chosen.
    int listIndex(int row, int col) const;
    void setListIndex(int row, int col, int index);
    // The chosen item's key on a drop-down cell; on other cells a key the program kept there.
    QVariant key(int row, int col) const;
    void setKey(int row, int col, const QVariant& key);

    // Empties values (types, locks and items stay); a tick box becomes unticked.
    void clearCell(int row, int col);
    void clearRange(int row1, int col1, int row2, int col2);
    void clearValues();

    // Rows move down or up; the row count changes with them.
    void insertRows(int row, int count = 1);
    void deleteRows(int row, int count = 1);

    int activeRow() const;
    int activeCol() const;
    void setActiveCell(int row, int col);
    void setRedraw(bool on) { setUpdatesEnabled(on); }

    // Our own versioned format: every cell's type, value, key, items, lock and colour and the
    // grid's size and headings, and named fields of the window's own in a header (texts,
    // numbers, booleans). Failures raise AppError; a file that cannot be read leaves the grid
    // (and fields) as they were.
    void saveToFile(const QString& path, const QVariantMap& fields = {}) const;
    void loadFromFile(const QString& path, QVariantMap* fields = nullptr);
    // One sheet: headings (when any) on the first line, then every row; numbers as numbers in
    // the grid's decimals. Texts of dateColumns that read as dates ("mm/dd/yyyy" or ISO) are
    // written as dates shown "mm/dd/yyyy".
    void exportXlsx(const QString& path, const QString& sheetName, const QList<int>& dateColumns = {}) const;

signals:
    void cellChanged(int row, int col);                     // the user changed the value
    void leaveCell(int row, int col, int newRow, int newCol);
    void focusLeft();                                       // the focus went outside the grid
    void buttonClicked(int row, int col);
    void comboSelected(int row, int col, int index);
    // Every key pressed in the grid, before the grid handles it (the Delete key of the windows).
    void keyPressed(int key, int row, int col);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Tab past the last cell (Shift+Tab before the first) leaves the grid instead of wrapping,
    // so the window's buttons are reached by keyboard; Ctrl+Tab leaves from any cell.
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool tabWouldWrap(bool next);
    void onFocusChanged(QWidget* old, QWidget* now);
    SpreadModel* m_model;
    QMetaObject::Connection m_focusWatch;
    int m_rowsHint = -1;      // -1: the view's own size hint
};

Q_DECLARE_METATYPE(SpreadGrid::ListItem)
