#include "ledger/BalancesWriter.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Statement.h"
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace TavrelGlobal {

namespace {

const char* const kMonths[12] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};

QString monthColumn(const char* prefix, int month)
{
    // The name goes into SQL text and the month into an array index, so a month outside 1 to 12
    // has to stop here.
    if (month < 1 || month > 12) throw AppError::invalidCall();
    return QString::fromLatin1(prefix) + QLatin1String(kMonths[month - 1]);
}

// Every statement using this binds the three keys in this order. In SQL a null key equals nothing,
// so read finds no row for it and write goes on to the insert.
const QString kKey = QStringLiteral("\"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ?");

// Rows of values for a WITH list: whole numbers, then amounts. Typed, so the server knows what
// each value is before it reads the table.
QString valueRows(int rows, int numbers, int amounts)
{
    const QString row = QStringLiteral("(%1)").arg((QStringList(numbers, QStringLiteral("CAST(? AS INTEGER)"))
                                                    + QStringList(amounts, QStringLiteral("CAST(? AS BIGINT)"))).join(QStringLiteral(", ")));
    return QStringList(rows, row).join(QStringLiteral(", "));
}

QString joinsKeys(const QString& table, const QString& values)
{
    return QStringLiteral("%1.\"CompanyNumber\" = %2.kc AND %1.\"DepartmentNumber\" = %2.kd AND %1.\"AccountNumber\" = %2.ka")
        .arg(table, values);
}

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
    // For many amounts at once: a list of key, column and amount (padded to kAmountsTogether
    // with the last one again, for nothing), summed per key by the database.
    std::optional<db::Statement> raiseMany, addMany;

    int slotCount() const { return int(columns.size()); }
    void prepareMany(db::Database& d)
    {
        if (raiseMany) return;
        QStringList sums, set, names, values, within;
        for (int slot = 0; slot < slotCount(); ++slot) {
            const QString c = column(slot);
            sums << QStringLiteral("CAST(sum(CASE WHEN slot = %1 THEN amt END) AS BIGINT) AS s%1").arg(slot);
            // A column no amount goes to keeps its value exactly as stored; an empty one counts as 0.
            set << QStringLiteral("\"%1\" = CASE WHEN x.s%2 IS NULL THEN \"%1\" ELSE COALESCE(\"%1\", 0) + x.s%2 END").arg(c).arg(slot);
            names << QStringLiteral("\"%1\"").arg(c);
            values << QStringLiteral("COALESCE(x.s%1, 0)").arg(slot);
            within << QStringLiteral("COALESCE(\"%1\", 0) BETWEEN -x.lim AND x.lim").arg(c);
        }
        // lim: how far from 0 a stored value may lie for every sum on the way to fit.
        // The range holds every company number; a query planner, knowing nothing of the list,
        // then expects few keys and looks each up by the table's key rather than reading the
        // whole table, which it prefers for a small one, wrongly once the table is in memory.
        const QString with = QStringLiteral("WITH v (kc, kd, ka, slot, amt) AS (VALUES %1), "
                                            "x AS (SELECT kc, kd, ka, CAST(? AS BIGINT) AS lim, %2 FROM v "
                                            "WHERE kc BETWEEN -2147483648 AND 2147483647 GROUP BY kc, kd, ka) ")
                                 .arg(valueRows(BalancesWriter::kAmountsTogether, 4, 1), sums.join(QStringLiteral(", ")));
        const QString keys = QStringLiteral("\"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\"");
        raiseMany.emplace(d, with + QStringLiteral("UPDATE \"%1\" SET %2 FROM x WHERE %3 AND %4")
                                        .arg(table, set.join(QStringLiteral(", ")), joinsKeys(QStringLiteral("\"%1\"").arg(table), QStringLiteral("x")),
                                             within.join(QStringLiteral(" AND "))));
        addMany.emplace(d, with + QStringLiteral("INSERT INTO \"%1\" (%2, %3) SELECT kc, kd, ka, %4 FROM x "
                                                 "WHERE NOT EXISTS (SELECT 1 FROM \"%1\" t WHERE %5)")
                                      .arg(table, keys, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                           joinsKeys(QStringLiteral("t"), QStringLiteral("x"))));
    }

    Slot& at(db::Database& d, int slot)
    {
        Slot& s = columns[size_t(slot)];
        if (!s.select) {
            const QString c = column(slot);
            // Locked until the commit: the sum written back is the stored one plus this amount,
            // whoever else writes the same row meanwhile.
            s.select = std::make_unique<db::Statement>(
                d, d.lockingRead(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE %3").arg(c, table, kKey)));
            s.update = std::make_unique<db::Statement>(
                d, QStringLiteral("UPDATE \"%2\" SET \"%1\" = ? WHERE %3").arg(c, table, kKey));
            s.insert = std::make_unique<db::Statement>(
                d, QStringLiteral("INSERT INTO \"%1\" (\"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\") "
                                  "VALUES (?, ?, ?)").arg(table));
        }
        return s;
    }
};

struct BalancesWriter::Raised {
    struct Entry {
        Key key;
        int slot;
        Currency sum;
    };
    Columns* table;
    std::vector<Entry> entries;   // whole keys, at most kAmountsTogether
    qint64 lim;
    int keys;
    size_t at;                    // its count among the group's
};

// Balances slots 0 to 11 are the current year's months and 12 to 23 the prior year's, so slot 18
// gives P_Month07. Budgets has the twelve actual columns only.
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

// Defined here because the unique_ptr members can delete a Columns only where that type is
// complete, which it is not in the header.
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
    target.amount = amount;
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
    // The test is on the calendar year, whatever the fiscal year: in 2024 an amount of December
    // 2023 also goes to Actual12, while one of January 2024 leaves budget.slot at -1.
    if (m_budgetActuals == BudgetActuals::Add && date.year() < m_thisYear)
        change.budget = read(*m_budgets, column.month - 1, change, amount);
    return change;
}

void BalancesWriter::write(Columns& table, const Target& target, const Change& key)
{
    Columns::Slot& s = table.at(m_db, target.slot);
    Currency sum = target.sum;
    // A new row's month columns start at 0; its column is then raised like any other's.
    if (!target.exists) {
        try {
            s.insert->bind(1, key.company).bind(2, key.department).bind(3, key.account).run();
        } catch (const AppError& e) {
            // Another workstation added the row since it was read: add to what it wrote.
            if (e.number() != JetError::DuplicateKey) throw;
            const Target stored = read(table, target.slot, key, target.amount);
            if (!stored.exists) throw;
            sum = stored.sum;
        }
    }
    s.update->bind(1, sum).bind(2, key.company).bind(3, key.department).bind(4, key.account).run();
}

void BalancesWriter::apply(const Change& change)
{
    // These are two separate writes with no transaction of their own, so if the second fails, only
    // the caller's transaction can undo the first.
    write(*m_balances, change.balance, change);
    if (change.budget.slot >= 0) write(*m_budgets, change.budget, change);
}

namespace {
// The list bound to a statement, the last entry again for nothing where it runs short.
template <typename Entry>
void bindEntries(db::Statement& s, const std::vector<Entry>& entries, qint64 lim)
{
    for (size_t i = 0; i < size_t(BalancesWriter::kAmountsTogether); ++i) {
        const bool pad = i >= entries.size();
        const Entry& e = entries[pad ? entries.size() - 1 : i];
        const int at = int(i) * 5 + 1;
        s.bind(at, std::get<0>(e.key)).bind(at + 1, std::get<1>(e.key)).bind(at + 2, std::get<2>(e.key));
        s.bind(at + 3, qint64(e.slot)).bind(at + 4, pad ? Currency() : e.sum);
    }
    s.bind(BalancesWriter::kAmountsTogether * 5 + 1, lim);
}
}  // namespace

void BalancesWriter::addAll(const std::vector<Amount>& amounts, db::StatementGroup& group)
{
    m_raised.clear();
    std::vector<Add> balances, budgets;
    balances.reserve(amounts.size());
    for (const Amount& a : amounts) {
        if (!a.date.isValid()) throw AppError::invalidUseOfNull();
        const BalanceMonth column = balanceMonth(fiscalStart(a.company), a.date);
        const Key key{a.company, a.department, a.account};
        balances.push_back({key, (column.priorYear ? 12 : 0) + column.month - 1, a.amount});
        if (m_budgetActuals == BudgetActuals::Add && a.date.year() < m_thisYear)
            budgets.push_back({key, column.month - 1, a.amount});
    }
    addAll(*m_balances, balances, group);
    addAll(*m_budgets, budgets, group);
}

void BalancesWriter::addAll(Columns& table, std::vector<Add>& adds, db::StatementGroup& group)
{
    if (adds.empty()) return;
    table.prepareMany(m_db);
    // One entry per key and column, its amounts summed: a run of rows to one account is one
    // amount to the database. Sorted by key, each key's entries lie together.
    std::stable_sort(adds.begin(), adds.end(),
                     [](const Add& a, const Add& b) { return std::tie(a.key, a.slot) < std::tie(b.key, b.slot); });
    using Entry = Raised::Entry;
    std::vector<Entry> entries;
    quint64 farthest = 0;   // the most an entry's sums on the way go from where they start
    for (size_t i = 0; i < adds.size();) {
        Entry e{adds[i].key, adds[i].slot, Currency()};
        quint64 reach = 0;
        for (; i < adds.size() && adds[i].key == e.key && adds[i].slot == e.slot; ++i) {
            // In order, so a sum on the way beyond the range raises Overflow here: the rows then
            // go one by one, which decide.
            e.sum = e.sum + adds[i].amount;
            const qint64 raw = adds[i].amount.raw();
            const quint64 size = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
            reach = size > ~quint64(0) - reach ? ~quint64(0) : reach + size;
        }
        farthest = std::max(farthest, reach);
        entries.push_back(e);
    }
    // A stored value within lim of 0 keeps every sum on the way inside the range; a row beyond
    // it is left as it is and counted as not raised, and the caller then goes one by one.
    const quint64 most = quint64(std::numeric_limits<qint64>::max());
    const qint64 lim = farthest >= most ? 0 : qint64(most - farthest);
    // Statements of whole keys: a key's entries never straddle two, so a missing row is added once.
    for (size_t from = 0, count = 0; from < entries.size(); from += count) {
        count = std::min(entries.size() - from, size_t(kAmountsTogether));
        while (from + count < entries.size() && count > 1 && entries[from + count].key == entries[from + count - 1].key) --count;
        Raised raised{&table, std::vector<Entry>(entries.begin() + qsizetype(from), entries.begin() + qsizetype(from + count)), lim, 0,
                      group.size()};
        for (size_t i = 0; i < count; ++i) raised.keys += (i == 0 || raised.entries[i].key != raised.entries[i - 1].key) ? 1 : 0;
        bindEntries(*table.raiseMany, raised.entries, lim);
        group.run(*table.raiseMany);
        m_raised.push_back(std::move(raised));
    }
}

void BalancesWriter::addMissing(const std::vector<int>& groupCounts)
{
    const std::vector<Raised> raised = std::exchange(m_raised, {});
    for (const Raised& r : raised) {
        if (r.at >= groupCounts.size()) throw AppError::invalidCall();
        const int missing = r.keys - groupCounts[r.at];
        if (missing == 0) continue;
        // A key with no row yet gets one with its sums, the other month columns at their 0, as if
        // added and then raised. Any other shortfall (a row beyond lim, another workstation's
        // row added meanwhile) makes the count differ: the caller goes one by one then, which
        // adds to what is stored.
        bindEntries(*r.table->addMany, r.entries, r.lim);
        if (r.table->addMany->run() != missing) throw AppError::locked();
    }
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
