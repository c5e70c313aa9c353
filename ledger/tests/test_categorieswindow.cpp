/*
 * These tests drive the category window through its own controls on the chart rows of the shared
 * fixture, then compare the tree, the account list, the message boxes and the stored rows with
 * what is expected. The fixture class opens the window and finds its tree and list, and each test
 * selects a node by key and presses buttons by control name. Rows a test adds itself have to be in
 * place before the window opens, because the tree is expected to show them at once. Several tests
 * close the window before they read the tables, since that is when the rewritten tree is expected
 * there.
 */
#include "ledger/testsupport/ChartFixture.h"
#include "platform/testsupport/WindowSupport.h"
#include "ledger/forms/Categories.h"
#include "textentry/Tessary.h"
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <memory>

namespace {

// The tree and account list belong to the window and are held here as plain pointers, so they are
// valid only from open() until the window is destroyed in TearDown().
class CategoriesWindow : public ChartTest {
protected:
    // Opening is a step of its own rather than part of SetUp(), so that a test can add rows first,
    // as the orphan test does.
    void open()
    {
        window = std::make_unique<Categories>();
        window->show();
        tree = control<QTreeWidget>(window.get(), QStringLiteral("lstCategories"));
        accounts = control<QListWidget>(window.get(), QStringLiteral("lstAccounts"));
    }
    // The window is closed and destroyed, and pending work is settled, before the base fixture
    // tears down what the window was using. The null check covers a test that ends before it has
    // called open().
    void TearDown() override
    {
        if (window) window->close();
        window.reset();
        settle();
        ChartTest::TearDown();
    }
    // findNode() gives null for an unknown key, and setCurrentItem(nullptr) clears the current
    // item, so a mistyped key shows up as a missing selection and not as an error here.
    void select(const QString& key) { tree->setCurrentItem(window->findNode(key)); }
    QStringList accountLines() const
    {
        // A list line starts with the description padded to 51 characters, followed by the
        // category keys and the number. Cutting at 51 and trimming leaves the bare name, for
        // example "Savings".
        QStringList lines;
        for (int i = 0; i < accounts->count(); ++i) lines << accounts->item(i)->text().left(51).trimmed();
        return lines;
    }
    std::unique_ptr<Categories> window;
    QTreeWidget* tree = nullptr;
    QListWidget* accounts = nullptr;
};

TEST_F(CategoriesWindow, ShowsTreeAndAccountsOfSelectedNode)
{
    // The grandchild is added before its parent on purpose: 010_ hangs under 009_, which is only
    // stored by the next call and itself hangs under 008_.
    addCategory(QStringLiteral("010_"), QStringLiteral("009_"), QStringLiteral("Roof"));
    addCategory(QStringLiteral("009_"), QStringLiteral("008_"), QStringLiteral("Building"));
    open();
    // Only the five base categories stand at the top. The two added rows must nest below 008_, so
    // a misplaced one would raise this count.
    EXPECT_EQ(tree->topLevelItemCount(), 5);
    QTreeWidgetItem* roof = window->findNode(QStringLiteral("010_"));
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(roof->parent()->text(0), QStringLiteral("Building"));
    EXPECT_TRUE(roof->parent()->isExpanded());
    select(QStringLiteral("006_"));
    EXPECT_EQ(accountLines(), (QStringList{"Checking", "Savings", "Petty"}));
    // Each list item carries its account's key under KeyRole, which ties the visible line to the
    // stored row even when two descriptions are alike.
    EXPECT_EQ(accounts->item(1)->data(Categories::KeyRole).toLongLong(), savings);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CategoriesWindow, ButtonsRefuseWithoutSelectionAndOnBaseCategories)
{
    open();
    // With no current node the first press must give the "select first" message. The same button
    // on 001_ then gives the base category message, so both refusals of one button are covered.
    tree->setCurrentItem(nullptr);
    press(window.get(), QStringLiteral("Cmd_0"));
    select(QStringLiteral("001_"));
    press(window.get(), QStringLiteral("Cmd_0"));
    press(window.get(), QStringLiteral("Cmd_2"));
    // No account line has been selected, so the two account buttons complain about the missing
    // account and not about the base category.
    press(window.get(), QStringLiteral("Cmd_3"));
    press(window.get(), QStringLiteral("Cmd_5"));
    EXPECT_FALSE(window->mayEdit(window->findNode(QStringLiteral("001_"))));
    EXPECT_FALSE(window->beginDrag(window->findNode(QStringLiteral("001_"))));
    // The texts are expected in the order of the calls: five button presses, then mayEdit(), then
    // beginDrag(). The last two have wordings of their own, so the order of the calls above
    // matters.
    EXPECT_EQ(shownTexts(), (QStringList{"You must first select a base or sub category", "You cannot EDIT a base category",
                                         "You cannot DELETE a base category", "You must select an account to edit.",
                                         "You must select an account to delete.", "Cannot Edit BASE Category.",
                                         "Cannot move Base category"}));
    EXPECT_EQ(topWindow(QStringLiteral("CategoryDetail")), nullptr);
    // The stored lines end in the order number, so the comparison would also reveal a renumbering
    // on close, not just a changed name or parent.
    const QStringList before = storedCategories();
    window->close();
    EXPECT_EQ(storedCategories(), before);
}

TEST_F(CategoriesWindow, EnterAndEscapePressTheDetailWindowsButtons)
{
    open();
    select(QStringLiteral("006_"));
    // Opens a detail window and types a description, so that a key which saved by mistake would
    // leave a visible row. The lambda returns a value, which rules out ASSERT inside it; it
    // returns null on failure and each caller asserts.
    const auto openDetail = [this](const char* button, const char* name) -> QWidget* {
        press(window.get(), QString::fromLatin1(button));
        QWidget* detail = topWindow(QString::fromLatin1(name));
        EXPECT_NE(detail, nullptr) << name;
        if (detail) control<Tessary>(detail, QStringLiteral("txtDescription"))->letText(QStringLiteral("Money market"));
        return detail;
    };
    // The category window's EXIT is its default and its cancel button: neither key saves.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QWidget* detail = openDetail("Cmd_1", "CategoryDetail");
        ASSERT_NE(detail, nullptr);
        // The key goes to the text field and not to a button, so what happens is decided by the
        // window's default and cancel buttons.
        pressKey(control<Tessary>(detail, QStringLiteral("txtDescription")), key);
        settle();
        EXPECT_EQ(topWindow(QStringLiteral("CategoryDetail")), nullptr) << key;
    }
    // 009_ is the key the next new category gets, as the highest one present is 008_. Its absence
    // after three rounds shows that none of the keys saved the typed text.
    EXPECT_EQ(window->findNode(QStringLiteral("009_")), nullptr);
    // A button with the focus takes Enter itself.
    QWidget* detail = openDetail("Cmd_1", "CategoryDetail");
    ASSERT_NE(detail, nullptr);
    // The same Return key now goes to Cmd_0, the button that saves, and this time the category is
    // created.
    pressKey(control<QPushButton>(detail, QStringLiteral("Cmd_0")), Qt::Key_Return);
    settle();
    EXPECT_NE(window->findNode(QStringLiteral("009_")), nullptr);

