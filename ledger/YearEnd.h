#pragma once
// Closing a company's fiscal year: its Balances rows move their current-year month columns into
// the prior-year ones, opening rows for the new year are staged (when balances are brought
// forward) and the company's CurrentFiscalYear is raised, all in one transaction per company.
// Forward mode stages the opening rows of a year already closed without them.
//
// Opening rows: one per balance-sheet account (major category below 4) with a balance over
// the prior fiscal year, and one per department carrying the year's profit or loss (income
// plus expenses, so that a profit reaches the equity account as a credit) to the chosen
// account; the opening rows of a department sum to zero.
#include "core/ListLoaders.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace db { class Database; }

namespace TavrelGlobal {
// Set by the main window's year-end entries before the window opens: true for
// "Bring Prior Balances Forward", false for "Close G/L Year".
extern bool gCloseYearMode;
}

namespace YearEnd {

inline const QString OpeningSource = QStringLiteral("Close Year");
inline const QString OpeningDescription = QStringLiteral("Openning Balance");

enum class Mode { Close, Forward };

struct CompanyRow {
    qint32 number = 0;
    QString name;
    qint16 currentYear = 0;
};
// Every company by Name.
QList<CompanyRow> companies();
// Accounts of the equity category "003_" by description, for the profit-and-loss account.
QList<TavrelGlobal::ListRow> equityAccounts();

// Control's new fiscal year (today's year when there is no row) and profit-and-loss account.
struct Choices {
    qint16 year = 0;
    QVariant profitLossAccount;    // null when none is kept
};
Choices readChoices(db::Database& ledger);
// Writes both into Control, adding the two fields first when an older Control lacks them.
// Raises AppError. No Control row: nothing is written.
void saveChoices(db::Database& ledger, const Choices& choices);

// The fiscal periods of a close into year Y for a company whose year starts in startMonth.
struct Periods {
    QDate newStart, priorStart, priorEnd;
};
Periods periods(int startMonth, int newYear);

enum class Outcome {
    Closed,            // done (in forward mode: the opening rows staged)
    AlreadyClosed,     // close mode, the company's year is Y or later
    NotClosedYet,      // forward mode, Y is later than the company's year
    AlreadyForward,    // forward mode, opening rows of Y exist, posted or still staged
    NoProfitLossAccount,   // balances forward without an account on file for the profit or loss
};
struct Result {
    Outcome outcome = Outcome::Closed;
    int staged = 0;                // opening rows written
    qint16 yearAfter = 0;          // the company's CurrentFiscalYear afterwards
};

struct Request {
    Mode mode = Mode::Close;
    qint16 newYear = 0;
    bool forward = false;          // "Balances Forward?" (always true in forward mode)
    QVariant profitLossAccount;
};
// Closes one company in one transaction: a failure raises AppError and leaves its Balances,
// its staging rows and its year as they were. The cached company record is refreshed after.
Result closeCompany(db::Database& ledger, const CompanyRow& company, const Request& request);

// The close of the ticked companies, top to bottom. When any of them brings balances forward
// and no profit-and-loss account on file is chosen, the run is refused before it starts (its
// rows would stage without an account and the opening entry could not balance). A refusal is shown (OK only, the program's
// title) and the company skipped; a database error is reported and ends the run, the companies
// before it staying closed. status is told "Processing Company: " and the name, then
// "Processing Completed".
struct Ticked {
    CompanyRow company;
    bool forward = false;
};
struct RunResult {
    int staged = 0;
    QList<qint16> yearsAfter;      // per ticked company, what its "Current Year" cell shows
    bool failed = false;
    bool refused = false;          // no profit-and-loss account: nothing was done
};
RunResult run(db::Database& ledger, const Request& request, const QList<Ticked>& ticked,
              const std::function<void(const QString&)>& status = {});

// The message of a refusal, with the company's name (NoProfitLossAccount names none).
QString refusal(Outcome outcome, const QString& companyName);

}  // namespace YearEnd
