/*
 * Prints payroll checks by company, department and payee, spreading the detail amounts of each
 * check over columns. The PRaccounts functions keep a one-row table of account numbers, two per
 * column, which decides where an amount goes. A run reads that row and the sorted check headers
 * first, then fetches the details of one check at a time. Amounts gather in three sets, for the
 * check, the payee's period and the payee's year, and each set must be cleared before the next
 * check or payee begins.
 */
#include "reports/clsPayrollReport.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include "reports/ReportRun.h"
#include <vector>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using TavrelGlobal::fmt;
using Vb::Format;
using Vb::Space;

namespace PRaccounts {

namespace {
const QString kTable = QStringLiteral("PRaccounts");

// Slot order here must match the order of values(), because the insert pairs names and bound
// values by position.
QString columnList()
{
    QStringList names;
    for (int slot = 0; slot < SlotCount; ++slot) names << QLatin1Char('"') + fieldName(slot) + QLatin1Char('"');
    return names.join(QStringLiteral(", "));
}

QVariantList values(const Slots& keys)
{
    QVariantList list;
    for (const qint64 key : keys) list << key;
    return list;
}
}  // namespace

// Pads to two digits, so slot 3 is "Account03" and slot 12 is "Account12". These are the stored
// column names: another format would no longer find the columns of an existing table.
QString fieldName(int slot) { return QStringLiteral("Account%1").arg(slot, 2, 10, QLatin1Char('0')); }

// Does nothing when the table exists, so stored assignments survive repeated calls. The table has
// to be created before write(), which counts its rows.
void ensureTable()
{
    db::Database& ledger = TavrelGlobal::ledgerDb();
    if (ledger.tableExists(kTable)) return;
    db::TableDef table{kTable, {}, {}};
    for (int slot = 0; slot < SlotCount; ++slot) table.fields.append(db::FieldDef{fieldName(slot), db::FieldType::Long});
    ledger.createTable(table);
    Slots none;
    // -1 marks a slot with no account, the same value read() gives for a null.
    none.fill(-1);
    write(none);
}

// Never fails for lack of data: a missing table, an empty table or a null field all give -1. Only
// the first row is looked at.
Slots read()
{
    Slots keys;
    keys.fill(-1);
    db::Database& ledger = TavrelGlobal::ledgerDb();
    if (!ledger.tableExists(kTable)) return keys;
    db::Query q(ledger, QStringLiteral("SELECT %1 FROM \"PRaccounts\"").arg(columnList()));
    if (!q.next()) return keys;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QString name = fieldName(slot);
        keys[size_t(slot)] = q.isNull(name) ? -1 : q.integer(name);
    }
    return keys;
}

// Needs the table to exist. It inserts when there is no row and otherwise updates without a
// condition, so that a second row never arises here.
void write(const Slots& keys)
{
    db::Database& ledger = TavrelGlobal::ledgerDb();
    if (ledger.scalar(QStringLiteral("SELECT COUNT(*) FROM \"PRaccounts\"")).toLongLong() == 0) {
        QStringList marks;
        for (int slot = 0; slot < SlotCount; ++slot) marks << QStringLiteral("?");
        ledger.execute(QStringLiteral("INSERT INTO \"PRaccounts\" (%1) VALUES (%2)").arg(columnList(), marks.join(QLatin1Char(','))),
                       values(keys));
        return;
    }
    QStringList sets;
    for (int slot = 0; slot < SlotCount; ++slot) sets << QLatin1Char('"') + fieldName(slot) + QStringLiteral("\" = ?");
    // The table holds one row.
    ledger.execute(QStringLiteral("UPDATE \"PRaccounts\" SET %1").arg(sets.join(QStringLiteral(", "))), values(keys));
}

// Slots go in pairs: 0 and 1 feed column 0, 2 and 3 feed column 1. The first match wins if an
// account is entered twice, and an account found nowhere falls into the last column, so no amount
// is dropped.
int columnOf(const Slots& keys, qint64 account)
{
    for (int slot = 0; slot < SlotCount; ++slot)
        if (keys[size_t(slot)] == account) return slot / 2;
    return ColumnCount - 1;
}

}  // namespace PRaccounts

namespace {

const QString kReportName = QStringLiteral("PayrollReport");

clsPayrollReport::Dialog& dialogSlot()
{
    static clsPayrollReport::Dialog dialog;
    return dialog;
}

using Amounts = std::array<Currency, PRaccounts::ColumnCount>;

// One check, taken from its row with sequence 0. On that row "Vendor/Account" holds the payee; on
// the other rows of the check it is looked up as an account.
struct Header {
    qint64 company, department, check, payee;
};

// The company, department and payee held here are those of the headings last printed; run()
// compares each new check with them.
struct PayrollRun {
    clsPayrollReport& pr;
    clsReport& out;
    PRaccounts::Slots keys{};
    qint64 company = 0, department = 0, payee = 0;
    Amounts line{}, period{}, ytd{};
    int page = 0;
    int lines = 0;

