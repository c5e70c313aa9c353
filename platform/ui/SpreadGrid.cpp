/*
 * Shows an editable grid of typed cells, writes it to and reads it from a JSON file, and exports
 * it to an Excel workbook. The cells live in a SpreadModel; the view's setters go through its
 * forCells or cell and touch, while user edits travel from an editor of SpreadDelegate to the
 * model's setData and come back as signals through callbacks wired in the constructor. Rows and
 * columns are counted from 1 in the public methods and signals and from 0 in Qt indexes, header
 * lists and stored vectors. Loading checks the file into a separate Contents and swaps it in at
 * the end, so a refused file leaves the grid as it was.
 */
#include "platform/ui/SpreadGrid.h"
#include "platform/Error.h"
#include "platform/ui/DecimalText.h"
#include "platform/ui/SpreadModel.h"
#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

using CellType = SpreadGrid::CellType;

namespace {
// The version saveToFile writes and the highest loadFromFile accepts; a file with a higher number
// is refused rather than half understood.
constexpr int FileVersion = 1;
// These two limits are tested before loadFromFile allocates its rows, so a wrong size in a file is
// reported instead of turned into a huge allocation.
constexpr int MaxFileRows = 1000000;
constexpr int MaxFileCols = 10000;

// Chooses the editor by cell type, paints buttons and bottom borders, and turns clicks and Space
// on ticks and buttons into actions without opening an editor. It keeps plain pointers to model
// and grid; the grid is also its parent.
class SpreadDelegate : public QStyledItemDelegate {
public:
    SpreadDelegate(SpreadModel* model, SpreadGrid* grid)
        : QStyledItemDelegate(grid), m_model(model), m_grid(grid) {}

    // Called with row and column counted from 1. It may be empty, in which case a click on a
    // button cell is consumed without effect.
    std::function<void(int row, int col)> onButton;

    // Returning nullptr leaves the cell without an editor, which is how cells that are not
    // editable refuse an edit started by key or double click.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const SpreadCell* c = m_model->cellAt(index);
        if (!c || !c->editable()) return nullptr;
        if (c->type == CellType::DropDown) {
            auto* combo = new QComboBox(parent);
            for (const auto& item : c->items) combo->addItem(item.text);
            // A pick ends the edit at once, as the list cell of the windows does. The popup had
            // the focus, so the grid takes it back: Tab and the arrows move on from the cell.
            QObject::connect(combo, &QComboBox::activated, combo, [this, combo] {
                // createEditor is const but the delegate's signals are not, hence the cast.
                // commitData must come before closeEditor, since the pick is read from the combo
                // while it is still the open editor.
                auto* self = const_cast<SpreadDelegate*>(this);
                emit self->commitData(combo);
                emit self->closeEditor(combo);
                m_grid->setFocus(Qt::OtherFocusReason);
            });
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        if (c->type == CellType::Text) {
            // A maxLength of 0 means no limit, so the editor keeps its own default then.
            if (c->maxLength > 0) edit->setMaxLength(c->maxLength);
        } else {
            // The pattern also has to accept half-typed input such as "-" or "1,234.", because the
            // validator runs at each keystroke. Matching it does not yet make the text a number;
            // the model gets the text in setModelData. Whole numbers differ in allowing no decimal
            // point.
            const QString pattern = c->type == CellType::Number ? QStringLiteral("[-+]?[0-9,]*\\.?[0-9]*")
                                                                : QStringLiteral("[-+]?[0-9,]*");
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
            edit->setAlignment(Qt::AlignRight);
        }
        return edit;
    }

