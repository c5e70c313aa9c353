/*
 * Checks, stores and deletes vendors and their default distribution lines on behalf of the vendor
 * windows. Typed text is checked before a write begins, and a refusal is shown with a beep. The
 * save and delete functions catch AppError, report it under the window's title and return false,
 * so a caller needs just the result. The plain read and open functions let an AppError through.
 */
#include "payables/VendorMaster.h"
#include "payables/EntryText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace VendorMaster {

namespace {

using TavrelGlobal::typedMoney;

}  // namespace

// The enum value is the index into the texts, so a new Refusal needs its text at the same
// position.
void refuse(Refusal which)
{
    static const char* const texts[] = {"You must select a Vendor to edit.", "You must select a Vendor to delete.",
                                        "You must select a Vendor for Categories."};
    MessageHost::current().beep();
    LogError::ErrMsgBox(QString::fromLatin1(texts[int(which)]), Msg::OKOnly);
}

// Returns the first refusal found and shows nothing itself; saveVendor does the beep and the
// message. The order is widths, control characters, the required name, then the amounts.
std::optional<QString> checkFields(const VendorFields& f)
{
    // The entries hold references into f, not copies. The widths are written out here, so a change
    // to a Vendors field's width must be repeated in this table.
    const struct { const QString& text; int width; const char* label; } widths[] = {
        {f.VendorName, 50, "Vendor Name"}, {f.Name2, 50, "Add'l Name"}, {f.Street, 50, "Street"},
        {f.City, 50, "City"}, {f.State, 2, "State"}, {f.Zip, 10, "Zip"}, {f.Telephone, 20, "Telephone"},
        {f.FederalID, 11, "Federal ID"}, {f.StateID, 11, "State ID"}, {f.Comment, 128, "Comment"},
    };
    // Trailing blanks do not count, because saveVendor strips them before storing: "TX" followed
    // by three blanks passes the State width of 2.
    for (const auto& w : widths)
        if (Vb::RTrim(w.text).size() > w.width)
            return QStringLiteral("%1 may be at most %2 characters long.").arg(QLatin1String(w.label)).arg(w.width);
    // Names and addresses are printed on checks and in fixed-width files.
    const struct { const QString& text; const char* label; } lines[] = {
        {f.VendorName, "Vendor Name"}, {f.Name2, "Add'l Name"}, {f.Street, "Street"}, {f.City, "City"},
        {f.State, "State"}, {f.Zip, "Zip"}, {f.Telephone, "Telephone"}, {f.FederalID, "Federal ID"}, {f.StateID, "State ID"},
    };
    // Comment is not in this list, so it is held to its width but not checked for control
    // characters.
    for (const auto& l : lines)
        if (std::optional<QString> refusal = TavrelGlobal::controlCharacterRefusal(l.text, QLatin1String(l.label))) return refusal;
    // A name made of blanks alone counts as missing.
    if (Vb::Trim(f.VendorName).isEmpty()) return QStringLiteral("A Vendor Name must be entered.");
    const struct { const QString& text; const char* label; } amounts[] = {
        {f.CurrentPurchases, "Current Purchases"}, {f.PriorYearPurchases, "Prior Year Purchases"}};
    // amountRefusal gives the rest of a sentence, which is joined to the field's label; an empty
    // result means the amount is accepted.
    for (const auto& a : amounts)
        if (const QString wrong = TavrelGlobal::amountRefusal(a.text); !wrong.isEmpty())
            return QStringLiteral("%1 %2").arg(QLatin1String(a.label), wrong);
    return std::nullopt;
}

