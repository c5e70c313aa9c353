/*
 * Takes a manual journal entry from the screen, checks it and stages it. The lists are filled on
 * the first show; choosing a company supplies the departments for the grid, and choosing a batch
 * fills the whole window from a template. Saving takes one snapshot through entry(), passes it to
 * JournalEntry::check and then JournalEntry::save, and clears the window for the next entry. The
 * m_saved flag carries the fact that something was staged over to closeEvent, which then shows the
 * edit list.
 */
#include "ledger/forms/GLentry.h"
#include "core/forms/WindowRoom.h"
#include "platform/StatusLine.h"
#include "ledger/forms/EntryGrid.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/ListFill.h"
#include "ledger/clsTransEditList.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QCloseEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using JournalEntry::Title;

GLentry::GLentry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GLentry"));
    setWindowTitle(Title);
    lstCompanies = keyedList(this, "lstCompanies");
    dtDate = new DatePicker(this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    txtCheckNumber = new Tessary(this);
    txtCheckNumber->setObjectName(QStringLiteral("txtCheckNumber"));
    txtCheckNumber->letSTYLE(Tessary::txtNUMERIC);
    txtCheckNumber->letMaxLength(6);
    lstJournals = keyedList(this, "lstJournals", false);
    txtSource = new Tessary(this);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    txtSource->letSTYLE(Tessary::txtTEXT);
    txtSource->letMaxLength(32);
    lstBatch = keyedList(this, "lstBatch");
    lstAccounts = keyedList(this, "lstAccounts");
    lstDepartments = keyedList(this, "lstDepartments");
    // These two lists are never shown. They hold the names and keys that EntryGrid::itemsOf turns
    // into the grid's drop-downs.
    lstAccounts->hide();
    lstDepartments->hide();
    grdEntries = EntryGrid::makeGrid(this, EntryRows);
    txtTotal = EntryGrid::makeTotal(this);
    auto* buttons = EntryGrid::buttonRow(this, Cmd, lblHint, txtTotal, [this](int i) { Cmd_Click(i); });

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Company:"), this), 0, 0);
    top->addWidget(lstCompanies, 0, 1);
    top->addWidget(dtDate, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Check#:"), this), 0, 3);
    top->addWidget(txtCheckNumber, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("Journal:"), this), 1, 0);
    top->addWidget(lstJournals, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Source:"), this), 1, 3);
    top->addWidget(txtSource, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Batch"), this), 2, 0);
    top->addWidget(lstBatch, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdEntries, 1);
    layout->addLayout(buttons);
    resize(720, 363);   // 10800 by 5445 twips
    WindowRoom::fitWhenShown(this);

    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstBatch, QOverload<int>::of(&QComboBox::activated), this, [this] { lstBatch_Click(); });
    // The grid's signals reach this window only through these lambdas, which capture this; the
    // destructor has to cut them.
    EntryGrid::connectGrid(
        grdEntries, this, [this](int row, int col, int newRow, int newCol) { grdEntries_LeaveCell(row, col, newRow, newCol); },
        [this](int key) { grdEntries_KeyDown(key); }, [this] { recomputeTotal(); });
}

// Qt deletes the child widgets in the QWidget destructor, after GLentry's own part is gone. A
// signal from the grid at that point would call into a window that is already half destroyed.
GLentry::~GLentry()
{
    // Closing a window that is being destroyed still moves the focus out of the grid.
    disconnect(grdEntries, nullptr, this, nullptr);
}

void GLentry::Form_Load()
{
    const Proc proc("GLentry_Form_Load");
    // Set first, so Form_Load is not run again by a later show even if one of the reads below
    // throws.
    m_loaded = true;
    const JournalEntry::Lists rows = JournalEntry::lists();
    TavrelGlobal::fillList(lstBatch, rows.templates);
    TavrelGlobal::fillList(lstCompanies, rows.companies);
    TavrelGlobal::fillList(lstJournals, rows.journals);
    TavrelGlobal::fillList(lstAccounts, rows.accounts);
    // Needs lstAccounts to be filled already, since the items are copied from it.
    grdEntries->setDropDownCell(SpreadGrid::AllRows, AccountCol, EntryGrid::itemsOf(lstAccounts));
    // No departments are offered until a company is chosen, because they depend on it.
    grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, {});
    grdEntries->widenColumnsToContents();   // account names whole, on one line
    dtDate->setDate(Clock::today());
    grdEntries->setActiveCell(1, AccountCol);
}

