/*
 * Prints one account's balances by company and department, a column per year, with a totals line
 * at the end. create stores the choice and starts the preview; print_report then fetches the whole
 * grid and sends it line by line, counting lines itself to break pages.
 */
#include "ledger/BalanceByAccountList.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "ledger/BalanceWindows.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include <QLocale>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;

namespace {
const QString kReportName = QStringLiteral("Balances By Account");

// The C locale gives English month names whatever the user's settings.
QString monthName(int month) { return QLocale::c().monthName(month); }
}  // namespace

std::shared_ptr<BalanceByAccountList> BalanceByAccountList::create(qint32 account, const QString& accountText, int month)
{
    const Proc proc("BalanceByAcct_Print");
    auto list = makeReportObject<BalanceByAccountList>();
    list->m_account = account;
    list->m_accountText = accountText.trimmed();
    list->m_month = month;
    // Comes after the fields are set, because print_report reads them.
    list->printInNewPreview(kReportName, QStringLiteral("Courier New"));
    return list;
}

void BalanceByAccountList::print_report(clsReport& out)
{
    const Proc proc("BalanceByAcct_print_report");
    const BalanceWindows::AccountGrid g = BalanceWindows::byAccount(m_account, m_month);
    int page = 0;
    int lines = 0;
    // Starts each page. The line count restarts at 5, one for each Send here, so a line added to
    // the heading must be added to that number too.
    const auto heading = [&] {
        ++page;
        out.Send(QStringLiteral("BALANCES BY ACCOUNT") + Vb::Space(10) + Vb::Format(Clock::today(), QStringLiteral("mm/dd/yyyy"))
                 + QStringLiteral(" page ") + QString::number(page));
        out.Send(m_accountText + QStringLiteral(" - January to ") + monthName(m_month));
        out.Send(QString());
        // The columns take 31 + 5 + 31 = 67 characters, then 16 per year: three years make 115.
        QString columns = rtpad(QStringLiteral("Company"), 31) + QStringLiteral("Dept ") + rtpad(QStringLiteral("Name"), 31);
        for (const int year : g.years) columns += lpad(QString::number(year), AmountWidth);
        out.Send(columns);
        out.Send(QString(int(columns.size()), QLatin1Char('-')));
        lines = 5;
    };
    const auto amounts = [&](const QList<Currency>& values) {
        QString text;
        for (const Currency& c : values) text += MoneyText::padded(c, BalanceWindows::Money, AmountWidth);
        return text;
    };
    heading();
    for (const BalanceWindows::AccountRow& row : g.rows) {
        // Keeps two lines free at the foot, enough for the totals. With a page size of 60, rows
        // are printed while the count is 5 to 57, so 53 fit.
        if (lines >= out.PageSize() - 2) {
            out.NewPage();
            heading();
        }
        // Names are cut to 30 in a column of 31, so a blank always separates them from the next
        // column.
        out.Send(rtpad(row.company.left(30), 31) + rtpad(row.department, 5) + rtpad(row.name.left(30), 31)
                 + amounts(row.amounts));
        ++lines;
    }
    // Padding to 67 puts the totals under the year columns. An account without rows still gets a
    // heading and this line.
    out.Send(rtpad(QStringLiteral("TOTALS"), 67) + amounts(g.totals));
    out.EndDoc();
}
