/*
 * Runs one window with two faces, a list of companies with their departments and a monthly budget
 * grid, and switches between them by hiding and showing widgets. editSelected takes the numbers
 * from a list row, swaps the faces and fills the grid; typed or spread amounts stay in the grid
 * until saveGrid checks them all and hands them over in one call. Whether the budget grid is
 * hidden decides what the two lower buttons do. Locked cells matter beyond typing: a locked
 * January cell marks a heading row, which spreading and saving pass over. Percentage raises work
 * on stored budgets from the list face.
 */
#include "ledger/forms/BudgetMaint.h"
#include "core/LogError.h"
#include "core/forms/WindowRoom.h"
#include "ledger/Budgets.h"
#include "ledger/LedgerStructure.h"
#include "platform/VbRuntime.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kCyan(0, 255, 255);
const QColor kLightCyan(192, 255, 255);
const QString kListEdit = QStringLiteral("EDIT BUDGETS for Selected Company/Department");
}  // namespace

BudgetMaint::BudgetMaint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BudgetMaint"));
    setWindowTitle(QStringLiteral("Change Budgets"));
    grdCompDept = new SpreadGrid(this);
    grdCompDept->setObjectName(QStringLiteral("grdCompDept"));
    grdCompDept->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCompDept->setMaxCols(4);
    const char* listHeadings[4] = {"Company", "Department", "Company#", "Dept#"};
    for (int c = 1; c <= 4; ++c) grdCompDept->setColumnHeader(c, QString::fromLatin1(listHeadings[c - 1]));
    grdCompDept->setColumnWidth(0, 230);
    grdCompDept->setColumnWidth(1, 230);
    grdBudgets = new SpreadGrid(this);
    grdBudgets->setObjectName(QStringLiteral("grdBudgets"));
    grdBudgets->setMaxCols(KeyCol);
    grdBudgets->setColumnHeader(HeadingCol, QStringLiteral("Category"));
    grdBudgets->setColumnHeader(AccountCol, QStringLiteral("Account"));
    for (int m = 1; m <= 12; ++m) {
        // Month 1 falls in column 3 and month 12 in column 14. The C locale gives English month
        // names whatever the system language is.
        grdBudgets->setColumnHeader(JanuaryCol + m - 1, QLocale::c().standaloneMonthName(m, QLocale::ShortFormat));
        grdBudgets->setAlignment(SpreadGrid::AllRows, JanuaryCol + m - 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    grdBudgets->setColumnHeader(KeyCol, QStringLiteral("Key"));
    // Hiding counts columns from 0, while headers, texts and locks count from 1, hence the - 1 for
    // the same column.
    grdBudgets->setColumnHidden(KeyCol - 1, true);
    // Hidden explicitly so that editing() is false from the start and the window opens on the
    // list.
    grdBudgets->hide();
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtIncrease = new Tessary(Frame1);
    txtIncrease->setObjectName(QStringLiteral("txtIncrease"));
    txtIncrease->letSTYLE(Tessary::txtNUMERIC);
    txtIncrease->letMaxLength(5);
    txtIncrease->letDecimals(1);
    txtIncrease->letJustify(Tessary::txtRight);
    auto* frame = new QHBoxLayout(Frame1);
    frame->addWidget(new QLabel(QStringLiteral("Apply"), Frame1));
    frame->addWidget(txtIncrease);
    frame->addWidget(new QLabel(QStringLiteral("% increase to:"), Frame1));
    const char* raiseCaptions[2] = {"Selected Department", "ALL Departments"};
    for (int i = 0; i < 2; ++i) {
        Cmd1[size_t(i)] = new QPushButton(QString::fromLatin1(raiseCaptions[i]), Frame1);
        Cmd1[size_t(i)]->setObjectName(QStringLiteral("Cmd1_%1").arg(i));
        frame->addWidget(Cmd1[size_t(i)]);
        connect(Cmd1[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd1_Click(i); });
    }
    const char* copyCaptions[2] = {"Copy January Amount to ALL", "Divide January Amount by 12 and copy to ALL"};
    auto* copies = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Cmd3[size_t(i)] = new QPushButton(QString::fromLatin1(copyCaptions[i]), this);
        Cmd3[size_t(i)]->setObjectName(QStringLiteral("Cmd3_%1").arg(i));
        Cmd3[size_t(i)]->hide();
        copies->addWidget(Cmd3[size_t(i)]);
        connect(Cmd3[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd3_Click(i); });
    }
    copies->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Cmd2[size_t(i)] = new QPushButton(this);
        Cmd2[size_t(i)]->setObjectName(QStringLiteral("Cmd2_%1").arg(i));
        buttons->addWidget(Cmd2[size_t(i)]);
        connect(Cmd2[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd2_Click(i); });
    }
    Cmd2[0]->setText(kListEdit);
    Cmd2[1]->setText(QStringLiteral("EXIT"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(grdCompDept, 1);
    layout->addWidget(grdBudgets, 1);
    layout->addWidget(Frame1);
    layout->addLayout(copies);
    layout->addLayout(buttons);
    resize(625, 426);   // 9370 by 6390 twips
    // Each face as wide as its grid: the list's names beside their numbers, the budget
    // grid's twelve months beside the account names.
    grdCompDept->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    grdBudgets->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    WindowRoom::fitWhenShown(this);

    connect(grdCompDept, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { editSelected(i.row() + 1); });
    // A click and a move from cell to cell both pass through moveOffLocked, so the current cell
    // does not come to rest on a heading or an account name while an open cell can be found.
    connect(grdBudgets, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { moveOffLocked(i.row() + 1, i.column() + 1); });
    connect(grdBudgets, &SpreadGrid::leaveCell, this, [this](int, int, int newRow, int newCol) {
        if (newRow > 0 && newCol > 0) moveOffLocked(newRow, newCol);
    });
    // Comes last because it fills grdCompDept, which must already have its columns.
    Form_Load();
}

// The ledger structure is global and outlives this window, so closing the window empties it for
// other users of it too.
BudgetMaint::~BudgetMaint() { TavrelGlobal::gLedgerStructure.clear(); }

void BudgetMaint::Form_Load()
{
    const Proc proc("BudgetMaint_Form_Load");
    try {
        const QList<Budgets::CompanyDepartment> rows = Budgets::companyDepartments();
        grdCompDept->setMaxRows(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const int row = i + 1;
            grdCompDept->setText(row, CompanyCol, rows[i].company);
            grdCompDept->setText(row, DepartmentCol, rows[i].department);
            grdCompDept->setText(row, CompanyNumberCol, QString::number(rows[i].companyNumber));
            // A row without a department number gets an empty cell.
            grdCompDept->setText(row, DepartmentNumberCol,
                                 rows[i].departmentNumber.isNull() ? QString() : rows[i].departmentNumber.toString());
            for (int c = 1; c <= 4; ++c) {
                grdCompDept->setCellBackground(row, c, kLightCyan);
                // Each company's last row closes its group with a line.
                grdCompDept->setCellBottomBorder(row, c, rows[i].lastOfCompany ? palette().color(QPalette::ButtonText)
                                                                               : QColor());
            }
        }
        grdCompDept->widenColumnsToContents();
        if (!rows.isEmpty()) grdCompDept->setActiveCell(1, CompanyNumberCol);
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, Budgets::Title);
    }
}