    // The account window's SAVE is its default, CANCEL its cancel button.
    select(QStringLiteral("006_"));
    detail = openDetail("Cmd_4", "AccountDetail");
    ASSERT_NE(detail, nullptr);
    // Escape must throw away the typed name, so the account list below is still the original
    // three.
    pressKey(control<Tessary>(detail, QStringLiteral("txtDescription")), Qt::Key_Escape);
    settle();
    EXPECT_EQ(topWindow(QStringLiteral("AccountDetail")), nullptr);
    EXPECT_EQ(accountLines(), (QStringList{"Checking", "Savings", "Petty"}));
    detail = openDetail("Cmd_4", "AccountDetail");
    ASSERT_NE(detail, nullptr);
    pressKey(control<Tessary>(detail, QStringLiteral("txtDescription")), Qt::Key_Return);
    settle();
    EXPECT_EQ(topWindow(QStringLiteral("AccountDetail")), nullptr);
    // The new account goes to the end of the list, after the highest number in use.
    EXPECT_EQ(accountLines(), (QStringList{"Checking", "Savings", "Petty", "Money market"}));
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CategoriesWindow, AddedCategoryGoesUnderSelectedNodeAndTreeIsRewrittenOnClose)
{
    open();
    select(QStringLiteral("006_"));
    press(window.get(), QStringLiteral("Cmd_1"));
    QWidget* detail = topWindow(QStringLiteral("CategoryDetail"));
    ASSERT_NE(detail, nullptr);
    auto* parent = control<QComboBox>(detail, QStringLiteral("lstCategories"));
    // When adding, the combo box starts at the selected node itself, shown as its full path,
    // because that node becomes the parent.
    EXPECT_EQ(parent->currentText(), QStringLiteral("Assets\\Cash"));
    // The eight entries are the five base categories plus 006_, 007_ and 008_. There is no blank
    // entry.
    EXPECT_EQ(parent->count(), 8);
    control<Tessary>(detail, QStringLiteral("txtDescription"))->letText(QStringLiteral("Money market"));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(topWindow(QStringLiteral("CategoryDetail")), nullptr);
    QTreeWidgetItem* added = window->findNode(QStringLiteral("009_"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent(), window->findNode(QStringLiteral("006_")));

    window->close();
    // Closing numbers the rows depth first. Money market is the last child of Cash and gets 4
    // after Banks with 3, which pushes Liabilities to 5 and Repairs to 9. Base categories carry 0_
    // as their parent.
    EXPECT_EQ(storedCategories(), (QStringList{"001_ 0_ Assets 1", "006_ 001_ Cash 2", "007_ 006_ Banks 3",
                                               "009_ 006_ Money market 4", "002_ 0_ Liabilities 5", "003_ 0_ Equity 6",
                                               "004_ 0_ Income 7", "005_ 0_ Expenses 8", "008_ 005_ Repairs 9"}));
}

TEST_F(CategoriesWindow, EditCategoryChangesParentAndRefusesItsOwnChild)
{
    open();
    select(QStringLiteral("006_"));
    press(window.get(), QStringLiteral("Cmd_0"));
    QWidget* detail = topWindow(QStringLiteral("CategoryDetail"));
    ASSERT_NE(detail, nullptr);
    auto* parent = control<QComboBox>(detail, QStringLiteral("lstCategories"));
    // When editing, the combo box starts at the node's present parent, 001_, unlike adding, where
    // it starts at the selected node.
    EXPECT_EQ(parent->currentData().toString(), QStringLiteral("001_"));
    EXPECT_EQ(control<Tessary>(detail, QStringLiteral("txtDescription"))->Text(), QStringLiteral("Cash"));
    // 007_ is a child of 006_, so this choice would close a loop and cut both off from the base
    // categories.
    parent->setCurrentIndex(parent->findData(QStringLiteral("007_")));
    press(detail, QStringLiteral("Cmd_0"));
    EXPECT_EQ(shownTexts(), QStringList{"A node can't be made a child of its own children."});
    EXPECT_NE(topWindow(QStringLiteral("CategoryDetail")), nullptr);     // stays open

    // The refused window is used again without reopening, which shows that a refusal leaves it in
    // a usable state.
    parent->setCurrentIndex(parent->findData(QStringLiteral("002_")));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(window->findNode(QStringLiteral("006_"))->parent(), window->findNode(QStringLiteral("002_")));
    // Banks must travel along with Cash: only the moved node gets a new parent, and its children
    // stay attached to it.
    EXPECT_EQ(window->findNode(QStringLiteral("007_"))->parent(), window->findNode(QStringLiteral("006_")));
}

TEST_F(CategoriesWindow, DragMovesNodeUnlessOntoItsOwnChild)
{
    open();
    QTreeWidgetItem* cash = window->findNode(QStringLiteral("006_"));
    // dropNode() is called without beginDrag() here, so the check against a node's own children
    // has to be made at the drop as well.
    window->dropNode(cash, window->findNode(QStringLiteral("007_")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("A node can't be made a child of its own children."));
    EXPECT_EQ(messages.shown[0].flags, Msg::OKCancel | Msg::Exclamation);
    EXPECT_EQ(cash->parent(), window->findNode(QStringLiteral("001_")));

    ASSERT_TRUE(window->beginDrag(cash));
    window->dropNode(cash, window->findNode(QStringLiteral("008_")));
    EXPECT_EQ(cash->parent(), window->findNode(QStringLiteral("008_")));
    EXPECT_EQ(control<QLabel>(window.get(), QStringLiteral("lblParent"))->text(), QStringLiteral("Repairs is parent of Cash"));

    // A relabelled node is cut to the 32 characters the table holds.
    window->findNode(QStringLiteral("007_"))->setText(0, QStringLiteral("Banks and credit unions of the county"));
    window->close();
    const QStringList stored = storedCategories();
    // The numbers follow from the move. Assets to Expenses take 1 to 5 now that Assets has no
    // children, Repairs takes 6, and Cash and Banks below it take 7 and 8.
    EXPECT_TRUE(stored.contains(QStringLiteral("006_ 008_ Cash 7"))) << stored.join('|').toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("007_ 006_ Banks and credit unions of the c 8"))) << stored.join('|').toStdString();
}

