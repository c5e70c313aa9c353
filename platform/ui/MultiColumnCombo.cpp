#include "platform/ui/MultiColumnCombo.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

MultiColumnCombo::MultiColumnCombo(QWidget* parent) : QComboBox(parent), m_rows(new QStandardItemModel(0, 1, this))
{
    auto* view = new QTreeView(this);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setItemsExpandable(false);
    view->setHeaderHidden(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    setModel(m_rows);
    // setColumns and showPopup cast view() to QTreeView, so the view must stay one.
    setView(view);
}

void MultiColumnCombo::setColumns(const QStringList& headings)
{
    m_rows->setColumnCount(int(qMax<qsizetype>(1, headings.size())));
    m_rows->setHorizontalHeaderLabels(headings);
    auto* tree = static_cast<QTreeView*>(view());
    tree->setHeaderHidden(std::all_of(headings.begin(), headings.end(), [](const QString& h) { return h.isEmpty() || listsearch::isKeyHeading(h); }));
    for (int c = 0; c < headings.size(); ++c) tree->setColumnHidden(c, listsearch::isKeyHeading(headings[c]));
}

int MultiColumnCombo::columnCount() const { return m_rows->columnCount(); }

int MultiColumnCombo::addRow(const QStringList& columns, const QVariant& key)
{
    if (columns.size() > m_rows->columnCount()) m_rows->setColumnCount(int(columns.size()));
    QList<QStandardItem*> items;
    for (const QString& c : columns) {
        auto* item = new QStandardItem(c);
        item->setEditable(false);
        items << item;
    }
    // A row without texts still needs an item to hold its key.
    if (items.isEmpty()) items << new QStandardItem();
    items.front()->setData(listsearch::normalisedKey(key), KeyRole);
    // Qt makes the first row added current; a list here starts with nothing chosen.
    const bool noneChosen = currentIndex() < 0;
    m_rows->appendRow(items);
    // Must follow the append, which is what moves the current index; a row chosen earlier stays
    // chosen.
    if (noneChosen && currentIndex() >= 0) setCurrentIndex(-1);
    return m_rows->rowCount() - 1;
}

int MultiColumnCombo::addTabbedRow(const QString& line, const QVariant& key)
{
    const QStringList columns = listsearch::tabbedColumns(line);
    // A key passed in wins over the one in the line. The last column is shown as text either way.
    return addRow(columns, key.isValid() ? key : listsearch::keyOfTabbed(columns));
}

void MultiColumnCombo::clearRows()
{
    m_rows->removeRows(0, m_rows->rowCount());
    setCurrentIndex(-1);
    // With no row current, the line above changes nothing, so typed text has to be cleared by
    // itself.
    if (isEditable()) clearEditText();
}

QString MultiColumnCombo::text(int row, int col) const
{
    const QStandardItem* item = m_rows->item(row, col);
    return item ? item->text() : QString();
}

QVariant MultiColumnCombo::key(int row) const
{
    const QStandardItem* item = m_rows->item(row, 0);
    return item ? item->data(KeyRole) : QVariant();
}

// The first of several rows with the same key is taken. An invalid key matches none and so clears
// the choice.
bool MultiColumnCombo::selectKey(const QVariant& wanted)
{
    for (int r = 0; r < rowCount(); ++r)
        if (listsearch::sameKey(key(r), wanted)) {
            setCurrentIndex(r);
            return true;
        }
    setCurrentIndex(-1);
    return false;
}

int MultiColumnCombo::findRow(const QString& wanted, int column, Match match, int from) const
{
    return listsearch::findRow(rowCount(), [&](int r) { return text(r, column); }, wanted, match, from);
}

int MultiColumnCombo::search(const QString& wanted, int column, Match match)
{
    const int row = findRow(wanted, column, match);
    setCurrentIndex(row);
    return row;
}

void MultiColumnCombo::showPopup()
{
    auto* tree = static_cast<QTreeView*>(view());
    int width = 0;
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        if (tree->isColumnHidden(c)) continue;
        tree->resizeColumnToContents(c);
        width += tree->columnWidth(c);
    }
    tree->setMinimumWidth(width + tree->verticalScrollBar()->sizeHint().width() + 4);
    QComboBox::showPopup();
}

void MultiColumnCombo::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Printable text, a space included, goes to the search only while the box is not editable;
    // arrows, Enter and all keys of an editable box go to Qt.
    if (!isEditable() && !typed.isEmpty() && typed.at(0).isPrint()) {
        const int row = findRow(m_typed.add(typed), m_searchColumn, Match::Prefix);
        // A miss leaves the choice alone, and finding the current row again emits nothing.
        if (row >= 0 && row != currentIndex()) {
            setCurrentIndex(row);
            // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
            // user.
            emit activated(row);
        }
        return;
    }
    QComboBox::keyPressEvent(event);
}
