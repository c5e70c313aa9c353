/*
 * Builds the controls the balance windows share and keeps the account list in the order chosen by
 * the option buttons. The constructor creates the controls but places only the option buttons; a
 * derived class lays out the others, calls fillAccounts() while loading and fitToContent() last.
 * Changing the order stores the setting and refills the list, and picking an account calls the
 * showBalances() of the derived class.
 */
#include "ledger/forms/BalanceWindow.h"
#include "core/LogError.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "ledger/BalanceWindows.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

BalanceWindow::BalanceWindow(QWidget* parent, const QString& name, const QString& title) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    m_by = new QGroupBox(QStringLiteral("By:"), this);
    auto* by = new QHBoxLayout(m_by);
    const char* captions[3] = {"Name", "New Acct Number", "Old Acct Number"};
    for (int i = 0; i < 3; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), m_by);
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        by->addWidget(Option1[size_t(i)]);
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    lstAccounts = new MultiColumnCombo(this);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    lstAccounts->setProperty("Tag", TavrelGlobal::FPTag);
    lstAccounts->setColumns({QStringLiteral("Name"), QStringLiteral("Key")});
    lstAccounts->setMinimumContentsLength(30);
    grdBalance = new SpreadGrid(this);
    grdBalance->setObjectName(QStringLiteral("grdBalance"));
    grdBalance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdExit = new QPushButton(QStringLiteral("EXIT"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    // The virtual call sits in a lambda that runs on a user's pick, after construction, so it
    // reaches the derived class.
    connect(lstAccounts, QOverload<int>::of(&QComboBox::activated), this, [this] { showBalances(); });
    const int order = BalanceWindows::accountOrder();
    // The stored order is an index into the three buttons, so it must be 0 to 2. Checking a button
    // from code does not emit clicked, so the setting is not written back here.
    Option1[size_t(order)]->setChecked(true);
}

// The order is taken from the buttons and not from the stored setting, so the list follows what
// the window shows even when storing failed. With no button checked, order 0 applies.
void BalanceWindow::fillAccounts()
{
    int order = 0;
    for (int i = 0; i < 3; ++i)
        if (Option1[size_t(i)]->isChecked()) order = i;
    TavrelGlobal::fillList(lstAccounts, BalanceWindows::accounts(order));
}

void BalanceWindow::showAmounts(int first, int last)
{
    for (int c = first; c <= last; ++c) grdBalance->setAmountColumn(c);
}

// An estimate from the average character width plus 16 pixels: 30 characters of 7 pixels give 226.
int BalanceWindow::namesWidth(int characters) const { return grdBalance->fontMetrics().averageCharWidth() * characters + 16; }

void BalanceWindow::fitToContent()
{
    grdBalance->widenColumnsToContents();
    grdBalance->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    WindowRoom::fitWhenShown(this);
}

// Checks the button itself, so a direct call has the same effect as a click. If the setting cannot
// be stored, the failure is reported and the list is still reordered.
void BalanceWindow::Option1_Click(int index)
{
    Option1[size_t(index)]->setChecked(true);
    try {
        BalanceWindows::setAccountOrder(index);
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
    }
    fillAccounts();
}

qint32 BalanceWindow::account() const
{
    return lstAccounts->currentRow() < 0 ? -1 : qint32(lstAccounts->currentKey().toLongLong());
}

void BalanceWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
