/*
 * Walks the templates of a batch in key order and, for each, builds a row, settles its number by
 * repeated attempts and stores the result. The small functions at the top decide whether to ask,
 * check the reply and compose a number, while ProcessInvoices drives them and does the storing.
 * Answers travel through State, which the caller owns, so what was typed for one template can
 * serve later attempts and later templates. An attempt that meets a taken number loops with the
 * next suffix, a skipped template leaves the run going, and an AppError that escapes the loop ends
 * it.
 */
#include "payables/BatchRun.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "payables/InvoiceBook.h"
#include "payables/Memos.h"
#include "payables/RecurringBatches.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace BatchRun {

namespace {

using RecurringBatches::NewRow;

// Option 4 is in this list and in the manual one, since it takes both a typed entry and a date.
// Options 0 to 2 are in neither, so for them only a pre-paid check brings up the prompt.
bool dateOption(int option) { return option == 4 || option == 5 || option == 6 || option == 8 || option == 9; }
bool manualOption(int option) { return option == 3 || option == 4 || option == 7; }

// Builds the date as one number: 5 March 2024 gives 20240000 + 300 + 5 = 20240305. The eight-digit
// format keeps leading zeros for small years.
QString yyyymmdd(const QDate& d)
{
    return Vb::Format(qint64(d.year()) * 10000 + d.month() * 100 + d.day(), QStringLiteral("00000000"));
}

PromptRequest request(db::Database& d, int option, bool prePaid, const State& st, const db::RowValues& tmpl)
{
    PromptRequest r;
    r.entryType = option;
    // Outside options 3 to 9 a prompt is raised only on account of a pre-paid check, so the check
    // row is always wanted there. For 3 to 9 the prompt may be about the number alone, and the
    // caller's value decides.
    r.prePaid = option < 3 || option > 9 ? true : prePaid;
    r.checkText = QString::number(st.checkNumber);
    r.checkDate = st.checkDate.isValid() ? st.checkDate : Clock::today();
    r.invoiceDate = st.runDate;
    const QString description = tmpl.text(QStringLiteral("InvoiceNumber"));
    if (option >= 0 && option <= 9) {
        QString vendor = QStringLiteral("* not found *");
        db::Query q(d, QStringLiteral("SELECT VendorName FROM Vendors WHERE VendorNumber = ?"), {tmpl.value(QStringLiteral("VendorNumber"))});
        if (q.next()) vendor = q.text(QStringLiteral("VendorName"));
        r.invoiceLabel = QStringList{
            QStringLiteral("Cmp/Dpt: %1/%2").arg(tmpl.integer(QStringLiteral("Company"))).arg(tmpl.integer(QStringLiteral("Department"))),
            QStringLiteral("Vendor: %1(%2)").arg(vendor).arg(tmpl.integer(QStringLiteral("VendorNumber"))),
            QStringLiteral("Description: ") + description,
            QStringLiteral("Amount: ") + Vb::Format(tmpl.currency(QStringLiteral("Amount")), QStringLiteral("###,###,###.00"))}
                             .join(QLatin1Char('\n'));
    }
    // The first label names what departmentLabel holds where that is filled (options 5 to 9); for
    // 3 and 4 it names the typed entry. Other options need no labels because nothing but the check
    // is asked.
    switch (option) {
    case 3: r.label1 = QStringLiteral("Manual Entry"); break;
    case 4:
        r.label1 = QStringLiteral("Manual Entry");
        r.label2 = QStringLiteral("Date");
        break;
    case 5:
        r.departmentLabel = QString::number(tmpl.integer(QStringLiteral("Department")));
        r.label1 = QStringLiteral("Department");
        r.label2 = QStringLiteral("Date");
        break;
    case 6:
    case 8:
    case 9:
        r.departmentLabel = description;
        r.label1 = QStringLiteral("Description");
        r.label2 = QStringLiteral("Date");
        break;
    case 7:
        r.departmentLabel = description;
        r.label1 = QStringLiteral("Description");
        r.label2 = QStringLiteral("Manual Entry");
        break;
    default: break;
    }
    return r;
}

// Null and text that is no number both become -1, which no option uses. Such a batch then takes
// the description unchanged as its invoice number.
int optionOf(const QVariant& v)
{
    bool ok = false;
    const int option = v.isNull() ? -1 : v.toInt(&ok);
    return ok ? option : -1;
}

}  // namespace