// Gives every row the same department items, which carryDown relies on when it copies an index
// from the line above. The window grows last, once the columns have their new width.
void GLentry::setDepartmentItems()
{
    grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, EntryGrid::itemsOf(lstDepartments));
    grdEntries->widenColumnsToContents();
    WindowRoom::grow(this);
}

// Runs when the user picks a company, and is also called by lstBatch_Click, because selecting a
// row in code does not emit activated. It works from the list's current row, so the company must
// be selected before the call.
void GLentry::lstCompanies_Click()
{
    const int row = lstCompanies->currentRow();
    if (row < 0) return;
    TavrelGlobal::fillList(lstDepartments, JournalEntry::departments(qint32(lstCompanies->currentKey().toLongLong())));
    setDepartmentItems();
    // Selects the first department, or none when the company has no departments.
    lstDepartments->setCurrentRow(lstDepartments->rowCount() > 0 ? 0 : -1);
    grdEntries->setActiveCell(1, AccountCol);
}

// Replaces the whole entry with the chosen template. What was typed before is cleared without a
// question, even if the template then cannot be read.
void GLentry::lstBatch_Click()
{
    const Proc proc("GLentry_lstBatch_Click");
    const int picked = lstBatch->currentRow();
    if (picked < 0) return;
    const QVariant templateKey = lstBatch->currentKey();
    // Drawing is off while the lines go in. AppError is caught below, so the matching
    // setRedraw(true) is still reached after a failed read.
    grdEntries->setRedraw(false);
    clearEntry();
    try {
        const JournalEntry::Template t = JournalEntry::readTemplate(templateKey.toLongLong());
        // selectKey both tests and selects. The company comes before the lines because
        // selectItemByKey can only find departments that are already in the cells' drop-downs.
        if (t.company.isNull() || !lstCompanies->selectKey(t.company)) lstCompanies->setCurrentRow(-1);
        else lstCompanies_Click();
        lstJournals->setCurrentRow(lstJournals->findRow(t.journal, 0));
        txtSource->letText(t.source);
        // The grid must have enough rows before the loop writes to them, as a template may hold
        // more lines than the grid does.
        EntryGrid::holdLines(grdEntries, t.lines.size());
        int row = 0;
        for (const JournalEntry::Line& line : t.lines) {
            ++row;
            // A line without an account leaves its cell unselected instead of searching for an
            // empty key.
            if (!line.account.isNull() && !line.account.toString().isEmpty())
                EntryGrid::selectItemByKey(grdEntries, row, AccountCol, line.account);
            EntryGrid::selectItemByKey(grdEntries, row, DepartmentCol, line.department);
            grdEntries->setText(row, DescriptionCol, line.description);
            // A template may leave the amount open; the cell then stays blank for the user to
            // fill.
            if (!line.amount.isEmpty()) grdEntries->setText(row, AmountCol, line.amount);
        }
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The template could not be read. "), Msg::OKOnly, Title);
    }
    lstBatch->setCurrentRow(picked);
    grdEntries->setRedraw(true);
    // Done after the catch as well, so the total matches whatever lines the grid holds.
    recomputeTotal();
}

void GLentry::grdEntries_LeaveCell(int row, int col, int newRow, int newCol)
{
    (void)col;
    EntryGrid::carryDown(grdEntries, row, newRow, newCol);
}

void GLentry::grdEntries_KeyDown(int key)
{
    // deleteLine returns false for other keys and for a refused question, so the total is worked
    // out again only when a line has gone.
    if (EntryGrid::deleteLine(grdEntries, key)) recomputeTotal();
}

std::vector<JournalEntry::Line> GLentry::lines() const
{
    // Passing false keeps an account text that matches no listed account from counting as a blank
    // line.
    return EntryGrid::lines(grdEntries, false);
}

