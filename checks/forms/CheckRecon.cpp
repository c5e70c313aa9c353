/*
 * Runs a bank reconciliation from retrieving the open items to posting the result. m_rows is the
 * working list and the grid mirrors it by position, grid row n being m_rows[n - 1]: setRows pushes
 * the list out, refreshFromGrid takes edits back, and both end in recompute. While the program
 * itself writes cells, m_loading keeps cellChanged quiet. m_company and m_department change only
 * on retrieving or reloading, so browsing the two lists does not move the current work to another
 * company. ACCEPT leads to Post_Recon, directly or after the report closes, and a successful
 * posting empties the window.
 */
#include "checks/forms/CheckRecon.h"
#include "checks/clsCheckRecon.h"
#include "checks/forms/BankRecGrid.h"
#include "checks/forms/ChkRecJrn.h"
#include "core/LedgerDb.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "core/forms/WindowRoom.h"
#include "core/forms/frmMain.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

using namespace BankRec;
namespace G = BankRecGrid;

namespace {
Tessary* amountField(QWidget* parent, const QString& name)
{
    auto* e = new Tessary(parent);
    e->setObjectName(name);
    e->letSTYLE(Tessary::txtNUMERIC);
    e->letMaxLength(13);
    e->letDecimals(2);
    e->letJustify(Tessary::txtRight);
    // A signed amount with its separators ("-1,234,567.89") stays readable however tight the row.
    e->setMinimumWidth(WindowRoom::textWidth(e, 13));
    // The maximum gives way to the minimum, so a wide font cannot leave the field with a maximum
    // below its minimum.
    e->setMaximumWidth(std::max(130, e->minimumWidth()));
    return e;
}
QLineEdit* totalField(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(WindowRoom::textWidth(e, 13));
    e->setMaximumWidth(std::max(130, e->minimumWidth()));
    return e;
}
int msg(const QString& text, int flags) { return LogError::ErrMsgBox(text, flags, Title); }
// Goes straight to the message host, where msg goes through LogError; accept() relies on the
// difference.
int plainBox(const QString& text, int flags) { return MessageHost::current().msgBox(text, flags, Title); }
const QString kFilter = QStringLiteral("Saved Reconciliations (*.SS3 *.ss3)");
}  // namespace

