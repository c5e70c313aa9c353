#include "payables/forms/InvoiceSelection.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "payables/PaymentSelection.h"
#include "payables/clsInvoiceSelection.h"
#include "payables/forms/PayablesWindows.h"
#include "platform/Clock.h"
#include "platform/ui/DatePicker.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

InvoiceSelection::InvoiceSelection(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceSelection"));
    setWindowTitle(QStringLiteral("Select Invoices for Payment"));
    resize(439, 300);   // 6585 by 4500 twips
    auto* layout = new QVBoxLayout(this);

    auto* due = new QHBoxLayout;
    auto* dueLabel = new QLabel(QStringLiteral("Pay all invoices with a payment due date that is on or before:"));
    dueLabel->setWordWrap(true);
    dtDueDate = new DatePicker;
    dtDueDate->setObjectName(QStringLiteral("dtDueDate"));
    dtDueDate->setDate(Clock::today());
    due->addWidget(dueLabel, 1);
    due->addWidget(dtDueDate);
    layout->addLayout(due);

    auto* force = new QGroupBox(QStringLiteral("Force Discount"));
    auto* forceLayout = new QVBoxLayout(force);
    auto* forceLabel = new QLabel(QStringLiteral("You must decide if you want to take available discounts even if the payment "
                                                 "due date on the invoice has passed."));
    forceLabel->setWordWrap(true);
    chkDiscount = new QCheckBox;
    chkDiscount->setObjectName(QStringLiteral("chkDiscount"));
    auto* chkText = new QLabel(QStringLiteral("Normally, if the payment due date has passed, the discount is not taken.  "
                                              "However, you may choose to take the discounts anyway by checking this box."));
    chkText->setWordWrap(true);
    chkText->setBuddy(chkDiscount);
    auto* chkRow = new QHBoxLayout;
    chkRow->addWidget(chkDiscount, 0, Qt::AlignTop);
    chkRow->addWidget(chkText, 1);
    forceLayout->addWidget(forceLabel);
    forceLayout->addLayout(chkRow);
    layout->addWidget(force);

    auto* options = new QGroupBox(QStringLiteral("Selection Options"));
    auto* optionsLayout = new QVBoxLayout(options);
    optClear_0 = new QRadioButton(QStringLiteral("Select and add invoices to payment list"));
    optClear_0->setObjectName(QStringLiteral("optClear_0"));
    optClear_1 = new QRadioButton(QStringLiteral("Clear list then select invoices"));
    optClear_1->setObjectName(QStringLiteral("optClear_1"));
    optClear_0->setChecked(true);
    optionsLayout->addWidget(optClear_0);
    optionsLayout->addWidget(optClear_1);
    layout->addWidget(options);

    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Its room is kept while it is hidden, so showing it squeezes nothing.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    Cmd_0 = new QPushButton(QStringLiteral("Process"));
    Cmd_0->setObjectName(QStringLiteral("Cmd_0"));
    Cmd_0->setDefault(true);
    Cmd_1 = new QPushButton(QStringLiteral("Cancel"));
    Cmd_1->setObjectName(QStringLiteral("Cmd_1"));
    buttons->addStretch();
    buttons->addWidget(Cmd_0);
    buttons->addWidget(Cmd_1);
    layout->addLayout(buttons);
    connect(Cmd_0, &QPushButton::clicked, this, [this] { Cmd_Click(0); });
    connect(Cmd_1, &QPushButton::clicked, this, [this] { Cmd_Click(1); });
}

void InvoiceSelection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded) return;
    m_loaded = true;
    // Marks change under every other open window: they are closed first.
    PayablesWindows::closeOtherWindows(this);
}

void InvoiceSelection::SelectInvoices()
{
    const Proc proc(PaymentSelection::Title);
    PaymentSelection::Options options;
    options.dueBy = dtDueDate->date();
    options.forceDiscount = chkDiscount->isChecked();
    options.clearFirst = optClear_1->isChecked();
    // Override cursors stack up, so this one must be restored exactly once on each way out. Both
    // ways do it before a message appears, so the message is not shown under the wait pointer.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int marked = 0;
    try {
        marked = PaymentSelection::selectInvoices(TavrelGlobal::ledgerDb(), options, [this](int done, int total) {
            // The range is set on the call that reports 1, so the count has to start there: with
            // 40 invoices the first call passes 1 and 40, and the bar then fills by one step in
            // forty.
            if (done == 1) {
                ProgressBar1->setMaximum(total);
                ProgressBar1->show();
            }
            ProgressBar1->setValue(done);
        });
    } catch (const AppError& e) {
        QApplication::restoreOverrideCursor();
        LogError::ReportError(e, QString(), Msg::Critical, PaymentSelection::Title);
        return;
    }
    QApplication::restoreOverrideCursor();
    // When nothing was marked no completion message appears.
    if (marked > 0) LogError::ErrMsgBox(QStringLiteral("Invoice Selection Completed..."), Msg::OKOnly, QString());
}

void InvoiceSelection::Cmd_Click(int index)
{
    if (index == 0) {
        SelectInvoices();
        if (LogError::ErrMsgBox(QStringLiteral("Print the Invoice Payment Report now? "), Msg::YesNo, QString()) == Msg::Yes) {
            // Cleared before the start so that a true value left by an earlier report does not
            // carry over.
            TavrelGlobal::gReportStop = false;
            // The lambda captures nothing, so the report does not depend on this window, which is
            // closed straight afterwards.
            RunReport([] { makeReportObject<clsInvoiceSelection>()->InvoiceSelection(); }, nullptr,
                      clsInvoiceSelection::ReportName);
        }
    }
    close();
}
