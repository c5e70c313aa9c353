/*
 * Prints an income and expense statement from a saved list of accounts. The run first checks that
 * both sections exist and that the period can be worked out, and only then loads three sets of
 * balances for all accounts at once. It adds up each section beforehand to get the bases for the
 * percentages, then prints line by line while running totals grow. The profit line needs both
 * sections printed first, because it subtracts those running totals. The public methods around the
 * run set the options, store them in a record or start the print.
 */
#include "reports/clsOperatingStatement.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/AccountRanges.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/VbRuntime.h"
#include "reports/OpStmt.h"
#include "reports/ReportRun.h"
#include <QHash>
#include <vector>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

// Shared by all objects of this class and built on first use. Being local to this source file, it
// is separate from the slot of any other report.
clsOperatingStatement::Dialog& dialogSlot()
{
    static clsOperatingStatement::Dialog dialog;
    return dialog;
}

const QString kReportName = QStringLiteral("OperatingStatement");
const QString kTitle = QStringLiteral("Operating Statement");
const QString& kAmount = MoneyText::Digits10;

QString money(Currency value, int width = 13) { return MoneyText::padded(value, kAmount, width); }

// The total must not be zero, so callers test it first. 25 of 200 gives 12.5, filled on the left
// to five characters.
QString share(Currency amount, Currency total)
{
    return lpad(Format(amount.toDouble() / total.toDouble() * 100.0, QStringLiteral("##0.0")), 5);
}

// First day of the company's fiscal year that holds the day.
QDate fiscalYearStart(const QDate& fiscalStart, const QDate& day)
{
    // Only the month of the fiscal start is used. With a July start, 1 March 2024 first gives 1
    // July 2024, which is later than the day, so the result is 1 July 2023; 1 September 2024 stays
    // with 1 July 2024.
    QDate start = Vb::DateSerial(day.year(), fiscalStart.month(), 1);
    return start > day ? start.addYears(-1) : start;
}

// State of one print run, borrowing the options and the output, which must outlive it. The three
// balance maps and the names are filled once before printing and only read afterwards.
struct OperatingStatementRun {
    clsOperatingStatement& os;
    clsReport& out;
    int page = 0;
    int lines = 0;
    TavrelGlobal::AccountBalances current, prior, fromJanuary;
    QHash<qint32, QString> names;

    struct Section {
        std::vector<qint32> accounts;
        int sign = 1;                       // income is shown with credits positive
        // Complete before the first line prints, since a line's share needs the whole section's
        // sum. The prior sum also serves as the prior year total, as no running sum is kept for
        // it.
        Currency listCurrent, listPrior;    // the bases of the percentages
        Currency current, fromJanuary;      // grown group by group as the section prints
    };

    // An account without a balance in the map counts as zero. The sign turns a stored income
    // balance of -500 into 500.
    Currency amount(const TavrelGlobal::AccountBalances& balances, const Section& s, qint32 account) const
    {
        return balances.value({0, account}) * s.sign;
    }

    // Starts a page's line count afresh, ending at 11, or 12 with a department line. The first
    // page calls it directly; later ones after NewPage.
    void heading()
    {
        ++page;
        out.Send(Space(5) + os.StmtName);
        out.Send(Space(5) + os.CompanyName);
        out.Send(Space(5) + Format(Clock::today(), QStringLiteral("mm/dd/yyyy")) + Space(5) + QStringLiteral("page ")
                 + QString::number(page));
        // The year 2000 and the day 1 only complete a date from which the month's name is taken.
        const QString month = Format(Vb::DateSerial(2000, os.rptMonth, 1), QStringLiteral("mmmm"));
        const QString year = QStringLiteral(" - ") + QString::number(os.rptYear);
        if (os.CurrentQtdYtd == 1) {
            const int quarterStart = (os.rptMonth - 1) / 3 * 3 + 1;
            out.Send(Space(5) + QStringLiteral("For ") + Format(Vb::DateSerial(2000, quarterStart, 1), QStringLiteral("mmmm"))
                     + QStringLiteral(" to ") + month + year);
        } else if (os.CurrentQtdYtd == 2) {
            out.Send(Space(5) + QStringLiteral("For January to ") + month + year);
        } else {
            out.Send(Space(5) + QStringLiteral("For month of ") + month + year);
        }
        lines = 9;
        if (os.Department != -1) {
            out.Send(Space(5) + os.DepartmentName);
            ++lines;
        }
        out.Send(QString());
        // The optional columns are added in the order that group and total print them: share, year
        // to date, prior year, its share, difference. A new column has to be added in all three
        // places.
        QString titles = Space(5) + QStringLiteral("ACCOUNT") + Space(25);
        titles += os.CurrentQtdYtd == 0 ? QStringLiteral("CURRENT MONTH  ")
                  : os.CurrentQtdYtd == 1 ? QStringLiteral("   QTD AMOUNT  ")
                                          : QStringLiteral("   YTD AMOUNT  ");
        if (os.ShowPercentage) titles += QStringLiteral("  %");
        if (os.ShowYTD) titles += QStringLiteral("   YEAR TO DATE");
        if (os.ShowPriorYear) {
            titles += os.CurrentQtdYtd == 0 ? QStringLiteral(" PRIOR YR MNTH")
                      : os.CurrentQtdYtd == 1 ? QStringLiteral("  PRIOR YR QTR")
                                              : QStringLiteral("  PRIOR YEAR");
            if (os.ShowPercentage) titles += QStringLiteral("      %");
            titles += QStringLiteral("    DIFFERENCE");
        }
        out.Send(titles);
        // Grows with the same switches as the titles. A plain month report gives 32 + 15 = 47
        // signs.
        int width = 32 + (os.CurrentQtdYtd == 0 ? 15 : 14);
        if (os.ShowPercentage) width += 7;
        if (os.ShowYTD) width += 17;
        if (os.ShowPriorYear) width += 14 + (os.ShowPercentage ? 7 : 0) + 14;
        out.Send(Space(5) + QString(width, QLatin1Char('=')));
        lines += 2;
    }

