#include "payables/forms/InvoiceNumber.h"
#include "core/LogError.h"
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include "platform/MessageHost.h"
#include "platform/ui/DatePicker.h"
#include "textentry/Tessary.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using BatchRun::PromptReply;

InvoiceNumber::InvoiceNumber(const BatchRun::PromptRequest& r, QWidget* parent) : QDialog(parent), m_entryType(r.entryType)
{
    setObjectName(QStringLiteral("InvoiceNumber"));
    QString caption = QStringLiteral("Enter Invoice Number");
    switch (r.entryType) {
    case 3: caption += QStringLiteral(" - Manual Entry"); break;
    case 4: caption += QStringLiteral(" - Manual Entry + Date"); break;
    case 5: caption += QStringLiteral(" - Department + Date"); break;
    case 6: caption += QStringLiteral(" - Invoice Number + Date"); break;
    case 7: caption += QStringLiteral(" - Description + Manual Entry"); break;
    case 9: caption += QStringLiteral(" - Invoice Number + 2 digit year"); break;
    default: break;
    }
    setWindowTitle(caption);
    move(TavrelGlobal::gMainLeft / 15, TavrelGlobal::gMainTop / 15);

    auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); return w; };
    lblInvoice = new QLabel(r.invoiceLabel, this);
    named(lblInvoice, "lblInvoice");
    lblInvoice->setFrameShape(QFrame::Box);
    lblInvoice->setMinimumHeight(70);
    lblInvoice->setMargin(4);
    Label1 = new QLabel(r.label1, this);
    named(Label1, "Label1");
    Label2 = new QLabel(r.label2, this);
    named(Label2, "Label2");
    lblDepartment = new QLabel(r.departmentLabel, this);
    named(lblDepartment, "lblDepartment");
    lblDepartment->setFrameShape(QFrame::Box);
    lblDepartment->setMinimumWidth(160);
    txtManual = new Tessary(this);
    named(txtManual, "txtManual");
    txtManual->letMaxLength(32);
    dtInvoice = new DatePicker(this);
    named(dtInvoice, "dtInvoice");
    dtInvoice->setDate(r.invoiceDate.isValid() ? r.invoiceDate : QDate::currentDate());
    chkDate = new QCheckBox(QStringLiteral("Use DATE for all Invoices"), this);
    named(chkDate, "chkDate");
    lblCheck = new QLabel(QStringLiteral("Check #/Date"), this);
    named(lblCheck, "lblCheck");
    txtCheck = new Tessary(this);
    named(txtCheck, "txtCheck");
    txtCheck->letSTYLE(Tessary::txtNUMERIC);
    txtCheck->letJustify(Tessary::txtRight);
    txtCheck->letMaxLength(6);
    txtCheck->letText(r.checkText);
    dtCheck = new DatePicker(this);
    named(dtCheck, "dtCheck");
    dtCheck->setDate(r.checkDate);
    chkCheck = new QCheckBox(QStringLiteral("Keep DATE && Increment Check Number"), this);
    named(chkCheck, "chkCheck");

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblDepartment, 0, 1);
    grid->addWidget(txtManual, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(dtInvoice, 1, 1);
    grid->addWidget(chkDate, 1, 2);
    grid->addWidget(lblCheck, 2, 0);
    grid->addWidget(txtCheck, 2, 1);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(dtCheck);
    checkRow->addWidget(chkCheck);
    grid->addLayout(checkRow, 2, 2);

    // What each option shows of the entry fields.
    const int t = r.entryType;
    const bool known = t >= 0 && t <= 9;
    txtManual->setVisible(t == 3 || t == 4 || t == 7);
    lblDepartment->setVisible(known && t != 0 && t != 3 && t != 4);
    const bool dated = t == 4 || t == 5 || t == 6 || t == 8 || t == 9;
    dtInvoice->setVisible(dated);
    chkDate->setVisible(dated);
    Label2->setVisible(dated || t == 7);
    Label1->setVisible(!r.label1.isEmpty());
    if (t == 7) {
        grid->removeWidget(txtManual);
        grid->addWidget(txtManual, 1, 1);
    }
    for (QWidget* w : {static_cast<QWidget*>(lblCheck), static_cast<QWidget*>(txtCheck), static_cast<QWidget*>(dtCheck),
                       static_cast<QWidget*>(chkCheck)})
        w->setVisible(r.prePaid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* captions[] = {"ACCEPT", "SKIP INVOICE"};
    for (int i = 0; i < 2; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        buttons->addWidget(Cmd[size_t(i)]);
    }
    Cmd[0]->setDefault(true);
    cmdInvoice = new QPushButton(QStringLiteral("Edit Invoice"), this);
    cmdInvoice->setObjectName(QStringLiteral("cmdInvoice"));
    connect(cmdInvoice, &QPushButton::clicked, this, &InvoiceNumber::cmdInvoice_Click);
    buttons->addWidget(cmdInvoice);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInvoice);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    if (txtManual->isVisibleTo(this)) txtManual->setFocus();
}

PromptReply InvoiceNumber::reply() const
{
    PromptReply p;
    p.answer = m_answer;
    p.manual = txtManual->Text();
    p.invoiceDate = dtInvoice->date();
    p.checkText = txtCheck->Text();
    p.checkDate = dtCheck->date();
    p.useDateForAll = chkDate->isChecked();
    p.keepCheck = chkCheck->isChecked();
    return p;
}

// The intended answer is tried on a copy, and m_answer changes only when no problem comes back.
// After a refused entry the dialog stays open, and leaving it then still counts as a skip.
void InvoiceNumber::finish(PromptReply::Answer answer)
{
    PromptReply candidate = reply();
    candidate.answer = answer;
    if (const std::optional<QString> problem = BatchRun::replyProblem(m_entryType, candidate)) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(*problem, Msg::OKOnly, windowTitle());
        txtManual->setFocus();
        return;
    }
    m_answer = answer;
    accept();
}

void InvoiceNumber::Cmd_Click(int index)
{
    if (index == 0) {
        finish(PromptReply::Accept);
    } else {
        // No check of the entries here: a skipped invoice may have incomplete fields.
        m_answer = PromptReply::Skip;
        reject();
    }
}

void InvoiceNumber::cmdInvoice_Click() { finish(PromptReply::Edit); }

// The dialog lives on the stack, so its values are copied into the reply before it is destroyed.
// When it was not accepted the answer is set to Skip, yet the other fields still carry what was on
// screen.
PromptReply InvoiceNumber::ask(const BatchRun::PromptRequest& request, QWidget* parent)
{
    InvoiceNumber prompt(request, parent);
    if (prompt.exec() != QDialog::Accepted) {
        PromptReply skip = prompt.reply();
        skip.answer = PromptReply::Skip;
        return skip;
    }
    return prompt.reply();
}
