/*
 * Writes the invoices without a check number as fixed-width text lines, with headings and totals
 * wherever the company, department, vendor or check group changes. InvoiceSelection looks for a
 * first row, opens a preview run and hands it to print_report, which reads the sorted rows and
 * calls the heading and totals methods. m_company, m_department, m_vendor and m_group hold the
 * group being printed, m_lines the position on the page and m_totals the sums still open.
 * print_report counts on company, department and vendor being zero when it starts, so
 * report_totals zeroes them for the next run.
 */
#include "payables/clsInvoiceSelection.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/clsReport.h"
#include "payables/InvoicePayment.h"
#include "payables/Memos.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include <optional>

using DorvGlobal::lpad;
using DorvGlobal::noNulls;
using DorvGlobal::rtpad;
using Vb::Space;

namespace {

const QString& F = MoneyText::Dollars9;
// The rules line up with the amounts: an invoice line has 13 + 18 + 9 + 9 = 49 characters before
// its first amount, a totals row 11 + 38 = 49, and each amount takes 16. A rule starts after 50
// blanks and is 15 long, which leaves the first position of each column clear.
const QString kUnderline = Space(50) + QStringLiteral("_______________ _______________ _______________ _______________");
const QString kDoubleRule = Space(50) + QStringLiteral("=============== =============== =============== ===============");

QString money(Currency c, int width) { return MoneyText::padded(c, F, width); }

// A date in its 9-character column; an empty date leaves the column blank.
QString dateColumn(const QDate& d) { return rtpad(d.isValid() ? Vb::Format(d, QStringLiteral("mm/dd/yy ")) : QString(), 9); }

std::optional<QString> firstText(const QString& sql, const QVariantList& params)
{
    db::Query q(TavrelGlobal::ledgerDb(), sql, params);
    if (!q.next()) return std::nullopt;
    return noNulls(q.value(0));
}

}  // namespace

// The check for a first invoice and the report itself both build on this text, so they agree on
// which rows belong. It ends inside the WHERE clause; callers append their LIMIT or ORDER BY.
QString clsInvoiceSelection::listQuery(const QString& columns) const
{
    // The payment list shows what payment selection marked (1 Pay, 2 Pay - Force Disc).
    return QStringLiteral("SELECT %1 FROM Invoices WHERE CheckNumber = 0%2")
        .arg(columns, distributionList() ? QString() : QStringLiteral(" AND PayFlag IN (1, 2)"));
}

void clsInvoiceSelection::InvoiceSelection()
{
    const Proc proc("clsInvoiceSelection_InvoiceSelection");
    // With no invoice to list nothing is written: no run, so no empty preview either.
    if (!db::Query(TavrelGlobal::ledgerDb(), listQuery(QStringLiteral("1")) + QStringLiteral(" LIMIT 1")).next()) return;
    clsReport& r = newRun();
    r.setTarget(clsReport::PreviewTarget);
    r.setReportName(ReportName);
    r.setActivateList(true);
    r.setRptObject(shared_from_this());
    m_page = 0;
    m_company = m_department = m_vendor = 0;
    print_report(r);
}

// Starts a new page when too little room is left, so a heading is not stranded at the foot. On a
// 60-line page a margin of 20 lets a heading start at a count of 40 but moves it at 41.
void clsInvoiceSelection::pageCheck(clsReport& r, int margin)
{
    if (m_lines > r.PageSize() - margin) {
        r.NewPage();
        report_header(r);
    }
}

void clsInvoiceSelection::report_header(clsReport& r)
{
    ++m_page;
    r.FontSize(14);
    r.FontBold(true);
    r.Send(Space(5) + (distributionList() ? QStringLiteral("INVOICE DISTRIBUTION LIST") : QStringLiteral("INVOICE PAYMENT SELECTION LIST")));
    r.FontSize(12);
    r.FontBold(false);
    r.Send(Space(5) + Vb::Format(Clock::now(), QStringLiteral("General Date")) + QStringLiteral("   page ") +
           Vb::Format(qint64(m_page), QStringLiteral("##")));
    r.Send(QString());
    r.Send(QString());
    m_lines = 9;
}

