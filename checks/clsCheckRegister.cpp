/*
 * Prints the check register from the rows of "ApChecks", either straight to the printer or, after
 * the option dialog, into the preview. CheckRegister sets up the run and calls print_report, which
 * builds a fresh CheckRegisterRun holding the counters, totals and name caches of that one
 * printing. In the table a row with sequence 0 describes the check and the rows after it are its
 * distributions, so the run depends on the query's sort order. The global gReportStop decides
 * whether the dialog opens at all and whether onRelease brings it back once a report is released.
 */
#include "checks/clsCheckRegister.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "checks/CheckEntry.h"
#include "platform/VbRuntime.h"
#include <QHash>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

const QString kReportName = QStringLiteral("CheckRegister");
const QString& kMoney = MoneyText::Dollars9;
const QString kColumns = QStringLiteral(
    "CHECK#   DATE    VENDOR NAME                    CMP/DPT  ACCT/SUB ACCOUNT DESCRIPTION                   AMOUNT *=outstanding");

// The slot is built on first use, so setDialog can be called at any moment of startup.
clsCheckRegister::Dialog& dialogSlot()
{
    static clsCheckRegister::Dialog dialog;
    return dialog;
}

// One run of print_report.
struct CheckRegisterRun {
    clsCheckRegister& cr;
    clsReport& out;
    db::Database& d;
    int page = 0;
    int lines = 0;
    qint64 lastSequence = 0;
    Currency checkTotal, reportTotal;
    QString companyName, departmentName;
    QHash<qint64, QString> payees, accounts;

    void heading()
    {
        ++page;
        const QString indent = Space(5);
        out.Send(indent + Format(Clock::today(), QStringLiteral("Short Date")));
        out.Send(indent + QStringLiteral("ACCOUNTS PAYABLE CHECK REGISTER"));
        out.Send(indent + QStringLiteral("page ") + QString::number(page));
        out.Send(indent + companyName);
        out.Send(indent + departmentName);
        out.Send(indent + Format(cr.StartDate, QStringLiteral("Short Date")) + QStringLiteral(" - ")
                 + Format(cr.EndDate, QStringLiteral("Short Date")));
        out.Send(indent + QString(124, QLatin1Char('=')));
        out.Send(indent + kColumns);
        out.Send(indent + QString(124, QLatin1Char('=')));
        // The count restarts at 14 although nine lines are sent. It is the base for the page test
        // in run(), so a lower value would put more rows on each page.
        lines = 14;
    }

    // Closes the check in work: its total when it had two or more rows, then an empty line.
    // Every check starts its own count, so a check without rows prints no total of the one before.
    void closeCheck()
    {
        // lastSequence is the sequence of the last row printed. A check with rows 1 and 2 gets a
        // total; with row 1 alone, the amount on its line already says it.
        if (lastSequence > 1) {
            out.Send(Space(100) + QStringLiteral("==============="));
            // The total ends in the same column as the row amounts: 100 + 15 = 115, and in a row 4
            // + 49 + 9 + 37 + 16 = 115. Change one width and the others must follow.
            out.Send(Space(100) + MoneyText::padded(checkTotal, kMoney, 15));
            lines += 2;
        }
        out.Send(QString());
        ++lines;
        checkTotal = Currency();
        lastSequence = 0;
    }

    QString payee(qint64 vendor)
    {
        if (!payees.contains(vendor)) {
            const QVariant name = d.scalar(QStringLiteral("SELECT \"VendorName\" FROM \"Vendors\" WHERE \"VendorNumber\" = ?"), {vendor});
            // The substitute text is cached as well, so an unknown vendor is queried only once per
            // run.
            payees.insert(vendor, name.isNull() ? QStringLiteral("* Not On File *") : name.toString());
        }
        return payees.value(vendor);
    }

    // Builds the account column once per key. The parts are 4, 1, 3, 1 and 28 wide, 37 in all; the
    // description is cut to 28 before it is padded, so a long one cannot push the amount to the
    // right.
    QString account(qint64 key)
    {
        if (!accounts.contains(key)) {
            db::Query q(d, QStringLiteral("SELECT \"OldAccountNumber\", \"OldSubNumber\", \"Description\" FROM \"Accounts\" "
                                          "WHERE \"Key\" = ?"), {key});
            QString text = QStringLiteral("* Not On File *");
            if (q.next()) {
                const auto orBlank = [&](const char* field) {
                    return q.isNull(QString::fromLatin1(field)) ? QStringLiteral(" ") : q.text(QString::fromLatin1(field));
                };
                text = lpad(orBlank("OldAccountNumber"), 4) + QLatin1Char('-') + rtpad(orBlank("OldSubNumber"), 3)
                       + QLatin1Char(' ') + rtpad(q.text(QStringLiteral("Description")).left(28), 28);
            }
            accounts.insert(key, text);
        }
        return accounts.value(key);
    }

