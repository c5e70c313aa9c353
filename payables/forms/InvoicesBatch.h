#pragma once
// "Invoice Batch List": the recurring invoice batches. Add a batch, remove the ticked ones,
// open the first ticked one's templates in the invoice list, or process the ticked ones into
// invoices with the processing options below the list. One window at a time.
#include "payables/BatchRun.h"
#include <QWidget>
#include <array>

class DatePicker;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

class InvoicesBatch : public QWidget {
    Q_OBJECT
public:
    enum Column { ColName, ColLastDate, ColOption, ColSelect, ColKey, Columns };

    explicit InvoicesBatch(QWidget* parent = nullptr);
    ~InvoicesBatch() override;
    // The open window, or null.
    static InvoicesBatch* instance();

    void GetBatchInvoiceList();
    void Cmd_Click(int index);       // 0 EXIT, 1 ADD A BATCH, 2 REMOVE BATCH, 3 PROCESS BATCH, 4 EDIT BATCH
    void chkDate_Click(int index);
    bool ticked(int row) const;
    void setTicked(int row, bool on);
    QComboBox* optionBox(int row) const;

    // The prompt the runs ask; the numbering prompt window unless a test puts its own.
    BatchRun::Prompt prompt;
    BatchRun::State runState;

    QTableWidget* lstBatch;
    std::array<QPushButton*, 5> Cmd{};
    QGroupBox* fraOptions;
    std::array<QCheckBox*, 2> chkDate{};
    std::array<DatePicker*, 2> txtDate{};

private:
    void optionChosen(int row);
    void editBatch(int row);
    bool m_filling = false;
};
