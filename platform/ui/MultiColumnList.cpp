#include "platform/ui/MultiColumnList.h"
#include <QHeaderView>
#include <algorithm>

MultiColumnList::MultiColumnList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        // now is null when no item is current any more, which listeners see as -1.
        emit currentRowChanged(now ? indexOfTopLevelItem(now) : -1);
    });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        emit rowActivated(indexOfTopLevelItem(item));
    });
}

void MultiColumnList::setColumns(const QStringList& headings)
{
    setColumnCount(int(qMax<qsizetype>(1, headings.size())));
    setHeaderLabels(headings);
    setHeaderHidden(std::all_of(headings.begin(), headings.end(), [](const QString& h) { return h.isEmpty() || listsearch::isKeyHeading(h); }));
    for (int c = 0; c < headings.size(); ++c) setColumnHidden(c, listsearch::isKeyHeading(headings[c]));
}

int MultiColumnList::addRow(const QStringList& columns, const QVariant& key)
{
    // A row wider than the list widens it, so that no cell stays hidden.
    if (columns.size() > columnCount()) setColumnCount(int(columns.size()));
    auto* item = new QTreeWidgetItem(columns);
    // Converted on the way in, so key, currentKey and selectedKeys return integral keys as qint64
    // whatever type the caller used.
    item->setData(0, KeyRole, listsearch::normalisedKey(key));
    addTopLevelItem(item);
    return rowCount() - 1;
}

int MultiColumnList::addTabbedRow(const QString& line, const QVariant& key)
{
    const QStringList columns = listsearch::tabbedColumns(line);
    return addRow(columns, key.isValid() ? key : listsearch::keyOfTabbed(columns));
}

QString MultiColumnList::text(int row, int col) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(col) : QString();
}

QVariant MultiColumnList::key(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, KeyRole) : QVariant();
}

int MultiColumnList::currentRow() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void MultiColumnList::setCurrentRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    // Any row out of range lands here, not just -1. The selection is cleared separately because in
    // multi-select mode rows can be selected without being current.
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    if (!multiSelect()) clearSelection();
    setCurrentItem(item);
    // Current and selected are separate states in Qt, so the row is selected explicitly.
    item->setSelected(true);
    scrollToItem(item);
}

QVariant MultiColumnList::currentKey() const { return key(currentRow()); }

bool MultiColumnList::selectKey(const QVariant& wanted)
{
    // With duplicate keys the first row wins; an invalid key matches nothing and ends with no row
    // current.
    for (int r = 0; r < rowCount(); ++r)
        if (listsearch::sameKey(key(r), wanted)) {
            setCurrentRow(r);
            return true;
        }
    setCurrentRow(-1);
    return false;
}

int MultiColumnList::findRow(const QString& wanted, int column, Match match, int from) const
{
    return listsearch::findRow(rowCount(), [&](int r) { return text(r, column); }, wanted, match, from);
}

int MultiColumnList::search(const QString& wanted, int column, Match match)
{
    const int row = findRow(wanted, column, match);
    // A miss passes -1 on, so the earlier choice is dropped instead of standing for a text it does
    // not match.
    setCurrentRow(row);
    return row;
}

void MultiColumnList::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Read from the widget instead of a flag, so a mode set through setSelectionMode counts too.
bool MultiColumnList::multiSelect() const { return selectionMode() != QAbstractItemView::SingleSelection; }

QList<int> MultiColumnList::selectedRows() const
{
    QList<int> rows;
    // Walks the rows because selectedItems promises no row order.
    for (int r = 0; r < rowCount(); ++r)
        if (topLevelItem(r)->isSelected()) rows << r;
    return rows;
}

QVariantList MultiColumnList::selectedKeys() const
{
    QVariantList keys;
    for (int r : selectedRows()) keys << key(r);
    return keys;
}

void MultiColumnList::setRowSelected(int row, bool selected)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setSelected(selected);
}

void MultiColumnList::keyboardSearch(const QString& typed)
{
    // Replaces Qt's own search. "s" and then "m" in quick succession look for "sm", each time from
    // row 0 and not from the current row.
    const int row = findRow(m_typed.add(typed), m_searchColumn, Match::Prefix);
    // Unlike search, a miss keeps the current row, so a mistyped letter does not lose the place.
    if (row >= 0) setCurrentRow(row);
}
