/*
 * Shows account balances in three windows whose grids the user cannot edit. Each constructor
 * arranges its own lists around the controls inherited from BalanceWindow, connects them, loads
 * them and then sizes the window. A pick in a list leads to showBalances(), directly or through a
 * click handler, which returns quietly until the needed picks are made and otherwise runs one
 * BalanceWindows query and writes its rows. The picks live in the lists themselves, as keys for
 * companies, departments and accounts and as a position for the month. Queries run inside
 * reported(), so a failure becomes a message with the window still open.
 */
#include "ledger/forms/BalanceDisp.h"
#include "ledger/BalanceByAccountList.h"
#include "ledger/forms/EntryGrid.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "ledger/BalanceWindows.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using BalanceWindows::Money;

namespace {

// The names come from the C locale, so they are English on a system in another language. The index
// counts from 0 and the queries want 1 to 12: March is index 2, and callers pass 2 + 1.
QComboBox* monthList(QWidget* parent)
{
    auto* months = new QComboBox(parent);
    months->setObjectName(QStringLiteral("lstMonths"));
    for (int m = 1; m <= 12; ++m) months->addItem(QLocale::c().standaloneMonthName(m));
    return months;
}

QString money(const Currency& amount) { return Vb::Format(amount, Money); }

// Shows a failure of a window's query instead of letting it out of a click.
template <typename F>
void reported(QWidget* window, F&& work)
{
    // Only AppError is caught here. What the work did before it failed stays done, and the caller
    // goes on with the statement after reported().
    try {
        work();
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, window->windowTitle());
    }
}

}  // namespace

// "Account Balances" ------------------------------------------------------------------------

