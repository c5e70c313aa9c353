/*
 * Turns due templates into invoices, one transaction per template. The timer entry point calls
 * generate, which reads the two Control settings, marks the day and then walks InvoicesBatch. For
 * a due template it works out the next due date and hands both dates to generateOne, which fills
 * the new row, searches a free number, stores row and lines and moves the template's date. An
 * AppError from one template is caught inside the loop, so it ends that template's work and not
 * the run.
 */
#include "payables/RecurringGeneration.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "payables/BatchRun.h"
#include "payables/RecurringBatches.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"

namespace RecurringGeneration {

// Vb::DateSerial carries a month above 12 into the next year, so November plus 3 months becomes
// February. A day that runs over is not restored later: 31 January 2023 monthly gives 3 March, and
// the step after that starts from the 3rd and gives 3 April.
QDate nextDueDate(const QDate& due, int frequency)
{
    // Month steps keep the day; a day past the month's end runs into the next month.
    switch (frequency) {
    case OnDemand: return due;
    case Weekly: return due.addDays(7);
    case SemiMonthly: return due.addDays(14);
    case Monthly: return Vb::DateSerial(due.year(), due.month() + 1, due.day());
    case BiMonthly: return Vb::DateSerial(due.year(), due.month() + 2, due.day());
    case Quarterly: return Vb::DateSerial(due.year(), due.month() + 3, due.day());
    case Yearly: return Vb::DateSerial(due.year() + 1, due.month(), due.day());
    default: return due;
    }
}

// Pure text building; whether the number is free is for the caller to test. For "OFFICE RENT
// MAIN", due 5 March 2024, n = 2: mode 0 gives "20240305-2", mode 1 "OFFICE RENT20240305-2" and
// mode 2 "OFFICE RENT-2". Width matters in the default case alone.
QString invoiceNumber(int mode, const QString& description, const QDate& due, int n, int width)
{
    const QString date = Vb::Format(qint64(due.year()) * 10000 + due.month() * 100 + due.day(), QStringLiteral("00000000"));
    const QString suffix = QStringLiteral("-") + Vb::Format(qint64(n), QStringLiteral("#####"));
    switch (mode) {
    case 0: return date + suffix;
    case 1: return Vb::Left(description, 11) + date + suffix;
    case 2: return Vb::Left(description, 11) + suffix;
    default:
        // The description alone clashes with the invoice made from it the period before.
        return n <= 1 ? description : Vb::Left(description, std::max(0, width - int(suffix.size()))) + suffix;
    }
}

namespace {

using RecurringBatches::NewRow;

// An exception on the way out skips the commit, so the transaction undoes what was written so far
// and generate reports the template.
void generateOne(db::Database& d, const db::RowValues& tmpl, const QDate& due, const QDate& next, int mode, bool live)
{
    const QString target = live ? QStringLiteral("Invoices") : QStringLiteral("InvoicesPending");
    db::Transaction txn(d);
    NewRow row = RecurringBatches::rowFromTemplate(d, tmpl, target, false);
    // The copy by position brings the template's PayFlag along, which holds its repeat frequency.
    // The invoice gets 1 there instead.
    row.set(QStringLiteral("PayFlag"), qint16(1));
    // The first number not yet held for the vendor: two templates of one vendor due the same
    // day, and a number made in an earlier period, move on to the next suffix.
    const QString description = tmpl.text(QStringLiteral("InvoiceNumber"));
    const int width = RecurringBatches::invoiceNumberWidth(d, target);
    QString number;
    for (int n = 1;; ++n) {
        // Tested before a new number is built, so the message still holds the last one tried: with
        // a limit of 99, the throw comes at n = 100 and names the number made with n = 99.
        if (n > MaxNumberTries)
            throw AppError(JetError::DuplicateKey, QStringLiteral("No free invoice number was found (last tried: %1).").arg(number));
        number = invoiceNumber(mode, description, due, n, width);
        // Looks in the table being written to, so a staged invoice is compared with
        // InvoicesPending and not with Invoices.
        if (!RecurringBatches::numberTaken(d, target, tmpl.value(QStringLiteral("VendorNumber")), number)) break;
    }
    row.set(QStringLiteral("InvoiceNumber"), number);
    // A paid template must not hand the same check to every invoice it makes.
    if (tmpl.integer(QStringLiteral("CheckNumber")) > 0 || !tmpl.isNull(QStringLiteral("CheckDate"))) {
        row.set(QStringLiteral("CheckNumber"),
                RecurringBatches::takeBatchCheckNumber(d, qint32(tmpl.integer(QStringLiteral("Company"))),
                                                       qint32(tmpl.integer(QStringLiteral("Department")))));
        row.set(QStringLiteral("CheckDate"), due);
    }
    // The row goes in first because its new key is what ties the copied lines to it.
    const qint64 key = RecurringBatches::insertRow(d, row);
    RecurringBatches::copyTemplateLines(d, tmpl.integer(QStringLiteral("InvoiceKey")), key,
                                        live ? QStringLiteral("InvoiceDistributions") : QStringLiteral("InvPendDistributions"));
    if (live) BatchRun::MemoLine(d, tmpl, qint32(tmpl.integer(QStringLiteral("Batch"))));
    // Belongs inside the same transaction as the invoice. Stored separately, a failure between the
    // two would leave the template due, and the next run would invoice the same period again under
    // the next suffix.
    d.execute(QStringLiteral("UPDATE InvoicesBatch SET PayDueDate = ? WHERE InvoiceKey = ?"),
              {next, tmpl.integer(QStringLiteral("InvoiceKey"))});
    txn.commit();
}

}  // namespace

// Without a Control row the defaults stand: invoices are staged and numbered by mode 0. If Control
// cannot be read, the run ends with an empty summary before the day is marked.
Summary generate(db::Database& d)
{
    const Proc proc("TavrelGlobal_BatchInvoiceCheck");
    Summary s;
    const QDate today = Clock::today();
    bool live = false;
    int mode = 0;
    try {
        db::Query control(d, QStringLiteral("SELECT RecurStaging, RecurInvoice FROM Control"));
        if (control.next()) {
            live = control.integer(QStringLiteral("RecurStaging")) != 0;
            mode = int(control.integer(QStringLiteral("RecurInvoice")));
        }
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
        return s;
    }
    // Stands outside the try blocks, so an AppError here leaves generate and is reported by
    // BatchInvoiceCheck. The global follows the table, and so changes only once the update has
    // succeeded.
    d.execute(QStringLiteral("UPDATE Control SET BatchDate = ?"), {today});
    TavrelGlobal::gBatchDate = today;

    // Key order decides who gets the lower suffix when two templates of a vendor compete for one
    // number.
    db::Recordset templates = d.openTable(QStringLiteral("InvoicesBatch"), QString(), {}, QStringLiteral("InvoiceKey"));
    for (templates.moveFirst(); !templates.eof(); templates.moveNext()) {
        try {
            const QDate due = templates.date(QStringLiteral("PayDueDate"));
            if (!due.isValid()) {
                LogError::WriteErrorLog(QStringLiteral("The recurring invoice %1 has no next due date and is never generated.")
                                            .arg(RecurringBatches::templateName(templates)),
                                        0, LogError::currentProc());
                continue;
            }
            // A template due today is included. One that is behind gets one invoice per run:
            // weekly, due 1 March and run on 20 March, it makes the invoice for 1 March and moves
            // to 8 March.
            if (due > today) continue;
            const QVariant frequency = templates.value(QStringLiteral("PayFlag"));
            const QDate next = frequency.isNull() ? due : nextDueDate(due, frequency.toInt());
            generateOne(d, templates, due, next, mode, live);
            ++s.generated;
        } catch (const AppError& e) {
            ++s.failed;
            LogError::ReportError(e, QStringLiteral("The recurring invoice %1 was not generated: ")
                                         .arg(RecurringBatches::templateName(templates)),
                                  Msg::Critical, Title);
        }
    }
    return s;
}

}  // namespace RecurringGeneration

namespace TavrelGlobal {

// The checked flag is set after the catch, so a run that failed with an AppError also counts as
// checked.
void BatchInvoiceCheck()
{
    try {
        RecurringGeneration::generate(ledgerDb());
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, RecurringGeneration::Title);
    }
    gBatchChecked = true;
}

}  // namespace TavrelGlobal