CheckRecon::CheckRecon(QWidget* parent) : QWidget(parent)
{
    const Proc proc("CheckRecon_Form_Load");
    setObjectName(QStringLiteral("CheckRecon"));
    setWindowTitle(QStringLiteral("Bank Reconciliation"));
    resize(900, 640);
    auto* top = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    lstCompanies = new QComboBox(this);
    lstCompanies->setObjectName(QStringLiteral("lstCompanies"));
    lstDepartments = new QComboBox(this);
    lstDepartments->setObjectName(QStringLiteral("lstDepartments"));
    // Long names are read in the open list; closed, the lists leave room for the amounts.
    for (QComboBox* list : {lstCompanies, lstDepartments}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(20);
    }
    cmdChecks = new QPushButton(QStringLiteral("Retrieve Items"), this);
    cmdChecks->setObjectName(QStringLiteral("cmdChecks"));
    cmdChecks->setDefault(true);
    head->addWidget(new QLabel(QStringLiteral("Company"), this), 0, 0);
    head->addWidget(lstCompanies, 1, 0);
    head->addWidget(new QLabel(QStringLiteral("Department"), this), 0, 1);
    head->addWidget(lstDepartments, 1, 1);
    head->addWidget(cmdChecks, 1, 2);
    const char* bookLabels[] = {"Book Balance", "Adjustments", "Adj Book Bal"};
    for (int i = 0; i < 3; ++i) {
        txtBook[i] = amountField(this, QStringLiteral("txtBook_%1").arg(i));
        txtBook[i]->letEnabled(false);
        head->addWidget(new QLabel(QString::fromLatin1(bookLabels[i]), this), 0, 3 + i);
        head->addWidget(txtBook[i], 1, 3 + i);
    }
    txtStatement = amountField(this, QStringLiteral("txtStatement"));
    txtStatement->letText(QStringLiteral("0.00"));
    dtStatement = new DatePicker(this);
    dtStatement->setObjectName(QStringLiteral("dtStatement"));
    head->addWidget(new QLabel(QStringLiteral("Statement Balance /  Date"), this), 0, 6, 1, 2);
    head->addWidget(txtStatement, 1, 6);
    head->addWidget(dtStatement, 1, 7);
    top->addLayout(head);

    grdChecks = new SpreadGrid(this);
    grdChecks->setObjectName(QStringLiteral("grdChecks"));
    // Gives the empty grid its headers before anything is retrieved; fillGrid repeats the call for
    // each new list.
    G::setupColumns(*grdChecks);
    // The ledger key and the difference account are the program's, not the clerk's.
    grdChecks->setColumnHidden(G::Key - 1, true);
    grdChecks->setColumnHidden(G::DiffAccount - 1, true);
    // Both amount columns show their headers; the description takes what the width leaves.
    grdChecks->setColumnWidth(G::Book - 1, 115);
    grdChecks->setColumnWidth(G::Statement - 1, 125);
    grdChecks->setColumnWidth(G::Cleared - 1, 70);
    grdChecks->setColumnWidth(G::Button - 1, 70);
    grdChecks->horizontalHeader()->setSectionResizeMode(G::Description - 1, QHeaderView::Stretch);
    top->addWidget(grdChecks, 1);

    auto* totals = new QGridLayout;
    for (int i = 0; i < 7; ++i) txtTotal[i] = totalField(this, QStringLiteral("txtTotal_%1").arg(i));
    totals->addWidget(new QLabel(QStringLiteral("Total of Cleared Items:"), this), 0, 0);
    totals->addWidget(txtTotal[0], 0, 1);
    totals->addWidget(txtTotal[1], 0, 2);
    totals->addWidget(new QLabel(QStringLiteral("Difference:"), this), 0, 3);
    totals->addWidget(txtTotal[2], 0, 4);
    const char* uncleared[] = {"+ Uncleared Deposits:", "- Uncleared Debits:", "- Uncleared Checks:", "Adjusted Statement Balance:"};
    for (int i = 0; i < 4; ++i) {
        totals->addWidget(new QLabel(QString::fromLatin1(uncleared[i]), this), 1 + i, 3);
        totals->addWidget(txtTotal[3 + i], 1 + i, 4);
    }
    const char* adjCaptions[] = {"Add Deposit", "Add Debit", "Bank Error Against", "Bank Error In-Favor"};
    for (int i = 0; i < 4; ++i) {
        cmdAdj[i] = new QPushButton(QString::fromLatin1(adjCaptions[i]), this);
        cmdAdj[i]->setObjectName(QStringLiteral("cmdAdj_%1").arg(i));
        totals->addWidget(cmdAdj[i], 1 + i, 0);
        // The loop index is cast to AdjustmentKind, so the order of the captions must follow the
        // order of that enum.
        connect(cmdAdj[i], &QPushButton::clicked, this, [this, i] { addAdjustment(AdjustmentKind(i)); });
    }
    lstAccounts = new QComboBox(this);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    lblHint = new QLabel(QStringLiteral("Enter a NON-CASH account for this addition"), this);
    totals->addWidget(lblHint, 1, 1, 1, 2);
    totals->addWidget(lstAccounts, 2, 1, 1, 2);
    cmdClear = new QPushButton(QStringLiteral("Clear ALL items with date on or before:"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    dtClear = new DatePicker(this);
    dtClear->setObjectName(QStringLiteral("dtClear"));
    totals->addWidget(cmdClear, 4, 1);
    totals->addWidget(dtClear, 4, 2);
    top->addLayout(totals);

    auto* finish = new QHBoxLayout;
    const char* finishCaptions[] = {"ACCEPT", "SAVE", "RELOAD", "EXPORT", "REPORT", "EXIT"};
    for (int i = 0; i < 6; ++i) {
        cmdFinish[i] = new QPushButton(QString::fromLatin1(finishCaptions[i]), this);
        cmdFinish[i]->setObjectName(QStringLiteral("cmdFinish_%1").arg(i));
        finish->addWidget(cmdFinish[i]);
    }
    top->addLayout(finish);
    // The account list and its hint stay hidden until rowEntered comes to a row that needs an
    // account.
    lstAccounts->setEnabled(false);
    lstAccounts->setVisible(false);
    lblHint->setVisible(false);

    // Opening: the dates, then the lists.
    QDate statementDate = Clock::today(), clearDate = Clock::today().addDays(-30);
    // Today and 30 days ago are the starting values, which stand unless loadDates replaces them.
    loadDates(TavrelGlobal::ledgerDb(), statementDate, clearDate);
    dtStatement->setDate(statementDate);
    dtClear->setDate(clearDate);
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::companyRows(false)) lstCompanies->addItem(r.text, r.key);
    // The blank entry at index 0 means that no account is chosen; rowEntered and accountChosen
    // return the list to it.
    lstAccounts->addItem(QString(), QVariant());
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::accountRows(false).rows) lstAccounts->addItem(r.text, r.key);
    // The signals are connected further down, so filling the company list has not filled the
    // departments; this call does it for the first company.
    companyChosen();
    recompute();

    connect(lstCompanies, &QComboBox::currentIndexChanged, this, [this] { companyChosen(); });
    connect(cmdChecks, &QPushButton::clicked, this, [this] {
        // Dates are checked before the company is taken over, so a refusal leaves the
        // reconciliation in progress untouched.
        if (const QString why = datesRefusal(dtStatement->date(), dtClear->date()); !why.isEmpty()) {
            msg(why, Msg::Exclamation);
            dtStatement->setFocus();
            return;
        }
        // From here on the items, the balance, the saved file and the posting use these copies,
        // not the lists, which may be turned to another company meanwhile.
        m_company = lstCompanies->currentData().toInt();
        m_department = lstDepartments->currentData().toInt();
        get_CheckData();
        get_BookBalance();
        txtStatement->setFocus();
    });
    // The field is rewritten from m_statement in either case: a valid entry is shown in the
    // standard form, and an unreadable one is replaced by the last good amount.
    connect(txtStatement, &QLineEdit::editingFinished, this, [this] {
        QString why;
        if (const auto amount = readAmount(txtStatement->text(), &why)) m_statement = *amount;
        else msg(why, Msg::Exclamation);
        txtStatement->setText(Vb::Format(m_statement, QStringLiteral("0.00")));
        recompute();
    });
    // Company 0 means that nothing has been retrieved yet, so there is no balance to read. A new
    // date renews the balance only; the items stay until they are retrieved again.
    connect(dtStatement, &QDateEdit::dateChanged, this, [this] { if (m_company) get_BookBalance(); });
    connect(grdChecks, &SpreadGrid::cellChanged, this, &CheckRecon::cellChanged);
    connect(grdChecks, &SpreadGrid::leaveCell, this, [this](int, int, int newRow, int) { rowEntered(newRow); });
    connect(grdChecks, &SpreadGrid::buttonClicked, this, &CheckRecon::rowButton);
    // activated fires only when the user picks an entry. With currentIndexChanged, the
    // setCurrentIndex in rowEntered would assign an account just by moving through the grid.
    connect(lstAccounts, &QComboBox::activated, this, &CheckRecon::accountChosen);
    connect(cmdClear, &QPushButton::clicked, this, &CheckRecon::clearAll);
    connect(cmdFinish[0], &QPushButton::clicked, this, &CheckRecon::accept);
    connect(cmdFinish[1], &QPushButton::clicked, this, &CheckRecon::save);
    connect(cmdFinish[2], &QPushButton::clicked, this, &CheckRecon::reload);
    connect(cmdFinish[3], &QPushButton::clicked, this, &CheckRecon::exportGrid);
    connect(cmdFinish[4], &QPushButton::clicked, this, &CheckRecon::report);
    connect(cmdFinish[5], &QPushButton::clicked, this, &CheckRecon::exit);
    WindowRoom::keepSize(this);
}

