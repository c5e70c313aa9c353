/*
 * Prints a general ledger by walking the chart of accounts and matching it against transaction
 * rows sorted by account number. A print call builds a short-lived run object that borrows the
 * report's options and the output. It works out the fiscal start, prints a heading, then sends
 * account blocks for a department or for all of them together. Each block's net is added to the
 * shared major category totals, which are printed and set back to zero at the end of a section.
 * The entry, dialog and record methods only carry options in and out, so the run depends on those
 * fields being set first.
 */
#include "reports/clsLedger.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerStructure.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "reports/ReportRun.h"
#include <QStringList>
#include <functional>
#include <vector>

using DorvGlobal::lpad;
using DorvGlobal::noNulls;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

// One slot serves every object of the class. As a local static it is built on the first call, so a
// dialog can be registered even during the start-up of another source file.
clsLedger::Dialog& dialogSlot()
{
    static clsLedger::Dialog dialog;
    return dialog;
}

const QString kReportName = QStringLiteral("GeneralLedger");
const QString& kAmount = MoneyText::Digits9;
// The part after the semicolon formats negative values. The two trailing blanks of the positive
// part take the width of "CR", so decimal points line up: 12.5 gives "12.50  " and -12.5 gives
// "12.50CR".
const QString kNet = QStringLiteral("########0.00  ;########0.00CR");
const QString kCategoryTotal = QStringLiteral("$###,###,##0.00  ;$###,###,##0.00CR");
const QString kConsolidated = QStringLiteral("* CONSOLIDATED *");

// A debit and a credit part of 12 characters each; the amount goes to one of them.
std::pair<QString, QString> parts(Currency amount)
{
    // The sign picks the column and is then dropped: -5.00 leaves the debit blank and prints 5.00
    // as credit. Zero goes to the debit side.
    if (amount < Currency()) return {Space(12), MoneyText::padded(-amount, kAmount, 12)};
    return {MoneyText::padded(amount, kAmount, 12), Space(12)};
}

// Up to 30 characters on the line, broken at the last blank within the first 31; the rest
// continues on a second line. Without such a blank the text stays whole.
std::pair<QString, QString> splitDescription(const QString& text)
{
    // With a blank at index 30 the first part is exactly 30 characters long, which is why 31 are
    // searched. The blank itself is dropped, as the rest starts one character after it.
    if (text.size() <= 30) return {text, QString()};
    const qsizetype blank = text.left(31).lastIndexOf(QLatin1Char(' '));
    if (blank < 0) return {text, QString()};
    return {text.left(blank), text.mid(blank + 1)};
}

}  // namespace

namespace {

// State of one print run. It holds references to the report and the output, so both must outlive
// it. The line count drives the page breaks, so whatever sends a line that can be followed by a
// break test must also count it.
struct LedgerRun {
    clsLedger& gl;
    clsReport& out;
    // Built from the output when the run is created, so this member must stay declared after it.
    QString indent = Space(5 * out.Target());
    QDate fiscal;
    int page = 0;
    int lines = 0;

    // Raises the page number and resets the line count to its base of 12. The first page calls
    // this directly; later pages come through newPage, which ends the old page first.
    void heading()
    {
        ++page;
        out.Send(indent + Format(Clock::today(), QStringLiteral("Short Date")));
        out.Send(indent + gl.CompanyName);
        out.Send(indent + QStringLiteral("GENERAL LEDGER"));
        out.Send(indent + Format(gl.StartDate, QStringLiteral("Short Date")) + QStringLiteral(" to ")
                 + Format(gl.EndDate, QStringLiteral("Short Date")));
        out.Send(indent + QStringLiteral("Page ") + QString::number(page));
        out.Send(QString());
        out.Send(QString());
        lines = 12;
    }

    void newPage()
    {
        out.NewPage();
        heading();
    }

    void sectionLine(const QString& text)
    {
        out.Send(text);
        out.Send(QString());
        lines += 2;
    }

    // The range query's columns, read by position: the report reads every row of the year.
    enum RangeField { kAccountNumber, kDate, kCheckNumber, kJournal, kSource, kDescription, kAmountField };

    // One account of the chart as the report lists it.
    struct ChartAccount {
        QString description;
        qint32 number = 0;
        // Index of the top category the account hangs under, used to add its net to the matching
        // major total.
        int top = 0;
    };

