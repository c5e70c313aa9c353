/*
 * Checks an invoice or template form, stores it with its distribution lines and posts it if it was
 * paid beforehand. save runs check first, then takes a batch number and asks its questions, and
 * only then opens the write transaction, where it tests again what other workstations can upset.
 * newLines carries the outcome of the questions to the write. The splits window and the posting
 * follow the commit, and a failure in either leaves the invoice saved.
 */
#include "payables/InvoiceEntry.h"
#include "core/ControlTable.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "payables/InvoicePosting.h"
#include "payables/EntryText.h"
#include "payables/InvoiceBook.h"
#include "payables/InvoiceLookups.h"
#include "payables/InvoicePayment.h"
#include "payables/Memos.h"
#include "payables/VendorMaster.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace InvoiceEntry {

using DistributionEntry::Line;
using TavrelGlobal::typedMoney;

namespace {

// An AppError with this number ends a save without a message; the catch blocks around the
// questions and the write test for it.
constexpr int ObjectInvalid = 3420;

// An empty date field holds blanks and the separators of its mask only.
bool dateEmpty(const QString& text)
{
    return QString(text).remove(QLatin1Char('/')).trimmed().isEmpty();
}

// An empty field becomes a null variant, which is stored as NULL. Text that is no date must have
// been refused by check before it gets here.
QVariant dateValue(const QString& text)
{
    if (dateEmpty(text)) return QVariant();
    return Vb::parseDate(text);
}


// Empty text is 0, meaning no check; nullopt means refused. "12.5", "-1" and "2147483648" are
// refused, "2147483647" passes, so the cast to qint32 cannot overflow.
std::optional<qint32> wholeNumber(const QString& text)
{
    const QString t = Vb::Trim(text);
    if (t.isEmpty()) return 0;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > 2147483647) return std::nullopt;
    return qint32(n);
}

// Unreadable text would silently become 0 here, so save calls this only after check has refused
// such text.
Currency money(const QString& text) { return typedMoney(text).value_or(Currency()); }

// The allocation flag from the lines as stored, inside the caller's transaction.
void storeAllocation(db::Database& d, const TavrelGlobal::InvoiceBook& book, qint64 key, Currency amount, qint32 company,
                     qint32 department, Result& result)
{
    // The total is read back from the table, so it is also right when an edited invoice kept its
    // old lines. An amount of 100.00 with stored lines of 60.00 and 40.00 sets the flag; lines of
    // 60.00 and 30.00, or a company of 0, clear it.
    result.distributionTotal = DistributionEntry::storedTotal(d, book, key);
    result.allocationComplete = company > 0 && department > 0 && amount == result.distributionTotal;
    d.execute(QStringLiteral("UPDATE \"%1\" SET AllocationFlag = ? WHERE InvoiceKey = ?").arg(book.invoiceTable()),
              {result.allocationComplete, key});
}

// Posts a pre-paid invoice after its save. It counts as posted only when it has left the unpaid
// invoices under that check; otherwise the clerk is told and the invoice waits, unposted.
void postPrePaid(db::Database& d, Result& result, const QString& number, qint32 company, qint32 vendor, qint32 checkNumber,
                 const QDate& checkDate, Currency net)
{
    TavrelGlobal::PaymentRecord p;
    // Padded or cut to exactly 20 characters: "INV7" gets 16 trailing blanks.
    p.InvoiceNumber = Vb::Left(number + Vb::Space(20), 20);
    p.Company = company;
    p.VendorNumber = vendor;
    p.AmountPaid = net;
    p.Batch = result.batchNumber;
    p.CheckNumber = checkNumber;
    p.PostingDate = p.CheckDate = checkDate;
    p.PayFlag = 4;
    // Starts as failed, so when Post_Invoice throws, the message below points to the logs.
    qint16 status = TavrelGlobal::PostingFailed;
    try {
        status = TavrelGlobal::Post_Invoice(qint32(result.invoiceKey), result.batchNumber, TavrelGlobal::gGLCashAccount, p);
        // The status alone is not enough, since it also covers a skipped invoice. The row must
        // also be gone from Invoices under this check number.
        result.posted = status == TavrelGlobal::PostedOrSkipped &&
                        d.scalar(QStringLiteral("SELECT count(*) FROM Invoices WHERE InvoiceKey = ? AND CheckNumber = ?"),
                                 {result.invoiceKey, checkNumber})
                                .toInt() == 0;
    } catch (const AppError& e) {
        // Only logged here, because the message at the end tells the clerk.
        LogError::WriteErrorLog(e.description(), e.number(), LogError::currentProc());
    }
    if (result.posted) return;
    const QString why = status == TavrelGlobal::NoDistributionLines
                            ? QStringLiteral("it has no distribution lines.")
                            : QStringLiteral("the error log and \"%1\" say why.").arg(TavrelGlobal::PostingLogName);
    LogError::ErrMsgBox(QStringLiteral("Invoice %1 was saved but not posted: %2 It stays among the unpaid invoices until "
                                       "\"Post Invoices\" posts it.")
                            .arg(number, why),
                        Msg::OKOnly | Msg::Exclamation, Title);
}

}  // namespace

