/*
 * Prints the disbursement statement by walking one ordered query and breaking on the account, then
 * offers to store the closing balance in the ledger. print_report checks the month, runs a fresh
 * DisbRun that sends the lines and returns the new balance, and passes that to offerPosting until
 * a posting has succeeded. The dates behind the query, the balance lookups and the posting all
 * derive from rptMonth, the prior-year flag and today's date. The posted figure lands in the month
 * column that next month's run reads as its old balance.
 */
#include "reports/clsDisbRpt.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/BalancesWriter.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "reports/DisbSettings.h"
#include "reports/ReportRun.h"

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace TavrelGlobal {
std::optional<QStringList> gDisbJournals;
}

namespace {

const QString kReportName = QStringLiteral("DisbRpt");
const QString kTitle = QStringLiteral("Disbursement Report");
const QString& kItem = MoneyText::Digits9;
const QString& kTotal = MoneyText::Digits10;

// The static is built on the first call, so setDialog works however early in the program it is
// called.
clsDisbRpt::Dialog& dialogSlot()
{
    static clsDisbRpt::Dialog dialog;
    return dialog;
}

// State of one printing. It is built anew for each run, so page numbers and totals start from zero
// when the same object prints again.
struct DisbRun {
    clsDisbRpt& dr;
    clsReport& out;
    int page = 0;
    int lines = 0;
    Currency monthTotal, yearTotal, disbursements;
    QString accountName;