    // Fills the editor from the stored value, not the formatted text. A combo opens its list right
    // away, so one edit gesture is enough to reach the items; a listIndex of -1 leaves it with
    // nothing selected.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const SpreadCell* c = m_model->cellAt(index);
        if (!c) return;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(c->listIndex);
            combo->showPopup();
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // The view calls this again when the cell's data changes during an edit. Filling just
            // an empty field keeps what the user has typed so far.
            if (edit->text().isEmpty()) edit->setText(c->value);
        }
    }

    // Both editors use EditRole but send different things: a combo sends its list index as an int,
    // a line edit its text. The model's setData has to tell them apart by the type of the cell.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) model->setData(index, combo->currentIndex(), Qt::EditRole);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor)) model->setData(index, edit->text(), Qt::EditRole);
    }

    // A button cell is drawn entirely by the grid's style and skips the normal painting. Other
    // cells are painted as usual first, so that the bottom border lies on top of the background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SpreadCell* c = m_model->cellAt(index);
        if (c && c->type == CellType::Button) {
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(1, 1, -1, -1);
            button.text = c->value;
            // A locked button lacks State_Enabled and so looks greyed, matching editorEvent, which
            // does not act on it.
            button.state = QStyle::State_Raised | (c->locked ? QStyle::State_None : QStyle::State_Enabled);
            m_grid->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        if (c && c->bottomBorder.isValid()) {
            // The view uses the same painter for the cells that follow; without save and restore
            // the border's pen would carry over to them.
            painter->save();
            painter->setPen(c->bottomBorder);
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

    // Acts on unlocked ticks and buttons; other cells keep the standard handling. Returning true
    // tells the view the event is used up, false lets it go on with its own handling, such as
    // selecting the cell.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const SpreadCell* c = m_model->cellAt(index);
        if (!c || c->locked || (c->type != CellType::CheckBox && c->type != CellType::Button))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The click counts on release, with the left button and still within the cell, so a press
        // can be abandoned by dragging off before letting go.
        const bool click = event->type() == QEvent::MouseButtonRelease
                           && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                           && option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool space = event->type() == QEvent::KeyPress
                           && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        // The double click itself does nothing here and starts no edit. The release that follows
        // it still counts as a click, so two quick clicks on a tick switch it twice.
        if (event->type() == QEvent::MouseButtonDblClick) return true;
        if (!click && !space) return false;
        if (c->type == CellType::CheckBox) {
            // The whole cell is the tick, not only its little box.
            model->setData(index, c->value == u"1" ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else if (onButton) {
            // Qt's index counts from 0, the grid's signals from 1: the top left cell is reported
            // as 1, 1.
            onButton(index.row() + 1, index.column() + 1);
        }
        return true;
    }

private:
    SpreadModel* m_model;
    SpreadGrid* m_grid;
};

// These words are part of the file format: changing one makes files already saved unreadable,
// since cellFromJson refuses a type it does not know.
QString typeName(CellType t)
{
    switch (t) {
    case CellType::Text: return QStringLiteral("text");
    case CellType::Number: return QStringLiteral("number");
    case CellType::WholeNumber: return QStringLiteral("whole");
    case CellType::DropDown: return QStringLiteral("dropdown");
    case CellType::Button: return QStringLiteral("button");
    case CellType::CheckBox: return QStringLiteral("checkbox");
    }
    // Reached just for a value outside the enumeration; the empty name matches no type when read
    // back.
    return QString();
}

// Searches by way of typeName, so writing and reading share one set of words. A new cell type has
// to be added to this list as well as to the switch above, or it could be saved but not loaded.
std::optional<CellType> typeFromName(const QString& name)
{
    for (CellType t : {CellType::Text, CellType::Number, CellType::WholeNumber, CellType::DropDown,
                       CellType::Button, CellType::CheckBox})
        if (typeName(t) == name) return t;
    return std::nullopt;
}

// An invalid or null key becomes Undefined, which the callers take as "leave the entry out".
// Integer types are stored as 64-bit numbers, and types not listed here as their string, so those
// come back from keyFromJson as strings.
QJsonValue keyToJson(const QVariant& key)
{
    if (!key.isValid() || key.isNull()) return QJsonValue(QJsonValue::Undefined);
    switch (key.typeId()) {
    case QMetaType::Bool: return key.toBool();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
        return QJsonValue(key.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return key.toDouble();
    default: return key.toString();
    }
}

QVariant keyFromJson(const QJsonValue& v)
{
    if (v.isBool()) return v.toBool();
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong) return n;
        const double d = v.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly, so the conversion loses nothing;
        // larger ones stay double.
        if (std::floor(d) == d && std::abs(d) < 9.0e15) return qint64(d);
        return d;
    }
    return QVariant();
}

// Never returns, which callers rely on: cellFromJson uses the type right after the check that may
// call this.
[[noreturn]] void badFile(const QString& path, const QString& why)
{
    throw AppError(JetError::BadFileFormat, QStringLiteral("Invalid file format: %1 (%2)").arg(path, why));
}

// Collects the item lists met during one save so that cells can refer to a list by number instead
// of repeating it. An id is the list's position; lists are only appended, so an id handed out
// stays valid.
class ListTable {
public:
    // Lists are compared by content, text and key both. Cells with lists A, B, A get the ids 0, 1,
    // 0, and two lists are stored.
    int idOf(const QList<SpreadGrid::ListItem>& items)
    {
        for (int i = 0; i < m_lists.size(); ++i)
            if (m_lists[i] == items) return i;
        m_lists << items;
        return int(m_lists.size()) - 1;
    }
    // Has to be called after the last idOf, or lists added later would be missing from the file
    // while cells point to them.
    QJsonArray toJson() const
    {
        QJsonArray lists;
        for (const auto& list : m_lists) {
            QJsonArray items;
            for (const auto& item : list) {
                QJsonObject o{{"text", item.text}};
                const QJsonValue k = keyToJson(item.key);
                if (!k.isUndefined()) o.insert("key", k);
                items.append(o);
            }
            lists.append(items);
        }
        return lists;
    }
private:
    QList<QList<SpreadGrid::ListItem>> m_lists;
};

// Tells whether a cell can be left out of the file, because loadFromFile fills cells it finds no
// entry for with a default SpreadCell. Whatever cellToJson stores must be tested here too, or it
// is lost for otherwise plain cells. Alignment and bottom border are not stored and so do not
// count.
bool isPlain(const SpreadCell& c)
{
    static const SpreadCell plain;
    return c.type == plain.type && c.value.isEmpty() && !c.key.isValid() && c.maxLength == 0
           && c.decimals == plain.decimals && !c.locked && !c.background.isValid();
}

// Leaves out what cellFromJson would assume anyway, such as an empty value, no lock or no length
// limit. A drop-down stores its list's number and its index; the shown text and the key go in
// separately, so text that matches no item survives too.
QJsonObject cellToJson(const SpreadCell& c, ListTable& lists)
{
    QJsonObject o{{"type", typeName(c.type)}};
    if (!c.value.isEmpty()) o.insert("value", c.value);
    const QJsonValue k = keyToJson(c.key);
    if (!k.isUndefined()) o.insert("key", k);
    if (c.type == CellType::Number) o.insert("decimals", c.decimals);
    if (c.maxLength > 0) o.insert("maxLength", c.maxLength);
    if (c.type == CellType::DropDown) {
        o.insert("list", lists.idOf(c.items));
        o.insert("index", c.listIndex);
    }
    if (c.locked) o.insert("locked", true);
    // HexArgb keeps the alpha part, which the plain colour name would drop.
    if (c.background.isValid()) o.insert("background", c.background.name(QColor::HexArgb));
    return o;
}

// Reads one cell and refuses the whole file on a bad entry instead of repairing it. The lists must
// be complete before the first call, as a drop-down copies its items from them by number.
SpreadCell cellFromJson(const QJsonObject& o, const QList<QList<SpreadGrid::ListItem>>& lists, const QString& path)
{
    SpreadCell c;
    const auto type = typeFromName(o.value("type").toString());
    if (!type) badFile(path, QStringLiteral("unknown cell type"));
    c.type = *type;
    c.value = o.value("value").toString();
    c.key = keyFromJson(o.value("key"));
    // Number cells are saved with their decimals; other types carry no such entry and get 2 here.
    c.decimals = o.value("decimals").toInt(2);
    c.maxLength = o.value("maxLength").toInt(0);
    c.locked = o.value("locked").toBool(false);
    if (o.contains("background")) {
        c.background = QColor::fromString(o.value("background").toString());
        if (!c.background.isValid()) badFile(path, QStringLiteral("bad colour"));
    }
    // 0 to 15 is the same range setNumberCell enforces, so a cell set through the grid passes.
    if (c.decimals < 0 || c.decimals > 15 || c.maxLength < 0) badFile(path, QStringLiteral("bad cell format"));
    if (c.type == CellType::Number || c.type == CellType::WholeNumber) {
        // The number must already be in canonical form, not merely convertible to it. Later
        // readers such as exportXlsx take the stored text as it is.
        const auto canon = decimaltext::canonical(c.value);
        if (!canon || *canon != c.value) badFile(path, QStringLiteral("bad number"));
    }
    // A missing value reads as empty and is refused as well: a tick is stored as "1" or "0", with
    // no third state.
    if (c.type == CellType::CheckBox && c.value != u"1" && c.value != u"0") badFile(path, QStringLiteral("bad tick"));
    if (c.type == CellType::DropDown) {
        // A missing list number becomes -1 and fails the range test, whereas a missing index
        // becomes -1 and is accepted below, because there -1 means that no item is chosen.
        const int list = o.value("list").toInt(-1);
        if (list < 0 || list >= lists.size()) badFile(path, QStringLiteral("bad list"));
        c.items = lists[list];
        c.listIndex = o.value("index").toInt(-1);
        if (c.listIndex < -1 || c.listIndex >= c.items.size()) badFile(path, QStringLiteral("bad list index"));
    }
    return c;
}
}