// Tests the form alone, without the database, and returns the first refusal it meets, so the order
// of the tests decides which message the clerk sees. save relies on a pass: it dereferences the
// vendor and the check number and reads the amounts without testing them again.
std::optional<QString> check(const Form& f)
{
    if (!f.vendor || Vb::Trim(f.invoiceNumber).isEmpty()) return QStringLiteral("No Invoice Number has been entered.");
    if (Vb::Trim(f.invoiceNumber).size() > NumberWidth)
        return QStringLiteral("The Invoice Number may be at most %1 characters long.").arg(NumberWidth);
    if (f.memo.size() > MemoWidth) return QStringLiteral("The Memo Line may be at most %1 characters long.").arg(MemoWidth);
    // These small tables hold references into the form, which avoids copying the texts; they must
    // not outlive this call.
    const struct { const QString& text; const char* label; } texts[] = {{f.invoiceNumber, "Invoice Number"}, {f.memo, "Memo Line"}};
    for (const auto& t : texts)
        if (std::optional<QString> refusal = TavrelGlobal::controlCharacterRefusal(t.text, QLatin1String(t.label))) return refusal;
    const struct { const QString& text; const char* label; } dates[] = {
        {f.date, "Invoice Date"}, {f.dueDate, "Due Date"}, {f.checkDate, "Check Date"}};
    for (const auto& d : dates)
        if (!dateEmpty(d.text) && !Vb::parseDate(d.text).isValid())
            return QStringLiteral("The %1 is not a valid date.").arg(QLatin1String(d.label));
    // A negative invoice amount is a vendor's credit.
    const struct { const QString& text; const char* label; bool signedAmount; } amounts[] = {
        {f.amount, "Invoice Amount", true}, {f.allowance, "Allowance", false}, {f.discount, "Discount", false},
        {f.amountToPay, "Amount to Pay", false}, {f.amountPaid, "Amount Paid", false}};
    for (const auto& a : amounts) {
        const std::optional<Currency> value = typedMoney(a.text);
        // Tested before the size, so "-5" as Allowance is called negative, while "-5" as Invoice
        // Amount passes as a credit. Unreadable text has no value, skips this test and is refused
        // by amountRefusal below.
        if (value && !a.signedAmount && *value < Currency())
            return QStringLiteral("The %1 may not be negative.").arg(QLatin1String(a.label));
        const QString wrong = TavrelGlobal::amountRefusal(a.text, LargestAmount);
        if (!wrong.isEmpty()) return QStringLiteral("The %1 %2").arg(QLatin1String(a.label), wrong);
    }
    if (!wholeNumber(f.checkNumber)) return QStringLiteral("The Check Number must be a whole number.");
    return std::nullopt;
}

// The discount means two things. Without a check number it is a percentage: 2 on an amount of
// 1,000.00 with an allowance of 100.00 gives 2% of 900.00, or 18.00. With a check number it is
// already money, and 2 stays 2.00. Halves go to the even cent: 2.5% of 25.00 is 0.625 and becomes
// 0.62.
Currency discountAmount(Currency discount, Currency amount, Currency allowance, qint32 checkNumber)
{
    if (checkNumber > 0) return discount;
    // discount% of (amount - allowance) exactly, then to the cent, halves to even.
    return Currency::mulDiv(amount - allowance, discount, Currency::fromUnits(100), 2);
}

