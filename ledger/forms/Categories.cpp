/*
 * Keeps an editable category tree and the account list of one category in step with the ledger
 * database. Selecting a node first stores a changed account order, then loads that node's
 * accounts. Tree changes only set m_treeChanged, and saveTree later writes the whole tree at once,
 * whereas account order is written as soon as the list loses focus or another action needs it.
 * Commands that reload from the database therefore save pending changes first. m_loading silences
 * the tree's signals while code, and not the user, is changing it.
 */
#include "ledger/forms/Categories.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "ledger/forms/AccountDetail.h"
#include "ledger/forms/CategoryDetail.h"
#include <QCloseEvent>
#include <QDropEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ChartOfAccounts;
using TavrelGlobal::ledgerDb;

namespace {

void say(const QString& text, int flags = Msg::OKOnly, const QString& title = QString())
{
    LogError::ErrMsgBox(text, flags, title);
}

// Appends the node and then its descendants, so a parent's row comes before its children's. Base A
// with child B and grandchild C gives A under parentKey, B under A, C under B. Descriptions are
// the texts on screen, including edits not yet written.
void addRows(const QTreeWidgetItem* item, const QString& parentKey, CategoryTree& rows)
{
    const QString key = item->data(0, Categories::KeyRole).toString();
    rows.push_back({key, parentKey, item->text(0)});
    for (int i = 0; i < item->childCount(); ++i) addRows(item->child(i), key, rows);
}

// Depth-first search that ignores case in keys; returns null when neither the node nor anything
// below it matches.
QTreeWidgetItem* findIn(QTreeWidgetItem* item, const QString& key)
{
    if (item->data(0, Categories::KeyRole).toString().compare(key, Qt::CaseInsensitive) == 0) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = findIn(item->child(i), key)) return found;
    return nullptr;
}

}  // namespace

CategoryTreeWidget::CategoryTreeWidget(Categories* owner) : QTreeWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("lstCategories"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Qt calls this for many events that do not open an editor, such as a plain click. Asking mayEdit
// only for enabled triggers keeps its message from appearing whenever a base node is merely
// clicked.
bool CategoryTreeWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger != NoEditTriggers && (editTriggers() & trigger) && index.isValid() &&
        !m_owner->mayEdit(itemFromIndex(index)))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

// Starting no drag at all for a base node means dropEvent does not have to deal with one from this
// tree.
void CategoryTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    if (m_owner->beginDrag(currentItem())) QTreeWidget::startDrag(supportedActions);
}

void CategoryTreeWidget::dropEvent(QDropEvent* event)
{
    // The window moves the node itself; the tree must not move or remove anything.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // After a drag that ends as a move, Qt's item view removes the dragged rows from the source.
    // Reporting IgnoreAction prevents that, as it would delete the node dropNode has just placed.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The dragged node is still the current item, since startDrag began from it. Over empty space
    // the target is null and dropNode does nothing.
    m_owner->dropNode(currentItem(), target);
}