    // Prints one account line, or leaves it out when it has nothing to show.
    void group(Section& s, qint32 account, Currency now, Currency before, Currency january)
    {
        // Added before the line can be skipped, so amounts in a suppressed line still reach the
        // section totals.
        s.current += now;
        s.fromJanuary += january;
        // A line with a zero current amount is kept if a non-zero amount stands in a column that
        // is switched on. With 0 now and 40 last year it prints when the prior year is shown and
        // is dropped when it is not, unless zero lines are wanted.
        if (now.isZero() && !os.ShowZero && !(os.ShowPriorYear && !before.isZero())
            && !(os.ShowYTD && !january.isZero()))
            return;
        // The name is cut to 32 characters before trimming and then filled again to keep the
        // columns in place. An account without a name gets blanks.
        QString text = Space(5) + rtpad(Vb::Trim(names.value(account).left(32)), 32) + money(now);
        // A zero base prints six blanks, the width of a share with its leading blank, and so
        // avoids a division by zero.
        if (os.ShowPercentage) text += s.listCurrent.isZero() ? Space(6) : QStringLiteral(" ") + share(now, s.listCurrent);
        if (os.ShowYTD) text += QStringLiteral(" ") + money(january);
        if (os.ShowPriorYear) {
            text += money(before);
            if (os.ShowPercentage) text += s.listPrior.isZero() ? Space(6) : share(before, s.listPrior);
            text += money(now - before);
        }
        // Tested before sending, so the line that no longer fits becomes the first one under the
        // new heading.
        if (lines > out.PageSize() - 10) {
            out.NewPage();
            heading();
        }
        out.Send(text);
        ++lines;
    }

    // Consecutive entries of one account make one line with their sum.
    void section(Section& s)
    {
        // Tells "no account yet" apart from a real key, so the starting value of the key is never
        // taken for an account.
        bool open = false;
        qint32 key = 0;
        Currency now, before, january;
        for (const qint32 account : s.accounts) {
            // A change of account prints the finished group and starts a new one. The list 10, 10,
            // 20 makes two lines, the first holding both entries of 10. The same account further
            // down, after another one, makes a line of its own.
            if (!open || account != key) {
                if (open) group(s, key, now, before, january);
                open = true;
                key = account;
                now = before = january = Currency();
            }
            now += amount(current, s, account);
            before += amount(prior, s, account);
            january += amount(fromJanuary, s, account);
        }
        // The last group has no following account to trigger it, so it is printed here. An empty
        // list prints nothing.
        if (open) group(s, key, now, before, january);
    }

    // Takes the percentage as finished text, because a total shows a fixed 100.0 and the profit
    // line shows blanks. It neither tests for a page end nor counts its line; that is left to the
    // caller.
    void total(const QString& label, Currency now, const QString& percent, Currency january, Currency before)
    {
        QString text = Space(5) + lpad(label, 32) + money(now);
        if (os.ShowPercentage) text += percent;
        // Width 14 stands for the blank and the 13 characters that an account line uses here.
        if (os.ShowYTD) text += money(january, 14);
        if (os.ShowPriorYear) {
            text += money(before);
            if (os.ShowPercentage) text += Space(5);
            text += money(now - before);
        }
        out.Send(text);
    }

