#include "payables/InvoiceEntry.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "payables/PayablesGlobals.h"
#include "payables/VendorMaster.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include <QRegularExpression>

namespace InvoiceEntry {

using DistributionEntry::Line;
using TavrelGlobal::typedMoney;

namespace {

constexpr int ObjectInvalid = 3420;

// An empty date field holds blanks and the separators of its mask only.
bool dateEmpty(const QString& text)
{
    return QString(text).remove(QLatin1Char('/')).trimmed().isEmpty();
}

// A real calendar date written MM/DD/YYYY; null otherwise.
QDate calendarDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

QVariant dateValue(const QString& text)
{
    if (dateEmpty(text)) return QVariant();
    return calendarDate(text);
}


std::optional<qint32> wholeNumber(const QString& text)
{
    const QString t = Vb::Trim(text);
    if (t.isEmpty()) return 0;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > 2147483647) return std::nullopt;
    return qint32(n);
}

__extension__ typedef __int128 Wide;   // products of two currency values

Currency money(const QString& text) { return typedMoney(text).value_or(Currency()); }

}  // namespace

std::optional<QString> check(const Form& f)
{
    if (!f.vendor || Vb::Trim(f.invoiceNumber).isEmpty()) return QStringLiteral("No Invoice Number has been entered.");
    if (Vb::Trim(f.invoiceNumber).size() > NumberWidth)
        return QStringLiteral("The Invoice Number may be at most %1 characters long.").arg(NumberWidth);
    if (f.memo.size() > MemoWidth) return QStringLiteral("The Memo Line may be at most %1 characters long.").arg(MemoWidth);
    const struct { const QString& text; const char* label; } dates[] = {
        {f.date, "Invoice Date"}, {f.dueDate, "Due Date"}, {f.checkDate, "Check Date"}};
    for (const auto& d : dates)
        if (!dateEmpty(d.text) && !calendarDate(d.text).isValid())
            return QStringLiteral("The %1 is not a valid date.").arg(QLatin1String(d.label));
    // A negative invoice amount is a vendor's credit.
    const struct { const QString& text; const char* label; bool signedAmount; } amounts[] = {
        {f.amount, "Invoice Amount", true}, {f.allowance, "Allowance", false}, {f.discount, "Discount", false},
        {f.amountToPay, "Amount to Pay", false}, {f.amountPaid, "Amount Paid", false}};
    const Currency limit = Currency::fromUnits(100000000);
    for (const auto& a : amounts) {
        const std::optional<Currency> value = typedMoney(a.text);
        if (!value) return QStringLiteral("The %1 must be an amount.").arg(QLatin1String(a.label));
        if (!a.signedAmount && *value < Currency()) return QStringLiteral("The %1 may not be negative.").arg(QLatin1String(a.label));
        if (*value >= limit || *value <= -limit) return QStringLiteral("The %1 is too large.").arg(QLatin1String(a.label));
    }
    if (!wholeNumber(f.checkNumber)) return QStringLiteral("The Check Number must be a whole number.");
    return std::nullopt;
}

Currency discountAmount(Currency discount, Currency amount, Currency allowance, qint32 checkNumber)
{
    if (checkNumber > 0) return discount;
    // discount% of (amount - allowance) exactly, in ten-thousandths, then to the cent, halves to even.
    const Wide product = Wide(discount.raw()) * Wide((amount - allowance).raw());   // scale 10^8
    const Wide unit = Wide(100) * Currency::Scale * 100;                               // to cents: /10^6
    Wide cents = product / unit;
    const Wide rest = product % unit;
    const Wide twice = (rest < 0 ? -rest : rest) * 2;
    if (twice > unit || (twice == unit && (cents % 2) != 0)) cents += product < 0 ? -1 : 1;
    return Currency::fromCents(std::int64_t(cents));
}

