/*
 * Lets the user tick accounts for one report section and stores the ticks on SAVE.
 * AccountSelection must run before the window is shown: it loads m_lines and keeps the range name
 * and section that SAVE writes back to. m_lines is the one record of the ticks; a click, SELECT
 * ALL or CLEAR ALL changes it, and showLines then redraws the table from it. A table row and its
 * m_lines index are the same number.
 */
#include "ledger/forms/AcctSelection.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Account Selection");
}

AcctSelection::AcctSelection(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AcctSelection"));
    setWindowTitle(kCaption);
    setModal(true);
    grdAccounts = new QTableWidget(0, 3, this);
    grdAccounts->setObjectName(QStringLiteral("grdAccounts"));
    grdAccounts->setHorizontalHeaderLabels({QStringLiteral("Account"), QString(), QString()});
    grdAccounts->setColumnHidden(2, true);
    grdAccounts->verticalHeader()->hide();
    grdAccounts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdAccounts->setColumnWidth(1, 40);
    grdAccounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAccounts->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(grdAccounts, &QTableWidget::cellClicked, this, [this](int row, int column) { grdAccounts_Click(row, column); });

    auto* buttons = new QHBoxLayout;
    const char* captions[4] = {"SAVE", "CANCEL", "SELECT ALL", "CLEAR ALL"};
    for (int i = 0; i < 4; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        // A button in a QDialog is otherwise auto-default and would take Enter while it has the
        // focus; this leaves Enter to SAVE.
        Cmd[size_t(i)]->setAutoDefault(false);
        buttons->addWidget(Cmd[size_t(i)]);
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    Cmd[0]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdAccounts);
    layout->addLayout(buttons);
    resize(520, 480);
    // Centring uses the size just set, so it has to follow resize.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AcctSelection::AccountSelection(const QString& tableName, const QString& reportName, qint32 section,
                                     const QString& firstCategory, const QString& secondCategory)
{
    const Proc proc("AcctSelection_AccountSelection");
    m_rangeName = AccountRanges::reportName(tableName, reportName);
    m_section = section;
    setWindowTitle(kCaption + QStringLiteral(": ") + reportName);
    m_lines = AccountRanges::load(TavrelGlobal::ledgerDb(), m_rangeName, section, firstCategory, secondCategory);
    showLines();
}

void AcctSelection::showLines()
{
    grdAccounts->setRowCount(int(m_lines.size()));
    for (int row = 0; row < int(m_lines.size()); ++row) {
        const AccountRanges::Line& l = m_lines[size_t(row)];
        auto* text = new QTableWidgetItem(l.text);
        auto* tick = new QTableWidgetItem;
        tick->setCheckState(l.ticked ? Qt::Checked : Qt::Unchecked);
        // Without ItemIsUserCheckable Qt does not flip the box itself; the click handler changes
        // m_lines and the redraw shows the result.
        tick->setFlags(Qt::ItemIsEnabled);
        if (l.heading) {
            QFont bold = text->font();
            bold.setWeight(QFont::Bold);
            text->setFont(bold);
            text->setForeground(Qt::blue);
        }
        grdAccounts->setItem(row, 0, text);
        grdAccounts->setItem(row, 1, tick);
        grdAccounts->setItem(row, 2, new QTableWidgetItem(QString::number(l.key)));
    }
}

void AcctSelection::grdAccounts_Click(int row, int column)
{
    if (column != 1 || row < 0 || row >= int(m_lines.size())) return;
    AccountRanges::setTick(m_lines, size_t(row), !m_lines[size_t(row)].ticked);
    // setTick is given the whole list, so all rows are redrawn and not just the clicked one.
    // setItem deletes the items it replaces.
    showLines();
}

void AcctSelection::Cmd_Click(int index)
{
    const Proc proc("AcctSelection_Cmd_Click");
    switch (index) {
    case 0:
        // The wait cursor is taken back on success and on an AppError, there before the message
        // appears. A failed save leaves the window open with the ticks still in m_lines.
        try {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            AccountRanges::save(TavrelGlobal::ledgerDb(), m_rangeName, m_section, m_lines);
            QApplication::restoreOverrideCursor();
            done(QDialog::Accepted);
        } catch (const AppError& e) {
            QApplication::restoreOverrideCursor();
            LogError::ReportError(e, QString(), Msg::Critical, QStringLiteral("AcctSelection"));
        }
        break;
    case 1: done(QDialog::Rejected); break;
    case 2:
    case 3:
        AccountRanges::setAll(m_lines, index == 2);
        showLines();
        break;
    default: break;
    }
}

// QDialog sends Esc here. CANCEL and the close box therefore call done directly, as going through
// reject would clear the ticks and leave the window open.
void AcctSelection::reject() { Cmd_Click(3); }

void AcctSelection::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(QDialog::Rejected);
}
