#pragma once
// "Update Orphaned Transactions": one grid row per orphaned account key, a new account picked
// for each, and PROCESS to move the chosen ones.
#include "ledger/OrphanRepair.h"
#include <QWidget>

class QLabel;
class QProgressBar;
class SpreadGrid;

class frmCorrect : public QWidget {
    Q_OBJECT
public:
    // Searches at once, as the window opens.
    explicit frmCorrect(QWidget* parent = nullptr);
    // The designed size: the workspace frames a child at its size hint.
    QSize sizeHint() const override { return {639, 346}; }
    SpreadGrid* grid() const { return m_grid; }
    // The pairs whose new-account cell holds a chosen account, in grid order.
    std::vector<OrphanRepair::Repair> chosenRepairs() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search();
    void process();

    SpreadGrid* m_grid;
    QLabel* m_label;
    QProgressBar* m_progress;
    std::vector<OrphanRepair::Orphan> m_orphans;
};