    // Appends the sum of the columns as the net. A space plus width 9 takes the same room as width
    // 10 without one, so check lines and total lines align.
    static QString amounts(const Amounts& values, int width, bool separated)
    {
        QString text;
        Currency sum;
        for (const Currency& value : values) {
            if (separated) text += QLatin1Char(' ');
            text += fmt(value, width);
            sum += value;
        }
        if (separated) text += QLatin1Char(' ');
        return text + fmt(sum, width);
    }

    QString name(const QString& sql, const QVariantList& keys)
    {
        db::Query q(TavrelGlobal::ledgerDb(), sql, keys);
        return q.next() ? q.text(QStringLiteral("Name")) : QStringLiteral("* Not Found *");
    }

    // Reads the company from the run, so that must be updated first. It sets the line count
    // outright while the other headings add to it, and therefore comes first among them.
    void pageHeading()
    {
        ++page;
        out.Send(Space(55) + QStringLiteral("PAYROLL REPORT        page ") + QString::number(page));
        out.Send(Space(55) + Format(pr.StartDate, QStringLiteral("Short Date")) + QStringLiteral(" - ")
                 + Format(pr.EndDate, QStringLiteral("Short Date")));
        out.Send(QString());
        out.Send(Space(55) + QStringLiteral("COMPANY: ") + Format(company, QStringLiteral("##0")) + QLatin1Char(' ')
                 + name(QStringLiteral("SELECT \"Name\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"), {company}));
        out.Send(QString());
        out.Send(QString());
        lines = 11;
    }

    void departmentHeading()
    {
        out.Send(QStringLiteral("Department: ") + QString::number(department) + QLatin1Char(' ')
                 + name(QStringLiteral("SELECT \"Name\" FROM \"Department\" WHERE \"Department Number\" = ? AND "
                                       "\"Company Number\" = ?"),
                        {department, company}));
        out.Send(QString());
        lines += 2;
    }

    void payeeHeading()
    {
        db::Query v(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"VendorName\", \"Street\", \"City\", \"State\", \"Zip\", \"FederalID\" FROM "
                                   "\"Vendors\" WHERE \"VendorNumber\" = ?"),
                    {payee});
        if (!v.next()) {
            out.Send(QStringLiteral("*VENDOR NOT ON FILE *"));
            ++lines;
        } else {
            const auto clean = [&](const char* field) { return DorvGlobal::noNulls(v.text(QString::fromLatin1(field))); };
            out.Send(QStringLiteral("VENDOR #") + lpad(Format(payee, QStringLiteral("#####")), 5) + QStringLiteral("  Name: ")
                     + rtpad(clean("VendorName"), 50) + QStringLiteral(" S.S.#:") + v.text(QStringLiteral("FederalID")));
            out.Send(Space(21) + clean("Street"));
            out.Send(Space(21) + clean("City") + QStringLiteral(", ") + clean("State") + QLatin1Char(' ') + clean("Zip"));
            out.Send(QString());
            lines += 4;
        }
        out.Send(QStringLiteral("  Date   Check#    Salary      S.S.  Medicare   Federal     State      City   DIS/u/i   "
                                "Yonkers Telephone     Other       Net"));
        ++lines;
    }

    // Ends a payee: prints the sums and then clears them. It must run before the next payee's
    // first check, or that payee would inherit these amounts.
    void payeeTotals()
    {
        out.Send(QString());
        out.Send(Space(7) + QStringLiteral("TOTALS=>") + amounts(period, 10, false));
        if (pr.YTD) {
            out.Send(Space(3) + QStringLiteral("YTD TOTALS=>") + amounts(ytd, 10, false));
            ++lines;
        }
        out.Send(QString());
        out.Send(QString());
        lines += 4;
        line = period = ytd = Amounts{};
    }

