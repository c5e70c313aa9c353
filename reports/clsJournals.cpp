/*
 * Prints a journal's transactions in columns that a stored layout defines, deciding row by row
 * what shows and what is added up. print_report builds a JournalsRun, which loads the layout,
 * reads the rows into memory and puts each through two passes: marked() decides whether it prints,
 * line() builds its text and the amounts it adds. run() then handles department, date, source and
 * page breaks before sending the line. The column vector, the totals and the added amounts share
 * one index, the layout's column number, so they must keep the same length.
 */
#include "reports/clsJournals.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/AccountRanges.h"
#include "platform/Currency.h"
#include "platform/VbRuntime.h"
#include "reports/JournalLayouts.h"
#include "reports/ReportRun.h"
#include <QSet>
#include <vector>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

clsJournals::Dialog& dialogSlot()
{
    static clsJournals::Dialog dialog;
    return dialog;
}

const QString kEngineName = QStringLiteral("Journals");

// Leaves three places for ".00": size 8 gives "#####.00", and a size of 3 or less gives ".00"
// alone.
QString amountPicture(int size) { return QString(std::max(0, size - 3), QLatin1Char('#')) + QStringLiteral(".00"); }

// One layout column, stored at the index of its column number. Numbers the layout skips leave
// entries with defined false, which every loop over the columns passes by. A field of -1 means
// that no field is assigned, and the column then prints blank.
struct LayoutColumn {
    bool defined = false;
    int field = -1;
    bool range = false;
    int type = 0;
    QString heading;
    bool printFlag = false;
    int size = 0;
    QSet<qint32> accounts;       // the section's account ranges
};

struct Row {
    QDate date;
    // The array is indexed by the JournalLayouts field numbers. query() leaves the Date and Amount
    // entries empty, because line() formats those from the typed members.
    QString values[7];           // by field number; the amount and date also typed below
    Currency amount;
    qint32 account = 0;
    qint32 department = 0;
};

struct JournalsRun {
    clsJournals& jr;
    clsReport& out;
    std::vector<LayoutColumn> columns;
    std::vector<Currency> totals;
    int rangeCount = 0;
    int page = 0;
    int lines = 0;
    // Date, source and department of the latest printed row, against which the next one is
    // compared to find a break.
    QDate lastDate;
    QString lastSource;
    qint32 lastDepartment = 0;
    QString headingDepartment;

    void loadLayout()
    {
        db::Database& d = TavrelGlobal::ledgerDb();
        db::Query q(d, QStringLiteral("SELECT * FROM Journals WHERE Layout = ? ORDER BY \"Column\""), {Vb::Trim(jr.layout)});
        bool any = false;
        while (q.next()) {
            any = true;
            const int c = int(q.integer(QStringLiteral("Column")));
            // A negative number cannot serve as a vector index, so such a row is ignored.
            if (c < 0) continue;
            // Grows the vector to reach the number: columns 1 and 3 give a size of 4, with 0 and 2
            // left undefined.
            if (size_t(c) >= columns.size()) columns.resize(size_t(c) + 1);
            LayoutColumn& col = columns[size_t(c)];
            col.defined = true;
            col.field = q.isNull(QStringLiteral("Field")) ? -1 : int(q.integer(QStringLiteral("Field")));
            col.range = q.boolean(QStringLiteral("Range"));
            col.type = int(q.integer(QStringLiteral("Type")));
            col.heading = q.text(QStringLiteral("Heading"));
            col.printFlag = q.boolean(QStringLiteral("PrintFlag"));
            col.size = std::max(0, int(q.integer(QStringLiteral("Size"))));
            if (col.range) {
                // Counts range columns even when they hold no account; marked() uses the count to
                // tell whether the layout works by ranges at all.
                ++rangeCount;
                const QString owner = AccountRanges::reportName(JournalLayouts::RangeOwner, jr.layout);
                // The account keys are fetched once here, so that testing a row is a set lookup
                // and not a query per row and column.
                for (const qint32 a : AccountRanges::sectionKeys(d, owner, c)) col.accounts.insert(a);
            }
        }
        // The run goes on after the message. Without columns no row is marked, so when
        // transactions exist the heading is printed with no lines under it.
        if (!any) MsgBox(QStringLiteral("Layout not found."), Msg::OKOnly, jr.ReportName);
        totals.assign(columns.size(), Currency());
    }

