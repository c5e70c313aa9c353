/*
 * Prints a balance sheet from the account balances between two dates. print_report hands the
 * options to a run object, which first sums top categories 4 and 5 into net income and then prints
 * categories 1, 2 and 3 as sections, adding net income to the chosen account in the last. On
 * release a new object goes back to the dialog unless the loop was stopped. The dialog is one
 * static slot shared by the instances, so it has to be set before an interactive call.
 */
#include "reports/clsBalanceSheet.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/LedgerStructure.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/VbRuntime.h"
#include "reports/ReportRun.h"

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

// The static is built on first use, so setDialog works even when called while other files' statics
// are still being initialised.
clsBalanceSheet::Dialog& dialogSlot()
{
    static clsBalanceSheet::Dialog dialog;
    return dialog;
}

const QString kReportName = QStringLiteral("BalanceSheet");
const QString& kAmount = MoneyText::Grouped9;
const QString kRule = QStringLiteral("==============");

QString amount(Currency value) { return MoneyText::padded(value, kAmount, 14); }

struct BalanceSheetRun {
    clsBalanceSheet& bs;
    clsReport& out;
    QDate first, last;
    int page = 0;
    int lines = 0;
    bool headed = false;

    Currency balance(const QString& key) const
    {
        // A consolidated sheet passes department 0, whatever Department holds.
        return TavrelGlobal::AcctBal(bs.Company, qint32(Vb::Val(key)), first, last, bs.Consolidated ? 0 : bs.Department);
    }

    void heading()
    {
        // The preview shows one heading; paper one per page.
        if (out.Target() != clsReport::PrinterTarget && headed) return;
        headed = true;
        ++page;
        out.Send(Space(30) + QStringLiteral("BALANCE SHEET         page ") + QString::number(page));
        out.Send(Space(30) + bs.CompanyName);
        out.Send(Space(30) + QStringLiteral("For Month of ")
                 + Format(Vb::DateSerial(first.year(), bs.rptMonth, 1), QStringLiteral("mmmm, yyyy")));
        out.Send(QString());
        out.Send(QString());
        out.Send(QString());
        lines = 11;
    }

    void breakAbove(int margin)
    {
        if (lines > out.PageSize() - margin) {
            out.NewPage();
            heading();
        }
    }

    // Both sums keep the sign of the balances; the sign is turned only when an amount is printed.
    // total runs through the whole section, while subtotal restarts at each sub-category.
    struct Section {
        Currency total;
        Currency subtotal;
        QString title;
        bool titlePrinted = false;
    };

    // A zero subtotal prints nothing, whether no account was listed or the amounts cancel out,
    // such as 100 and -100.
    void subtotalBlock(Section& s, int sign, int emptyLines)
    {
        if (s.subtotal.isZero()) return;
        out.Send(Space(36) + kRule);
        out.Send(Space(36) + amount(s.subtotal * sign));
        for (int i = 0; i < emptyLines; ++i) out.Send(QString());
        lines += 2 + emptyLines;
        s.subtotal = Currency();
    }

    // One section: its title, then every sub-category and account of its top category.
    Section section(int top, const QString& titleLine, int sign, Currency netIncome)
    {
        out.Send(titleLine);
        out.Send(QString());
        Section s;
        ReportRun::walkTop(top, [&](const TavrelGlobal::LedgerNode& node) {
            if (node.Kind == QLatin1String("S")) {
                // An "S" node opens a sub-category, so what has been summed belongs to the one
                // before and is closed first. The last sub-category has no "S" node after it,
                // which is why run() calls subtotalBlock again after each section.
                subtotalBlock(s, sign, 2);
                // A new title is owed whatever the last subtotal was.
                s.titlePrinted = false;
                s.subtotal = Currency();
                s.title = rtpad(node.Description, 50).left(50);
                return;
            }
            if (node.Kind != QLatin1String("A")) return;
            Currency value = balance(node.Key);
            QString label = node.Description.left(30);
            // Net income is added before the zero test, so an account without a balance of its own
            // still prints when there is a result. A balance of -200 and a net income of -300 give
            // -500, printed as 500 with sign -1. With PLAccount at -1, net income is added to no
            // account.
            if (top == 3 && bs.PLAccount >= 0 && qint64(Vb::Val(node.Key)) == bs.PLAccount) {
                value += netIncome;
                label = bs.PLAccountName.left(30);
            }
            if (value.isZero()) return;
            // The break is decided before the title is sent, so a title stays on the page with its
            // first account.
            breakAbove(12);
            // The title waits for the first account with a balance; a sub-category whose accounts
            // are all zero leaves no trace.
            if (!s.titlePrinted) {
                out.Send(Space(9) + s.title);
                out.Send(QString());
                lines += 2;
                s.titlePrinted = true;
            }
            out.Send(Space(5) + rtpad(label, 31) + amount(value * sign));
            ++lines;
            s.total += value;
            s.subtotal += value;
        });
        return s;
    }