// Tests isHidden, not isVisible: a grid inside a window that is not yet shown or is minimised
// would not count as visible, although the face has not changed. Hiding or showing grdBudgets
// therefore switches the meaning of the Cmd2 buttons.
bool BudgetMaint::editing() const { return !grdBudgets->isHidden(); }

void BudgetMaint::editSelected(int row)
{
    // Also covers an empty list: Cmd2_Click then passes row 1, which lies above maxRows() of 0,
    // and the window stays on the list.
    if (row < 1 || row > grdCompDept->maxRows()) return;
    m_listRow = row;
    // Both numbers are fixed here for the whole edit; fillBudgetGrid loads by them and saveGrid
    // stores by them, so they must be set before the grid is filled.
    m_company = qint32(Vb::Val(grdCompDept->text(row, CompanyNumberCol)));
    m_department = qint32(Vb::Val(grdCompDept->text(row, DepartmentNumberCol)));
    grdCompDept->hide();
    Frame1->hide();
    grdBudgets->show();
    for (QPushButton* b : Cmd3) b->show();
    Cmd2[0]->setText(QStringLiteral("SAVE Budget Changes"));
    Cmd2[1]->setText(QStringLiteral("BACK"));
    Label2->setText(QStringLiteral("Company: ") + grdCompDept->text(row, CompanyCol) + QStringLiteral("\nDepartment: ") +
                    grdCompDept->text(row, DepartmentCol));
    fillBudgetGrid();
}