Result save(db::Database& d, const Form& form, const Context& ctx)
{
    const Proc proc("Invoice_SaveInvoice");
    Result result;
    // Shows a message box and so waits for the clerk. It must not be called while a transaction is
    // open, which is why write() returns its refusal as text.
    auto refuse = [&](const QString& text) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(text, Msg::OKOnly, Title);
        result.status = Result::Refused;
        return result;
    };
    if (const std::optional<QString> refusal = check(form)) return refuse(*refusal);

    const TavrelGlobal::InvoiceBook& book = ctx.book;
    const QString invoices = book.invoiceTable();
    const qint32 vendor = *form.vendor;
    const QString number = Vb::Trim(form.invoiceNumber);
    const qint32 company = form.company.value_or(0);
    const qint32 department = form.department.value_or(0);
    const qint16 checkGroup = qint16(std::max(form.checkGroup, 0));
    const qint32 checkNumber = *wholeNumber(form.checkNumber);
    // Not const: a zero amount may be replaced below by the sum of the vendor's default lines.
    Currency amount = money(form.amount);
    const Currency discount = money(form.discount);
    const bool editMode = ctx.loadedKey.has_value();
    const QString goneVendor =
        QStringLiteral("Vendor# %1 is no longer on file: this invoice cannot be saved. Delete it from the invoice list, "
                       "or enter it again for another vendor.").arg(vendor);
    const QString takenNumber = QStringLiteral("This vendor already has an invoice numbered %1.").arg(number);
    const QString goneInvoice = QStringLiteral("Invoice %1 was deleted or paid at another workstation while it was open "
                                               "here; it was not saved.").arg(number);
    // This and numberTaken run twice, before the questions to spare the clerk useless answers, and
    // again inside the transaction, where the result counts.
    auto vendorOnFile = [&] {
        return d.scalar(QStringLiteral("SELECT count(*) FROM Vendors WHERE VendorNumber = ?"), {vendor}).toInt() > 0;
    };
    // Invoices hold one number per vendor; templates may repeat a description.
    auto numberTaken = [&] {
        // Leaving out the loaded key keeps an edited invoice from clashing with its own row; a new
        // invoice passes 0, the key of an invoice not stored yet.
        return !book.templates &&
               d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE VendorNumber = ? AND InvoiceNumber = ? AND InvoiceKey <> ?")
                            .arg(invoices),
                        {vendor, number, ctx.loadedKey.value_or(0)})
                       .toInt() > 0;
    };

    try {
        // Both tests come before takeNext, so these refusals use up no batch number. A later
        // refusal or a declined question does not give the number back.
        if (!vendorOnFile()) return refuse(goneVendor);
        if (numberTaken()) return refuse(takenNumber);
        // Every save uses up one batch number, before and outside the transaction.
        result.batchNumber = qint32(ControlTable::takeNext(d, ControlTable::Counter::GLBatchNumber).value_or(1));
        // Refreshed on each save because postPrePaid hands this global to the posting.
        TavrelGlobal::gGLCashAccount = qint32(d.scalar(QStringLiteral("SELECT GLCashAccount FROM Control")).toLongLong());
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::OKOnly, LogError::currentProc());
        return result;
    }

    // Ask first: every question and window of the save comes before its transaction.
    if (TavrelGlobal::InHistory(vendor, number)) {
        result.status = Result::Declined;
        return result;
    }

    std::optional<std::vector<Line>> newLines;   // nullopt: an edited invoice keeps its stored lines
    // A template takes the batch of its book, an edited invoice keeps the one it is stored with,
    // and a new invoice gets 0. This is not result.batchNumber, which goes to the posting.
    qint32 batch = 0;
    try {
        if (book.templates) batch = book.batchKey;
        else if (editMode) {
            const QVariant stored =
                d.scalar(QStringLiteral("SELECT COALESCE(Batch, 0) FROM \"%1\" WHERE InvoiceKey = ?").arg(invoices), {*ctx.loadedKey});
            // COALESCE turns an empty Batch into 0, so a null result can only mean that the row is
            // gone.
            if (stored.isNull()) return refuse(goneInvoice);
            batch = qint32(stored.toLongLong());
        }
        const QVariant journal = d.scalar(QStringLiteral("SELECT Journal FROM Vendors WHERE VendorNumber = ?"), {vendor});
        const QString vj = journal.isNull() ? QString() : journal.toString();
        const Line singleLine{company, department, form.account.value_or(0), amount,
                              form.journal && !form.journal->isEmpty() ? *form.journal : vj};
        std::vector<Line> lines;
        if (editMode) {
            lines = DistributionEntry::readLines(d, book, *ctx.loadedKey);
            // With the splits closed, a chosen account replaces however many lines were stored by
            // one line for the full amount. Otherwise newLines stays unset and the write leaves
            // the stored lines alone.
            if (!ctx.splitsOpen && form.account) newLines = lines = {singleLine};
        } else {
            const std::vector<VendorMaster::CategoryLine> defaults = VendorMaster::readCategories(d, vendor);
            // Without default lines and without an account, newLines becomes an empty vector, so
            // the new invoice is stored with no lines.
            if (defaults.empty()) {
                if (form.account) lines.push_back(singleLine);
            } else {
                for (const VendorMaster::CategoryLine& c : defaults) {
                    Line l;
                    // A default line without a company or department takes the invoice's. The
                    // message below is only a notice, shown for each differing line; the line is
                    // kept.
                    l.company = c.company > 0 ? c.company : company;
                    l.department = c.department > 0 ? c.department : department;
                    if (l.company != company || l.department != department)
                        LogError::ErrMsgBox(QStringLiteral("Company/Department numbers do not match between Invoice and Distributions"),
                                            Msg::OKOnly, QString());
                    // A single default line takes the whole amount, several keep their fixed
                    // amounts. Defaults of 30.00 and 50.00 on an invoice of 100.00 add up to
                    // 80.00, which brings up the distribution window below.
                    l.amount = defaults.size() == 1 ? amount : c.amount;
                    l.account = c.account;
                    l.journal = Vb::Trim(c.journal).isEmpty() ? vj : c.journal;
                    lines.push_back(l);
                }
                // A zero amount takes the sum of the defaults, here 80.00 for 30.00 and 50.00.
                // This must come before the comparison below, which would otherwise see a
                // mismatch.
                if (amount.isZero()) amount = DistributionEntry::total(lines);
            }
            newLines = lines;
        }
        // If the window returns nothing, the save still goes on with the lines it had; they do not
        // add up, so storeAllocation clears the flag. With the splits open the window waits until
        // after the save.
        if (!ctx.splitsOpen && amount != DistributionEntry::total(lines) && ctx.showDistributions) {
            const DistributionEntry::Invoice shown{book, ctx.loadedKey.value_or(0), vendor, amount, company, department};
            if (std::optional<std::vector<Line>> chosen = ctx.showDistributions(shown, lines)) newLines = std::move(*chosen);
        }
    } catch (const AppError& e) {
        if (e.number() != ObjectInvalid) LogError::ReportError(e, QString(), Msg::OKOnly, LogError::currentProc());
        return result;
    }

    // Then write, in one short transaction, checking again what another workstation may have
    // changed while the questions were up. A refusal is shown once the transaction has ended.
    bool packFailed = false;   // the memo line, part of packing the window into the row
    // Returns the refusal text, or nullopt once committed. Each early return or throw leaves
    // before commit, and the transaction ends with nothing written.
    auto write = [&]() -> std::optional<QString> {
        db::Transaction txn(d);
        if (editMode && d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE InvoiceKey = ?").arg(invoices), {*ctx.loadedKey})
                                .toInt() == 0)
            return goneInvoice;
        if (!vendorOnFile()) return goneVendor;
        if (numberTaken()) return takenNumber;
        // The values stand in the order of the column list below, which serves both UPDATE and
        // INSERT. A new column needs its value at the same position and one more placeholder in
        // the INSERT.
        const QVariantList values{
            vendor, number, dateValue(form.date), dateValue(form.dueDate), QVariant::fromValue(amount),
            QVariant::fromValue(money(form.allowance)), QVariant::fromValue(discount),
            QVariant::fromValue(discountAmount(discount, amount, money(form.allowance), checkNumber)),
            QVariant::fromValue(money(form.amountToPay)), QVariant::fromValue(money(form.amountPaid)),
            qint16(std::max(form.payFlag, 0)), checkGroup, checkNumber, dateValue(form.checkDate), company, department, batch};
        const QString columns = QStringLiteral(
            "VendorNumber, InvoiceNumber, [Date], PayDueDate, Amount, Allowance, Discount, DiscountAmount, AmountToPay, "
            "AmountPaid, PayFlag, CheckGroup, CheckNumber, CheckDate, Company, Department, Batch");
        qint64 key = 0;
        try {
            if (editMode) {
                key = *ctx.loadedKey;
                QStringList sets;
                // The list is split at a comma and one blank, so the column text must keep exactly
                // that separator. The key is bound last, for the WHERE.
                for (const QString& c : columns.split(QStringLiteral(", "))) sets << c + QStringLiteral(" = ?");
                if (d.execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE InvoiceKey = ?").arg(invoices, sets.join(QStringLiteral(", "))),
                              values + QVariantList{key}) == 0)
                    throw AppError::noCurrentRecord();
            } else {
                d.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(invoices, columns),
                          values);
                key = d.lastInsertId();
            }
        } catch (const AppError& e) {
            // Another workstation can still take the number after numberTaken has looked. The
            // duplicate key then gives the same refusal as the test would have; other errors go on
            // to the outer catch.
            if (e.number() != JetError::DuplicateKey) throw;
            return takenNumber;
        }
        result.invoiceKey = key;
        try {
            TavrelGlobal::writeMemo(d, TavrelGlobal::memoKey(vendor, company, department, checkGroup, batch, book.templates),
                                    form.memo, form.company && form.department);
        } catch (const AppError&) {
            // Only noted here, since a report would hold the transaction open; the throw lets it
            // roll back first.
            packFailed = true;
            throw;
        }
        if (newLines) DistributionEntry::replaceLines(d, book, key, *newLines);
        // Has to follow replaceLines, because it adds up the lines as they now stand in the table.
        storeAllocation(d, book, key, amount, company, department, result);
        txn.commit();
        return std::nullopt;
    };
    try {
        if (const std::optional<QString> refusal = write()) return refuse(*refusal);
    } catch (const AppError& e) {
        // Told once the transaction has rolled back; a failed memo line as a failure packing the window.
        if (packFailed) {
            MessageHost::current().beep();
            LogError::ReportError(e, QString(), Msg::Critical, PackTitle);
        } else if (e.number() != ObjectInvalid) {
            LogError::ReportError(e, QString(), Msg::OKOnly, LogError::currentProc());
        }
        result.status = Result::Failed;
        return result;
    }
    result.amount = amount;
    result.status = Result::Saved;

    // "Show Splits": the window opens on the saved invoice; what it chose is a write of its own.
    if (ctx.splitsOpen && ctx.showDistributions) {
        try {
            const std::optional<std::vector<Line>> chosen =
                ctx.showDistributions(DistributionEntry::readInvoice(d, book, result.invoiceKey),
                                      DistributionEntry::readLines(d, book, result.invoiceKey));
            if (chosen) {
                db::Transaction txn(d);
                // Read again inside the transaction, since the invoice may have changed while the
                // window was up. If it is gone, readInvoice throws before any line is replaced.
                // The flag is then set against the amount as stored now, not the one the window
                // showed.
                const DistributionEntry::Invoice stored = DistributionEntry::readInvoice(d, book, result.invoiceKey);
                DistributionEntry::replaceLines(d, book, result.invoiceKey, *chosen);
                storeAllocation(d, book, result.invoiceKey, stored.amount, stored.company, stored.department, result);
                txn.commit();
            }
        } catch (const AppError& e) {
            LogError::ReportError(e, QStringLiteral("The distributions were not saved: "), Msg::OKOnly, DistributionEntry::Title);
        }
    }

    // Paid beforehand: posted at once. A failing posting does not undo the save; the clerk is told.
    const QVariant checkDate = dateValue(form.checkDate);
    // allocationComplete comes from the latest write, so lines corrected in the splits window let
    // the invoice be posted, and lines that no longer add up hold it back. Templates are never
    // posted here.
    if (!book.templates && result.allocationComplete && !checkDate.isNull() && checkNumber > 0)
        postPrePaid(d, result, number, company, vendor, checkNumber, checkDate.toDate(),
                    TavrelGlobal::invoicePayment(amount, money(form.amountPaid), money(form.amountToPay), discount).net);
    return result;
}

}  // namespace InvoiceEntry