    void run()
    {
        // The values in params must be added in the order of the question marks: company,
        // department if one is chosen, check numbers, dates. BETWEEN includes both ends of each
        // range.
        QString where = QStringLiteral("\"Company\" = ?");
        QVariantList params{cr.Company};
        if (cr.Department > 0) {
            where += QStringLiteral(" AND \"Department\" = ?");
            params << cr.Department;
        }
        where += QStringLiteral(" AND \"CheckNumber\" BETWEEN ? AND ? AND \"Date\" BETWEEN ? AND ?");
        params << cr.StartCheck << cr.EndCheck << cr.StartDate << cr.EndDate;
        db::Recordset rows = d.openRecordset(
            QStringLiteral("SELECT * FROM \"ApChecks\" WHERE %1 ORDER BY \"Department\", \"CheckNumber\", \"Sequence\"").arg(where),
            params);
        // Without rows nothing is sent, not even a heading.
        if (rows.eof()) return;

        // The heading takes its names from the tables by number; the CompanyName and
        // DepartmentName held by the report object are not used.
        const QVariant company = d.scalar(QStringLiteral("SELECT \"Name\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"), {cr.Company});
        companyName = company.isNull() ? QStringLiteral("Company #%1 Not on File").arg(cr.Company) : company.toString();
        const QVariant department = d.scalar(
            QStringLiteral("SELECT \"Name\" FROM \"Department\" WHERE \"Department Number\" = ?"), {cr.Department});
        departmentName = department.isNull() ? QStringLiteral("Deparment #%1 Not on File").arg(cr.Department)
                                             : department.toString();
        heading();

        const bool preview = out.Target() == clsReport::PreviewTarget;
        // These four hold what the next printed line shows about its check. A sequence 0 row fills
        // them, the first distribution row prints them, and they are then blanked, so later rows
        // of the check show only their distribution.
        QString prefix = Space(49), tail = QStringLiteral(" "), mark = QStringLiteral(" ");
        QVariant key;
        for (; !rows.eof(); rows.moveNext()) {
            const qint64 sequence = rows.integer(QStringLiteral("Sequence"));
            if (sequence == 0) {
                // Closes the check before this one. At the first check there is nothing to total,
                // so only the empty line is printed.
                closeCheck();
                const qint64 check = rows.integer(QStringLiteral("CheckNumber"));
                // The parts are 7, 10, 1, 30 and 1 wide, 49 in all, the same as the Space(49) that
                // replaces them on later rows. In a sequence 0 row "Vendor/Account" is read as the
                // vendor number.
                prefix = Format(check, QStringLiteral("000000 ")) + Format(rows.date(QStringLiteral("Date")), QStringLiteral("mm/dd/yyyy"))
                         + QLatin1Char(' ')
                         + rtpad(Vb::Trim(payee(rows.integer(QStringLiteral("Vendor/Account"))).left(30)), 30) + QLatin1Char(' ');
                const qint64 department = rows.integer(QStringLiteral("Department"));
                if (preview) {
                    // Check 123 of company 1 and department 2 starts its line with "000123" and
                    // ends it with "(*001/0002*)", the two halves of its key. A printed register
                    // gets neither tail nor key.
                    tail = QStringLiteral("     (*") + Format(qint64(cr.Company), QStringLiteral("000")) + QLatin1Char('/')
                           + Format(department, QStringLiteral("0000")) + QStringLiteral("*)");
                    key = clsCheckRegister::checkKey(check, cr.Company, department);
                } else {
                    tail.clear();
                    key = QVariant();
                }
                mark = rows.boolean(QStringLiteral("ReconFlag")) ? QStringLiteral(" ") : QStringLiteral("*");
                // Nothing is printed for this row itself; its texts wait for the first
                // distribution row.
                continue;
            }
            // Tested only before a distribution row, so a check may run over onto the next page.
            // If the break falls before its first row, the prefix is still waiting and prints
            // under the new heading.
            if (lines > out.PageSize() - 12) {
                out.NewPage();
                heading();
            }
            const Currency amount = rows.currency(QStringLiteral("Amount"));
            // Here "Vendor/Account" is read as an account key, unlike in the sequence 0 row.
            out.SendKeyed(key, Space(4) + prefix + Format(rows.integer(QStringLiteral("DistCompany")), QStringLiteral("000"))
                                   + QLatin1Char('/') + Format(rows.integer(QStringLiteral("DistDepartment")), QStringLiteral("0000"))
                                   + QLatin1Char(' ') + account(rows.integer(QStringLiteral("Vendor/Account")))
                                   + MoneyText::padded(amount, kMoney, 16) + QLatin1Char(' ') + mark + tail);
            checkTotal += amount;
            reportTotal += amount;
            prefix = Space(49);
            tail = QStringLiteral(" ");
            mark = QStringLiteral(" ");
            key = QVariant();
            lastSequence = sequence;
            ++lines;
        }
        // No further sequence 0 row follows the last check, so it is closed here.
        closeCheck();
        out.Send(QString());
        out.Send(Space(86) + QStringLiteral("REPORT TOTAL=>") + MoneyText::padded(reportTotal, kMoney, 15));
        out.EndDoc();
    }
};

}  // namespace