Result save(db::Database& d, const Form& form, const Context& ctx)
{
    const Proc proc("Invoice_SaveInvoice");
    Result result;
    if (const std::optional<QString> refusal = check(form)) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(*refusal, Msg::OKOnly, Title);
        result.status = Result::Refused;
        return result;
    }
    const QString invoices = TavrelGlobal::gInvoiceTable;
    try {
        // Every save uses up one batch number, before and outside the transaction.
        result.batchNumber = qint32(d.scalar(QStringLiteral("SELECT GLBatchNumber FROM Control")).toLongLong()) + 1;
        d.execute(QStringLiteral("UPDATE Control SET GLBatchNumber = ?"), {result.batchNumber});
        TavrelGlobal::gGLCashAccount = qint32(d.scalar(QStringLiteral("SELECT GLCashAccount FROM Control")).toLongLong());
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::OKOnly, LogError::currentProc());
        return result;
    }

    const qint32 vendor = *form.vendor;
    const QString number = Vb::Trim(form.invoiceNumber);
    const qint32 company = form.company.value_or(0);
    const qint32 department = form.department.value_or(0);
    const qint32 checkNumber = *wholeNumber(form.checkNumber);
    Currency amount = money(form.amount);
    const Currency discount = money(form.discount);
    const bool editMode = ctx.loadedKey.has_value();

    try {
        db::Transaction txn(d);
        qint32 batch = 0;
        if (ctx.templateMode) batch = ctx.batchKey;
        else if (editMode)
            batch = qint32(d.scalar(QStringLiteral("SELECT Batch FROM [%1] WHERE InvoiceKey = ?").arg(invoices), {*ctx.loadedKey})
                               .toLongLong());
        const QVariantList values{
            vendor, number, dateValue(form.date), dateValue(form.dueDate), QVariant::fromValue(amount),
            QVariant::fromValue(money(form.allowance)), QVariant::fromValue(discount),
            QVariant::fromValue(discountAmount(discount, amount, money(form.allowance), checkNumber)),
            QVariant::fromValue(money(form.amountToPay)), QVariant::fromValue(money(form.amountPaid)),
            qint16(std::max(form.payFlag, 0)), qint16(std::max(form.checkGroup, 0)), checkNumber,
            dateValue(form.checkDate), company, department, batch};
        const QString columns = QStringLiteral(
            "VendorNumber, InvoiceNumber, [Date], PayDueDate, Amount, Allowance, Discount, DiscountAmount, AmountToPay, "
            "AmountPaid, PayFlag, CheckGroup, CheckNumber, CheckDate, Company, Department, Batch");
        qint64 key = 0;
        try {
            if (editMode) {
                key = *ctx.loadedKey;
                QStringList sets;
                for (const QString& c : columns.split(QStringLiteral(", "))) sets << c + QStringLiteral(" = ?");
                if (d.execute(QStringLiteral("UPDATE [%1] SET %2 WHERE InvoiceKey = ?").arg(invoices, sets.join(QStringLiteral(", "))),
                              values + QVariantList{key}) == 0)
                    throw AppError::noCurrentRecord();
            } else {
                d.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(invoices, columns),
                          values);
                key = d.lastInsertId();
            }
        } catch (const AppError& e) {
            if (e.number() != JetError::DuplicateKey) throw;
            MessageHost::current().beep();
            LogError::ErrMsgBox(QStringLiteral("This vendor already has an invoice numbered %1.").arg(number), Msg::OKOnly, Title);
            result.status = Result::Refused;
            return result;
        }
        result.invoiceKey = key;
        try {
            TavrelGlobal::writeMemo(d, TavrelGlobal::memoKey(vendor, company, department, qint16(std::max(form.checkGroup, 0)),
                                                             batch, ctx.templateMode),
                                    form.memo, form.company && form.department);
        } catch (const AppError& e) {
            // Packing the window into the row failed: told as such, and the save rolls back.
            MessageHost::current().beep();
            LogError::ReportError(e, QString(), Msg::Critical, PackTitle);
            result.status = Result::Failed;
            return result;
        }

        if (TavrelGlobal::InHistory(vendor, number)) {
            result.status = Result::Declined;
            return result;          // the transaction rolls back as it goes
        }

        const QVariant journal = d.scalar(QStringLiteral("SELECT Journal FROM Vendors WHERE VendorNumber = ?"), {vendor});
        const bool vendorFound = d.scalar(QStringLiteral("SELECT count(*) FROM Vendors WHERE VendorNumber = ?"), {vendor}).toInt() > 0;
        const QString vj = vendorFound ? (journal.isNull() ? QString() : journal.toString()) : QStringLiteral("*");
        const Line singleLine{company, department, form.account.value_or(0), amount,
                              form.journal && !form.journal->isEmpty() ? *form.journal : vj};
        Currency total;
        auto distribute = [&] {
            if (ctx.showDistributions) ctx.showDistributions(DistributionEntry::readInvoice(d, key));
            total = DistributionEntry::storedTotal(d, key);
        };

        if (editMode) {
            total = DistributionEntry::storedTotal(d, key);
            if (!ctx.splitsOpen) {
                if (form.account) {
                    DistributionEntry::replaceLines(d, key, {singleLine});
                    total = amount;
                }
                if (amount != total) distribute();
            }
        } else {
            const std::vector<VendorMaster::CategoryLine> defaults = VendorMaster::readCategories(d, vendor);
            std::vector<Line> lines;
            if (defaults.empty()) {
                if (form.account) {
                    lines.push_back(singleLine);
                    total = amount;
                }
            } else {
                for (const VendorMaster::CategoryLine& c : defaults) {
                    Line l;
                    l.company = c.company > 0 ? c.company : company;
                    l.department = c.department > 0 ? c.department : department;
                    if (l.company != company || l.department != department)
                        LogError::ErrMsgBox(QStringLiteral("Company/Department numbers do not match between Invoice and Distributions"),
                                            Msg::OKOnly, QString());
                    l.amount = defaults.size() == 1 ? amount : c.amount;
                    l.account = c.account;
                    l.journal = Vb::Trim(c.journal).isEmpty() ? vj : c.journal;
                    if (defaults.size() == 1) total = l.amount;
                    else total += l.amount;
                    lines.push_back(l);
                }
                if (amount.isZero()) {
                    amount = total;
                    d.execute(QStringLiteral("UPDATE [%1] SET Amount = ? WHERE InvoiceKey = ?").arg(invoices),
                              {QVariant::fromValue(amount), key});
                }
            }
            if (!lines.empty()) DistributionEntry::replaceLines(d, key, lines);
            if (!ctx.splitsOpen && amount != total) distribute();
        }
        // "Show Splits": the window's changes belong to this save and its transaction.
        if (ctx.splitsOpen) distribute();

        result.amount = amount;
        result.distributionTotal = total;
        result.allocationComplete = company > 0 && department > 0 && amount == total;
        d.execute(QStringLiteral("UPDATE [%1] SET AllocationFlag = ? WHERE InvoiceKey = ?").arg(invoices),
                  {result.allocationComplete, key});
        txn.commit();
    } catch (const AppError& e) {
        if (e.number() != ObjectInvalid) LogError::ReportError(e, QString(), Msg::OKOnly, LogError::currentProc());
        result.status = Result::Failed;
        return result;
    }
    result.status = Result::Saved;

    // Paid beforehand: posted at once. A failing posting does not undo the save.
    const QVariant checkDate = dateValue(form.checkDate);
    if (!ctx.templateMode && result.allocationComplete && !checkDate.isNull() && checkNumber > 0) {
        try {
            TavrelGlobal::PaymentRecord p;
            p.InvoiceNumber = Vb::Left(number + Vb::Space(20), 20);
            p.Company = company;
            p.VendorNumber = vendor;
            // A pre-paid invoice's discount field holds the discount amount.
            p.AmountPaid = TavrelGlobal::invoicePayment(amount, money(form.amountPaid), money(form.amountToPay), discount).net;
            p.Batch = result.batchNumber;
            p.CheckNumber = checkNumber;
            p.PostingDate = p.CheckDate = checkDate.toDate();
            p.PayFlag = 4;
            result.posted = true;
            TavrelGlobal::Post_Invoice(qint32(result.invoiceKey), result.batchNumber, TavrelGlobal::gGLCashAccount, p);
        } catch (const AppError&) {
        }
    }
    return result;
}

}  // namespace InvoiceEntry
