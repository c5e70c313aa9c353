#pragma once
// What the three balance windows share: the "By:" option group that orders the account list
// (the per-user "AcctAccess" setting), the account list and EXIT. The main window counts and
// places them; a window never touches the count.
#include <QWidget>
#include <array>

class MultiColumnCombo;
class QGroupBox;
class QPushButton;
class QRadioButton;
class SpreadGrid;

class BalanceWindow : public QWidget {
    Q_OBJECT
public:
    void Option1_Click(int index);
    // The account chosen, -1 when none.
    qint32 account() const;

    std::array<QRadioButton*, 3> Option1{};
    MultiColumnCombo* lstAccounts;
    SpreadGrid* grdBalance;
    QPushButton* cmdExit;

protected:
    BalanceWindow(QWidget* parent, const QString& name, const QString& title);
    QGroupBox* byGroup() const { return m_by; }
    void fillAccounts();
    // Amount columns first to last (SpreadGrid::setAmountColumn).
    void showAmounts(int first, int last);
    // Columns widened to what they hold and the window sized to show the whole grid, then
    // the size the user left it at (the form settings store).
    void fitToContent();
    // The width of a column that shows names of that many characters.
    int namesWidth(int characters) const;
    // Shows the balances when everything they need is chosen.
    virtual void showBalances() = 0;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* m_by;
};