// Model and delegate have the grid as parent and go with it. Both report through plain callbacks,
// which are turned into the grid's signals here.
SpreadGrid::SpreadGrid(QWidget* parent) : QTableView(parent), m_model(new SpreadModel(this))
{
    setModel(m_model);
    auto* delegate = new SpreadDelegate(m_model, this);
    delegate->onButton = [this](int row, int col) { emit buttonClicked(row, col); };
    setItemDelegate(delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A cell keeps to one line; what does not fit ends in an ellipsis instead of a second line.
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    m_model->onUserChange = [this](int row, int col) { emit cellChanged(row, col); };
    m_model->onUserChoice = [this](int row, int col, int index) { emit comboSelected(row, col, index); };
    // This signal reports focus changes of the whole application, so onFocusChanged has to sort
    // out which concern the grid. The connection is kept for the destructor to cut.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &SpreadGrid::onFocusChanged);
}

SpreadGrid::~SpreadGrid()
{
    // The base destructors move the focus off the grid and its editors; by then this is no
    // grid any more, so it must hear nothing of it.
    disconnect(m_focusWatch);
}

int SpreadGrid::maxRows() const { return m_model->rowCount(); }
int SpreadGrid::maxCols() const { return m_model->columnCount(); }
// Changes one dimension and passes the current value of the other, so the two setters can be
// called in either order.
void SpreadGrid::setMaxRows(int rows) { m_model->resize(rows, maxCols()); }
void SpreadGrid::setMaxCols(int cols) { m_model->resize(maxRows(), cols); }
void SpreadGrid::setColumnHeader(int col, const QString& text) { m_model->setHeader(col, text); }
// A column outside the headers gives an empty string.
QString SpreadGrid::columnHeader(int col) const { return m_model->headers().value(col - 1); }

// A limit of 0 or less means unlimited. Text already in the cell is cut to the new limit: with
// maxLength 3, "abcdef" becomes "abc".
void SpreadGrid::setTextCell(int row, int col, int maxLength)
{
    m_model->forCells(row, col, [maxLength](SpreadCell& c) {
        c.retype(CellType::Text);
        c.maxLength = qMax(0, maxLength);
        if (c.maxLength > 0) c.value.truncate(c.maxLength);
    }, true);
}

void SpreadGrid::setNumberCell(int row, int col, int decimals)
{
    m_model->forCells(row, col, [decimals](SpreadCell& c) {
        c.retype(CellType::Number);
        // Out of range counts are moved to the nearest limit, the range cellFromJson accepts on
        // loading.
        c.decimals = qBound(0, decimals, 15);
    }, true);
}

void SpreadGrid::setWholeNumberCell(int row, int col)
{
    m_model->forCells(row, col, [](SpreadCell& c) { c.retype(CellType::WholeNumber); }, true);
}

// Gives the cell a new list while keeping its choice where possible. An old list cell is matched
// by key first, so an item that was renamed but kept its key stays chosen and shows its new text.
// Failing that, the first item with the same text is taken.
void SpreadGrid::setDropDownCell(int row, int col, const QList<ListItem>& items)
{
    m_model->forCells(row, col, [&items](SpreadCell& c) {
        // Type, text and key are read before retype, which may change them.
        const bool wasList = c.type == CellType::DropDown;
        const QString text = c.value;
        const QVariant key = c.key;
        c.retype(CellType::DropDown);
        c.items = items;
        int found = -1;
        if (wasList && key.isValid())
            for (int i = 0; i < items.size() && found < 0; ++i)
                if (items[i].key == key) found = i;
        // Empty text is not matched, so a cell with no choice does not pick up a blank item of the
        // new list by accident.
        for (int i = 0; i < items.size() && found < 0; ++i)
            if (items[i].text == text && !text.isEmpty()) found = i;
        if (found >= 0) {
            c.choose(found);
        } else {
            // With no match the old text stays visible but belongs to no item, so index and key
            // are cleared. A key kept here would point to an entry the new list does not have.
            c.listIndex = -1;
            c.key = QVariant();
            c.value = text;
        }
    }, true);
}

void SpreadGrid::setButtonCell(int row, int col, const QString& caption)
{
    m_model->forCells(row, col, [&caption](SpreadCell& c) {
        c.retype(CellType::Button);
        c.value = caption;
    }, true);
}

void SpreadGrid::setCheckBoxCell(int row, int col)
{
    m_model->forCells(row, col, [](SpreadCell& c) { c.retype(CellType::CheckBox); }, true);
}

// A cell outside the grid reports Text, so the answer alone does not prove that the cell exists.
CellType SpreadGrid::cellType(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->type : CellType::Text;
}

// Gives 0 for cells that are not of type Number, whatever their decimals field holds.
int SpreadGrid::decimals(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c && c->type == CellType::Number ? c->decimals : 0;
}

QList<SpreadGrid::ListItem> SpreadGrid::listItems(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->items : QList<ListItem>();
}

void SpreadGrid::setLocked(int row, int col, bool locked)
{
    m_model->forCells(row, col, [locked](SpreadCell& c) { c.locked = locked; }, true);
}

void SpreadGrid::setAlignment(int row, int col, Qt::Alignment alignment)
{
    m_model->forCells(row, col, [alignment](SpreadCell& c) { c.alignment = int(alignment); }, true);
}

// Asks the model for the alignment role instead of reading the cell's field, so the answer is the
// one the view uses for drawing.
Qt::Alignment SpreadGrid::alignment(int row, int col) const
{
    const QModelIndex i = m_model->index(row - 1, col - 1);
    return i.isValid() ? Qt::Alignment(m_model->data(i, Qt::TextAlignmentRole).toInt()) : Qt::Alignment();
}

// Makes columns wide enough for content, heading and the longest drop-down item, including items
// not chosen at the moment. Columns are widened but never narrowed, so a width set by the user or
// by setAmountColumn is not reduced.
void SpreadGrid::widenColumnsToContents()
{
    // Room beside the item text for the combo's arrow, taken from the style's scroll bar width
    // plus a margin.
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 12;
    for (int c = 0; c < maxCols(); ++c) {
        if (isColumnHidden(c)) continue;
        int need = std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
        // Cells of a column mostly share one item list: each list is measured once.
        QList<const void*> measured;
        for (int r = 1; r <= maxRows(); ++r) {
            const SpreadCell* cell = m_model->cell(r, c + 1);
            if (!cell || cell->type != CellType::DropDown || cell->items.isEmpty()) continue;
            // Lists are recognised by the address of their data, which implicitly shared copies
            // have in common. An equal list built separately is measured again, which costs time
            // but changes no result.
            if (measured.contains(cell->items.constData())) continue;
            measured.append(cell->items.constData());
            for (const ListItem& item : cell->items) need = std::max(need, fontMetrics().horizontalAdvance(item.text) + arrow);
        }
        if (need > columnWidth(c)) setColumnWidth(c, need);
    }
    // A window sized by its content sees the wider columns, and the row numbers' width for
    // rows just added, at once rather than after the view's delayed layout.
    executeDelayedItemsLayout();
    updateGeometries();
    updateGeometry();
}

// Makes sizeHint ask for room for this many rows; a negative number returns to the table's own
// hint. UniqueConnection lets this be called repeatedly without piling up connections, and each
// column resize then renews the hint.
void SpreadGrid::setRowsHint(int rows)
{
    m_rowsHint = rows;
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &QWidget::updateGeometry, Qt::UniqueConnection);
    updateGeometry();
}