void BudgetMaint::fillBudgetGrid()
{
    const Proc proc("BudgetMaint_FillGrid");
    grdBudgets->setRedraw(false);
    // Drops the rows of the department edited before, so that a failed load cannot leave its
    // amounts to be saved under the new numbers.
    grdBudgets->setMaxRows(0);
    try {
        const QList<Budgets::GridRow> rows = Budgets::budgetGrid(m_company, m_department);
        grdBudgets->setMaxRows(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const int row = i + 1;
            const Budgets::GridRow& r = rows[i];
            const QColor colour = r.colour == 0 ? kCyan : kLightCyan;
            for (int c = 1; c <= KeyCol; ++c) grdBudgets->setCellBackground(row, c, colour);
            if (r.kind == Budgets::GridRow::Kind::Account) {
                grdBudgets->setText(row, AccountCol, r.text);
                grdBudgets->setText(row, KeyCol, r.accountKey);
                // The array counts months from 0, so element 0 lands in column 3 and element 11 in
                // column 14.
                for (int m = 0; m < 12; ++m) grdBudgets->setText(row, JanuaryCol + m, r.budget[size_t(m)].toString());
                // Only the twelve month cells of an account row stay open. The key is locked
                // because saveGrid reads the account number back from it.
                grdBudgets->setLocked(row, HeadingCol, true);
                grdBudgets->setLocked(row, AccountCol, true);
                grdBudgets->setLocked(row, KeyCol, true);
            } else {
                grdBudgets->setText(row, HeadingCol, r.text);
                // Heading rows are locked right across. The lock on January is what Cmd3_Click and
                // saveGrid test to tell them from account rows, so an open January cell here would
                // be saved as a budget.
                for (int c = 1; c <= KeyCol; ++c) grdBudgets->setLocked(row, c, true);
            }
        }
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, Budgets::Title);
    }
    // This and the redraw stand after the catch, so painting is switched on again after a reported
    // error too. Columns are widened before the window is asked to grow, as their width decides
    // the room needed.
    grdBudgets->widenColumnsToContents();
    grdBudgets->setRedraw(true);
    WindowRoom::grow(this);
    // Row 1 may be a heading; the search then goes down the January column to the first account.
    moveOffLocked(1, JanuaryCol);
    grdBudgets->setFocus();
}

void BudgetMaint::moveOffLocked(int row, int col)
{
    if (row < 1 || col < 1 || row > grdBudgets->maxRows()) return;
    if (!grdBudgets->isLocked(row, col)) {
        grdBudgets->setActiveCell(row, col);
        return;
    }
    // Columns form the outer loop, and each one is searched from the given row downwards, not from
    // the top. A click on a heading in row 4, column 1 finds columns 1 and 2 locked and ends on
    // the first open January cell from row 4 on. If nothing is open there, the active cell is left
    // alone.
    for (int c = col; c <= grdBudgets->maxCols(); ++c)
        for (int r = row; r <= grdBudgets->maxRows(); ++r)
            if (!grdBudgets->isLocked(r, c)) {
                grdBudgets->setActiveCell(r, c);
                return;
            }
}

void BudgetMaint::Cmd3_Click(int index)
{
    const int row = grdBudgets->activeRow();
    // Needs an account row as the active one; on a heading or in an empty grid the buttons do
    // nothing.
    if (row < 1 || grdBudgets->isLocked(row, JanuaryCol)) return;
    const std::optional<Currency> january = Budgets::cellAmount(grdBudgets->value(row, JanuaryCol));
    if (!january) {
        MsgBox(Budgets::notANumber(grdBudgets->text(row, AccountCol), 1, grdBudgets->value(row, JanuaryCol)),
               Msg::OKOnly, Budgets::Title);
        return;
    }
    const Budgets::Months months = index == 0 ? Budgets::copyJanuary(*january) : Budgets::divideJanuary(*january);
    // Copying starts at index 1, February, and leaves January as typed. Dividing starts at index
    // 0, because January must itself be cut from the whole amount to its share. Only the grid
    // changes; storing waits for SAVE.
    for (int m = index == 0 ? 1 : 0; m < 12; ++m) grdBudgets->setText(row, JanuaryCol + m, months[size_t(m)].toString());
    grdBudgets->setFocus();
}