void clsInvoiceSelection::company_header(clsReport& r)
{
    pageCheck(r, 20);
    const QString name = firstText(QStringLiteral("SELECT Name FROM Company WHERE CompanyNumber = ?"), {m_company})
                             .value_or(QStringLiteral("* NOT ON FILE *"));
    r.Send(Space(5) + QStringLiteral("COMPANY ") + Vb::Format(qint64(m_company), QStringLiteral("000  ")) + name);
    ++m_lines;
}

void clsInvoiceSelection::department_header(clsReport& r)
{
    pageCheck(r, 20);
    const QString name = firstText(QStringLiteral("SELECT Name FROM Department WHERE \"Department Number\" = ?"), {m_department})
                             .value_or(QStringLiteral("* NOT ON FILE *"));
    r.Send(Space(8) + QStringLiteral("DEPARTMENT ") + Vb::Format(qint64(m_department), QStringLiteral("000  ")) + name);
    ++m_lines;
}

// The name line joins name, second name, old number and key: Acme with no second name, old number
// 120 and key 57 prints as "Acme -120 [57]".
void clsInvoiceSelection::vendor_header(clsReport& r)
{
    pageCheck(r, 20);
    QString vendor = QStringLiteral("* NOT ON FILE *");
    db::Query q(TavrelGlobal::ledgerDb(), QStringLiteral("SELECT VendorName, Name2, OldNumber FROM Vendors WHERE VendorNumber = ?"),
                {m_vendor});
    if (q.next())
        vendor = Vb::Trim(q.text(QStringLiteral("VendorName"))) + QLatin1Char(' ') + noNulls(q.value(QStringLiteral("Name2"))) +
                 QLatin1Char('-') + q.text(QStringLiteral("OldNumber")) + QStringLiteral(" [") + QString::number(m_vendor) +
                 QLatin1Char(']');
    r.Send(Space(11) + QStringLiteral("VENDOR ") + vendor);
    r.Send(Space(13) + QStringLiteral("InvoiceNumber       Date    Due                Gross       Allowance      DiscAmount             Net"));
    r.Send(Space(13) + QStringLiteral("-------------       ----    ---                -----       ---------      ----------             ---"));
    m_lines += 3;
}

void clsInvoiceSelection::group_header(clsReport& r)
{
    pageCheck(r, 20);
    r.Send(Space(12) + QStringLiteral("Check Group # ") + Vb::Format(qint64(m_group), QStringLiteral("#0")));
    r.Send(QString());
    ++m_lines;
}

void clsInvoiceSelection::get_allocations(clsReport& r, qint64 invoiceKey, Currency discount)
{
    db::Database& d = TavrelGlobal::ledgerDb();
    bool any = false;
    for (db::Query q(d, QStringLiteral("SELECT Department, Account, Amount, Journal FROM InvoiceDistributions "
                                       "WHERE InvoiceKey = ? ORDER BY Seq"),
                     {invoiceKey});
         q.next();) {
        any = true;
        const QString department =
            firstText(QStringLiteral("SELECT Name FROM Department WHERE \"Department Number\" = ?"), {q.integer(QStringLiteral("Department"))})
                .value_or(QStringLiteral("* Not On File *"));
        QString account = QStringLiteral("* Not On File *");
        db::Query a(d, QStringLiteral("SELECT OldAccountNumber, OldSubNumber, Description FROM Accounts WHERE \"Key\" = ?"),
                    {q.integer(QStringLiteral("Account"))});
        if (a.next())
            account = a.text(QStringLiteral("OldAccountNumber")) + QLatin1Char('-') + a.text(QStringLiteral("OldSubNumber")) +
                      QLatin1Char(' ') + Vb::Trim(Vb::Left(a.text(QStringLiteral("Description")), 30));
        account += QStringLiteral(" (") + Vb::Trim(q.text(QStringLiteral("Journal"))) + QLatin1Char(')');
        if (m_lines > r.PageSize() - 14) {
            r.Send(QString());
            report_header(r);
            vendor_header(r);
        }
        r.Send(Space(16) + QStringLiteral(" Dpt: ") + rtpad(Vb::Left(department, 30), 30) + QStringLiteral(" Acct: ") +
               rtpad(noNulls(Vb::Left(account, 38)), 39) + money(q.currency(QStringLiteral("Amount")) - discount, 15));
        ++m_lines;
        discount = Currency();   // the whole discount comes off the first line
    }
    if (any) {
        r.Send(QString());
        ++m_lines;
    }
}

