/*
 * Prints the category tree with the accounts of each category, to a preview or on paper.
 * print_report builds a run state on the stack, and its run method goes through the top-level
 * categories, listing each one's accounts before descending into its sub-categories. The steps
 * share depth, which sets the indentation, and lines, which decides the page breaks on paper.
 */
#include "reports/clsAccountMaster.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "ledger/ChartOfAccounts.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"

using Vb::Format;
using Vb::Space;

namespace {
const QString kReportName = QStringLiteral("AccountMaster");
}

// The state of one print_report call.
struct AccountMasterRun {
    clsReport& out;
    // Needs out declared above it, because members are initialised in declaration order. The
    // target is read once, so it must be set before the run is built.
    bool paper = out.Target() == clsReport::PrinterTarget;
    int page = 1;
    int depth = 1;
    int lines = 0;

    // Paper indents 6 blanks a level from 12; the preview 4 from 8.
    int indent() const { return paper ? depth * 6 + 6 : depth * 4 + 4; }

    void heading()
    {
        if (!paper) return;
        out.FontSize(14);
        out.FontBold(true);
        out.Send(QString());
        out.Send(Space(5) + QStringLiteral("Account Master List"));
        out.FontSize(12);
        out.FontBold(false);
        out.Send(Space(6) + Format(Clock::today(), QStringLiteral("Short Date")) + QStringLiteral("     page ")
                 + QString::number(page));
        out.Send(QString());
        out.Send(QString());
        // Set rather than added to, because a heading starts a new page.
        lines = 10;
        ++page;
    }

    // margin is the room that must be left on the page: with a PageSize of 60 and a margin of 16,
    // the break comes once lines reaches 45. Titles ask for more room than accounts do, so a title
    // is followed by at least its first account before the next break.
    void breakAbove(int margin)
    {
        if (paper && lines > out.PageSize() - margin) {
            out.NewPage();
            heading();
        }
    }

    void accounts(const QString& category)
    {
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT Description, MajorCategory, MinorCategory, \"Account Number\" FROM Accounts "
                                   "WHERE MinorCategory = ? ORDER BY \"Account Number\""),
                    {category});
        // The closing blank line is sent only after a list that had rows, so an empty category
        // adds no gap.
        bool any = false;
        while (q.next()) {
            any = true;
            breakAbove(16);
            out.Send(Space(indent()) + Vb::Trim(q.text(QStringLiteral("Description"))) + QStringLiteral(" (")
                     + q.text(QStringLiteral("MajorCategory")) + q.text(QStringLiteral("MinorCategory"))
                     + q.text(QStringLiteral("Account Number")) + QLatin1Char(')'));
            ++lines;
        }
        if (any) {
            out.Send(QString());
            ++lines;
        }
    }

    // Recursion ends at a category that no row names in SubOf, so the SubOf links must not form a
    // cycle.
    void subCategories(const QString& parent)
    {
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT Key, CategoryDescription FROM Category WHERE SubOf = ? ORDER BY ") + ChartOfAccounts::CategoryOrder,
                    {parent});
        while (q.next()) {
            const QString key = q.text(QStringLiteral("Key"));
            const QString description = q.text(QStringLiteral("CategoryDescription"));
            if (paper) {
                breakAbove(20);
                out.FontUnderline(true);
                out.Send(Space(indent()) + description);
                out.Send(QString());
                out.FontUnderline(false);
                lines += 2;
            } else {
                out.Send(Space(indent()) + description);
                out.Send(Space(indent()) + QString(32, QLatin1Char('-')));
            }
            accounts(key);
            // Raised only after the accounts are listed, so they line up with their category's
            // title. On paper depth 1 indents 12 and depth 2 indents 18. It is lowered again so
            // the next sibling starts at the same level.
            ++depth;
            subCategories(key);
            --depth;
        }
    }

    void run()
    {
        out.FontName(QStringLiteral("Courier New"));
        heading();
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT Key, CategoryDescription FROM Category WHERE SubOf = '0_' ORDER BY ") + ChartOfAccounts::CategoryOrder);
        while (q.next()) {
            depth = 1;
            const QString key = q.text(QStringLiteral("Key"));
            const QString description = q.text(QStringLiteral("CategoryDescription"));
            if (paper) {
                // The break must come before bold is switched on, since heading() turns bold off
                // when it ends and the title would then print plain.
                breakAbove(22);
                out.FontBold(true);
                out.Send(Space(5) + description);
                out.Send(QString());
                out.FontBold(false);
                lines += 2;
            } else {
                out.Send(description);
            }
            accounts(key);
            subCategories(key);
        }
        out.EndDoc();
    }
};

std::shared_ptr<clsAccountMaster> clsAccountMaster::create()
{
    const Proc proc("clsAccountMaster_Initialize");
    auto list = makeReportObject<clsAccountMaster>();
    list->printInNewPreview(kReportName);
    return list;
}

void clsAccountMaster::print_report(clsReport& report)
{
    const Proc proc("clsAccountMaster_print_report");
    AccountMasterRun run{report};
    run.run();
}
