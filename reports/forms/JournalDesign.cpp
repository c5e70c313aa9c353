/*
 * Edits the named column layouts of the journal report. Choosing a name in the list loads its
 * columns into the grid through showRows, and gridRows turns the grid back into columns for
 * SaveLayout to check and store. The RANGE cells and APPLY RANGES save first, work on the stored
 * layout and then load it again, so the grid shows what the table holds. The list's selection
 * decides which layout is saved or deleted, and m_loading keeps the selection handler quiet while
 * code changes the list.
 */
#include "reports/forms/JournalDesign.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/forms/WindowRoom.h"
#include "ledger/forms/AcctSelection.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/SpreadGrid.h"
#include "core/forms/ReportDialogs.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace JournalLayouts;

namespace {
const QString kCaption = QStringLiteral("G/L Journal Report Layouts");
const QString kTitle = QStringLiteral("JournalDesign");
// The list's first row; it is a command to make a layout, and selectedLayout() reports it as no
// layout.
const QString kNew = QStringLiteral("<new>");
// Grid columns count from 1; setColumnWidth counts from 0, hence the ColItem - 1 in setRowCount.
enum GridCol { ColItem = 1, ColRange, ColType, ColHeading, ColPrint, ColSize };

// The blank entry comes first, so a field sits one place below its number: field 0 is list index
// 1, and index 0 means no field. showRows and gridRows add and take off that 1.
QList<SpreadGrid::ListItem> fieldItems()
{
    QList<SpreadGrid::ListItem> items{{QString(), -1}};
    for (int i = 0; i < fieldTexts().size(); ++i) items.append({fieldTexts()[i], i});
    return items;
}
// The position in this list is the stored type, so the order must stay blank, credit, debit.
const QList<SpreadGrid::ListItem> kTypes = {{QString(), 0}, {QStringLiteral("Credit"), 1}, {QStringLiteral("Debit"), 2}};

QLabel* hint(QWidget* parent, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setWordWrap(true);
    return l;
}
}  // namespace

JournalDesign::JournalDesign(QWidget* parent) : QWidget(parent)
{
    setObjectName(kTitle);
    setWindowTitle(kCaption);
    // Closing deletes the window, so it has to be made with new and not used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    lstLayouts = new QListWidget(this);
    lstLayouts->setObjectName(QStringLiteral("lstLayouts"));
    XGrid1 = new SpreadGrid(this);
    XGrid1->setObjectName(QStringLiteral("XGrid1"));
    XGrid1->setMaxCols(6);
    const char* headings[6] = {"ITEM", "RANGE", "TYPE(C:D)", "HEADING", "PRINT", "SIZE"};
    for (int c = 0; c < 6; ++c) XGrid1->setColumnHeader(c + 1, QString::fromLatin1(headings[c]));
    const char* captions[4] = {"SAVE", "DELETE", "APPLY RANGES", "EXIT"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        buttons->addWidget(Cmd[size_t(i)]);
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Report Layout:"), this), 0, 0);
    grid->addWidget(lstLayouts, 1, 0, 3, 1);
    grid->addWidget(hint(this, "Press a button, above, to go to the Account Selection Screen."), 0, 1);
    grid->addWidget(hint(this, "If checked, will always print. If not checked, will print only if range specified and "
                               "record falls within the range."),
                    0, 2);
    grid->addWidget(XGrid1, 1, 1, 1, 2);
    grid->addWidget(hint(this, "Press the buton below to apply Range for Item 1 to all of the items."), 2, 1, 1, 2);
    grid->addLayout(buttons, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    resize(900, 420);
    XGrid1->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    WindowRoom::fitWhenShown(this);

    connect(lstLayouts, &QListWidget::itemSelectionChanged, this, [this] { lstLayouts_Click(); });
    connect(XGrid1, &SpreadGrid::buttonClicked, this, [this](int row, int col) { XGrid1_ButtonClicked(row, col); });
    connect(XGrid1, &SpreadGrid::comboSelected, this, [this](int row, int col, int) { XGrid1_ComboSelected(row, col); });
    // Runs last because it needs the list, the grid and their signals in place.
    Form_Load();
}

// Sets the kind of every cell, so it has to run before showRows fills in the values.
void JournalDesign::setRowCount(int rows)
{
    XGrid1->setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        XGrid1->setDropDownCell(r, ColItem, fieldItems());
        XGrid1->setButtonCell(r, ColRange, QString());
        XGrid1->setDropDownCell(r, ColType, kTypes);
        XGrid1->setTextCell(r, ColHeading, HeadingWidth);
        XGrid1->setCheckBoxCell(r, ColPrint);
        XGrid1->setWholeNumberCell(r, ColSize);
    }
    XGrid1->setColumnWidth(ColItem - 1, 230);
    XGrid1->widenColumnsToContents();
}

void JournalDesign::Form_Load()
{
    const Proc proc("JournalDesign_Form_Load");
    try {
        ReportDialogs::centre(this);
        m_loading = true;
        lstLayouts->clear();
        lstLayouts->addItem(kNew);
        db::Database& d = TavrelGlobal::ledgerDb();
        // Has to come before layoutNames, which reads the table.
        ensureTable(d);
        lstLayouts->addItems(layoutNames(d));
        // Reset before ClearGrid(), which clears the list's selection only when nothing is
        // loading.
        m_loading = false;
        ClearGrid();
    } catch (const AppError& e) {
        // Without this a failed load would leave the list's handler switched off.
        m_loading = false;
        LogError::ReportError(e, QString(), Msg::Critical, kTitle);
        close();
    }
}

void JournalDesign::showRows(const std::vector<Column>& rows)
{
    setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const Column& c = rows[size_t(i)];
        const int r = i + 1;
        XGrid1->setListIndex(r, ColItem, c.field + 1);
        XGrid1->setButtonCell(r, ColRange, c.range ? RangeMark : QString());
        XGrid1->setListIndex(r, ColType, c.type);
        XGrid1->setText(r, ColHeading, c.heading);
        XGrid1->setChecked(r, ColPrint, c.printFlag);
        // A chosen field shows its size even when it is 0; a row with neither field nor size stays
        // blank.
        if (c.field >= 0 || c.size > 0) XGrid1->setText(r, ColSize, QString::number(c.size));
        else XGrid1->setText(r, ColSize, QString());
    }
}