// Builds a snapshot from the fields as they stand. With no company selected e.company is left
// unset, and with no journal selected the name is an empty string.
JournalEntry::Entry GLentry::entry() const
{
    JournalEntry::Entry e;
    if (lstCompanies->currentRow() >= 0) e.company = lstCompanies->currentKey();
    e.date = dtDate->date();
    e.checkNumber = txtCheckNumber->Text();
    // The journal is identified by its name in column 0, not by a key; lstBatch_Click looks it up
    // the same way.
    e.journal = lstJournals->currentRow() >= 0 ? lstJournals->text(lstJournals->currentRow(), 0) : QString();
    e.source = txtSource->Text();
    e.lines = lines();
    return e;
}

void GLentry::recomputeTotal()
{
    EntryGrid::showTotal(txtTotal, lines());
}

// The date and the chosen batch are left alone, so several entries can be made for one date. Focus
// returns to the company, the first field of an entry.
void GLentry::clearEntry()
{
    lstCompanies->setCurrentRow(-1);
    lstJournals->setCurrentRow(-1);
    txtCheckNumber->letText(QString());
    txtSource->letText(QString());
    grdEntries->clearValues();
    txtTotal->letText(QString());
    lstCompanies->setFocus();
}

void GLentry::Cmd_Click(int index)
{
    switch (index) {
    case 0: save(); break;
    case 1: clearEntry(); break;
    default: close(); break;
    }
}

void GLentry::save()
{
    const Proc proc("GLentry_Save");
    recomputeTotal();   // from the grid as it stands now
    // The same snapshot is checked and saved, so what is stored is exactly what was checked.
    const JournalEntry::Entry e = entry();
    JournalEntry::Check result;
    try {
        result = JournalEntry::check(e);
    } catch (const AppError& error) {
        // An amount beyond what an amount can hold: the entry stays in the window to be mended.
        LogError::ReportError(error, QStringLiteral("The entry could not be saved. "), Msg::OKOnly, Title);
        return;
    }
    if (result == JournalEntry::Check::Unbalanced) {
        // An unbalanced entry is the one problem the user may override. Yes goes on to the save
        // below, No throws the entry away, and Cancel returns to it unchanged.
        const int answer = MsgBox(JournalEntry::message(result), Msg::YesNoCancel, Title);
        if (answer == Msg::Cancel) return;
        if (answer == Msg::No) {
            clearEntry();
            return;
        }
    } else if (result != JournalEntry::Check::Ready) {
        // Any other result stops the save and leaves the entry in the window. The message also
        // gets the result of lineWithoutDepartment for the lines that were checked.
        MsgBox(JournalEntry::message(result, JournalEntry::lineWithoutDepartment(e.lines)), Msg::OKOnly,
               Title);
        return;
    }
    try {
        const JournalEntry::Saved saved = JournalEntry::save(e);
        txtSource->letText(saved.source);
        // The window clears for the next entry; the status line keeps the number it got.
        StatusLine::show(QStringLiteral("Journal entry saved as %1 (%2 lines).").arg(saved.source.trimmed()).arg(saved.staged));
        // Reached only when JournalEntry::save has returned without throwing, so closeEvent does
        // not open the list for entries that failed.
        m_saved = true;
        clearEntry();
    } catch (const AppError& error) {
        // Nothing was staged: the entry stays in the window.
        LogError::ReportError(error, QStringLiteral("The entry could not be saved. "), Msg::OKOnly, Title);
    }
}

void GLentry::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The main window only makes and shows the window; its lists are filled when it first shows.
    if (m_loaded) return;
    Form_Load();
    // Entry starts at the company, since the department drop-downs stay empty until one is picked.
    lstCompanies->setFocus();
}

void GLentry::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!m_saved) return;
    // Cleared before the report runs, so a second close does not show the list again unless
    // another entry was saved in between.
    m_saved = false;
    TavrelGlobal::gReportStop = false;
    // Shows the staged rows and offers posting; a failure is reported, never thrown out of the close.
    RunReport([] { clsTransEditList::create(); }, nullptr, QStringLiteral("Transaction Edit List"));
}
