#pragma once
// The options dialog: posting method, batch description, cash account and receivables journal;
// the sort order of the transaction edit list; the batch-invoice switch. The row itself is read
// and written by core/ControlTable.
#include "core/ControlTable.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class MultiColumnList;

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // Reads Control into the controls; false (reported) when it cannot be read.
    bool Form_Load();
    // Saves the choices; false (reported) when nothing was saved.
    bool cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void chkBatchOn_Click();
    void SSTab1_Click(int page);

    // The controls' choices as the row would take them.
    ControlTable::OptionsState chosen() const;
    bool batchPageVisited() const { return m_batchPageVisited; }

    QTabWidget* SSTab1;
    std::array<QRadioButton*, 2> optGL{};
    QLineEdit* txtBatch;              // the formatted entry field, or a plain one without it
    MultiColumnList* lstAccounts;
    MultiColumnList* lstJournals;
    QCheckBox* chkMatch;
    std::array<QComboBox*, ControlTable::SortRows> lstEdListSort{};
    std::array<QRadioButton*, 2 * ControlTable::SortRows> optEdListSort{};
    QCheckBox* chkBatchOn;
    QGroupBox* fraStaging;
    QGroupBox* fraInvoice;
    std::array<QRadioButton*, 2> optStaging{};
    std::array<QRadioButton*, 6> optInvoice{};
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdApply;

private:
    void setBatchFramesEnabled(bool on);

    ControlTable::OptionsState m_loaded;
    bool m_batchPageVisited = false;
};
