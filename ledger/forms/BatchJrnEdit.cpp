/*
 * Edits stored batches of journal lines: a batch is picked or named, its header and lines are
 * changed in the window, and the result is written back under the same key. The controls hold the
 * state, with the current row of lstBatch deciding which template is deleted or saved.
 * lstBatch_Click() loads a template, cmdBatch_Click() handles deleting and naming, and saveLines()
 * stores the entry. The company controls the department choices of the grid, so it has to be set
 * before the lines are filled in. The lists are loaded when the window is first shown.
 */
#include "ledger/forms/BatchJrnEdit.h"
#include "ledger/forms/EntryGrid.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "ledger/Templates.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Batch Journal Entry Maintenance");

}  // namespace

BatchJrnEdit::BatchJrnEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BatchJrnEdit"));
    setWindowTitle(kCaption);
    lstBatch = keyedList(this, "lstBatch");
    // The position of a caption is the index that cmdBatch_Click() switches on, so the two must
    // change together.
    const char* batchCaptions[4] = {"DELETE", "ADD NEW", "SAVE", "CANCEL"};
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(lstBatch, 1);
    for (int i = 0; i < 4; ++i) {
        cmdBatch[size_t(i)] = new QPushButton(QString::fromLatin1(batchCaptions[i]), this);
        cmdBatch[size_t(i)]->setObjectName(QStringLiteral("cmdBatch_%1").arg(i));
        connect(cmdBatch[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdBatch_Click(i); });
    }
    lblBatch = new QLabel(QStringLiteral("Batch Name"), this);
    txtBatch = new QLineEdit(this);
    txtBatch->setObjectName(QStringLiteral("txtBatch"));
    batchRow->addWidget(cmdBatch[0]);
    batchRow->addWidget(cmdBatch[1]);
    batchRow->addWidget(lblBatch);
    batchRow->addWidget(txtBatch);
    batchRow->addWidget(cmdBatch[2]);
    batchRow->addWidget(cmdBatch[3]);

    lstCompanies = keyedList(this, "lstCompanies");
    lstJournals = keyedList(this, "lstJournals", false);
    txtSource = new Tessary(this);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    txtSource->letSTYLE(Tessary::txtTEXT);
    txtSource->letMaxLength(32);
    lstAccounts = keyedList(this, "lstAccounts");
    lstDepartments = keyedList(this, "lstDepartments");
    // These two lists stay hidden: they hold the accounts and departments from which the drop-down
    // cells of the grid get their items.
    lstAccounts->hide();
    lstDepartments->hide();
    grdEntries = EntryGrid::makeGrid(this, EntryRows);
    txtTotal = EntryGrid::makeTotal(this);
    auto* buttons = EntryGrid::buttonRow(this, Cmd, lblHint, txtTotal, [this](int i) { Cmd_Click(i); });

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Batch"), this), 0, 0);
    top->addLayout(batchRow, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Company:"), this), 1, 0);
    top->addWidget(lstCompanies, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Journal:"), this), 2, 0);
    top->addWidget(lstJournals, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Source:"), this), 2, 2);
    top->addWidget(txtSource, 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdEntries, 1);
    layout->addLayout(buttons);
    resize(720, 363);   // 10800 by 5445 twips
    WindowRoom::fitWhenShown(this);
    showNameControls(false);

    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstBatch, QOverload<int>::of(&QComboBox::activated), this, [this] { lstBatch_Click(); });
    EntryGrid::connectGrid(
        grdEntries, this, [this](int row, int col, int newRow, int newCol) { grdEntries_LeaveCell(row, col, newRow, newCol); },
        [this](int key) { grdEntries_KeyDown(key); }, [this] { recomputeTotal(); });
}

// DELETE and ADD NEW are not touched, so while the name controls are hidden those are the two
// batch buttons left to click.
void BatchJrnEdit::showNameControls(bool shown)
{
    lblBatch->setVisible(shown);
    txtBatch->setVisible(shown);
    cmdBatch[2]->setVisible(shown);
    cmdBatch[3]->setVisible(shown);
}

void BatchJrnEdit::reloadTemplates()
{
    TavrelGlobal::fillList(lstBatch, JournalEntry::lists().templates);
}

void BatchJrnEdit::Form_Load()
{
    const Proc proc("BatchJrnEdit_Form_Load");
    // Set before the queries, so showing the window again does not load it a second time, even if
    // one of them failed.
    m_loaded = true;
    const JournalEntry::Lists rows = JournalEntry::lists();
    TavrelGlobal::fillList(lstBatch, rows.templates);
    QList<TavrelGlobal::ListRow> companies = rows.companies;
    // Its key is 0, which lstCompanies_Click() treats like no selection. Picking it is how the
    // user takes a company off a batch.
    companies.append({QString(), qint64(0)});     // the no-company row
    TavrelGlobal::fillList(lstCompanies, companies);
    TavrelGlobal::fillList(lstJournals, rows.journals);
    TavrelGlobal::fillList(lstAccounts, rows.accounts);
    grdEntries->setDropDownCell(SpreadGrid::AllRows, AccountCol, EntryGrid::itemsOf(lstAccounts));
    // Departments depend on the company, so the column starts without items and locked until one
    // is chosen.
    grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, {});
    grdEntries->setLocked(SpreadGrid::AllRows, DepartmentCol, true);
    grdEntries->widenColumnsToContents();   // account names whole, on one line
    grdEntries->setActiveCell(1, AccountCol);
}