QString clsCheckRegister::checkKey(qint64 check, qint64 company, qint64 department)
{
    return CheckEntry::checkKey(check, company, department);
}

void clsCheckRegister::setDialog(Dialog dialog) { dialogSlot() = std::move(dialog); }
const clsCheckRegister::Dialog& clsCheckRegister::dialog() { return dialogSlot(); }

void clsCheckRegister::print_report(clsReport& report)
{
    const Proc proc("clsCheckRegister_print_report");
    report.FontSize(12);
    // The counters and totals start from their defaults with each new run object, so printing
    // again never adds to earlier sums.
    CheckRegisterRun run{*this, report, TavrelGlobal::ledgerDb()};
    run.run();
}

void clsCheckRegister::CheckRegister(bool batch)
{
    const Proc proc("clsCheckRegister_CheckRegister");
    // Needs a report already owned by a shared_ptr; the run is given a shared pointer to it.
    const auto self = std::static_pointer_cast<clsCheckRegister>(shared_from_this());
    const auto start = [&](qint16 target) {
        clsReport& r = newRun();
        r.setReportName(kReportName);
        if (target == clsReport::PrinterTarget) r.setBatch(true);
        r.setTarget(target);
        if (target == clsReport::PreviewTarget) r.setActivateList(true);
        r.setRptObject(self);
        r.FontName(QStringLiteral("Courier New"));
        r.FontSize(12);
        print_report(r);
    };
    if (batch) {
        start(clsReport::PrinterTarget);
        // Makes the next test end the method, so a batch run never reaches the dialog, and keeps a
        // later onRelease from reopening it while the flag stands.
        TavrelGlobal::gReportStop = true;
    }
    if (TavrelGlobal::gReportStop) return;
    // The dialog works on this very object, so the criteria it sets are the ones printed, and
    // Cancel is read only after it returns. With no dialog installed the report counts as
    // cancelled.
    if (dialogSlot()) dialogSlot()(*this);
    else {
        Cancel = true;
        TavrelGlobal::gReportStop = true;
    }
    if (Cancel) return;
    start(clsReport::PreviewTarget);
}

void clsCheckRegister::onRelease()
{
    if (TavrelGlobal::gReportStop) return;
    // The lambda captures nothing: the reopened register is a new object and takes no criteria
    // from this one.
    postReopen([] { makeReportObject<clsCheckRegister>()->CheckRegister(false); });
}

// The positions are the format shared with Unserialize, so both must change together. A shorter
// record grows to nine entries; a longer one keeps what lies beyond them.
void clsCheckRegister::Serialize(QVariantList& record) const
{
    while (record.size() < 9) record.append(QVariant());
    record[0] = QStringLiteral("CR");
    record[1] = Company;
    record[2] = Department;
    record[3] = StartCheck;
    record[4] = EndCheck;
    record[5] = StartDate;
    record[6] = EndDate;
    record[7] = CompanyName;
    record[8] = DepartmentName;
}

void clsCheckRegister::Unserialize(const QVariantList& record)
{
    // A missing entry reads as an empty QVariant, which gives 0, an invalid date or an empty text.
    // A record of four entries therefore sets EndCheck to 0, not to the default 999999.
    const auto at = [&](int i) { return i < record.size() ? record[i] : QVariant(); };
    Company = at(1).toInt();
    Department = at(2).toInt();
    StartCheck = at(3).toInt();
    EndCheck = at(4).toInt();
    StartDate = at(5).toDate();
    EndDate = at(6).toDate();
    CompanyName = at(7).toString();
    DepartmentName = at(8).toString();
}

void clsCheckRegister::setDates(const QDate& start, const QDate& end)
{
    StartDate = start;
    EndDate = end;
}
