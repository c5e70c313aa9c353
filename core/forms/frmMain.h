#pragma once
// The main window: the workspace for every child window, the menus, the toolbar with the
// "Print Reports" drop-down, the status bar with its clock, and start-up and shutdown.
// What most entries open lives in later layers, which register it in core/MenuRegistry.
#include "core/Startup.h"
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStyle>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load: placement from the settings, then start-up (user id, databases, upgrade,
    // Control). The window is not shown.
    Startup::LoadResult MDIForm_Load(const QStringList& arguments, const Startup::PasswordPrompt& askPassword,
                                     const Startup::NewPasswordPrompt& askNewPassword);
    // Shows the window in the state the settings gave.
    void showRestored();

    QMdiArea* workspace() const { return m_mdi; }
    // A menu entry or menu by its object name ("mnuViewOptions", "check"), or a toolbar button
    // or report entry by its key ("Camera", "rpt_trial"); null when there is none.
    QAction* entry(const QString& name) const;
    QToolBar* toolBar() const { return m_toolBar; }
    QToolButton* reportButton() const { return m_reportButton; }

    enum class Placing { Shown, AtOrigin, Maximized };
    // Puts a window into the workspace and shows it; it is deleted when closed.
    void showChild(QWidget* child, Placing placing = Placing::Shown);
    QList<QWidget*> childWindows() const;

    // Runs a menu entry as a click would (tests, toolbar).
    void runEntry(const QString& name);
    void runReport(const QString& key);
    // Enables each entry by what is registered (and "&Batch Invoices" by gBatchOn).
    void refreshEntries();
    // While the security administrator runs: the window keeps painting, its menus, toolbar and
    // child windows wait (the ledger is closed meanwhile).
    void setCommandsBusy(bool busy);
    // The Window menu's list of child windows, rebuilt.
    void refreshWindowList();

    void tileHorizontal();
    void tileVertical();

    // The placement in twips as shutdown saves it.
    Startup::Placement currentPlacement() const;
    Startup::WindowShow currentShow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Target { Child, ChildAtOrigin, ChildMaximized, Modal, Balance, Command, Builtin };
    struct MenuEntry {
        QString name;
        Target target = Target::Command;
        bool ignoreErrors = false;
    };

    void buildMenus();
    void buildToolBar();
    QIcon icon(const char* themeName, QStyle::StandardPixmap fallback) const;
    void buildStatusBar();
    QAction* addEntry(QMenu* menu, const QString& name, const QString& caption, Target target,
                      bool ignoreErrors = false);
    QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
    void runBuiltin(const QString& name);
    void openWindow(const MenuEntry& entry);
    // The balance windows alive, written into gBalanceWindowCount.
    int countBalanceWindows();
    void showOptions();
    void editCommand(const char* slot);
    void MDIForm_Resize();
    double twipsPerPixel() const;
    // The size of a first start, when the settings keep none.
    QSize firstSize() const;

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_reportButton = nullptr;
    QMenu* m_windowMenu = nullptr;
    QAction* m_windowListStart = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    QTimer* m_batchTimer = nullptr;     // the recurring-invoice generation
    QHash<QString, QAction*> m_entries;
    QHash<QAction*, bool> m_enabledBeforeBusy;
    QHash<QString, MenuEntry> m_targets;
    QList<QPointer<QWidget>> m_balanceWindows;
    Startup::Placement m_restored;
    bool m_unloaded = false;
};

namespace TavrelGlobal {
extern frmMain* gMainForm;
}