Categories::Categories(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Categories"));
    setWindowTitle(QStringLiteral("Categories & Accounts"));
    resize(612, 452);

    m_tree = new CategoryTreeWidget(this);
    m_accounts = new QListWidget(this);
    m_accounts->setObjectName(QStringLiteral("lstAccounts"));
    QFont listFont(QStringLiteral("Courier New"));
    listFont.setPointSizeF(9.75);
    listFont.setBold(true);
    m_accounts->setFont(listFont);
    // Lets eventFilter see the list lose focus, which is one of the moments when a changed order
    // is stored.
    m_accounts->installEventFilter(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblParent"));

    auto* upDown = new QWidget(this);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    auto* upDownLayout = new QVBoxLayout(upDown);
    upDownLayout->setContentsMargins(0, 0, 0, 0);
    auto* up = new QToolButton(upDown);
    up->setObjectName(QStringLiteral("UpDown1_up"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(upDown);
    down->setObjectName(QStringLiteral("UpDown1_down"));
    down->setArrowType(Qt::DownArrow);
    upDownLayout->addWidget(up);
    upDownLayout->addWidget(down);
    upDownLayout->addStretch();
    connect(up, &QToolButton::clicked, this, [this] { moveAccount(-1); });
    connect(down, &QToolButton::clicked, this, [this] { moveAccount(1); });

    const char* captions[] = {"EDIT", "ADD", "DELETE", "EDIT", "ADD", "DELETE"};
    auto* treeButtons = new QHBoxLayout;
    auto* listButtons = new QHBoxLayout;
    // Buttons 0 to 2 act on categories and 3 to 5 on accounts; the numbers must match the switch
    // in onCommand.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), this);
        button->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { onCommand(i); });
        (i < 3 ? treeButtons : listButtons)->addWidget(button);
    }
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* left = new QVBoxLayout;
    left->addWidget(m_tree);
    left->addLayout(treeButtons);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_accounts);
    listRow->addWidget(upDown);
    auto* right = new QVBoxLayout;
    right->addLayout(listRow);
    right->addLayout(listButtons);
    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 2);
    panes->addLayout(right, 3);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_status);
    main->addLayout(panes);
    main->addWidget(close, 0, Qt::AlignRight);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onNodeClicked(item); });
    // Covers keyboard movement and selection from code, which give no click. The null test matters
    // when the selection is cleared, as categoryDelete does.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_loading && item) onNodeClicked(item);
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // itemChanged also fires when code sets a text, so without this test loading the tree
        // would mark it as changed.
        if (m_loading) return;
        // CategoryDescription holds 32 characters.
        const QString text = item->text(0).trimmed().left(32);
        if (text != item->text(0)) {
            // Setting the text fires itemChanged again; the flag stops the handler from
            // re-entering itself. A 40-character entry is cut to its first 32 here.
            m_loading = true;
            item->setText(0, text);
            m_loading = false;
        }
        m_treeChanged = true;
    });
    connect(m_accounts, &QListWidget::itemDoubleClicked, this, [this] { onCommand(3); });

    get_nodes();
}

Categories::~Categories() = default;

// Clears and rebuilds the tree, so item pointers held from before the call are no longer valid.
void Categories::get_nodes()
{
    // Read before the clear, which deletes the current item.
    const QString selected = selectedCategoryKey();
    m_loading = true;
    m_tree->clear();
    const LoadedTree loaded = loadCategoryTree(ledgerDb());
    m_treeComplete = loaded.complete();
    // Finds parents by upper-cased key, so differences in case between a row's key and its
    // children's subOf do not matter. Parents have to come before their children in the loaded
    // rows.
    QHash<QString, QTreeWidgetItem*> items;
    for (const CategoryRow& row : loaded.rows) {
        QTreeWidgetItem* item = row.isBase() ? new QTreeWidgetItem(m_tree)
                                             : new QTreeWidgetItem(items.value(row.subOf.toUpper()));
        item->setText(0, row.description);
        item->setData(0, KeyRole, row.key);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        items.insert(row.key.toUpper(), item);
        if (!row.isBase())
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    }
    // Runs while m_loading is still set, so restoring the selection does not reload the account
    // list.
    if (QTreeWidgetItem* again = selected.isEmpty() ? nullptr : findNode(selected)) m_tree->setCurrentItem(again);
    m_loading = false;
}

void Categories::get_Accounts(const QString& categoryKey)
{
    m_accounts->clear();
    // Remembers whose accounts are shown. Order saves and later reloads use this and not the tree
    // selection, which may already have moved on.
    m_listCategory = categoryKey;
    try {
        for (const AccountLine& account : accountsOf(ledgerDb(), categoryKey)) {
            auto* line = new QListWidgetItem(accountLineText(account), m_accounts);
            line->setData(KeyRole, account.key);
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, QStringLiteral("Categories"));
    }
}

CategoryTree Categories::treeRows() const
{
    CategoryTree rows;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) addRows(m_tree->topLevelItem(i), BaseParent, rows);
    return rows;
}

QString Categories::selectedCategoryKey() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* Categories::findNode(const QString& key) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = findIn(m_tree->topLevelItem(i), key)) return found;
    return nullptr;
}

