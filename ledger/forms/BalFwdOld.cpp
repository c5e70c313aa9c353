/*
 * Converts balance files found in the database folder into the ledger, one after another, as the
 * user chooses. The constructor builds the controls and lists the files once, into m_found and in
 * the same order into the list widget, so a row number there is also an index into m_found.
 * process() reads the selection and the choices from the controls, hands the files in turn to
 * OldBalances::convert with a progress callback, and ends with one summary. An AppError stops the
 * run at the file that raised it.
 */
#include "ledger/forms/BalFwdOld.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ui/DatePicker.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

BalFwdOld::BalFwdOld(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BalFwdOld"));
    setWindowTitle(OldBalances::Title);
    resize(sizeHint());
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("lstCompanies"));
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_journals = new QComboBox(this);
    m_journals->setObjectName(QStringLiteral("lstJournals"));
    m_description = new QLineEdit(QStringLiteral("Openning Balance"), this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->setMaxLength(60);
    m_prior = new QCheckBox(QStringLiteral("Move PRIOR YEAR Balances to new Balance Table"), this);
    m_prior->setObjectName(QStringLiteral("chkPrior"));
    m_open = new QCheckBox(QStringLiteral("Create Opennig Balance Transactions"), this);
    m_open->setObjectName(QStringLiteral("chkOpen"));
    m_date = new DatePicker(this);
    m_date->setObjectName(QStringLiteral("dtDate"));
    m_date->setDate(Clock::today());
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("lblCurrent"));
    m_records = new QProgressBar(this);
    m_records->setObjectName(QStringLiteral("ProgressBar1"));
    m_overall = new QProgressBar(this);
    m_overall->setObjectName(QStringLiteral("ProgressBar2"));
    auto* processButton = new QPushButton(QStringLiteral("PROCESS"), this);
    processButton->setObjectName(QStringLiteral("Cmd_0"));
    processButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Cmd_1"));
    connect(processButton, &QPushButton::clicked, this, &BalFwdOld::process);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Choose one or more of the following:"), this));
    left->addWidget(m_files);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Journal:"), m_journals);
    fields->addRow(QStringLiteral("Transaction Description:"), m_description);
    fields->addRow(QStringLiteral("Transaction Date:"), m_date);
    auto* right = new QVBoxLayout;
    right->addWidget(m_prior);
    right->addWidget(m_open);
    right->addLayout(fields);
    right->addWidget(m_current);
    right->addWidget(m_records);
    right->addWidget(new QLabel(QStringLiteral("Overall Progress:"), this));
    right->addWidget(m_overall);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(processButton);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    TavrelGlobal::GetJournals(this);
    // A combo box selects its first item by itself once items arrive, so the selection is taken
    // off again after loading. Until the user picks a journal, process() passes an empty string
    // for it.
    m_journals->setCurrentIndex(-1);
    m_folder = Paths::toLocal(TavrelGlobal::gDataFolder);
    m_found = OldBalances::listFiles(m_folder);
    // The rows must keep the order of m_found: process() uses the row number as its index, so
    // sorting the widget alone would convert the wrong files.
    for (const OldBalances::BalanceFile& f : m_found) m_files->addItem(f.item());
}

void BalFwdOld::process()
{
    QList<int> chosen;
    // Rows are gathered in list order, whatever the order of clicking: with rows 2 and 0 selected,
    // chosen is {0, 2}.
    for (int i = 0; i < m_files->count(); ++i)
        if (m_files->item(i)->isSelected()) chosen << i;
    // One step more than there are files. With three files the maximum is 4, the bar stands at 3
    // after the last one, and the final step is filled after the loop. It also keeps the maximum
    // at 1 when nothing is selected, as a QProgressBar with a range of 0 to 0 shows a busy
    // indicator.
    m_overall->setMaximum(1 + int(chosen.size()));
    m_overall->setValue(0);
    // The choices are read once, before the loop, so the files of one run share the same date,
    // journal and description.
    OldBalances::Choices choices;
    choices.priorYear = m_prior->isChecked();
    choices.openingRows = m_open->isChecked();
    choices.date = m_date->date();
    choices.journal = m_journals->currentIndex() >= 0 ? m_journals->currentText() : QString();
    choices.description = m_description->text();

    // Override cursors stack in Qt, so this call needs one matching restore on both ways out. Each
    // restore comes before the message box, which then opens with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<OldBalances::FileResult> results;
    try {
        db::Database& ledger = TavrelGlobal::ledgerDb();
        for (int i : chosen) {
            const OldBalances::BalanceFile& file = m_found[size_t(i)];
            m_current->setText(file.item());
            results.push_back(OldBalances::convert(ledger, m_folder, file, choices, [this](int done, int total) {
                // A total of 0 becomes 1, which again avoids the busy indicator.
                m_records->setMaximum(qMax(total, 1));
                m_records->setValue(done);
                // Lets the bars and the label repaint during a long conversion. User input is held
                // back, so a second click on PROCESS cannot start a run inside this one.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }));
            m_overall->setValue(m_overall->value() + 1);
        }
    } catch (const AppError& e) {
        QApplication::restoreOverrideCursor();
        LogError::ReportError(e, QString(), Msg::Critical, OldBalances::Title);
        return;
    }
    m_overall->setValue(m_overall->maximum());
    QApplication::restoreOverrideCursor();
    // With no file selected the loop does nothing and no box appears.
    if (!results.empty()) MsgBox(OldBalances::summary(results), Msg::Information, OldBalances::Title);
}

// The window is a plain QWidget, and Qt lets a default button answer Enter only inside a dialog,
// so Enter is handled here. Keys that a focused child has already accepted do not arrive.
void BalFwdOld::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        process();
        return;
    }
    QWidget::keyPressEvent(event);
}
