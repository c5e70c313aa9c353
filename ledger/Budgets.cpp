/*
 * Reads the Budgets table for display and editing, and writes new budgets back to it. SQL for the
 * month columns is built from one column-name helper, so January to December is also the order in
 * which values fill a Months array and are bound from it. A typed percentage becomes tenths of a
 * percent, is checked by raiseRefusal and is then applied by raise. Both writers update by
 * company, department and account inside one transaction, committed after the last row.
 */
#include "ledger/Budgets.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "ledger/LedgerStructure.h"
#include "ledger/PostTransactions.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace Budgets {

namespace {

const char* const kMonths[12] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};

// The twelve quoted budget columns as a SELECT list, shared by budgetGrid and raise; budgetsOf
// then reads the same columns back by name.
QString budgetColumns()
{
    QStringList names;
    for (int m = 1; m <= 12; ++m) names << QStringLiteral("\"%1\"").arg(budgetColumn(m));
    return names.join(QStringLiteral(", "));
}

// The row must come from a query that selects all twelve budget columns. January lands at index 0.
Months budgetsOf(const db::RowValues& row)
{
    Months out{};
    for (int m = 1; m <= 12; ++m) out[size_t(m - 1)] = row.currency(budgetColumn(m));
    return out;
}

}  // namespace

QString budgetColumn(int month)
{
    // Checked before the table is indexed: month 0 would read in front of kMonths and 13 past its
    // end.
    if (month < 1 || month > 12) throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    return QStringLiteral("Budget") + QLatin1String(kMonths[month - 1]);
}

QList<OverviewRow> overview(qint32 company, qint32 department)
{
    QList<OverviewRow> rows;
    // The inner join leaves out a Budgets row whose account number has no match in Accounts.
    db::Query q(TavrelGlobal::ledgerDb(),
                QStringLiteral("SELECT b.*, a.\"Description\" FROM \"Budgets\" b JOIN \"Accounts\" a ON a.\"Key\" = b.\"AccountNumber\" "
                               "WHERE b.\"CompanyNumber\" = ? AND b.\"DepartmentNumber\" = ? ORDER BY a.\"Description\""),
                {company, department});
    while (q.next()) {
        OverviewRow r;
        r.description = q.text(QStringLiteral("Description"));
        // Both sums run over the whole calendar year, so the difference is the year's: positive
        // while less has been posted than budgeted.
        for (int m = 1; m <= 12; ++m) {
            r.budget += q.currency(budgetColumn(m));
            r.actual += q.currency(TavrelGlobal::budgetActualColumn(m));
        }
        r.difference = r.budget - r.actual;
        r.account = q.integer(QStringLiteral("AccountNumber"));
        rows << r;
    }
    return rows;
}

std::optional<std::array<MonthRow, 12>> months(qint32 company, qint32 department, qint64 account)
{
    db::Query q(TavrelGlobal::ledgerDb(),
                QStringLiteral("SELECT * FROM \"Budgets\" WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ?"),
                {company, department, account});
    if (!q.next()) return std::nullopt;
    std::array<MonthRow, 12> out{};
    for (int m = 1; m <= 12; ++m) {
        MonthRow& r = out[size_t(m - 1)];
        r.budget = q.currency(budgetColumn(m));
        r.actual = q.currency(TavrelGlobal::budgetActualColumn(m));
        r.difference = r.budget - r.actual;
    }
    return out;
}

QList<CompanyDepartment> companyDepartments()
{
    QList<CompanyDepartment> rows;
    // The left join keeps a company without departments, with null department columns. Ordering by
    // number after name keeps the rows of two companies with the same name in separate runs, which
    // the lastOfCompany marking below depends on.
    db::Query q(TavrelGlobal::ledgerDb(),
                QStringLiteral("SELECT c.\"CompanyNumber\", c.\"Name\", d.\"Department Number\", d.\"Name\" AS \"DepartmentName\" "
                               "FROM \"Company\" c LEFT JOIN \"Department\" d ON d.\"Company Number\" = c.\"CompanyNumber\" "
                               "ORDER BY c.\"Name\", c.\"CompanyNumber\", d.\"Name\""));
    while (q.next()) {
        CompanyDepartment r;
        r.companyNumber = qint32(q.value(0).toLongLong());
        r.company = Vb::Trim(q.value(1).toString());
        r.departmentNumber = q.value(2);
        r.department = Vb::Trim(q.value(3).toString());
        // A change of company number shows that the previous row ended its company, so the mark is
        // set one row late.
        if (!rows.isEmpty() && rows.last().companyNumber != r.companyNumber) rows.last().lastOfCompany = true;
        rows << r;
    }
    // No later row follows to mark the final one.
    if (!rows.isEmpty()) rows.last().lastOfCompany = true;
    return rows;
}