BalanceDisp::BalanceDisp(QWidget* parent) : BalanceWindow(parent, QStringLiteral("BalanceDisp"), QStringLiteral("Account Balances"))
{
    lstCompanies = keyedList(this, "lstCompanies", true, 25);
    lstDepartments = keyedList(this, "lstDepartments", true, 25);
    // The twelve rows are the months, so the size is set once and showBalances() merely rewrites
    // the text.
    grdBalance->setMaxCols(5);
    grdBalance->setMaxRows(12);
    // The month column has no heading: a blank, so the grid does not number it.
    const char* headings[5] = {" ", "Current Year", "YTD", "Prior Year", "YTD"};
    for (int c = 1; c <= 5; ++c) grdBalance->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    // Column 1 is written here and nowhere else, which is why the clearing calls below start at
    // column 2.
    for (int m = 1; m <= 12; ++m) grdBalance->setText(m, 1, QLocale::c().standaloneMonthName(m, QLocale::ShortFormat));
    grdBalance->setLocked(SpreadGrid::AllRows, SpreadGrid::AllCols, true);
    showAmounts(2, 5);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Company"), this), 0, 0);
    lists->addWidget(lstCompanies, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Department"), this), 1, 0);
    lists->addWidget(lstDepartments, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Account"), this), 2, 0);
    lists->addWidget(lstAccounts, 2, 1);
    lists->addWidget(byGroup(), 3, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(grdBalance, 1);
    layout->addWidget(cmdExit, 0, Qt::AlignRight);
    resize(529, 319);   // 7935 by 4785 twips, at least
    // Only the two lists of this window are connected here; a pick in the account list already
    // reaches showBalances() through the base class.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstDepartments, QOverload<int>::of(&QComboBox::activated), this, [this] { lstDepartments_Click(); });
    reported(this, [this] { Form_Load(); });
    // Sizing comes after loading because it measures what the columns hold. It also runs when
    // loading failed.
    fitToContent();
}

// The department list stays empty here, because its content depends on the company. Both queries
// share one reported() call, so if the companies fail the accounts are not loaded either.
void BalanceDisp::Form_Load()
{
    TavrelGlobal::fillList(lstCompanies, BalanceWindows::companies());
    fillAccounts();
}

// Empties the amounts first, since they belong to the company chosen before, then refills the
// departments. The new amounts wait for a pick in the department list.
void BalanceDisp::lstCompanies_Click()
{
    grdBalance->clearRange(1, 2, 12, 5);
    if (lstCompanies->currentRow() < 0) return;
    reported(this, [this] {
        TavrelGlobal::fillList(lstDepartments, BalanceWindows::departments(qint32(lstCompanies->currentKey().toLongLong())));
    });
    // Without a department the guard in showBalances() holds, so picking another account at this
    // point does not pair the new company with a department the user did not choose.
    lstDepartments->setCurrentRow(-1);
}

void BalanceDisp::lstDepartments_Click() { showBalances(); }

void BalanceDisp::showBalances()
{
    // The lists can be used in any order; the pick that completes the set is the one that shows
    // the balances.
    if (lstCompanies->currentRow() < 0 || lstDepartments->currentRow() < 0 || account() < 0) return;
    // Cleared before the query, so a failure leaves blank amounts and not those of the previous
    // pick.
    grdBalance->clearRange(1, 2, 12, 5);
    reported(this, [this] {
        const auto rows = BalanceWindows::monthly(qint32(lstCompanies->currentKey().toLongLong()),
                                                  qint32(lstDepartments->currentKey().toLongLong()), account());
        // Month m goes to grid row m and comes from rows[m - 1], so the query must return at least
        // twelve rows with January first, including months without postings.
        for (int m = 1; m <= 12; ++m) {
            const BalanceWindows::MonthRow& r = rows[size_t(m - 1)];
            grdBalance->setText(m, 2, money(r.current));
            grdBalance->setText(m, 3, money(r.currentToDate));
            grdBalance->setText(m, 4, money(r.prior));
            grdBalance->setText(m, 5, money(r.priorToDate));
        }
    });
}

// "Display Account Balances" ----------------------------------------------------------------

CmpBalanceDisp::CmpBalanceDisp(QWidget* parent)
    : BalanceWindow(parent, QStringLiteral("CmpBalanceDisp"), QStringLiteral("Display Account Balances"))
{
    lstCompanies = keyedList(this, "lstCompanies", true, 25);
    lstMonths = monthList(this);
    lstYears = new QComboBox(this);
    lstYears->setObjectName(QStringLiteral("lstYears"));
    grdBalance->setMaxCols(4);
    const char* headings[4] = {"Dpt", "Name", "Current", "Prior"};
    const int widths[4] = {40, 167, 80, 80};
    // The grid counts columns from 1 for headings and text but from 0 for widths: "Name" is
    // heading 2 and width index 1.
    for (int c = 1; c <= 4; ++c) {
        grdBalance->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
        grdBalance->setColumnWidth(c - 1, widths[c - 1]);
    }
    // Takes the larger of the fixed width and the room for 30 characters. At an average of 6
    // pixels per character that is 6 * 30 + 16 = 196, which beats 167; at 5 pixels it is 166, and
    // 167 stays.
    grdBalance->setColumnWidth(1, std::max(widths[1], namesWidth(30)));
    showAmounts(3, 4);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Company"), this), 0, 0);
    lists->addWidget(lstCompanies, 0, 1, 1, 3);
    lists->addWidget(new QLabel(QStringLiteral("Account"), this), 1, 0);
    lists->addWidget(lstAccounts, 1, 1, 1, 3);
    lists->addWidget(new QLabel(QStringLiteral("Month"), this), 2, 0);
    lists->addWidget(lstMonths, 2, 1);
    lists->addWidget(new QLabel(QStringLiteral("Year"), this), 2, 2);
    lists->addWidget(lstYears, 2, 3);
    lists->addWidget(byGroup(), 3, 0, 1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(grdBalance, 1);
    layout->addWidget(cmdExit, 0, Qt::AlignRight);
    resize(533, 313);   // 7995 by 4695 twips, at least
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstMonths, QOverload<int>::of(&QComboBox::activated), this, [this] { showBalances(); });
    connect(lstYears, QOverload<int>::of(&QComboBox::activated), this, [this] { showBalances(); });
    reported(this, [this] { Form_Load(); });
    fitToContent();
}

// Offers the current year alone until a company is picked; lstCompanies_Click() then replaces it
// with the years found for that company. The month starts at the current one, so March selects
// index 2.
void CmpBalanceDisp::Form_Load()
{
    TavrelGlobal::fillList(lstCompanies, BalanceWindows::companies());
    fillAccounts();
    lstMonths->setCurrentIndex(Clock::today().month() - 1);
    lstYears->clear();
    lstYears->addItem(Vb::Format(qint64(Clock::today().year()), QStringLiteral("0000")));
    lstYears->setCurrentIndex(0);
}

void CmpBalanceDisp::lstCompanies_Click()
{
    // The rows go before anything is queried, so departments of the former company do not remain
    // under the new name.
    grdBalance->setMaxRows(0);
    if (lstCompanies->currentRow() < 0) return;
    // Read before clear(), which drops the index to -1. It is the position that is kept, not the
    // year: position 2 in a new list of two years becomes min(2, 1) = 1. An index of -1 left by an
    // empty list counts as 0.
    const int before = std::max(0, lstYears->currentIndex());
    reported(this, [this, before] {
        lstYears->clear();
        for (int y : BalanceWindows::years(qint32(lstCompanies->currentKey().toLongLong())))
            lstYears->addItem(Vb::Format(qint64(y), QStringLiteral("0000")));
        // The position chosen before, or the last year when the new list is shorter.
        lstYears->setCurrentIndex(lstYears->count() == 0 ? -1 : std::min(before, lstYears->count() - 1));
    });
    // If the year query failed or found nothing, the year index is -1 and this call stops at its
    // guard with the grid empty.
    showBalances();
}

void CmpBalanceDisp::showBalances()
{
    if (lstCompanies->currentRow() < 0 || lstYears->currentIndex() < 0 || account() < 0 || lstMonths->currentIndex() < 0) return;
    reported(this, [this] {
        // The month index is turned into 1 to 12, and the year is read back from the text of the
        // list, where it was put as four digits.
        const auto rows = BalanceWindows::byDepartment(qint32(lstCompanies->currentKey().toLongLong()), account(),
                                                       lstMonths->currentIndex() + 1, int(Vb::Val(lstYears->currentText())));
        // The number of departments differs between companies, so the rows are set before text is
        // written to them and the lock is applied again after the resize.
        grdBalance->setMaxRows(int(rows.size()));
        grdBalance->setLocked(SpreadGrid::AllRows, SpreadGrid::AllCols, true);
        for (int i = 0; i < rows.size(); ++i) {
            grdBalance->setText(i + 1, 1, rows[i].number);
            grdBalance->setText(i + 1, 2, rows[i].name);
            grdBalance->setText(i + 1, 3, money(rows[i].current));
            grdBalance->setText(i + 1, 4, money(rows[i].prior));
        }
        grdBalance->widenColumnsToContents();
    });
    WindowRoom::grow(this);   // room for the rows just shown
}

// "Balances By Account" ---------------------------------------------------------------------

BalanceByAcct::BalanceByAcct(QWidget* parent)
    : BalanceWindow(parent, QStringLiteral("BalanceByAcct"), QStringLiteral("Balances By Account"))
{
    lstMonths = monthList(this);
    // The inherited EXIT button gets a new object name to pair with PRINT. Its click is still
    // connected in the base class.
    cmdExit->setObjectName(QStringLiteral("Command1_0"));
    cmdPrint = new QPushButton(QStringLiteral("PRINT"), this);
    cmdPrint->setObjectName(QStringLiteral("Command1_1"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { printGrid(); });

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Account"), this), 0, 0);
    lists->addWidget(lstAccounts, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Month"), this), 1, 0);
    lists->addWidget(lstMonths, 1, 1);
    lists->addWidget(byGroup(), 0, 2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    buttons->addWidget(cmdPrint);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(grdBalance, 1);
    layout->addLayout(buttons);
    resize(697, 379);   // 10455 by 5685 twips
    connect(lstMonths, QOverload<int>::of(&QComboBox::activated), this, [this] { showBalances(); });
    reported(this, [this] { Form_Load(); });
    fitToContent();
}

void BalanceByAcct::Form_Load()
{
    fillAccounts();
    // The headings are set before an account is chosen, so the empty grid already has its columns
    // when the window is sized.
    setColumns(BalanceWindows::yearColumns());
    lstMonths->setCurrentIndex(Clock::today().month() - 1);
}

// The year columns follow the postings: a posting into a new year while the window is open
// adds a column, and every heading moves with it.
void BalanceByAcct::setColumns(const QList<int>& years)
{
    // Three fixed columns and one per year: four years make 7 columns, with year i in column 4 +
    // i.
    grdBalance->setMaxCols(3 + int(years.size()));
    grdBalance->setColumnHeader(1, QStringLiteral("Company"));
    grdBalance->setColumnHeader(2, QStringLiteral("Dpt"));
    grdBalance->setColumnHeader(3, QStringLiteral("Name"));
    const int widths[3] = {173, 40, 173};
    for (int c = 0; c < 3; ++c) grdBalance->setColumnWidth(c, widths[c]);
    // The indexes count from 0 here, so 0 and 2 are "Company" and "Name", the two columns that
    // hold names.
    for (int c : {0, 2}) grdBalance->setColumnWidth(c, std::max(widths[c], namesWidth(30)));
    for (int i = 0; i < years.size(); ++i) grdBalance->setColumnHeader(4 + i, Vb::Format(qint64(years[i]), QStringLiteral("0000")));
    // With no years the range is 4 to 3, and showAmounts() does nothing.
    showAmounts(4, grdBalance->maxCols());
}

void BalanceByAcct::showBalances()
{
    if (account() < 0 || lstMonths->currentIndex() < 0) return;
    reported(this, [this] {
        const BalanceWindows::AccountGrid g = BalanceWindows::byAccount(account(), lstMonths->currentIndex() + 1);
        // The years come from the same result as the rows, so the headings and the amounts below
        // them match even when a year was added since loading.
        setColumns(g.years);
        // One row more than the data, for the totals: ten rows put them in row 11, and no rows at
        // all put them in row 1.
        grdBalance->setMaxRows(int(g.rows.size()) + 1);
        grdBalance->setLocked(SpreadGrid::AllRows, SpreadGrid::AllCols, true);
        for (int i = 0; i < g.rows.size(); ++i) {
            const BalanceWindows::AccountRow& r = g.rows[i];
            grdBalance->setText(i + 1, 1, r.company);
            grdBalance->setText(i + 1, 2, r.department);
            grdBalance->setText(i + 1, 3, r.name);
            // The amounts are placed by position alone, so they must follow the order of g.years;
            // the totals below follow the same rule.
            for (int y = 0; y < r.amounts.size(); ++y) grdBalance->setText(i + 1, 4 + y, money(r.amounts[y]));
        }
        const int totals = int(g.rows.size()) + 1;
        grdBalance->setText(totals, 1, QStringLiteral("TOTALS=================>"));
        for (int y = 0; y < g.totals.size(); ++y) grdBalance->setText(totals, 4 + y, money(g.totals[y]));
        grdBalance->widenColumnsToContents();
    });
    WindowRoom::grow(this);   // room for the rows just shown
}

// Needs the same picks as showBalances(). The report receives the account key, the account name
// from column 0 and the month, not the cells of the grid.
void BalanceByAcct::printGrid()
{
    if (account() < 0 || lstMonths->currentIndex() < 0) {
        MsgBox(QStringLiteral("You must select an account to print."), Msg::OKOnly, windowTitle());
        return;
    }
    // Into a preview of its own, which prints on any of the program's devices.
    RunReport([this] { BalanceByAccountList::create(account(), lstAccounts->text(lstAccounts->currentRow(), 0), lstMonths->currentIndex() + 1); },
              nullptr, windowTitle());
}
