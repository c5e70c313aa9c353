#pragma once
// "Bring Balances Forward From DOS Version": the older version's balance files of the
// database folder, the choices of what to write, and PROCESS with a closing summary.
#include "ledger/OldBalances.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class DatePicker;

class BalFwdOld : public QWidget {
    Q_OBJECT
public:
    explicit BalFwdOld(QWidget* parent = nullptr);
    // The designed size: the workspace frames a child at its size hint.
    QSize sizeHint() const override { return {586, 324}; }
    QListWidget* files() const { return m_files; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void process();

    QString m_folder;                          // the database folder, local form
    std::vector<OldBalances::BalanceFile> m_found;
    QListWidget* m_files;
    QComboBox* m_journals;
    QLineEdit* m_description;
    QCheckBox* m_prior;
    QCheckBox* m_open;
    DatePicker* m_date;
    QLabel* m_current;
    QProgressBar* m_records;
    QProgressBar* m_overall;
};
