#pragma once
// The cells behind SpreadGrid. Internal to the grid; windows use SpreadGrid's interface.
#include "platform/ui/SpreadGrid.h"
#include <QAbstractTableModel>
#include <functional>
#include <vector>

struct SpreadCell {
    SpreadGrid::CellType type = SpreadGrid::CellType::Text;
    // Text as typed; a number in canonical decimal form; "1"/"0" for a tick box; the caption
    // of a button; the chosen (or typed) text of a drop-down.
    QString value;
    QVariant key;
    int decimals = 2;
    int maxLength = 0;
    QList<SpreadGrid::ListItem> items;
    int listIndex = -1;
    bool locked = false;
    QColor background;
    QColor bottomBorder;      // a line under the cell; invalid: none
    int alignment = 0;                   // Qt::Alignment; 0: by the cell's type

    QString shown() const;
    bool editable() const;
    // The value as the type reads it; false when it cannot.
    bool assign(const QString& text);
    void retype(SpreadGrid::CellType newType);
    void clearValue();
    void choose(int index);
};

class SpreadModel : public QAbstractTableModel {
public:
    explicit SpreadModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // 1-based; nullptr outside the grid.
    const SpreadCell* cell(int row, int col) const;
    SpreadCell* cell(int row, int col);
    const SpreadCell* cellAt(const QModelIndex& index) const { return index.isValid() ? cell(index.row() + 1, index.column() + 1) : nullptr; }
    // Calls fn on each addressed cell (AllRows/AllCols allowed), then repaints them. A whole
    // column also sets the template of rows added later.
    void forCells(int row, int col, const std::function<void(SpreadCell&)>& fn, bool types);
    void touch(int row, int col);

    void resize(int rows, int cols);
    void insertGridRows(int row, int count);
    void removeGridRows(int row, int count);

    struct Contents {
        std::vector<std::vector<SpreadCell>> rows;
        std::vector<SpreadCell> columns;         // the types of new rows, per column
        QStringList headers;
        int cols = 0;
    };
    const Contents& contents() const { return m_c; }
    void replace(Contents c);

    QStringList headers() const { return m_c.headers; }
    void setHeader(int col, const QString& text);

    // The user's edits, reported to the grid.
    std::function<void(int row, int col)> onUserChange;
    std::function<void(int row, int col, int index)> onUserChoice;

private:
    std::vector<SpreadCell> newRow() const;
    Contents m_c;
};