    std::vector<Row> query()
    {
        // The inner joins leave out a transaction whose account or department has no record.
        QString sql = QStringLiteral(
            "SELECT t.Date, a.Description AS AccountName, t.Amount, t.Description, t.CheckNumber, t.Source, "
            "d.Name AS DepartmentName, t.AccountNumber, t.DepartmentNumber FROM Transactions t "
            "INNER JOIN Accounts a ON a.Key = t.AccountNumber "
            "INNER JOIN Department d ON d.\"Department Number\" = t.DepartmentNumber "
            "WHERE t.CompanyNumber = ? AND TRIM(t.Journal) = ? AND t.Date >= ? AND t.Date < ?");
        // The end date is included by testing for less than the following day, which also keeps
        // rows with a time of day. The values must stay in the order of the question marks; the
        // department's is appended last, like its condition.
        QVariantList p{qint64(Vb::Val(jr.Company)), Vb::Trim(jr.JournalName), jr.StartDate, jr.EndDate.addDays(1)};
        const qint64 department = qint64(Vb::Val(jr.Department));
        // Department -1 stands for all departments. A consolidated report ignores the chosen
        // department.
        if (department > -1 && !jr.Consolidate) {
            sql += QStringLiteral(" AND t.DepartmentNumber = ?");
            p << department;
        }
        // run() finds its breaks by comparing neighbouring rows, so this order decides where blank
        // lines and new pages fall. The source search needs the rows of one source together within
        // a day.
        sql += jr.SourceSearch ? QStringLiteral(" ORDER BY t.Date, t.Source, t.DepartmentNumber, t.Amount DESC")
                               : QStringLiteral(" ORDER BY t.DepartmentNumber, t.Date, t.Amount DESC");
        std::vector<Row> rows;
        for (db::Query q(TavrelGlobal::ledgerDb(), sql, p); q.next();) {
            Row r;
            r.date = q.date(QStringLiteral("Date"));
            r.amount = q.currency(QStringLiteral("Amount"));
            r.values[JournalLayouts::AccountName] = q.text(QStringLiteral("AccountName"));
            r.values[JournalLayouts::Description] = q.text(QStringLiteral("Description"));
            r.values[JournalLayouts::CheckNumber] = q.text(QStringLiteral("CheckNumber"));
            r.values[JournalLayouts::Source] = q.text(QStringLiteral("Source"));
            r.values[JournalLayouts::DepartmentName] = q.text(QStringLiteral("DepartmentName"));
            r.account = qint32(q.integer(QStringLiteral("AccountNumber")));
            r.department = qint32(q.integer(QStringLiteral("DepartmentNumber")));
            rows.push_back(std::move(r));
        }
        return rows;
    }

    void heading()
    {
        ++page;
        // Restarts the count for the page. Together with the 6 added at the end it comes to 11, or
        // 12 with the department line.
        lines = 5;
        out.Send(Space(5) + jr.CompanyName);
        out.Send(Space(5) + jr.ReportName);
        if (!jr.Consolidate) {
            out.Send(Space(5) + headingDepartment);
            ++lines;
        }
        out.Send(Space(5) + Format(jr.StartDate, QStringLiteral("Short Date")) + QStringLiteral(" to ")
                 + Format(jr.EndDate, QStringLiteral("Short Date")) + Space(12) + QStringLiteral("page ")
                 + QString::number(page));
        out.Send(QString());
        QString titles = Space(5);
        int width = 0;
        for (const LayoutColumn& c : columns) {
            if (!c.defined) continue;
            const QString h = c.heading.left(c.size);
            // Amount titles are set to the right, above the right-aligned figures. Here the
            // separating space follows the column after a margin of 5, while line() puts it before
            // the column after a margin of 4. Both start the first column at 5 and, after a column
            // of size 8, the next one at 14.
            titles += c.field == JournalLayouts::Amount ? lpad(h, c.size) + QLatin1Char(' ') : rtpad(h, c.size + 1);
            width += c.size + 1;
        }
        out.Send(titles);
        out.Send(Space(5) + QString(width, QLatin1Char('=')));
        lines += 6;
    }

    // Sends a rule and the sums under the amount columns, then clears the sums for the next
    // department. The line count is not updated, because both callers go on to a new page or the
    // end of the document.
    void printTotals()
    {
        QString rule = Space(4), amounts = Space(4);
        for (size_t i = 0; i < columns.size(); ++i) {
            const LayoutColumn& c = columns[i];
            if (!c.defined) continue;
            const bool amount = c.field == JournalLayouts::Amount;
            rule += amount ? QLatin1Char(' ') + QString(c.size, QLatin1Char('=')) : Space(c.size + 1);
            amounts += QLatin1Char(' ') + (amount ? lpad(Format(totals[i], amountPicture(c.size)), c.size) : Space(c.size));
        }
        out.Send(rule);
        out.Send(amounts);
        totals.assign(columns.size(), Currency());
    }