// Prints one level's sums and empties them through the reference, so the next group at that level
// starts from zero. A second call for the same level would print zeros.
void clsInvoiceSelection::totalsRow(clsReport& r, const QString& label, Level level)
{
    Totals& t = m_totals[level];
    r.Send(Space(11) + rtpad(label, 38) + money(t.gross, 16) + money(t.allowance, 16) + money(t.discount, 16) + money(t.net, 16));
    t = Totals();
}

void clsInvoiceSelection::group_totals(clsReport& r)
{
    if (m_lines > r.PageSize() - 11) {
        r.Send(QString());
        report_header(r);
    }
    r.Send(kUnderline);
    totalsRow(r, QStringLiteral("Check Totals:"), Group);
    r.Send(QString());
    m_lines += 3;
}

// Has no room check of its own: closeThrough prints it straight after group_totals, which checks
// for a margin of 11, while the two blocks together take 5 lines.
void clsInvoiceSelection::vendor_totals(clsReport& r)
{
    r.Send(kUnderline);
    totalsRow(r, QStringLiteral("Vendor Totals:"), Vendor);
    m_lines += 2;
}

void clsInvoiceSelection::department_totals(clsReport& r)
{
    if (m_lines > r.PageSize() - 11) {
        r.Send(QString());
        report_header(r);
    }
    r.Send(kUnderline);
    totalsRow(r, QStringLiteral("Department Totals:"), Department);
    r.Send(QString());
    m_lines += 3;
}

void clsInvoiceSelection::company_totals(clsReport& r)
{
    if (m_lines > r.PageSize() - 11) {
        r.Send(QString());
        report_header(r);
    }
    r.Send(QString());
    r.Send(kDoubleRule);
    totalsRow(r, QStringLiteral("Company Totals:"), Company);
    r.Send(QString(125, QLatin1Char('-')));
    m_lines += 4;
}

void clsInvoiceSelection::report_totals(clsReport& r)
{
    r.Send(QString(125, QLatin1Char('=')));
    totalsRow(r, QStringLiteral("Report Totals:"), Report);
    // Another run of this object can enter at print_report without passing InvoiceSelection; the
    // zeros give it page 1 and a first row that closes no earlier group.
    m_page = 0;
    m_company = m_department = m_vendor = 0;
    m_lines = 0;
}