// Qt sends a show event each time the window reappears, and m_loaded keeps a later one from
// reloading the lists and losing what was entered.
void BatchJrnEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded) return;
    Form_Load();
    lstBatch->setFocus();
}

// Brings the department column into line with the company. It also runs from lstBatch_Click(),
// because choosing a row from code does not emit activated.
void BatchJrnEdit::lstCompanies_Click()
{
    const int row = lstCompanies->currentRow();
    const qint64 company = row < 0 ? 0 : lstCompanies->currentKey().toLongLong();
    if (company <= 0) {
        lstDepartments->clearRows();
        // A department has no meaning without its company, so the cells are emptied before the
        // column is locked.
        for (int r = 1; r <= grdEntries->maxRows(); ++r) grdEntries->clearCell(r, DepartmentCol);
        grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, {});
        grdEntries->setLocked(SpreadGrid::AllRows, DepartmentCol, true);
    } else {
        TavrelGlobal::fillList(lstDepartments, JournalEntry::departments(qint32(company)));
        grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, EntryGrid::itemsOf(lstDepartments));
        grdEntries->setLocked(SpreadGrid::AllRows, DepartmentCol, false);
        // Starts on the first department, or on no row when the company has none.
        lstDepartments->setCurrentRow(lstDepartments->rowCount() > 0 ? 0 : -1);
        grdEntries->widenColumnsToContents();
        WindowRoom::grow(this);
    }
    // The cursor moves to the first line when a row was chosen, the no-company row included; with
    // no row it stays where it is.
    if (row >= 0) grdEntries->setActiveCell(1, AccountCol);
}

// Loads the chosen template over whatever the window holds. The order matters: company, then its
// departments, then the lines, whose department keys are looked up among the items of the column.
void BatchJrnEdit::lstBatch_Click()
{
    const Proc proc("BatchJrnEdit_lstBatch_Click");
    const int picked = lstBatch->currentRow();
    if (picked < 0) return;
    // Painting is off while the cells are filled. It is switched on again after the catch block,
    // so an AppError does not leave the grid frozen.
    grdEntries->setRedraw(false);
    grdEntries->clearValues();
    try {
        const JournalEntry::Template t = Templates::read(lstBatch->currentKey().toLongLong());
        // A template without a company, or with one that is not in the list, ends with no row
        // selected. The call that follows then empties and locks the department column.
        if (t.company.isNull() || !lstCompanies->selectKey(t.company)) lstCompanies->setCurrentRow(-1);
        lstCompanies_Click();
        // The journal is stored as text and not as a key, so it is looked up by the text in column
        // 0, the same text saveLines() stores.
        lstJournals->setCurrentRow(lstJournals->findRow(t.journal, 0));
        txtSource->letText(t.source);
        EntryGrid::holdLines(grdEntries, t.lines.size());
        int row = 0;
        // Grid rows count from 1, so three lines go to rows 1 to 3.
        for (const JournalEntry::Line& line : t.lines) {
            ++row;
            EntryGrid::selectItemByKey(grdEntries, row, AccountCol, line.account);
            EntryGrid::selectItemByKey(grdEntries, row, DepartmentCol, line.department);
            grdEntries->setText(row, DescriptionCol, line.description);
            if (!line.amount.isEmpty()) grdEntries->setText(row, AmountCol, line.amount);   // right-aligned in 11
        }
    } catch (const AppError& error) {
        MsgBox(error.description() + QStringLiteral(" While getting Batch Journal Entries"), Msg::OKOnly, QString());
    }
    // Puts the batch row back as it was at the start, since SAVE and DELETE take their key from
    // it.
    lstBatch->setCurrentRow(picked);
    grdEntries->setRedraw(true);
    recomputeTotal();
}

void BatchJrnEdit::grdEntries_LeaveCell(int row, int col, int newRow, int newCol)
{
    (void)col;
    EntryGrid::carryDown(grdEntries, row, newRow, newCol);
}

void BatchJrnEdit::grdEntries_KeyDown(int key)
{
    if (EntryGrid::deleteLine(grdEntries, key)) recomputeTotal();
}

