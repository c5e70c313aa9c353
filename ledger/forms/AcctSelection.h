#pragma once
// "Account Selection": ticks accounts, grouped by base category, for one section of a report
// definition. The caller makes the window, calls AccountSelection, then shows it modally; SAVE
// stores the ticks through the account-range rules.
#include "ledger/AccountRanges.h"
#include <QDialog>
#include <array>
#include <vector>

class QPushButton;
class QTableWidget;

class AcctSelection : public QDialog {
    Q_OBJECT
public:
    explicit AcctSelection(QWidget* parent = nullptr);

    void AccountSelection(const QString& tableName, const QString& reportName, qint32 section,
                          const QString& firstCategory = QString(), const QString& secondCategory = QString());
    void Cmd_Click(int index);         // 0 SAVE, 1 CANCEL, 2 SELECT ALL, 3 CLEAR ALL
    void grdAccounts_Click(int row, int column);

    // The full report name the ticks are kept under ("OpStmt:Monthly").
    QString rangeName() const { return m_rangeName; }

    QTableWidget* grdAccounts;
    std::array<QPushButton*, 4> Cmd{};

    void reject() override;            // Esc is CLEAR ALL; the close box closes without saving

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showLines();
    QString m_rangeName;
    qint32 m_section = 0;
    std::vector<AccountRanges::Line> m_lines;
};