    // Adds up the details of one check and prints at most one line. Page breaks are decided only
    // here.
    void check(const Header& h)
    {
        db::Query d(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"Date\", \"Amount\", \"Vendor/Account\" FROM \"ApChecks\" WHERE \"Company\" = ? "
                                   "AND \"Department\" = ? AND \"CheckNumber\" = ? AND \"Sequence\" <> 0 ORDER BY "
                                   "\"Sequence\""),
                    {h.company, h.department, h.check});
        QString text;
        bool any = false;
        while (d.next()) {
            const QDate date = d.date(QStringLiteral("Date"));
            if (!any) text = Format(date, QStringLiteral("mm/dd/yy")) + QLatin1Char(' ') + Format(h.check, QStringLiteral("000000"));
            any = true;
            const int column = PRaccounts::columnOf(keys, d.integer(QStringLiteral("Vendor/Account")));
            const Currency amount = d.currency(QStringLiteral("Amount"));
            // Details before StartDate count for the year only. With a start of 1 April, 500 paid
            // on 15 February goes to ytd and leaves line and period alone.
            if (date >= pr.StartDate) {
                line[size_t(column)] += amount;
                period[size_t(column)] += amount;
            }
            ytd[size_t(column)] += amount;
        }
        // Without details nothing was added, so line is still clear for the next check.
        if (!any) return;
        Currency sum;
        for (const Currency& value : line) sum += value;
        // A check netting to zero prints no line, as happens to one dated wholly before StartDate;
        // its amounts are already in the totals.
        if (!sum.isZero()) {
            if (lines > out.PageSize() - 11) {
                out.NewPage();
                pageHeading();
            }
            out.Send(text + amounts(line, 9, true));
            ++lines;
        }
        line = Amounts{};
    }

    void run()
    {
        keys = PRaccounts::read();
        // With YTD the search goes back to 1 January: a range of 1 April to 30 June 2024 reads
        // checks from 1 January 2024, and check() sorts out which belong to the period.
        const QDate from = pr.YTD ? QDate(pr.EndDate.year(), 1, 1) : pr.StartDate;
        std::vector<Header> headers;
        {
            // The upper bound is the day after EndDate, exclusive, so a time of day on the last
            // date does no harm. The sort must begin with company, department and payee, since the
            // breaks below compare neighbours only.
            db::Query q(TavrelGlobal::ledgerDb(),
                        QStringLiteral("SELECT c.\"Company\", c.\"Department\", c.\"CheckNumber\", c.\"Vendor/Account\" FROM "
                                       "\"ApChecks\" c INNER JOIN \"Vendors\" v ON v.\"VendorNumber\" = c.\"Vendor/Account\" "
                                       "WHERE c.\"Sequence\" = 0 AND c.\"Date\" >= ? AND c.\"Date\" < ? AND v.\"Payroll\" <> 0 "
                                       "ORDER BY c.\"Company\", c.\"Department\", c.\"Vendor/Account\", c.\"Date\", "
                                       "c.\"CheckNumber\""),
                        {from, pr.EndDate.addDays(1)});
            while (q.next())
                headers.push_back({q.integer(QStringLiteral("Company")), q.integer(QStringLiteral("Department")),
                                   q.integer(QStringLiteral("CheckNumber")), q.integer(QStringLiteral("Vendor/Account"))});
        }
        // With no checks, not even a heading or EndDoc is sent.
        if (headers.empty()) return;
        for (size_t i = 0; i < headers.size(); ++i) {
            const Header& h = headers[i];
            if (i == 0) {
                company = h.company;
                department = h.department;
                payee = h.payee;
                pageHeading();
                departmentHeading();
                payeeHeading();
            } else if (h.company != company) {
                // Totals go out before the headings of the new group, and the stored keys change
                // before those headings read them.
                payeeTotals();
                company = h.company;
                department = h.department;
                payee = h.payee;
                out.NewPage();
                pageHeading();
                departmentHeading();
                payeeHeading();
            } else if (h.department != department) {
                // Needed even when the payee stays the same, because one payee can have checks in
                // two departments and is totalled in each.
                payeeTotals();
                department = h.department;
                payee = h.payee;
                departmentHeading();
                payeeHeading();
            } else if (h.payee != payee) {
                payeeTotals();
                payee = h.payee;
                payeeHeading();
            }
            check(h);
        }
        // The loop totals a payee only when another follows, so the last one is closed here.
        payeeTotals();
        out.EndDoc();
    }
};

}  // namespace

void clsPayrollReport::print_report(clsReport& report)
{
    const Proc proc("clsPayrollReport_print_report");
    PayrollRun run{*this, report};
    run.run();
}

void clsPayrollReport::PayrollReport()
{
    const Proc proc("clsPayrollReport_PayrollReport");
    if (dialogSlot()) dialogSlot()(*this);
    else {
        // With no dialog set the report counts as cancelled, and the stop flag keeps onRelease()
        // from posting it again.
        Cancel = true;
        TavrelGlobal::gReportStop = true;
    }
    if (Cancel) return;
    clsReport& r = newRun();
    // shared_from_this() requires that a shared pointer already owns this object, so it cannot be
    // a plain local variable.
    ReportRun::prepare(r, kReportName, shared_from_this(), false);
    print_report(r);
}

void clsPayrollReport::onRelease()
{
    if (TavrelGlobal::gReportStop) return;
    // Captures nothing and starts a fresh object, so the dialog returns after each report until
    // the stop flag is set.
    postReopen([] { makeReportObject<clsPayrollReport>()->PayrollReport(); });
}

void clsPayrollReport::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