    // The account keys of the section in stored order, headings left out; false when the
    // section has no row at all.
    bool readSection(Section& s, qint32 number)
    {
        const std::vector<qint32> keys = AccountRanges::sectionKeys(TavrelGlobal::ledgerDb(), os.ReportName, number);
        for (const qint32 key : keys)
            if (key > 0) s.accounts.push_back(key);
        // Judged by the stored rows, not by the accounts kept. A section holding only headings
        // passes and prints a total of zero.
        return !keys.empty();
    }

    // All checks come before the first line is sent, so a refused report shows a message and
    // leaves the output untouched.
    void run()
    {
        Section income, expense;
        // Must be set before any amount is read, as both the percentage bases and the printed
        // lines use it.
        income.sign = -1;
        if (!readSection(income, OpStmt::IncomeSection)) {
            MsgBox(QStringLiteral("You have not entered Income accounts for this report."), Msg::OKOnly, kTitle);
            return;
        }
        if (!readSection(expense, OpStmt::ExpenseSection)) {
            MsgBox(QStringLiteral("You have not entered Expense accounts for this report."), Msg::OKOnly, kTitle);
            return;
        }
        const clsOperatingStatement::Periods p = os.periods();
        if (!p.valid) {
            MsgBox(QStringLiteral("The report year must be the current or the prior fiscal year."), Msg::OKOnly,
                   kTitle);
            return;
        }
        // Three grouped queries for the run instead of three per account.
        using TavrelGlobal::DepartmentScope;
        // Department 0 and -1 both select all departments; the scope decides this, not the number
        // passed beside it.
        const DepartmentScope scope = os.Department > 0 ? DepartmentScope::OneDepartment : DepartmentScope::AllDepartments;
        current = TavrelGlobal::AcctBalances(os.Company, p.first, p.last, scope, os.Department);
        prior = TavrelGlobal::AcctBalances(os.Company, p.priorFirst, p.priorLast, scope, os.Department);
        // Ends on the same day as the reported period but starts on 1 January, whatever the fiscal
        // year is.
        fromJanuary = TavrelGlobal::AcctBalances(os.Company, p.fromJanuary, p.last, scope, os.Department);
        // Reads the names of all accounts in one go, so that printing a line needs no query.
        for (db::Query q(TavrelGlobal::ledgerDb(), QStringLiteral("SELECT \"Key\", \"Description\" FROM \"Accounts\""));
             q.next();)
            names.insert(qint32(q.integer(QStringLiteral("Key"))), q.text(QStringLiteral("Description")));
        // Works through pointers because the sums must land in the two sections themselves.
        // Repeated entries count each time, just as they do when printed, so bases and totals
        // agree.
        for (Section* s : {&income, &expense})
            for (const qint32 account : s->accounts) {
                s->listCurrent += amount(current, *s, account);
                s->listPrior += amount(prior, *s, account);
            }

        page = 0;
        heading();
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("INCOME"));
        out.Send(Space(5) + QStringLiteral("------"));
        out.Send(QString());
        lines += 4;
        section(income);
        out.Send(QString());
        total(QStringLiteral("TOTAL INCOME"), income.current, QStringLiteral(" 100.0"), income.fromJanuary, income.listPrior);
        lines += 2;
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("EXPENSE"));
        out.Send(Space(5) + QStringLiteral("-------"));
        out.Send(QString());
        lines += 1;
        section(expense);
        out.Send(QString());
        total(QStringLiteral("TOTAL EXPENSE"), expense.current, QStringLiteral(" 100.0"), expense.fromJanuary,
              expense.listPrior);
        out.Send(QString());
        // Expenses keep their stored sign while income is turned round, so a positive result is a
        // profit: 500 less 420 gives 80. The running totals are complete only after both sections
        // have printed.
        total(QStringLiteral("PROFIT/LOSS"), income.current - expense.current, Space(6),
              income.fromJanuary - expense.fromJanuary, income.listPrior - expense.listPrior);
        out.EndDoc();
    }
};

}  // namespace

