#pragma once
// "Enter Invoice Number": the numbering prompt of a batch run, one invoice at a time. The run
// fills it from a request and reads the reply; ACCEPT, SKIP INVOICE and Edit Invoice are each
// their own answer.
#include "payables/BatchRun.h"
#include <QDialog>
#include <array>

class DatePicker;
class QCheckBox;
class QLabel;
class QPushButton;
class Tessary;

class InvoiceNumber : public QDialog {
    Q_OBJECT
public:
    explicit InvoiceNumber(const BatchRun::PromptRequest& request, QWidget* parent = nullptr);

    // Shows the prompt modally and returns the answer (Escape and closing are SKIP INVOICE).
    static BatchRun::PromptReply ask(const BatchRun::PromptRequest& request, QWidget* parent);

    BatchRun::PromptReply reply() const;
    void Cmd_Click(int index);     // 0 ACCEPT, 1 SKIP INVOICE
    void cmdInvoice_Click();

    QLabel* lblInvoice;
    QLabel* lblDepartment;
    QLabel* Label1;
    QLabel* Label2;
    Tessary* txtManual;
    DatePicker* dtInvoice;
    QCheckBox* chkDate;
    QLabel* lblCheck;
    Tessary* txtCheck;
    DatePicker* dtCheck;
    QCheckBox* chkCheck;
    std::array<QPushButton*, 2> Cmd{};
    QPushButton* cmdInvoice;

private:
    void finish(BatchRun::PromptReply::Answer answer);
    int m_entryType = 0;
    BatchRun::PromptReply::Answer m_answer = BatchRun::PromptReply::Skip;
};