// Two try blocks share the work: the inner one drops the pending row on any exception and
// rethrows, the outer one turns an AppError into a message and false. Other exceptions still reach
// the caller, with the row already cancelled.
bool saveVendor(db::Recordset& record, bool addMode, const VendorFields& typed, const FillRecord& fill,
                const std::optional<QString>& journal)
{
    const Proc proc("VendorDetail_Save");
    if (const std::optional<QString> refusal = checkFields(typed)) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(*refusal, Msg::OKOnly, DetailTitle);
        return false;
    }
    try {
        // Outside the inner try, because there is no started row to cancel if this step itself
        // fails.
        if (addMode) record.addNew();
        else record.edit();
        try {
            if (fill) fill(record);
            // The binder fills texts with blanks to their widths; they are stored as typed.
            for (const char* name : {"VendorName", "Name2", "Street", "City", "State", "Zip", "Telephone", "FederalID",
                                     "StateID", "Comment"}) {
                const QString field = QString::fromLatin1(name);
                // Fields the recordset does not have are skipped, and a null below stays null
                // instead of becoming an empty text.
                if (record.fieldIndex(field) < 0) continue;
                const QVariant v = record.value(field);
                if (!v.isNull()) record.setValue(field, Vb::RTrim(v.toString()));
            }
            // Set after fill, so a chosen journal replaces whatever fill may have put in that
            // field.
            if (journal) record.setValue(QStringLiteral("Journal"), *journal);
            record.update();
        } catch (...) {
            // Without this the recordset would stay in its add or edit state, with half-filled
            // values, for the next save.
            record.cancelUpdate();
            throw;
        }
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The vendor was not saved: "), Msg::Critical, DetailTitle);
        return false;
    }
}

// Builds one sentence from two counts. Two invoices and one template give "2 open invoices and 1
// recurring invoice template" and "They stay"; a part with a count of zero is left out.
std::optional<QString> invoicesLeftBehind(db::Database& d, qint32 vendor)
{
    // The table name becomes part of the SQL text, so it has to be a literal such as the two
    // below; the vendor is passed as a parameter.
    auto count = [&](const char* table) {
        return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE VendorNumber = ?").arg(QLatin1String(table)), {vendor})
            .toLongLong();
    };
    const qint64 invoices = count("Invoices"), templates = count("InvoicesBatch");
    if (invoices == 0 && templates == 0) return std::nullopt;
    auto some = [](qint64 n, const char* one) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(one), n == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList parts;
    if (invoices > 0) parts << some(invoices, "open invoice");
    if (templates > 0) parts << some(templates, "recurring invoice template");
    // Goes by the sum: one invoice and one template are each singular in the list, yet together
    // they need "They".
    const bool one = invoices + templates == 1;
    return QStringLiteral("This vendor has %1. %2 on file with no vendor when the vendor is deleted: %3 cannot be paid "
                          "or saved again, only deleted from the invoice list.")
        .arg(parts.join(QStringLiteral(" and ")), one ? QStringLiteral("It stays") : QStringLiteral("They stay"),
             one ? QStringLiteral("it") : QStringLiteral("they"));
}

// The warning comes before the question, so the user answers knowing what stays. If the counting
// fails, the vendor is not deleted, since the warning could not be given.
bool deleteVendor(db::Database& d, qint32 vendor, const QString& listEntry)
{
    const Proc proc("Vendors_Delete");
    try {
        if (const std::optional<QString> warning = invoicesLeftBehind(d, vendor))
            LogError::ErrMsgBox(*warning, Msg::OKOnly | Msg::Exclamation, ListTitle);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The vendor's invoices could not be counted: "), Msg::Critical, ListTitle);
        return false;
    }
    if (LogError::ErrMsgBox(QStringLiteral("Delete Vendor (") + listEntry + QLatin1Char(')'), Msg::YesNo | Msg::Critical,
                            ListTitle) != Msg::Yes)
        return false;
    try {
        d.execute(QStringLiteral("DELETE FROM Vendors WHERE VendorNumber = ?"), {vendor});
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The vendor was not deleted: "), Msg::Critical, ListTitle);
        return false;
    }
}