std::vector<Column> JournalDesign::gridRows() const
{
    std::vector<Column> rows(size_t(XGrid1->maxRows()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const int r = i + 1;
        Column& c = rows[size_t(i)];
        // Index 0 (blank) gives -1, and an index of -1 would give -2, so both end as -1, no field.
        c.field = std::max(-1, XGrid1->listIndex(r, ColItem) - 1);
        // The cell's text is the only place the grid keeps the range flag.
        c.range = XGrid1->text(r, ColRange).startsWith(QLatin1Char('*'));
        c.type = std::max(0, XGrid1->listIndex(r, ColType));
        c.heading = XGrid1->text(r, ColHeading);
        c.printFlag = XGrid1->isChecked(r, ColPrint);
        c.size = int(XGrid1->wholeNumber(r, ColSize));
    }
    return rows;
}

void JournalDesign::ClearGrid()
{
    try {
        // During a load the selection has to stay, since it names the layout being loaded.
        // Otherwise clearing it calls lstLayouts_Click, which returns at once as nothing is
        // selected.
        if (!m_loading) lstLayouts->clearSelection();
        showRows(newRows());
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The layout could not be cleared. "));
    }
}

QString JournalDesign::selectedLayout() const
{
    const QListWidgetItem* item = lstLayouts->currentItem();
    // An item can stay current after clearSelection(), so being current is not enough.
    if (!item || !item->isSelected() || item->text() == kNew) return QString();
    return item->text();
}

void JournalDesign::lstLayouts_Click()
{
    if (m_loading) return;
    const Proc proc("JournalDesign_lstLayouts_Click");
    const QListWidgetItem* item = lstLayouts->currentItem();
    if (!item || !item->isSelected()) return;
    try {
        if (item->text() == kNew) {
            const std::optional<QString> answer =
                MessageHost::current().inputBox(QStringLiteral("Enter Name of New Layout"), QStringLiteral("Journal Layout"), QString());
            // A cancelled box counts as an empty name.
            const std::optional<QString> name = checkedName(answer.value_or(QString()), kTitle);
            if (!name) return;
            // An existing layout of that name (in any case) is chosen instead of a second one.
            for (int i = 1; i < lstLayouts->count(); ++i)
                if (lstLayouts->item(i)->text().compare(*name, Qt::CaseInsensitive) == 0) {
                    // Changing the row calls this handler again, and that call loads the layout.
                    lstLayouts->setCurrentRow(i);
                    return;
                }
            // The new layout is chosen with an empty grid; it has no rows to load until saved.
            m_loading = true;
            lstLayouts->addItem(*name);
            ClearGrid();
            // Done while m_loading is set: otherwise the handler would look for rows the new
            // layout does not have yet and report it as not found.
            lstLayouts->setCurrentRow(lstLayouts->count() - 1);
            m_loading = false;
            return;
        }
        m_loading = true;
        // Empties the grid first, so a failed load cannot leave another layout's columns under
        // this name. The selection is kept because m_loading is set.
        ClearGrid();
        m_loading = false;
        const std::vector<Column> rows = load(TavrelGlobal::ledgerDb(), item->text());
        if (rows.empty()) {
            LogError::ErrMsgBox(QStringLiteral("Layout not found: ") + item->text(), Msg::Critical, kTitle);
            return;
        }
        showRows(rows);
    } catch (const AppError& e) {
        m_loading = false;
        LogError::ReportError(e, QString(), Msg::Critical, kTitle);
    }
}

void JournalDesign::XGrid1_ComboSelected(int row, int col)
{
    if (col != ColItem) return;
    const int field = XGrid1->listIndex(row, ColItem) - 1;
    // Fills in the default only where the size is 0, so a size already entered survives a change
    // of field.
    if (field >= 0 && XGrid1->wholeNumber(row, ColSize) == 0) XGrid1->setText(row, ColSize, QString::number(defaultSize(field)));
}

// False when no layout is chosen, the rows fail the check or the save fails; callers go on only
// after true.
bool JournalDesign::SaveLayout()
{
    const QString name = selectedLayout();
    if (name.isEmpty()) return false;
    const std::vector<Column> rows = gridRows();
    if (!checkRows(rows, kTitle)) return false;
    try {
        save(TavrelGlobal::ledgerDb(), name, rows);
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, kTitle);
        return false;
    }
}

