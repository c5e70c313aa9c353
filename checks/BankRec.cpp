/*
 * Builds the list of open bank items, compares it with a statement and posts the accepted result
 * to the ledger. openItems and newAdjustment make the rows, compare turns them into totals, and
 * checkAccept uses those totals to decide whether the reconciliation may go on to Post_Recon. The
 * sign of a row's key carries meaning throughout: positive is the IndexNumber of a Transactions
 * row, negative is the account an adjustment posts to, and zero on an adjustment means no account
 * is chosen yet. Post_Recon asks its questions first, then writes the rows, balances and posting
 * record in one transaction, and opens check entry only after the commit.
 */
#include "checks/BankRec.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "ledger/BalancesWriter.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerRow.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/MessageHost.h"
#include "platform/Statement.h"
#include "checks/CheckEntry.h"
#include "platform/VbRuntime.h"
#include <QCursor>
#include <QGuiApplication>

namespace BankRec {

namespace {

// What the 13-character total fields can show: "##,###,##0.00".
const Currency kLargest = Currency::parse(u"99999999.99");

QString money(Currency amount) { return Vb::Format(amount, MoneyText::Grouped8); }

// Hourglass while the posting runs, when there is a screen to show it on.
class WaitCursor {
public:
    // The cast gives null for a console application and also when no application object exists, so
    // posting runs without a screen.
    WaitCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        // Override cursors stack, so each set needs exactly one restore; m_on keeps the
        // constructor's decision for that.
        if (m_on) QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore a second time and pop a cursor that it never pushed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

}  // namespace

// Amounts and key are left at their defaults for the caller to fill in. The key must become the
// negated account, for example -4000 for account 4000, before checkAccept lets a cleared deposit
// or debit adjustment through.
RecRow newAdjustment(AdjustmentKind kind, const QDate& statementDate)
{
    // Indexed by the numeric value of AdjustmentKind, so the entries must stay in the order of its
    // enumerators.
    static const struct { const QString& type; const char* description; } kinds[] = {
        {Deposit, "Deposit"}, {Debit, "Debit"},
        {BankErrorAgainst, "Bank Error Against"}, {BankErrorInFavor, "Bank Error In Favor"},
    };
    const auto& k = kinds[int(kind)];
    RecRow row;
    row.type = k.type;
    row.date = statementDate;
    row.description = QString::fromLatin1(k.description);
    row.adjustment = true;
    return row;
}

// Collects the unreconciled items up to the statement date from two sources: rows on the cash
// account that carry check number 0, by date, then check headers by number. A reconciled flag of
// NULL counts as open in both.
Rows openItems(db::Database& ledger, qint32 company, qint32 department, qint32 cashAccount, const QDate& statementDate)
{
    const Proc proc("CheckRecon_get_CheckData");
    Rows rows;
    // Dates may carry a time of day: "on or before the statement date" is "before the day after".
    const QDate dayAfter = statementDate.addDays(1);
    // With a statement date of 2026-02-28 the bound is 2026-03-01, so an item stamped 2026-02-28
    // 15:30 is still included.
    db::Statement items(ledger, QStringLiteral(
        "SELECT \"IndexNumber\", \"Date\", \"Amount\", \"Description\" FROM \"Transactions\" "
        "WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? AND \"AccountNumber\" = ? "
        "AND \"CheckNumber\" = 0 AND \"Date\" < ? AND (\"RecFlag\" = 0 OR \"RecFlag\" IS NULL) "
        "ORDER BY \"Date\", \"IndexNumber\""));
    items.bind(1, qint64(company)).bind(2, qint64(department)).bind(3, qint64(cashAccount)).bind(4, dayAfter);
    while (items.step()) {
        RecRow row;
        // Both amounts start equal, so a row shows a difference only after its statement amount is
        // changed.
        row.book = row.statement = items.currency(2);
        // The amount keeps its ledger sign, so a Debit read here is negative; a zero amount counts
        // as a Deposit.
        row.type = row.book < Currency() ? Debit : Deposit;
        row.date = items.date(1);
        row.description = items.text(3);
        row.key = items.integer(0);
        rows.push_back(std::move(row));
    }
    // Each check's header takes the total of its detail rows, which is also its book amount
    // (0 when it has none).
    TavrelGlobal::CheckTotals(ledger, company, department, dayAfter);
    // The left join keeps checks whose vendor no longer exists. Sequence 0 is the header and the
    // other sequences are its detail rows, which the subquery sums.
    db::Statement checks(ledger, QStringLiteral(
        "SELECT h.\"CheckNumber\", h.\"Date\", "
        "(SELECT SUM(d.\"Amount\") FROM \"ApChecks\" d WHERE d.\"Company\" = h.\"Company\" "
        " AND d.\"Department\" = h.\"Department\" AND d.\"CheckNumber\" = h.\"CheckNumber\" AND d.\"Sequence\" <> 0), "
        "v.\"VendorName\", v.\"VendorNumber\" "
        "FROM \"ApChecks\" h LEFT JOIN \"Vendors\" v ON v.\"VendorNumber\" = h.\"Vendor/Account\" "
        "WHERE h.\"Company\" = ? AND h.\"Department\" = ? AND h.\"Sequence\" = 0 AND h.\"Date\" < ? "
        "AND (h.\"ReconFlag\" = 0 OR h.\"ReconFlag\" IS NULL) ORDER BY h.\"CheckNumber\""));
    checks.bind(1, qint64(company)).bind(2, qint64(department)).bind(3, dayAfter);
    while (checks.step()) {
        RecRow row;
        // A check has no type name of its own: its number as text stands in the type, and compare
        // treats whatever is not one of the four named types as a check.
        row.type = QString::number(checks.integer(0));
        row.date = checks.date(1);
        row.book = row.statement = checks.currency(2);
        // The joined vendor number is tested, not the name, so that a vendor with a blank name is
        // not taken for a missing one.
        row.description = checks.isNull(4) ? NotOnFile : checks.text(3);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Refreshes the list from the ledger: adjustments exist only in the current rows and are carried
// over first, while the rest is replaced by the new items. Cleared marks and changed statement
// amounts on the replaced rows are not carried over.
Rows retrieve(const Rows& current, Rows items)
{
    Rows rows;
    for (const RecRow& r : current)
        if (r.adjustment) rows.push_back(r);
    rows.insert(rows.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return rows;
}

// Finds the first day of the fiscal year that contains the statement date. A missing year end, or
// one outside 1 to 12, counts as December.
QDate bookBalanceStart(const std::optional<int>& fiscalYearEnd, const QDate& statementDate)
{
    const int end = fiscalYearEnd && *fiscalYearEnd >= 1 && *fiscalYearEnd <= 12 ? *fiscalYearEnd : 12;
    // The year starts in the month after its end: 12 gives 1, and 6 gives 7. For a June year end
    // and a statement of 2026-02-28, month 7 is later than 2, so the start is 2025-07-01.
    const int startMonth = end % 12 + 1;
    const int year = startMonth > statementDate.month() ? statementDate.year() - 1 : statementDate.year();
    return QDate(year, startMonth, 1);
}

Currency bookBalance(db::Database& ledger, qint32 company, qint32 department, qint32 cashAccount,
                     const QDate& statementDate)
{
    const QVariant end = ledger.scalar(QStringLiteral("SELECT \"FiscalYearEnd\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"),
                                       {company});
    // The scalar is null when the company has no year end, and bookBalanceStart then falls back to
    // the calendar year.
    const std::optional<int> fiscalYearEnd = end.isNull() ? std::nullopt : std::optional<int>(end.toInt());
    return TavrelGlobal::AcctBal(company, cashAccount, bookBalanceStart(fiscalYearEnd, statementDate), statementDate,
                                 department);
}

// Works out both sides of the reconciliation. Differences and adjustments move the book balance;
// uncleared items move the statement balance. The two adjusted balances agree when everything is
// accounted for.
Totals compare(const Rows& rows, Currency bookBalance, Currency statementBalance)
{
    Totals t;
    for (const RecRow& r : rows) {
        const Currency o = r.statement, b = r.book;
        if (r.cleared) {
            t.clearedBook += b;
            t.clearedStatement += o;
        }
        if (r.type == Deposit) {
            // A ledger deposit booked at 50.00 that cleared at 49.00 adds -1.00 to the
            // adjustments.
            if (!r.cleared) t.unclearedDeposits += o;
            else if (o != b) t.adjustments += o - b;
            // An adjustment is not in the book balance yet, so its whole amount counts. While
            // uncleared it is also in unclearedDeposits, which raises both sides equally and
            // leaves the comparison unchanged.
            if (r.adjustment) t.adjustments += o;
        } else if (r.type == Debit) {
            // Debits from the ledger are negative while debit adjustments are subtracted as
            // positive amounts, so the size is taken here and subtracted once below.
            if (!r.cleared) t.unclearedDebits += o < Currency() ? -o : o;
            else if (o != b) t.adjustments += o - b;
            if (r.adjustment) t.adjustments -= o;
        } else if (r.type == BankErrorAgainst) {
            // Bank errors change the book side whether or not they are cleared.
            t.adjustments -= o;
        } else if (r.type == BankErrorInFavor) {
            t.adjustments += o;
        } else if (!r.cleared) {
            t.unclearedChecks += o;
        } else {
            // Check amounts are positive but reduce cash, so the subtraction is reversed: a check
            // booked at 100.00 that cleared at 98.00 raises the book balance by 2.00.
            t.adjustments += b - o;
        }
    }
    t.difference = t.clearedStatement - t.clearedBook;
    t.adjustedBook = bookBalance + t.adjustments;
    t.adjustedStatement = statementBalance + t.unclearedDeposits - t.unclearedDebits - t.unclearedChecks;
    return t;
}

QString totalText(Currency amount) { return MoneyText::padded(amount, MoneyText::Grouped8, 13); }

// Returns the amount, or nothing with the reason in message, which may be null. On success message
// is left as it was.
std::optional<Currency> readAmount(const QString& text, QString* message)
{
    const std::optional<Currency> amount = Currency::tryParse(text.trimmed());
    const auto refuse = [&](const QString& why) -> std::optional<Currency> {
        if (message) *message = why;
        return std::nullopt;
    };
    if (!amount) return refuse(QStringLiteral("\"%1\" is not an amount.").arg(text.trimmed()));
    // An amount such as 12.345 is refused, not silently rounded.
    if (amount->rounded(2) != *amount) return refuse(QStringLiteral("An amount has at most two decimals."));
    if (*amount > kLargest || *amount < -kLargest)
        return refuse(QStringLiteral("An amount lies between -99,999,999.99 and 99,999,999.99."));
    return amount;
}

// An empty result means the dates are acceptable; equal dates are allowed.
QString datesRefusal(const QDate& statementDate, const QDate& clearDate)
{
    if (!statementDate.isValid() || !clearDate.isValid()) return QStringLiteral("Enter both the statement date and the clear date.");
    if (statementDate >= clearDate) return QString();
    return QStringLiteral("The statement date %1 is before the clear date %2.  Correct one of the dates.")
        .arg(Vb::Format(statementDate, QStringLiteral("mm/dd/yyyy")), Vb::Format(clearDate, QStringLiteral("mm/dd/yyyy")));
}

// Looks at the rows before the totals and stops at the first one refused, so a balanced
// reconciliation can still be turned down. An empty list returns the default outcome.
AcceptCheck checkAccept(const Rows& rows, Currency bookBalance, Currency statementBalance, qint32 cashAccount)
{
    AcceptCheck check;
    if (rows.empty()) return check;
    const auto refuse = [&](size_t index, const QString& text) {
        check.outcome = AcceptCheck::Outcome::RowRefused;
        check.message = QStringLiteral("Row %1 (%2 %3 %4): ").arg(index + 1).arg(rows[index].type,
                            Vb::Format(rows[index].date, QStringLiteral("mm/dd/yyyy")), rows[index].description.trimmed()) + text;
        return check;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const RecRow& r = rows[i];
        // Uncleared rows are not posted, so they may stay incomplete.
        if (!r.cleared) continue;
        // Posted as they stand, these rows would leave the ledger out of balance.
        if (r.adjustment && r.isDepositOrDebit() && r.key == 0)
            return refuse(i, QStringLiteral("Please select an account for this ADJUSTMENT"));
        // On the cash account the two rows of the adjustment would cancel each other out.
        if (r.adjustment && -r.key == cashAccount)
            return refuse(i, QStringLiteral("Enter a NON-CASH account for this addition"));
        if (r.isLedgerItem() && r.statement != r.book) {
            // Without this account postLedgerItem would change the cash item and write no opposite
            // row.
            if (r.diffAccount < 1) return refuse(i, QStringLiteral("Please select an account for the DIFFERENCE"));
            if (r.diffAccount == cashAccount) return refuse(i, QStringLiteral("Enter a NON-CASH account for the DIFFERENCE"));
        }
    }
    const Totals t = compare(rows, bookBalance, statementBalance);
    // An adjusted statement of 980.00 against an adjusted book of 1,000.00 gives -20.00, reported
    // as 20.00 LESS. The match must be exact; there is no tolerance.
    const Currency d = t.adjustedStatement - t.adjustedBook;
    if (d == Currency()) {
        check.outcome = AcceptCheck::Outcome::Balanced;
        return check;
    }
    const bool less = d < Currency();
    check.outcome = less ? AcceptCheck::Outcome::Less : AcceptCheck::Outcome::More;
    check.message = QStringLiteral("The reconciliation is NOT successful. \n\nThe Adjusted Statement Balance is \n") +
                    money(less ? -d : d) +
                    (less ? QStringLiteral(" LESS than the Book Balance.\n\nYou need to spend more or receive less.")
                          : QStringLiteral(" MORE than the Book Balance.\n\nYou need to receive more or spend less."));
    return check;
}

QString successQuestion()
{
    return QStringLiteral(
        "The reconciliation IS successful.\n\nYou will now be given the opportunity\nto post the results of the "
        "reconciliation\nor abandon them.\n\nIf you choose to post the results, all cleared\nChecks will be "
        "permanently marked as having\nbeen cleared and all Adjustments that have\nbeen assigned G/L Accounts will "
        "be posted\nto the General Ledger.\n\nYou may also choose to continue with the\nreconciliation, make any "
        "changes you wish,\nand return to this point later.\n\nDo you want to post the results?");
}

// The arguments act as defaults: each keeps its value when Control has no row or that date is
// empty.
void loadDates(db::Database& ledger, QDate& statementDate, QDate& clearDate)
{
    db::Query q(ledger, QStringLiteral("SELECT \"StmtDate\", \"ClearDate\" FROM \"Control\" LIMIT 1"));
    if (!q.next()) return;
    if (const QDate d = q.date(QStringLiteral("StmtDate")); d.isValid()) statementDate = d;
    if (const QDate d = q.date(QStringLiteral("ClearDate")); d.isValid()) clearDate = d;
}

void storeDates(db::Database& ledger, const QDate& statementDate, const QDate& clearDate)
{
    ledger.execute(QStringLiteral("UPDATE \"Control\" SET \"StmtDate\" = ?, \"ClearDate\" = ?"), {statementDate, clearDate});
}

QString checkKey(qint32 check, qint32 company, qint32 department) { return CheckEntry::checkKey(check, company, department); }

namespace {

// Used by both askJournals and Poster::run, so that the rows given a journal are exactly those
// posted as adjustments.
bool postsAsAdjustment(const RecRow& r) { return r.cleared && !r.isCheck() && r.key < 0; }

// The amount an adjustment posts on its account; the cash account takes the opposite.
Currency adjustmentAmount(const RecRow& r)
{
    // A Deposit of 1.00 on account 4000 posts -1.00 there and +1.00 on cash.
    const bool credit = r.type == Deposit || r.type == BankErrorInFavor;
    return credit ? -r.statement : r.statement;
}

// The journal of every adjustment, by row, asked before the posting's transaction begins so
// that no other workstation waits on the question.
std::vector<QString> askJournals(const Rows& rows, JournalState& journal, const PostHooks& hooks)
{
    // Runs parallel to rows, index for index; entries of rows that are not adjustments stay empty.
    std::vector<QString> journals(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RecRow& r = rows[i];
        if (!postsAsAdjustment(r)) continue;
        // Without a hook, or once an answer was given for all later rows, the current journal is
        // used without asking.
        if (!journal.journalSet && hooks.askJournal) {
            const JournalChoice choice = hooks.askJournal(
                r.type + QStringLiteral(": ") + Vb::Format(r.date, QStringLiteral("Short Date")) + QStringLiteral(": ") +
                r.description + QLatin1Char('\n') + Vb::Format(adjustmentAmount(r), MoneyText::Dollars9));
            // An empty answer is stored as a single blank.
            journal.journal = choice.journal.isEmpty() ? QStringLiteral(" ") : choice.journal;
            journal.journalSet = choice.forAllLater;
        }
        journals[i] = journal.journal;
    }
    return journals;
}

// The posting of one accepted reconciliation, inside the caller's transaction.
class Poster {
public:
    // The input and the journals are held by reference and must outlive the poster.
    Poster(db::Database& ledger, const PostInput& in, const std::vector<QString>& journals)
        : m_db(ledger), m_in(in), m_journals(journals), m_balances(ledger), m_rows(ledger)
    {}

    // Checks whose statement amount differs: check entry opens on each once the posting has
    // committed, so no window waits while the ledger's write lock is held.
    const QStringList& checksToEdit() const { return m_checksToEdit; }

    // The journal is looked up by row index, so the rows must not be reordered or filtered after
    // askJournals.
    void run()
    {
        for (size_t i = 0; i < m_in.rows.size(); ++i) {
            const RecRow& r = m_in.rows[i];
            if (!r.cleared) continue;
            if (r.isCheck()) postCheck(r);
            else if (postsAsAdjustment(r)) postAdjustment(r, m_journals[i]);
            else postLedgerItem(r);
        }
    }

private:
    // A row that cannot be found is logged and skipped; it does not stop or roll back the rest of
    // the posting.
    void logMissing(const QString& query)
    {
        LogError::WriteErrorLog(QStringLiteral("RECON: ") + query, 0, LogError::currentProc());
    }

    // Marks only the header as reconciled. A differing statement amount is not written here; the
    // check is queued for check entry instead.
    void postCheck(const RecRow& r)
    {
        const int changed = m_db.execute(QStringLiteral(
            "UPDATE \"ApChecks\" SET \"ReconFlag\" = -1 WHERE \"Company\" = ? AND \"Department\" = ? "
            "AND \"CheckNumber\" = ? AND \"Sequence\" = 0"), {m_in.company, m_in.department, r.checkNumber()});
        if (changed == 0) {
            logMissing(QStringLiteral("SELECT * FROM ApChecks WHERE Company = %1 AND Department = %2 AND CheckNumber = %3 "
                                      "AND Sequence = 0").arg(m_in.company).arg(m_in.department).arg(r.checkNumber()));
            return;
        }
        if (r.statement != r.book) m_checksToEdit.push_back(checkKey(r.checkNumber(), m_in.company, m_in.department));
    }

    // Writes the ledger row and adds the same amount to Balances, which keeps the two in step. The
    // row is flagged reconciled because openItems would otherwise offer the cash side again.
    void addRow(qint64 account, const RecRow& r, Currency amount, const QString& journal)
    {
        // The fiscal year of an adjustment is its date's calendar year; it names no vendor,
        // check or category.
        m_rows.appendTransaction({.company = m_in.company, .department = m_in.department, .account = account,
                                  .fiscalYear = r.date.year(), .date = r.date, .journal = journal,
                                  .source = QStringLiteral(" "), .description = r.description, .amount = amount,
                                  .recFlag = true});
        m_balances.add(m_in.company, m_in.department, qint32(account), r.date, amount);
    }

    void postAdjustment(const RecRow& r, const QString& journal)
    {
        const Currency amount = adjustmentAmount(r);
        addRow(-r.key, r, amount, journal);
        addRow(m_in.cashAccount, r, -amount, journal);
    }

    void postLedgerItem(const RecRow& r)
    {
        // The company and the book amount must match as well as the index, so an item whose amount
        // has changed since it was loaded is logged and left alone.
        db::Recordset item = m_db.openRecordset(
            QStringLiteral("SELECT * FROM \"Transactions\" WHERE \"IndexNumber\" = ? AND \"CompanyNumber\" = ? AND \"Amount\" = ?"),
            {r.key, m_in.company, QVariant::fromValue(r.book)});
        if (item.eof()) {
            logMissing(QStringLiteral("SELECT * FROM Transactions WHERE IndexNumber = %1 AND CompanyNumber = %2 AND Amount = %3")
                           .arg(r.key).arg(m_in.company).arg(r.book.toString()));
            return;
        }
        const Currency difference = r.statement - r.book;
        // The whole row is kept because it serves below as the template for the difference row.
        TavrelGlobal::LedgerRow row = TavrelGlobal::readLedgerRow(item);
        const qint64 account = row.account.value_or(0);
        m_db.execute(QStringLiteral("UPDATE \"Transactions\" SET \"Amount\" = ?, \"RecFlag\" = -1 WHERE \"IndexNumber\" = ?"),
                     {QVariant::fromValue(r.statement), r.key});
        // With equal amounts only the reconciled flag changes and the balances stay untouched.
        if (difference == Currency()) return;
        // An item going from 50.00 to 49.00 gives -1.00 on its own account, and the difference
        // account then takes +1.00, so the ledger total does not move.
        m_balances.add(m_in.company, m_in.department, qint32(account), r.date, difference);
        if (r.diffAccount < 1) return;
        // The difference row is the item's own row on the difference account.
        row.account = r.diffAccount;
        // The ledger row gets the same date that the balance update uses.
        row.date = r.date;
        row.amount = -difference;
        row.recFlag = true;
        m_rows.appendTransaction(row);
        m_balances.add(m_in.company, m_in.department, qint32(r.diffAccount), r.date, -difference);
    }

    db::Database& m_db;
    const PostInput& m_in;
    const std::vector<QString>& m_journals;
    TavrelGlobal::BalancesWriter m_balances;
    TavrelGlobal::LedgerRowWriter m_rows;
    QStringList m_checksToEdit;
};

}  // namespace

// Searches by identifier when there is one; otherwise by company, department, statement date and
// file name, taking the earliest posting. Returns nothing when it was not posted.
std::optional<PostedRecord> postedRecord(db::Database& ledger, const QString& reconciliationId, qint32 company,
                                         qint32 department, const QDate& statementDate, const QString& fileName)
{
    const QString columns = QStringLiteral("SELECT \"PostedAt\", \"PostedBy\" FROM \"PostedReconciliations\" WHERE ");
    db::Query q = reconciliationId.isEmpty()
        ? db::Query(ledger, columns + QStringLiteral("\"Company\" = ? AND \"Department\" = ? AND \"StatementDate\" = ? "
                                                     "AND \"FileName\" = ? ORDER BY \"PostedAt\""),
                    {company, department, statementDate, fileName})
        : db::Query(ledger, columns + QStringLiteral("\"ReconciliationID\" = ?"), {reconciliationId});
    if (!q.next()) return std::nullopt;
    return PostedRecord{q.dateTime(QStringLiteral("PostedAt")), q.text(QStringLiteral("PostedBy")).trimmed()};
}

// The caller supplies the subject of the sentence, such as "This reconciliation"; the user is left
// out when none was recorded.
QString postedMessage(const QString& what, const PostedRecord& posted)
{
    QString text = what + QStringLiteral(" was posted on ") + Vb::Format(posted.at.date(), QStringLiteral("mm/dd/yyyy")) +
                   QStringLiteral(" at ") + posted.at.time().toString(QStringLiteral("h:mm AP"));
    if (!posted.by.isEmpty()) text += QStringLiteral(" by ") + posted.by;
    return text + QStringLiteral(" and cannot be posted again.");
}

// Returns true only once the posting is committed. A declined question, an earlier posting or an
// AppError from the checks or the posting gives false.
bool Post_Recon(db::Database& ledger, const PostInput& input, JournalState& journal, const PostHooks& hooks)
{
    const Proc proc("CheckRecon_Post_Recon");
    // A plain box: the message routine would run the question's lines together.
    const int answer = MessageHost::current().msgBox(
        QStringLiteral("Ready to post Reconciliation.\n\nIf you have changed the Statement Amount\nfor any check you will "
                       "be shown an edit screen.\nIf you do NOT make changes there, the item will\npost as originally "
                       "booked (the change will be\ndiscarded.\n\nDo you want to continue posting the reconciliation?"),
        Msg::Question + Msg::YesNo, Title);
    if (answer != Msg::Yes) return false;
    const auto refusePosted = [](const PostedRecord& posted) {
        LogError::ErrMsgBox(postedMessage(QStringLiteral("This reconciliation"), posted), Msg::Exclamation, Title);
        return false;
    };
    std::optional<PostedRecord> posted;
    try {
        // This first check spares the user the journal questions for a reconciliation that is
        // already posted.
        posted = postedRecord(ledger, input.reconciliationId, input.company, input.department, input.statementDate,
                              input.fileName);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
        return false;
    }
    if (posted) return refusePosted(*posted);
    // askJournals changes the caller's state, so it is put back if nothing gets posted and a retry
    // asks again.
    const JournalState before = journal;
    const std::vector<QString> journals = askJournals(input.rows, journal, hooks);
    QStringList checksToEdit;
    try {
        // Declared before the transaction, so the hourglass lasts through a rollback, yet is gone
        // before the catch block shows its message.
        const WaitCursor wait;
        db::Transaction txn(ledger);
        // Checked again inside the transaction: another workstation may have posted it meanwhile.
        posted = postedRecord(ledger, input.reconciliationId, input.company, input.department, input.statementDate,
                              input.fileName);
        if (!posted) {
            Poster poster(ledger, input, journals);
            poster.run();
            checksToEdit = poster.checksToEdit();
            // The record is written in the same transaction as the rows, so neither can exist
            // without the other; if the program stops after the commit, a second attempt is
            // refused. An empty identifier is stored as NULL, and postedRecord then finds the
            // record by its other columns.
            ledger.execute(QStringLiteral("INSERT INTO \"PostedReconciliations\" (\"ReconciliationID\", \"Company\", "
                                          "\"Department\", \"StatementDate\", \"FileName\", \"PostedAt\", \"PostedBy\") "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {input.reconciliationId.isEmpty() ? QVariant() : QVariant(input.reconciliationId), input.company,
                            input.department, input.statementDate, input.fileName, Clock::now(),
                            TavrelGlobal::gUserID.left(50)});
            txn.commit();
        }
    } catch (const AppError& e) {
        // The transaction is rolled back before the error is shown and logged, so the log row
        // (in its own database) stays while nothing of the reconciliation does.
        journal = before;
        LogError::ReportError(e, QString(), Msg::Critical, Title);
        return false;
    }
    // Only the check inside the transaction can have set this; that transaction ended without a
    // commit.
    if (posted) {
        journal = before;
        return refusePosted(*posted);
    }
    // The posting is already final here, so whatever happens in check entry does not undo it.
    if (hooks.editCheck)
        for (const QString& key : checksToEdit) hooks.editCheck(key);
    return true;
}

}  // namespace BankRec
