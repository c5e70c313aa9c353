#include "payables/forms/InvoicesBatch.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/frmMain.h"
#include "payables/InvoiceBook.h"
#include "payables/RecurringBatches.h"
#include "payables/forms/Invoice.h"
#include "payables/forms/InvoiceNumber.h"
#include "payables/forms/Invoices.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/DatePicker.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using RecurringBatches::Title;

namespace {

// Points to the window created last. A QPointer turns null when its object is destroyed, so it
// cannot dangle.
QPointer<InvoicesBatch> g_instance;

// The position in this list is the number stored for a batch, so the order must not change. There
// must also be exactly ten entries, because the "(none)" entry is addressed as index 10.
const char* const kOptions[] = {
    "0 - Date",
    "1 - Description + Date",
    "2 - Description",
    "3 - Manual Entry",
    "4 - Manual Entry + Date",
    "5 - Department + Date",
    "6 - Invoice Number + Date",
    "7 - Description + Manual Entry",
    "8 - Invoice Number + Month/Year",
    "9 - Invoice Number + 2 digit year",
};

// The wait pointer while a run works; the prompt shows the normal one.
class WaitPointer {
public:
    // Tied to a scope so that the pointer is restored even when the run ends with an exception.
    // The error message in Cmd_Click then appears under the normal pointer.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

InvoicesBatch::InvoicesBatch(QWidget* parent) : QWidget(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("InvoicesBatch"));
    setWindowTitle(QStringLiteral("Invoice Batch List"));
    resize(582, 410);   // 8730 by 6150 twips

    lstBatch = new QTableWidget(this);
    lstBatch->setObjectName(QStringLiteral("lstBatch"));
    lstBatch->setColumnCount(Columns);
    lstBatch->setHorizontalHeaderLabels(
        {QStringLiteral("Batch Name"), QStringLiteral("Last Processed"), QStringLiteral("Numbering"), QStringLiteral("Select"),
         QStringLiteral("Key")});
    // The key column is hidden from the user but needed by each action, which reads the batch key
    // from its user data.
    lstBatch->setColumnHidden(ColKey, true);
    lstBatch->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBatch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBatch->verticalHeader()->hide();
    lstBatch->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    lstBatch->setColumnWidth(ColLastDate, 140);
    lstBatch->setColumnWidth(ColOption, 230);
    lstBatch->setColumnWidth(ColSelect, 60);
    // A click anywhere on a row's tick box cell flips it.
    connect(lstBatch, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Clicks are ignored while the rows are being rebuilt.
        if (column == ColSelect && !m_filling) setTicked(row, !ticked(row));
    });

    // The position of a caption is the index passed to Cmd_Click, so this order has to match the
    // cases there.
    const char* captions[] = {"EXIT", "ADD A BATCH", "REMOVE BATCH", "PROCESS BATCH", "EDIT BATCH"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        buttons->addWidget(Cmd[size_t(i)]);
    }
    buttons->addStretch();

    fraOptions = new QGroupBox(QStringLiteral("Processing Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    auto* options = new QHBoxLayout(fraOptions);
    const char* dateCaptions[] = {"Assign Invoice Date", "Assign Payment Due Date"};
    for (int i = 0; i < 2; ++i) {
        chkDate[size_t(i)] = new QCheckBox(QString::fromLatin1(dateCaptions[i]), fraOptions);
        chkDate[size_t(i)]->setObjectName(QStringLiteral("chkDate_%1").arg(i));
        txtDate[size_t(i)] = new DatePicker(fraOptions);
        txtDate[size_t(i)]->setObjectName(QStringLiteral("txtDate_%1").arg(i));
        txtDate[size_t(i)]->setDate(Clock::today());
        // Each date can be edited only while its box is ticked, and both boxes start unticked.
        txtDate[size_t(i)]->setEnabled(false);
        // The clicked signal comes from the user, not from setChecked, so code that ticks a box
        // must call chkDate_Click itself.
        connect(chkDate[size_t(i)], &QCheckBox::clicked, this, [this, i] { chkDate_Click(i); });
        options->addWidget(chkDate[size_t(i)]);
        options->addWidget(txtDate[size_t(i)]);
        options->addSpacing(20);
    }
    options->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstBatch, 1);
    layout->addLayout(buttons);
    layout->addWidget(fraOptions);

    // Called from inside a run, when the wait pointer is showing. The arrow is stacked on top of
    // it for the length of the dialog, and restoring brings the wait pointer back.
    prompt = [this](const BatchRun::PromptRequest& r) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        BatchRun::PromptReply reply = InvoiceNumber::ask(r, this);
        QApplication::restoreOverrideCursor();
        return reply;
    };
    // runState belongs to the window and is passed to each run, so what one batch leaves in it is
    // there for the next, apart from the flag that Cmd_Click clears.
    runState.runDate = Clock::today();

