#include "ledger/forms/GLentry.h"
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

namespace {

MultiColumnCombo* list(QWidget* parent, const char* name, bool fp)
{
    auto* combo = new MultiColumnCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    if (fp) {
        combo->setProperty("Tag", TavrelGlobal::FPTag);
        combo->setColumns({QStringLiteral("Name"), QStringLiteral("Key")});
    }
    return combo;
}

QList<SpreadGrid::ListItem> itemsOf(const MultiColumnCombo* list)
{
    QList<SpreadGrid::ListItem> items;
    for (int row = 0; row < list->rowCount(); ++row) items.append({list->text(row, 0), list->key(row)});
    return items;
}

}  // namespace

GLentry::GLentry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GLentry"));
    setWindowTitle(Title);
    lstCompanies = list(this, "lstCompanies", true);
    dtDate = new DatePicker(this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    txtCheckNumber = new Tessary(this);
    txtCheckNumber->setObjectName(QStringLiteral("txtCheckNumber"));
    txtCheckNumber->letSTYLE(Tessary::txtNUMERIC);
    txtCheckNumber->letMaxLength(6);
    lstJournals = list(this, "lstJournals", false);
    txtSource = new Tessary(this);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    txtSource->letSTYLE(Tessary::txtTEXT);
    txtSource->letMaxLength(32);
    lstBatch = list(this, "lstBatch", true);
    lstAccounts = list(this, "lstAccounts", true);
    lstDepartments = list(this, "lstDepartments", true);
    lstAccounts->hide();
    lstDepartments->hide();
    grdEntries = new SpreadGrid(this);
    grdEntries->setObjectName(QStringLiteral("grdEntries"));
    grdEntries->setMaxCols(4);
    grdEntries->setMaxRows(EntryRows);
    const char* headings[4] = {"Account", "Department", "Description", "Amount"};
    for (int c = 1; c <= 4; ++c) grdEntries->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    grdEntries->setTextCell(SpreadGrid::AllRows, DescriptionCol, 60);
    grdEntries->setNumberCell(SpreadGrid::AllRows, AmountCol, 2);
    txtTotal = new Tessary(this);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    // The blank a placed field keeps is restored before its style, as a form restores it; that
    // is the field's one first change, so the padded totals put in later stay as they are.
    txtTotal->letText(QStringLiteral(" "));
    txtTotal->letSTYLE(Tessary::txtNUMERIC);
    txtTotal->letMaxLength(13);
    txtTotal->letDecimals(2);
    txtTotal->letJustify(Tessary::txtRight);
    txtTotal->letEnabled(false);
    lblHint = new QLabel(QStringLiteral("To delete a transaction line: select the line and press DEL"), this);
    const char* captions[3] = {"SAVE", "CLEAR", "EXIT"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        buttons->addWidget(Cmd[size_t(i)]);
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    buttons->addWidget(lblHint);
    buttons->addStretch();
    buttons->addWidget(txtTotal);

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

    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstBatch, QOverload<int>::of(&QComboBox::activated), this, [this] { lstBatch_Click(); });
    connect(grdEntries, &SpreadGrid::leaveCell, this, &GLentry::grdEntries_LeaveCell);
    connect(grdEntries, &SpreadGrid::cellChanged, this, [this](int, int col) {
        if (col == AmountCol) recomputeTotal();
    });
    connect(grdEntries, &SpreadGrid::focusLeft, this, [this] { recomputeTotal(); });
    connect(grdEntries, &SpreadGrid::keyPressed, this, [this](int key, int, int) { grdEntries_KeyDown(key); });
}

GLentry::~GLentry()
{
    // Closing a window that is being destroyed still moves the focus out of the grid.
    disconnect(grdEntries, nullptr, this, nullptr);
}

void GLentry::Form_Load()
{
    const Proc proc("GLentry_Form_Load");
    m_loaded = true;
    const JournalEntry::Lists rows = JournalEntry::lists();
    TavrelGlobal::fillList(lstBatch, rows.templates);
    TavrelGlobal::fillList(lstCompanies, rows.companies);
    TavrelGlobal::fillList(lstJournals, rows.journals);
    TavrelGlobal::fillList(lstAccounts, rows.accounts);
    grdEntries->setDropDownCell(SpreadGrid::AllRows, AccountCol, itemsOf(lstAccounts));
    grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, {});
    dtDate->setDate(Clock::today());
    grdEntries->setActiveCell(1, AccountCol);
}

void GLentry::setDepartmentItems()
{
    grdEntries->setDropDownCell(SpreadGrid::AllRows, DepartmentCol, itemsOf(lstDepartments));
}

void GLentry::lstCompanies_Click()
{
    const int row = lstCompanies->currentRow();
    if (row < 0) return;
    TavrelGlobal::fillList(lstDepartments, JournalEntry::departments(qint32(lstCompanies->currentKey().toLongLong())));
    setDepartmentItems();
    lstDepartments->setCurrentRow(lstDepartments->rowCount() > 0 ? 0 : -1);
    grdEntries->setActiveCell(1, AccountCol);
}