// Read from the grid at the time of the call, with no copy kept, so the total and the save work
// from the same cells.
std::vector<JournalEntry::Line> BatchJrnEdit::lines() const
{
    return EntryGrid::lines(grdEntries, true);
}

void BatchJrnEdit::recomputeTotal()
{
    EntryGrid::showTotal(txtTotal, lines());
}

// The batch list keeps its row, unlike in resetWindow(), so a save after this still goes to the
// same template.
void BatchJrnEdit::clearEntry()
{
    lstCompanies->setCurrentRow(-1);
    lstJournals->setCurrentRow(-1);
    txtSource->letText(QString());
    grdEntries->clearValues();
    txtTotal->letText(QString());
    lstCompanies->setFocus();
}

void BatchJrnEdit::resetWindow()
{
    reloadTemplates();
    lstBatch->setCurrentRow(-1);
    lstJournals->setCurrentRow(-1);
    txtSource->letText(QString());
    grdEntries->clearValues();
    recomputeTotal();
}

// The branches share one handler, so an AppError from a query is reported and the window stays
// open with the steps before it already done.
void BatchJrnEdit::cmdBatch_Click(int index)
{
    const Proc proc("BatchJrnEdit_cmdBatch_Click");
    try {
        switch (index) {
        case 0:   // DELETE
            if (lstBatch->currentRow() < 0) {
                LogError::ErrMsgBox(Templates::NoBatchToDelete);
            } else if (MsgBox(Templates::DeleteQuestion, Msg::YesNo) == Msg::Yes) {
                Templates::remove(lstBatch->currentKey().toLongLong());
            }
            // Runs after a refusal or a "No" as well: in each case the list is reloaded, no batch
            // is selected and the entered lines are gone.
            resetWindow();
            break;
        case 1:   // ADD NEW
            txtBatch->clear();
            showNameControls(true);
            txtBatch->setFocus();
            break;
        case 2: {   // SAVE the new name
            // An empty string means the name is accepted. Otherwise the text is the reason shown,
            // and the return leaves the name field open for another try.
            const QString refusal = Templates::nameRefusal(txtBatch->text());
            if (!refusal.isEmpty()) {
                MsgBox(refusal, Msg::OKOnly, kCaption);
                return;
            }
            // The new template must be in the reloaded list before its key can be selected.
            // Loading it right away replaces the lines in the grid with those stored under the new
            // key, and the next save goes there.
            const qint64 key = Templates::addNew(txtBatch->text());
            reloadTemplates();
            if (lstBatch->selectKey(key)) lstBatch_Click();
            showNameControls(false);
            break;
        }
        default:   // CANCEL
            showNameControls(false);
            lstBatch->setFocus();
            break;
        }
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, kCaption);
    }
}

// Writes the entry to the selected template. The window is cleared after a successful save, or
// when the user answers No to saving an unbalanced entry.
void BatchJrnEdit::saveLines()
{
    const Proc proc("BatchJrnEdit_Save");
    if (lstBatch->currentRow() < 0) {
        MsgBox(Templates::NoBatchToSave, Msg::OKOnly, kCaption);
        return;
    }
    recomputeTotal();
    const std::vector<JournalEntry::Line> entered = lines();
    // A total of zero is saved without a question, while one of 10.00 asks first. Yes goes on to
    // the save, No discards the entry, and Cancel returns with it untouched.
    if (!JournalEntry::total(entered).isZero()) {
        const int answer = MsgBox(QStringLiteral("Entries do not balance.  Save anyway?"), Msg::YesNoCancel,
                                  JournalEntry::Title);
        if (answer == Msg::Cancel) return;
        if (answer == Msg::No) {
            clearEntry();
            return;
        }
    }
    Templates::Contents contents;
    // No selection is stored as 0, the key of the no-company row, so both come to the same. A
    // journal not chosen is stored as an empty string.
    contents.company = lstCompanies->currentRow() >= 0 ? lstCompanies->currentKey().toLongLong() : 0;
    contents.journal = lstJournals->currentRow() >= 0 ? lstJournals->text(lstJournals->currentRow(), 0) : QString();
    contents.source = txtSource->Text();
    contents.lines = entered;
    try {
        Templates::save(lstBatch->currentKey().toLongLong(), contents);
    } catch (const AppError& error) {
        // Rolled back: the stored template is as it was, and the window keeps the entry.
        LogError::ReportError(error, QStringLiteral("The batch could not be saved. "), Msg::OKOnly, kCaption);
        return;
    }
    clearEntry();
}

// The index is the position of the button in the row made by EntryGrid::buttonRow: 0 saves, 1
// clears, and other values close the window without asking.
void BatchJrnEdit::Cmd_Click(int index)
{
    switch (index) {
    case 0: saveLines(); break;
    case 1: clearEntry(); break;
    default: close(); break;
    }
}
