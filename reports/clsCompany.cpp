/*
 * Prints the companies that have departments, with name and address lines on the left and
 * departments in a column on the right. run reads one joined row per department, sorted so that a
 * company's rows come together, and gathers them in a Block. A block is printed when the next
 * company's first row arrives, and the last one after the loop. Lines have a fixed width and are
 * filled by column, so the two sides grow independently.
 */
#include "reports/clsCompany.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include <vector>

using DorvGlobal::lpad;
using DorvGlobal::noNulls;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

const QString kReportName = QStringLiteral("Company");
constexpr int kWidth = 132;
// Leaves 36 characters up to the line's end: 6 for the bracketed number, a blank, and 29 for the
// name.
constexpr int kDepartmentColumn = 97;

// Writes text into the line from the 1-based column on, cut at the line's end.
void put(QString& line, int column, const QString& text)
{
    // At column 130, from is 129 and at most 3 characters fit. A column past the end makes n zero
    // or less and writes nothing. Text replaces as many characters as it has, so the line keeps
    // its width.
    const int from = column - 1;
    const int n = std::min<int>(int(text.size()), kWidth - from);
    if (n > 0) line.replace(from, n, text.left(n));
}

QString blankLine() { return QString(kWidth, QLatin1Char(' ')); }

// One company's lines: its own three and one per department, as many as it has.
struct Block {
    std::vector<QString> lines;
    // Also the index of the line that takes the next department.
    int departments = 0;

    QString& line(size_t i)
    {
        while (lines.size() <= i) lines.push_back(blankLine());
        return lines[i];
    }
};

}  // namespace

namespace {

struct CompanyListRun {
    clsReport& out;
    int page = 1;
    int lines = 0;

    void heading()
    {
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("Company List"));
        out.Send(Space(5) + Format(Clock::today(), QStringLiteral("Short Date")) + QStringLiteral("     page ")
                 + QString::number(page));
        out.Send(QString());
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("Company Name / Address                         Telephone/Fax/Email     "
                                           "FederalID/StateID    Departments"));
        // The rule ends where the page's lines end, with the "=" rules under each company.
        out.Send(Space(5) + QString(kWidth - 5, QLatin1Char('-')));
        lines = 12;
        ++page;
    }

    void print(const Block& block)
    {
        for (const QString& l : block.lines) {
            if (noNulls(l).isEmpty()) continue;
            out.Send(l);
            ++lines;
        }
        out.Send(QString(kWidth, QLatin1Char('=')));
        ++lines;
    }

    static Block startBlock(const db::Query& row)
    {
        Block b;
        QString& name = b.line(0);
        put(name, 6, noNulls(row.value(QStringLiteral("CompanyName"))));
        if (!row.isNull(QStringLiteral("Telephone"))) put(name, 57, row.text(QStringLiteral("Telephone")));
        if (!row.isNull(QStringLiteral("FederalID"))) put(name, 78, row.text(QStringLiteral("FederalID")));
        // The widths put these fields under the ones above: 5 + 50 + 1 places the fax at column 57
        // below the telephone, and another 20 + 1 places the state ID at 78 below the federal ID.
        // It ends at column 88, clear of the departments.
        put(b.line(1), 1,
            Space(5) + rtpad(row.text(QStringLiteral("StreetAddress")), 50) + QLatin1Char(' ')
                + rtpad(row.text(QStringLiteral("Fax")), 20) + QLatin1Char(' ') + rtpad(row.text(QStringLiteral("StateID")), 11));
        const QString city = row.text(QStringLiteral("City"));
        const QString state = row.text(QStringLiteral("State"));
        const QString zip = row.text(QStringLiteral("Zip"));
        const QString email = row.text(QStringLiteral("Email"));
        // Without this test a company with no city, state, zip or email would get a line holding a
        // lone comma.
        if (!Vb::Trim(city + state + zip + email).isEmpty())
            put(b.line(2), 1,
                Space(5) + Vb::Trim(city) + QStringLiteral(", ") + Vb::Trim(state) + QLatin1Char(' ') + zip
                    + QLatin1Char(' ') + email);
        return b;
    }

    void run()
    {
        // Only the fields the list prints; the department's own Name and City are renamed so
        // they do not hide the company's.
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT c.CompanyNumber, c.Name AS CompanyName, c.StreetAddress, c.City, c.State, "
                                   "c.Zip, c.Telephone, c.Fax, c.Email, c.FederalID, c.StateID, "
                                   "d.\"Department Number\" AS DepartmentNumber, d.Name AS DepartmentName "
                                   "FROM Company c INNER JOIN Department d ON c.CompanyNumber = d.\"Company Number\" "
                                   "ORDER BY c.Name, c.CompanyNumber, d.\"Department Number\""));
        bool first = true;
        qint64 current = 0;
        Block block;
        while (q.next()) {
            if (first) heading();
            const qint64 company = q.integer(QStringLiteral("CompanyNumber"));
            // first is tested as well because current starts at 0, which a company number could
            // equal.
            if (first || company != current) {
                if (lines > out.PageSize() - 12) {
                    out.NewPage();
                    heading();
                }
                if (!first) print(block);
                block = startBlock(q);
                current = company;
                first = false;
            }
            put(block.line(size_t(block.departments++)), kDepartmentColumn,
                lpad(Format(q.integer(QStringLiteral("DepartmentNumber")), QStringLiteral("(####)")), 6)
                    + QLatin1Char(' ') + q.text(QStringLiteral("DepartmentName")));
        }
        // The last company has no following row to trigger its printing. With no rows at all,
        // first is still true, so neither heading nor block is sent and the document is just
        // closed.
        if (!first) print(block);
        out.EndDoc();
    }
};

}  // namespace

std::shared_ptr<clsCompany> clsCompany::create()
{
    const Proc proc("clsCompany_Initialize");
    auto list = makeReportObject<clsCompany>();
    list->printInNewPreview(kReportName, QStringLiteral("Courier New"));
    return list;
}

void clsCompany::print_report(clsReport& report)
{
    const Proc proc("clsCompany_print_report");
    CompanyListRun run{report};
    run.run();
}
