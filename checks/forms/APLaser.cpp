/*
 * Lets the user choose how a check run prints, then carries it out. The constructor fills the
 * controls from the choices stored in the ledger database and from the settings, and closeEvent
 * writes them back, whether the window closes after printing or by CANCEL. onPrint gathers the
 * controls into CheckRun::Choices and passes hooks through which the run asks for check numbers
 * and shows its progress. The positions of the radio buttons and of the format list are used
 * directly as enum values, so their order is part of the logic.
 */
#include "checks/forms/APLaser.h"
#include "checks/CheckRun.h"
#include "checks/forms/LaserChk.h"
#include "checks/forms/LaserMsg.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include "platform/ui/DatePicker.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace {
const QString kApp = TavrelGlobal::AppTitle;
}

APLaser::APLaser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("APLaser"));
    setWindowTitle(CheckRun::WindowTitle);
    setFixedSize(349, 285);   // 5235 x 4275 twips
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    dtCheck = new DatePicker(this);
    dtCheck->setObjectName(QStringLiteral("dtCheck"));
    dtCheck->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("Check Date:"), dtCheck);
    layout->addLayout(form);
    chkChange = new QCheckBox(QStringLiteral("Change Check # or Date for each Account"), this);
    chkChange->setObjectName(QStringLiteral("chkChange"));
    layout->addWidget(chkChange);
    auto* frame = new QGroupBox(QStringLiteral("Voucher Description Options"), this);
    auto* options = new QVBoxLayout(frame);
    // The order must match CheckRun::VoucherStyle: the button's index is cast to that type when
    // printing and saving, and a stored style picks the button by its number.
    const char* captions[] = {"Building Address", "First Line of Allocations", "Payroll Format"};
    for (int i = 0; i < 3; ++i) {
        optVoucher[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        optVoucher[i]->setObjectName(QStringLiteral("optVoucher_%1").arg(i));
        options->addWidget(optVoucher[i]);
    }
    layout->addWidget(frame);
    auto* lists = new QFormLayout;
    lstVersion = new QComboBox(this);
    lstVersion->setObjectName(QStringLiteral("lstVersion"));
    // The position is cast to CheckFiles::CheckFormat, is saved as the "Blankchk" setting and, at
    // 0, enables the printer list. Inserting an entry would change the meaning of settings already
    // saved.
    lstVersion->addItems({QStringLiteral("Continuous"), QStringLiteral("Blankchk V 1"), QStringLiteral("Blankchk V 2")});
    lists->addRow(QStringLiteral("Check Format:"), lstVersion);
    lstPrinters = new QComboBox(this);
    lstPrinters->setObjectName(QStringLiteral("lstPrinters"));
    lists->addRow(QStringLiteral("Printer for Coninuous:"), lstPrinters);
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("PRINT"), this);
    print->setObjectName(QStringLiteral("Cmd_0"));
    print->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Cmd_1"));
    cancel->setShortcut(Qt::Key_Escape);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("ENTER:Print Checks       ESC:EXIT       TAB:Move Cursor"), this));
    connect(print, &QPushButton::clicked, this, &APLaser::onPrint);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(lstVersion, &QComboBox::currentIndexChanged, this, &APLaser::enablePrinters);

    // Checked before the database is read, so that one style is selected even when openChoices
    // raises an error.
    optVoucher[0]->setChecked(true);
    try {
        const CheckRun::StoredChoices stored = CheckRun::openChoices(TavrelGlobal::ledgerDb());
        optVoucher[int(stored.voucher)]->setChecked(true);
        chkChange->setChecked(stored.changeEachAccount);
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), 0, CheckRun::WindowTitle);
    }
    const int format = Settings::GetSetting(kApp, QStringLiteral("Options"), QStringLiteral("Blankchk"), QStringLiteral("0")).toInt();
    // A saved value outside 0 to 2, such as 7, falls back to 0, the continuous format; text that
    // is not a number already reads as 0.
    lstVersion->setCurrentIndex(format >= 0 && format <= 2 ? format : 0);
    lstPrinters->addItems(Printer::instance().deviceNames());
    const QString saved = Settings::GetSetting(kApp, QStringLiteral("Printers"), QStringLiteral("APCheck"), lstPrinters->itemText(0));
    // findText gives -1 for a saved printer that is no longer listed. Nothing is then selected,
    // and currentText is empty when the choices are gathered.
    lstPrinters->setCurrentIndex(lstPrinters->findText(saved));
    // With a saved format of 0 the index does not change and no signal arrives, so the state of
    // the list is set here directly.
    enablePrinters();
}