    bool inRange(const LayoutColumn& c, qint32 account) const { return c.accounts.contains(account); }

    // Pass 1: whether the row prints at all, and whether a column's range holds its account.
    bool marked(const Row& r, bool& found) const
    {
        // The loop does not stop once the row is marked, because found must still be settled:
        // line() uses it to choose which columns to blank.
        bool mark = false;
        found = false;
        for (const LayoutColumn& c : columns) {
            if (!c.defined) continue;
            if (!found && c.range && inRange(c, r.account)) found = true;
            // A column without the print flag marks any row, whatever its account. line() then
            // fills that column for rows outside every range.
            if (!mark && !c.printFlag) mark = true;
            // In a layout with ranges, an amount column marks the row only if a range at or before
            // its own position holds the account, so column order matters. In a layout without
            // ranges the sign test alone decides.
            if (!mark && (found || rangeCount == 0) && c.field == JournalLayouts::Amount) {
                if (c.type == JournalLayouts::AnySign) mark = true;
                else if (c.type == JournalLayouts::Credit) mark = r.amount < Currency();
                else if (c.type == JournalLayouts::Debit) mark = !(r.amount < Currency());
            }
        }
        return mark;
    }

    // Pass 2: the line and what each amount column adds to its total.
    QString line(const Row& r, bool rowInRange, std::vector<Currency>& added) const
    {
        added.assign(columns.size(), Currency());
        QString text = Space(4);
        for (size_t i = 0; i < columns.size(); ++i) {
            const LayoutColumn& c = columns[i];
            if (!c.defined) continue;
            // A range column with an empty account set is treated as unrestricted here and applies
            // to every account.
            const bool ranged = c.range && !c.accounts.isEmpty();
            const bool applies = !ranged || inRange(c, r.account);
            // Blanks a column whose range lacks the account, and an unflagged column when some
            // range holds the account. A general column can so serve the accounts that have no
            // column of their own. The blanks keep the later columns in place.
            if (!applies || (rowInRange && !c.printFlag)) {
                text += Space(c.size + 1);
                continue;
            }
            text += QLatin1Char(' ');
            switch (c.field) {
            case JournalLayouts::Date:
                text += rtpad(Format(r.date, QStringLiteral("mm/dd/yy")), c.size);
                break;
            case JournalLayouts::Amount: {
                Currency shown;
                bool print = true;
                // Credits are shown without their sign: -125.50 prints as 125.50 in a credit
                // column and leaves a debit column blank. The amount shown is also what is added,
                // so the total agrees with the figures above it.
                if (c.type == JournalLayouts::Credit && r.amount < Currency()) shown = -r.amount;
                else if (c.type == JournalLayouts::Debit && !(r.amount < Currency())) shown = r.amount;
                else if (c.type == JournalLayouts::AnySign) shown = r.amount;
                else print = false;
                if (print) {
                    text += lpad(Format(shown, amountPicture(c.size)), c.size);
                    added[i] = shown;
                } else {
                    text += Space(c.size);
                }
                break;
            }
            default: {
                // The bounds check covers the -1 of a column without a field and any number past
                // the array; both print as blanks.
                const QString value = c.field >= 0 && c.field < 7 ? r.values[c.field] : QString();
                text += rtpad(value.left(c.size), c.size);
            }
            }
        }
        return text;
    }