void JournalDesign::XGrid1_ButtonClicked(int row, int col)
{
    if (col != ColRange) return;
    const QString name = selectedLayout();
    // Saved before the account selection opens, because the reload below replaces the grid and
    // would drop unsaved edits.
    if (name.isEmpty() || !SaveLayout()) return;
    AcctSelection selection(this);
    // Grid rows count from 1, the layout's columns from 0: the button in row 3 opens column 2.
    selection.AccountSelection(TableName, name, row - 1);
    selection.exec();
    // ClearGrid() drops the selection, so the row is noted first and chosen again before the
    // reload.
    const int current = lstLayouts->currentRow();
    ClearGrid();
    lstLayouts->setCurrentRow(current);
    lstLayouts_Click();
    XGrid1->setActiveCell(row, ColRange);
}

void JournalDesign::Cmd_Click(int index)
{
    const Proc proc("JournalDesign_Cmd_Click");
    const QString name = selectedLayout();
    switch (index) {
    case 0:
        // A failed save leaves the grid as it is, so the entries can be corrected.
        if (SaveLayout()) ClearGrid();
        break;
    case 1:
        if (name.isEmpty()) return;
        if (MsgBox(QStringLiteral("Delete this LAYOUT?"), Msg::YesNo, kTitle) != Msg::Yes) return;
        try {
            remove(TavrelGlobal::ledgerDb(), name);
            // takeItem hands over ownership, so the item must be deleted here. It goes only after
            // the database removal worked, which keeps list and table in step.
            delete lstLayouts->takeItem(lstLayouts->currentRow());
            ClearGrid();
        } catch (const AppError& e) {
            LogError::ReportError(e, QString(), Msg::Critical, kTitle);
        }
        break;
    case 2:
        if (name.isEmpty() || !SaveLayout()) return;
        try {
            applyFirstRanges(TavrelGlobal::ledgerDb(), name, gridRows(), kCaption);
        } catch (const AppError& e) {
            LogError::ReportError(e, QString(), Msg::Critical, kTitle);
        }
        // Loads the stored ranges back into the grid, also after a failure.
        lstLayouts_Click();
        break;
    default:
        close();
    }
}