// Works out the date ranges for the chosen month and period type. For fiscal year to date with a
// year that began on 1 July 2024, September 2024 gives 1 July to 30 September 2024, the same days
// of 2023 as the prior period, and 1 January 2024 for the January column.
clsOperatingStatement::Periods clsOperatingStatement::periods() const
{
    Periods p;
    const QDate fiscalStart = TavrelGlobal::CurrentFiscalYear(Company);
    // Leaves with valid still false and the dates unset, so callers must test that flag before
    // using any date.
    if (!fiscalStart.isValid() || rptMonth < 1 || rptMonth > 12) return p;
    const int y = fiscalStart.year();
    // Only these two years have the figures the heading names; any other is refused.
    if (rptYear != y && rptYear != y - 1) return p;
    p.first = Vb::DateSerial(rptYear, rptMonth, 1);
    // Taken while the first day still lies in the report month. The quarter and year cases below
    // move the first day back, and the last day must not follow it.
    p.last = DorvGlobal::LastOfThisMonth(p.first);
    p.priorFirst = Vb::DateSerial(rptYear - 1, rptMonth, 1);
    p.priorLast = DorvGlobal::LastOfThisMonth(p.priorFirst);
    if (CurrentQtdYtd == 1) {
        p.first = TavrelGlobal::CurrentQuarter(Company, p.first);
        p.priorFirst = TavrelGlobal::CurrentQuarter(Company, p.priorFirst);
    } else if (CurrentQtdYtd == 2) {
        // Moves the start back to the fiscal year holding the month, which can lie in the calendar
        // year before.
        p.first = fiscalYearStart(fiscalStart, p.first);
        p.priorFirst = fiscalYearStart(fiscalStart, p.priorFirst);
    }
    p.fromJanuary = QDate(p.last.year(), 1, 1);
    p.valid = true;
    return p;
}

// The run lives only for this call and holds references to this object and the output.
void clsOperatingStatement::print_report(clsReport& report)
{
    const Proc proc("clsOperatingStatement_print_report");
    OperatingStatementRun run{*this, report};
    run.run();
}

// Loads no chart beforehand, since the run takes its accounts from the saved definition and their
// names from the database.
void clsOperatingStatement::OperatingStatement(bool batch)
{
    const Proc proc("clsOperatingStatement_OperatingStatement");
    enter(batch, kReportName, dialogSlot(), Chart::AsLoaded);
}

// Returns without reopening when stopped says so. Otherwise a new object opens the dialog later,
// and nothing of this one is captured.
void clsOperatingStatement::onRelease()
{
    if (stopped(false)) return;
    postReopen([] { makeReportObject<clsOperatingStatement>()->OperatingStatement(false); });
}

// Each index must match Unserialize. The record is lengthened to 15 elements if needed but never
// shortened.
void clsOperatingStatement::Serialize(QVariantList& record) const
{
    while (record.size() < 15) record.append(QVariant());
    record[0] = QStringLiteral("OS");
    record[1] = Company;
    record[2] = Consolidated;
    record[3] = Department;
    record[4] = rptMonth;
    record[5] = rptYear;
    record[6] = CompanyName;
    record[7] = DetailSummaryTotals;
    record[8] = CurrentQtdYtd;
    record[9] = ShowPriorYear;
    record[10] = ShowPercentage;
    record[11] = ShowYTD;
    record[12] = ShowZero;
    record[13] = ReportName;
    record[14] = DepartmentName;
}

void clsOperatingStatement::Unserialize(const QVariantList& record)
{
    // Missing elements read as empty values, so an older or shorter list gives zeros, false and
    // empty strings.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    Company = at(1).toInt();
    Consolidated = at(2).toBool();
    Department = at(3).toInt();
    rptMonth = qint16(at(4).toInt());
    rptYear = qint16(at(5).toInt());
    CompanyName = at(6).toString();
    DetailSummaryTotals = qint16(at(7).toInt());
    CurrentQtdYtd = qint16(at(8).toInt());
    ShowPriorYear = at(9).toBool();
    ShowPercentage = at(10).toBool();
    ShowYTD = at(11).toBool();
    ShowZero = at(12).toBool();
    // Must be read before the statement name below, which drops the seven characters of "OpStmt:"
    // from it: "OpStmt:Monthly" gives "Monthly".
    ReportName = at(13).toString();
    DepartmentName = at(14).toString();
    // The statement's name is not in the record: its definition's name stands for it.
    StmtName = ReportName.mid(7);
}

// Stores the values unchecked; periods refuses a month outside 1 to 12 or an unsupported year when
// the report runs. Call it after Unserialize, which sets both fields too.
void clsOperatingStatement::setDates(qint16 batchMonth, qint16 batchYear)
{
    rptMonth = batchMonth;
    rptYear = batchYear;
}

// Affects every later use of the slot, as the dialog belongs to the class and not to one object.
void clsOperatingStatement::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsOperatingStatement::Dialog& clsOperatingStatement::dialog() { return dialogSlot(); }