// Options 3 and 7 ask on the first attempt for every template, whereas the date options stop doing
// so once invDateFlag is set. A true prePaid asks on every attempt, so a taken number brings the
// prompt up again. For option 5, first attempt, not pre-paid: asked with the flag off, not asked
// with it on.
bool promptWanted(int option, bool prePaid, bool first, bool invDateFlag)
{
    if (option == 3 || option == 7) return prePaid || first;
    if (dateOption(option)) return prePaid || (first && !invDateFlag);
    return prePaid;
}

std::optional<QString> replyProblem(int option, const PromptReply& reply)
{
    // Skip comes first, so that empty fields never stand in the way of leaving a template out.
    if (reply.answer == PromptReply::Skip) return std::nullopt;
    if ((option == 3 || option == 7) && Vb::Trim(reply.manual).isEmpty())
        return QStringLiteral("Enter the Manual Entry, or choose SKIP INVOICE.");
    if (dateOption(option) && !reply.invoiceDate.isValid()) return QStringLiteral("Enter the Date, or choose SKIP INVOICE.");
    return std::nullopt;
}

// Example for option 5, department 12, 5 March 2024 and width 10: the first attempt gives
// "012030524"; the second reserves two characters for "-2", cuts the base to eight and gives
// "01203052-2". Options 0, 1, 2 and 4 do not use width. An unknown option ignores n, so each
// attempt yields the same text, which the caller has to detect.
QString invoiceNumber(int option, const QString& description, const QString& manual, qint32 department,
                      const QDate& runDate, int n, int width)
{
    const QString suffix = n <= 1 ? QString() : QStringLiteral("-") + Vb::Format(qint64(n), QStringLiteral("#####"));
    // The base gives way to the suffix, so every attempt is a different number.
    auto cut = [&](const QString& base) { return Vb::Left(base, std::max(0, width - int(suffix.size()))) + suffix; };
    const QString mmddyy = Vb::Format(runDate, QStringLiteral("mmddyy"));
    switch (option) {
    case 0: return yyyymmdd(runDate) + suffix;
    case 1: return Vb::Left(description, 11) + yyyymmdd(runDate) + suffix;
    case 2: return Vb::Left(description, 11) + suffix;
    case 3: return cut(manual);
    case 4: return Vb::Trim(manual) + mmddyy + suffix;
    case 5: return cut(Vb::Format(qint64(department), QStringLiteral("000")) + mmddyy);
    case 6: return cut(description + mmddyy);
    case 7: return cut(description + manual);
    case 8: return cut(description + Vb::Format(runDate, QStringLiteral("mmyy")));
    case 9: return cut(description + Vb::Format(runDate, QStringLiteral("yy")));
    default: return description;
    }
}

// Does nothing when the template has no memo. It opens no transaction itself: ProcessInvoices
// calls it inside the one for the invoice, so a rolled-back attempt takes the memo back too and
// the next attempt writes it again.
void MemoLine(db::Database& d, const db::RowValues& tmpl, qint32 batchKey)
{
    const qint32 vendor = qint32(tmpl.integer(QStringLiteral("VendorNumber")));
    const qint32 company = qint32(tmpl.integer(QStringLiteral("Company")));
    const qint32 department = qint32(tmpl.integer(QStringLiteral("Department")));
    const qint16 group = qint16(tmpl.integer(QStringLiteral("CheckGroup")));
    const std::optional<QString> text =
        TavrelGlobal::readMemo(d, TavrelGlobal::memoKey(vendor, company, department, group, batchKey, true));
    if (!text) return;
    TavrelGlobal::writeMemo(d, TavrelGlobal::memoKey(vendor, company, department, group, batchKey, false), *text, true);
}

qint32 GetCheckNumber(db::Database& d, qint32 company, qint32 department)
{
    return RecurringBatches::takeBatchCheckNumber(d, company, department);
}