QList<GridRow> budgetGrid(qint32 company, qint32 department)
{
    db::Database& ledger = TavrelGlobal::ledgerDb();
    TavrelGlobal::getLedgerStructure();
    QList<GridRow> rows;
    // Flipped before use, so the first category gets 0 and the next 1. Sub-categories and accounts
    // take the colour of the category walked before them.
    int colour = 1;
    bool firstTop = true;
    const auto lastIsHeading = [&rows](GridRow::Kind kind) { return !rows.isEmpty() && rows.last().kind == kind; };
    TavrelGlobal::gLedgerStructure.walk([&](int, int, int, const TavrelGlobal::LedgerNode& node) {
        // Control characters go after the trim. An entry with nothing left is skipped before its
        // kind is looked at, so it neither adds a row nor flips the colour.
        const QString description = Vb::Trim(node.Description).remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")));
        if (description.isEmpty()) return;
        GridRow row;
        if (node.Kind == QLatin1String("C")) {
            colour = 1 - colour;
            row.kind = GridRow::Kind::Category;
            row.text = description;
            row.colour = colour;
            // A heading left with no accounts under it gives its row to this one.
            if (!firstTop && (lastIsHeading(GridRow::Kind::Category) || lastIsHeading(GridRow::Kind::SubCategory)))
                rows.last() = row;
            else
                rows << row;
            firstTop = false;
        } else if (node.Kind == QLatin1String("S")) {
            row.kind = GridRow::Kind::SubCategory;
            row.text = description + QStringLiteral("   ");
            row.colour = colour;
            // Only a sub-category gives way here; one directly after a category heading is added
            // beneath it and both stay.
            if (lastIsHeading(GridRow::Kind::SubCategory)) rows.last() = row;
            else rows << row;
        } else if (node.Kind == QLatin1String("A")) {
            row.kind = GridRow::Kind::Account;
            row.text = description;
            row.accountKey = node.Key;
            // The key is text with leading zeros, the table's account a number: "00001200" is
            // looked up as 1200.
            row.account = qint64(Vb::Val(node.Key));
            row.colour = colour;
            db::Query q(ledger, QStringLiteral("SELECT %1 FROM \"Budgets\" WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? "
                                               "AND \"AccountNumber\" = ?").arg(budgetColumns()),
                        {company, department, row.account});
            // An account without a Budgets row is still listed, its months staying at zero.
            if (q.next()) row.budget = budgetsOf(q);
            rows << row;
        }
    });
    if (!rows.isEmpty() && rows.last().kind != GridRow::Kind::Account) rows.removeLast();
    return rows;
}

std::optional<Currency> cellAmount(const QString& text)
{
    if (Vb::Trim(text).isEmpty()) return Currency();
    return Currency::tryParse(Vb::Trim(text));
}

QString notANumber(const QString& account, int month, const QString& text)
{
    // The C locale gives English month names whatever the user's settings. All three values go
    // into a single arg call, so a "%1" typed into the cell is shown as typed and not taken for a
    // placeholder.
    return QStringLiteral("The %1 budget of %2 is not a number: \"%3\". Correct it before saving.")
        .arg(QLocale::c().standaloneMonthName(month), Vb::Trim(account), text);
}

void save(qint32 company, qint32 department, const QList<AccountBudget>& budgets)
{
    save(TavrelGlobal::ledgerDb(), company, department, budgets);
}

void save(db::Database& ledger, qint32 company, qint32 department, const QList<AccountBudget>& budgets)
{
    QStringList sets;
    for (int m = 1; m <= 12; ++m) sets << QStringLiteral("\"%1\" = ?").arg(budgetColumn(m));
    const QString update = QStringLiteral("UPDATE \"Budgets\" SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ?");
    db::Transaction txn(ledger);
    for (const AccountBudget& b : budgets) {
        QVariantList params;
        // Bound in the order of the placeholders: twelve months first, then the three keys.
        for (const Currency& c : b.budget) params << QVariant::fromValue(c);
        params << company << department << b.account;
        // A count above zero means the row was there and now holds the new budgets.
        if (ledger.execute(update, params) > 0) continue;
        // Inserts the keys alone, then the same update fills in the months. The actual columns are
        // named in neither statement, so saving never sets them.
        ledger.execute(QStringLiteral("INSERT INTO \"Budgets\" (\"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\") VALUES (?, ?, ?)"),
                       {company, department, b.account});
        ledger.execute(update, params);
    }
    txn.commit();
}

