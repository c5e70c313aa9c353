/*
 * Prints the 1099 report: checks in a date range, summed by vendor, department and company. F1099
 * sets up a report run for the printer or, after the dialog, for the preview, and print_report
 * gives it to a new F1099Run. Its run method reads the check headers in sorted order and compares
 * their keys with the current ones; a change prints the totals of the finished group before the
 * new header. The check method adds a check's lines into the three running sums, which the total
 * methods print and reset.
 */
#include "payables/clsF1099.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

const QString kReportName = QStringLiteral("F1099");
const QString kTotal = QStringLiteral("#########.00");

// One dialog serves all clsF1099 objects. Being a local static, it is built on first use, so
// setDialog works even when called while other globals are still being set up.
clsF1099::Dialog& dialogSlot()
{
    static clsF1099::Dialog dialog;
    return dialog;
}

// State of one printing. The keys, names and sums describe the group being printed, so the total
// methods must run before run or the header methods replace them.
struct F1099Run {
    clsF1099& f;
    clsReport& out;
    int indent = 0;
    int page = 0;
    int lines = 0;
    qint64 company = 0, department = 0, vendor = 0;
    Currency vendorSum, departmentSum, companySum;
    QString companyName, vendorName, federalId, street, city, state, zip, description;

    QString ind(int more = 0) const { return Space(indent + more); }
    static QString total(Currency amount) { return MoneyText::padded(amount, kTotal, 12); }

    // The line count restarts at 11, not at the six lines sent here, and the page checks work from
    // that figure.
    void heading()
    {
        ++page;
        out.Send(ind() + QStringLiteral("1099 REPORT   Page ") + QString::number(page));
        out.Send(ind() + Format(Clock::today(), QStringLiteral("Short Date")));
        out.Send(QString());
        out.Send(QString());
        out.Send(ind() + QStringLiteral("Check#          Date    Description                                                         Amount"));
        out.Send(ind() + QString(98, QLatin1Char('-')));
        lines = 11;
    }

    // Keeps a block together by breaking before it starts. With a page size of 60 and a margin of
    // 16, a new page begins once more than 44 lines are counted. Code that sends lines must also
    // add them to the count, or the breaks come too late.
    void pageCheck(int margin)
    {
        if (lines > out.PageSize() - margin) {
            out.NewPage();
            heading();
        }
    }

    // The query has to return a column called Name. The missing text is used when there is no row,
    // so a gap in the master data shows in the report instead of stopping it.
    QString nameOf(const QString& sql, const QVariantList& keys, const QString& missing)
    {
        db::Query q(TavrelGlobal::ledgerDb(), sql, keys);
        return q.next() ? q.text(QStringLiteral("Name")) : missing;
    }

    // Expects company to hold the new number already. The name found here is kept for the vendor
    // and company totals printed later.
    void companyHeader()
    {
        pageCheck(16);
        companyName = nameOf(QStringLiteral("SELECT \"Name\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"), {company},
                             QStringLiteral("* Company (%1) Not Found *").arg(company));
        out.Send(QString());
        out.Send(ind() + QStringLiteral("Company: ") + companyName);
        out.Send(ind() + QString(30, QLatin1Char('-')));
        out.Send(QString());
        lines += 4;
    }

