#pragma once
// "Select Invoices for Payment": the due-date limit, the force-discount box and the choice to
// clear earlier marks; "Process" marks the invoices and offers the payment list.
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class InvoiceSelection : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceSelection(QWidget* parent = nullptr);

    void Cmd_Click(int index);   // 0 Process, 1 Cancel
    void SelectInvoices();

    QDateEdit* dtDueDate;
    QCheckBox* chkDiscount;
    QRadioButton* optClear_0;
    QRadioButton* optClear_1;
    QPushButton* Cmd_0;
    QPushButton* Cmd_1;
    QProgressBar* ProgressBar1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_loaded = false;
};