// Returns NoTemplates or Failed early, each after a message. On Failed, count still holds the
// invoices made before the error, and these stay stored because each was committed on its own.
// Only AppError is caught here; other exceptions reach the caller.
Outcome ProcessInvoices(db::Database& d, const Batch& batch, const Options& options, State& st, const Prompt& prompt,
                        const EditInvoice& edit)
{
    const Proc proc("InvoicesBatch_ProcessInvoices");
    TavrelGlobal::setInvoiceMode(false);
    TavrelGlobal::gBatchName = batch.name;
    TavrelGlobal::gBatchKey = batch.key;
    const int option = optionOf(batch.option);
    Outcome out;
    try {
        db::Recordset templates = d.openTable(QStringLiteral("InvoicesBatch"), QStringLiteral("Batch = ?"), {batch.key},
                                              QStringLiteral("InvoiceKey"));
        if (templates.recordCount() == 0) {
            LogError::ErrMsgBox(QStringLiteral("No invoices found in batch: ") + batch.name, Msg::OKOnly, TavrelGlobal::AppTitle);
            out.status = Outcome::NoTemplates;
            return out;
        }
        const int width = RecurringBatches::invoiceNumberWidth(d, QStringLiteral("Invoices"));
        for (templates.moveFirst(); !templates.eof(); templates.moveNext()) {
            // The template is read and asked about with no transaction open; only the writes of
            // one number are a transaction, so other workstations never wait on the prompt.
            NewRow row = RecurringBatches::rowFromTemplate(d, templates, QStringLiteral("Invoices"), true);
            const QDate today = Clock::today();
            const QDate date = options.invoiceDate.value_or(today);
            row.set(QStringLiteral("Date"), date);
            row.set(QStringLiteral("PayDueDate"), options.dueDate.value_or(today));
            st.runDate = date;
            row.set(QStringLiteral("PayFlag"), QVariant());

            bool prePaid = false, autoCheck = false;
            const qint64 templateCheck = templates.integer(QStringLiteral("CheckNumber"));
            // A check number above zero makes the template pre-paid. A check date without such a
            // number asks for an automatic check, and with neither the invoice gets no check here.
            if (!templates.isNull(QStringLiteral("CheckDate")) || templateCheck > 0) {
                if (templateCheck > 0) {
                    prePaid = true;
                    // Counted once per template and before the attempts, so retries for a taken
                    // number keep the same check. If 1001 was accepted with the flag ticked, the
                    // next pre-paid template gets 1002.
                    if (st.invCheckFlag) ++st.checkNumber;
                } else {
                    autoCheck = true;
                }
            }

            const qint64 templateKey = templates.integer(QStringLiteral("InvoiceKey"));
            const QVariant vendor = templates.value(QStringLiteral("VendorNumber"));
            std::optional<qint64> key;
            bool skipped = false;
            bool removed = false;
            QString previous;
            // Ends when a row was inserted or the template is skipped. Each continue below moves
            // on to the next suffix.
            for (int n = 1; !key && !skipped; ++n) {
                // With the check number counted on, pre-paid alone no longer asks. The request
                // still gets the plain prePaid value, so a prompt raised for the number shows the
                // check row as well.
                if (promptWanted(option, prePaid && !st.invCheckFlag, n == 1, st.invDateFlag)) {
                    const PromptReply reply = prompt(request(d, option, prePaid, st, templates));
                    if (reply.answer == PromptReply::Skip) {
                        skipped = true;
                        break;
                    }
                    if (const std::optional<QString> problem = replyProblem(option, reply)) {
                        LogError::ErrMsgBox(*problem + QStringLiteral(" No invoice was made from ") +
                                                RecurringBatches::templateName(templates) + QStringLiteral("."),
                                            Msg::OKOnly, TavrelGlobal::AppTitle);
                        skipped = true;
                        break;
                    }
                    // Kept in the run state because attempts from the second on, and templates
                    // that are not asked about, build their number from it.
                    if (manualOption(option)) st.manualText = reply.manual;
                    if (dateOption(option)) st.runDate = reply.invoiceDate;
                    st.checkNumber = qint32(Vb::Val(reply.checkText));
                    st.checkDate = reply.checkDate;
                    // Only Accept changes the two run-wide flags; Edit leaves them as they were
                    // and just marks this invoice for opening.
                    if (reply.answer == PromptReply::Accept) {
                        st.invDateFlag = reply.useDateForAll;
                        st.invCheckFlag = reply.keepCheck;
                    } else {
                        st.invDistFlag = true;
                    }
                }
                const QString number = invoiceNumber(option, templates.text(QStringLiteral("InvoiceNumber")), st.manualText,
                                                     qint32(templates.integer(QStringLiteral("Department"))), st.runDate, n,
                                                     width);
                // Guards against endless looping. Attempt 100 is refused, and so is a number equal
                // to the one before, as happens on attempt 2 with an unknown option. The exception
                // leaves the template loop too, so later templates of the batch are not processed.
                if (n > MaxNumberTries || (n > 1 && number == previous))
                    throw AppError(JetError::DuplicateKey,
                                   QStringLiteral("No free invoice number was found for the recurring invoice %1 (last tried: %2).")
                                       .arg(RecurringBatches::templateName(templates), previous));
                previous = number;
                // Checked before any transaction is open, so a number known to be taken costs no
                // rollback. The duplicate-key handler below covers one that is taken between this
                // check and the insert.
                if (RecurringBatches::numberTaken(d, QStringLiteral("Invoices"), vendor, number)) continue;
                row.set(QStringLiteral("InvoiceNumber"), number);
                if (dateOption(option)) row.set(QStringLiteral("Date"), st.runDate);
                if (prePaid) {
                    row.set(QStringLiteral("CheckNumber"), st.checkNumber);
                    row.set(QStringLiteral("CheckDate"), st.checkDate.isValid() ? QVariant(st.checkDate) : QVariant());
                }

                // Lives for one attempt only. Leaving the loop body by break, continue or an
                // exception before the commit drops everything written since this line.
                db::Transaction txn(d);
                // Another workstation may have removed the template while the prompt was up; it is
                // said once the transaction is gone.
                if (d.scalar(QStringLiteral("SELECT count(*) FROM InvoicesBatch WHERE InvoiceKey = ?"), {templateKey}).toLongLong() ==
                    0) {
                    removed = true;
                    skipped = true;
                    break;
                }
                MemoLine(d, templates, batch.key);
                // Taken inside the transaction, so a failed attempt gives the check number back.
                // The check date copies the row's date, which therefore has to be final by now,
                // including a date from the prompt.
                if (autoCheck) {
                    row.set(QStringLiteral("CheckNumber"),
                            GetCheckNumber(d, qint32(row.get(QStringLiteral("Company")).toLongLong()),
                                           qint32(row.get(QStringLiteral("Department")).toLongLong())));
                    row.set(QStringLiteral("CheckDate"), row.get(QStringLiteral("Date")));
                }
                try {
                    key = RecurringBatches::insertRow(d, row);
                } catch (const AppError& e) {
                    // Taken meanwhile by another workstation: the next number, after a rollback.
                    if (e.number() != JetError::DuplicateKey) throw;
                    continue;
                }
                // Needs the key of the inserted row, and runs before the commit so that no invoice
                // is ever stored without its lines.
                RecurringBatches::copyTemplateLines(d, templateKey, *key, QStringLiteral("InvoiceDistributions"));
                txn.commit();
            }
            if (removed)
                LogError::ErrMsgBox(QStringLiteral("The recurring invoice %1 was removed meanwhile. No invoice was made from it.")
                                        .arg(RecurringBatches::templateName(templates)),
                                    Msg::OKOnly, TavrelGlobal::AppTitle);
            if (skipped) {
                st.invDistFlag = false;   // an Edit answered for a template that made nothing opens nothing later
                continue;
            }
            // Reached only after a commit, so the count covers stored invoices and the edit
            // callback gets a key that exists.
            ++out.count;
            if (st.invDistFlag) {
                // Cleared before the callback runs, and also when no callback was given, so the
                // request cannot carry over to the next template.
                st.invDistFlag = false;
                if (edit) edit(*key);
            }
        }
        // Reached when all templates were gone through, even if each was skipped. An empty batch
        // or a failed run leaves the date as it was.
        d.execute(QStringLiteral("UPDATE BatchControl SET LastDate = ? WHERE \"Key\" = ?"), {Clock::now(), batch.key});
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::OKOnly, QString());
        out.status = Outcome::Failed;
        return out;
    }
    LogError::ErrMsgBox(QString::number(out.count) + QStringLiteral(" Invoices processed in batch: ") + batch.name, Msg::OKOnly,
                        TavrelGlobal::AppTitle);
    out.status = Outcome::Processed;
    return out;
}

}  // namespace BatchRun