    // Expects vendor to be set already. The name, federal ID and address are read once here and
    // kept until vendorTotal prints them.
    void vendorHeader()
    {
        pageCheck(16);
        db::Query v(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"VendorName\", \"FederalID\", \"Street\", \"City\", \"State\", \"Zip\" FROM "
                                   "\"Vendors\" WHERE \"VendorNumber\" = ?"),
                    {vendor});
        if (v.next()) {
            const auto clean = [&](const char* field) { return DorvGlobal::noNulls(v.text(QString::fromLatin1(field))); };
            vendorName = v.text(QStringLiteral("VendorName"));
            federalId = clean("FederalID");
            street = clean("Street");
            city = clean("City");
            state = clean("State");
            zip = clean("Zip");
        } else {
            // Nothing of the vendor before may show under this one.
            vendorName = QStringLiteral("* Vendor (%1) Not Found *").arg(vendor);
            federalId.clear();
            street.clear();
            city.clear();
            state.clear();
            zip.clear();
        }
        out.Send(ind() + QStringLiteral("Vendor:") + vendorName);
        out.Send(ind() + QString(30, QLatin1Char('-')));
        lines += 2;
    }

    // The label is 14 characters and the name field 72, so the amount starts after 86, right under
    // the rule. The department (12 + 74) and company (9 + 77) totals reach the same 86; a changed
    // label needs its padding changed with it.
    void vendorTotal()
    {
        pageCheck(12);
        out.Send(ind(86) + QStringLiteral("============"));
        out.Send(ind() + QStringLiteral("Total/Vendor: ")
                 + rtpad(Vb::Trim(vendorName) + QLatin1Char('(') + federalId + QLatin1Char(')'), 72) + total(vendorSum));
        if (f.Address) {
            out.Send(ind(14) + Vb::Trim(street));
            out.Send(ind(14) + Vb::Trim(city) + QStringLiteral(", ") + Vb::Trim(state) + QLatin1Char(' ') + Vb::Trim(zip));
            lines += 2;
        }
        out.Send(ind(14) + QStringLiteral("for ") + companyName);
        out.Send(QString());
        vendorSum = Currency();
        lines += 4;
    }

    // Looks the name up when the total is printed, by the current department and company. Both
    // must therefore still be those of the finished group.
    void departmentTotal()
    {
        pageCheck(12);
        const QString name = nameOf(QStringLiteral("SELECT \"Name\" FROM \"Department\" WHERE \"Department Number\" = ? AND "
                                                   "\"Company Number\" = ?"),
                                    {department, company}, QStringLiteral("* Department (%1) Not Found *").arg(department));
        out.Send(ind(86) + QStringLiteral("------------"));
        out.Send(ind() + QStringLiteral("Department: ") + rtpad(name, 74) + total(departmentSum));
        out.Send(QString());
        departmentSum = Currency();
        lines += 3;
    }

    void companyTotal()
    {
        pageCheck(12);
        out.Send(ind(86) + QStringLiteral("------------"));
        out.Send(ind() + QStringLiteral("Company: ") + rtpad(companyName, 77) + total(companySum));
        out.Send(ind() + QString(98, QLatin1Char('=')));
        companySum = Currency();
        lines += 3;
    }

    QString accountDescription(qint64 account)
    {
        db::Query q(TavrelGlobal::ledgerDb(), QStringLiteral("SELECT \"Description\" FROM \"Accounts\" WHERE \"Key\" = ?"),
                    {account});
        return q.next() ? q.text(QStringLiteral("Description")) : QStringLiteral("* No Description *");
    }

    // The header row supplies number and date; the amount comes from the check's other rows. Two
    // lines of 100.00 and 50.00 print as one line of 150.00. A check without such rows is passed
    // over: nothing is printed or added.
    void check(qint64 number, const QDate& date)
    {
        db::Query d(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"Sequence\", \"Amount\", \"Vendor/Account\" FROM \"ApChecks\" WHERE "
                                   "\"Company\" = ? AND \"Department\" = ? AND \"CheckNumber\" = ? AND \"Sequence\" <> 0 "
                                   "ORDER BY \"Sequence\""),
                    {company, department, number});
        Currency amount;
        bool any = false;
        qint64 firstAccount = -1;
        while (d.next()) {
            any = true;
            amount += d.currency(QStringLiteral("Amount"));
            if (d.integer(QStringLiteral("Sequence")) == 1) firstAccount = d.integer(QStringLiteral("Vendor/Account"));
        }
        if (!any) return;
        if (f.Detail) {
            // A check without a first line names no account: it never borrows another check's.
            description = firstAccount < 0 ? QStringLiteral("* No Description *") : accountDescription(firstAccount);
            // Breaks one line earlier than pageCheck(12) would: on a page of 60 at 48 counted
            // lines, not at 49.
            if (lines >= out.PageSize() - 12) {
                out.NewPage();
                heading();
            }
            out.Send(ind() + lpad(QString::number(number), 6) + lpad(Format(date, QStringLiteral("mm/dd/yyyy")), 16)
                     + QStringLiteral("  ") + rtpad(description, 62) + MoneyText::padded(amount, kTotal, 12));
            ++lines;
        }
        // Outside the Detail test, so a report without check lines has the same totals.
        vendorSum += amount;
        departmentSum += amount;
        companySum += amount;
    }

    void run()
    {
        indent = out.Target() != 0 ? 5 : 0;
        QString sql = QStringLiteral("SELECT \"Company\", \"Department\", \"CheckNumber\", \"Date\", \"Vendor/Account\" FROM "
                                     "\"ApChecks\" WHERE \"Sequence\" = 0 AND \"Date\" >= ? AND \"Date\" < ?");
        // The end is exclusive and one day later, so a check dated 31 December with a time of day
        // still falls within an end date of 31 December.
        QVariantList params{f.StartDate, f.EndDate.addDays(1)};
        const QList<qint64> vendors = f.vendorNumbers();
        // Tests the chosen entries and not the numbers read from them. No entries means no vendor
        // filter, which must stay distinct from entries that give no number.
        if (!f.Vendors.isEmpty()) {
            QStringList marks;
            for (const qint64 number : vendors) {
                marks << QStringLiteral("?");
                params << number;
            }
            // Chosen entries none of which names a number select nothing.
            sql += marks.isEmpty() ? QStringLiteral(" AND 1 = 0")
                                   : QStringLiteral(" AND \"Vendor/Account\" IN (%1)").arg(marks.join(QLatin1Char(',')));
        }
        // The group tests below serve both orders. With the vendor first, the company and
        // department sums run on across vendors until the company or department changes.
        sql += f.Order == 1 ? QStringLiteral(" ORDER BY \"Company\", \"Department\", \"Vendor/Account\", \"CheckNumber\"")
                            : QStringLiteral(" ORDER BY \"Vendor/Account\", \"Company\", \"Department\", \"CheckNumber\"");
        db::Query q(TavrelGlobal::ledgerDb(), sql, params);
        bool any = false;
        while (q.next()) {
            // Sent with the first row, so a selection without checks leaves the report without a
            // heading; EndDoc is not called then either.
            if (!any) heading();
            any = true;
            const qint64 rowCompany = q.integer(QStringLiteral("Company"));
            const qint64 rowDepartment = q.integer(QStringLiteral("Department"));
            const qint64 rowVendor = q.integer(QStringLiteral("Vendor/Account"));
            // Totals go from the inside out, vendor, department, company, and before the key
            // changes because they print the old group's names. They also reset the sums, so the
            // department and vendor tests below do not print them twice. On the first row the sums
            // are zero and no totals appear.
            if (rowCompany != company) {
                if (!companySum.isZero()) {
                    vendorTotal();
                    departmentTotal();
                    companyTotal();
                }
                company = rowCompany;
                companyHeader();
            }
            if (rowDepartment != department) {
                if (!departmentSum.isZero()) {
                    vendorTotal();
                    departmentTotal();
                }
                department = rowDepartment;
            }
            if (rowVendor != vendor) {
                if (!vendorSum.isZero()) vendorTotal();
                vendor = rowVendor;
                vendorHeader();
            }
            check(q.integer(QStringLiteral("CheckNumber")), q.date(QStringLiteral("Date")));
        }
        if (!any) return;
        // No further row will trigger the last group's totals, so they are printed here.
        vendorTotal();
        departmentTotal();
        companyTotal();
        out.EndDoc();
    }
};

}  // namespace

