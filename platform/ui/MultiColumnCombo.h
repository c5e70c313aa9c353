#pragma once
// The multi-column combo with search: its popup shows every column but a "Key" one, the box one
// of them (column 0 unless told), each row keeps its record key. Rows count from 0; -1 is no row.
#include "platform/ui/ListSearch.h"
#include <QComboBox>

class QStandardItemModel;

class MultiColumnCombo : public QComboBox {
    Q_OBJECT
public:
    using Match = listsearch::Match;
    static constexpr int KeyRole = Qt::UserRole;

    explicit MultiColumnCombo(QWidget* parent = nullptr);

    void setColumns(const QStringList& headings);
    int addRow(const QStringList& columns, const QVariant& key = QVariant());
    int addTabbedRow(const QString& line, const QVariant& key = QVariant());
    // Rows and typed text go; the columns stay.
    void clearRows();

    int rowCount() const { return count(); }
    int columnCount() const;
    QString text(int row, int col) const;
    QVariant key(int row) const;
    void setShownColumn(int column) { setModelColumn(column); }

    int currentRow() const { return currentIndex(); }
    void setCurrentRow(int row) { setCurrentIndex(row < rowCount() ? row : -1); }
    QVariant currentKey() const { return key(currentRow()); }
    bool selectKey(const QVariant& key);

    int findRow(const QString& text, int column, Match match = Match::Exact, int from = 0) const;
    int search(const QString& text, int column, Match match = Match::Exact);
    void setSearchColumn(int column) { m_searchColumn = column; }
    int searchColumn() const { return m_searchColumn; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStandardItemModel* m_rows;
    int m_searchColumn = 0;
    listsearch::TypeAhead m_typed;
};