CheckRecon::~CheckRecon()
{
    // The fields outlive the members: a focus change while they go must not reach this window.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// Rebuilds the department list for the company now selected. With no departments the list stays
// empty, and its current data reads as 0.
void CheckRecon::companyChosen()
{
    lstDepartments->clear();
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::departmentRows(false, lstCompanies->currentData().toInt()))
        lstDepartments->addItem(r.text, r.key);
    if (lstDepartments->count() > 0) lstDepartments->setCurrentIndex(0);
}

void CheckRecon::selectCompany(qint32 company, qint32 department)
{
    lstCompanies->setCurrentIndex(lstCompanies->findData(qint64(company)));
    // Called directly because the combo box signals only a change of index: the departments must
    // belong to this company before the next line looks one up, even if the company was already
    // selected.
    companyChosen();
    lstDepartments->setCurrentIndex(lstDepartments->findData(qint64(department)));
}

void CheckRecon::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // report() hides this window and shows it again; the flag keeps that second showing from
    // moving it and asking about saved files once more.
    if (m_activated) return;
    m_activated = true;
    // 1090 twips below and 125 twips right of the main window's corner.
    if (TavrelGlobal::gMainForm && !parentWidget())
        move(TavrelGlobal::gMainForm->frameGeometry().topLeft() + QPoint(125 / 15, 1090 / 15));
    // Waits for the event loop, so the window can come up before the question is put in front of
    // it.
    QTimer::singleShot(0, this, [this] {
        // Rows may have arrived before the timer fires; then there is work in hand and no offer is
        // made.
        if (!m_rows.empty()) return;
        const QStringList saved = QDir(savedFolder()).entryList({QStringLiteral("*.SS3"), QStringLiteral("*.ss3")}, QDir::Files);
        if (saved.isEmpty()
            || msg(QStringLiteral("There are incomplete reconciliations.  Would you like to see the list?"),
                   Msg::Question + Msg::YesNo) != Msg::Yes) {
            lstCompanies->setFocus();
            return;
        }
        const QString path = MessageHost::current().openFileName(
            QStringLiteral("Saved Reconciliations - Choose one or CANCEL - RightClick pops up a menu"), savedFolder(), kFilter);
        if (!path.isEmpty()) Reload(path);
    });
}

