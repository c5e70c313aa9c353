/*
 * Keeps two grids stacked, one on view at a time: yearly figures per account, and the months of
 * the account that was double-clicked. Choosing a company refills the departments and selects the
 * first one, choosing a department changes only that number, and both end in showOverview, which
 * needs both numbers to be zero or more. The hidden key column of the overview carries the account
 * number into the month view. The caption of the single button records which view is showing, so
 * caption and stacked page have to change together.
 */
#include "ledger/forms/BudgetDisp.h"
#include "ledger/forms/EntryGrid.h"
#include "core/LogError.h"
#include "core/Startup.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "ledger/BalanceWindows.h"
#include "ledger/Budgets.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("DOUBLE-CLICK to view monthly detail for an account.");
QString money(const Currency& c) { return Vb::Format(c, BalanceWindows::Money); }
}  // namespace

BudgetDisp::BudgetDisp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BudgetDisp"));
    setWindowTitle(QStringLiteral("Budget Display"));
    lstCompanies = keyedList(this, "lstCompanies", true, 25);
    lstDepartments = keyedList(this, "lstDepartments", true, 25);
    grdOverview = new SpreadGrid(this);
    grdOverview->setObjectName(QStringLiteral("grdOverview"));
    grdOverview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOverview->setMaxCols(5);
    const char* headings[5] = {"Account", "Budget", "Actual", "Difference", "Key"};
    for (int c = 1; c <= 5; ++c) grdOverview->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    // Hiding and column widths count columns from 0, headers and cell texts from 1, so 4 here is
    // the Key column that is written and read as column 5.
    grdOverview->setColumnHidden(4, true);
    grdOverview->setColumnWidth(0, 250);
    for (int c = 2; c <= 4; ++c) grdOverview->setAmountColumn(c);
    grdBudgets = new SpreadGrid(this);
    grdBudgets->setObjectName(QStringLiteral("grdBudgets"));
    grdBudgets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdBudgets->setMaxCols(3);
    grdBudgets->setMaxRows(13);
    const char* monthHeadings[3] = {"Budget", "Actual", "Difference"};
    for (int c = 1; c <= 3; ++c) {
        grdBudgets->setColumnHeader(c, QString::fromLatin1(monthHeadings[c - 1]));
        grdBudgets->setAmountColumn(c);
    }
    Label2 = new QLabel(kHint, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Cmd = new QPushButton(QStringLiteral("EXIT"), this);
    Cmd->setObjectName(QStringLiteral("Cmd"));

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Company"), this), 0, 0);
    lists->addWidget(lstCompanies, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Department"), this), 0, 2);
    lists->addWidget(lstDepartments, 0, 3);
    m_grids = new QStackedLayout;
    m_grids->addWidget(grdOverview);
    m_grids->addWidget(grdBudgets);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(Label2);
    layout->addLayout(m_grids, 1);
    layout->addWidget(Cmd, 0, Qt::AlignRight);
    resize(608, 372);   // 9120 by 5580 twips
    grdOverview->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    WindowRoom::fitWhenShown(this);

    // QComboBox emits activated for a user's choice, not for a selection made in code, so the
    // department selected inside lstCompanies_Click does not load the overview a second time.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstDepartments, QOverload<int>::of(&QComboBox::activated), this, [this] { lstDepartments_Click(); });
    connect(grdOverview, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { grdOverview_DblClick(i.row() + 1); });
    connect(Cmd, &QPushButton::clicked, this, [this] { Cmd_Click(); });
    // EXIT is the cancel button: Escape presses it (back to the overview, or closes).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Cmd, &QPushButton::click);
    // Only companies are loaded here; departments and figures wait for a choice, as both numbers
    // start at -1. A failed read is reported and the window still opens.
    try {
        TavrelGlobal::fillList(lstCompanies, BalanceWindows::companies());
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
    }
}

void BudgetDisp::lstCompanies_Click()
{
    // Without a selected row whose key is above 0, the previous company and department stay in
    // force and their overview is loaded again.
    if (lstCompanies->currentRow() >= 0 && lstCompanies->currentKey().toLongLong() > 0) {
        m_company = qint32(lstCompanies->currentKey().toLongLong());
        TavrelGlobal::fillList(lstDepartments, BalanceWindows::departments(m_company));
        lstDepartments->setCurrentRow(lstDepartments->rowCount() > 0 ? 0 : -1);
        // The selection above raises no signal, so the number is taken here. A company without
        // departments gives -1, which stops showOverview before it asks for figures.
        m_department = lstDepartments->currentRow() >= 0 ? qint32(lstDepartments->currentKey().toLongLong()) : -1;
    }
    showOverview();
}

void BudgetDisp::lstDepartments_Click()
{
    if (lstDepartments->currentRow() >= 0) m_department = qint32(lstDepartments->currentKey().toLongLong());
    showOverview();
}

void BudgetDisp::showOverview()
{
    if (m_company < 0 || m_department < 0) return;
    // Emptied before the query, so that a failed read leaves no figures of the previous choice
    // under the new one.
    grdOverview->setMaxRows(0);
    try {
        const QList<Budgets::OverviewRow> rows = Budgets::overview(m_company, m_department);
        grdOverview->setMaxRows(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            grdOverview->setText(i + 1, 1, rows[i].description);
            grdOverview->setText(i + 1, 2, money(rows[i].budget));
            grdOverview->setText(i + 1, 3, money(rows[i].actual));
            grdOverview->setText(i + 1, 4, money(rows[i].difference));
            // Written as plain digits because grdOverview_DblClick turns this text back into the
            // account number.
            grdOverview->setText(i + 1, 5, QString::number(rows[i].account));
        }
        grdOverview->widenColumnsToContents();
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
    }
}

void BudgetDisp::grdOverview_DblClick(int row)
{
    if (row < 1 || row > grdOverview->maxRows()) return;
    m_account = qint64(Vb::Val(grdOverview->text(row, 5)));
    m_grids->setCurrentWidget(grdBudgets);
    // The lists are disabled while months are on view: a new choice would reload the hidden
    // overview and leave the old department's months showing. Cmd_Click enables them again.
    lstCompanies->setEnabled(false);
    lstDepartments->setEnabled(false);
    Cmd->setText(QStringLiteral("Return"));
    if (m_company < 0 || m_department < 0 || m_account < 0) return;
    // Cleared first because rows are filled only when months() returns a value; otherwise the last
    // account's months would remain. Month m goes to row m from element m - 1, so March is row 3,
    // element 2.
    grdBudgets->clearRange(1, 1, 13, 3);
    try {
        if (const auto months = Budgets::months(m_company, m_department, m_account))
            for (int m = 1; m <= 12; ++m) {
                const Budgets::MonthRow& r = (*months)[size_t(m - 1)];
                grdBudgets->setText(m, 1, money(r.budget));
                grdBudgets->setText(m, 2, money(r.actual));
                grdBudgets->setText(m, 3, money(r.difference));
            }
    } catch (const AppError& error) {
        // The month view goes on with what it has, and says what is missing.
        LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
    }
    Label2->setText(grdOverview->text(row, 1));
}

void BudgetDisp::Cmd_Click()
{
    // The caption is the only record of the current view, and it must match the text set in
    // grdOverview_DblClick exactly. If the two differed, the button would close the window instead
    // of going back.
    if (Cmd->text() == QLatin1String("Return")) {
        Cmd->setText(QStringLiteral("EXIT"));
        m_grids->setCurrentWidget(grdOverview);
        lstCompanies->setEnabled(true);
        lstDepartments->setEnabled(true);
        Label2->setText(kHint);
        return;
    }
    close();
}