void APLaser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again, for example after the window was hidden. Only the first may close
    // the others, or windows opened since would be closed too.
    if (std::exchange(m_shown, true)) return;
    // The run pays what other windows show and edit: they are closed first.
    QMdiArea* area = nullptr;
    // The area is not the direct parent, since a subwindow lies between, so the search climbs
    // until it finds one. Outside an MDI area nothing is closed.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    if (!area) return;
    // subWindowList returns a list of its own, so closing windows inside the loop does not disturb
    // it.
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() != this) sub->close();
}

void APLaser::enablePrinters() { lstPrinters->setEnabled(lstVersion->currentIndex() == 0); }

void APLaser::onPrint()
{
    // An index of -1 must be stopped here, before it is cast to a format below.
    if (lstVersion->currentIndex() < 0) {
        LogError::ErrMsgBox(QStringLiteral("You must select a check format."), 0, CheckRun::WindowTitle);
        return;
    }
    CheckRun::Choices choices;
    for (int i = 0; i < 3; ++i)
        if (optVoucher[i]->isChecked()) choices.voucher = CheckRun::VoucherStyle(i);
    choices.format = CheckFiles::CheckFormat(lstVersion->currentIndex());
    choices.changeEachAccount = chkChange->isChecked();
    choices.checkDate = dtCheck->date();
    choices.printer = lstPrinters->currentText();

    CheckRun::Hooks hooks;
    // Override cursors form a stack, so the calls must stay paired. The wait cursor set before the
    // run is taken off while the user types and put back afterwards: the depth goes 1, 0, 1, and
    // the last restore brings it to 0. The account is passed by reference, so the dialog can
    // change the one the run is using.
    hooks.askNumber = [this](CheckRun::Account& account) {
        QApplication::restoreOverrideCursor();
        LaserChk dialog(this);
        dialog.ask(account);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    hooks.showProgress = [this](const CheckRun::Account& account) {
        // Created at the first report of progress and reused for the later accounts; closeEvent
        // closes it.
        if (!m_progress) m_progress = new LaserMsg(this);
        m_progress->show(account);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CheckRun::printChecks(choices, hooks);
    QApplication::restoreOverrideCursor();
    // Closing also saves the choices, through closeEvent.
    close();
}

void APLaser::closeEvent(QCloseEvent* event)
{
    // The error is caught here because Qt does not support exceptions leaving an event handler.
    // The database is written first, so when that fails the two settings stay as they were too.
    try {
        CheckRun::StoredChoices stored;
        for (int i = 0; i < 3; ++i)
            if (optVoucher[i]->isChecked()) stored.voucher = CheckRun::VoucherStyle(i);
        stored.changeEachAccount = chkChange->isChecked();
        CheckRun::saveChoices(TavrelGlobal::ledgerDb(), stored);
        Settings::SaveSetting(kApp, QStringLiteral("Options"), QStringLiteral("Blankchk"), QString::number(lstVersion->currentIndex()));
        Settings::SaveSetting(kApp, QStringLiteral("Printers"), QStringLiteral("APCheck"), lstPrinters->currentText());
    } catch (const AppError&) {
        // Choices not kept: the next run starts from the stored ones.
    }
    if (m_progress) m_progress->close();
    event->accept();
}