    void heading()
    {
        ++page;
        out.Send(Space(5) + QStringLiteral("DISBURSEMENT REPORT") + Space(10) + QStringLiteral("page ")
                 + QString::number(page));
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("month of    premises                                            prepared for"));
        out.Send(Space(5) + QString::number(dr.rptMonth) + QLatin1Char('/') + Format(dr.reportYear(), QStringLiteral("####"))
                 + Space(5) + rtpad(dr.DepartmentName, 50) + Space(2) + dr.CompanyName);
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("  date     payable to     check#     explanation                    "
                                           "item-amount category-total annual-to-date"));
        out.Send(Space(5) + QString(117, QLatin1Char('-')));
        // Sets the count instead of adding to it, because a heading starts a page. The page-break
        // test in run() measures against this figure.
        lines = 12;
    }

    // Closes an account with its month and year totals. An account without payments in the report
    // month, or whose payments cancel out, gets no line even if its year total is not zero. The
    // amount starts at column 84 (42 + 40 + 2), just where the item amounts end (71 + 13), so
    // totals stand to the right of the items.
    void accountTotal()
    {
        if (monthTotal.isZero()) return;
        out.Send(Space(42) + rtpad(accountName.left(40), 40) + Space(2) + MoneyText::padded(monthTotal, kTotal, 13) + Space(2)
                 + MoneyText::padded(yearTotal, kTotal, 13));
        ++lines;
    }

    void item(const QDate& date, QString description, qint64 check, Currency amount)
    {
        // Cuts the invoice part before the 15-character limit applies: "Acme Supply, Invoice 77"
        // prints as "Acme Supply". The search is case-sensitive.
        const int invoice = description.indexOf(QLatin1String(", Invoice"));
        if (invoice >= 0) description = description.left(invoice);
        out.Send(Space(5) + rtpad(Format(date, QStringLiteral("mm/dd/yyyy")), 11) + rtpad(description.left(15), 15)
                 + lpad(Format(check, QStringLiteral("######")), 6) + Space(2) + rtpad(accountName.left(30), 30)
                 + Space(2) + MoneyText::padded(amount, kItem, 13));
        ++lines;
    }

    // The month column of a Balances row; 0 without a row or a column.
    Currency balance(qint32 account, const QDate& date)
    {
        const auto column = dr.balanceColumnOf(date);
        // Key 0 means no account was chosen, and a date outside the stored fiscal years has no
        // column. Both count as a zero balance, so the closing line can still be worked out.
        if (!column || account <= 0) return Currency();
        const QString name = TavrelGlobal::balanceColumn(column->priorYear, column->month);
        // A column name cannot be a bound parameter, so it is put into the text. It comes from
        // balanceColumn, not from user input, while the three keys are bound.
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"%1\" FROM \"Balances\" WHERE \"CompanyNumber\" = ? AND "
                                   "\"DepartmentNumber\" = ? AND \"AccountNumber\" = ?").arg(name),
                    {dr.Company, dr.Department, account});
        return q.next() ? q.currency(name) : Currency();
    }

    // Matches the row's journal without regard to case or outer spaces. The listed names are
    // compared as they are, so they must carry no outer spaces themselves.
    static bool selected(const QString& journal, const QStringList& names)
    {
        const QString trimmed = Vb::Trim(journal);
        for (const QString& name : names)
            if (trimmed.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    Currency run()
    {
        const QDate first = dr.firstDay();
        const QDate last = dr.lastDay();
        // The old balance is that of the last day before the report month: for March 2024, January
        // 1 plus two months is March 1, less one day February 29. For January it falls on December
        // 31 of the year before.
        const Currency oldBalance = balance(dr.BalanceAccount, first.addMonths(dr.rptMonth - 1).addDays(-1));
        Currency collections;
        // The balances are subtracted to turn their sign: stored balances of -500 and -200 give
        // collections of 700.
        for (const qint32 account : {dr.CollectionAccount1, dr.CollectionAccount2}) collections -= balance(account, last);

        // A list that is set wins over the settings file even when it is empty, in which case no
        // journal matches and no item prints.
        const QStringList names = TavrelGlobal::gDisbJournals
                                      ? *TavrelGlobal::gDisbJournals
                                      : DisbSettings::journalNames(DisbSettings::read(DisbSettings::path()).journals);
        heading();
        // Reads from January 1, not from the start of the month, because the annual column needs
        // the earlier payments too. The upper bound is the day after the last one, exclusive, so a
        // time of day stored on the last day does not drop a row.
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT t.\"Date\", t.\"Journal\", t.\"Description\", t.\"CheckNumber\", t.\"Amount\", "
                                   "t.\"AccountNumber\", a.\"Description\" AS \"AccountName\", a.\"MajorCategory\" AS "
                                   "\"AccountMajor\" FROM \"Transactions\" t INNER JOIN \"Accounts\" a ON a.\"Key\" = "
                                   "t.\"AccountNumber\" WHERE t.\"CompanyNumber\" = ? AND t.\"DepartmentNumber\" = ? AND "
                                   "t.\"Date\" >= ? AND t.\"Date\" < ? ORDER BY a.\"Description\", t.\"CheckNumber\", "
                                   "t.\"IndexNumber\""),
                    {dr.Company, dr.Department, first, last.addDays(1)});
        bool any = false;
        qint64 current = 0;
        while (q.next()) {
            // An exact comparison: the underscore is an ordinary character here, not an SQL
            // wildcard. Both filters come before the account break, so an account without a
            // matching row never becomes the current one.
            if (q.text(QStringLiteral("AccountMajor")) != QLatin1String("005_")) continue;
            if (!selected(q.text(QStringLiteral("Journal")), names)) continue;
            const qint64 account = q.integer(QStringLiteral("AccountNumber"));
            // The flag is needed beside the key, since an account key of 0 would otherwise equal
            // the starting value of current and miss its setup.
            if (!any || account != current) {
                if (any) accountTotal();
                monthTotal = yearTotal = Currency();
                current = account;
                accountName = q.text(QStringLiteral("AccountName"));
                any = true;
            }
            // Keeps five lines free for what may follow without another test: the item, its
            // account total, the blank line and the two closing lines. With a page size of 60, an
            // item at count 55 still fits and the closing line takes the count to 60.
            if (lines > out.PageSize() - 5) {
                out.NewPage();
                heading();
            }
            const Currency amount = q.currency(QStringLiteral("Amount"));
            const QDate date = q.date(QStringLiteral("Date"));
            // Added before the month test, so earlier months count for the year alone. In a March
            // report, 100 paid in January and 40 in March print one item of 40, a month total of
            // 40 and a year total of 140.
            yearTotal += amount;
            if (!amount.isZero() && date.month() == dr.rptMonth) {
                item(date, q.text(QStringLiteral("Description")), q.integer(QStringLiteral("CheckNumber")), amount);
                monthTotal += amount;
                disbursements += amount;
            }
        }
        // The last account has no following row to close it. Without any rows the month total is
        // zero and nothing is sent.
        accountTotal();
        // For example, 1000 old balance less 700 disbursements plus 500 collections gives 800.
        const Currency newBalance = oldBalance - disbursements + collections;
        out.Send(QString());
        out.Send(Space(20) + QStringLiteral("  old balance       collections     disbursements     new balance"));
        out.Send(Space(20) + MoneyText::padded(oldBalance, kItem, 13) + QStringLiteral("  +  ")
                 + MoneyText::padded(collections, kTotal, 13) + QStringLiteral("  -  ")
                 + MoneyText::padded(disbursements, kTotal, 13) + QStringLiteral(" = ") + MoneyText::padded(newBalance, kTotal, 13));
        out.EndDoc();
        return newBalance;
    }
};

}  // namespace

// The year is worked out from today's date at each call, so a saved report moves on with the
// calendar instead of staying on the year it was saved in.
int clsDisbRpt::reportYear() const { return Clock::today().year() - (rptYear != 0 ? 1 : 0); }

