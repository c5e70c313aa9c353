/*
 * Moves companies into a new fiscal year. run checks the profit-and-loss account once, then hands
 * the ticked companies one by one to closeCompany, which re-reads the stored year inside a
 * transaction, decides whether the request applies, and only then rolls Balances, stages opening
 * rows and raises the year. Both modes take this path and differ in which of those steps they
 * perform. The Source text on the opening rows is also the marker by which a second bring-forward
 * is recognised.
 */
#include "ledger/YearEnd.h"
#include "core/LedgerDb.h"
#include "core/TavrelGlobal.h"
#include "core/LogError.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerRow.h"
#include "ledger/PostTransactions.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include <algorithm>

namespace TavrelGlobal {
bool gCloseYearMode = false;
}

namespace YearEnd {

namespace {

// bringForward sorts accounts by these: below 4 a balance is carried to the same account, 4 and 5
// are summed into the department's result, and a category above 5 enters neither.
constexpr int kIncome = 4;
constexpr int kExpense = 5;

// "P_Month01 = C_Month01, C_Month01 = 0, ..." for the twelve months; the names come from
// the month numbers alone.
QString rollColumnsSql()
{
    // One UPDATE does both moves: SQL evaluates the right-hand sides from the row as it stood
    // before the statement, so zeroing a current column cannot wipe what its prior column takes. A
    // month with 120 current and 90 prior ends as 0 and 120.
    QStringList sets;
    for (int m = 1; m <= 12; ++m) {
        const QString current = TavrelGlobal::balanceColumn(false, m);
        sets << QStringLiteral("\"%1\" = COALESCE(\"%2\", 0)").arg(TavrelGlobal::balanceColumn(true, m), current)
             << QStringLiteral("\"%1\" = 0").arg(current);
    }
    return QStringLiteral("UPDATE \"Balances\" SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE \"CompanyNumber\" = ?");
}

// OpeningSource is exactly ten characters, hence the substr: a Source with more text after those
// ten still matches. The date has no upper bound, so for a newStart in 2025 opening rows dated
// 2026 count as well.
bool openingRowsExist(db::Database& ledger, qint32 company, const QDate& newStart)
{
    // Rows still waiting in TransactionTemp count as a run too: posting them twice would
    // bring the balances forward twice.
    // lower() on both sides: the text a function returns compares by case otherwise.
    const QString where = QStringLiteral(" WHERE \"CompanyNumber\" = ? AND \"Date\" >= ? AND "
                                         "lower(substr(\"Source\", 1, 10)) = lower(?)");
    for (const char* table : {"Transactions", "TransactionTemp"}) {
        const QString sql = QStringLiteral("SELECT 1 FROM \"%1\"").arg(QLatin1String(table)) + where + QStringLiteral(" LIMIT 1");
        if (!ledger.scalar(sql, {company, newStart, OpeningSource}).isNull()) return true;
    }
    return false;
}

// Source must stay the text openingRowsExist searches for, or a year could be brought forward
// twice.
void stageOpeningRow(TavrelGlobal::LedgerRowWriter& rows, qint32 company, qint64 department, const QVariant& account,
                     qint16 year, const QDate& date, const Currency& amount)
{
    rows.stageRow({.company = company, .department = department, .account = TavrelGlobal::optionalKey(account),
                   .fiscalYear = year, .date = date, .journal = QStringLiteral(" "), .source = OpeningSource,
                   .description = OpeningDescription, .amount = amount});
}

bool accountOnFile(db::Database& ledger, const QVariant& account)
{
    return !account.isNull()
           && !ledger.scalar(QStringLiteral("SELECT 1 FROM \"Accounts\" WHERE \"Key\" = ?"), {account}).isNull();
}

struct BalanceKey {
    qint64 department = 0;
    qint64 account = 0;
    int majorCategory = -1;        // -1: the account is not on file
};

// The company's Balances rows, department by department, with the account's major category.
std::vector<BalanceKey> balanceKeys(db::Database& ledger, qint32 company)
{
    // The LEFT JOIN keeps Balances rows whose account is gone; the order by department lets
    // bringForward treat neighbouring rows as one group.
    std::vector<BalanceKey> keys;
    db::Query q(ledger, QStringLiteral("SELECT b.\"DepartmentNumber\", b.\"AccountNumber\", a.\"MajorCategory\", a.\"Key\" "
                                       "FROM \"Balances\" b LEFT JOIN \"Accounts\" a ON a.\"Key\" = b.\"AccountNumber\" "
                                       "WHERE b.\"CompanyNumber\" = ? ORDER BY b.\"DepartmentNumber\", b.\"AccountNumber\""),
                {company});
    while (q.next()) {
        BalanceKey k;
        k.department = q.value(0).toLongLong();
        k.account = q.value(1).toLongLong();
        // The joined key, not the category, tells whether the account exists. An account on file
        // with an empty category reads as 0 and is carried like a balance-sheet account.
        if (!q.value(3).isNull()) k.majorCategory = int(Vb::Val(q.value(2).toString()));
        keys.push_back(k);
    }
    return keys;
}

// Stages the opening rows of every department; the number written.
int bringForward(db::Database& ledger, qint32 company, const Request& request, const Periods& p)
{
    int staged = 0;
    TavrelGlobal::LedgerRowWriter rows(ledger);
    const std::vector<BalanceKey> keys = balanceKeys(ledger, company);
    // No increment here: the inner loop moves i to the next department's first row. Departments 0,
    // 0, 10 make two passes.
    for (size_t i = 0; i < keys.size();) {
        const qint64 department = keys[i].department;
        Currency profitOrLoss;
        for (; i < keys.size() && keys[i].department == department; ++i) {
            const BalanceKey& k = keys[i];
            // An account that is no longer on file has no category to be carried by.
            if (k.majorCategory < 0) continue;
            // Exactly this department: department 0 must not read as every department.
            const Currency balance = TavrelGlobal::AcctBalOfDepartment(company, qint32(k.account), p.priorStart, p.priorEnd,
                                                                       qint32(department));
            // With cash 300, sales -1000 and wages 700, cash is staged as 300 while sales and
            // wages add up to -300 for the profit-and-loss account, so the rows sum to zero.
            if (k.majorCategory == kIncome || k.majorCategory == kExpense) {
                profitOrLoss += balance;
            } else if (k.majorCategory < kIncome && !balance.isZero()) {
                stageOpeningRow(rows, company, department, k.account, request.newYear, p.newStart, balance);
                ++staged;
            }
        }
        // Income is credited and expenses debited: their sum is the year's result as the
        // equity account takes it (a profit as a credit).
        stageOpeningRow(rows, company, department, request.profitLossAccount, request.newYear, p.newStart, profitOrLoss);
        // The result row is staged even at zero, so openingRowsExist can find the run afterwards
        // when no account had a balance to carry.
        ++staged;
    }
    return staged;
}

}  // namespace

QList<CompanyRow> companies()
{
    QList<CompanyRow> rows;
    db::Query q(TavrelGlobal::ledgerDb(),
                QStringLiteral("SELECT \"CompanyNumber\", \"Name\", \"CurrentFiscalYear\" FROM \"Company\" ORDER BY \"Name\""));
    while (q.next())
        rows.append({qint32(q.integer(QStringLiteral("CompanyNumber"))), Vb::RTrim(q.text(QStringLiteral("Name"))),
                     qint16(q.integer(QStringLiteral("CurrentFiscalYear")))});
    return rows;
}

QList<TavrelGlobal::ListRow> equityAccounts() { return TavrelGlobal::accountRows(true, 0, QStringLiteral("003_")).rows; }

Choices readChoices(db::Database& ledger)
{
    Choices c;
    c.year = qint16(Clock::today().year());
    try {
        db::Query q(ledger, QStringLiteral("SELECT * FROM \"Control\" LIMIT 1"));
        if (!q.next()) return c;
        // The column is looked for first because Control may lack it until saveChoices has run.
        // The year is read before the account, so a failure on the account still returns the
        // stored year.
        if (q.fieldIndex(QStringLiteral("CurrentFiscalYear")) >= 0 && !q.isNull(QStringLiteral("CurrentFiscalYear")))
            c.year = qint16(q.integer(QStringLiteral("CurrentFiscalYear")));
        if (q.fieldIndex(QStringLiteral("GLProfitLossAcct")) >= 0 && !q.isNull(QStringLiteral("GLProfitLossAcct")))
            c.profitLossAccount = q.integer(QStringLiteral("GLProfitLossAcct"));
    } catch (const AppError&) {
        // unreadable values are skipped
    }
    return c;
}

void saveChoices(db::Database& ledger, const Choices& choices)
{
    QStringList present;
    for (const db::FieldDef& f : ledger.fields(QStringLiteral("Control"))) present << f.name.toLower();
    if (!present.contains(QStringLiteral("currentfiscalyear")))
        ledger.addField(QStringLiteral("Control"), {QStringLiteral("CurrentFiscalYear"), db::FieldType::Integer});
    if (!present.contains(QStringLiteral("glprofitlossacct")))
        ledger.addField(QStringLiteral("Control"), {QStringLiteral("GLProfitLossAcct"), db::FieldType::Long});
    // There is no WHERE clause, so the values go to every row of Control. The columns must exist
    // by now, or the statement would fail.
    ledger.execute(QStringLiteral("UPDATE \"Control\" SET \"CurrentFiscalYear\" = ?, \"GLProfitLossAcct\" = ?"),
                   {choices.year, choices.profitLossAccount});
}

// A fiscal year is numbered by the calendar year it starts in: startMonth 7 and newYear 2025 give
// a new start of 1 July 2025 and a prior year from 1 July 2024 to 30 June 2025. Stepping back one
// day gets the month's length right, leap years included. A startMonth outside 1 to 12 yields
// invalid dates.
Periods periods(int startMonth, int newYear)
{
    Periods p;
    p.newStart = QDate(newYear, startMonth, 1);
    p.priorStart = QDate(newYear - 1, startMonth, 1);
    p.priorEnd = p.newStart.addDays(-1);
    return p;
}

// The checks that can turn a request down all come before the first write, so a refusal leaves the
// ledger unchanged.
Result closeCompany(db::Database& ledger, const CompanyRow& company, const Request& request)
{
    const Proc proc("CloseYear_CloseCompany");
    Result result;
    // A close that brings nothing forward needs no account. The check is made here as well as in
    // run, for callers that close a single company.
    if ((request.forward || request.mode == Mode::Forward) && !accountOnFile(ledger, request.profitLossAccount)) {
        result.outcome = Outcome::NoProfitLossAccount;
        result.yearAfter = company.currentYear;
        return result;
    }
    // Only the month of the stored start is used, with January when there is no valid date.
    const QDate fiscalStart = TavrelGlobal::storedFiscalYearStart(ledger, company.number);
    const Periods p = periods(fiscalStart.isValid() ? fiscalStart.month() : 1, request.newYear);

    // The year is read again under the write lock: a window's copy may be stale (another
    // workstation, or a second press of the button).
    db::Transaction txn(ledger);
    const QVariant stored = ledger.scalar(QStringLiteral("SELECT \"CurrentFiscalYear\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"),
                                          {company.number});
    const qint16 currentYear = stored.isNull() ? company.currentYear : qint16(stored.toLongLong());
    result.yearAfter = currentYear;
    // A repeat close must stop here: another roll would overwrite the prior-year columns with
    // those of the year just begun. At currentYear 2025 a request for 2025 is refused and one for
    // 2026 goes on.
    if (request.mode == Mode::Close && currentYear >= request.newYear) {
        result.outcome = Outcome::AlreadyClosed;
        return result;
    }
    if (request.mode == Mode::Forward) {
        // At currentYear 2025 a request for 2026 is refused, while 2025 goes on to the search for
        // existing rows.
        if (request.newYear > currentYear) {
            result.outcome = Outcome::NotClosedYet;
            return result;
        }
        if (openingRowsExist(ledger, company.number, p.newStart)) {
            result.outcome = Outcome::AlreadyForward;
            return result;
        }
    }

    if (request.mode == Mode::Close) ledger.execute(rollColumnsSql(), {company.number});
    if (request.forward || request.mode == Mode::Forward) result.staged = bringForward(ledger, company.number, request, p);
    // Forward mode works on a year already closed: it never moves the company's year back.
    if (request.mode == Mode::Close) {
        ledger.execute(QStringLiteral("UPDATE \"Company\" SET \"CurrentFiscalYear\" = ? WHERE \"CompanyNumber\" = ?"),
                       {request.newYear, company.number});
        result.yearAfter = request.newYear;
    }
    // Committed before the cache is dropped, so that a reload finds the new year.
    txn.commit();
    // Posting takes the fiscal start from the cached record: it must see the new year.
    TavrelGlobal::InvalidateCompanyCache();
    return result;
}

RunResult run(db::Database& ledger, const Request& request, const QList<Ticked>& ticked,
              const std::function<void(const QString&)>& status)
{
    const Proc proc("CloseYear_cmdClose_Click");
    RunResult out;
    // Filled up front so the list matches ticked by index even when the run is refused or stops
    // early; the loop overwrites the entries it completes.
    for (const Ticked& t : ticked) out.yearsAfter << t.company.currentYear;
    const bool bringsForward = request.mode == Mode::Forward
                               || std::any_of(ticked.begin(), ticked.end(), [](const Ticked& t) { return t.forward; });
    // Checked for the whole run, so one message appears before any company is closed. An empty
    // list passes and goes straight to the completed status.
    if (bringsForward && !ticked.isEmpty() && !accountOnFile(ledger, request.profitLossAccount)) {
        LogError::ErrMsgBox(refusal(Outcome::NoProfitLossAccount, QString()), Msg::OKOnly, TavrelGlobal::AppTitle);
        out.refused = true;
        return out;
    }
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        const Ticked& t = ticked[i];
        if (status) status(QStringLiteral("Processing Company: ") + t.company.name);
        Request one = request;
        one.forward = request.mode == Mode::Forward || t.forward;
        try {
            const Result r = closeCompany(ledger, t.company, one);
            // Taken on refusals too, so a stale year in the window gives way to the stored one.
            out.yearsAfter[i] = r.yearAfter;
            if (r.outcome != Outcome::Closed) {
                MsgBox(refusal(r.outcome, t.company.name), Msg::OKOnly, TavrelGlobal::AppTitle);
                continue;
            }
            out.staged += r.staged;
        } catch (const AppError& error) {
            LogError::ReportError(error, QStringLiteral("The year of %1 could not be closed; it is as it was. ").arg(t.company.name),
                                  Msg::OKOnly, TavrelGlobal::AppTitle);
            out.failed = true;
            // Later companies keep the year they came in with, and the completed status is still
            // sent.
            break;
        }
    }
    if (status) status(QStringLiteral("Processing Completed"));
    return out;
}

QString refusal(Outcome outcome, const QString& companyName)
{
    switch (outcome) {
    case Outcome::AlreadyClosed:
        return companyName + QStringLiteral(" has already had it's year closed.\r\nCannot close year again.");
    case Outcome::NotClosedYet:
        return companyName + QStringLiteral(" has not had it's year closed.\r\nCannot bring balances forward yet.");
    case Outcome::AlreadyForward:
        return companyName + QStringLiteral(" has had it's balances brought forward.\r\nCannot bring balances forward again.");
    case Outcome::NoProfitLossAccount:
        return QStringLiteral("Choose the Account For Profit/Loss before bringing balances forward. Nothing was closed.");
    case Outcome::Closed: break;
    }
    return QString();
}

}  // namespace YearEnd
