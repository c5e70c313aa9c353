#pragma once
// Budgets per company, department, account and calendar month ("Budget01".."Budget12") beside
// the posted actuals ("Actual01".."Actual12", written by posting only): what the budget
// display shows, the budget grid laid out like the chart of accounts, its save, and raising
// stored budgets by a percentage. Every write is one transaction. The windows run no SQL.
#include "platform/Currency.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace db { class Database; }

namespace Budgets {

using Months = std::array<Currency, 12>;

// "Budget07" from the month number alone (1..12; anything else raises 5).
QString budgetColumn(int month);

// The display: one row per account with a Budgets row, by account description.
struct OverviewRow {
    QString description;
    Currency budget, actual, difference;
    qint64 account = 0;
};
QList<OverviewRow> overview(qint32 company, qint32 department);
struct MonthRow {
    Currency budget, actual, difference;
};
// The twelve months of one account; nothing when it has no Budgets row.
std::optional<std::array<MonthRow, 12>> months(qint32 company, qint32 department, qint64 account);

// The list face: one row per department of each company (companies by name, departments by
// name), a company without departments taking one row with no department.
struct CompanyDepartment {
    QString company, department;
    qint32 companyNumber = 0;
    QVariant departmentNumber;     // null for a company without departments
    bool lastOfCompany = false;
};
QList<CompanyDepartment> companyDepartments();

// The budget grid: heading rows of categories ("C") and sub-categories ("S", with three blanks
// after the description) and account rows, from the ledger structure; a heading with no
// account under it gives its row to the next heading, a trailing one is dropped.
struct GridRow {
    enum class Kind { Category, SubCategory, Account } kind = Kind::Account;
    QString text;                  // the description shown
    qint64 account = 0;            // account rows
    QString accountKey;            // "00000000", as the ledger structure gives it
    Months budget{};
    int colour = 0;                // 0 cyan (the first top-level category), 1 light cyan, alternating
};
QList<GridRow> budgetGrid(qint32 company, qint32 department);

// A budget cell's text read as an amount: empty is 0, anything else that is not a number is
// refused (nullopt).
std::optional<Currency> cellAmount(const QString& text);
// The refusal naming the cell.
QString notANumber(const QString& account, int month, const QString& text);

// Writes the twelve budgets of each account (adding the Budgets row when there is none; the
// actual columns stay as they are), all in one transaction. Raises AppError.
struct AccountBudget {
    qint64 account = 0;
    Months budget{};
};
void save(db::Database& ledger, qint32 company, qint32 department, const QList<AccountBudget>& budgets);
void save(qint32 company, qint32 department, const QList<AccountBudget>& budgets);

// January copied into every month, or January / 12 (rounded to the currency) into all twelve.
Months copyJanuary(const Currency& january);
Months divideJanuary(const Currency& january);

// Percentage raise, p in tenths of a percent (55 is 5.5%).
qint16 tenthsOfPercent(const QString& typed);
enum class Scope { SelectedDepartment, AllDepartments };
inline const QString Title = QStringLiteral("BudgetMaint");
inline const QString ZeroRefusal = QStringLiteral("Increase percentage must be non-zero");
// The refusal of p before anything is asked (0, or beyond 100 percent either way); empty when
// p can be applied.
QString raiseRefusal(qint16 p);
QString raiseQuestion(qint16 p, Scope scope);
// value × p / 1000 + value for every budget month of the chosen rows, in one transaction;
// the number of rows raised. company and department are those of the selected row.
int raise(db::Database& ledger, qint16 p, Scope scope, qint32 company = -1, qint32 department = -1);
int raise(qint16 p, Scope scope, qint32 company = -1, qint32 department = -1);

}  // namespace Budgets
