#pragma once
// "Get Companies From Hestra" / "Get Departments From Hestra": the two choices, GET RECORDS,
// and the status lines of the rows that were not simply added.
#include "ledger/HestraImport.h"
#include <QWidget>

class QCheckBox;
class QListWidget;
class QProgressBar;

class frmMaintenance : public QWidget {
    Q_OBJECT
public:
    // The mode comes from gMaintenanceMode, as the menu sets it.
    explicit frmMaintenance(QWidget* parent = nullptr);
    // The designed size: the workspace frames a child at its size hint.
    QSize sizeHint() const override { return {533, 302}; }
    HestraImport::Mode mode() const { return m_mode; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void getRecords();

    HestraImport::Mode m_mode;
    QCheckBox* m_replace;
    QCheckBox* m_clear;
    QListWidget* m_status;
    QProgressBar* m_progress;
};
