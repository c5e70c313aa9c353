/*
 * Turns the ledger's sums from 1 January to the report month's end into debit and credit lines
 * under the chart's categories. print_report makes a TrialBalanceRun, whose run() fixes the
 * period, reads the sums in one go, prints the first heading and walks the chart, passing category
 * nodes to category() and account nodes to account(), which prints through line(). These share the
 * line count, page number and running totals, so the heading has to come before the first line and
 * the totals after the last. The options live in clsTrialBalance, and a batch list carries them as
 * the record that Serialize writes and Unserialize reads by position.
 */
#include "reports/clsTrialBalance.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/FiscalCalendar.h"
#include "core/LedgerDb.h"
#include "ledger/LedgerStructure.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include <vector>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

// A function-local static is built at first use, so setDialog works even when called while other
// files' statics are still being set up.
clsTrialBalance::Dialog& dialogSlot()
{
    static clsTrialBalance::Dialog dialog;
    return dialog;
}

const QString kReportName = QStringLiteral("TrialBalance");
const QString& kAmount = MoneyText::Digits10;
const QString kWorkArea = QStringLiteral(" _____________ _____________");
const QString kIndent = Space(5);
const QString kOtherColumn = Space(14);   // the amount column not used, and the blank between
// As wide as one amount plus kOtherColumn, 13 + 14 = 27, so the work areas stay aligned on a zero
// line.
const QString kNoAmount = Space(27);
// Indent, name, department, both amounts and two work areas.
constexpr int kLongestLine = 5 + 31 + 5 + 27 + 2 * 28;

}  // namespace

// The state of one print_report call; every call starts again from nothing.
struct TrialBalanceRun {
    clsTrialBalance& tb;
    clsReport& out;
    int year = 0;
    QDate first, last;
    int page = 0;
    // Lines counted as used on the current page: heading() sets it to 11, and line() and
    // category() add 2 each, for the text and the blank below it.
    int lines = 0;
    // credits adds up negative balances, so it is never above zero and is negated when the totals
    // are printed.
    Currency debits, credits;
    std::vector<qint32> departments;   // of the company, when one line per department
    std::vector<QString> departmentColumns;   // their columns, in the same order
    // Looked up by department and account; department 0 is used unless there is a line per
    // department.
    TavrelGlobal::AccountBalances balances;   // the period's sums, read once for the run

    // Every page's heading but its number, made once for the run.
    QString title, companyLine, columns;

    void heading()
    {
        // title stays null until the first call, which makes the three texts; year must be set by
        // then, as the title uses it.
        if (title.isNull()) {
            title = Space(5) + QStringLiteral("TRIAL BALANCE as of ")
                    + Format(Vb::DateSerial(year, tb.rptMonth, 1), QStringLiteral("mmmm, yyyy"));
            companyLine = Space(5) + tb.CompanyName + Space(25) + Format(Clock::today(), QStringLiteral("Short Date"))
                          + Space(5) + QStringLiteral("page ");
            columns = Space(5) + QStringLiteral("Account") + Space(25) + QStringLiteral("Dpt        debits       credits");
            if (tb.XWorkArea)
                columns += Space(8) + QStringLiteral("Balance Sheet") + Space(16) + QStringLiteral("Profit/Loss");
        }
        ++page;
        out.Send(title);
        out.Send(companyLine + QString::number(page));
        out.Send(QString());
        out.Send(QString());
        out.Send(columns);
        out.Send(Space(5) + QString(119, QLatin1Char('-')));
        lines = 11;
    }

    void newPage()
    {
        out.NewPage();
        heading();
    }

    // False when nothing was printed (a zero balance without "Print Zero Balances").
    bool line(const QString& name, const QString& department, Currency balance)
    {
        // Tested before the page check, so a skipped account cannot start a new page.
        if (balance.isZero() && !tb.ZeroBalances) return false;
        // Made in place: a report of every department prints thousands of these.
        QString text;
        text.reserve(kLongestLine);
        text += kIndent;
        text += name;
        text += department;
        if (balance > Currency()) {
            MoneyText::appendPadded(text, balance, kAmount, 13);
            text += kOtherColumn;
            debits += balance;
        } else if (balance < Currency()) {
            text += kOtherColumn;
            MoneyText::appendPadded(text, -balance, kAmount, 13);
            // Still negative here; only the printed text above has its sign turned.
            credits += balance;
        } else {
            text += kNoAmount;
        }
        text += kWorkArea;
        if (tb.XWorkArea) text += kWorkArea;
        // With a page size of 66 the limit is 54: from 11 the count reaches 55 after 22 account
        // lines, and the next one opens a new page.
        if (lines > out.PageSize() - 12) newPage();
        out.Send(text);
        out.Send(QString());
        lines += 2;
        return true;
    }

    // Five characters, as wide as the blanks a consolidated line has here: department 12 gives two
    // blanks, "12" and one blank.
    static QString departmentColumn(qint32 department)
    {
        return lpad(Format(qint64(department), QStringLiteral("###0")), 4) + QLatin1Char(' ');
    }

    void account(const QString& description, const QString& key)
    {
        const qint32 account = qint32(Vb::Val(key));
        // Cut to 30 and filled to 31, so a blank always parts the name from the department.
        QString name = rtpad(Vb::Trim(description).left(30), 31);
        if (tb.Consolidated) {
            line(name, Space(5), balances.value({0, account}));
        } else if (tb.Department > 0) {
            line(name, departmentColumn(tb.Department), balances.value({0, account}));
        } else {
            for (size_t i = 0; i < departments.size(); ++i) {
                // The name appears on the first department line actually printed and is blanked
                // after it; departments skipped for a zero balance leave it for the next one.
                if (line(name, departmentColumns[i], balances.value({departments[i], account})))
                    name = Space(31);
            }
        }
    }