// Adds up frame, row numbers, columns, heading and both scroll bars. With a hint of 5 and a row
// height of 24, the rows take 120 pixels of the height. The default row height is used, so rows
// resized one by one do not count.
QSize SpreadGrid::sizeHint() const
{
    if (m_rowsHint < 0) return QTableView::sizeHint();
    const int frame = 2 * frameWidth();
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int numbers = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    return QSize(frame + numbers + horizontalHeader()->length() + bar,
                 frame + horizontalHeader()->sizeHint().height() + rowHeight * m_rowsHint + bar);
}

// Aligns the column to the right and makes it at least wide enough for the sample text given. The
// column number is checked because the width, unlike the alignment, is set directly on the view.
void SpreadGrid::setAmountColumn(int col, const QString& widest)
{
    setAlignment(AllRows, col, Qt::AlignRight | Qt::AlignVCenter);
    const int need = fontMetrics().horizontalAdvance(widest) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    if (col >= 1 && col <= maxCols() && need > columnWidth(col - 1)) setColumnWidth(col - 1, need);
}

bool SpreadGrid::isLocked(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c && c->locked;
}

void SpreadGrid::setCellBackground(int row, int col, const QColor& colour)
{
    m_model->forCells(row, col, [&colour](SpreadCell& c) { c.background = colour; }, true);
}

