/*
 * Turns a snapshot of the reconciliation window into a paged report and works out both adjusted
 * balances from the rows as it prints them. CheckRecon makes sure there is something to print,
 * prepares a preview run and calls print_report, which takes a snapshot of its own and sends the
 * sections in order. Page breaks rest on m_lines, a count kept by hand beside the Send calls,
 * which newPageIfFull compares with the page size before a row goes out. When the preview lets the
 * report go, onRelease queues the window's callback.
 */
#include "checks/clsCheckRecon.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "platform/VbRuntime.h"
#include <QCoreApplication>
#include <QMetaObject>

using namespace BankRec;
using DorvGlobal::lpad;

namespace {
QString amount(Currency a) { return MoneyText::padded(a, MoneyText::Digits8, 11); }
QString shortDate(const QDate& d) { return Vb::Format(d, QStringLiteral("mm/dd/yy")); }
QString tab(int column) { return QStringLiteral("tab(%1)").arg(column); }
// Sent from tab 6, the dashes mark the columns of the rows: 8 cover columns 6 to 13, 7 cover 15 to
// 21, 26 cover 23 to 48 and 11 cover 50 to 60, where the amounts of width 11 start at tab 50.
const QString kRule = QStringLiteral("-------- ------- -------------------------- -----------");
}  // namespace

void clsCheckRecon::CheckRecon(bool)
{
    const Proc proc("clsCheckRecon_CheckRecon");
    // Calling an empty std::function would throw, so window is tested first. Leaving at this point
    // creates no run at all.
    const std::optional<Window> w = window ? window() : std::nullopt;
    if (!w || w->rows.empty()) return;
    clsReport& r = newRun();
    r.setTarget(clsReport::PreviewTarget);
    r.setReportName(ReportName);
    r.setRptObject(std::static_pointer_cast<clsCheckRecon>(shared_from_this()));
    r.FontName(QStringLiteral("Courier New"));
    r.FontSize(12);
    print_report(r);
}

void clsCheckRecon::heading(clsReport& r)
{
    r.FontBold(true);
    r.Send(tab(28), QStringLiteral("CHECK RECONCILIATION REPORT                 page ") + QString::number(m_page));
    r.FontBold(false);
    r.Send(QString());
    r.Send(tab(6), QStringLiteral("Company:"), tab(22), CompanyName);
    r.Send(tab(6), QStringLiteral("Department:"), tab(22), DepartmentName);
    r.Send(tab(6), QStringLiteral("Statement Date:"), tab(22), Vb::Format(StatementDate, QStringLiteral("Short Date")));
    r.Send(QString());
    r.Send(QString());
    // Set, not added to, because a heading starts a page. Seven Send calls come before this and
    // two more follow on the cleared pages; 12 serves for both.
    m_lines = 12;
    // Raised after printing, so between headings m_page holds the number of the next page.
    ++m_page;
    if (m_clearedPages) {
        r.Send(tab(8), QStringLiteral("Date"), tab(18), QStringLiteral("Chk#"), tab(23), QStringLiteral("Payee/Description"),
               tab(55), QStringLiteral("Amount"), tab(65), QStringLiteral("Bank Stmt"));
        r.Send(tab(6), kRule + QStringLiteral(" ------------"));
    }
}

// Must run before a row is sent, so that the heading lands above that row. With a page size of 66
// the limit is 54: a row still prints at a count of 54, but at 55 it moves to a new page, where
// the count is back at 12.
void clsCheckRecon::newPageIfFull(clsReport& r)
{
    if (m_lines > r.PageSize() - 12) {
        r.NewPage();
        heading(r);
    }
}

