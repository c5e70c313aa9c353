#pragma once
// "Categories & Accounts": the category tree on the left, the accounts of the selected
// category on the right. Tree edits (texts, moves) are kept in the tree and written to
// Category when the window closes; the detail windows write their record at once.
#include "core/forms/DetailWindow.h"
#include "ledger/ChartOfAccounts.h"
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class AccountDetail;
class Categories;
class CategoryDetail;

// The tree control: refuses editing and dragging base nodes and hands drops to its window.
class CategoryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeWidget(Categories* owner);
protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* event) override;
private:
    Categories* m_owner;
};

class Categories : public QWidget {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;

    explicit Categories(QWidget* parent = nullptr);
    ~Categories() override;

    // Reloads the tree from Category, keeping the selected node when it is still there.
    void get_nodes();
    // Reloads the account list with the accounts of the category.
    void get_Accounts(const QString& categoryKey);

    // The tree as shown, depth-first.
    ChartOfAccounts::CategoryTree treeRows() const;
    QString selectedCategoryKey() const;
    QTreeWidgetItem* findNode(const QString& key) const;
    bool treeChanged() const { return m_treeChanged; }

    // Drag and drop, as the tree control reports them.
    bool beginDrag(QTreeWidgetItem* dragged);
    void dropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // Editing a node's text in place; false (with the message) for a base node.
    bool mayEdit(QTreeWidgetItem* item);

    // UpDown1: moves the selected account line up (-1) or down (+1).
    void moveAccount(int step);

    DetailWindow* detailWindow() const { return m_detail; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCommand(int index);
    void onNodeClicked(QTreeWidgetItem* item);
    void saveAccountOrder();
    // Writes the tree to Category when it changed and loaded whole; false when writing failed.
    bool saveTree();
    void showDetail(DetailWindow* detail);
    void openCategoryDetail(CategoryDetail* detail);
    void openAccountDetail(AccountDetail* detail);
    void categoryEdit();
    void categoryAdd();
    void categoryDelete();
    void accountEdit();
    void accountAdd();
    void accountDelete();

    CategoryTreeWidget* m_tree;
    QListWidget* m_accounts;
    QLabel* m_status;
    QString m_listCategory;
    QPointer<DetailWindow> m_detail;
    bool m_treeChanged = false;
    bool m_treeComplete = true;
    bool m_orderChanged = false;
    bool m_loading = false;
};