    void category(const QString& description)
    {
        // Two lower than the limit in line(), for the two lines added here: a category printed at
        // PageSize - 14 leaves the count at PageSize - 12, where an account line still fits below
        // it.
        if (lines > out.PageSize() - 14) newPage();
        // Switched on after a possible newPage(), so the page heading is not printed bold.
        out.FontBold(true);
        out.Send(Space(5) + Vb::Trim(description).toUpper());
        out.Send(QString());
        lines += 2;
        out.FontBold(false);
    }

    void run()
    {
        year = Clock::today().year() - (tb.PriorYear ? 1 : 0);
        first = tb.firstDay();
        last = tb.lastDay();
        // One grouped query for the whole run instead of one per account and department; with a
        // line per department it brings the company's departments too, which every account lists.
        using TavrelGlobal::DepartmentScope;
        if (!tb.Consolidated && tb.Department <= 0) {
            TavrelGlobal::DepartmentBalances read = TavrelGlobal::AcctBalancesOfDepartments(tb.Company, first, last);
            departments = std::move(read.departments);
            balances = std::move(read.balances);
            // Made once here and indexed alongside departments in account(), so the two lists must
            // keep the same order and length.
            for (const qint32 department : departments) departmentColumns.push_back(departmentColumn(department));
        } else {
            const DepartmentScope scope = tb.Consolidated ? DepartmentScope::AllDepartments : DepartmentScope::OneDepartment;
            balances = TavrelGlobal::AcctBalances(tb.Company, first, last, scope, tb.Department);
        }
        heading();
        // Every top-level category the chart holds, whatever its number.
        for (int top = 0; top < TavrelGlobal::gLedgerStructure.topCount(); ++top)
            ReportRun::walkTop(top, [&](const TavrelGlobal::LedgerNode& node) {
                // Nodes of other kinds print nothing.
                if (node.Kind == QLatin1String("C")) category(node.Description);
                else if (node.Kind == QLatin1String("A")) account(node.Description, node.Key);
            });
        // The rule and the totals stay together on the page.
        if (lines + 2 > out.PageSize()) newPage();
        out.Send(Space(41) + QStringLiteral("============= ============="));
        // 5 + 8 + 28 = 41 characters come before the debit total, the same as indent, name and
        // department on an account line (5 + 31 + 5). The credit total is padded to 14 to include
        // the blank between the columns.
        out.Send(Space(5) + QStringLiteral("TOTALS=>") + Space(28) + MoneyText::padded(debits, kAmount, 13)
                 + MoneyText::padded(-credits, kAmount, 14));
        out.EndDoc();
    }
};

QDate clsTrialBalance::firstDay() const
{
    return QDate(Clock::today().year() - (PriorYear ? 1 : 0), 1, 1);
}

// Works for short months and leap years: rptMonth 2 in 2024 gives 1 March less a day, 29 February.
QDate clsTrialBalance::lastDay() const
{
    // The day before the first of the following month (month 13 rolls into January).
    return Vb::DateSerial(firstDay().year(), rptMonth + 1, 1).addDays(-1);
}

void clsTrialBalance::print_report(clsReport& report)
{
    const Proc proc("clsTrialBalance_print_report");
    TrialBalanceRun run{*this, report};
    run.run();
}

void clsTrialBalance::TrialBalance(bool batch)
{
    const Proc proc("clsTrialBalance_TrialBalance");
    // The chart is asked for before printing because run() walks gLedgerStructure.
    enter(batch, kReportName, dialogSlot(), Chart::ReadBeforePrinting);
}

void clsTrialBalance::onRelease()
{
    if (stopped(true)) return;
    // Opens a new object with its dialog; the lambda captures nothing, so it does not need this
    // object to be alive when it runs.
    postReopen([] { makeReportObject<clsTrialBalance>()->TrialBalance(false); });
}

void clsTrialBalance::Serialize(QVariantList& record) const
{
    while (record.size() < 10) record.append(QVariant());
    record[0] = QStringLiteral("TB");
    record[1] = Company;
    record[2] = CompanyName;
    record[3] = Department;
    record[4] = rptMonth;
    record[5] = rptYear;
    record[6] = Consolidated;
    record[7] = ZeroBalances;
    record[8] = XWorkArea;
    record[9] = PriorYear;
}

void clsTrialBalance::Unserialize(const QVariantList& record)
{
    // Elements missing from a shorter record read as an empty QVariant, which gives 0, an empty
    // text or false.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    Company = at(1).toInt();
    CompanyName = at(2).toString();
    Department = at(3).toInt();
    rptMonth = qint16(at(4).toInt());
    rptYear = qint16(at(5).toInt());
    Consolidated = at(6).toBool();
    ZeroBalances = at(7).toBool();
    XWorkArea = at(8).toBool();
    PriorYear = at(9).toBool();
}

void clsTrialBalance::setDates(qint16 batchMonth, qint16 batchYear)
{
    rptMonth = batchMonth;
    rptYear = batchYear;
}

void clsTrialBalance::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsTrialBalance::Dialog& clsTrialBalance::dialog() { return dialogSlot(); }