void clsCheckRecon::print_report(clsReport& r)
{
    const Proc proc("clsCheckRecon_print_report");
    // The run has already begun here, so it is closed with EndDoc even when there is no window.
    // One snapshot serves the whole method, which keeps the sections and the balances on the same
    // rows.
    const std::optional<Window> w = window ? window() : std::nullopt;
    if (!w) {
        r.EndDoc();
        return;
    }
    // Both are reset before the first heading reads them, so the same object can print again from
    // page 1.
    m_page = 1;
    m_clearedPages = false;
    heading(r);

    const auto section = [&](const QString& title, const QString& typeHead) {
        r.FontBold(true);
        r.Send(tab(9), title);
        r.FontBold(false);
        r.Send(QString());
        r.Send(tab(6), QStringLiteral("  Date"), tab(18), typeHead, tab(23), QStringLiteral("Description"), tab(55),
               QStringLiteral("Amount"));
        r.Send(tab(6), kRule);
        m_lines += 4;
    };
    const auto total = [&](Currency sum, int column) {
        r.Send(tab(column), QStringLiteral("Total=>"), tab(50), amount(sum));
        r.Send(QString());
        m_lines += 2;
    };
    // The two bank-error sections, printed only when such rows exist.
    const auto bankErrors = [&](const QString& type, const QString& title) {
        Currency sum;
        bool any = false;
        for (const RecRow& row : w->rows) {
            if (row.type != type) continue;
            // The title waits for the first matching row: a type without rows prints nothing and
            // returns zero, which the balance block still shows.
            if (!any) section(title, QStringLiteral("Type"));
            any = true;
            newPageIfFull(r);
            r.Send(tab(6), shortDate(row.date), tab(15), row.description, tab(50), amount(row.statement));
            ++m_lines;
            sum += row.statement;
        }
        if (any) total(sum, 42);
        return sum;
    };

    const Currency inFavor = bankErrors(BankErrorInFavor, QStringLiteral("Bank Errors In Your Favor"));
    // Net of the cleared adjustments: a deposit of 10.00 and a debit of 4.00 give 6.00. Rows of
    // other types do not count here.
    Currency other;
    for (const RecRow& row : w->rows) {
        if (!row.cleared || !row.adjustment) continue;
        if (row.type == Deposit) other += row.statement;
        else if (row.type == Debit) other -= row.statement;
    }
    const Currency against = bankErrors(BankErrorAgainst, QStringLiteral("Bank Errors In Bank's Favor"));

    // Unlike the bank errors, the outstanding sections print their title and total even without
    // rows.
    section(QStringLiteral("Outstanding Deposits & Credits"), QStringLiteral("Type"));
    Currency deposits;
    for (const RecRow& row : w->rows) {
        if (row.cleared || row.type != Deposit) continue;
        newPageIfFull(r);
        r.Send(tab(6), shortDate(row.date), tab(15), row.description, tab(50), amount(row.statement));
        ++m_lines;
        deposits += row.statement;
    }
    total(deposits, 42);

    r.Send(QString());
    ++m_lines;
    section(QStringLiteral("Outstanding Checks & Debits"), QStringLiteral("Chk#"));
    Currency checks;
    for (const RecRow& row : w->rows) {
        // Bank errors have sections of their own and correct the book side; taking them here too
        // would also change the statement side.
        if (row.cleared || row.type == Deposit || row.isBankError()) continue;
        newPageIfFull(r);
        r.Send(tab(6), shortDate(row.date), tab(15), row.type, tab(21), row.description, tab(50), amount(row.statement));
        ++m_lines;
        // A debit may be stored as a negative amount. One of -25.00 prints as it stands but adds
        // 25.00 to the total, which is later subtracted.
        checks += row.type == Debit && row.statement < Currency() ? -row.statement : row.statement;
    }
    r.Send(tab(43), QStringLiteral("Total=>"), tab(50), amount(checks));
    r.Send(QString());
    r.Send(QString());
    m_lines += 3;

    const auto line = [&](const char* label, const QString& value, int column = 30) {
        r.Send(tab(column), QString::fromUtf8(label), tab(63), value);
        ++m_lines;
    };
    r.FontBold(true);
    line("  Statement Balance=>", amount(w->statementBalance));
    line("+ Total Outstanding Deposits=>", amount(deposits));
    line("- Total Outstanding Checks=>", amount(checks));
    line("", QStringLiteral("-----------"));
    // A statement of 1000.00 with 200.00 in deposits and 150.00 in checks outstanding gives
    // 1050.00. The adjusted book balance below is worked out separately, and the two are printed
    // without being compared.
    line("= Adjusted Statement Balance=>", amount(w->statementBalance + deposits - checks));
    line("", QStringLiteral("==========="));
    line("  Book Balance=>", amount(w->bookBalance));
    line("+ Bank Errors In Your Favor=>", amount(inFavor));
    line("- Bank Errors In Bank's Favor=>", amount(against));
    line("+ Other Adjustments =>", amount(other));
    line("", QStringLiteral("==========="));
    line("Adjusted Book Balance=>", amount(w->bookBalance + inFavor - against + other), 38);
    r.FontBold(false);

    r.NewPage();
    // Must be set before the heading, which reads it to add the column titles on this and the
    // following pages.
    m_clearedPages = true;
    heading(r);
    r.Send(QString());
    ++m_lines;
    const auto cleared = [&](const QString& title, bool deposit) {
        r.FontBold(true);
        r.Send(tab(9), title);
        r.FontBold(false);
        ++m_lines;
        Currency sum;
        for (const RecRow& row : w->rows) {
            // With deposit false this takes cleared rows of every type but Deposit, so each
            // cleared row falls in exactly one of the two lists.
            if (!row.cleared || (row.type == Deposit) != deposit) continue;
            newPageIfFull(r);
            if (deposit)
                r.Send(tab(6), shortDate(row.date), tab(15), lpad(row.type, 6), tab(21), row.description, tab(50),
                       amount(row.book), tab(63), amount(row.statement));
            else
                r.Send(tab(6), shortDate(row.date), tab(16), lpad(row.type, 6), tab(23), row.description, tab(50),
                       amount(row.book), tab(63), amount(row.statement));
            ++m_lines;
            // The book amount is printed beside it, but only the statement amount goes into the
            // total.
            sum += row.statement;
        }
        r.Send(QString());
        r.Send(tab(50), QStringLiteral("Total=>"), tab(63), amount(sum));
        m_lines += 2;
    };
    cleared(QStringLiteral("Cleared Checks & Debits"), false);
    r.Send(QString());
    ++m_lines;
    cleared(QStringLiteral("Cleared Credits & Deposits"), true);
    r.EndDoc();
}

void clsCheckRecon::onRelease()
{
    // Control goes back to the window from the event loop, after the preview is gone: posting
    // from inside a release would run the ledger's transaction while windows are torn down.
    if (!whenClosed) return;
    // The queued call keeps its own copy of whenClosed, so it does not depend on this report still
    // existing when it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), whenClosed, Qt::QueuedConnection);
}
