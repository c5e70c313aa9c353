/*
 * Pays the invoices marked for payment by planning all their checks in memory and then issuing
 * them. Planner groups the sorted invoices into numbered pages and asks for missing numbers, and
 * whatever stops it there is thrown as a Refusal before anything is written. Process_Checks then
 * stamps invoices, removes memos, stores next numbers and produces the output page by page inside
 * one transaction, committed after the output is complete. A run lock is held over both phases, so
 * the numbers planned in the first still hold in the second.
 */
#include "checks/CheckRun.h"
#include "checks/ContinuousChecks.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "payables/InvoicePayment.h"
#include "payables/Memos.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Paths.h"
#include "platform/Printer.h"
#include "platform/RunLock.h"
#include "platform/Settings.h"
#include "platform/Statement.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <map>
#include <memory>

namespace CheckRun {

namespace {

using CheckFiles::Check;
using CheckFiles::StubLine;

// The function-local static exists from the first call on, whichever code registers the callback
// first. It stays empty until setPostInvoices, and printChecks takes empty to mean that posting is
// not offered.
std::function<void()>& postInvoices()
{
    static std::function<void()> post;
    return post;
}

// gDataFolder is kept as the settings write it ("\\hestrasys\\"); files go to where that lies here.
QString dataFolder() { return Paths::toLocal(TavrelGlobal::gDataFolder); }
// The lock, the log, the check file and the copy of continuous checks are all placed through this
// one function, so they share a folder.
QString dataFile(const QString& name) { return QDir(dataFolder()).filePath(name); }

// Print # items in print zones of 14 columns.
QString zones(const QStringList& items)
{
    QString line;
    for (int i = 0; i < items.size(); ++i) {
        // Pads to the start of the next zone: "disc:" has 5 characters and gets 9 blanks. A text
        // that ends exactly on a zone border gets 14, so two items never touch.
        if (i > 0) line += QString(14 - line.size() % 14, QLatin1Char(' '));
        line += items[i];
    }
    return line;
}

// A number as Print # writes it: a blank for the sign of a positive one, a blank after.
QString printed(Currency value)
{
    QString digits = QString::number(value.toDouble(), 'f', 4);
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    // The point ends the trimming of zeros, so 100.0000 becomes "100." and then "100" instead of
    // losing the zeros of the whole number.
    if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    // The zero before the point is dropped: 0.5 is written as " .5 " and -0.25 as "-.25 ". Plain
    // zero has no point left by now and stays " 0 ".
    if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
    if (digits.startsWith(QLatin1String("-0."))) digits.remove(1, 1);
    return (value < Currency() ? QString() : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

// One selected invoice with its payment already worked out. Company, department, vendor and check
// group decide which check it goes on.
struct Invoice {
    qint32 key = 0;
    qint32 vendor = 0;
    qint16 checkGroup = 0;
    qint32 company = 0;
    qint32 department = 0;
    QString number;
    QDate date;
    TavrelGlobal::PaymentAmounts pay;
    TavrelGlobal::MemoKey memo;
};

// What the log records for one stub line: the invoice's own amounts.
struct LogLine { Currency discount, net, gross; };

// One page ready to go out, VOID pages included. A page that only carries overflowing stub lines
// has no pays and no memo; those belong to the last page of its group.
struct Planned {
    Check check;
    bool firstOfAccount = false;
    Account account;
    std::vector<qint32> pays;                    // invoices stamped with this check's number
    std::optional<TavrelGlobal::MemoKey> memo;   // removed with the check that ends its group
    std::vector<LogLine> log;
};

// Why the run refuses to start: shown, nothing written.
struct Refusal { QString text; };

// Columns read by position in the long scans, where finding a column by its name costs more
// than the read. A value that is not in the column's declared form goes through the named
// reader, so every value reads as the named readers read it.
qint64 integerAt(const db::RowValues& row, int pos)
{
    const QVariant v = row.value(pos);
    return v.typeId() == QMetaType::LongLong ? v.toLongLong() : row.integer(row.fieldName(pos));
}
Currency currencyAt(const db::RowValues& row, int pos)
{
    const QVariant v = row.value(pos);
    return v.typeId() == qMetaTypeId<Currency>() ? v.value<Currency>() : row.currency(row.fieldName(pos));
}
QDate dateAt(const db::RowValues& row, int pos)
{
    const QVariant v = row.value(pos);
    return v.typeId() == QMetaType::QDate ? v.toDate() : row.date(row.fieldName(pos));
}

// The first column of the first row, as Database::scalar gives it: a null or no row is an
// invalid value. The statement is ready to run again afterwards.
QVariant lookUp(db::Statement& st, std::initializer_list<qint64> keys)
{
    // The keys fill parameters 1, 2 and so on in the order given, so a caller must list them as
    // the question marks stand in the SQL: company before department for CheckNumbers.
    int pos = 0;
    for (qint64 key : keys) st.bind(++pos, key);
    QVariant value = st.step() ? st.value(0) : QVariant();
    st.reset();
    return value;
}

// Builds the pages by watching for changes of account, vendor and check group from one invoice to
// the next. This needs the order selection() gives: unsorted input would split a group over
// several checks and read an account's starting number twice. It reads the database and writes
// nothing. The choices and hooks are held by reference and must outlive it.
class Planner {
public:
    // The name widths repeat those of the check file layouts, so a text that passes fitted() also
    // fits its record field. Continuous checks use 35 as well.
    Planner(db::Database& d, const Choices& c, const Hooks& h)
        : m_db(d), m_choices(c), m_hooks(h), m_lines(CheckFiles::linesPerCheck(c.format)),
          m_nameWidth(c.format == CheckFormat::BlankchkV2 ? 48 : 35),
          m_companyName(d, QStringLiteral("SELECT Name FROM Company WHERE CompanyNumber = ?")),
          m_departmentName(d, QStringLiteral("SELECT Name FROM Department WHERE \"Department Number\" = ?")),
          m_checkNumber(d, QStringLiteral("SELECT CheckNumber FROM CheckNumbers WHERE Company = ? AND Department = ?")),
          m_vendorRow(d, QStringLiteral("SELECT VendorName, Name2, Street, City, State, Zip, Payroll FROM Vendors WHERE "
                                     "VendorNumber = ?")),
          m_accountDescription(d, QStringLiteral("SELECT Description FROM Accounts WHERE \"Key\" = ?"))
    {
    }

    // Two invoices of vendor 7 in group 1 followed by one in group 2 give two checks. One planner
    // serves one call, since the finished pages are moved out at the end.
    std::vector<Planned> plan(const std::vector<Invoice>& invoices)
    {
        m_date = m_choices.checkDate;
        loadDistributions();
        for (const Invoice& inv : invoices) {
            // m_started makes the first invoice open its account even if its numbers equal those
            // of the untouched m_account.
            if (inv.company != m_account.company || inv.department != m_account.department || !m_started) {
                // The old group must be finished before the account changes, because finishCheck()
                // takes number and date from the current account. It also clears m_inGroup, so the
                // same vendor in the next account starts a new check.
                finishGroup();
                openAccount(inv.company, inv.department);
            }
            if (!m_inGroup || inv.vendor != m_vendor || inv.checkGroup != m_group) {
                finishGroup();
                openGroup(inv);
            }
            addInvoice(inv);
        }
        // No further invoice comes to close the last group, so it is closed here.
        finishGroup();
        return std::move(m_out);
    }

    // What the clerk should check in the log: unpaid invoices, payee texts cut to the check.
    const QStringList& notices() const { return m_notices; }

private:
    // Sets up the names, number and date that the account's pages will use, asking the user where
    // the choices or a missing number require it.
    void openAccount(qint32 company, qint32 department)
    {
        m_started = true;
        m_account = Account{};
        m_account.company = company;
        m_account.department = department;
        m_account.companyName = lookUp(m_companyName, {company}).toString();
        // Department 0 gets no lookup and leaves the name as a new Account has it; any other
        // number without a row shows the replacement text.
        if (department != 0) {
            const QVariant name = lookUp(m_departmentName, {department});
            m_account.departmentName = name.isValid() ? DorvGlobal::noNulls(name) : QStringLiteral("* Not on file *");
        }
        // The stored value is the next number to use, not the last one used. A null or a missing
        // row becomes 0, which forces the question below.
        m_account.checkNumber = qint32(lookUp(m_checkNumber, {company, department}).toLongLong());
        m_account.checkDate = m_date;
        // 0 marks an unpaid invoice: without a stored number the user gives the first one.
        if (m_choices.changeEachAccount || m_account.checkNumber < 1) {
            if (!m_hooks.askNumber)
                throw Refusal{QStringLiteral("No check number is stored for company %1, department %2. Tick \"Change Check # "
                                             "or Date for each Account\" and enter the starting check number.")
                                  .arg(company).arg(department)};
            // The hook changes m_account in place, so number and date are tested again after it
            // returns.
            m_hooks.askNumber(m_account);
            if (m_account.checkNumber < 1)
                throw Refusal{QStringLiteral("The starting check number of company %1, department %2 must be at least 1.")
                                  .arg(company).arg(department)};
            if (!m_account.checkDate.isValid())
                throw Refusal{QStringLiteral("Enter the check date of company %1, department %2.").arg(company).arg(department)};
            // The date entered for this account carries on: it is proposed for the next account,
            // or used there unasked when no question is put.
            m_date = m_account.checkDate;
        }
        // Cleared by the first page finished, not by the first group opened, so an account whose
        // groups pay nothing is not announced.
        m_firstOfAccount = true;
    }

    // A payee text longer than the check's field is printed cut to it, and named in the log.
    QString fitted(const QString& text, const QString& what, qint32 vendor)
    {
        if (text.size() <= m_nameWidth) return text;
        m_notices << QStringLiteral("Vendor %1: %2 cut to %3 characters: \"%4\"").arg(vendor).arg(what).arg(m_nameWidth).arg(text);
        return text.left(m_nameWidth);
    }

    // Resets all that belongs to one group and fills in the payee. The invoice passed in stands
    // for the whole group: its vendor and memo key are the ones used.
    void openGroup(const Invoice& inv)
    {
        m_inGroup = true;
        m_vendor = inv.vendor;
        m_group = inv.checkGroup;
        m_check = Check{};
        m_check.company = m_account.company;
        m_check.department = m_account.department;
        m_pays.clear();
        m_log.clear();
        m_memo.reset();
        m_skipGroup = false;

        // A vendor can come back in another check group or account, so its row is kept after the
        // first read. A vendor without a row is not kept and is looked up again.
        auto found = m_vendors.find(inv.vendor);
        if (found == m_vendors.end()) {
            db::Statement& q = m_vendorRow;
            q.bind(1, qint64(inv.vendor));
            if (!q.step()) {
                // No payee, no check: the group's invoices stay unpaid and the log names them.
                q.reset();
                // addInvoice() tests this flag before it looks at m_payrollVendor, which still
                // holds the previous vendor's value after this return. With nothing added to
                // m_pays, finishGroup() makes no check.
                m_skipGroup = true;
                return;
            }
            Vendor read;
            for (const char* f : {"VendorName", "Name2", "Street", "City", "State", "Zip"})
                read.text[QString::fromLatin1(f)] = q.value(QString::fromLatin1(f));
            read.payroll = q.boolean(QStringLiteral("Payroll"));
            q.reset();
            found = m_vendors.emplace(inv.vendor, std::move(read)).first;
        }
        const Vendor& v = found->second;
        m_payrollVendor = v.payroll;
        // addInvoice() tests BuildingAddress before the payroll flag, so this condition must
        // follow the same order; otherwise the page would be marked for net amounts alone while
        // its lines carry gross and discount.
        m_check.payrollLayout = m_payrollVendor && m_choices.voucher != VoucherStyle::BuildingAddress;
        m_check.name = fitted(DorvGlobal::noNulls(v.text.value(QStringLiteral("VendorName"))), QStringLiteral("name"), inv.vendor);
        if (m_check.name.isEmpty())
            throw Refusal{QStringLiteral("Vendor %1 has no name, so its check cannot be printed.").arg(inv.vendor)};
        const QString name2 = DorvGlobal::noNulls(v.text.value(QStringLiteral("Name2")));
        const QString street = DorvGlobal::noNulls(v.text.value(QStringLiteral("Street")));
        const QString city = Vb::Trim(v.text.value(QStringLiteral("City")).toString());
        const QString state = Vb::Trim(v.text.value(QStringLiteral("State")).toString());
        // City and state are both needed: "Reno", "NV" and "89501" give "Reno, NV 89501", but with
        // either one blank the line stays empty, zip included.
        const QString cityLine = city.isEmpty() || state.isEmpty()
                                     ? QString()
                                     : DorvGlobal::noNulls(city + QStringLiteral(", ") + state + QLatin1Char(' ') +
                                                           v.text.value(QStringLiteral("Zip")).toString());
        // A second name takes the first address line and moves the street and city down. Without
        // one the third line is left blank.
        if (!name2.isEmpty()) m_check.address = {name2, street, cityLine};
        else m_check.address = {street, cityLine, QString()};
        for (size_t i = 0; i < m_check.address.size(); ++i)
            m_check.address[i] = fitted(m_check.address[i], QStringLiteral("address line %1").arg(i + 1), inv.vendor);

        const std::optional<QString> memo = readMemo(inv.memo);
        // Kept only when a memo was found, so the run has a memo to delete only for such groups.
        // The check prints at most 60 characters of it.
        if (memo) m_memo = inv.memo;
        m_check.memo = memo.value_or(QString()).left(60);
    }

    struct Distribution { qint32 department; qint32 account; Currency amount; };
    struct Vendor { QVariantMap text; bool payroll = false; };

    // A group's memo is found by vendor, company, department and check group, whatever batch
    // the invoice came in: the one the payment list shows.
    std::optional<QString> readMemo(const TavrelGlobal::MemoKey& key) { return TavrelGlobal::readMemo(m_db, key, false); }

    // The distribution rows of every selected invoice, read in one pass in table order.
    void loadDistributions()
    {
        // The invoice condition must stay the same as in selection(). An invoice selected there
        // but not covered here would seem to have no rows, and addInvoice() would leave it unpaid.
        db::Query q(m_db, QStringLiteral("SELECT InvoiceKey, Department, Account, Amount FROM InvoiceDistributions WHERE InvoiceKey "
                                         "IN (SELECT InvoiceKey FROM Invoices WHERE PayFlag IN (1, 2) AND "
                                         "COALESCE(CheckNumber, 0) = 0)"));
        while (q.next())
            m_distributions[qint32(integerAt(q, 0))].push_back(
                {qint32(integerAt(q, 1)), qint32(integerAt(q, 2)), currencyAt(q, 3)});
    }
    const std::vector<Distribution>& distributions(qint32 invoiceKey)
    {
        // One shared empty list lets the function return a reference for an unknown invoice
        // without adding an entry to the map.
        static const std::vector<Distribution> none;
        const auto it = m_distributions.find(invoiceKey);
        return it == m_distributions.end() ? none : it->second;
    }

    // Names for stub lines, each looked up once. A missing department shows as "*" here, shorter
    // than the text openAccount() uses.
    QString departmentName(qint32 department)
    {
        auto it = m_departments.find(department);
        if (it == m_departments.end()) {
            const QVariant name = lookUp(m_departmentName, {department});
            it = m_departments.emplace(department, name.isValid() ? DorvGlobal::noNulls(name) : QStringLiteral("*")).first;
        }
        return it->second;
    }

    // Works as departmentName() does, but a missing account keeps its number visible: 4010 without
    // a row prints as "*4010*".
    QString accountDescription(qint32 account)
    {
        auto it = m_accounts.find(account);
        if (it == m_accounts.end()) {
            const QVariant d = lookUp(m_accountDescription, {account});
            it = m_accounts.emplace(account, d.isValid() ? DorvGlobal::noNulls(d)
                                                         : QStringLiteral("*") + Vb::Format(account, QStringLiteral("#####0")) +
                                                               QStringLiteral("*"))
                     .first;
        }
        return it->second;
    }

    // Adds one line and sends out a full page first if needed. With 10 lines a page and next
    // number 500, a group of 23 lines gives VOID pages 500 and 501 and the check 502 with the last
    // 3 lines. Exactly 10 lines give one check, because the page is turned when the eleventh line
    // arrives.
    void addStubLine(const Invoice& inv, const QString& description, std::optional<Currency> gross,
                     std::optional<Currency> discount, Currency net)
    {
        if (int(m_check.stub.size()) >= m_lines) {
            // The stub is full: what it holds goes out as a VOID page; the totals keep running.
            Check page = m_check;
            // These changes touch only the copy. m_check keeps its running totals, so the group's
            // last page shows the amount for all lines.
            page.isVoid = true;
            page.netTotal = Currency();
            // No invoices and no memo go with this page: they wait for the page that carries the
            // amount. finishCheck() takes m_log along, so log and stub both start empty on the
            // next page.
            finishCheck(std::move(page), {}, std::nullopt);
            m_check.stub.clear();
        }
        m_check.stub.push_back({inv.number, inv.date, description, gross, discount, net});
        // The log gets the invoice's amounts for each stub line, so an invoice spread over three
        // distribution rows is logged three times with the same figures.
        m_log.push_back({inv.pay.discount, inv.pay.net, inv.pay.gross});
    }

    // Puts an invoice on the current check in one of three stub styles. Returning early leaves it
    // out of m_pays, so it is not stamped and can be selected again by a later run.
    void addInvoice(const Invoice& inv)
    {
        const auto& pay = inv.pay;
        // Nothing to pay: no line, no number, still selected for a later run.
        if (pay.gross.isZero() || pay.net.isZero()) return;
        // Tested after the zero amounts, so the log names only invoices that had something to pay.
        if (m_skipGroup) {
            m_notices << QStringLiteral("Invoice %1 of vendor %2 not paid: the vendor is not on file.")
                             .arg(Vb::Trim(inv.number))
                             .arg(inv.vendor);
            return;
        }
        const std::vector<Distribution>& rows = distributions(inv.key);
        // An invoice without distribution lines could not be posted: it waits for its lines.
        if (rows.empty()) return;
        if (m_choices.voucher == VoucherStyle::BuildingAddress) {
            // The discount belongs to the whole invoice, so a line shows it only when a single row
            // stands for that invoice: 100.00 with a discount of 2.00 gives a net of 98.00.
            const Currency discount = rows.size() == 1 ? pay.discount : Currency();
            for (const Distribution& r : rows)
                addStubLine(inv, departmentName(r.department), r.amount, discount, r.amount - discount);
        } else if (!m_payrollVendor) {
            // One line for the whole invoice, described by the account of the first distribution
            // row read.
            addStubLine(inv, accountDescription(rows.front().account), pay.gross, pay.discount, pay.net);
        } else {
            // A payroll vendor gets one line for each distribution row, with gross and discount
            // left blank and the row's amount as net.
            for (const Distribution& r : rows)
                addStubLine(inv, accountDescription(r.account), std::nullopt, std::nullopt, r.amount);
        }
        // The totals come from the invoice, added once however many lines it took, and not from
        // the amounts shown on the stub.
        m_check.grossTotal += pay.gross;
        m_check.discountTotal += pay.discount;
        m_check.netTotal += pay.net;
        // Added after the lines, so an invoice whose lines run over several pages is still stamped
        // with one number, that of the group's last page.
        m_pays.push_back(inv.key);
    }

    // Closes the group if one is open. A second call does nothing, which plan() relies on when
    // account and group change at the same invoice.
    void finishGroup()
    {
        if (!m_inGroup) return;
        m_inGroup = false;
        // A group that paid nothing makes no check at all, not an empty VOID page; nor does one
        // whose credits outweigh its invoices: they all stay selected for a later run.
        if (m_pays.empty() || m_check.netTotal < Currency()) {
            m_pays.clear();
            return;
        }
        Check last = m_check;
        // A credit of 500.00 against an invoice of 500.00 leaves nothing to pay: the page is VOID,
        // but it keeps its invoices, which are stamped with its number, and its memo is removed.
        last.isVoid = last.netTotal.isZero();
        finishCheck(std::move(last), std::move(m_pays), m_memo);
        m_pays.clear();
    }

    // Gives a page its number and date and adds it to the plan. The position in m_out is the order
    // of printing, so numbers rise without gaps within an account.
    void finishCheck(Check check, std::vector<qint32> pays, std::optional<TavrelGlobal::MemoKey> memo)
    {
        if (!m_date.isValid()) throw Refusal{QStringLiteral("Enter the check date.")};
        // VOID pages use up a number too, so the next one is counted on for each page.
        check.number = m_account.checkNumber++;
        check.date = m_date;
        // Tested while planning, because a Refusal can stop the run here; once pages are being
        // issued, earlier ones would already have gone to the printer.
        if (m_choices.format == CheckFormat::Continuous) {
            const QString why = ContinuousChecks::amountTooWide(check);
            if (!why.isEmpty())
                throw Refusal{QStringLiteral("The check to %1 cannot be printed: %2. Pay it by hand or split its invoices "
                                             "over several check groups; no check has been printed.")
                                  .arg(check.name, why)};
        }
        Planned p;
        p.check = std::move(check);
        p.firstOfAccount = m_firstOfAccount;
        m_firstOfAccount = false;
        p.account = m_account;
        // The account's number has already moved on to the next check, so the copy is set back to
        // the number this page carries. The progress display gets this copy.
        p.account.checkNumber = p.check.number;
        p.pays = std::move(pays);
        p.memo = memo;
        // Moving leaves the vector in an unspecified state; the clear() after it makes it empty
        // for the next page.
        p.log = std::move(m_log);
        m_log.clear();
        m_out.push_back(std::move(p));
    }

    db::Database& m_db;
    const Choices& m_choices;
    const Hooks& m_hooks;
    const int m_lines;
    const int m_nameWidth;
    QDate m_date;
    Account m_account;
    bool m_started = false;
    bool m_firstOfAccount = false;
    bool m_inGroup = false;
    qint32 m_vendor = 0;
    qint16 m_group = 0;
    bool m_payrollVendor = false;
    Check m_check;
    std::vector<qint32> m_pays;
    // The log lines of the page being filled; finishCheck() hands them to that page.
    std::vector<LogLine> m_log;
    std::optional<TavrelGlobal::MemoKey> m_memo;
    std::map<qint32, std::vector<Distribution>> m_distributions;
    std::map<qint32, Vendor> m_vendors;
    bool m_skipGroup = false;
    QStringList m_notices;
    std::map<qint32, QString> m_departments;
    std::map<qint32, QString> m_accounts;
    std::vector<Planned> m_out;
    // Read once per account, vendor, department or account number, prepared once per run.
    db::Statement m_companyName, m_departmentName, m_checkNumber, m_vendorRow, m_accountDescription;
};

// Reads the invoices still to be paid. The sort order is what Planner's grouping rests on, and a
// stamped invoice no longer matches the condition, so a later run does not pick it up again.
std::vector<Invoice> selection(db::Database& d)
{
    std::vector<Invoice> out;
    db::Query q(d, QStringLiteral("SELECT InvoiceKey, VendorNumber, InvoiceNumber, Date, Amount, AmountPaid, AmountToPay, "
                                  "DiscountAmount, CheckGroup, Company, Department, Batch FROM Invoices "
                                  "WHERE PayFlag IN (1, 2) AND COALESCE(CheckNumber, 0) = 0 "
                                  "ORDER BY Company, Department, VendorNumber, CheckGroup, InvoiceNumber"));
    // The numbers below are positions in the SELECT list, counted from 0. A column added in the
    // middle moves all those after it.
    while (q.next()) {
        Invoice inv;
        inv.key = qint32(integerAt(q, 0));
        inv.vendor = qint32(integerAt(q, 1));
        inv.number = DorvGlobal::noNulls(q.value(2));
        inv.date = dateAt(q, 3);
        // All four arguments are Currency, so the compiler would not notice a swap: amount, amount
        // paid, amount to pay, discount.
        inv.pay = TavrelGlobal::invoicePayment(currencyAt(q, 4), currencyAt(q, 5), currencyAt(q, 6), currencyAt(q, 7));
        inv.checkGroup = qint16(integerAt(q, 8));
        inv.company = qint32(integerAt(q, 9));
        inv.department = qint32(integerAt(q, 10));
        inv.memo = TavrelGlobal::memoKey(inv.vendor, inv.company, inv.department, inv.checkGroup, qint32(integerAt(q, 11)), false);
        out.push_back(std::move(inv));
    }
    return out;
}

// The run's writes, prepared once and run for every check.
class Stamper {
public:
    // The first statement repeats the unpaid test in its WHERE clause. An invoice that got a
    // number after the selection matches no row, which stamp() sees from the count.
    explicit Stamper(db::Database& d)
        : m_stamp(d, QStringLiteral("UPDATE Invoices SET CheckNumber = ?, CheckDate = ? WHERE InvoiceKey = ? AND "
                                    "COALESCE(CheckNumber, 0) = 0")),
          m_update(d, QStringLiteral("UPDATE CheckNumbers SET CheckNumber = ? WHERE Company = ? AND Department = ?")),
          m_insert(d, QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (?, ?, ?)"))
    {
    }

    // Stamps the invoices a check pays; each must still be unpaid, or the check is not finished.
    void stamp(const std::vector<qint32>& keys, qint32 number, const QDate& date)
    {
        // Number and date are bound once and stay bound while the loop changes only the invoice
        // key.
        m_stamp.bind(1, qint64(number)).bind(2, date);
        for (qint32 key : keys)
            if (m_stamp.bind(3, qint64(key)).run() != 1)
                throw AppError(JetError::Locked, QStringLiteral("An invoice of check %1 was paid or changed by someone else "
                                                                "during the run; the check was not finished.")
                                                     .arg(number));
    }

    // An account that has no row yet changes none in the update and gets one by the insert.
    void storeNextNumber(qint32 company, qint32 department, qint32 next)
    {
        if (m_update.bind(1, qint64(next)).bind(2, qint64(company)).bind(3, qint64(department)).run() == 0)
            m_insert.bind(1, qint64(company)).bind(2, qint64(department)).bind(3, qint64(next)).run();
    }

private:
    db::Statement m_stamp, m_update, m_insert;
};

// Hands a check file to the blank-check program: only a program named by its full path in the
// settings, started directly with its arguments.
void startBlankCheckProgram(const QString& file)
{
    // Runs after the commit, so the checks count as paid whatever happens here. A problem is shown
    // with the file's path and does not change the result of the run.
    const QString program = Settings::GetSetting(TavrelGlobal::AppTitle, QStringLiteral("Options"), QStringLiteral("BlankchkProgram"));
    QString problem;
    if (program.isEmpty())
        problem = QStringLiteral("No blank-check program is set (setting \"BlankchkProgram\" of section \"Options\").");
    else if (!QDir::isAbsolutePath(program))
        problem = QStringLiteral("The blank-check program \"%1\" is not given by its full path.").arg(program);
    else if (!QProcess::startDetached(program, {QStringLiteral("/BATCH"), QDir::toNativeSeparators(file)}))
        problem = QStringLiteral("The blank-check program \"%1\" could not be started.").arg(program);
    if (!problem.isEmpty())
        LogError::ErrMsgBox(QStringLiteral("The checks were written to \"%1\". %2 Print them from that file.").arg(file, problem),
                            Msg::Exclamation, WindowTitle);
}

}  // namespace

// Replaces any callback set before; an empty function turns the question after the run off.
void setPostInvoices(std::function<void()> post) { postInvoices() = std::move(post); }

// Runs in fixed steps: take the lock, plan, open log and output, issue the pages, complete the
// output, commit. A Refusal ends it before the first write; an AppError while issuing ends it with
// the stamps rolled back and the output withdrawn.
Result Process_Checks(db::Database& ledger, const Choices& choices, const Hooks& hooks)
{
    const Proc proc("APLaser_Process_Checks");
    Result result;
    // The lock object lives until the function returns, so it covers the commit and the start of
    // the blank-check program. Released any earlier, another run could read check numbers this one
    // is about to use.
    const std::unique_ptr<RunLock> lock = RunLock::forRun(ledger, QStringLiteral("checks"), dataFile(LockName), TavrelGlobal::gUserID);
    const RunLock::Outcome locked = lock->tryLock();
    if (locked != RunLock::Outcome::Taken) {
        QString text;
        // Failing to take the lock and finding it taken are different cases: the first reports the
        // lock's own error, the second names the holder if that can be read.
        if (locked == RunLock::Outcome::Failed) {
            text = QStringLiteral("The lock of the check run cannot be taken, so no checks can be printed. %1")
                       .arg(lock->errorString());
        } else if (const std::optional<RunLock::Holder> h = lock->holder()) {
            text = QStringLiteral("Checks are being printed by another check run on workstation %1 (user %2, started %3). "
                                  "Wait until it has finished, then print again.")
                       .arg(h->workstation, h->user, Vb::Format(h->since, QStringLiteral("mm/dd/yyyy hh:nn:ss")));
        } else {
            text = QStringLiteral("Checks are being printed by another check run. Wait until it has finished, then print again.");
        }
        LogError::ErrMsgBox(text, Msg::Exclamation, WindowTitle);
        result.outcome = Outcome::Refused;
        return result;
    }

    // Every question is asked here, before anything is written.
    std::vector<Planned> checks;
    // Only a Refusal is caught here; a database error while planning goes on to the caller.
    try {
        const std::vector<Invoice> invoices = selection(ledger);
        if (invoices.empty()) {
            LogError::ErrMsgBox(QStringLiteral("No Checks to Print."), 0, QStringLiteral("Print Checks"));
            return result;
        }
        // Tested after the selection, so a run with no invoices says so instead of asking for a
        // date.
        if (!choices.checkDate.isValid()) throw Refusal{QStringLiteral("Enter the check date.")};
        // An empty printer name is allowed and leaves the current device in use; a name given must
        // still exist.
        if (choices.format == CheckFormat::Continuous && !choices.printer.isEmpty() &&
            !Printer::instance().hasDevice(choices.printer))
            throw Refusal{QStringLiteral("The printer \"%1\" is no longer installed. Choose the printer for continuous checks, "
                                         "then print again.")
                              .arg(choices.printer)};
        // The planner and its prepared statements end with this block, before the transaction
        // opens. What it planned lives on in checks.
        Planner planner(ledger, choices, hooks);
        checks = planner.plan(invoices);
        result.notices = planner.notices();
    } catch (const Refusal& r) {
        LogError::ErrMsgBox(r.text, Msg::Exclamation, WindowTitle);
        result.outcome = Outcome::Refused;
        return result;
    }

    // Log, file and printer are declared outside the try block, because the catch below still has
    // to close or discard them.
    TextFileWriter log;
    CheckFiles::CheckFileWriter file(choices.format);
    Printer& printer = Printer::instance();
    const bool continuous = choices.format == CheckFormat::Continuous;
    // Points into checks, which must not change during the loop. With stubLine it tells the error
    // line in the log which page was being worked on.
    const Planned* current = nullptr;
    int stubLine = 0;
    bool fileHandedOver = false;
    try {
        // Notices alone are reason enough to open the log: invoices may have been skipped without
        // a single check being made.
        if (!checks.empty() || !result.notices.isEmpty()) {
            if (!log.open(dataFile(LogName), TextFileWriter::Mode::Append))
                throw AppError(FileError::PathFileAccess,
                               QStringLiteral("The log '%1' cannot be written.").arg(QDir::toNativeSeparators(dataFile(LogName))));
            const QString stars(86, QLatin1Char('*'));
            log.writeLine(stars);
            log.writeLine(zones({Vb::Format(Clock::now(), QStringLiteral("mm/dd/yyyy hh:nn:ss")),
                                 QStringLiteral(" database: ") + TavrelGlobal::gLedgerDbPath,
                                 QStringLiteral(" userid: ") + TavrelGlobal::gUserID}));
            log.writeLine(stars);
            for (const QString& notice : result.notices) log.writeLine(notice);
        }
        // The invoices were there but none led to a check. The notices are already in the log, and
        // no output has been opened.
        if (checks.empty()) {
            log.close();
            LogError::ErrMsgBox(QStringLiteral("No Checks to Print."), 0, QStringLiteral("Print Checks"));
            return result;
        }
        if (continuous) {
            if (!choices.printer.isEmpty()) printer.setDevice(choices.printer);
            printer.setDocumentName(WindowTitle);
            printer.setFontName(QStringLiteral("Courier New"));
            printer.setFontSize(12);
            printer.Print(QString());   // a printer that cannot take the job says so before any check is drawn
            result.output = printer.DeviceName();
        } else {
            file.open(dataFile(CheckFiles::CheckFileWriter::fileName(choices.format)));
            result.output = file.path();
        }

        // The checks reach the blank-check program or the printer only when the run ends well
        // (the check file is complete, the document handed to the queue or its PDF closed), so
        // the run's stamps are one transaction committed after that: a run that fails or is
        // killed leaves nothing paid. No question is asked while it is open.
        Stamper writes(ledger);
        // Must stay inside the try block: an exception destroys it on the way out, before the
        // catch body runs, and this is what undoes the uncommitted stamps.
        db::Transaction run(ledger);
        for (const Planned& p : checks) {
            current = &p;
            stubLine = int(p.check.stub.size());
            if (p.firstOfAccount && hooks.showProgress) hooks.showProgress(p.account);
            // Stamped before the page is produced, so an invoice paid elsewhere in the meantime
            // stops the run before its check goes out.
            writes.stamp(p.pays, p.check.number, p.check.date);
            // Part of the same transaction, so a failed run brings the memo back.
            if (p.memo) TavrelGlobal::deleteMemos(ledger, *p.memo, false);
            // Inside the one transaction only the account's last number is seen.
            const Planned* next = &p + 1 < checks.data() + checks.size() ? &p + 1 : nullptr;
            // The pages come sorted by account, so a different company or department in the next
            // page marks the last one. Pages 500 to 502 store 503 once, with VOID pages counted.
            if (!next || next->check.company != p.check.company || next->check.department != p.check.department)
                writes.storeNextNumber(p.check.company, p.check.department, p.check.number + 1);
            if (continuous) ContinuousChecks::printContinuous(p.check, printer, dataFile(CopyName));
            else file.write(p.check);
            QString lines;
            for (const LogLine& l : p.log)
                lines += zones({QStringLiteral("disc:"), printed(l.discount), QStringLiteral(" net:"), printed(l.net),
                                QStringLiteral(" gross:"), printed(l.gross)}) +
                         QStringLiteral("\r\n");
            log.write(lines);
            // Counts every page, so voidPages is a part of this number and not an addition to it.
            ++result.checks;
            if (p.check.isVoid) ++result.voidPages;
            result.invoicesPaid += int(p.pays.size());
        }
        if (continuous) printer.EndDoc();
        else file.finish();
        // From here on the records stand under the file's own name, where discard() no longer
        // reaches them. If the commit then fails, the catch uses this flag to empty that file.
        fileHandedOver = !continuous;
        run.commit();
        log.close();
        // Comes after the commit, so the program is not started on checks whose stamps did not
        // hold.
        if (!continuous) startBlankCheckProgram(file.path());
        result.outcome = Outcome::Printed;
    } catch (const AppError& e) {
        // The run's transaction is rolled back by now: nothing is stamped.
        result.outcome = Outcome::Failed;
        // Writing to the log can fail as well. Its error is caught separately, so that the cleanup
        // below still runs and the first error is still reported.
        try {
            if (log.isOpen()) {
                // The last logged line of the page in work; zeros when the run failed before
                // reaching a page or the page has no lines.
                const LogLine amounts = current && !current->log.empty() ? current->log.back() : LogLine{};
                log.writeLine(QStringLiteral("ERROR:") + e.description() + QStringLiteral(" Line:") + QString::number(e.line()) +
                              QStringLiteral(" disc:") + printed(amounts.discount) + QStringLiteral(" net:") +
                              printed(amounts.net) + QStringLiteral(" gross:") + printed(amounts.gross) +
                              QStringLiteral(" voucher line:") + QString::number(stubLine));
            }
        } catch (const AppError& logError) {
            LogError::ReportError(logError, QString(), Msg::Critical, QStringLiteral("Print A/P Checks  "));
        }
        log.close();
        // Unpaid checks must not reach the blank-check program or the printer.
        file.discard();
        // Needed when the failure came after finish(): the part file is gone by then, and the
        // records are in the named file.
        if (fileHandedOver) QFile::resize(file.path(), 0);
        if (continuous && printer.documentOpen()) printer.KillDoc();
        LogError::ReportError(e, QString(), Msg::Critical, QStringLiteral("Print A/P Checks  "));
    }
    return result;
}

// Runs the checks on the open ledger database and then offers posting. The question is left out
// after a failed or refused run and when no callback is set.
Result printChecks(const Choices& choices, const Hooks& hooks)
{
    const Result result = Process_Checks(TavrelGlobal::ledgerDb(), choices, hooks);
    if (result.outcome == Outcome::Failed || result.outcome == Outcome::Refused || !postInvoices()) return result;
    if (LogError::ErrMsgBox(QStringLiteral("All Checks Processed.  Do you wish to Post Invoices at this time?"), Msg::YesNo,
                            QStringLiteral("Print Laser Checks")) == Msg::Yes)
        postInvoices()();
    return result;
}

// Reads the stored choices and also raises the batch number, so each call changes the database,
// even if no check is printed afterwards.
StoredChoices openChoices(db::Database& ledger)
{
    StoredChoices c;
    db::Query q(ledger, QStringLiteral("SELECT CheckVoucher, CheckChange FROM Control"));
    if (q.next()) {
        const qint64 voucher = q.integer(QStringLiteral("CheckVoucher"));
        // A number outside 0 to 2 has no style and falls back to BuildingAddress. Without a
        // Control row the defaults of StoredChoices stay.
        c.voucher = voucher >= 0 && voucher <= 2 ? VoucherStyle(voucher) : VoucherStyle::BuildingAddress;
        c.changeEachAccount = q.integer(QStringLiteral("CheckChange")) != 0;
    }
    // A null counts as 0, so the first batch number becomes 1.
    ledger.execute(QStringLiteral("UPDATE Control SET GLBatchNumber = COALESCE(GLBatchNumber, 0) + 1"));
    return c;
}

void saveChoices(db::Database& ledger, const StoredChoices& choices)
{
    // Stores the style by its number, which openChoices() turns back, so renumbering the styles
    // would change what is already stored. There is no WHERE clause: the update covers every row
    // of Control.
    ledger.execute(QStringLiteral("UPDATE Control SET CheckVoucher = ?, CheckChange = ?"),
                   {int(choices.voucher), choices.changeEachAccount ? 1 : 0});
}

}  // namespace CheckRun