TEST_F(CategoriesWindow, TreeThatDidNotLoadWholeIsNeverWrittenBack)
{
    // No row has the key 099_, so this category has no place in the tree and the load is
    // incomplete.
    addCategory(QStringLiteral("012_"), QStringLiteral("099_"), QStringLiteral("Orphan"));
    open();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Categories_get_nodes"));
    const QStringList before = storedCategories();
    window->findNode(QStringLiteral("007_"))->setText(0, QStringLiteral("Renamed"));
    // The tree does count as changed, so it is the incomplete load alone that must stop the write
    // on close. Writing it back would lose the orphan row, which the tree does not hold.
    EXPECT_TRUE(window->treeChanged());
    window->close();
    EXPECT_EQ(storedCategories(), before);
}

TEST_F(CategoriesWindow, DeleteCategoryAsksAndRefusesWhileInUse)
{
    open();
    select(QStringLiteral("006_"));
    press(window.get(), QStringLiteral("Cmd_2"));
    select(QStringLiteral("007_"));
    // The reply is set before the press that raises the question. The press on 006_ above needs
    // none, because a category with accounts is refused without asking.
    messages.answer(Msg::Yes);
    press(window.get(), QStringLiteral("Cmd_2"));
    EXPECT_EQ(shownTexts(), (QStringList{"Category in use by Account Master.  Cannot be deleted.", "Delete Category: 'Banks'"}));
    EXPECT_EQ(window->findNode(QStringLiteral("007_")), nullptr);
    window->close();
    // Eight categories were stored and only Banks is gone.
    EXPECT_EQ(storedCategories().size(), 7);
}