    const Proc proc("InvoicesBatch_Form_Load");
    GetBatchInvoiceList();
}

// Clears the pointer only if it still means this window; a newer one may have taken its place.
// Doing it here makes instance() return null from this point, before the base classes are torn
// down.
InvoicesBatch::~InvoicesBatch()
{
    if (g_instance == this) g_instance = nullptr;
}

// Returns null when no such window is open, so callers have to check.
InvoicesBatch* InvoicesBatch::instance() { return g_instance; }

// Builds each row anew, so all ticks are lost and rows may change position. An AppError is handled
// inside, which makes sure m_filling is switched off again afterwards.
void InvoicesBatch::GetBatchInvoiceList()
{
    const Proc proc("InvoicesBatch_GetBatchInvoiceList");
    m_filling = true;
    try {
        const std::vector<RecurringBatches::Batch> list = RecurringBatches::batches(TavrelGlobal::ledgerDb());
        lstBatch->setRowCount(int(list.size()));
        for (int r = 0; r < int(list.size()); ++r) {
            const RecurringBatches::Batch& b = list[size_t(r)];
            lstBatch->setItem(r, ColName, new QTableWidgetItem(b.name));
            lstBatch->setItem(r, ColLastDate, new QTableWidgetItem(b.lastDate.isValid() ? b.lastDate.toString(QStringLiteral("MM/dd/yyyy h:mm AP")) : QString()));
            auto* box = new QComboBox(lstBatch);
            box->setObjectName(QStringLiteral("cboOption_%1").arg(r));
            for (const char* o : kOptions) box->addItem(QString::fromLatin1(o));
            bool ok = false;
            const int option = b.invoiceOption.toInt(&ok);
            // A stored 4 selects entry 4. A null, a text that is no number or a value such as 12
            // gets an extra "(none)" entry at index 10, so the user sees that no numbering has
            // been chosen.
            if (!b.invoiceOption.isNull() && ok && option >= 0 && option <= 9) box->setCurrentIndex(option);
            else {
                box->addItem(QStringLiteral("(none)"));
                box->setCurrentIndex(10);
            }
            // Connected only after the stored option has been selected, so filling the list writes
            // nothing back. The captured row number holds until the next refill, which puts new
            // boxes in place.
            connect(box, &QComboBox::currentIndexChanged, this, [this, r] { optionChosen(r); });
            lstBatch->setCellWidget(r, ColOption, box);
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled);   // the click on the cell flips it, not the item itself
            tick->setCheckState(Qt::Unchecked);
            lstBatch->setItem(r, ColSelect, tick);
            auto* key = new QTableWidgetItem(QString::number(b.key));
            // Kept as a number next to the text, so reading it back needs no parsing.
            key->setData(Qt::UserRole, b.key);
            lstBatch->setItem(r, ColKey, key);
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::OKOnly, Title);
    }
    m_filling = false;
}

// A row without a tick item counts as not ticked.
bool InvoicesBatch::ticked(int row) const
{
    const QTableWidgetItem* item = lstBatch->item(row, ColSelect);
    return item && item->checkState() == Qt::Checked;
}

