/*
 * Computes the figures of the balance windows by asking AcctBal or AcctBalOfDepartment for one
 * date range per cell, so the work grows with the number of rows and periods. The month view takes
 * its year from displayYear; the grid over all companies takes its columns from yearColumns.
 * Balances is read only to learn which departments get a row, while the amounts beside them are
 * worked out afresh.
 */
#include "ledger/BalanceWindows.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Settings.h"
#include "platform/VbRuntime.h"
#include <QHash>

namespace BalanceWindows {

namespace {

// Goes to the first of the next month and back one day, so leap years and the turn of the year
// need no cases: February 2024 gives the 29th, December 2023 the 31st.
QDate lastDayOf(int year, int month) { return QDate(year, month, 1).addMonths(1).addDays(-1); }

}  // namespace

int accountOrder()
{
    // The setting is stored as text and may hold anything; a number outside 0 to 2 falls back to
    // 0, so the result can be used as an order without another check.
    const int order = int(Vb::Val(Settings::GetSetting(TavrelGlobal::AppTitle, QStringLiteral("Settings"),
                                                       QStringLiteral("AcctAccess"), QStringLiteral("0"))));
    return order >= 0 && order <= 2 ? order : 0;
}

void setAccountOrder(int order)
{
    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Settings"), QStringLiteral("AcctAccess"), QString::number(order));
}

QList<TavrelGlobal::ListRow> accounts(int order) { return TavrelGlobal::accountRows(true, order).rows; }
QList<TavrelGlobal::ListRow> companies() { return TavrelGlobal::companyRows(true); }
QList<TavrelGlobal::ListRow> departments(qint32 company) { return TavrelGlobal::departmentRows(true, company); }

int displayYear(qint32 company)
{
    const QVariant year = TavrelGlobal::ledgerDb().scalar(
        QStringLiteral("SELECT \"CurrentFiscalYear\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"), {company});
    return !year.isNull() && year.toLongLong() > 0 ? int(year.toLongLong()) : Clock::today().year();
}

std::array<MonthRow, 12> monthly(qint32 company, qint32 department, qint32 account)
{
    const int year = displayYear(company);
    std::array<MonthRow, 12> rows{};
    Currency current, prior;
    for (int m = 1; m <= 12; ++m) {
        MonthRow& r = rows[size_t(m - 1)];
        r.current = TavrelGlobal::AcctBal(company, account, QDate(year, m, 1), lastDayOf(year, m), department);
        r.prior = TavrelGlobal::AcctBal(company, account, QDate(year - 1, m, 1), lastDayOf(year - 1, m), department);
        // The sums run on through the loop: 100 in January and 50 in February give 100 and 150 to
        // date. They begin with January of each calendar year, not at the company's fiscal start.
        current += r.current;
        prior += r.prior;
        r.currentToDate = current;
        r.priorToDate = prior;
    }
    return rows;
}

QList<int> years(qint32 company)
{
    QDate first, last;
    TavrelGlobal::TransDateRange(company, first, last);
    QList<int> out;
    if (!first.isValid() || !last.isValid()) return out;
    // Years between the first and the last are listed even if nothing was posted in them: 2019 to
    // 2022 gives four entries.
    for (int y = first.year(); y <= last.year(); ++y) out << y;
    return out;
}

QList<DepartmentRow> byDepartment(qint32 company, qint32 account, int month, int year)
{
    QList<DepartmentRow> rows;
    db::Database& ledger = TavrelGlobal::ledgerDb();
    // The left join keeps a department that has a Balances row but no Department record. Known is
    // null only when the join found no record, whereas a null Name could also come from a
    // department on file.
    db::Query q(ledger, QStringLiteral("SELECT b.\"DepartmentNumber\", d.\"Name\", d.\"Department Number\" AS \"Known\" "
                                       "FROM \"Balances\" b LEFT JOIN \"Department\" d ON d.\"Department Number\" = b.\"DepartmentNumber\" "
                                       "WHERE b.\"CompanyNumber\" = ? AND b.\"AccountNumber\" = ? ORDER BY b.\"DepartmentNumber\""),
                {company, account});
    while (q.next()) {
        const qint32 department = qint32(q.value(0).toLongLong());
        DepartmentRow r;
        r.number = Vb::Format(qint64(department), QStringLiteral("0000")).rightJustified(4);
        r.name = q.value(2).isNull() ? NotOnFile : Vb::Trim(q.value(1).toString());
        // Exactly this department: a row of department 0 is not the sum of all of them.
        r.current = TavrelGlobal::AcctBalOfDepartment(company, account, QDate(year, month, 1), lastDayOf(year, month), department);
        r.prior = TavrelGlobal::AcctBalOfDepartment(company, account, QDate(year - 1, month, 1), lastDayOf(year - 1, month),
                                                    department);
        rows << r;
    }
    return rows;
}

QList<int> yearColumns()
{
    QList<int> out = years(0);
    std::reverse(out.begin(), out.end());
    return out;
}

AccountGrid byAccount(qint32 account, int month)
{
    AccountGrid grid;
    grid.years = yearColumns();
    // There must be one zero total per year before any row is read, since the loop below adds to
    // them by index.
    for (qsizetype i = 0; i < grid.years.size(); ++i) grid.totals << Currency();
    db::Query q(TavrelGlobal::ledgerDb(),
                QStringLiteral("SELECT c.\"CompanyNumber\", c.\"Name\" AS \"CompanyName\", d.\"Department Number\", d.\"Name\" "
                               "FROM \"Department\" d JOIN \"Company\" c ON c.\"CompanyNumber\" = d.\"Company Number\" "
                               "ORDER BY c.\"Name\", d.\"Department Number\""));
    qint64 previousCompany = -1;
    while (q.next()) {
        const qint32 company = qint32(q.value(0).toLongLong());
        const qint32 department = qint32(q.value(2).toLongLong());
        AccountRow r;
        // The name is filled in only where the company number changes, so the query has to be
        // sorted by company first; the starting -1 makes the first row count as a change.
        if (company != previousCompany) r.company = Vb::Trim(q.value(1).toString());
        previousCompany = company;
        r.department = Vb::Format(qint64(department), QStringLiteral("0000")).rightJustified(4);
        r.name = Vb::Trim(q.value(3).toString());
        for (qsizetype i = 0; i < grid.years.size(); ++i) {
            const int year = grid.years[i];
            // Month 3 in the 2024 column covers January 1 to March 31, 2024. The exact department
            // is asked for, as in byDepartment: a department 0 summed over all the others would
            // count their amounts twice in the totals.
            const Currency amount = TavrelGlobal::AcctBalOfDepartment(company, account, QDate(year, 1, 1), lastDayOf(year, month),
                                                                      department);
            r.amounts << amount;
            grid.totals[i] += amount;
        }
        grid.rows << r;
    }
    return grid;
}

}  // namespace BalanceWindows
