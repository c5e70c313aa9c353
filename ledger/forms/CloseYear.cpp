/*
 * Lets the user tick companies and runs the year-end close, or only the forward carry of balances,
 * on those ticked. The first show fills the grid and both lists through Form_Load; the click
 * handlers then copy each choice into m_year and m_profitLossAccount, which is where the later
 * steps read them. cmdClose_Click turns ticked rows into a request for YearEnd::run and writes the
 * resulting years back to the grid. Closing the window stores the two choices and, if a run staged
 * rows, opens the edit list.
 */
#include "ledger/forms/CloseYear.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "ledger/YearEnd.h"
#include "ledger/clsTransEditList.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCloseCaption = QStringLiteral("Close G/L Year");
const QString kForwardCaption = QStringLiteral("Bring Prior Year Balances Forward");
}

// The mode is copied from the global once, here, so changing gCloseYearMode later does not affect
// a window already built. Caption, hidden columns, width and the tick column used by
// cmdClose_Click all follow this copy.
CloseYear::CloseYear(QWidget* parent) : QWidget(parent), m_forwardMode(TavrelGlobal::gCloseYearMode)
{
    setObjectName(QStringLiteral("CloseYear"));
    setWindowTitle(m_forwardMode ? kForwardCaption : kCloseCaption);
    grdCompanies = new SpreadGrid(this);
    grdCompanies->setObjectName(QStringLiteral("grdCompanies"));
    grdCompanies->setMaxCols(NumberCol);
    const char* headings[5] = {"Company", "Current Year", "Close Year?", "Balances Forward?", ""};
    for (int c = 1; c <= NumberCol; ++c) grdCompanies->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    // setColumnHidden counts from 0 and the Column values from 1, so NumberCol 5 is passed as 4.
    // The hidden column holds the company number, which cmdClose_Click reads back from the row.
    grdCompanies->setColumnHidden(NumberCol - 1, true);
    if (m_forwardMode) grdCompanies->setColumnHidden(CloseCol - 1, true);
    lstYear = new QComboBox(this);
    lstYear->setObjectName(QStringLiteral("lstYear"));
    lstAccounts = new MultiColumnCombo(this);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    lstAccounts->setProperty("Tag", TavrelGlobal::FPTag);
    lstAccounts->setColumns({QStringLiteral("Name"), QStringLiteral("Key")});
    sbStatus = new QLabel(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setFrameShape(QFrame::StyledPanel);
    cmdClose = new QPushButton(QStringLiteral("Close Year"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("EXIT"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("New Fiscal Year:"), this), 0, 0);
    choices->addWidget(lstYear, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("Account For Profit/Loss"), this), 1, 0);
    choices->addWidget(lstAccounts, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdExit);
    buttons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(grdCompanies, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(middle, 1);
    layout->addWidget(sbStatus);
    resize(m_forwardMode ? 487 : 567, 411);   // 7300 or 8505 by 6165 twips
    // Wide enough for the longest company name beside every tick column.
    grdCompanies->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    WindowRoom::fitWhenShown(this);

    // QComboBox::activated comes only from a user's choice, not from setCurrentIndex. That is why
    // Form_Load sets m_year and m_profitLossAccount itself.
    connect(lstYear, QOverload<int>::of(&QComboBox::activated), this, [this] { lstYear_Click(); });
    connect(lstAccounts, QOverload<int>::of(&QComboBox::activated), this, [this] { lstAccounts_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
}

void CloseYear::Form_Load()
{
    const Proc proc("CloseYear_Form_Load");
    // Set before anything is read, so a load that throws is not repeated at the next show.
    m_loaded = true;
    TavrelGlobal::fillList(lstAccounts, YearEnd::equityAccounts());
    const QList<YearEnd::CompanyRow> companies = YearEnd::companies();
    grdCompanies->setMaxRows(int(companies.size()));
    grdCompanies->setCheckBoxCell(SpreadGrid::AllRows, CloseCol);
    grdCompanies->setCheckBoxCell(SpreadGrid::AllRows, ForwardCol);
    for (int col : {NameCol, YearCol, NumberCol}) grdCompanies->setLocked(SpreadGrid::AllRows, col, true);
    // The list counts from 0 and the grid from 1: companies[0] goes to row 1.
    for (int i = 0; i < companies.size(); ++i) {
        const int row = i + 1;
        grdCompanies->setText(row, NameCol, companies[i].name);
        grdCompanies->setText(row, YearCol, Vb::Format(qint64(companies[i].currentYear), QStringLiteral("0000")));
        grdCompanies->setText(row, NumberCol, QString::number(companies[i].number));
    }
    grdCompanies->resizeColumnsToContents();
    lstYear->clear();
    const int today = Clock::today().year();
    // Eight years are offered: in 2024 the list would run from 2022 to 2029.
    for (int y = today - 2; y <= today + 5; ++y) lstYear->addItem(Vb::Format(qint64(y), QStringLiteral("0000")));
    const YearEnd::Choices choices = YearEnd::readChoices(TavrelGlobal::ledgerDb());
    m_year = choices.year;
    m_profitLossAccount = choices.profitLossAccount;
    if (!m_profitLossAccount.isNull()) lstAccounts->selectKey(m_profitLossAccount);
    else lstAccounts->setCurrentRow(-1);
    // A stored year outside the listed range is not found, and index -1 leaves the list without a
    // selection. m_year still holds the stored year until the user picks another.
    lstYear->setCurrentIndex(lstYear->findText(Vb::Format(qint64(m_year), QStringLiteral("0000"))));
}

// Loads on the first show only; later shows return early and keep the ticks and choices. AppError
// is caught here so that it does not travel out through Qt's event handling.
void CloseYear::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded) return;
    try {
        Form_Load();
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
    }
}

void CloseYear::lstYear_Click()
{
    if (lstYear->currentIndex() >= 0) m_year = qint16(Vb::Val(lstYear->currentText()));
}

void CloseYear::lstAccounts_Click()
{
    if (lstAccounts->currentRow() >= 0) m_profitLossAccount = lstAccounts->currentKey();
}

// Header clicks, rows past the end and columns without ticks are ignored, and in forward mode so
// is the hidden close column.
void CloseYear::grdCompanies_Click(int row, int col)
{
    if (row < 1 || row > grdCompanies->maxRows() || (col != CloseCol && col != ForwardCol)) return;
    if (m_forwardMode && col == CloseCol) return;
    grdCompanies->setChecked(row, col, !grdCompanies->isChecked(row, col));
}

void CloseYear::cmdClose_Click()
{
    const Proc proc("CloseYear_cmdClose_Click");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out of the method, exceptions included.
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
    // The column that selects a company depends on the mode. In close mode a row with only the
    // forward tick is therefore skipped.
    const int tick = m_forwardMode ? ForwardCol : CloseCol;
    QList<YearEnd::Ticked> ticked;
    QList<int> rows;
    for (int row = 1; row <= grdCompanies->maxRows(); ++row) {
        if (!grdCompanies->isChecked(row, tick)) continue;
        YearEnd::Ticked t;
        t.company.number = qint32(Vb::Val(grdCompanies->text(row, NumberCol)));
        t.company.name = grdCompanies->text(row, NameCol);
        t.company.currentYear = qint16(Vb::Val(grdCompanies->text(row, YearCol)));
        // In forward mode this is true for every row that gets here, as the same column selected
        // it. In close mode it is a separate choice for each company.
        t.forward = grdCompanies->isChecked(row, ForwardCol);
        ticked << t;
        // rows runs parallel to ticked, so the results can be put back by position.
        rows << row;
    }
    YearEnd::Request request;
    request.mode = m_forwardMode ? YearEnd::Mode::Forward : YearEnd::Mode::Close;
    request.newYear = m_year;
    request.profitLossAccount = m_profitLossAccount;
    try {
        // Processing events lets the status label repaint during the run. User input is held back
        // until later, so a second click on the button cannot start another run inside this one.
        const YearEnd::RunResult r = YearEnd::run(TavrelGlobal::ledgerDb(), request, ticked, [this](const QString& text) {
            sbStatus->setText(text);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        if (r.refused) lstAccounts->setFocus();
        // Only ever set here, never cleared, so a later run that stages nothing does not hide the
        // rows of an earlier one.
        if (r.staged > 0) m_staged = true;
        // yearsAfter is read in the order of ticked. With rows 2 and 5 ticked, yearsAfter[1] goes
        // to row 5.
        for (int i = 0; i < rows.size(); ++i)
            grdCompanies->setText(rows[i], YearCol, Vb::Format(qint64(r.yearsAfter[i]), QStringLiteral("0000")));
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
    }
}

void CloseYear::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CloseYear::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    const Proc proc("CloseYear_Form_Unload");
    // Without a load m_year is still 0 and the account null, and saving those would overwrite the
    // stored choices.
    if (m_loaded && TavrelGlobal::hasLedgerDb()) {
        try {
            YearEnd::saveChoices(TavrelGlobal::ledgerDb(), {m_year, m_profitLossAccount});
        } catch (const AppError& error) {
            LogError::ReportError(error, QString(), Msg::OKOnly, windowTitle());
        }
    }
    if (!m_staged) return;
    // Reset before the report runs, so closing the window again does not show the same list twice.
    m_staged = false;
    TavrelGlobal::gReportStop = false;
    RunReport([] { clsTransEditList::create(); }, nullptr, QStringLiteral("Transaction Edit List"));
}