void clsInvoiceSelection::print_report(clsReport& r)
{
    const Proc proc("clsInvoiceSelection_print_report");
    // The ORDER BY has to follow the order of the tests below, company, department, vendor, check
    // group; otherwise a group would be closed and headed again each time its number came back.
    db::Query q(TavrelGlobal::ledgerDb(),
                listQuery(QStringLiteral("*")) +
                    QStringLiteral(" ORDER BY Company, Department, VendorNumber, CheckGroup, InvoiceNumber"));
    if (!q.next()) {
        // Nothing is written (a re-run after the last invoice went): a printer document the
        // run opened is dropped, not sent out empty.
        if (r.Target() == clsReport::PrinterTarget) r.AbandonDoc();
        return;
    }
    r.FontName(QStringLiteral("Courier New"));
    m_group = -1;
    bool groupOpen = false;
    for (Totals& t : m_totals) t = Totals();
    report_header(r);
    // Closes from the innermost level outward. The comparisons rely on the order of the Level
    // enum: Vendor prints group and vendor totals, Department adds the department's, Company adds
    // the company's as well.
    auto closeThrough = [&](Level level) {
        group_totals(r);
        groupOpen = false;
        vendor_totals(r);
        if (level >= Department) department_totals(r);
        if (level >= Company) company_totals(r);
    };
    do {
        const qint32 company = qint32(q.integer(QStringLiteral("Company")));
        const qint32 department = qint32(q.integer(QStringLiteral("Department")));
        const qint32 vendor = qint32(q.integer(QStringLiteral("VendorNumber")));
        const qint16 group = qint16(q.integer(QStringLiteral("CheckGroup")));
        const qint64 key = q.integer(QStringLiteral("InvoiceKey"));
        auto openGroup = [&] {
            m_group = group;
            group_header(r);
            groupOpen = true;
        };
        // Zero means no company is open yet, so the first row prints headings without totals.
        // Department and vendor are taken over here too, which keeps the two tests below from
        // printing their headings a second time.
        if (company != m_company) {
            if (m_company != 0) closeThrough(Company);
            m_company = company;
            m_department = department;
            m_vendor = vendor;
            company_header(r);
            department_header(r);
            vendor_header(r);
            openGroup();
        }
        if (department != m_department) {
            if (m_department != 0) closeThrough(Department);
            m_department = department;
            m_vendor = vendor;
            department_header(r);
            vendor_header(r);
        }
        if (vendor != m_vendor) {
            if (m_vendor != 0) closeThrough(Vendor);
            m_vendor = vendor;
            vendor_header(r);
        }
        // A vendor change closes the group; a new number opens one with its own heading, the
        // same number goes on under the heading already printed.
        if (group != m_group) {
            // After closeThrough the group totals are already printed and groupOpen is false;
            // without this test a row of zeros would follow.
            if (groupOpen) group_totals(r);
            openGroup();
        }
        // Needed when a new vendor goes on with the same group number, since openGroup is not
        // called then. If vendor 8 starts in group 0 after vendor 7 ended in group 0, its group 0
        // totals would otherwise be missing when group 1 follows.
        groupOpen = true;
        if (m_lines > r.PageSize() - 14) {
            r.Send(QString());
            report_header(r);
            vendor_header(r);
        }
        const std::optional<QString> memo = TavrelGlobal::readMemo(
            TavrelGlobal::ledgerDb(), TavrelGlobal::memoKey(vendor, company, department, group, 0, false), false);
        const TavrelGlobal::PaymentAmounts pay = TavrelGlobal::invoicePayment(q);
        Totals line{pay.gross, q.currency(QStringLiteral("Allowance")), pay.discount, pay.net};
        QString text = Space(13) + rtpad(Vb::Left(q.text(QStringLiteral("InvoiceNumber")), 17), 18) +
                       dateColumn(q.date(QStringLiteral("Date"))) + dateColumn(q.date(QStringLiteral("PayDueDate"))) +
                       money(line.gross, 16) + money(line.allowance, 16) + money(line.discount, 16) + money(line.net, 16);
        if (r.Target() == clsReport::PreviewTarget) {
            text += QStringLiteral("  (*") + Vb::Format(key, QStringLiteral("000000")) + QStringLiteral("*)");
            r.SendKeyed(key, text);
        } else {
            r.Send(text);
        }
        ++m_lines;
        if (memo && !memo->isEmpty()) {
            r.Send(Space(15) + QStringLiteral("MEMO: ") + Vb::Trim(*memo));
            ++m_lines;
        }
        // Each invoice is added to all five levels at once, so nothing is carried from an inner
        // level to an outer one and each level can be emptied on its own.
        for (Totals& t : m_totals) t.add(line);
        get_allocations(r, key, pay.discount);
    } while (q.next());
    // The loop closes a group only when a later row differs, so the last company is still open
    // here.
    closeThrough(Company);
    report_totals(r);
    r.EndDoc();
}
