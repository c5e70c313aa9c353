#pragma once
// "Journal Names": the journal names of the ledger in use, edited in place. A changed cell is
// written when it is left, the empty last row adds a name, Delete removes the selected one;
// a refused change shows why and puts the stored name back.
#include <QWidget>

class QTableWidget;
class QTableWidgetItem;
class QPushButton;

class JournalNames : public QWidget {
    Q_OBJECT
public:
    explicit JournalNames(QWidget* parent = nullptr);
    // The designed size: the workspace frames a child at its size hint.
    QSize sizeHint() const override { return {430, 240}; }

    void fill();
    QTableWidget* grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed(QTableWidgetItem* item);
    void removeCurrent();

    QTableWidget* m_grid;
    QPushButton* m_exit;
    bool m_filling = false;
};
