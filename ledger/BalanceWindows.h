#pragma once
// The figures of the three balance windows, computed from Transactions (never read from
// Balances): one account month by month for a company and department; one account per
// department of a company for a month and the same month a year earlier; one account over
// every company and department, year to date, one column per year. The windows run no SQL.
#include "core/MoneyText.h"
#include "core/ListLoaders.h"
#include "platform/Currency.h"
#include <QList>
#include <QString>
#include <array>

namespace BalanceWindows {

// "AcctAccess": the order of every account list (0 name, 1 new number, 2 old number).
int accountOrder();
void setAccountOrder(int order);
QList<TavrelGlobal::ListRow> accounts(int order);
QList<TavrelGlobal::ListRow> companies();
QList<TavrelGlobal::ListRow> departments(qint32 company);

// The year a company's month view shows: its CurrentFiscalYear when above 0, else today's.
int displayYear(qint32 company);
struct MonthRow {
    Currency current, currentToDate, prior, priorToDate;
};
// January to December of the display year and of the year before, with running sums.
std::array<MonthRow, 12> monthly(qint32 company, qint32 department, qint32 account);

// The years from the first to the last transaction year (of one company when above 0);
// empty when nothing is posted.
QList<int> years(qint32 company);

struct DepartmentRow {
    QString number;          // "0000" in four characters
    QString name;            // trimmed, or "* NOT ON FILE *"
    Currency current, prior;
};
// One row per department with a Balances row for the account, by department number.
QList<DepartmentRow> byDepartment(qint32 company, qint32 account, int month, int year);

struct AccountRow {
    QString company;         // on the first row of each company only
    QString department;      // "0000"
    QString name;
    QList<Currency> amounts; // per year column
};
struct AccountGrid {
    QList<int> years;        // last year first
    QList<AccountRow> rows;
    QList<Currency> totals;
};
// The year columns only (the window's headings before a month and account are chosen).
QList<int> yearColumns();
// Every department of every company (by company name, then department number): the account's
// sum from January 1 to the end of the month, for each year.
AccountGrid byAccount(qint32 account, int month);

inline const QString& Money = MoneyText::Grouped9;
inline const QString NotOnFile = QStringLiteral("* NOT ON FILE *");

}  // namespace BalanceWindows