QColor SpreadGrid::cellBackground(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->background : QColor();
}

void SpreadGrid::setCellBottomBorder(int row, int col, const QColor& colour)
{
    m_model->forCells(row, col, [&colour](SpreadCell& c) { c.bottomBorder = colour; }, true);
}

QColor SpreadGrid::cellBottomBorder(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->bottomBorder : QColor();
}

// The text as displayed, formatted by the cell; value() below gives the stored text, which is the
// one to calculate with.
QString SpreadGrid::text(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->shown() : QString();
}

QString SpreadGrid::value(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->value : QString();
}

// False means that the cell does not exist or did not accept the text; in both cases the view is
// not notified.
bool SpreadGrid::setText(int row, int col, const QString& text)
{
    SpreadCell* c = m_model->cell(row, col);
    if (!c || !c->assign(text)) return false;
    m_model->touch(row, col);
    return true;
}

// Turns the value into text and leaves it to setText to accept or refuse it. Numbers take fixed
// routes instead of a locale's format, so the result does not depend on the machine's settings.
bool SpreadGrid::setValue(int row, int col, const QVariant& value)
{
    // Currency is not among the built-in type ids of the switch, so it is tested first. It passes
    // as its raw integer and does not go through a double, which could lose digits.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return setText(row, col, decimaltext::fromRaw4(value.value<Currency>().raw()));
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return setText(row, col, decimaltext::fromDouble(value.toDouble()));
    case QMetaType::Bool:
        return setText(row, col, value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
        return setText(row, col, QString::number(value.toLongLong()));
    default:
        return setText(row, col, value.isNull() ? QString() : value.toString());
    }
}

// Text that is no number reads as zero, but a number that does not fit a Currency throws overflow,
// so a wrong amount is not passed on silently.
Currency SpreadGrid::currency(int row, int col) const
{
    const auto c = decimaltext::canonical(value(row, col));
    if (!c) return Currency();
    const auto raw = decimaltext::toRaw4(*c);
    if (!raw) throw AppError::overflow();
    return Currency::fromRaw(*raw);
}

double SpreadGrid::number(int row, int col) const
{
    const auto c = decimaltext::canonical(value(row, col));
    return c && !c->isEmpty() ? c->toDouble() : 0.0;
}

// Reduces the text to no decimals before converting instead of going through a double, so long
// whole numbers keep their last digits.
qint64 SpreadGrid::wholeNumber(int row, int col) const
{
    const auto c = decimaltext::canonical(value(row, col));
    if (!c || c->isEmpty()) return 0;
    return decimaltext::fixed(*c, 0).toLongLong();
}

