#pragma once
// The one writer of posted amounts into the monthly totals, used by everything that posts to
// the ledger (staging rows, check entry, reconciliation, the year-end close, disbursements):
// the amount goes into the Balances column of its calendar month, current or prior fiscal year
// by the company's fiscal start, adding the company/department/account row when there is none;
// an amount dated in an earlier calendar year than today's also goes into that month's Budgets
// actual column, adding the Budgets row the same way.
#include "platform/Currency.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace db { class Database; class Statement; class StatementGroup; }

namespace TavrelGlobal {

// Column names of the month columns, from the month number alone (1..12; anything else raises 5).
QString balanceColumn(bool priorYear, int month);     // "C_Month07", "P_Month07"
QString budgetActualColumn(int month);                // "Actual07"

// Adds one amount. Call it inside the caller's transaction: nothing is written when it raises.
// A sum beyond the currency range raises 6 (Overflow); a null date raises 94.
void addToBalances(db::Database& ledger, qint32 company, qint32 department, qint32 account,
                   const QDate& date, Currency amount);
// Stores a value over one month column of Balances (current or prior fiscal year, month 1..12;
// another month raises 5), adding the row when there is none; Budgets stays as it is.
void setBalance(db::Database& ledger, qint32 company, qint32 department, qint32 account, bool priorYear, int month,
                Currency value);

// The same writer for many amounts in a row: statements prepared once, fiscal starts read once
// per company from the stored rows (so one writer serves one run). Each amount is planned first (reads and checks only) and then applied, so a
// caller can make every check of a row before it writes any of it.
class BalancesWriter {
public:
    // Leave: Budgets stays as it is.
    enum class BudgetActuals { Add, Leave };
    explicit BalancesWriter(db::Database& ledger, BudgetActuals budgetActuals = BudgetActuals::Add);
    ~BalancesWriter();
    BalancesWriter(const BalancesWriter&) = delete;
    BalancesWriter& operator=(const BalancesWriter&) = delete;

    struct Target {
        int slot = -1;                 // which month column; -1 when none
        bool exists = false;           // the row is there already
        Currency amount;               // what is added
        Currency sum;                  // the column's value after the amount is added
    };
    struct Change {
        std::optional<qint64> company, department, account;
        Target balance, budget;        // budget.slot is -1 when Budgets is left alone
    };

    // Reads the columns the amount goes to and checks the sums; writes nothing. A key left
    // empty is refused by the database when the change is applied.
    Change plan(const std::optional<qint64>& company, const std::optional<qint64>& department,
                const std::optional<qint64>& account, const QDate& date, Currency amount);
    void apply(const Change& change);
    void add(qint32 company, qint32 department, qint32 account, const QDate& date, Currency amount)
    {
        apply(plan(company, department, account, date, amount));
    }
    // Many amounts at once, as posting writes a chunk of staging rows: each table's rows are
    // raised in one statement for up to kAmountsTogether sums of a key and column, run in the
    // caller's group; once the group has finished, addMissing() adds the rows that were not
    // there with their sums, from the group's counts. Every sum on the way must fit, as one by
    // one: a stored value too near the end of the range for that is left alone, and like any
    // row not written raises 3260 (locked) there, for the caller to go one by one. A failure
    // may leave part written: call both inside a savepoint of the caller's.
    struct Amount {
        qint64 company = 0, department = 0, account = 0;
        QDate date;
        Currency amount;
    };
    static constexpr int kAmountsTogether = 256;
    void addAll(const std::vector<Amount>& amounts, db::StatementGroup& group);
    void addMissing(const std::vector<int>& groupCounts);
    // A value stored over the month column, as setBalance.
    void set(qint32 company, qint32 department, qint32 account, bool priorYear, int month, Currency value);

private:
    struct Columns;
    Target read(Columns& table, int slot, const Change& key, Currency amount);
    void write(Columns& table, const Target& target, const Change& key);
    using Key = std::tuple<qint64, qint64, qint64>;   // company, department, account
    struct Add {
        Key key;
        int slot = 0;
        Currency amount;
    };
    void addAll(Columns& table, std::vector<Add>& adds, db::StatementGroup& group);   // adds sorted by the call
    struct Raised;                     // a raise sent, and what adding its missing rows needs
    std::vector<Raised> m_raised;
    QDate fiscalStart(qint64 company);

    db::Database& m_db;
    std::unique_ptr<Columns> m_balances, m_budgets;
    QHash<qint64, QDate> m_fiscalStarts;
    BudgetActuals m_budgetActuals;
    int m_thisYear;                    // read once: the clock is slow to ask for every amount
};

}  // namespace TavrelGlobal
