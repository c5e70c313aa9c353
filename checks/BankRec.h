#pragma once
// The bank reconciliation of one company's and department's cash account: its rows (open ledger
// items and checks up to the statement date, and the adjustments the user adds), the two sides
// compared, the rules ACCEPT checks, and the posting of an accepted reconciliation.
// The window only shows these rows in its grid and hands them back.
#include "platform/Currency.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace db { class Database; }

namespace BankRec {

inline const QString Title = QStringLiteral("CheckRecon");
inline const QString Deposit = QStringLiteral("DEPOSIT");
inline const QString Debit = QStringLiteral("DEBIT");
inline const QString BankErrorAgainst = QStringLiteral("BnkErr-");
inline const QString BankErrorInFavor = QStringLiteral("BnkErr+");
inline const QString DeleteCaption = QStringLiteral("DEL");
inline const QString NotOnFile = QStringLiteral("* Not On File *");

// One grid row. Columns: 1 type, 2 date, 3 book, 4 statement, 5 description, 6 cleared,
// 7 button ("DEL" on adjustments), 8 key, 9 difference account.
struct RecRow {
    QString type;              // a check number, or DEPOSIT / DEBIT / BnkErr- / BnkErr+
    QDate date;
    Currency book;
    Currency statement;
    QString description;
    bool cleared = false;
    bool adjustment = false;   // added by the user; removed by its "DEL" button
    qint64 key = 0;            // ledger item: IndexNumber; adjustment: minus its account, 0 until chosen
    qint64 diffAccount = 0;    // ledger item: the account that takes a statement difference

    bool isDepositOrDebit() const { return type == Deposit || type == Debit; }
    bool isBankError() const { return type == BankErrorAgainst || type == BankErrorInFavor; }
    bool isCheck() const { return !isDepositOrDebit() && !isBankError(); }
    bool isLedgerItem() const { return !adjustment && isDepositOrDebit(); }
    qint32 checkNumber() const { return type.trimmed().toInt(); }
    friend bool operator==(const RecRow&, const RecRow&) = default;
};
using Rows = std::vector<RecRow>;

enum class AdjustmentKind { Deposit, Debit, BankErrorAgainst, BankErrorInFavor };
// The new row an adjustment button puts at the top of the grid.
RecRow newAdjustment(AdjustmentKind kind, const QDate& statementDate);

// The open items of the cash account up to the statement date (the day included): ledger rows
// without a check number not yet reconciled, by date, then the printed checks not yet
// reconciled, by number, each at the total of its detail rows (which its header then holds,
// TavrelGlobal::CheckTotals). A check whose vendor is gone keeps its place, named "* Not On File *".
Rows openItems(db::Database& ledger, qint32 company, qint32 department, qint32 cashAccount,
               const QDate& statementDate);
// Retrieving again keeps the adjustment rows at the top and replaces every other row.
Rows retrieve(const Rows& current, Rows items);

// The first day of the fiscal year the statement date lies in: the month after FiscalYearEnd
// (12 when missing or outside 1 to 12).
QDate bookBalanceStart(const std::optional<int>& fiscalYearEnd, const QDate& statementDate);
Currency bookBalance(db::Database& ledger, qint32 company, qint32 department, qint32 cashAccount,
                     const QDate& statementDate);

struct Totals {
    Currency clearedBook, clearedStatement, difference;
    Currency unclearedDeposits, unclearedDebits, unclearedChecks;
    Currency adjustments, adjustedBook, adjustedStatement;
};
Totals compare(const Rows& rows, Currency bookBalance, Currency statementBalance);

// "##,###,##0.00" right-aligned in 13, as every total field shows its amount.
QString totalText(Currency amount);
// An amount typed into the statement balance or an amount column: at most two decimals and
// within what the 13-character fields show. nullopt with the message when it is not one.
std::optional<Currency> readAmount(const QString& text, QString* message);

// Retrieving items and "Clear ALL" need the clear date on or before the statement date: the
// message when it is not, else empty.
QString datesRefusal(const QDate& statementDate, const QDate& clearDate);

// What ACCEPT finds: nothing on an empty grid, the refusal of a row that cannot be posted, or
// the comparison's message.
struct AcceptCheck {
    enum class Outcome { Empty, RowRefused, Less, More, Balanced } outcome = Outcome::Empty;
    QString message;           // for RowRefused, Less and More
};
AcceptCheck checkAccept(const Rows& rows, Currency bookBalance, Currency statementBalance,
                        qint32 cashAccount);
// The question asked on a balanced reconciliation before posting.
QString successQuestion();

// What the posting needs of the window, and the questions it asks through it.
struct PostInput {
    qint32 company = 0;
    qint32 department = 0;
    qint32 cashAccount = 0;
    QDate statementDate;
    Rows rows;
    QString reconciliationId;  // kept in every file the reconciliation is saved to
    QString fileName;          // the file it was last saved to or reloaded from (name only)
};
struct JournalChoice {
    QString journal;           // " " when none was chosen
    bool forAllLater = false;  // "Use this journal for all subsequent transactions"
};
struct PostHooks {
    // The journal of an adjustment; shown unless a choice was kept for all later ones.
    std::function<JournalChoice(const QString& info)> askJournal;
    // Opens check entry on a cleared check whose statement amount differs (the check key).
    std::function<void(const QString& checkKey)> editCheck;
};
struct JournalState {
    bool journalSet = false;   // JournalSet
    QString journal = QStringLiteral(" ");   // chkJournal
};
// Asks the posting question, then writes everything in one transaction, together with the
// record of what was posted (PostedReconciliations). True when posted; false when declined,
// when the reconciliation was posted already, or when it failed (reported, everything rolled
// back).
bool Post_Recon(db::Database& ledger, const PostInput& input, JournalState& journal, const PostHooks& hooks);

// When and by whom a reconciliation was posted: the one of that identity, or, for a file saved
// before files carried one (empty id), the one posted for the same company, department and
// statement date from a file of that name. nullopt when it was not posted.
struct PostedRecord {
    QDateTime at;
    QString by;
};
std::optional<PostedRecord> postedRecord(db::Database& ledger, const QString& reconciliationId, qint32 company,
                                         qint32 department, const QDate& statementDate, const QString& fileName);
// "... was posted on 03/02/2026 at 4:05 PM by ANNE ..." for a refused reload or repost.
QString postedMessage(const QString& what, const PostedRecord& posted);

// Control.StmtDate and Control.ClearDate, kept from one use of the window to the next; a
// stored value that is no date leaves the default.
void loadDates(db::Database& ledger, QDate& statementDate, QDate& clearDate);
void storeDates(db::Database& ledger, const QDate& statementDate, const QDate& clearDate);

// The check key of a posted check: "000123(*001/0010*)".
QString checkKey(qint32 check, qint32 company, qint32 department);

}  // namespace BankRec
