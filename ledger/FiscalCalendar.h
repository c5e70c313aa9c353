#pragma once
// Calendar and balance questions asked of the ledger database (gLedgerDb): a company's fiscal
// year and quarter, the span of posted dates, and an account's balance over a date range.
#include "platform/Currency.h"
#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <vector>

namespace db { class Database; }

namespace TavrelGlobal {

// One Company row kept in memory. Texts are cut or padded with blanks to their widths.
struct CompanyRecord {
    qint32 CompanyNumber = 0;     // the cache key; 0 before the first load
    QString Name;                 // 50
    QString StreetAddress;        // 50
    QString City;                 // 50
    QString State;                // 2
    QString Zip;                  // 10
    QString Telephone;            // 20
    QString Fax;                  // 20
    QString Email;                // 50
    QString FederalID;            // 11
    QString StateID;              // 11
    quint8 FiscalYearEnd = 0;     // month 0..12
    qint16 CurrentFiscalYear = 0;
    // An imported row may leave these empty; the ledger's own rule then applies to them.
    bool hasFiscalYearEnd = false;
    bool hasCurrentFiscalYear = false;
};

extern CompanyRecord gCompany;

// Loads the company into gCompany unless it is already there. 0 on success and when no row
// matches (gCompany is then left as it was); the error number on a database error, without
// a message. A failed load never leaves gCompany marked as that company.
qint16 Get_Company(qint32 company);
// Forgets the cached company, so the next question reads the row again. Every writer of a
// Company row calls it (the company window, the year-end close, the import).
void InvalidateCompanyCache();

// First day of a fiscal year by its year and the month it ends in (12 or 0: a January start);
// years below 2000 count as 2000. A pure rule: the company's stored values go in.
QDate fiscalYearStart(int year, int fiscalYearEnd);

// The Balances month column a date falls in: its calendar month, in the prior-year columns
// when the date lies before the company's fiscal start. Posting, the year-end close, the
// balance windows and the budgets all take the column from here.
struct BalanceMonth {
    bool priorYear = false;
    int month = 1;           // 1..12, the calendar month whatever month the year starts in
};
BalanceMonth balanceMonth(const QDate& fiscalStart, const QDate& date);

// First day of the company's current fiscal year (of the ledger when company <= 0). A company
// without a row is given the ledger's year and a January start. Years below 2000 count as
// 2000. Never raises; a null date when no date can be formed.
QDate CurrentFiscalYear(qint32 company);
// The same day read from the stored rows of this database, past the cached record: what a run
// that files amounts by it reads once at its start, so that a year closed meanwhile on another
// workstation is seen. Never raises.
QDate storedFiscalYearStart(db::Database& ledger, qint32 company);
// First day of the company's fiscal quarter that holds d.
QDate CurrentQuarter(qint32 company, const QDate& d);
// Earliest and latest transaction dates (of one company when company > 0). When the latest
// lies in a year before today's, lastDate is January 1 of the year after it. Both are null
// dates when no transaction matches.
void TransDateRange(qint32 company, QDate& firstDate, QDate& lastDate);
// Sum of the amounts posted to the account from fromDate to toDate, both days included;
// one department when department > 0, else all of them. Debits are positive.
Currency AcctBal(qint32 company, qint32 account, const QDate& fromDate, const QDate& toDate,
                 qint32 department = 0);

// Every account's AcctBal over one date range in one grouped query, for reports that list many
// accounts: all departments together, one department, or each department apart. Keyed by
// (department, account); the department is 0 unless each department is apart. An account
// with nothing posted in the range has no entry (its balance is 0).
enum class DepartmentScope { AllDepartments, OneDepartment, EachDepartment };
using AccountBalances = QHash<QPair<qint64, qint64>, Currency>;
AccountBalances AcctBalances(qint32 company, const QDate& fromDate, const QDate& toDate, DepartmentScope scope,
                             qint32 department = 0);

// The company's departments by number, and every account's balance in each of them (keyed as
// AcctBalances keys them each department apart), read in one statement.
struct DepartmentBalances {
    std::vector<qint32> departments;
    AccountBalances balances;
};
DepartmentBalances AcctBalancesOfDepartments(qint32 company, const QDate& fromDate, const QDate& toDate);

// The same sum for exactly one department, 0 included (AcctBal reads 0 as every department).
Currency AcctBalOfDepartment(qint32 company, qint32 account, const QDate& fromDate, const QDate& toDate,
                             qint32 department);

// The statement AcctBal runs, for the check that it stays on an index.
QString acctBalSql(bool oneDepartment);

}  // namespace TavrelGlobal