Months copyJanuary(const Currency& january)
{
    Months out{};
    out.fill(january);
    return out;
}

Months divideJanuary(const Currency& january)
{
    Months out{};
    // January is taken as the year's total and is itself replaced: 1200 gives 100 in all twelve
    // months. Each month gets the same rounded twelfth, so the twelve may differ slightly from the
    // total.
    out.fill(Currency::mulDiv(january, Currency::fromUnits(1), Currency::fromUnits(12)));
    return out;
}

qint16 tenthsOfPercent(const QString& typed)
{
    // "5.5" becomes 55. Anything finer than a tenth is rounded, so "0.04" becomes 0 and
    // raiseRefusal turns it down as zero.
    const double p = std::round(Vb::Val(typed) * 10.0);
    // Clamped before narrowing, because a value outside qint16 could wrap into the permitted
    // range. Typing 5000 gives 50000, held at 32767, which is still refused as too large.
    return qint16(std::clamp(p, -32768.0, 32767.0));
}

QString raiseRefusal(qint16 p)
{
    if (p == 0) return ZeroRefusal;
    // Both ends are allowed: -1000 brings every chosen budget to zero, 1000 doubles it.
    if (p < -1000 || p > 1000) return QStringLiteral("The increase must lie between -100% and 100%.");
    return QString();
}

QString raiseQuestion(qint16 p, Scope scope)
{
    return QStringLiteral("Change ") +
           (scope == Scope::SelectedDepartment ? QStringLiteral("SELECTED DEPARTMENT") : QStringLiteral("ALL DEPARTMENTS")) +
           QStringLiteral(" by ") + QString::number(double(p) / 10.0) + QStringLiteral("%");
}

int raise(qint16 p, Scope scope, qint32 company, qint32 department)
{
    return raise(TavrelGlobal::ledgerDb(), p, scope, company, department);
}

int raise(db::Database& ledger, qint16 p, Scope scope, qint32 company, qint32 department)
{
    // Checked again here, so a refused percentage returns 0 before a transaction is opened,
    // whether or not the caller asked first.
    if (!raiseRefusal(p).isEmpty()) return 0;
    QString where;
    QVariantList keys;
    // For all departments the filter stays empty and both key arguments go unused: the rows of
    // every company are raised, not just those of the selected one.
    if (scope == Scope::SelectedDepartment) {
        where = QStringLiteral(" WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ?");
        keys << company << department;
    }
    QStringList sets;
    for (int m = 1; m <= 12; ++m) sets << QStringLiteral("\"%1\" = ?").arg(budgetColumn(m));
    const QString update = QStringLiteral("UPDATE \"Budgets\" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ?");
    // Opened before the read, so the values read and the sums written from them belong to the same
    // transaction.
    db::Transaction txn(ledger);
    struct Row { QVariant company, department, account; Months budget; };
    // Rows are collected first and the query goes out of scope before the first update, so no
    // table is changed while it is still being read.
    std::vector<Row> rows;
    {
        db::Query q(ledger, QStringLiteral("SELECT \"CompanyNumber\", \"DepartmentNumber\", \"AccountNumber\", %1 FROM \"Budgets\"").arg(budgetColumns()) + where, keys);
        while (q.next()) rows.push_back({q.value(0), q.value(1), q.value(2), budgetsOf(q)});
    }
    for (const Row& r : rows) {
        // With p at 55, a budget of 200 gains 200 × 55 / 1000 = 11 and is stored as 211. A
        // negative p lowers it the same way.
        QVariantList params;
        for (const Currency& value : r.budget)
            params << QVariant::fromValue(value + Currency::mulDiv(value, Currency::fromUnits(p), Currency::fromUnits(1000)));
        params << r.company << r.department << r.account;
        ledger.execute(update, params);
    }
    txn.commit();
    // Counts the rows read, including those whose budgets are all zero and so do not change.
    return int(rows.size());
}

}  // namespace Budgets