    // The range's rows of the given accounts (strictly ascending) in account order, of one
    // department or (0 or below) all. The day after the end date keeps postings of the last day
    // that carry a time of day.
    db::Query rangeRows(qint32 department, const ChartAccount* first, const ChartAccount* last) const
    {
        // The parameters are bound by position, so they must be added in the order of the question
        // marks: company, department, accounts, then the two dates.
        QVariantList params{gl.Company};
        // The column order must match RangeField, because the values are read by index.
        QString sql = QStringLiteral("SELECT AccountNumber, Date, CheckNumber, Journal, Source, Description, Amount"
                                     " FROM Transactions WHERE CompanyNumber = ?");
        if (department > 0) {
            sql += QStringLiteral(" AND DepartmentNumber = ?");
            params << department;
        }
        QStringList marks;
        for (const ChartAccount* a = first; a != last; ++a) {
            marks << QStringLiteral("?");
            params << a->number;
        }
        // An empty account list would leave the brackets empty, so callers pass at least one
        // account.
        sql += QStringLiteral(" AND AccountNumber IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
        // Sorting by account number first is what lets one pass over the rows serve many accounts.
        // An end date of 31 March becomes "before 1 April".
        sql += QStringLiteral(" AND Date >= ? AND Date < ? ORDER BY AccountNumber, Date, DepartmentNumber");
        params << gl.StartDate << gl.EndDate.addDays(1);
        return db::Query(TavrelGlobal::ledgerDb(), sql, params);
    }

    // Prints the accounts' blocks in the given order and hands each one's net to the caller.
    // Openings come from one grouped query; the rows from one query per stretch of the list in
    // ascending account order (the whole chart when it is numbered in order), walked alongside.
    void accounts(const std::vector<ChartAccount>& list, qint32 department,
                  const std::function<void(const ChartAccount&, Currency)>& net)
    {
        // Opening balances count from the fiscal start to the day before the start date.
        TavrelGlobal::AccountBalances openings;
        // Without a valid start date or fiscal start the map stays empty, and every opening
        // balance then reads as zero.
        if (gl.StartDate.isValid() && fiscal.isValid() && !list.empty()) {
            const QDate dayBefore = gl.StartDate.addDays(-1);
            // A single account is fetched on its own but stored under the same {0, number} key
            // that the lookup below uses for the grouped result.
            if (list.size() == 1)
                openings.insert({0, list.front().number},
                                TavrelGlobal::AcctBal(gl.Company, list.front().number, fiscal, dayBefore, department));
            else
                openings = TavrelGlobal::AcctBalances(gl.Company, fiscal, dayBefore,
                                                      department > 0 ? TavrelGlobal::DepartmentScope::OneDepartment
                                                                     : TavrelGlobal::DepartmentScope::AllDepartments,
                                                      department);
        }
        constexpr size_t kMostPerQuery = 500;   // well inside the statement's parameter limit
        // Cuts the list wherever the number fails to rise or 500 accounts are reached. Numbers
        // 100, 200, 150, 300 give two queries, for 100 to 200 and 150 to 300. A repeated number
        // also starts a new query, so its second block can read the rows again.
        for (size_t first = 0; first < list.size();) {
            size_t last = first + 1;
            while (last < list.size() && last - first < kMostPerQuery && list[last].number > list[last - 1].number) ++last;
            db::Query rows = rangeRows(department, list.data() + first, list.data() + last);
            // The flag tells whether the query stands on a row. It is passed by reference through
            // the whole stretch, so each account goes on where the one before stopped.
            bool onRow = rows.next();
            for (size_t i = first; i < last; ++i)
                net(list[i], account(list[i], openings.value({0, list[i].number}), rows, onRow));
            first = last;
        }
    }

    // Prints one account's block from the rows positioned at or before its first row; its net
    // (debits less credits).
    Currency account(const ChartAccount& acct, Currency opening, db::Query& rows, bool& onRow)
    {
        while (onRow && rows.integer(kAccountNumber) < acct.number) onRow = rows.next();
        // Tests the flag before reading a column, so no value is read once the rows have run out.
        const auto mine = [&] { return onRow && rows.integer(kAccountNumber) == acct.number; };
        bool row = mine();
        // Nothing has been sent yet and the current row belongs to a later account, so leaving
        // here prints no block and loses no row. The zero net does not change the category totals.
        if (opening.isZero() && !gl.ZeroBalances && !row) return Currency();

        // Starts a new page early enough to keep the block's head together with its first lines.
        // With a page size of 66, a block begins on the same page only while the count is 52 or
        // less.
        if (lines > out.PageSize() - 14) newPage();
        out.FontBold(true);
        out.Send(indent + acct.description);
        out.Send(QString());
        out.FontBold(false);
        out.Send(indent + QStringLiteral("  date    check# journal  source            description                "
                                         "         debit   |   credit"));
        out.Send(indent + Space(75) + QStringLiteral("------------ | ------------"));
        lines += 4;

        Currency debits, credits;
        if (!opening.isZero()) {
            const auto [debit, credit] = parts(opening);
            out.Send(indent + Space(55) + QStringLiteral("Opening Balance     ") + debit + QStringLiteral(" | ") + credit);
            ++lines;
            // A credit opening is kept as a positive sum, so both totals stay at or above zero. An
            // opening of -100 with amounts 30 and -20 gives debits 30, credits 120 and a net of
            // -90, printed as 90.00CR.
            if (opening > Currency()) debits = opening;
            else credits = -opening;
        }

        // The step moves the shared row first and then tests its account. The loop therefore ends
        // standing on the next account's first row, which the next call needs.
        for (; row; onRow = rows.next(), row = mine()) {
            const auto [text, rest] = splitDescription(noNulls(rows.value(kDescription)));
            const Currency amount = rows.currency(kAmountField);
            const auto [debit, credit] = parts(amount);
            const QString line = rows.date(kDate).toString(QStringLiteral("MM/dd/yy")) + Space(2)
                                 + lpad(QString::number(rows.integer(kCheckNumber)), 6) + QLatin1Char(' ')
                                 + rtpad(noNulls(rows.value(kJournal)), 8) + QLatin1Char(' ')
                                 + rtpad(Vb::Trim(noNulls(rows.value(kSource)).left(17)), 17)
                                 + QLatin1Char(' ') + rtpad(text, 30) + QLatin1Char(' ') + debit + QStringLiteral(" | ")
                                 + credit;
            // Tested once per transaction. The second description line and the three closing lines
            // have no test of their own and rely on the 12 lines held back here.
            if (lines > out.PageSize() - 12) newPage();
            out.Send(indent + line);
            ++lines;
            if (!Vb::Trim(rest).isEmpty()) {
                // The 44 blanks are the widths before the description: 8 + 2 + 6 + 1 + 8 + 1 + 17
                // + 1. The rest is filled to 44 more so that the bar falls under the one between
                // debit and credit.
                out.Send(indent + Space(44) + rtpad(rest, 44) + QLatin1Char('|'));
                ++lines;
            }
            // The amounts themselves, not their printed text: a part too wide for its column
            // prints empty but still counts.
            if (amount < Currency()) credits -= amount;
            else debits += amount;
        }

        out.Send(indent + Space(75) + QStringLiteral("============ | ============"));
        // 58 blanks and the 17 characters of the label reach column 75, where the debit column
        // starts on the transaction lines too.
        out.Send(indent + Space(58) + QStringLiteral("ACCOUNT TOTALS=> ") + MoneyText::padded(debits, kAmount, 12)
                 + QStringLiteral(" | ") + MoneyText::padded(credits, kAmount, 12) + QLatin1Char(' ')
                 + lpad(Format(debits - credits, kNet), 14));
        out.Send(QString(132, QLatin1Char('-')));
        lines += 3;
        return debits - credits;
    }

    // Collects the accounts in chart order before printing any, because the queries are formed
    // from stretches of the whole list. Department 0 means all departments.
    void allAccounts(qint32 department)
    {
        std::vector<ChartAccount> list;
        ReportRun::walkChart([&](int top, const TavrelGlobal::LedgerNode& node) {
            if (node.Kind == QLatin1String("A")) list.push_back({node.Description, qint32(Vb::Val(node.Key)), top});
        });
        // Only adds to the totals and never clears them. An account whose top index lies outside
        // the list is printed but counted in no category.
        accounts(list, department, [](const ChartAccount& acct, Currency net) {
            if (size_t(acct.top) < TavrelGlobal::gMajorCategories.size())
                TavrelGlobal::gMajorCategories[size_t(acct.top)].Total += net;
        });
    }

    // Passes a list of one and ignores the net, since a single-account report prints no category
    // totals.
    void oneAccount(const TavrelGlobal::LedgerNode& node, qint32 department)
    {
        accounts({{node.Description, qint32(Vb::Val(node.Key)), 0}}, department, [](const ChartAccount&, Currency) {});
    }

    // Prints the totals of categories 1 to 5 and leaves index 0 alone. It has no page test, so
    // callers open a new page first.
    void categoryTotals()
    {
        auto& majors = TavrelGlobal::gMajorCategories;
        for (size_t top = 1; top <= 5; ++top) {
            // A shorter list is extended, so a missing category prints with a blank name and a
            // zero total.
            if (top >= majors.size()) majors.resize(top + 1);
            out.Send(indent + QStringLiteral("TOTAL ") + rtpad(Vb::Trim(majors[top].Description), 50)
                     + lpad(Format(majors[top].Total, kCategoryTotal), 18));
            out.Send(QString());
            // Cleared after printing so that the next department starts from zero.
            majors[top].Total = Currency();
        }
    }

    void run()
    {
        // Must be set before any account is printed, as the opening balances start from it.
        fiscal = gl.fiscalStart();
        std::vector<ReportRun::Department> departments;
        // A consolidated run leaves this list empty and passes department 0 instead.
        if (!gl.Consolidated) {
            if (gl.Department == -1) departments = ReportRun::companyDepartments(gl.Company);
            else departments.push_back({gl.Department, gl.DepartmentName});
        }
        // Every run starts its category totals from nothing.
        for (auto& major : TavrelGlobal::gMajorCategories) major.Total = Currency();
        page = 0;
        heading();

        if (gl.Account == -1) {
            if (gl.Consolidated) {
                sectionLine(kConsolidated);
                allAccounts(0);
                newPage();
                sectionLine(indent + kConsolidated);
                categoryTotals();
            } else {
                for (size_t i = 0; i < departments.size(); ++i) {
                    const QString title = indent + QStringLiteral("Dept: ") + departments[i].name;
                    sectionLine(title);
                    allAccounts(departments[i].number);
                    newPage();
                    sectionLine(title);
                    categoryTotals();
                    // Opens a page only when another department follows, so the report does not
                    // end on a page with just a heading.
                    if (i + 1 < departments.size()) newPage();
                }
            }
        } else {
            // Keeps the first account with the wanted number. Only its address is stored, so the
            // node must still exist when the blocks are printed after the walk.
            const TavrelGlobal::LedgerNode* found = nullptr;
            ReportRun::walkChart([&](int, const TavrelGlobal::LedgerNode& node) {
                if (!found && node.Kind == QLatin1String("A") && qint64(Vb::Val(node.Key)) == gl.Account) found = &node;
            });
            if (!found) {
                // The heading is already out, so an unknown account still gives a finished
                // document with this message in it.
                out.Send(indent + QStringLiteral("    **** Account Not Found ****"));
                ++lines;
            } else if (gl.Consolidated) {
                sectionLine(indent + kConsolidated);
                oneAccount(*found, 0);
            } else {
                for (const ReportRun::Department& dept : departments) {
                    sectionLine(indent + QStringLiteral("Dept: ") + dept.name);
                    oneAccount(*found, dept.number);
                }
            }
        }
        out.EndDoc();
    }
};

}  // namespace

// Moves back to the fiscal year holding the start date. If the current one began on 1 July 2024, a
// start date of 10 March 2023 gives 1 July 2022 and 10 September 2023 gives 1 July 2023. An
// invalid date on either side returns the current start unchanged, which may itself be invalid.
QDate clsLedger::fiscalStart() const
{
    QDate f = TavrelGlobal::CurrentFiscalYear(Company);
    if (StartDate.isValid() && f.isValid() && StartDate < f)
        f = QDate(StartDate.year() - (StartDate.month() < f.month() ? 1 : 0), f.month(), 1);
    return f;
}

void clsLedger::print_report(clsReport& report)
{
    const Proc proc("clsLedger_print_report");
    LedgerRun run{*this, report};
    run.run();
}

// The ledger structure is fetched before entering, because enter is told to take the chart as
// loaded.
void clsLedger::Ledger(bool batch)
{
    const Proc proc("clsLedger_Ledger");
    TavrelGlobal::getLedgerStructure();
    enter(batch, kReportName, dialogSlot(), Chart::AsLoaded);
}

// The posted function captures nothing, so it does not need this object to be alive when it runs.
// It opens the dialog on a new object.
void clsLedger::onRelease()
{
    if (stopped(true)) return;
    postReopen([] { makeReportObject<clsLedger>()->Ledger(false); });
}

// Positions are the format: each index must agree with Unserialize. A longer record keeps its
// extra elements.
void clsLedger::Serialize(QVariantList& record) const
{
    while (record.size() < 10) record.append(QVariant());
    record[0] = QStringLiteral("GL");
    record[1] = Company;
    record[2] = Consolidated;
    record[3] = Department;
    record[4] = Account;
    record[5] = StartDate;
    record[6] = EndDate;
    record[7] = ZeroBalances;
    record[8] = CompanyName;
    record[9] = DepartmentName;
}

void clsLedger::Unserialize(const QVariantList& record)
{
    // Elements past the end read as an empty value, so a short record yields 0, false, an invalid
    // date or an empty string instead of failing.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    Company = at(1).toInt();
    Consolidated = at(2).toBool();
    Department = at(3).toInt();
    Account = at(4).toInt();
    StartDate = at(5).toDate();
    EndDate = at(6).toDate();
    ZeroBalances = at(7).toBool();
    CompanyName = at(8).toString();
    DepartmentName = at(9).toString();
}

// Replaces both dates, so it has to come after Unserialize, which would overwrite them.
void clsLedger::setDates(const QDate& batchStart, const QDate& batchEnd)
{
    StartDate = batchStart;
    EndDate = batchEnd;
}

// Replaces the former dialog for all later reports of this class.
void clsLedger::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsLedger::Dialog& clsLedger::dialog() { return dialogSlot(); }