bool SpreadGrid::isChecked(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c && c->type == CellType::CheckBox && c->value == u"1";
}

// Writes the value directly and ignores cells that are not ticks, so the call cannot put "1" or
// "0" into a text cell.
void SpreadGrid::setChecked(int row, int col, bool checked)
{
    SpreadCell* c = m_model->cell(row, col);
    if (!c || c->type != CellType::CheckBox) return;
    c->value = checked ? QStringLiteral("1") : QStringLiteral("0");
    m_model->touch(row, col);
}

// Judged by the displayed text: spaces alone count as blank, and so does a cell outside the grid.
bool SpreadGrid::isBlank(int row, int col) const
{
    return text(row, col).trimmed().isEmpty();
}

// -1 stands for no choice, for a cell of another type and for a cell outside the grid alike.
int SpreadGrid::listIndex(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c && c->type == CellType::DropDown ? c->listIndex : -1;
}

void SpreadGrid::setListIndex(int row, int col, int index)
{
    SpreadCell* c = m_model->cell(row, col);
    if (!c || c->type != CellType::DropDown) return;
    c->choose(index);
    m_model->touch(row, col);
}

QVariant SpreadGrid::key(int row, int col) const
{
    const SpreadCell* c = m_model->cell(row, col);
    return c ? c->key : QVariant();
}

// Sets the key alone: text and list index stay, and the view is not notified, as this method does
// not touch the cell.
void SpreadGrid::setKey(int row, int col, const QVariant& key)
{
    SpreadCell* c = m_model->cell(row, col);
    if (c) c->key = key;
}

void SpreadGrid::clearCell(int row, int col) { clearRange(row, col, row, col); }

// Clears values in a rectangle, both corners included, and trims it to the grid first. In a grid
// of 3 rows, rows 0 to 9 become rows 1 to 3. The trimming is also what allows the loop to use the
// cell pointer without testing it.
void SpreadGrid::clearRange(int row1, int col1, int row2, int col2)
{
    row1 = qMax(1, row1);
    col1 = qMax(1, col1);
    row2 = qMin(maxRows(), row2);
    col2 = qMin(maxCols(), col2);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) m_model->cell(r, c)->clearValue();
    // One notice covers the whole block instead of one per cell. A range that is reversed or lies
    // outside the grid is empty after trimming and sends none.
    if (row1 <= row2 && col1 <= col2)
        emit m_model->dataChanged(m_model->index(row1 - 1, col1 - 1), m_model->index(row2 - 1, col2 - 1));
}

void SpreadGrid::clearValues() { clearRange(1, 1, maxRows(), maxCols()); }

void SpreadGrid::insertRows(int row, int count) { m_model->insertGridRows(row, count); }
void SpreadGrid::deleteRows(int row, int count) { m_model->removeGridRows(row, count); }

// 0 means that there is no current cell; real rows and columns start at 1.
int SpreadGrid::activeRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 0; }
int SpreadGrid::activeCol() const { return currentIndex().isValid() ? currentIndex().column() + 1 : 0; }

void SpreadGrid::setActiveCell(int row, int col)
{
    const QModelIndex i = m_model->index(row - 1, col - 1);
    if (i.isValid()) setCurrentIndex(i);
}

// Tells whether Tab, or Shift+Tab with next false, would jump around the end of the grid. It asks
// moveCursor for the target without going there and compares the two in reading order. From the
// last cell the target is the first one, which is not ahead, so the answer is true; no move at all
// counts as a wrap too.
bool SpreadGrid::tabWouldWrap(bool next)
{
    const QModelIndex from = currentIndex();
    if (!from.isValid()) return false;
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!to.isValid() || to == from) return true;
    const bool ahead = to.row() > from.row() || (to.row() == from.row() && to.column() > from.column());
    return next ? !ahead : ahead;
}

// At the edge of the grid Tab goes on to the next widget instead of starting over. QWidget's
// version is called directly because the table's own would use the key to move between cells.
bool SpreadGrid::focusNextPrevChild(bool next)
{
    if (tabKeyNavigation() && tabWouldWrap(next)) return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

// Applies the same rule when Tab is pressed in an open editor, where the key arrives as a hint
// instead of a key event. Ctrl with Tab leaves the grid from any cell.
void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool tabbed = next || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool control = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    if (tabbed && (control || tabWouldWrap(next))) {
        // NoHint keeps the view from opening an editor in the wrapped-to cell. The editor is
        // closed before the focus moves, so that closing does not pull the focus back to the grid
        // afterwards.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QWidget::focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid and are not reported by keyPressed. The backward
// direction can arrive as Backtab or as Tab with Shift, and both are treated alike.
void SpreadGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Sent before the key is handled, so the listener gets the cell the key was pressed in, not
    // the one it leads to. The cell is looked up afterwards, because a listener may have moved the
    // current cell or changed the grid.
    emit keyPressed(event->key(), activeRow(), activeCol());
    const SpreadCell* c = m_model->cellAt(currentIndex());
    if (c && c->type == CellType::Button && !c->locked && event->key() == Qt::Key_Space) {
        // Returns without calling the table's handler, which would offer the same Space to the
        // delegate's editorEvent and report the click a second time.
        emit buttonClicked(activeRow(), activeCol());
        return;
    }
    QTableView::keyPressEvent(event);
}

// leaveCell needs a real cell on both sides, so entering the grid for the first time or losing the
// current cell does not send it. The base class runs first; listeners find the view already on the
// new cell.
void SpreadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (previous.isValid() && current.isValid() && previous != current)
        emit leaveCell(previous.row() + 1, previous.column() + 1, current.row() + 1, current.column() + 1);
}