QDate clsDisbRpt::firstDay() const { return QDate(reportYear(), 1, 1); }

QDate clsDisbRpt::lastDay() const { return DorvGlobal::LastOfThisMonth(QDate(reportYear(), rptMonth, 1)); }

// With a fiscal year starting July 1, 2024, July 1, 2023 is the earliest date accepted and June
// 30, 2023 gives nullopt. An invalid date or an unknown fiscal start gives nullopt as well.
std::optional<TavrelGlobal::BalanceMonth> clsDisbRpt::balanceColumnOf(const QDate& date) const
{
    const QDate fiscalStart = TavrelGlobal::CurrentFiscalYear(Company);
    if (!fiscalStart.isValid() || !date.isValid() || date < fiscalStart.addYears(-1)) return std::nullopt;
    return TavrelGlobal::balanceMonth(fiscalStart, date);
}

void clsDisbRpt::print_report(clsReport& report)
{
    const Proc proc("clsDisbRpt_print_report");
    // The dates are built from the month, so a month out of range must stop here, before anything
    // is sent.
    if (rptMonth < 1 || rptMonth > 12) throw AppError::invalidCall();
    DisbRun run{*this, report};
    const Currency newBalance = run.run();
    // Asked after the document has ended. Declining leaves the flag unset, so printing the same
    // object again repeats the question.
    if (!m_posted) offerPosting(newBalance);
}

void clsDisbRpt::offerPosting(Currency newBalance)
{
    const Proc proc("clsDisbRpt_offerPosting");
    const auto column = balanceColumnOf(lastDay());
    // Without a column or a balance account there is nowhere to store the figure, so the user is
    // not asked.
    if (!column || BalanceAccount <= 0) return;
    QString proposal = Format(newBalance, kTotal);
    std::optional<Currency> amount;
    for (;;) {
        const std::optional<QString> answer = MessageHost::current().inputBox(
            QStringLiteral("The amount to post the Balance Account for the current month: "), kTitle, proposal);
        const QString text = answer ? Vb::Trim(*answer) : QString();
        // Cancelling the box and clearing the text both end here with nothing stored.
        if (text.isEmpty()) return;
        amount = Currency::tryParse(text);
        if (amount) break;
        MsgBox(QStringLiteral("\"%1\" is not an amount. Enter the amount to post, or leave it empty to post "
                              "nothing.").arg(text),
               Msg::OKOnly + Msg::Exclamation, kTitle);
        // Offers the rejected text again so that the user can correct it instead of retyping it.
        proposal = text;
    }
    db::Database& ledger = TavrelGlobal::ledgerDb();
    db::Transaction txn(ledger);
    TavrelGlobal::setBalance(ledger, Company, Department, BalanceAccount, column->priorYear, column->month, *amount);
    txn.commit();
    // Set after the commit, so a failed posting leaves the question open for the next run.
    m_posted = true;
}

void clsDisbRpt::DisbRpt(bool batch)
{
    const Proc proc("clsDisbRpt_DisbRpt");
    enter(batch, kReportName, dialogSlot(), Chart::AsLoaded);
}

// Pads short records so that the indexed writes are in range; elements past 9 are left alone. The
// positions must match those in Unserialize.
void clsDisbRpt::Serialize(QVariantList& record) const
{
    while (record.size() < 10) record.append(QVariant());
    record[0] = QStringLiteral("DR");
    record[1] = Company;
    record[2] = CompanyName;
    record[3] = Department;
    record[4] = DepartmentName;
    record[5] = rptMonth;
    record[6] = rptYear;
    record[7] = BalanceAccount;
    record[8] = CollectionAccount1;
    record[9] = CollectionAccount2;
}

void clsDisbRpt::Unserialize(const QVariantList& record)
{
    // Elements missing from a short record read as 0 or empty text instead of indexing past the
    // end.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    Company = at(1).toInt();
    CompanyName = at(2).toString();
    Department = at(3).toInt();
    DepartmentName = at(4).toString();
    rptMonth = qint16(at(5).toInt());
    // Lists written before the flag was kept to 0 or 1 may hold a year here.
    rptYear = at(6).toInt() != 0 ? qint16(1) : qint16(0);
    BalanceAccount = at(7).toInt();
    CollectionAccount1 = at(8).toInt();
    CollectionAccount2 = at(9).toInt();
}

void clsDisbRpt::setDates(qint16 batchMonth, qint16 batchYear)
{
    rptMonth = batchMonth;
    // With today in 2025, batch year 2024 gives 1, while 2025 or 0 (no year) gives 0.
    rptYear = batchYear > 0 && batchYear < Clock::today().year() ? qint16(1) : qint16(0);
}

void clsDisbRpt::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsDisbRpt::Dialog& clsDisbRpt::dialog() { return dialogSlot(); }