TEST_F(CategoriesWindow, UpDownSwapsAccountNumbers)
{
    open();
    select(QStringLiteral("006_"));
    accounts->setCurrentRow(0);
    auto* down = control<QToolButton>(window.get(), QStringLiteral("UpDown1_down"));
    // The selection moves with the account. Starting from Checking, Savings, Petty, down gives
    // Savings, Checking, Petty with row 1 current, so the up click that follows acts on Checking
    // and restores the first order, and the next down swaps again.
    down->click();
    EXPECT_EQ(accounts->currentRow(), 1);
    control<QToolButton>(window.get(), QStringLiteral("UpDown1_up"))->click();
    down->click();
    accounts->setCurrentRow(2);
    down->click();                                  // the last line stays
    EXPECT_EQ(accountLines(), (QStringList{"Savings", "Checking", "Petty"}));
    window->close();
    // The numbers are read after the window is closed, and follow the final list order.
    EXPECT_EQ(accountNumber(savings), 1);
    EXPECT_EQ(accountNumber(checking), 2);
    EXPECT_EQ(accountNumber(petty), 3);
}

TEST_F(CategoriesWindow, AccountAddAndMove)
{
    open();
    select(QStringLiteral("006_"));
    press(window.get(), QStringLiteral("Cmd_4"));
    QWidget* detail = topWindow(QStringLiteral("AccountDetail"));
    ASSERT_NE(detail, nullptr);
    auto* category = control<QComboBox>(detail, QStringLiteral("lstCategories"));
    // A new account is fixed to the selected category, so the combo box is locked. When an
    // existing account is edited it is open, and that is how an account is moved.
    EXPECT_FALSE(category->isEnabled());
    EXPECT_EQ(category->currentData().toString(), QStringLiteral("006_"));
    control<Tessary>(detail, QStringLiteral("txtDescription"))->letText(QStringLiteral("Money market"));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(accountLines(), (QStringList{"Checking", "Savings", "Petty", "Money market"}));
    // The tail of the line is the base category, the account's own category and its number: 4,
    // after the three accounts already in 006_.
    EXPECT_TRUE(accounts->item(3)->text().endsWith(QLatin1String("001_006_4")));

    // Edit Checking into Repairs: it leaves this list and takes number 2 there.
    accounts->setCurrentRow(0);
    press(window.get(), QStringLiteral("Cmd_3"));
    detail = topWindow(QStringLiteral("AccountDetail"));
    ASSERT_NE(detail, nullptr);
    category = control<QComboBox>(detail, QStringLiteral("lstCategories"));
    EXPECT_TRUE(category->isEnabled());
    EXPECT_EQ(control<Tessary>(detail, QStringLiteral("txtDescription"))->Text(), QStringLiteral("Checking"));
    category->setCurrentIndex(category->findData(QStringLiteral("008_")));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(accountLines(), (QStringList{"Savings", "Petty", "Money market"}));
    EXPECT_EQ(accountField(checking, QStringLiteral("MinorCategory")), QStringLiteral("008_"));
    EXPECT_EQ(accountField(checking, QStringLiteral("CategoryPath")), QStringLiteral("Expenses\\Repairs"));
    // Number 1 in 008_ belongs to Plumbing, so the moved account gets the next one and does not
    // bring its old number 1 along.
    EXPECT_EQ(accountNumber(checking), 2);

    // With Checking gone, row 1 is now Petty, which is the name the question must show.
    accounts->setCurrentRow(1);
    messages.answer(Msg::Yes);
    press(window.get(), QStringLiteral("Cmd_5"));
    EXPECT_EQ(accountLines(), (QStringList{"Savings", "Money market"}));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Delete Account: 'Petty'"));
}

TEST_F(CategoriesWindow, DoubleClickedAccountReadErrorIsShown)
{
    open();
    select(QStringLiteral("006_"));
    accounts->setCurrentRow(0);
    // The list was filled before the table is dropped, so there is still a line to double-click
    // while reading the account behind it must fail.
    ledger().execute(QStringLiteral("DROP TABLE Accounts"));
    // A double-click is the EDIT button: its errors are shown like the button's.
    EXPECT_NO_THROW(emit accounts->itemDoubleClicked(accounts->item(0)));
    // The failure has to end in exactly one message box. Qt does not support exceptions passing
    // out of a slot through its signal code, so it must be caught on the way.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Categories")) << messages.shown[0].text.toStdString();
    EXPECT_EQ(topWindow(QStringLiteral("AccountDetail")), nullptr);
}

}  // namespace