// Works in two passes: every account row is read and checked first, and only then is the full list
// stored. One bad cell therefore stops the save before anything is written. False keeps the caller
// on the grid with the typed amounts intact.
bool BudgetMaint::saveGrid()
{
    const Proc proc("BudgetMaint_Save");
    QList<Budgets::AccountBudget> budgets;
    for (int row = 1; row <= grdBudgets->maxRows(); ++row) {
        if (grdBudgets->isLocked(row, JanuaryCol)) continue;
        Budgets::AccountBudget b;
        b.account = qint64(Vb::Val(grdBudgets->text(row, KeyCol)));
        for (int m = 1; m <= 12; ++m) {
            const QString text = grdBudgets->value(row, JanuaryCol + m - 1);
            const std::optional<Currency> amount = Budgets::cellAmount(text);
            if (!amount) {
                MsgBox(Budgets::notANumber(grdBudgets->text(row, AccountCol), m, text), Msg::OKOnly, Budgets::Title);
                // Puts the user on the cell that was refused; month 5, for example, is column 7.
                grdBudgets->setActiveCell(row, JanuaryCol + m - 1);
                return false;
            }
            b.budget[size_t(m - 1)] = *amount;
        }
        budgets << b;
    }
    try {
        Budgets::save(m_company, m_department, budgets);
    } catch (const AppError& error) {
        LogError::ReportError(error, QStringLiteral("The budgets were not saved. "), Msg::OKOnly, Budgets::Title);
        return false;
    }
    return true;
}

void BudgetMaint::showList()
{
    // From here editing() is false. Amounts not yet saved are given up, since the next
    // editSelected loads the grid anew.
    grdBudgets->hide();
    for (QPushButton* b : Cmd3) b->hide();
    Cmd2[0]->setText(kListEdit);
    Cmd2[1]->setText(QStringLiteral("EXIT"));
    Label2->clear();
    grdCompDept->show();
    Frame1->show();
}

void BudgetMaint::Cmd2_Click(int index)
{
    if (!editing()) {
        // With no active row the first one is taken.
        if (index == 0) editSelected(std::max(1, grdCompDept->activeRow()));
        else close();
        return;
    }
    // Index 1, BACK, skips the save and drops the changes. With index 0 a refused or failed save
    // returns before showList, so the grid stays open for correction.
    if (index == 0 && !saveGrid()) return;
    showList();
}

void BudgetMaint::Cmd1_Click(int index)
{
    const Proc proc("BudgetMaint_Cmd1_Click");
    // The value is worked out once, so the refusal, the question and the raise all concern the
    // same percentage.
    const qint16 p = Budgets::tenthsOfPercent(txtIncrease->Text());
    const Budgets::Scope scope = index == 0 ? Budgets::Scope::SelectedDepartment : Budgets::Scope::AllDepartments;
    // Refused before the question, so a Yes never does nothing.
    const QString refusal = Budgets::raiseRefusal(p);
    if (!refusal.isEmpty()) {
        MsgBox(refusal, Msg::OKOnly, Budgets::Title);
        return;
    }
    if (LogError::ErrMsgBox(Budgets::raiseQuestion(p, scope), Msg::YesNo, Budgets::Title) != Msg::Yes) return;
    // The row's own department goes along for both scopes. No budget grid needs refreshing
    // afterwards, because these buttons sit in Frame1, which is hidden while a grid is being
    // edited.
    const int row = std::max(1, grdCompDept->activeRow());
    try {
        Budgets::raise(p, scope, qint32(Vb::Val(grdCompDept->text(row, CompanyNumberCol))),
                       qint32(Vb::Val(grdCompDept->text(row, DepartmentNumberCol))));
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::Critical, Budgets::Title);
    }
}
