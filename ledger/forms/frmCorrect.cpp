/*
 * Finds transactions whose account is missing, shows one grid row for each orphaned key and moves
 * those given a new account. search() runs from the constructor and fills m_orphans and the grid
 * in step, so grid row r stands for m_orphans[r - 1]. process() collects the chosen pairs through
 * chosenRepairs(), which depends on that pairing, and passes them to OrphanRepair::repair with a
 * progress callback. A successful run closes the window; a failed one reports the error and leaves
 * the choices in the grid.
 */
#include "ledger/forms/frmCorrect.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/forms/frmMessage.h"
#include "platform/ui/SpreadGrid.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int NewAccountCol = 6;     // the grid counts columns from 1
// Indexed by column minus one, so it needs NewAccountCol entries in the grid's column order.
const char* const kHeadings[] = {"Co / Dept", "Check", "Account", "Source", "Amount", "New Account"};
}

frmCorrect::frmCorrect(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCorrect"));
    setWindowTitle(QStringLiteral("Update Orphaned Transactions"));
    resize(sizeHint());
    m_grid = new SpreadGrid(this);
    m_grid->setObjectName(QStringLiteral("XGrid1"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblProcess"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_label->hide();
    m_progress->hide();
    auto* processButton = new QPushButton(QStringLiteral("PROCESS"), this);
    processButton->setObjectName(QStringLiteral("Cmd_0"));
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Cmd_1"));
    connect(processButton, &QPushButton::clicked, this, &frmCorrect::process);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_label);
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(processButton);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    // Comes last because it writes to the grid. Its messages can therefore appear before the
    // window itself is shown.
    search();
}

void frmCorrect::search()
{
    QString caption = QStringLiteral("Searching for orphaned transcations.");
    frmMessage::ShowMessage(caption);
    m_grid->setMaxCols(NewAccountCol);
    // Emptied first, so that a failed or fruitless search leaves the headings over no rows.
    m_grid->setMaxRows(0);
    for (int c = 1; c <= NewAccountCol; ++c) m_grid->setColumnHeader(c, QString::fromLatin1(kHeadings[c - 1]));
    QList<SpreadGrid::ListItem> accounts;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        db::Database& ledger = TavrelGlobal::ledgerDb();
        for (const OrphanRepair::AccountChoice& a : OrphanRepair::accountChoices(ledger))
            accounts.append({a.description, a.key});
        // The caption is captured by reference and grows by one dot at counts 1, 6, 11 and so on,
        // a sign of life during a long search.
        m_orphans = OrphanRepair::findOrphans(ledger, [&caption](int count) {
            if (count % 5 == 1) frmMessage::ShowMessage(caption += QStringLiteral(" ."));
        });
    } catch (const AppError& e) {
        // Override cursors stack, so the one set above is taken off on this path as well as on the
        // normal one, before the error box opens.
        QApplication::restoreOverrideCursor();
        frmMessage::UnloadMessage();
        LogError::ReportError(e, QString(), Msg::Critical, TavrelGlobal::AppTitle);
        return;
    }
    QApplication::restoreOverrideCursor();
    frmMessage::UnloadMessage();
    if (m_orphans.empty()) {
        MsgBox(QStringLiteral("There are no orphaned transactions"), Msg::OKOnly, QString());
        return;
    }
    m_grid->setMaxRows(int(m_orphans.size()));
    for (int r = 1; r <= int(m_orphans.size()); ++r) {
        const QStringList texts = OrphanRepair::gridTexts(m_orphans[size_t(r - 1)]);
        // Columns 1 to 5 are read-only text, which needs at least five entries from gridTexts;
        // column 6 alone takes a choice.
        for (int c = 1; c < NewAccountCol; ++c) {
            m_grid->setText(r, c, texts[c - 1]);
            m_grid->setLocked(r, c, true);
        }
        m_grid->setDropDownCell(r, NewAccountCol, accounts);
    }
    // Widths count columns from 0, unlike setText, so this index is the New Account column.
    m_grid->setColumnWidth(NewAccountCol - 1, 233);    // 3500 twips
    m_grid->resizeColumnsToContents();
    // Fitting to the contents may have narrowed the column; this brings it back to at least 233.
    m_grid->setColumnWidth(NewAccountCol - 1, qMax(m_grid->columnWidth(NewAccountCol - 1), 233));
}

std::vector<OrphanRepair::Repair> frmCorrect::chosenRepairs() const
{
    std::vector<OrphanRepair::Repair> out;
    for (int r = 1; r <= int(m_orphans.size()) && r <= m_grid->maxRows(); ++r) {
        // A cell never touched, or left on no item, holds no key: not chosen.
        const QVariant key = m_grid->key(r, NewAccountCol);
        if (key.isNull() || m_grid->listIndex(r, NewAccountCol) < 0) continue;
        out.push_back({m_orphans[size_t(r - 1)].key, qint32(key.toInt())});
    }
    return out;
}

void frmCorrect::process()
{
    const std::vector<OrphanRepair::Repair> repairs = chosenRepairs();
    if (repairs.empty()) {
        MsgBox(QStringLiteral("You have not associated any orphan transactions with new accounts."),
               Msg::OKOnly, QString());
        close();
        return;
    }
    m_label->show();
    m_progress->show();
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so a single repair still gets
    // a maximum of 1. Four repairs give a maximum of 3.
    m_progress->setMaximum(qMax(int(repairs.size()) - 1, 1));
    m_progress->setValue(0);
    try {
        OrphanRepair::repair(TavrelGlobal::ledgerDb(), repairs, [this](const QString& table, int done, int) {
            if (!table.isEmpty()) m_label->setText(table);
            // QProgressBar ignores a value beyond its maximum, so with four repairs a count of 4
            // is cut to 3 and the bar still ends full.
            m_progress->setValue(qMin(done, m_progress->maximum()));
            // Repaints the label and bar during the run while holding back clicks and keys, so
            // PROCESS cannot be pressed again from inside its own loop.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const AppError& e) {
        m_label->hide();
        m_progress->hide();
        LogError::ReportError(e, QString(), Msg::Critical, TavrelGlobal::AppTitle);
        return;
    }
    MsgBox(QStringLiteral("Updates are Done!"), Msg::OKOnly, QString());
    close();
}

void frmCorrect::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
