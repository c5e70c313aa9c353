/*
 * Keeps the grid's cells as text values read by type, and serves them to Qt's table view. The
 * view's edits come in through setData(), which refuses locked cells and then calls the user
 * callbacks; changes made through cell() or forCells() bypass both the lock and those callbacks.
 * Cells count from 1 here and from 0 in Qt's indexes, so each crossing adds or subtracts one. The
 * column templates and the rows must all stay as wide as the column count, because cell() checks a
 * column against that count alone.
 */
#include "platform/ui/SpreadModel.h"
#include "platform/ui/DecimalText.h"
#include <QBrush>

using CellType = SpreadGrid::CellType;

QString SpreadCell::shown() const
{
    // Only the display is cut to the decimals; the value keeps its digits, so 83.3333 with 2
    // decimals shows as 83.33 and is still edited as 83.3333.
    if (type == CellType::Number) return decimaltext::fixed(value, decimals);
    return value;
}

bool SpreadCell::editable() const
{
    // A tick box changes through its check state and a button only holds a caption, so neither
    // opens an editor.
    return !locked && type != CellType::Button && type != CellType::CheckBox;
}

// On refusal the cell is left untouched, so callers need not restore the old value.
bool SpreadCell::assign(const QString& text)
{
    switch (type) {
    case CellType::Text:
        value = maxLength > 0 ? text.left(maxLength) : text;
        return true;
    case CellType::Number:
    case CellType::WholeNumber: {
        const auto c = decimaltext::canonical(text);
        if (!c || (type == CellType::WholeNumber && c->contains(u'.'))) return false;
        value = *c;
        return true;
    }
    case CellType::DropDown: {
        // The first item with the text wins; text that no item has is kept with index -1 and no
        // key, so a key from an earlier choice cannot linger beside it.
        int found = -1;
        for (int i = 0; i < items.size() && found < 0; ++i)
            if (items[i].text == text) found = i;
        if (found >= 0) { choose(found); return true; }
        value = text;
        listIndex = -1;
        key = QVariant();
        return true;
    }
    case CellType::Button:
        value = text;
        return true;
    case CellType::CheckBox: {
        const QString t = text.trimmed().toLower();
        if (t == u"1" || t == u"-1" || t == u"true") { value = QStringLiteral("1"); return true; }
        if (t == u"0" || t.isEmpty() || t == u"false") { value = QStringLiteral("0"); return true; }
        return false;
    }
    }
    return false;
}

// Carries the old value over by assigning it again under the new type. A number 83.3333 turned
// into a whole number is refused by assign() and leaves the cell empty; the text "true" turned
// into a tick box becomes "1".
void SpreadCell::retype(CellType newType)
{
    if (type == newType) return;
    const QString old = value;
    const CellType oldType = type;
    // The type must change before assign() runs, since assign() reads the text by the current
    // type.
    type = newType;
    if (newType != CellType::DropDown) { listIndex = -1; items.clear(); }
    value.clear();
    if (newType == CellType::CheckBox) value = QStringLiteral("0");
    // A tick or a caption means nothing as text of another kind.
    if (oldType == CellType::CheckBox || oldType == CellType::Button) return;
    if (!assign(old) && newType == CellType::CheckBox) value = QStringLiteral("0");
}

void SpreadCell::clearValue()
{
    if (type == CellType::Button) return;     // a caption is part of the cell, not its value
    value = type == CellType::CheckBox ? QStringLiteral("0") : QString();
    listIndex = -1;
    key = QVariant();
}

void SpreadCell::choose(int index)
{
    // Index -1, or one past the items, means no choice: text and key go with it.
    if (index < 0 || index >= items.size()) {
        listIndex = -1;
        value.clear();
        key = QVariant();
        return;
    }
    listIndex = index;
    value = items[index].text;
    key = items[index].key;
}

int SpreadModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_c.rows.size());
}

int SpreadModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_c.cols;
}

QVariant SpreadModel::data(const QModelIndex& index, int role) const
{
    const SpreadCell* c = cellAt(index);
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole:
        return c->type == CellType::CheckBox ? QVariant() : QVariant(c->shown());
    case Qt::EditRole:
        // A drop-down is edited by item index, the same number setData() expects back; other cells
        // are edited by their unformatted value.
        return c->type == CellType::DropDown ? QVariant(c->listIndex) : QVariant(c->value);
    case Qt::CheckStateRole:
        if (c->type != CellType::CheckBox) return {};
        return c->value == u"1" ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c->alignment) return c->alignment;
        if (c->type == CellType::Number || c->type == CellType::WholeNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c->type == CellType::CheckBox || c->type == CellType::Button) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return c->background.isValid() ? QVariant(QBrush(c->background)) : QVariant();
    default:
        return {};
    }
}