void SpreadGrid::onFocusChanged(QWidget* old, QWidget* now)
{
    // Editors and their popups are ours too, though a popup is a window of its own.
    const auto inside = [this](QWidget* w) {
        // Climbs the parents, which works across windows as a popup still has its parent widget. A
        // null widget, as when the application loses the focus, counts as outside, so switching to
        // another program also sends focusLeft.
        for (; w; w = w->parentWidget())
            if (w == this) return true;
        return false;
    };
    if (inside(old) && !inside(now)) emit focusLeft();
}

// Writes size, headings, lists, column formats, cells that are not plain, and the caller's own
// fields. Columns and cells share one ListTable, so a list used by both is stored once.
void SpreadGrid::saveToFile(const QString& path, const QVariantMap& fields) const
{
    const auto& contents = m_model->contents();
    ListTable lists;
    QJsonArray columns;
    for (const SpreadCell& c : contents.columns) columns.append(cellToJson(c, lists));
    QJsonArray cells;
    for (int r = 0; r < int(contents.rows.size()); ++r)
        for (int c = 0; c < contents.cols; ++c) {
            const SpreadCell& cell = contents.rows[size_t(r)][size_t(c)];
            if (isPlain(cell)) continue;
            QJsonObject o = cellToJson(cell, lists);
            o.insert("row", r + 1);
            o.insert("col", c + 1);
            cells.append(o);
        }
    QJsonArray headers;
    for (int c = 0; c < contents.cols; ++c) headers.append(contents.headers.value(c));
    // Built after the loops above, because lists.toJson() must see the lists that the columns and
    // cells have registered.
    const QJsonObject root{
        {"format", "tavrel-grid"}, {"version", FileVersion},
        {"rows", int(contents.rows.size())}, {"cols", contents.cols},
        {"headers", headers}, {"lists", lists.toJson()}, {"columns", columns}, {"cells", cells},
        {"fields", QJsonObject::fromVariantMap(fields)},
    };
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure on the way
    // leaves an existing file untouched. Opening, writing and committing are tried in that order,
    // and the first failure ends in the same error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        throw AppError(FileError::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
}

// Checks in order: file, JSON, format mark, version, size, then contents. Grid and fields are
// changed in the last two steps, after the final check, so an exception leaves both as they were.
// fields may be null if the caller does not want them.
void SpreadGrid::loadFromFile(const QString& path, QVariantMap* fields)
{
    QFile file(path);
    if (!file.exists()) throw AppError(FileError::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(FileError::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) badFile(path, parseError.errorString());
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != u"tavrel-grid") badFile(path, QStringLiteral("not a grid file"));
    // A missing version reads as 0 and is refused like one that is too new.
    if (root.value("version").toInt(0) < 1 || root.value("version").toInt() > FileVersion)
        badFile(path, QStringLiteral("version %1").arg(root.value("version").toInt()));
    // A missing size becomes -1 and is refused, while 0 is a valid empty grid.
    const int rows = root.value("rows").toInt(-1), cols = root.value("cols").toInt(-1);
    if (rows < 0 || rows > MaxFileRows || cols < 0 || cols > MaxFileCols) badFile(path, QStringLiteral("bad size"));

    // Read before columns and cells, which refer to these lists by position.
    QList<QList<ListItem>> lists;
    for (const QJsonValue& list : root.value("lists").toArray()) {
        QList<ListItem> items;
        for (const QJsonValue& item : list.toArray())
            items << ListItem{item.toObject().value("text").toString(), keyFromJson(item.toObject().value("key"))};
        lists << items;
    }
    SpreadModel::Contents c;
    c.cols = cols;
    for (const QJsonValue& h : root.value("headers").toArray()) c.headers << h.toString();
    const QJsonArray columns = root.value("columns").toArray();
    // There must be exactly one format entry per column, unlike the cells, which are listed just
    // where they differ from a plain one.
    if (columns.size() != cols) badFile(path, QStringLiteral("bad columns"));
    for (const QJsonValue& col : columns) c.columns.push_back(cellFromJson(col.toObject(), lists, path));
    // Builds the full grid of default cells; the entries that follow overwrite single ones. Should
    // a position occur twice, the later entry wins.
    c.rows.assign(size_t(rows), std::vector<SpreadCell>(size_t(cols)));
    for (const QJsonValue& v : root.value("cells").toArray()) {
        const QJsonObject o = v.toObject();
        const int r = o.value("row").toInt(0), k = o.value("col").toInt(0);
        if (r < 1 || r > rows || k < 1 || k > cols) badFile(path, QStringLiteral("cell outside the grid"));
        c.rows[size_t(r - 1)][size_t(k - 1)] = cellFromJson(o, lists, path);
    }
    // The fields may be missing, which gives an empty map; anything present that is not an object
    // is refused.
    const QJsonValue header = root.value("fields");
    if (!header.isUndefined() && !header.isObject()) badFile(path, QStringLiteral("bad fields"));
    m_model->replace(std::move(c));
    if (fields) *fields = header.toObject().toVariantMap();
}