void InvoicesBatch::setTicked(int row, bool on)
{
    if (QTableWidgetItem* item = lstBatch->item(row, ColSelect)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Null when the cell holds no widget or one of another kind; optionChosen tests for that.
QComboBox* InvoicesBatch::optionBox(int row) const { return qobject_cast<QComboBox*>(lstBatch->cellWidget(row, ColOption)); }

// Stores a numbering choice as soon as it is made, without a save button. Index 10 is the "(none)"
// entry, which is never written.
void InvoicesBatch::optionChosen(int row)
{
    if (m_filling) return;
    QComboBox* box = optionBox(row);
    if (!box || box->currentIndex() < 0 || box->currentIndex() > 9) return;
    const Proc proc("InvoicesBatch_lstBatch_Validate");
    try {
        RecurringBatches::setInvoiceOption(TavrelGlobal::ledgerDb(), qint32(lstBatch->item(row, ColKey)->data(Qt::UserRole).toInt()),
                                           box->currentIndex());
        // Once a real option is stored, "(none)" is taken away and cannot be picked again. The
        // current index is below 10 at this point, so the removal does not shift it. If storing
        // fails the entry stays.
        if (box->count() > 10) box->removeItem(10);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The numbering option was not stored: "), Msg::OKOnly, Title);
    }
}

void InvoicesBatch::chkDate_Click(int index)
{
    txtDate[size_t(index)]->setEnabled(chkDate[size_t(index)]->isChecked());
}

void InvoicesBatch::Cmd_Click(int index)
{
    const Proc proc("InvoicesBatch_Cmd_Click");
    MessageHost& host = MessageHost::current();
    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        switch (index) {
        case 0: close(); break;
        case 1: {
            const std::optional<QString> name =
                host.inputBox(QStringLiteral("Enter name for new Invoice Batch"), QStringLiteral("Batch Invoice List"), QString());
            if (name && RecurringBatches::addBatch(d, *name)) GetBatchInvoiceList();
            break;
        }
        case 2: {
            if (LogError::ErrMsgBox(QStringLiteral("Do you want to delete the selected batches?"), Msg::YesNo, Title) != Msg::Yes)
                break;
            for (int r = 0; r < lstBatch->rowCount(); ++r)
                if (ticked(r)) RecurringBatches::removeBatch(d, qint32(lstBatch->item(r, ColKey)->data(Qt::UserRole).toInt()));
            GetBatchInvoiceList();
            break;
        }
        case 3: {
            bool any = false;
            for (int r = 0; r < lstBatch->rowCount(); ++r) any = any || ticked(r);
            if (!any) {
                host.beep();
                LogError::ErrMsgBox(QStringLiteral("You must select at least one batch for processing."), Msg::OKOnly, Title);
                break;
            }
            if (LogError::ErrMsgBox(QStringLiteral("Process the selected batches?"), Msg::YesNo, Title) != Msg::Yes) break;
            BatchRun::Options options;
            if (chkDate[0]->isChecked()) options.invoiceDate = txtDate[0]->date();
            if (chkDate[1]->isChecked()) options.dueDate = txtDate[1]->date();
            const std::vector<RecurringBatches::Batch> list = RecurringBatches::batches(d);
            for (int r = 0; r < lstBatch->rowCount(); ++r) {
                if (!ticked(r)) continue;
                setTicked(r, false);
                const qint32 key = qint32(lstBatch->item(r, ColKey)->data(Qt::UserRole).toInt());
                BatchRun::Batch batch{key, lstBatch->item(r, ColName)->text(), QVariant()};
                QDateTime last;
                for (const RecurringBatches::Batch& b : list)
                    if (b.key == key) {
                        last = b.lastDate;
                        batch.option = b.invoiceOption;
                    }
                if (last.isValid() && last >= Clock::now().addDays(-7) &&
                    LogError::ErrMsgBox(QStringLiteral("This batch has been processed within the past 7 days.\nDo you still wish to "
                                                       "process this batch?"),
                                        Msg::YesNo, TavrelGlobal::AppTitle) != Msg::Yes)
                    continue;
                {
                    WaitPointer wait;
                    BatchRun::ProcessInvoices(d, batch, options, runState, prompt, [this](qint64 invoiceKey) {
                        QApplication::setOverrideCursor(Qt::ArrowCursor);
                        Invoice::editInvoice(this, TavrelGlobal::InvoiceBook::invoices(), invoiceKey, QStringLiteral("Report"));
                        QApplication::restoreOverrideCursor();
                    });
                }
                runState.invDateFlag = false;
            }
            GetBatchInvoiceList();
            break;
        }
        case 4: {
            for (int r = 0; r < lstBatch->rowCount(); ++r)
                if (ticked(r)) {
                    editBatch(r);
                    return;
                }
            host.beep();
            LogError::ErrMsgBox(QStringLiteral("You must select a batch to edit."), Msg::OKOnly, Title);
            break;
        }
        default: break;
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::OKOnly, Title);
        GetBatchInvoiceList();
    }
}

void InvoicesBatch::editBatch(int row)
{
    auto* list = new Invoices(TavrelGlobal::InvoiceBook::batch(qint32(lstBatch->item(row, ColKey)->data(Qt::UserRole).toInt()),
                                                               lstBatch->item(row, ColName)->text()));
    if (TavrelGlobal::gMainForm) {
        TavrelGlobal::gMainForm->showChild(list, frmMain::Placing::Maximized);
    } else {
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->showMaximized();
    }
}