// Reads the number behind the first tab of an entry: "Paper Supply", a tab and "42" give 42.
// Entries without a tab, or with something other than a whole number behind it, are skipped
// without a message.
QList<qint64> clsF1099::vendorNumbers() const
{
    QList<qint64> numbers;
    for (const QString& entry : Vendors) {
        const int tab = entry.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        bool ok = false;
        const qint64 number = entry.mid(tab + 1).trimmed().toLongLong(&ok);
        if (ok) numbers << number;
    }
    return numbers;
}

// A new F1099Run starts page, line count and sums at zero, so printing again from the same object
// does not add to earlier totals.
void clsF1099::print_report(clsReport& report)
{
    const Proc proc("clsF1099_print_report");
    F1099Run run{*this, report};
    run.run();
}

// The object must be owned by a shared_ptr, since shared_from_this throws otherwise. A batch run
// prints without the dialog; an interactive one asks first and then previews.
void clsF1099::F1099(bool batch)
{
    const Proc proc("clsF1099_F1099");
    const auto self = shared_from_this();
    if (batch) {
        clsReport& r = newRun();
        r.setTarget(clsReport::PrinterTarget);
        r.setReportName(kReportName);
        r.setRptObject(self);
        r.FontName(QStringLiteral("Courier New"));
        r.FontSize(12);
        r.setBatch(true);
        print_report(r);
        // Makes the test just below return, so a batch run does not go on to the dialog.
        TavrelGlobal::gReportStop = true;
    }
    if (TavrelGlobal::gReportStop) return;
    // The dialog gets this object to fill in, and its Cancel is read afterwards. With no dialog
    // set the report counts as cancelled, and the stop flag keeps onRelease from reopening it.
    if (dialogSlot()) dialogSlot()(*this);
    else {
        Cancel = true;
        TavrelGlobal::gReportStop = true;
    }
    if (Cancel) return;
    clsReport& r = newRun();
    r.setTarget(clsReport::PreviewTarget);
    r.setReportName(kReportName);
    r.setRptObject(self);
    r.FontName(QStringLiteral("Courier New"));
    r.FontSize(12);
    print_report(r);
}

// Starts the next round with a new object, so the dialog comes up again after a preview until
// gReportStop is set.
void clsF1099::onRelease()
{
    if (TavrelGlobal::gReportStop) return;
    postReopen([] { makeReportObject<clsF1099>()->F1099(false); });
}

void clsF1099::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