// Writes one sheet with typed cells, so that numbers, ticks and dates stay usable in calculations.
// dateColumns counts from 1, like the grid's own columns. Problems with the file or the sheet name
// are thrown as AppError.
void SpreadGrid::exportXlsx(const QString& path, const QString& sheetName, const QList<int>& dateColumns) const
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray sheet = sheetName.toUtf8();
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) throw AppError(FileError::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(path));
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.constData());
    if (!ws) {
        // Closing is needed even here, since it frees the book, but it can also write a file; that
        // is removed so a failed export leaves none behind.
        workbook_close(book);
        QFile::remove(path);
        throw AppError(FileError::PathFileAccess, QStringLiteral("Invalid sheet name: %1").arg(sheetName));
    }
    // One format per number of decimals, made at first use and then shared by the cells: 2 gives
    // "0.00", 0 gives "0". The formats belong to the book, and workbook_close frees them.
    std::map<int, lxw_format*> numberFormats;
    const auto numberFormat = [&](int decimals) {
        auto& f = numberFormats[decimals];
        if (!f) {
            f = workbook_add_format(book);
            const QByteArray picture = decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
            format_set_num_format(f, picture.constData());
        }
        return f;
    };
    lxw_format* dateFormat = nullptr;
    // Tries the forms in turn: "03/04/2024" fits the first, "3/4/2024" the second, "2024-03-04"
    // the ISO form. Slashed dates are read with the month first. An invalid date means that the
    // text is none of these.
    const auto asDate = [](const QString& text) {
        QDate d = QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
        if (!d.isValid()) d = QDate::fromString(text.trimmed(), QStringLiteral("M/d/yyyy"));
        if (!d.isValid()) d = QDate::fromString(text.trimmed(), Qt::ISODate);
        return d;
    };
    const auto& contents = m_model->contents();
    // The heading row is written if at least one heading has text; otherwise the data starts in
    // the sheet's first row.
    bool headings = false;
    for (const QString& h : contents.headers) headings |= !h.isEmpty();
    if (headings)
        for (int c = 0; c < contents.cols; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), contents.headers.value(c).toUtf8().constData(), nullptr);
    const int firstRow = headings ? 1 : 0;
    for (int r = 0; r < int(contents.rows.size()); ++r)
        for (int c = 0; c < contents.cols; ++c) {
            const SpreadCell& cell = contents.rows[size_t(r)][size_t(c)];
            const auto row = lxw_row_t(firstRow + r);
            const auto col = lxw_col_t(c);
            switch (cell.type) {
            case CellType::Number:
            case CellType::WholeNumber:
                // An empty number cell stays empty in the sheet; converting it would write a 0 the
                // grid does not show.
                if (!cell.value.isEmpty())
                    worksheet_write_number(ws, row, col, cell.value.toDouble(),
                                           numberFormat(cell.type == CellType::Number ? cell.decimals : 0));
                break;
            case CellType::CheckBox:
                worksheet_write_boolean(ws, row, col, cell.value == u"1", nullptr);
                break;
            // Text, drop-down and button cells come here and are written as their stored text, or
            // as a date if their column is listed and the text can be read as one.
            default:
                if (dateColumns.contains(c + 1)) {
                    if (const QDate d = asDate(cell.value); d.isValid()) {
                        if (!dateFormat) {
                            dateFormat = workbook_add_format(book);
                            format_set_num_format(dateFormat, "mm/dd/yyyy");
                        }
                        lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0.0};
                        worksheet_write_datetime(ws, row, col, &when, dateFormat);
                        // Leaves the switch, so a date is not written over as text. Text that is
                        // no date falls through to the string below and is not lost.
                        break;
                    }
                }
                if (!cell.value.isEmpty())
                    worksheet_write_string(ws, row, col, cell.value.toUtf8().constData(), nullptr);
            }
        }
    // The file is put together and written at this point, so a full disk or a path that cannot be
    // written shows up here rather than in workbook_new. The book is freed by this call and must
    // not be used afterwards.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        throw AppError(FileError::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)")
                                          .arg(path, QString::fromUtf8(lxw_strerror(result))));
}
