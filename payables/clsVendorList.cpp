/*
 * Prints the vendor table, sorted by name, as blocks of text in a preview. create makes the object
 * and starts the run; print_report walks the rows and calls heading for each page. The two share
 * m_page and m_lines, which decide the page number and when the next page starts.
 */
#include "payables/clsVendorList.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"

using DorvGlobal::noNulls;
using DorvGlobal::rtpad;
using Vb::Space;

namespace {
const QString kRule = QString(99, QLatin1Char('-'));
}

std::shared_ptr<clsVendorList> clsVendorList::create()
{
    const Proc proc("clsVendorList_Initialize");
    auto list = makeReportObject<clsVendorList>();
    list->printInNewPreview(ReportName);
    return list;
}

// Prints the current page number and then raises it, so m_page has to be 1 before the first call.
// The line count starts again at 12 on each page.
void clsVendorList::heading(clsReport& r)
{
    r.Send(QString());
    r.Send(Space(5) + QStringLiteral("Vendor List"));
    r.Send(Space(5) + Vb::Format(Clock::today(), QStringLiteral("Short Date")) + QStringLiteral("     page ") +
           QString::number(m_page));
    r.Send(QString());
    r.Send(QString());
    r.Send(Space(5) + QStringLiteral("Vendor Name / Address                         Telephone/Fax/Email     "
                                     "FederalID/StateID       Type"));
    r.Send(Space(5) + kRule);
    m_lines = 12;
    ++m_page;
}

void clsVendorList::print_report(clsReport& r)
{
    const Proc proc("clsVendorList_print_report");
    r.FontName(QStringLiteral("Courier New"));
    // Set for each run, because the preview keeps the object and a second run would otherwise go
    // on counting.
    m_page = 1;
    heading(r);
    db::Query q(TavrelGlobal::ledgerDb(), QStringLiteral("SELECT * FROM Vendors ORDER BY VendorName"));
    while (q.next()) {
        auto field = [&q](const char* name) { return noNulls(q.value(QString::fromLatin1(name))); };
        if (m_lines > r.PageSize() - 15) {
            r.NewPage();
            heading(r);
        }
        QString type;
        if (q.boolean(QStringLiteral("Payroll"))) type += QLatin1Char('P');
        if (q.boolean(QStringLiteral("Corporation"))) type += QLatin1Char('C');
        r.Send(QStringLiteral("tab(6)"), field("VendorName"), QStringLiteral("tab(57)"), field("Telephone"),
               QStringLiteral("tab(78)"), field("FederalID"), QStringLiteral("tab(102)"), type);
        if (!field("Name2").isEmpty()) {
            r.Send(QStringLiteral("tab(6)"), rtpad(field("Name2"), 50));
            ++m_lines;
        }
        // The padding takes the place of tabs: from column 6, 50 + 1 characters put the fax in
        // column 57 under the telephone, and 20 + 1 more put the state id in column 78 under the
        // federal id.
        r.Send(QStringLiteral("tab(6)"), rtpad(field("Street"), 50) + QLatin1Char(' ') + rtpad(field("Fax"), 20) +
                                             QLatin1Char(' ') + rtpad(field("StateID"), 11));
        r.Send(QStringLiteral("tab(6)"), field("City") + QStringLiteral(", ") + field("State") + QLatin1Char(' ') +
                                             field("Zip") + QLatin1Char(' ') + field("Email"));
        r.Send(QStringLiteral("tab(6)"), kRule);
        m_lines += 5;
    }
    r.EndDoc();
}