    void run()
    {
        loadLayout();
        const std::vector<Row> rows = query();
        // Without transactions nothing is sent, not even a heading, and no document is ended.
        if (rows.empty()) return;
        bool first = true;
        std::vector<Currency> added;
        for (const Row& r : rows) {
            bool found = false;
            if (!marked(r, found)) continue;
            const QString text = line(r, found, added);
            // A row can be marked and still have every column blank. It is dropped before it can
            // cause a break or a blank line.
            if (Vb::Trim(text).isEmpty()) continue;
            if (first) {
                // The heading names the department of the first row that prints.
                lastDate = r.date;
                lastSource = r.values[JournalLayouts::Source];
                lastDepartment = r.department;
                headingDepartment = r.values[JournalLayouts::DepartmentName];
                heading();
                first = false;
            }
            if (!jr.Consolidate && r.department != lastDepartment) {
                // The totals go out before the page change, so that they stand below the
                // department they belong to.
                if (jr.PrintTotals) printTotals();
                out.NewPage();
                lastDepartment = r.department;
                lastDate = r.date;
                lastSource = r.values[JournalLayouts::Source];
                headingDepartment = r.values[JournalLayouts::DepartmentName];
                heading();
            }
            // Added after the department break, since printTotals clears the sums; added earlier,
            // the row would count for the department before it.
            for (size_t i = 0; i < added.size(); ++i) totals[i] += added[i];
            if (r.date != lastDate) {
                out.Send(QString());
                ++lines;
                // Taking over the source as well keeps a row that changes both date and source
                // from producing two blank lines.
                lastSource = r.values[JournalLayouts::Source];
                lastDate = r.date;
            }
            if (jr.SourceSearch && r.values[JournalLayouts::Source] != lastSource) {
                out.Send(QString());
                ++lines;
                lastSource = r.values[JournalLayouts::Source];
                lastDate = r.date;
            }
            // Tested after the blank lines are counted and before the row is sent. With a page
            // size of 60 the break comes once the count reaches 53, which leaves room for the row
            // and the two total lines.
            if (lines > out.PageSize() - 8) {
                out.NewPage();
                headingDepartment = r.values[JournalLayouts::DepartmentName];
                heading();
            }
            out.Send(text);
            ++lines;
        }
        if (first) {
            // Nothing passed the layout: the heading alone, under the first row's department.
            headingDepartment = rows.front().values[JournalLayouts::DepartmentName];
            heading();
        }
        // Closes the last department, or the whole report when consolidated, as no later row will
        // do it.
        if (jr.PrintTotals) printTotals();
        out.EndDoc();
    }
};

}  // namespace

void clsJournals::print_report(clsReport& report)
{
    const Proc proc("clsJournals_print_report");
    JournalsRun run{*this, report};
    // Handles an AppError here, so it is reported under the report's own title and does not reach
    // the caller. Other exception types pass through.
    try {
        run.run();
    } catch (const AppError& e) {
        // A failed run leaves no printer document open behind it.
        report.AbandonDoc();
        if (report.Target() == clsReport::PreviewTarget) report.EndDoc();
        LogError::ReportError(e, QString(), Msg::Critical, ReportName);
    }
}

void clsJournals::Journals(bool batch)
{
    const Proc proc("clsJournals_Journals");
    enter(batch, kEngineName, dialogSlot(), Chart::AsLoaded);
}

void clsJournals::onRelease()
{
    // When the run was stopped, the dialog is not brought back.
    if (stopped(false)) return;
    // Starts over with a new object. The lambda captures nothing, so it does not depend on the
    // object being released.
    postReopen([] { makeReportObject<clsJournals>()->Journals(false); });
}

// Pads the record to 13 elements so that the indexed writes are in range. The positions must match
// those in Unserialize.
void clsJournals::Serialize(QVariantList& record) const
{
    while (record.size() < 13) record.append(QVariant());
    record[0] = QStringLiteral("JR");
    record[1] = JournalName;
    record[2] = ReportName;
    record[3] = StartDate;
    record[4] = EndDate;
    record[5] = Company;
    record[6] = CompanyName;
    record[7] = Department;
    record[8] = DepartmentName;
    record[9] = PrintTotals;
    record[10] = Consolidate;
    record[11] = SourceSearch;
    record[12] = layout;
}

void clsJournals::Unserialize(const QVariantList& record)
{
    // Elements missing from a short record read as empty text, an invalid date or false. Element
    // 0, the type mark, is not checked here.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    JournalName = at(1).toString();
    ReportName = at(2).toString();
    StartDate = at(3).toDate();
    EndDate = at(4).toDate();
    Company = at(5).toString();
    CompanyName = at(6).toString();
    Department = at(7).toString();
    DepartmentName = at(8).toString();
    PrintTotals = at(9).toBool();
    Consolidate = at(10).toBool();
    SourceSearch = at(11).toBool();
    layout = at(12).toString();
}

// Takes the dates as given. A start later than the end makes the query find no rows, and nothing
// is printed.
void clsJournals::setDates(const QDate& batchStart, const QDate& batchEnd)
{
    StartDate = batchStart;
    EndDate = batchEnd;
}

void clsJournals::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsJournals::Dialog& clsJournals::dialog() { return dialogSlot(); }