// Base nodes are those without a parent. A null item is refused without a message.
bool Categories::mayEdit(QTreeWidgetItem* item)
{
    if (item && !item->parent()) {
        say(QStringLiteral("Cannot Edit BASE Category."));
        return false;
    }
    return item != nullptr;
}

// No target is known yet, so only the base-category result counts here; dropNode judges the rest
// once there is a target.
bool Categories::beginDrag(QTreeWidgetItem* dragged)
{
    if (!dragged) return false;
    const MoveCheck check = checkMove(treeRows(), dragged->data(0, KeyRole).toString(), QString());
    if (check == MoveCheck::BaseCategory) {
        showMoveRefusal(check);
        return false;
    }
    return true;
}

// Checks the move against the tree as shown, which includes earlier moves not yet written, and
// leaves the tree untouched when it is refused.
void Categories::dropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!dragged || !target) return;
    const MoveCheck check = checkMove(treeRows(), dragged->data(0, KeyRole).toString(), target->data(0, KeyRole).toString());
    if (check != MoveCheck::Allowed) {
        showMoveRefusal(check);
        return;
    }
    QTreeWidgetItem* from = dragged->parent();
    // An item must leave its old parent before another can take it. A node without a parent has to
    // be refused before this point, because from is used unchecked.
    from->takeChild(from->indexOfChild(dragged));
    target->addChild(dragged);
    target->setExpanded(true);
    // Taking the node out can make another one current; this selects the moved node again and so
    // lists its accounts.
    m_tree->setCurrentItem(dragged);
    m_status->setText(target->text(0) + QStringLiteral(" is parent of ") + dragged->text(0));
    // Set by hand because moving a node does not fire itemChanged.
    m_treeChanged = true;
}

// The order must be saved first: get_Accounts empties the list and changes m_listCategory, and the
// new order would be lost.
void Categories::onNodeClicked(QTreeWidgetItem* item)
{
    saveAccountOrder();
    if (item) get_Accounts(item->data(0, KeyRole).toString());
}

// Moves the line by one place and stops at both ends: row 0 with step -1 gives -1 and is ignored.
// Only the flag is set here, so several clicks lead to a single write.
void Categories::moveAccount(int step)
{
    const int row = m_accounts->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= m_accounts->count()) return;
    QListWidgetItem* line = m_accounts->takeItem(row);
    m_accounts->insertItem(to, line);
    m_accounts->setCurrentRow(to);
    m_orderChanged = true;
}

void Categories::saveAccountOrder()
{
    if (!m_orderChanged) return;
    // Cleared before the write, so a focus loss during the save finds nothing left to do when it
    // calls back here. After a failure the reload below shows the stored order again.
    m_orderChanged = false;
    std::vector<qint64> keys;
    for (int i = 0; i < m_accounts->count(); ++i) keys.push_back(m_accounts->item(i)->data(KeyRole).toLongLong());
    try {
        renumberAccounts(ledgerDb(), m_listCategory, keys);
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, QStringLiteral("Categories"));
    }
    // Reloading recreates the lines and drops the selection, so the row number is kept and
    // selected again.
    const int row = m_accounts->currentRow();
    get_Accounts(m_listCategory);
    m_accounts->setCurrentRow(row);
}

// True means the caller may go on, which includes having nothing to write. A tree that did not
// load whole is not written, because rewriting Category from it would drop the categories that are
// missing from it.
bool Categories::saveTree()
{
    if (!m_treeChanged || !m_treeComplete) return true;
    try {
        rewriteCategories(ledgerDb(), treeRows());
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, QStringLiteral("Categories"));
        return false;
    }
}

bool Categories::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_accounts && event->type() == QEvent::FocusOut) saveAccountOrder();
    return QWidget::eventFilter(watched, event);
}

// Stores the account order and then the tree. The window closes whatever saveTree returns; a
// failure has been reported by then.
void Categories::closeEvent(QCloseEvent* event)
{
    saveAccountOrder();
    saveTree();
    if (m_detail) m_detail->close();
    event->accept();
}

