#include "ledger/BalancesWriter.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Statement.h"
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>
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
        QStringList sums, set, names, values;
        for (int slot = 0; slot < slotCount(); ++slot) {
            const QString c = column(slot);
            sums << QStringLiteral("CAST(sum(CASE WHEN slot = %1 THEN amt END) AS BIGINT) AS s%1").arg(slot);
            // A column no amount goes to keeps its value exactly as stored; an empty one counts as 0.
            set << QStringLiteral("\"%1\" = CASE WHEN x.s%2 IS NULL THEN \"%1\" ELSE COALESCE(\"%1\", 0) + x.s%2 END").arg(c).arg(slot);
            names << QStringLiteral("\"%1\"").arg(c);
            values << QStringLiteral("COALESCE(x.s%1, 0)").arg(slot);
        }
        const QString with = QStringLiteral("WITH v (kc, kd, ka, slot, amt) AS (VALUES %1), "
                                            "x AS (SELECT kc, kd, ka, %2 FROM v GROUP BY kc, kd, ka) ")
                                 .arg(valueRows(BalancesWriter::kAmountsTogether, 4, 1), sums.join(QStringLiteral(", ")));
        const QString keys = QStringLiteral("\"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\"");
        raiseMany.emplace(d, with + QStringLiteral("UPDATE \"%1\" SET %2 FROM x WHERE %3 RETURNING %4, %5")
                                        .arg(table, set.join(QStringLiteral(", ")), joinsKeys(QStringLiteral("\"%1\"").arg(table), QStringLiteral("x")),
                                             keys, names.join(QStringLiteral(", "))));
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
    write(*m_balances, change.balance, change);
    if (change.budget.slot >= 0) write(*m_budgets, change.budget, change);
}

void BalancesWriter::addAll(const std::vector<Amount>& amounts)
{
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
    addAll(*m_balances, balances);
    addAll(*m_budgets, budgets);
}

void BalancesWriter::addAll(Columns& table, std::vector<Add>& adds)
{
    if (adds.empty()) return;
    table.prepareMany(m_db);
    // One entry per key and column, its amounts summed: a run of rows to one account is one
    // amount to the database. Sorted by key, each key's entries lie together; the amounts of
    // an entry keep their order, for the sums on the way.
    std::stable_sort(adds.begin(), adds.end(),
                     [](const Add& a, const Add& b) { return std::tie(a.key, a.slot) < std::tie(b.key, b.slot); });
    struct Entry {
        Key key;
        int slot;
        Currency sum;
        size_t first, last;   // its amounts in adds
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < adds.size(); ++i) {
        if (entries.empty() || entries.back().key != adds[i].key || entries.back().slot != adds[i].slot)
            entries.push_back({adds[i].key, adds[i].slot, Currency(), i, i});
        Entry& e = entries.back();
        e.sum = e.sum + adds[i].amount;   // beyond the range: the rows go one by one, which decide
        e.last = i + 1;
    }
    // Every sum on the way from the stored value must fit, as one by one.
    const auto checkFrom = [&](Currency stored, const Entry& e) {
        for (size_t i = e.first; i < e.last; ++i) stored = stored + adds[i].amount;   // raises Overflow past the range
    };
    // The list bound to a statement, the last entry again for nothing where it runs short.
    const auto bind = [](db::Statement& s, const Entry* entries, size_t count) {
        for (size_t i = 0; i < size_t(kAmountsTogether); ++i) {
            const bool pad = i >= count;
            const Entry& e = entries[pad ? count - 1 : i];
            const int at = int(i) * 5 + 1;
            s.bind(at, std::get<0>(e.key)).bind(at + 1, std::get<1>(e.key)).bind(at + 2, std::get<2>(e.key));
            s.bind(at + 3, qint64(e.slot)).bind(at + 4, pad ? Currency() : e.sum);
        }
    };
    const auto sameKey = [](const Entry& e, const Key& k) { return e.key < k; };
    std::vector<const Entry*> missing;
    for (size_t from = 0; from < entries.size(); from += kAmountsTogether) {
        const Entry* group = entries.data() + from;
        const size_t count = std::min(entries.size() - from, size_t(kAmountsTogether));
        const Entry* groupEnd = group + count;
        std::vector<char> found(count, 0);
        // Raises the rows there are. The stored value is what the database wrote less what it added.
        db::Statement& s = *table.raiseMany;
        bind(s, group, count);
        struct Written { const Entry* entry; db::Statement::Storage storage; Currency value; };
        std::vector<Written> written;
        written.reserve(count);
        try {
            // Read whole before anything is checked: a statement left running keeps SQLite
            // from undoing the caller's savepoint.
            while (s.step()) {
                const Key key{s.integer(0), s.integer(1), s.integer(2)};
                for (const Entry* e = std::lower_bound(group, groupEnd, key, sameKey); e != groupEnd && e->key == key; ++e) {
                    const int at = 3 + e->slot;
                    const db::Statement::Storage storage = s.storage(at);
                    written.push_back({e, storage, storage == db::Statement::Storage::Integer ? s.currency(at) : Currency()});
                }
            }
        } catch (...) {
            s.reset();
            throw;
        }
        s.reset();
        for (const Written& w : written) {
            // A sum the database could not keep whole (SQLite turns it into a real) overflows.
            if (w.storage != db::Statement::Storage::Integer) throw AppError::overflow();
            checkFrom(w.value - w.entry->sum, *w.entry);
            found[size_t(w.entry - group)] = 1;
        }
        for (size_t i = 0; i < count; ++i)
            if (!found[i]) missing.push_back(group + i);
    }
    if (missing.empty()) return;
    // A key with no row yet gets one with its sums, the other month columns at their 0, as if
    // added and then raised. Another workstation's row added meanwhile is not written over:
    // the count falls short, and the caller goes one by one, which adds to what that one wrote.
    // A key's entries go in one statement: a second would find its row there.
    for (size_t from = 0, count = 0; from < missing.size(); from += count) {
        count = std::min(missing.size() - from, size_t(kAmountsTogether));
        while (from + count < missing.size() && count > 1 && missing[from + count]->key == missing[from + count - 1]->key) --count;
        std::vector<Entry> group;
        group.reserve(count);
        int keys = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (group.empty() || group.back().key != missing[i]->key) ++keys;
            group.push_back(*missing[i]);
            checkFrom(Currency(), *missing[i]);
        }
        bind(*table.addMany, group.data(), group.size());
        if (table.addMany->run() != keys) throw AppError::locked();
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
