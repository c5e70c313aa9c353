#include "ledger/FiscalCalendar.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/LedgerDb.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include <algorithm>

namespace TavrelGlobal {

CompanyRecord gCompany;

namespace {

// The database gCompany was read from: a cache of one file must not answer for another.
std::weak_ptr<db::Database> g_companySource;

bool cacheHolds(qint32 company)
{
    if (gCompany.CompanyNumber != company || company == 0) return false;
    const std::shared_ptr<db::Database> source = g_companySource.lock();
    return source && source == gLedgerDb;
}

QString fixedWidth(const QString& text, int width)
{
    return DorvGlobal::rtpad(text.left(width), width);
}

Currency sumOf(const QVariant& sum)
{
    if (sum.isNull()) return Currency();
    // Amounts are stored as ten-thousandths; the sum of integers stays an integer.
    if (sum.typeId() == QMetaType::LongLong) return Currency::fromRaw(sum.toLongLong());
    return Currency::fromDouble(sum.toDouble() / double(Currency::Scale));
}

}  // namespace

QDate fiscalYearStart(int year, int fiscalYearEnd)
{
    const int startMonth = fiscalYearEnd == 12 || fiscalYearEnd == 0 ? 1 : fiscalYearEnd + 1;
    if (year < 2000) year = 2000;
    return Vb::DateSerial(year, startMonth, 1);
}

BalanceMonth balanceMonth(const QDate& fiscalStart, const QDate& date)
{
    return BalanceMonth{date < fiscalStart, date.month()};
}

qint16 Get_Company(qint32 company)
{
    const Proc proc("TavrelGlobal_Get_Company");
    if (cacheHolds(company)) return 0;
    try {
        db::Query row(ledgerDb(), QStringLiteral("SELECT * FROM \"Company\" WHERE \"CompanyNumber\" = ?"),
                      {company});
        if (!row.next()) return 0;
        // Built whole and then assigned, so a row with empty fields cannot leave the former
        // company's values behind under this company's number.
        CompanyRecord r;
        r.CompanyNumber = qint32(row.integer(QStringLiteral("CompanyNumber")));
        r.Name = fixedWidth(row.text(QStringLiteral("Name")), 50);
        r.hasFiscalYearEnd = !row.isNull(QStringLiteral("FiscalYearEnd"));
        r.FiscalYearEnd = quint8(row.integer(QStringLiteral("FiscalYearEnd")));
        r.hasCurrentFiscalYear = !row.isNull(QStringLiteral("CurrentFiscalYear"));
        r.CurrentFiscalYear = qint16(row.integer(QStringLiteral("CurrentFiscalYear")));
        r.StreetAddress = fixedWidth(row.text(QStringLiteral("StreetAddress")), 50);
        r.City = fixedWidth(row.text(QStringLiteral("City")), 50);
        r.State = fixedWidth(row.text(QStringLiteral("State")), 2);
        r.Zip = fixedWidth(row.text(QStringLiteral("Zip")), 10);
        r.Telephone = fixedWidth(DorvGlobal::noNulls(row.value(QStringLiteral("Telephone"))), 20);
        r.Fax = fixedWidth(row.text(QStringLiteral("Fax")), 20);
        r.Email = fixedWidth(row.text(QStringLiteral("Email")), 50);
        r.FederalID = fixedWidth(row.text(QStringLiteral("FederalID")), 11);
        r.StateID = fixedWidth(row.text(QStringLiteral("StateID")), 11);
        gCompany = r;
        g_companySource = gLedgerDb;
        return 0;
    } catch (const AppError& e) {
        return qint16(e.number());
    }
}

void InvalidateCompanyCache()
{
    gCompany = CompanyRecord();
    g_companySource.reset();
}

QDate CurrentFiscalYear(qint32 company)
{
    const Proc proc("TavrelGlobal_CurrentFiscalYear");
    int year = Clock::today().year();
    int endMonth = 12;
    try {
        db::Query control(ledgerDb(), QStringLiteral("SELECT \"CurrentFiscalYear\" FROM \"Control\" LIMIT 1"));
        if (control.next() && !control.isNull(QStringLiteral("CurrentFiscalYear")))
            year = int(control.integer(QStringLiteral("CurrentFiscalYear")));
    } catch (const AppError&) {
        // the calendar year stands
    }
    if (company > 0) {
        Get_Company(company);
        // A company without a row keeps the ledger's year and a January start.
        if (gCompany.CompanyNumber == company) {
            if (gCompany.hasCurrentFiscalYear) year = gCompany.CurrentFiscalYear;
            if (gCompany.hasFiscalYearEnd) endMonth = gCompany.FiscalYearEnd;
        }
    }
    return fiscalYearStart(year, endMonth);
}

QDate storedFiscalYearStart(db::Database& ledger, qint32 company)
{
    int year = Clock::today().year();
    int endMonth = 12;
    try {
        const QVariant ledgerYear = ledger.scalar(QStringLiteral("SELECT \"CurrentFiscalYear\" FROM \"Control\" LIMIT 1"));
        if (!ledgerYear.isNull()) year = ledgerYear.toInt();
    } catch (const AppError&) {
        // the calendar year stands
    }
    if (company > 0) {
        try {
            db::Query row(ledger, QStringLiteral("SELECT \"FiscalYearEnd\", \"CurrentFiscalYear\" FROM \"Company\" "
                                                 "WHERE \"CompanyNumber\" = ?"),
                          {company});
            if (row.next()) {
                if (!row.isNull(QStringLiteral("CurrentFiscalYear"))) year = int(row.integer(QStringLiteral("CurrentFiscalYear")));
                if (!row.isNull(QStringLiteral("FiscalYearEnd"))) endMonth = int(row.integer(QStringLiteral("FiscalYearEnd")));
            }
        } catch (const AppError&) {
            // the ledger's year and a January start stand
        }
    }
    return fiscalYearStart(year, endMonth);
}

QDate CurrentQuarter(qint32 company, const QDate& d)
{
    const Proc proc("TavrelGlobal_CurrentQuarter");
    const QDate fiscalStart = CurrentFiscalYear(company);
    if (!d.isValid()) return QDate();
    const int startMonth = fiscalStart.isValid() ? fiscalStart.month() : 1;
    // Months since the latest quarter start: quarters begin at the fiscal start month and
    // every third month after it, whatever the calendar year.
    const int intoQuarter = ((d.month() - startMonth) % 12 + 12) % 12 % 3;
    return Vb::DateSerial(d.year(), d.month() - intoQuarter, 1);
}

void TransDateRange(qint32 company, QDate& firstDate, QDate& lastDate)
{
    const Proc proc("TavrelGlobal_TransDateRange");
    firstDate = QDate();
    lastDate = QDate();
    QString where = QStringLiteral("\"Date\" IS NOT NULL");
    QVariantList params;
    if (company > 0) {
        where += QStringLiteral(" AND \"CompanyNumber\" = ?");
        params << company;
    }
    const QString select = QStringLiteral("SELECT \"Date\" FROM \"Transactions\" WHERE ") + where +
                           QStringLiteral(" ORDER BY \"Date\" %1 LIMIT 1");
    db::Query first(ledgerDb(), select.arg(QStringLiteral("ASC")), params);
    if (!first.next()) return;
    firstDate = first.date(QStringLiteral("Date"));
    db::Query last(ledgerDb(), select.arg(QStringLiteral("DESC")), params);
    if (last.next()) lastDate = last.date(QStringLiteral("Date"));
    if (lastDate.isValid() && lastDate.year() < Clock::today().year())
        lastDate = QDate(lastDate.year() + 1, 1, 1);
}

QString acctBalSql(bool oneDepartment)
{
    // The end of the range is the day after the to date, so a posting stored with a time of
    // day on the last day still counts.
    QString sql = QStringLiteral(
        "SELECT SUM(\"Amount\") AS \"Balance\" FROM \"Transactions\""
        " WHERE \"CompanyNumber\" = ? AND \"AccountNumber\" = ? AND \"Date\" >= ? AND \"Date\" < ?");
    if (oneDepartment) sql += QStringLiteral(" AND \"DepartmentNumber\" = ?");
    return sql;
}

namespace {

// The stored range of dates from and to, both days included: the end is the day after the to
// date, and an empty date is the zero date of the stored system.
QVariantList dateRange(const QDate& fromDate, const QDate& toDate)
{
    const QDate zeroDate(1899, 12, 30);
    const QDate from = fromDate.isValid() ? fromDate : zeroDate;
    const QDate to = toDate.isValid() ? toDate : zeroDate;
    return {from, to.addDays(1)};
}

}  // namespace

Currency AcctBal(qint32 company, qint32 account, const QDate& fromDate, const QDate& toDate,
                 qint32 department)
{
    const Proc proc("TavrelGlobal_AcctBal");
    QVariantList params = QVariantList{company, account} + dateRange(fromDate, toDate);
    if (department > 0) params << department;
    return sumOf(ledgerDb().scalar(acctBalSql(department > 0), params));
}

Currency AcctBalOfDepartment(qint32 company, qint32 account, const QDate& fromDate, const QDate& toDate,
                             qint32 department)
{
    const Proc proc("TavrelGlobal_AcctBal");
    QVariantList params = QVariantList{company, account} + dateRange(fromDate, toDate);
    params << department;
    return sumOf(ledgerDb().scalar(acctBalSql(true), params));
}

namespace {

// Every account's sum over the range in one grouped statement: after the leading columns,
// the department (each department apart only), the account and the sum "Balance".
QString balancesSql(DepartmentScope scope, const QString& leading = QString())
{
    // The dates are compared as stored ("+"): the index is searched by company alone here, and
    // the date column's numeric affinity would otherwise try to turn the two bound dates into
    // numbers again on every row read. A stored date compares the same either way.
    QString sql = QStringLiteral("SELECT %1\"AccountNumber\", SUM(\"Amount\") AS \"Balance\" FROM \"Transactions\""
                                 " WHERE \"CompanyNumber\" = ? AND +\"Date\" >= ? AND +\"Date\" < ?");
    const bool perDepartment = scope == DepartmentScope::EachDepartment;
    if (scope == DepartmentScope::OneDepartment) sql += QStringLiteral(" AND \"DepartmentNumber\" = ?");
    // Account before department, as in the balance index: the sums are then read from that
    // index alone, no row fetched.
    sql += perDepartment ? QStringLiteral(" GROUP BY \"AccountNumber\", \"DepartmentNumber\"")
                         : QStringLiteral(" GROUP BY \"AccountNumber\"");
    return sql.arg(leading + (perDepartment ? QStringLiteral("\"DepartmentNumber\", ") : QString()));
}

// One row of balancesSql from its column `first` on.
void addBalance(AccountBalances& balances, const db::Query& q, bool perDepartment, int first)
{
    const qint64 departmentKey = perDepartment ? q.value(first).toLongLong() : 0;
    const int account = first + (perDepartment ? 1 : 0);
    balances.insert({departmentKey, q.value(account).toLongLong()}, sumOf(q.value(account + 1)));
}

}  // namespace

AccountBalances AcctBalances(qint32 company, const QDate& fromDate, const QDate& toDate, DepartmentScope scope,
                             qint32 department)
{
    const Proc proc("TavrelGlobal_AcctBalances");
    QVariantList params = QVariantList{company} + dateRange(fromDate, toDate);
    if (scope == DepartmentScope::OneDepartment) params << department;
    const bool perDepartment = scope == DepartmentScope::EachDepartment;
    AccountBalances balances;
    db::Query q(ledgerDb(), balancesSql(scope), params);
    while (q.next()) addBalance(balances, q, perDepartment, 0);
    return balances;
}

DepartmentBalances AcctBalancesOfDepartments(qint32 company, const QDate& fromDate, const QDate& toDate)
{
    const Proc proc("TavrelGlobal_AcctBalances");
    // The company's departments come with the sums, marked, so the whole read is one statement.
    const QString sql = balancesSql(DepartmentScope::EachDepartment, QStringLiteral("0 AS \"Listed\", "))
                        + QStringLiteral(" UNION ALL SELECT 1, \"Department Number\", NULL, NULL FROM \"Department\""
                                         " WHERE \"Company Number\" = ?");
    DepartmentBalances result;
    db::Query q(ledgerDb(), sql, QVariantList{company} + dateRange(fromDate, toDate) + QVariantList{company});
    while (q.next()) {
        if (q.value(0).toLongLong() == 1) result.departments.push_back(qint32(q.value(1).toLongLong()));
        else addBalance(result.balances, q, true, 1);
    }
    std::sort(result.departments.begin(), result.departments.end());
    return result;
}

}  // namespace TavrelGlobal