void GLentry::lstBatch_Click()
{
    const Proc proc("GLentry_lstBatch_Click");
    const int picked = lstBatch->currentRow();
    if (picked < 0) return;
    const QVariant templateKey = lstBatch->currentKey();
    grdEntries->setRedraw(false);
    clearEntry();
    try {
        const JournalEntry::Template t = JournalEntry::readTemplate(templateKey.toLongLong());
        if (t.company.isNull() || !lstCompanies->selectKey(t.company)) lstCompanies->setCurrentRow(-1);
        else lstCompanies_Click();
        lstJournals->setCurrentRow(lstJournals->findRow(t.journal, 0));
        txtSource->letText(t.source);
        int row = 0;
        for (const JournalEntry::Line& line : t.lines) {
            if (++row > grdEntries->maxRows()) break;
            if (!line.account.isNull() && !line.account.toString().isEmpty()) {
                const QList<SpreadGrid::ListItem> items = grdEntries->listItems(row, AccountCol);
                for (int i = 0; i < items.size(); ++i)
                    if (listsearch::sameKey(items[i].key, line.account)) grdEntries->setListIndex(row, AccountCol, i);
            }
            const QList<SpreadGrid::ListItem> departments = grdEntries->listItems(row, DepartmentCol);
            for (int i = 0; i < departments.size(); ++i)
                if (listsearch::sameKey(departments[i].key, line.department)) grdEntries->setListIndex(row, DepartmentCol, i);
            grdEntries->setText(row, DescriptionCol, line.description);
            if (!line.amount.isEmpty()) grdEntries->setText(row, AmountCol, line.amount);
        }
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The template could not be read. "), Msg::OKOnly, Title);
    }
    lstBatch->setCurrentRow(picked);
    grdEntries->setRedraw(true);
    recomputeTotal();
}

void GLentry::grdEntries_LeaveCell(int row, int col, int newRow, int newCol)
{
    (void)col;
    if (newRow <= 0 || newCol <= 0) return;           // the focus leaves the grid
    if (newRow < row || newRow > row + 1) return;
    if (newRow == 1) {
        if (newCol == DepartmentCol && grdEntries->listIndex(1, DepartmentCol) < 0
            && !grdEntries->listItems(1, DepartmentCol).isEmpty())
            grdEntries->setListIndex(1, DepartmentCol, 0);
        return;
    }
    if (newCol == DepartmentCol) {
        const int above = grdEntries->listIndex(newRow - 1, DepartmentCol);
        if (grdEntries->listIndex(newRow, DepartmentCol) < 0 && above >= 0)
            grdEntries->setListIndex(newRow, DepartmentCol, above);
    } else if (newCol == DescriptionCol) {
        if (grdEntries->isBlank(newRow, DescriptionCol))
            grdEntries->setText(newRow, DescriptionCol, grdEntries->text(newRow - 1, DescriptionCol));
    }
}

void GLentry::grdEntries_KeyDown(int key)
{
    if (key != Qt::Key_Delete) return;
    const int row = grdEntries->activeRow();
    if (row < 1) return;
    if (LogError::ErrMsgBox(QStringLiteral("DELETE this transaction line?"), Msg::YesNo) != Msg::Yes) return;
    const int rows = grdEntries->maxRows();
    grdEntries->deleteRows(row);
    grdEntries->setMaxRows(rows);   // the grid keeps its number of lines
    recomputeTotal();
}

std::vector<JournalEntry::Line> GLentry::lines() const
{
    std::vector<JournalEntry::Line> out;
    for (int row = 1; row <= grdEntries->maxRows(); ++row) {
        JournalEntry::Line line;
        line.accountBlank = grdEntries->isBlank(row, AccountCol);
        if (grdEntries->listIndex(row, AccountCol) >= 0) line.account = grdEntries->key(row, AccountCol);
        if (grdEntries->listIndex(row, DepartmentCol) >= 0) line.department = grdEntries->key(row, DepartmentCol);
        line.description = grdEntries->text(row, DescriptionCol);
        line.amount = grdEntries->value(row, AmountCol);
        out.push_back(std::move(line));
    }
    return out;
}

JournalEntry::Entry GLentry::entry() const
{
    JournalEntry::Entry e;
    if (lstCompanies->currentRow() >= 0) e.company = lstCompanies->currentKey();
    e.date = dtDate->date();
    e.checkNumber = txtCheckNumber->Text();
    e.journal = lstJournals->currentRow() >= 0 ? lstJournals->text(lstJournals->currentRow(), 0) : QString();
    e.source = txtSource->Text();
    e.lines = lines();
    return e;
}

void GLentry::recomputeTotal()
{
    txtTotal->letText(DorvGlobal::lpad(Vb::Format(JournalEntry::total(lines()), QStringLiteral("#########0.00")), 13));
}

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
    const JournalEntry::Entry e = entry();
    const JournalEntry::Check result = JournalEntry::check(e);
    if (result == JournalEntry::Check::Unbalanced) {
        const int answer = LogError::ErrMsgBox(JournalEntry::message(result), Msg::YesNoCancel, Title);
        if (answer == Msg::Cancel) return;
        if (answer == Msg::No) {
            clearEntry();
            return;
        }
    } else if (result != JournalEntry::Check::Ready) {
        LogError::ErrMsgBox(JournalEntry::message(result, JournalEntry::lineWithoutDepartment(e.lines)), Msg::OKOnly,
                            Title);
        return;
    }
    try {
        const JournalEntry::Saved saved = JournalEntry::save(e);
        txtSource->letText(saved.source);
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
    lstCompanies->setFocus();
}

void GLentry::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!m_saved) return;
    m_saved = false;
    TavrelGlobal::gReportStop = false;
    // Shows the staged rows and offers posting; a failure is reported, never thrown out of the close.
    RunReport([] { clsTransEditList::create(); }, nullptr, QStringLiteral("Transaction Edit List"));
}