void Categories::showDetail(DetailWindow* detail)
{
    // Modal to the program, so the tree cannot change under the detail window.
    m_detail = detail;
    detail->open(window()->geometry().topLeft());
}

// Every command needs a selected node, so the handlers below use currentItem() without testing it.
// An AppError they let through is reported here.
void Categories::onCommand(int index)
{
    if (!m_tree->currentItem()) {
        say(QStringLiteral("You must first select a base or sub category"));
        return;
    }
    try {
        switch (index) {
        case 0: categoryEdit(); break;
        case 1: categoryAdd(); break;
        case 2: categoryDelete(); break;
        case 3: accountEdit(); break;
        case 4: accountAdd(); break;
        case 5: accountDelete(); break;
        default: break;
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, QStringLiteral("Categories"));
    }
}

void Categories::categoryEdit()
{
    if (!m_tree->currentItem()->parent()) {
        say(QStringLiteral("You cannot EDIT a base category"));
        return;
    }
    // Tree edits not written yet would be lost when the detail window reloads the tree.
    if (!saveTree()) return;
    // Read after saveTree, so the detail window starts with texts and moves just made in the tree.
    const std::optional<CategoryRow> category = loadCategory(ledgerDb(), selectedCategoryKey());
    if (!category) return;
    openCategoryDetail(new CategoryDetail(this, DetailWindow::Mode::Edit, treeRows(), *category));
}

void Categories::categoryAdd()
{
    if (!saveTree()) return;
    // The new record has no key or description yet; the selected category is offered as its
    // parent.
    openCategoryDetail(new CategoryDetail(this, DetailWindow::Mode::Add, treeRows(), {QString(), selectedCategoryKey(), QString()}));
}

void Categories::openCategoryDetail(CategoryDetail* detail)
{
    // Connected before the window opens, so a save made in it cannot be missed.
    connect(detail, &DetailWindow::saved, this, &Categories::get_nodes);
    showDetail(detail);
    m_treeChanged = true;
}

void Categories::categoryDelete()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    CategoryRow row{item->data(0, KeyRole).toString(),
                    item->parent() ? item->parent()->data(0, KeyRole).toString() : BaseParent, item->text(0)};
    // Written first because get_nodes below reloads from the database and would discard pending
    // edits.
    if (!row.isBase() && !saveTree()) return;
    if (!deleteCategory(ledgerDb(), row)) return;
    // With no current node, get_nodes has no key to restore, and the account list emptied below
    // stays empty.
    m_tree->setCurrentItem(nullptr);
    get_nodes();
    m_accounts->clear();
    m_treeChanged = true;
}

void Categories::accountEdit()
{
    QListWidgetItem* line = m_accounts->currentItem();
    if (!line) {
        say(QStringLiteral("You must select an account to edit."));
        return;
    }
    // Copied before saveAccountOrder, which may reload the list and delete the item that line
    // points to. accountDelete does the same for this reason.
    const qint64 key = line->data(KeyRole).toLongLong();
    saveAccountOrder();
    const std::optional<AccountLine> account = loadAccount(ledgerDb(), key);
    if (!account) return;
    openAccountDetail(new AccountDetail(this, DetailWindow::Mode::Edit, treeRows(), *account));
}

void Categories::accountAdd()
{
    saveAccountOrder();
    AccountLine account;
    // Proposes the selected category as the new account's category.
    account.minorCategory = selectedCategoryKey();
    openAccountDetail(new AccountDetail(this, DetailWindow::Mode::Add, treeRows(), account));
}

void Categories::openAccountDetail(AccountDetail* detail)
{
    // An added account joins the listed category; an edited one was listed there.
    connect(detail, &DetailWindow::saved, this, [this] { get_Accounts(m_listCategory); });
    showDetail(detail);
}

void Categories::accountDelete()
{
    QListWidgetItem* line = m_accounts->currentItem();
    if (!line) {
        say(QStringLiteral("You must select an account to delete."));
        return;
    }
    const qint64 key = line->data(KeyRole).toLongLong();
    saveAccountOrder();
    if (deleteAccount(ledgerDb(), key)) get_Accounts(m_listCategory);
}
