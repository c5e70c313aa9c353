#pragma once
// "Close G/L Year" and "Bring Prior Year Balances Forward" (by gCloseYearMode): a grid of the
// companies with their current year and ticks, the new fiscal year and the profit-and-loss
// account. The close itself is ledger/YearEnd.h; closing the window keeps the two choices in
// Control and, when opening rows were staged, shows them in the transaction edit list.
#include <QWidget>
#include <array>

class MultiColumnCombo;
class QComboBox;
class QLabel;
class QPushButton;
class SpreadGrid;

class CloseYear : public QWidget {
    Q_OBJECT
public:
    // Grid columns (the grid counts from 1).
    enum Column { NameCol = 1, YearCol = 2, CloseCol = 3, ForwardCol = 4, NumberCol = 5 };

    explicit CloseYear(QWidget* parent = nullptr);

    void Form_Load();
    void lstYear_Click();
    void lstAccounts_Click();
    // A click on a tick cell toggles it (the grid's tick cells do so themselves).
    void grdCompanies_Click(int row, int col);
    void cmdClose_Click();

    bool forwardMode() const { return m_forwardMode; }
    bool staged() const { return m_staged; }
    qint16 newYear() const { return m_year; }

    SpreadGrid* grdCompanies;
    QComboBox* lstYear;
    MultiColumnCombo* lstAccounts;
    QLabel* sbStatus;
    QPushButton* cmdClose;
    QPushButton* cmdExit;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_forwardMode = false;
    bool m_loaded = false;
    bool m_staged = false;
    qint16 m_year = 0;
    QVariant m_profitLossAccount;
};
