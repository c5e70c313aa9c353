#pragma once
// The multi-column list with search: rows of text columns, each row keeping its record key
// (qint64 in Qt::UserRole of column 0). Rows count from 0, as list indexes do; -1 is no row.
#include "platform/ui/ListSearch.h"
#include <QTreeWidget>

class MultiColumnList : public QTreeWidget {
    Q_OBJECT
public:
    using Match = listsearch::Match;
    static constexpr int KeyRole = Qt::UserRole;

    explicit MultiColumnList(QWidget* parent = nullptr);

    // Column headings; the heading line shows only when a shown one is not empty. A column
    // headed "Key" is hidden (listsearch::isKeyHeading).
    void setColumns(const QStringList& headings);
    int addRow(const QStringList& columns, const QVariant& key = QVariant());
    // A loader's "text<TAB>key" row; see listsearch::keyOfTabbed.
    int addTabbedRow(const QString& line, const QVariant& key = QVariant());

    int rowCount() const { return topLevelItemCount(); }
    QString text(int row, int col) const;
    QVariant key(int row) const;

    int currentRow() const;
    void setCurrentRow(int row);              // -1 leaves no row current or selected
    QVariant currentKey() const;              // null when no row is current
    bool selectKey(const QVariant& key);      // false (and no row) when no row has it

    int findRow(const QString& text, int column, Match match = Match::Exact, int from = 0) const;
    // Makes the row found current and selected, or leaves none; returns it (-1 when none).
    int search(const QString& text, int column, Match match = Match::Exact);
    // The column that typed letters search (by prefix).
    void setSearchColumn(int column) { m_searchColumn = column; }
    int searchColumn() const { return m_searchColumn; }

    void setMultiSelect(bool on);
    bool multiSelect() const;
    QList<int> selectedRows() const;          // in row order
    QVariantList selectedKeys() const;
    void setRowSelected(int row, bool selected);

signals:
    void currentRowChanged(int row);
    void rowActivated(int row);               // double-click or Enter

protected:
    void keyboardSearch(const QString& search) override;

private:
    int m_searchColumn = 0;
    listsearch::TypeAhead m_typed;
};