bool SpreadModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    SpreadCell* c = index.isValid() ? cell(index.row() + 1, index.column() + 1) : nullptr;
    if (!c || c->locked) return false;
    const int row = index.row() + 1, col = index.column() + 1;
    if (c->type == CellType::CheckBox && role == Qt::CheckStateRole) {
        c->value = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    } else if (role != Qt::EditRole || !c->editable()) {
        return false;
    } else if (c->type == CellType::DropDown) {
        const int chosen = value.toInt();
        // Typed text without an item also has index -1, so an editor handing back -1 leaves that
        // text in place.
        if (chosen == c->listIndex) return false;
        c->choose(chosen);
        emit dataChanged(index, index);
        // The choice is reported before the change, and both after the view has been told, so a
        // callback reads the new value.
        if (onUserChoice) onUserChoice(row, col, c->listIndex);
        if (onUserChange) onUserChange(row, col);
        return true;
    } else {
        const QString before = c->value;
        if (!c->assign(value.toString())) return false;
        // Confirming an edit without changing anything succeeds but reports no change.
        if (c->value == before) return true;
    }
    emit dataChanged(index, index);
    if (onUserChange) onUserChange(row, col);
    return true;
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex& index) const
{
    const SpreadCell* c = cellAt(index);
    if (!c) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c->editable()) f |= Qt::ItemIsEditable;
    if (c->type == CellType::CheckBox && !c->locked) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        const QString h = m_c.headers.value(section);
        return h.isEmpty() ? QString::number(section + 1) : h;
    }
    return QString::number(section + 1);
}

const SpreadCell* SpreadModel::cell(int row, int col) const
{
    if (row < 1 || col < 1 || row > int(m_c.rows.size()) || col > m_c.cols) return nullptr;
    return &m_c.rows[row - 1][col - 1];
}

SpreadCell* SpreadModel::cell(int row, int col)
{
    return const_cast<SpreadCell*>(std::as_const(*this).cell(row, col));
}

// A whole column given with types set also updates the templates, and does so before the row
// check, so it works in a grid without rows. With 0 rows AllRows gives 1 to 0: the loops do
// nothing and the last test keeps invalid indexes out of dataChanged.
void SpreadModel::forCells(int row, int col, const std::function<void(SpreadCell&)>& fn, bool types)
{
    const int rows = int(m_c.rows.size());
    const int r1 = row == SpreadGrid::AllRows ? 1 : row, r2 = row == SpreadGrid::AllRows ? rows : row;
    const int c1 = col == SpreadGrid::AllCols ? 1 : col, c2 = col == SpreadGrid::AllCols ? m_c.cols : col;
    if (c1 < 1 || c2 > m_c.cols) return;
    if (types && row == SpreadGrid::AllRows)
        for (int c = c1; c <= c2; ++c) fn(m_c.columns[c - 1]);
    if (r1 < 1 || r2 > rows) return;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) fn(m_c.rows[r - 1][c - 1]);
    if (r1 <= r2 && c1 <= c2) emit dataChanged(index(r1 - 1, c1 - 1), index(r2 - 1, c2 - 1));
}

void SpreadModel::touch(int row, int col)
{
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

// The template gives the type, items, lock and colours; clearValue() empties the rest but leaves a
// button its caption.
std::vector<SpreadCell> SpreadModel::newRow() const
{
    std::vector<SpreadCell> row = m_c.columns;
    for (SpreadCell& c : row) c.clearValue();
    return row;
}

void SpreadModel::resize(int rows, int cols)
{
    rows = qMax(0, rows);
    cols = qMax(0, cols);
    beginResetModel();
    // The templates take their new width first, because newRow() copies them for the rows added
    // below.
    m_c.columns.resize(size_t(cols));
    m_c.cols = cols;
    for (auto& r : m_c.rows) r.resize(size_t(cols));
    m_c.rows.resize(size_t(qMin(rows, int(m_c.rows.size()))));
    while (int(m_c.rows.size()) < rows) m_c.rows.push_back(newRow());
    endResetModel();
}

void SpreadModel::insertGridRows(int row, int count)
{
    row = qBound(1, row, int(m_c.rows.size()) + 1);
    if (count < 1) return;
    // Qt wants the first and last new row from 0: inserting 2 rows at row 3 announces 2 to 3. The
    // row is bounded first, so in a grid of 10 rows a request for row 50 appends at 11.
    beginInsertRows({}, row - 1, row - 2 + count);
    m_c.rows.insert(m_c.rows.begin() + (row - 1), size_t(count), newRow());
    endInsertRows();
}

void SpreadModel::removeGridRows(int row, int count)
{
    const int rows = int(m_c.rows.size());
    if (row < 1 || row > rows || count < 1) return;
    // Only rows that exist are removed: with 10 rows, 5 from row 9 on become 2.
    count = qMin(count, rows - row + 1);
    beginRemoveRows({}, row - 1, row - 2 + count);
    m_c.rows.erase(m_c.rows.begin() + (row - 1), m_c.rows.begin() + (row - 1 + count));
    endRemoveRows();
}

// The caller must pass rows and templates that are exactly cols wide; nothing is checked here.
void SpreadModel::replace(Contents c)
{
    beginResetModel();
    m_c = std::move(c);
    endResetModel();
}

void SpreadModel::setHeader(int col, const QString& text)
{
    if (col < 1 || col > m_c.cols) return;
    while (m_c.headers.size() < col) m_c.headers << QString();
    m_c.headers[col - 1] = text;
    emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
}