QString vendorName(db::Database& d, qint32 vendor)
{
    return d.scalar(QStringLiteral("SELECT VendorName FROM Vendors WHERE VendorNumber = ?"), {vendor}).toString();
}

QString vendorComment(db::Database& d, qint32 vendor)
{
    return DorvGlobal::noNulls(d.scalar(QStringLiteral("SELECT Comment FROM Vendors WHERE VendorNumber = ?"), {vendor}));
}

db::Recordset openVendor(db::Database& d, qint32 vendor)
{
    return d.openTable(QStringLiteral("Vendors"), QStringLiteral("VendorNumber = ?"), {vendor});
}

db::Recordset openVendorsForAdd(db::Database& d) { return d.openTable(QStringLiteral("Vendors")); }

// saveCategories does not name Seq in its INSERT, so the order read back here rests on the value
// the table itself gives that field.
std::vector<CategoryLine> readCategories(db::Database& d, qint32 vendor)
{
    std::vector<CategoryLine> lines;
    for (db::Query q(d, QStringLiteral("SELECT Company, Department, Account, Amount, JournalName FROM VendorCategories "
                                       "WHERE VendorNumber = ? ORDER BY Seq"),
                     {vendor});
         q.next();) {
        CategoryLine l;
        // A null company becomes -1 while a stored 0 stays 0; both stand for the invoice's own
        // company.
        l.company = q.isNull(QStringLiteral("Company")) ? -1 : qint32(q.integer(QStringLiteral("Company")));
        l.department = qint32(q.integer(QStringLiteral("Department")));
        l.account = qint32(q.integer(QStringLiteral("Account")));
        l.amount = q.currency(QStringLiteral("Amount"));
        l.journal = q.text(QStringLiteral("JournalName"));
        lines.push_back(l);
    }
    return lines;
}

// Works in two passes: the first checks amounts and touches no table, the second deletes the old
// lines and inserts the new ones. No rows with an account means the vendor ends up with no lines.
bool saveCategories(db::Database& d, qint32 vendor, const std::vector<CategoryRow>& rows)
{
    const Proc proc("VendorCategories_Save");
    for (const CategoryRow& r : rows) {
        // A row without an account is not stored, so a bad amount in it does not block the save.
        if (!r.account.isNull() && !typedMoney(r.amount)) {
            MessageHost::current().beep();
            LogError::ErrMsgBox(QStringLiteral("The amount \"%1\" is not an amount.").arg(r.amount.trimmed()), Msg::OKOnly,
                                CategoriesTitle);
            return false;
        }
    }
    try {
        db::Transaction txn(d);
        // Shares the transaction with the inserts: if one of them fails, the commit is not reached
        // and the deleted lines come back.
        d.execute(QStringLiteral("DELETE FROM VendorCategories WHERE VendorNumber = ?"), {vendor});
        for (const CategoryRow& r : rows) {
            if (r.account.isNull()) continue;
            // Keys pass as 32-bit numbers: company numbers and account keys above 32767 are kept.
            const QVariant company = r.company.isNull() ? QVariant(-1) : QVariant(qint32(r.company.toLongLong()));
            const QVariant department = r.department.isNull() ? QVariant(0) : QVariant(qint32(r.department.toLongLong()));
            // Stores a single blank for no journal, the same value a new CategoryLine starts with.
            const QString journal = Vb::Trim(r.journal).isEmpty() ? QStringLiteral(" ") : Vb::Trim(r.journal);
            d.execute(QStringLiteral("INSERT INTO VendorCategories (VendorNumber, Company, Department, Account, Amount, "
                                     "JournalName) VALUES (?, ?, ?, ?, ?, ?)"),
                      {vendor, company, department, qint32(r.account.toLongLong()),
                       QVariant::fromValue(typedMoney(r.amount).value_or(Currency())), journal});
        }
        txn.commit();
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The vendor's distributions were not saved: "), Msg::Critical,
                              CategoriesTitle);
        return false;
    }
}

}  // namespace VendorMaster