    void run()
    {
        first = bs.firstDay();
        last = bs.lastDay();
        Currency income, expense;
        ReportRun::walkTop(4, [&](const TavrelGlobal::LedgerNode& n) {
            if (n.Kind == QLatin1String("A")) income += balance(n.Key);
        });
        ReportRun::walkTop(5, [&](const TavrelGlobal::LedgerNode& n) {
            if (n.Kind == QLatin1String("A")) expense += balance(n.Key);
        });
        // A sum, not a difference, because the two carry opposite signs: income of -1000 and
        // expense of 700 give -300, a profit in the sign that equity balances have.
        const Currency netIncome = income + expense;
        page = 0;
        heading();

        Section assets = section(1, Space(35) + QStringLiteral("ASSETS"), 1, netIncome);
        subtotalBlock(assets, 1, 1);
        // Amounts stand in three columns: accounts and subtotals at 36, section totals at 51, and
        // at 65 the two figures to be compared, assets here and liabilities plus equity at the
        // end.
        out.Send(Space(51) + kRule);
        out.Send(Space(51) + amount(assets.total));
        out.Send(QString());
        out.Send(Space(65) + kRule);
        out.Send(Space(65) + amount(assets.total));
        out.Send(QString());
        out.Send(QString());
        lines += 7;
        breakAbove(20);

        Section liabilities = section(2, Space(40) + QStringLiteral("LIABILITIES"), -1, netIncome);
        subtotalBlock(liabilities, -1, 1);
        out.Send(Space(51) + kRule);
        out.Send(Space(51) + amount(-liabilities.total));
        out.Send(QString());
        out.Send(QString());
        lines += 4;
        breakAbove(20);

        Section equity = section(3, Space(35) + QStringLiteral("EQUITY"), -1, netIncome);
        subtotalBlock(equity, -1, 1);
        breakAbove(13);
        out.Send(Space(51) + kRule);
        out.Send(Space(51) + amount(-equity.total));
        out.Send(QString());
        out.Send(Space(65) + kRule);
        // Liabilities of -400 and equity of -600 print as 1000, to stand against assets of 1000.
        out.Send(Space(65) + amount(-(liabilities.total + equity.total)));
        out.EndDoc();
    }
};

}  // namespace

QDate clsBalanceSheet::firstDay() const
{
    // In 2024, rptYear -1 gives 1 January 2024 and 0 gives 1 January 2023; any nonzero value means
    // the current year.
    return QDate(Clock::today().year() - (rptYear != 0 ? 0 : 1), 1, 1);
}

QDate clsBalanceSheet::lastDay() const
{
    // Takes its year from firstDay, so both ends of the period stay in the same year: month 2 of
    // 2024 ends on 29 February.
    return DorvGlobal::LastOfThisMonth(Vb::DateSerial(firstDay().year(), rptMonth, 1));
}

void clsBalanceSheet::print_report(clsReport& report)
{
    const Proc proc("clsBalanceSheet_print_report");
    BalanceSheetRun run{*this, report};
    run.run();
}

void clsBalanceSheet::BalanceSheet(bool batch)
{
    const Proc proc("clsBalanceSheet_BalanceSheet");
    enter(batch, kReportName, dialogSlot(), Chart::ReadBeforePrinting);
}

void clsBalanceSheet::onRelease()
{
    if (stopped(true)) return;
    // A new object is made, so its options start from their initial values.
    postReopen([] { makeReportObject<clsBalanceSheet>()->BalanceSheet(false); });
}

// Positions must match those in Unserialize. A shorter record is grown to nine elements; elements
// past the ninth in a longer one are left alone.
void clsBalanceSheet::Serialize(QVariantList& record) const
{
    while (record.size() < 9) record.append(QVariant());
    record[0] = QStringLiteral("BS");
    record[1] = Company;
    record[2] = Consolidated;
    record[3] = Department;
    record[4] = PLAccount;
    record[5] = rptMonth;
    record[6] = rptYear;
    record[7] = CompanyName;
    record[8] = PLAccountName;
}

void clsBalanceSheet::Unserialize(const QVariantList& record)
{
    // A missing element reads as an empty QVariant, which converts to 0, false or an empty string,
    // so a short record loads, but it overwrites the fields' initial values.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    Company = at(1).toInt();
    Consolidated = at(2).toBool();
    Department = at(3).toInt();
    PLAccount = at(4).toInt();
    rptMonth = qint16(at(5).toInt());
    rptYear = qint16(at(6).toInt());
    CompanyName = at(7).toString();
    PLAccountName = at(8).toString();
}

void clsBalanceSheet::setDates(qint16 batchMonth) { rptMonth = batchMonth; }

void clsBalanceSheet::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsBalanceSheet::Dialog& clsBalanceSheet::dialog() { return dialogSlot(); }