// Replaces the whole list and redraws the grid. The list is taken by value, so callers can alter a
// copy of m_rows and move it in.
void CheckRecon::setRows(Rows rows)
{
    // Without the flag, each cell written by fillGrid could come back through cellChanged, which
    // reads the grid while it is only half filled.
    m_loading = true;
    m_rows = std::move(rows);
    G::fillGrid(*grdChecks, m_rows);
    m_loading = false;
    recompute();
}

void CheckRecon::refreshFromGrid()
{
    // When the grid cannot be read as a whole, the rows in memory stay as they are and only the
    // totals are worked out again.
    if (const auto rows = G::readGrid(*grdChecks)) m_rows = *rows;
    recompute();
}

// Retrieves the open items for the company and department taken over last. The present rows go
// into retrieve along with the items, so a second retrieval does not start from an empty list.
void CheckRecon::get_CheckData()
{
    const Proc proc("CheckRecon_get_CheckData");
    // Only a start from nothing gets a new id and drops the file name; retrieving again goes on
    // under the same id.
    if (m_rows.empty()) {
        m_reconId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_fileName.clear();
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        setRows(retrieve(m_rows, openItems(TavrelGlobal::ledgerDb(), m_company, m_department, TavrelGlobal::gGLCashAccount,
                                           dtStatement->date())));
    } catch (const AppError& e) {
        // Override cursors stack, so each path restores exactly once, and here before the error
        // box opens so that it does not appear under a wait cursor.
        QGuiApplication::restoreOverrideCursor();
        LogError::ReportError(e, QString(), Msg::Critical, Title);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    // The statement balance has to be entered again after each successful retrieval; a failed one
    // has already returned and keeps it.
    m_statement = Currency();
    txtStatement->setText(QStringLiteral("0.00"));
    recompute();
}

void CheckRecon::get_BookBalance()
{
    m_book = bookBalance(TavrelGlobal::ledgerDb(), m_company, m_department, TavrelGlobal::gGLCashAccount, dtStatement->date());
    recompute();
}

// Derives every figure shown from m_rows, m_book and m_statement and stores none of them, so it
// must run after any change to one of the three.
void CheckRecon::recompute()
{
    const Totals t = compare(m_rows, m_book, m_statement);
    txtBook[0]->setText(totalText(m_book));
    txtBook[1]->setText(totalText(t.adjustments));
    txtBook[2]->setText(totalText(t.adjustedBook));
    txtTotal[0]->setText(totalText(t.clearedBook));
    txtTotal[1]->setText(totalText(t.clearedStatement));
    txtTotal[2]->setText(totalText(t.difference));
    txtTotal[3]->setText(totalText(t.unclearedDeposits));
    txtTotal[4]->setText(Vb::Format(t.unclearedDebits, QStringLiteral("##,###,##0.00")));
    txtTotal[5]->setText(totalText(t.unclearedChecks));
    txtTotal[6]->setText(totalText(t.adjustedStatement));
}

// Takes an edit from the grid into m_rows, and asks for an account when the edited row has come to
// need one.
void CheckRecon::cellChanged(int row, int col)
{
    // Ignores cells the program is writing itself, and row numbers that have no entry in m_rows.
    if (m_loading || row < 1 || row > int(m_rows.size())) return;
    RecRow& r = m_rows[size_t(row - 1)];
    // Amounts are checked before refreshFromGrid, because a single unreadable amount makes
    // readGrid refuse all rows.
    if (col == G::Book || col == G::Statement) {
        QString why;
        const auto amount = readAmount(grdChecks->value(row, col), &why);
        if (!amount) {
            msg(why, Msg::Exclamation);
            // setRow writes cells too, so restoring the row must be kept from coming back into
            // this method.
            m_loading = true;
            G::setRow(*grdChecks, row, r);      // back to what it was
            m_loading = false;
            return;
        }
        if (col == G::Book) {
            r.book = *amount;
            r.statement = *amount;   // typing a book amount copies it into the statement amount
            // Muted again: the copy into the statement cell would otherwise count as an edit of
            // its own.
            m_loading = true;
            grdChecks->setValue(row, G::Statement, QVariant::fromValue(*amount));
            m_loading = false;
        } else {
            r.statement = *amount;
        }
    }
    refreshFromGrid();
    // refreshFromGrid has replaced the contents of m_rows, so the row is looked up again instead
    // of going on with r.
    const RecRow& now = m_rows[size_t(row - 1)];
    // Only deposits and debits are asked for an account: an adjustment whose key is still 0, or a
    // ledger item whose amounts differ, such as 500.00 in the book against 495.00 on the
    // statement, with no account yet for the 5.00.
    if (!now.isDepositOrDebit()) return;
    if (now.adjustment && now.key == 0) {
        msg(QStringLiteral("Please select an account for this ADJUSTMENT"), Msg::OKOnly);
        // Comes before setFocus because it makes the list visible and enabled, and remembers the
        // row the choice is for.
        rowEntered(row);
        lstAccounts->setFocus();
    } else if (!now.adjustment && now.statement != now.book && now.diffAccount == 0) {
        msg(QStringLiteral("Please select an account for the DIFFERENCE"), Msg::OKOnly);
        rowEntered(row);
        lstAccounts->setFocus();
    }
}

void CheckRecon::rowEntered(int row)
{
    if (row < 1 || row > int(m_rows.size())) return;
    const RecRow& r = m_rows[size_t(row - 1)];
    const bool serves = r.isDepositOrDebit() && (r.adjustment || r.statement != r.book);
    // Remembers which row a choice in the account list belongs to; 0 means none, and accountChosen
    // then does nothing.
    m_accountRow = serves ? row : 0;
    lstAccounts->setEnabled(serves);
    lstAccounts->setVisible(serves);
    lblHint->setVisible(serves);
    // An adjustment keeps its account negated in its key, so a key of -4010 means account 4010; a
    // ledger item's difference account is kept as it is.
    const qint64 account = r.adjustment ? -r.key : r.diffAccount;
    // findData gives -1 for an account that is not listed, and max turns that into the blank entry
    // at 0.
    lstAccounts->setCurrentIndex(serves && account > 0 ? std::max(0, lstAccounts->findData(account)) : 0);
}

void CheckRecon::accountChosen(int index)
{
    // The list may have shrunk since the row was entered, so the remembered number is checked
    // again before it is used as an index.
    if (m_accountRow < 1 || m_accountRow > int(m_rows.size())) return;
    const qint64 account = lstAccounts->itemData(index).toLongLong();
    // The blank entry carries no data and reads as 0, so picking it changes nothing.
    if (account <= 0) return;
    // The cash account is the one being reconciled, so it cannot also be the other side of an
    // adjustment or a difference.
    if (account == TavrelGlobal::gGLCashAccount) {
        msg(QStringLiteral("Enter a NON-CASH account for this addition"), Msg::Exclamation);
        lstAccounts->setCurrentIndex(0);
        return;
    }
    RecRow& r = m_rows[size_t(m_accountRow - 1)];
    if (r.adjustment) {
        // Stored negated, which is how rowEntered expects to find it. Choosing the account also
        // marks the adjustment as cleared.
        r.key = -account;
        r.cleared = true;
    } else {
        r.diffAccount = account;
    }
    m_loading = true;
    // Redraws this one row, muted, so that its hidden key or difference account and its Cleared
    // box agree with m_rows before the grid is next read back.
    G::setRow(*grdChecks, m_accountRow, r);
    m_loading = false;
    recompute();
}

void CheckRecon::addAdjustment(AdjustmentKind kind)
{
    Rows rows = m_rows;
    // Put at the front, so the new adjustment is grid row 1, which the lines below make active and
    // pass to rowEntered.
    rows.insert(rows.begin(), newAdjustment(kind, dtStatement->date()));
    setRows(std::move(rows));
    grdChecks->setActiveCell(1, G::Book);
    grdChecks->setFocus();
    rowEntered(1);
}

void CheckRecon::rowButton(int row, int col)
{
    if (col != G::Button || row < 1 || row > int(m_rows.size())) return;
    // A copy and not a reference: both branches go on to replace m_rows.
    const RecRow r = m_rows[size_t(row - 1)];
    if (r.adjustment) {
        Rows rows = m_rows;
        // Grid row 3 is element 2.
        rows.erase(rows.begin() + (row - 1));
        setRows(std::move(rows));
    } else if (r.isCheck()) {
        // openCheckEntry is supplied from outside this class and may be empty; calling an empty
        // function would throw.
        if (!openCheckEntry) {
            msg(QStringLiteral("Check entry is not available."), Msg::OKOnly);
            return;
        }
        openCheckEntry(this, checkKey(r.checkNumber(), m_company, m_department));
        // The check may have been changed or deleted in that window, so the items are read again.
        // This also sets the statement balance back to 0.00.
        get_CheckData();
    }
}

// Ticks the items up to and including the chosen date: with 05/31 an item of 05/31 is cleared and
// one of 06/01 is left alone. Nothing is unticked, and bank errors are skipped, as their Cleared
// box is locked in the grid as well.
void CheckRecon::clearAll()
{
    if (const QString why = datesRefusal(dtStatement->date(), dtClear->date()); !why.isEmpty()) {
        msg(why, Msg::Exclamation);
        dtClear->setFocus();
        return;
    }
    if (msg(QStringLiteral("Are you sure you want to do this?"), Msg::YesNo) != Msg::Yes) return;
    Rows rows = m_rows;
    for (RecRow& r : rows)
        if (r.date <= dtClear->date() && !r.isBankError()) r.cleared = true;
    setRows(std::move(rows));
}

bool CheckRecon::abandonOk()
{
    // With no rows there is nothing to lose, so the answer is yes without a question.
    return m_rows.empty()
        || msg(QStringLiteral("Are you sure that you want to abandon this reconciliation?"), Msg::Exclamation + Msg::YesNo) == Msg::Yes;
}

void CheckRecon::accept()
{
    const Proc proc("CheckRecon_cmdFinish_Click");
    // The decision is made wholly in checkAccept; this method turns the outcome into a message and
    // goes past the switch only when the two sides balance.
    const AcceptCheck check = checkAccept(m_rows, m_book, m_statement, TavrelGlobal::gGLCashAccount);
    switch (check.outcome) {
    case AcceptCheck::Outcome::Empty:
        return;
    case AcceptCheck::Outcome::RowRefused:
        msg(check.message, Msg::Exclamation);
        return;
    case AcceptCheck::Outcome::Less:
    case AcceptCheck::Outcome::More:
        // The outcome and the question are plain boxes: their line breaks stay, and no
        // error-log row is written for a reconciliation that does not balance yet.
        plainBox(check.message, Msg::Critical);
        return;
    case AcceptCheck::Outcome::Balanced:
        break;
    }
    // Must be set before report() is called: when the report closes, its callback posts only if
    // this flag is set.
    success = true;
    if (plainBox(successQuestion(), Msg::Question + Msg::YesNo) != Msg::Yes) return;
    // With the report, posting waits until it has been closed; without it, posting follows at
    // once.
    if (plainBox(QStringLiteral("Display the Reconciliation report?"), Msg::Question + Msg::YesNo) == Msg::Yes) report();
    else Post_Recon();
}

void CheckRecon::Post_Recon()
{
    // A reconciliation that was neither saved nor reloaded has no file name, so the default name
    // for its company, department and statement date is passed.
    PostInput input{m_company, m_department, TavrelGlobal::gGLCashAccount, dtStatement->date(), m_rows, m_reconId,
                    m_fileName.isEmpty() ? savedFileName(m_company, m_department, dtStatement->date()) : m_fileName};
    PostHooks hooks;
    // Lets the posting ask its question without knowing about windows: the dialog runs modally and
    // its choice is the hook's result.
    hooks.askJournal = [this](const QString& info) {
        ChkRecJrn dialog(this, info);
        dialog.exec();
        return dialog.choice();
    };
    // The hook stays empty when there is no check entry to call.
    if (openCheckEntry) hooks.editCheck = [this](const QString& key) { openCheckEntry(this, key); };
    const bool posted = BankRec::Post_Recon(TavrelGlobal::ledgerDb(), input, journal, hooks);
    // Reset whether or not the posting went through, so a report closed later does not post by
    // itself.
    success = false;
    // After a posting that was not carried out the rows stay, and the work can go on.
    if (posted) emptyAfterPosting();
}

void CheckRecon::emptyAfterPosting()
{
    // Removes the file under the default name for this company, department and date; when there is
    // none, remove just returns false.
    QFile::remove(savedFilePath(m_company, m_department, dtStatement->date()));
    setRows({});
    // With the rows gone and the id empty, the next retrieval creates a new id.
    m_reconId.clear();
    m_fileName.clear();
    m_book = m_statement = Currency();
    txtStatement->setText(QStringLiteral("0.00"));
    recompute();
}

void CheckRecon::save()
{
    const Proc proc("CheckRecon_Save");
    if (m_rows.empty()) return;
    const QString path = MessageHost::current().saveFileName(
        QStringLiteral("Save a Reconciliation - RightClick pops up a menu"),
        savedFilePath(m_company, m_department, dtStatement->date()), kFilter);
    if (path.isEmpty()) return;
    // The ending is added only when missing, in whatever case it was typed: "May" becomes
    // "May.SS3", while "may.ss3" stays.
    const QString file = path.endsWith(QStringLiteral(".SS3"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".SS3");
    try {
        G::writeSaved(file, Saved{m_company, m_department, dtStatement->date(), m_statement, m_rows, m_reconId});
        // Taken over only after the file has been written; a failed save keeps the earlier name,
        // which the posting later receives.
        m_fileName = QFileInfo(file).fileName();
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
}

// The button's handler: asks about the current work and for a file, then leaves the loading to
// Reload with a capital R, which showEvent also calls.
void CheckRecon::reload()
{
    if (!abandonOk()) return;
    const QString path = MessageHost::current().openFileName(
        QStringLiteral("Saved Reconciliations - Choose one or CANCEL - RightClick pops up a menu"), savedFolder(), kFilter);
    if (!path.isEmpty()) Reload(path);
}

void CheckRecon::Reload(const QString& path)
{
    const Proc proc("CheckRecon_Reload");
    Saved saved;
    try {
        // Loads into a local object, so all checks are over before the first member or field is
        // set.
        saved = G::loadSaved(TavrelGlobal::ledgerDb(), path);
    } catch (const AppError& e) {
        msg(e.description(), Msg::Exclamation);      // nothing of the window changes
        return;
    }
    selectCompany(saved.company, saved.department);
    m_reconId = saved.id;
    m_fileName = QFileInfo(path).fileName();
    m_company = saved.company;
    m_department = saved.department;
    {
        // Setting the date would otherwise trigger get_BookBalance halfway through; the balance is
        // read once at the end, when everything is in place.
        const QSignalBlocker block(dtStatement);
        dtStatement->setDate(saved.statementDate);
    }
    m_statement = saved.statementBalance;
    // Setting text does not raise editingFinished, so m_statement is assigned directly and the
    // field only shows it.
    txtStatement->setText(Vb::Format(m_statement, QStringLiteral("0.00")));
    setRows(saved.rows);
    // The book balance is read from the ledger and not taken from the saved data, so the
    // comparison uses the books as they stand now.
    get_BookBalance();
}

void CheckRecon::exportGrid()
{
    if (m_rows.empty()) return;
    QString path = MessageHost::current().saveFileName(QStringLiteral("Export to Excel Format - RightClick pops up a menu"),
                                                       savedFolder(), QStringLiteral("Excel workbooks (*.xlsx)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
    try {
        // Exports m_rows through a grid of its own, so the window's hidden columns and widths play
        // no part.
        G::exportRows(path, m_rows);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
}

void CheckRecon::report()
{
    if (m_rows.empty()) return;
    // A stop left set earlier in the session (a cancelled report dialog, check entry's buttons)
    // would keep this report out of the preview and go straight on to the posting.
    TavrelGlobal::gReportStop = false;
    // The window stays hidden while the report is up; whenClosed brings it back, or the last line
    // does when the report did not start.
    hide();
    auto object = makeReportObject<clsCheckRecon>();
    // The callbacks can run after this window has been destroyed; the guarded pointer is then null
    // and they do nothing.
    const QPointer<CheckRecon> self(this);
    // Reads the rows and balances when the report asks for them, not when it is set up here.
    object->window = [self]() -> std::optional<clsCheckRecon::Window> {
        if (!self) return std::nullopt;
        return clsCheckRecon::Window{self->m_rows, self->m_statement, self->m_book};
    };
    object->whenClosed = [self] {
        if (!self) return;
        // The window is shown before posting, since Post_Recon may open dialogs that have it as
        // their parent.
        self->show();
        if (self->success) self->Post_Recon();
    };
    object->Company = m_company;
    object->Department = m_department;
    object->CompanyName = lstCompanies->currentText();
    object->DepartmentName = lstDepartments->currentText();
    object->StatementDate = dtStatement->date();
    if (!RunReport([object] { object->CheckRecon(false); }, nullptr, clsCheckRecon::ReportName)) show();
}

void CheckRecon::exit()
{
    // The question about abandoning belongs to the EXIT button; closeEvent asks nothing.
    if (abandonOk()) close();
}

void CheckRecon::closeEvent(QCloseEvent* event)
{
    try {
        // Both dates are stored on every close, whatever became of the reconciliation.
        storeDates(TavrelGlobal::ledgerDb(), dtStatement->date(), dtClear->date());
    } catch (const AppError& e) {
        // The dates are a convenience: closing goes on, the failure is kept in the error log.
        LogError::WriteErrorLog(e.description(), 0, LogError::currentProc());
    }
    event->accept();
}
