#include "ledger/BalancesWriter.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Statement.h"
#include <functional>
#include <vector>

namespace TavrelGlobal {

namespace {

const char* const kMonths[12] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};

QString monthColumn(const char* prefix, int month)
{
    if (month < 1 || month > 12) throw AppError::invalidCall();
    return QString::fromLatin1(prefix) + QLatin1String(kMonths[month - 1]);
}

const QString kKey = QStringLiteral("\"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ?");

}  // namespace

QString balanceColumn(bool priorYear, int month) { return monthColumn(priorYear ? "P_Month" : "C_Month", month); }
QString budgetActualColumn(int month) { return monthColumn("Actual", month); }

// The statements of one table, per month column, prepared the first time a column is needed.
struct BalancesWriter::Columns {
    struct Slot {
        std::unique_ptr<db::Statement> select, update, insert;
    };
    QString table;
    std::function<QString(int slot)> column;
    std::vector<Slot> columns;

    Slot& at(db::Database& d, int slot)
    {
        Slot& s = columns[size_t(slot)];
        if (!s.select) {
            const QString c = column(slot);
            s.select = std::make_unique<db::Statement>(
                d, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE %3").arg(c, table, kKey));
            s.update = std::make_unique<db::Statement>(
                d, QStringLiteral("UPDATE \"%2\" SET \"%1\" = ? WHERE %3").arg(c, table, kKey));
            s.insert = std::make_unique<db::Statement>(
                d, QStringLiteral("INSERT INTO \"%1\" (\"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\") "
                                  "VALUES (?, ?, ?)").arg(table));
        }
        return s;
    }
};

BalancesWriter::BalancesWriter(db::Database& ledger, BudgetActuals budgetActuals)
    : m_db(ledger),
      m_balances(new Columns{QStringLiteral("Balances"),
                             [](int slot) { return balanceColumn(slot >= 12, slot % 12 + 1); }, {}}),
      m_budgets(new Columns{QStringLiteral("Budgets"), [](int slot) { return budgetActualColumn(slot + 1); }, {}}),
      m_budgetActuals(budgetActuals),
      m_thisYear(Clock::today().year())
{
    m_balances->columns.resize(24);
    m_budgets->columns.resize(12);
}

BalancesWriter::~BalancesWriter() = default;

QDate BalancesWriter::fiscalStart(qint64 company)
{
    const auto found = m_fiscalStarts.constFind(company);
    if (found != m_fiscalStarts.cend()) return *found;
    // From the stored row, not the cached company: another workstation may have closed the year.
    const QDate start = storedFiscalYearStart(m_db, qint32(company));
    m_fiscalStarts.insert(company, start);
    return start;
}

BalancesWriter::Target BalancesWriter::read(Columns& table, int slot, const Change& key, Currency amount)
{
    db::Statement& select = *table.at(m_db, slot).select;
    select.bind(1, key.company).bind(2, key.department).bind(3, key.account);
    Target target;
    target.slot = slot;
    Currency stored;
    if (select.step()) {
        target.exists = true;
        stored = select.currency(0);
    }
    select.reset();
    // A sum the currency cannot hold raises Overflow: this amount's error, never a value stored as a real.
    target.sum = stored + amount;
    return target;
}

BalancesWriter::Change BalancesWriter::plan(const std::optional<qint64>& company,
                                            const std::optional<qint64>& department,
                                            const std::optional<qint64>& account, const QDate& date,
                                            Currency amount)
{
    if (!date.isValid()) throw AppError::invalidUseOfNull();
    Change change{company, department, account, {}, {}};
    const BalanceMonth column = balanceMonth(fiscalStart(company.value_or(0)), date);
    change.balance = read(*m_balances, (column.priorYear ? 12 : 0) + column.month - 1, change, amount);
    if (m_budgetActuals == BudgetActuals::Add && date.year() < m_thisYear)
        change.budget = read(*m_budgets, column.month - 1, change, amount);
    return change;
}

void BalancesWriter::write(Columns& table, const Target& target, const Change& key)
{
    Columns::Slot& s = table.at(m_db, target.slot);
    // A new row's month columns start at 0; its column is then raised like any other's.
    if (!target.exists) s.insert->bind(1, key.company).bind(2, key.department).bind(3, key.account).run();
    s.update->bind(1, target.sum).bind(2, key.company).bind(3, key.department).bind(4, key.account).run();
}

void BalancesWriter::apply(const Change& change)
{
    write(*m_balances, change.balance, change);
    if (change.budget.slot >= 0) write(*m_budgets, change.budget, change);
}

void BalancesWriter::set(qint32 company, qint32 department, qint32 account, bool priorYear, int month, Currency value)
{
    if (month < 1 || month > 12) throw AppError::invalidCall();
    const Change key{company, department, account, {}, {}};
    Target target = read(*m_balances, (priorYear ? 12 : 0) + month - 1, key, Currency());
    target.sum = value;
    write(*m_balances, target, key);
}

void setBalance(db::Database& ledger, qint32 company, qint32 department, qint32 account, bool priorYear, int month,
                Currency value)
{
    BalancesWriter(ledger).set(company, department, account, priorYear, month, value);
}

void addToBalances(db::Database& ledger, qint32 company, qint32 department, qint32 account, const QDate& date,
                   Currency amount)
{
    BalancesWriter(ledger).add(company, department, account, date, amount);
}

}  // namespace TavrelGlobal
