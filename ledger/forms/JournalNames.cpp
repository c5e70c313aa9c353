/*
 * Shows the ledger's journal names in a one-column table and writes an edit as soon as its cell
 * changes. changed() turns the edit into an add or a rename, Delete goes through eventFilter to
 * removeCurrent(), and JournalNameRules does the storing. After an edit fill() rebuilds the rows
 * from what is stored, so a refused name disappears again. m_filling keeps the rebuild's own cell
 * changes from being taken for edits.
 */
#include "ledger/forms/JournalNames.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "ledger/JournalNameRules.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The stored name a row shows, so a change knows which row it replaces.
constexpr int StoredRole = Qt::UserRole;
// Marks the last, empty row. The other items do not set it, and an unset role reads as false.
constexpr int NewRowRole = Qt::UserRole + 1;
}

JournalNames::JournalNames(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JournalNames"));
    setWindowTitle(JournalNameRules::Title);
    resize(sizeHint());
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("XGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("JournalName")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->installEventFilter(this);
    m_exit = new QPushButton(QStringLiteral("EXIT"), this);
    m_exit->setObjectName(QStringLiteral("Command1"));
    m_exit->setDefault(true);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableWidget::itemChanged, this, &JournalNames::changed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    fill();
}

void JournalNames::fill()
{
    // QTableWidget emits itemChanged for items placed by code too; without the flag, each name
    // filled in below would be sent to rename.
    m_filling = true;
    // Read before the rows go, since removing them loses the current cell. It is clamped when
    // restored: with row 3 current before and only the empty row left, qMin(3, 0) gives 0.
    const int current = m_grid->currentRow();
    m_grid->setRowCount(0);
    QStringList stored;
    try {
        stored = JournalNameRules::names(TavrelGlobal::ledgerDb());
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while reading Journals table: "), Msg::Critical,
                              JournalNameRules::Title);
    }
    for (const QString& name : stored) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto* item = new QTableWidgetItem(name);
        item->setData(StoredRole, name);
        m_grid->setItem(row, 0, item);
    }
    // The empty row a new name is typed into.
    const int last = m_grid->rowCount();
    m_grid->insertRow(last);
    auto* blank = new QTableWidgetItem;
    blank->setData(NewRowRole, true);
    m_grid->setItem(last, 0, blank);
    m_grid->setVerticalHeaderItem(last, new QTableWidgetItem(QStringLiteral("*")));
    if (current >= 0) m_grid->setCurrentCell(qMin(current, last), 0);
    m_filling = false;
}

// An empty new row is ignored, but an existing name that was emptied still goes to rename, where
// the rules decide. The rebuild is queued because fill() deletes the very item whose change is
// being reported.
void JournalNames::changed(QTableWidgetItem* item)
{
    if (m_filling || !item) return;
    const QString typed = item->text();
    const bool adding = item->data(NewRowRole).toBool();
    // A new row left empty is not a name yet.
    if (adding && typed.trimmed().isEmpty()) return;
    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        if (adding) JournalNameRules::add(d, typed);
        else JournalNameRules::rename(d, item->data(StoredRole).toString(), typed);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, JournalNameRules::Title);
    }
    // Either way the grid shows what is stored; rebuilt after the edit has finished.
    QTimer::singleShot(0, this, &JournalNames::fill);
}

// With no current row, currentRow() is -1 and item() returns null, so nothing happens. The name to
// remove comes from StoredRole, not from the cell's text. fill() can run at once here, as the call
// comes from a key press and not from an item's change.
void JournalNames::removeCurrent()
{
    const QTableWidgetItem* item = m_grid->item(m_grid->currentRow(), 0);
    if (!item || item->data(NewRowRole).toBool()) return;
    try {
        if (JournalNameRules::remove(TavrelGlobal::ledgerDb(), item->data(StoredRole).toString())) fill();
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, JournalNameRules::Title);
    }
}

bool JournalNames::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its keys go to the editor, not to the grid.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            removeCurrent();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Qt passes a key up to the window only when the focused child ignored it. Clicking the button
// instead of calling close() keeps one way out for mouse and keyboard.
void JournalNames::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_exit->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
