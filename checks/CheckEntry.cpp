/*
 * Loads one check with the ledger rows behind it, and saves or deletes it in ApChecks, the ledger
 * and the balances together. load matches the check's distribution rows to ledger rows and keeps
 * their keys in the Check; save and deleteCheck rely on those keys and on the number the check was
 * loaded under to find what they replace. Each of the two does its writing in one transaction, and
 * each ledger row added, changed or removed has its counterpart in the balances. save refuses a
 * check that still has lines waiting to be posted, whereas deleteCheck takes such lines out as
 * well.
 */
#include "checks/CheckEntry.h"
#include "checks/clsCheckRegister.h"
#include "core/LogError.h"
#include "ledger/BalancesWriter.h"
#include "ledger/LedgerRow.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include <QSet>
#include <algorithm>
#include <set>
#include <tuple>

namespace CheckEntry {

namespace {

const QString kNotOnFile = QStringLiteral("* NOT ON FILE *");

// A number without a record and a record without a name both give the placeholder, so a missing
// company or department does not stop a check from loading.
QString nameOf(db::Database& d, const QString& sql, qint64 number)
{
    const QVariant name = d.scalar(sql, {number});
    return name.isNull() ? kNotOnFile : name.toString();
}

// The row whose fiscal year, journal, source, description and categories every ledger row
// added by a save takes.
TavrelGlobal::LedgerRow findTemplate(db::Database& d, const Check& c, const QString& vendorName)
{
    // The check's cash row first, else the first ledger row matched to one of its allocations.
    QVariantList params{c.key.company, c.key.department, c.key.check, c.cashAccount};
    QString sql = QStringLiteral("SELECT * FROM \"Transactions\" WHERE \"CompanyNumber\" = ? AND \"DepartmentNumber\" = ? "
                                 "AND \"CheckNumber\" = ? AND \"AccountNumber\" = ? ORDER BY \"IndexNumber\"");
    // Both passes share the read at the end of the loop; the second one swaps in another query and
    // its parameter.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // A ledgerKey of 0 marks a distribution row without a ledger row. When no row has a
            // key, the search ends and the defaults below are used.
            const auto matched = std::find_if(c.rows.begin(), c.rows.end(), [](const LoadedRow& r) { return r.ledgerKey != 0; });
            if (matched == c.rows.end()) break;
            sql = QStringLiteral("SELECT * FROM \"Transactions\" WHERE \"IndexNumber\" = ?");
            params = {matched->ledgerKey};
        }
        db::Query q(d, sql, params);
        if (q.next()) return TavrelGlobal::readLedgerRow(q);
    }
    // No row of the check in the ledger: what the payables lines of a check bring in.
    return {.fiscalYear = c.fiscalYear, .journal = TavrelGlobal::stagedJournal(QStringLiteral("*")),
            .source = QStringLiteral("Accounts Payable"), .description = vendorName.left(60)};
}

std::optional<TavrelGlobal::LedgerRow> ledgerRow(db::Database& d, qint64 key)
{
    db::Query q(d, QStringLiteral("SELECT * FROM \"Transactions\" WHERE \"IndexNumber\" = ?"), {key});
    if (!q.next()) return std::nullopt;
    return TavrelGlobal::readLedgerRow(q);
}

// Takes a ledger row out: its amount back out of the balances, then the row.
void removeLedgerRow(db::Database& d, TavrelGlobal::BalancesWriter& balances, qint64 key)
{
    // The row is read before it is deleted because its keys, date and amount are needed to reverse
    // it: a row of 250.00 puts -250.00 into the balances at its own date. A key whose row is
    // already gone changes nothing, so asking twice does not reverse an amount twice.
    const std::optional<TavrelGlobal::LedgerRow> row = ledgerRow(d, key);
    if (!row) return;
    balances.add(qint32(row->company.value_or(0)), qint32(row->department.value_or(0)), qint32(row->account.value_or(0)),
                 row->date, -row->amount);
    d.execute(QStringLiteral("DELETE FROM \"Transactions\" WHERE \"IndexNumber\" = ?"), {key});
}

// Finds the cash rows under the number the check was loaded with, not a newly entered one. The
// keys are gathered first, so the caller deletes rows after this query has ended.
std::vector<qint64> cashRows(db::Database& d, const Check& c)
{
    std::vector<qint64> keys;
    for (db::Query q(d, QStringLiteral("SELECT \"IndexNumber\" FROM \"Transactions\" WHERE \"CompanyNumber\" = ? AND "
                                       "\"DepartmentNumber\" = ? AND \"CheckNumber\" = ? AND \"AccountNumber\" = ?"),
                     {c.key.company, c.key.department, c.key.check, c.cashAccount});
         q.next();)
        keys.push_back(q.integer(QStringLiteral("IndexNumber")));
    return keys;
}

// A ledger row the save adds: the template's row on the new keys, number, date and vendor.
void insertLedgerRow(TavrelGlobal::LedgerRowWriter& rows, const TavrelGlobal::LedgerRow& t, qint64 company,
                     qint64 department, qint64 account, qint64 check, const QDate& date, const QVariant& vendor,
                     Currency amount)
{
    // Starts from a full copy of the template, so fields not set below carry over from it. The
    // balances are not touched here; the caller adds the same amount to them.
    TavrelGlobal::LedgerRow row = t;
    row.company = company;
    row.department = department;
    row.account = account;
    row.check = check;
    row.date = date;
    row.vendor = TavrelGlobal::optionalKey(vendor);
    row.amount = amount;
    // The template may be a reconciled row; the new row must not take over its flag.
    row.recFlag.reset();
    rows.appendTransaction(row);
}

// The check's payables lines not yet in the ledger: still in ApTrans, or loaded into
// TransactionTemp and waiting to be posted. Invoice posting writes one line per allocation
// (its company, department and account) and the cash line of the check's own company and
// department, all under the check's number and date; a check of another company may carry the
// same number, so only lines on the check's own keys go. A load in batch form sums the cash
// lines of many checks into one row without a check number: the check's other staged lines
// then stay too, as removing them alone would leave the staged batch out of balance.
void removeWaitingLines(db::Database& d, const Check& c)
{
    const std::tuple<qint64, qint64, qint64> cash{c.key.company, c.key.department, c.cashAccount};
    std::set<std::tuple<qint64, qint64, qint64>> keys{cash};
    // Being a set, it holds two allocations to the same company, department and account as one
    // key, and their lines go in one delete.
    for (const LoadedRow& r : c.rows) keys.insert({r.company, r.department, r.account});
    // A header without a date (never written so by posting) leaves the date out of the match.
    const bool dated = c.date.isValid();
    // Builds the part from FROM onward, used after both SELECT 1 and DELETE, because the two
    // tables name their key columns differently. The date is matched as a range from the day up to
    // the next one, so a stored time of day does not prevent a match.
    const auto match = [&](const char* table, const char* company, const char* department, const char* account) {
        return QStringLiteral("FROM \"%1\" WHERE \"CheckNumber\" = ? AND \"%2\" = ? AND \"%3\" = ? AND \"%4\" = ?%5")
            .arg(QLatin1String(table), QLatin1String(company), QLatin1String(department), QLatin1String(account),
                 dated ? QStringLiteral(" AND \"Date\" >= ? AND \"Date\" < ?") : QString());
    };
    // Values must follow the order of the placeholders in match: number, company, department,
    // account, then the two dates when the check is dated.
    const auto params = [&](const std::tuple<qint64, qint64, qint64>& key) {
        QVariantList list{c.key.check, std::get<0>(key), std::get<1>(key), std::get<2>(key)};
        if (dated) list << c.date << c.date.addDays(1);
        return list;
    };
    const QString waiting = match("ApTrans", "Company", "Department", "Account");
    const QString staged = match("TransactionTemp", "CompanyNumber", "DepartmentNumber", "AccountNumber");
    // Looked up before the loop, since the loop deletes the very cash line this asks about. The
    // answer decides for all staged lines of the check at once.
    const bool cashStaged = !d.scalar(QStringLiteral("SELECT 1 ") + staged, params(cash)).isNull();
    for (const auto& key : keys) {
        d.execute(QStringLiteral("DELETE ") + waiting, params(key));
        if (cashStaged) d.execute(QStringLiteral("DELETE ") + staged, params(key));
    }
}

// A null key counts as not on file, without a query.
bool exists(db::Database& d, const QString& sql, const QVariant& key)
{
    return !key.isNull() && !d.scalar(sql, {key}).isNull();
}

}  // namespace

// Cuts at fixed positions: "000123(*001/0010*)" has the number at 0 to 5, the company at 8 to 10
// and the department at 12 to 15, which gives 123, 1 and 10.
CheckKey parseKey(const QString& tag)
{
    return {qint64(Vb::Val(tag.mid(0, 6))), qint64(Vb::Val(tag.mid(8, 3))), qint64(Vb::Val(tag.mid(12, 4)))};
}

// The padding to 6, 3 and 4 digits is what parseKey's positions depend on; change both together.
QString checkKey(qint64 check, qint64 company, qint64 department)
{
    return Vb::Format(check, QStringLiteral("000000")) + QStringLiteral("(*") + Vb::Format(company, QStringLiteral("000"))
           + QLatin1Char('/') + Vb::Format(department, QStringLiteral("0000")) + QStringLiteral("*)");
}

// The Check is cleared at the start, so nothing of an earlier check remains. After a false return
// it is only partly filled and must not be saved or deleted.
bool load(db::Database& d, const CheckKey& key, Check& c)
{
    c = Check();
    c.key = key;
    {
        db::Query control(d, QStringLiteral("SELECT \"GLCashAccount\", \"CurrentFiscalYear\" FROM \"Control\""));
        // Without a cash account, save and deleteCheck could not find the check's cash row, so
        // loading stops here.
        if (!control.next() || control.isNull(QStringLiteral("GLCashAccount"))) {
            MessageHost::current().msgBox(QStringLiteral("Cannot edit checks without a valid Cash Account."), 0, QString());
            return false;
        }
        c.cashAccount = control.integer(QStringLiteral("GLCashAccount"));
        c.fiscalYear = qint16(control.integer(QStringLiteral("CurrentFiscalYear")));
        // A current fiscal year of 0 is replaced by today's calendar year; findTemplate uses the
        // value when the ledger has no row to copy.
        if (c.fiscalYear == 0) c.fiscalYear = qint16(Clock::today().year());
    }
    db::Recordset rows = d.openRecordset(QStringLiteral("SELECT * FROM \"ApChecks\" WHERE \"Company\" = ? AND \"Department\" = ? "
                                                        "AND \"CheckNumber\" = ? ORDER BY \"Sequence\""),
                                         {key.company, key.department, key.check});
    if (rows.eof()) {
        LogError::ErrMsgBox(QStringLiteral("No Check Records"), Msg::OKOnly, kTitle);
        return false;
    }
    // The header is the row with sequence 0 and sorts first, so any other number here means that
    // it is missing.
    if (rows.integer(QStringLiteral("Sequence")) != 0) {
        LogError::ErrMsgBox(QStringLiteral("No Header Record for ") + checkKey(key.check, key.company, key.department), Msg::Critical, kTitle);
        return false;
    }
    c.companyName = nameOf(d, QStringLiteral("SELECT \"Name\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"), key.company);
    c.departmentName = nameOf(d, QStringLiteral("SELECT \"Name\" FROM \"Department\" WHERE \"Department Number\" = ?"),
                              key.department);
    c.date = rows.date(QStringLiteral("Date"));
    // This column holds the vendor on the header row and the ledger account on the distribution
    // rows read below.
    c.vendor = rows.integer(QStringLiteral("Vendor/Account"));
    c.reconciled = rows.boolean(QStringLiteral("ReconFlag"));
    c.amount = rows.currency(QStringLiteral("Amount"));

    // Each ledger row answers one distribution row at most.
    QSet<qint64> taken;
    for (rows.moveNext(); !rows.eof(); rows.moveNext()) {
        LoadedRow r;
        r.company = rows.integer(QStringLiteral("DistCompany"));
        r.department = rows.integer(QStringLiteral("DistDepartment"));
        r.account = rows.integer(QStringLiteral("Vendor/Account"));
        r.date = rows.date(QStringLiteral("Date"));
        r.amount = rows.currency(QStringLiteral("Amount"));
        // No stored link joins a distribution row to its ledger row, so they are matched by keys,
        // check number and exact amount. Two allocations of 50.00 to the same account with ledger
        // rows 71 and 72 get one each: the first takes 71, the second finds 71 taken and moves on
        // to 72. A distribution row that finds none is still loaded.
        for (db::Query q(d, QStringLiteral("SELECT \"IndexNumber\" FROM \"Transactions\" WHERE \"CompanyNumber\" = ? AND "
                                           "\"DepartmentNumber\" = ? AND \"AccountNumber\" = ? AND \"CheckNumber\" = ? AND "
                                           "\"Amount\" = ? ORDER BY \"IndexNumber\""),
                         {r.company, r.department, r.account, key.check, QVariant::fromValue(r.amount)});
             q.next();) {
            const qint64 index = q.integer(QStringLiteral("IndexNumber"));
            if (taken.contains(index)) continue;
            taken.insert(index);
            r.ledgerKey = index;
            break;
        }
        c.rows.push_back(r);
    }
    return true;
}

// Adds up the rows that will be saved; deleted ones and those with a blank amount do not count.
// "100.00", a blank and "25.50" give 125.50. Text that is no amount and a sum outside the currency
// range both give nullopt.
std::optional<Currency> total(const std::vector<Allocation>& rows)
{
    Currency sum;
    for (const Allocation& a : rows) {
        if (a.deleted || Vb::Trim(a.amount).isEmpty()) continue;
        const std::optional<Currency> amount = Currency::tryParse(Vb::Trim(a.amount));
        const std::optional<Currency> added = amount ? Currency::checkedAdd(sum, *amount) : std::nullopt;
        if (!added) return std::nullopt;
        sum = *added;
    }
    return sum;
}

// The check's own number is not a duplicate, so saving without renumbering passes. The search
// stays within the check's company and department, as another company may use the same number.
bool duplicateNumber(db::Database& d, const Check& c, qint64 number)
{
    return number != c.key.check
           && !d.scalar(QStringLiteral("SELECT 1 FROM \"ApChecks\" WHERE \"Company\" = ? AND \"Department\" = ? AND "
                                       "\"CheckNumber\" = ?"), {c.key.company, c.key.department, number}).isNull();
}

// Rewrites the check's rows in ApChecks completely, but keeps a ledger row where its allocation
// still has the same company, department and account. The new allocations come to the header
// amount, and one cash row carries the negative of it.
bool save(db::Database& d, const Check& c, const Changes& changes)
{
    const Proc proc("CheckRegister_SaveCheck");
    try {
        // Lines still waiting in either table carry the check as it was before the change, and
        // posting them later would bring the old figures into the ledger.
        if (!d.scalar(QStringLiteral("SELECT 1 FROM \"TransactionTemp\" WHERE \"CheckNumber\" = ? AND \"CompanyNumber\" = ? "
                                     "AND \"DepartmentNumber\" = ?"), {c.key.check, c.key.company, c.key.department}).isNull()
            || !d.scalar(QStringLiteral("SELECT 1 FROM \"ApTrans\" WHERE \"CheckNumber\" = ? AND \"Company\" = ? AND "
                                        "\"Department\" = ?"), {c.key.check, c.key.company, c.key.department}).isNull()) {
            MessageHost::current().msgBox(QStringLiteral("This check cannot be changed. First post G/L transactions."), 0, QString());
            return false;
        }
        // Everything that can be refused is refused before anything is written.
        const auto refuse = [](const QString& text) {
            LogError::ErrMsgBox(text + QStringLiteral(" The check was not saved."), Msg::Exclamation, kTitle);
            return false;
        };
        if (!changes.date.isValid()) return refuse(QStringLiteral("Enter the check date."));
        // Six digits are also what checkKey and parseKey provide for.
        if (changes.checkNumber <= 0 || changes.checkNumber > 999999) return refuse(QStringLiteral("Enter a check number from 1 to 999999."));
        if (duplicateNumber(d, c, changes.checkNumber))
            return refuse(QStringLiteral("You have chosen a duplicate check number."));
        const std::optional<Currency> sum = total(changes.rows);
        if (!sum) return refuse(QStringLiteral("An amount is not an amount within the currency range, or the total leaves it."));
        // Skipped rows still count in the row number, so a message names the row by its position
        // in the list. Null keys are refused here as well, before they are converted to numbers
        // further down.
        for (size_t i = 0; i < changes.rows.size(); ++i) {
            const Allocation& a = changes.rows[i];
            if (a.deleted || Vb::Trim(a.amount).isEmpty()) continue;
            const QString row = QString::number(i + 1);
            if (!exists(d, QStringLiteral("SELECT 1 FROM \"Company\" WHERE \"CompanyNumber\" = ?"), a.company))
                return refuse(QStringLiteral("The company of row %1 is not on file.").arg(row));
            if (!exists(d, QStringLiteral("SELECT 1 FROM \"Department\" WHERE \"Department Number\" = ?"), a.department))
                return refuse(QStringLiteral("The department of row %1 is not on file.").arg(row));
            if (!exists(d, QStringLiteral("SELECT 1 FROM \"Accounts\" WHERE \"Key\" = ?"), a.account))
                return refuse(QStringLiteral("The account of row %1 is not on file.").arg(row));
        }
        // An unknown vendor gives an empty name and is not refused; the name serves just as the
        // description when findTemplate has no row to copy.
        const QString vendorName = d.scalar(QStringLiteral("SELECT \"VendorName\" FROM \"Vendors\" WHERE \"VendorNumber\" = ?"),
                                            {changes.vendor}).toString();
        // Has to be read before the writing starts, because the cash row it prefers is deleted
        // further down.
        const TavrelGlobal::LedgerRow t = findTemplate(d, c, vendorName);
        const qint64 number = changes.checkNumber;

        db::Transaction work(d);
        TavrelGlobal::BalancesWriter balances(d);
        TavrelGlobal::LedgerRowWriter rows(d);
        // Deletes under the loaded number, while the inserts below use the new one. When the
        // number is unchanged, the old rows have to be gone before the new ones take their place.
        d.execute(QStringLiteral("DELETE FROM \"ApChecks\" WHERE \"Company\" = ? AND \"Department\" = ? AND \"CheckNumber\" = ?"),
                  {c.key.company, c.key.department, c.key.check});
        // load requires this row with sequence 0. Its amount is the sum of the rows being saved,
        // so header and distribution agree.
        d.execute(QStringLiteral("INSERT INTO \"ApChecks\" (\"Company\", \"Department\", \"CheckNumber\", \"Sequence\", \"Date\", "
                                 "\"Amount\", \"Vendor/Account\", \"ReconFlag\") VALUES (?, ?, ?, 0, ?, ?, ?, ?)"),
                  {c.key.company, c.key.department, number, changes.date, QVariant::fromValue(*sum), changes.vendor,
                   changes.reconciled});
        // Holds the ledger rows already reused by an allocation. Whatever load found that is not
        // in here after the loop is removed.
        QSet<qint64> consumed;
        int sequence = 0;
        for (const Allocation& a : changes.rows) {
            if (a.deleted || Vb::Trim(a.amount).isEmpty()) continue;
            // total has parsed the same text above and refused the save otherwise, so there is a
            // value to take.
            const Currency amount = *Currency::tryParse(Vb::Trim(a.amount));
            const qint64 company = a.company.toLongLong(), department = a.department.toLongLong(), account = a.account.toLongLong();
            // The sequence is raised before use, so distribution rows run from 1 without gaps,
            // even where deleted or blank rows were skipped.
            d.execute(QStringLiteral("INSERT INTO \"ApChecks\" (\"Company\", \"Department\", \"CheckNumber\", \"Sequence\", \"Date\", "
                                     "\"Amount\", \"Vendor/Account\", \"DistCompany\", \"DistDepartment\", \"ReconFlag\") "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {c.key.company, c.key.department, number, ++sequence, changes.date, QVariant::fromValue(amount), account,
                       company, department, changes.reconciled});
            // An allocation's ledger key counts only if load found it for this check; 0 stands for
            // an allocation without a ledger row.
            const auto loaded = std::find_if(c.rows.begin(), c.rows.end(), [&](const LoadedRow& r) {
                return a.ledgerKey != 0 && r.ledgerKey == a.ledgerKey;
            });
            // The row is read again here, so the difference below is taken from what the ledger
            // holds now. A second allocation with the same key gets no kept row and is inserted as
            // new.
            const std::optional<TavrelGlobal::LedgerRow> kept =
                loaded != c.rows.end() && !consumed.contains(a.ledgerKey) ? ledgerRow(d, a.ledgerKey) : std::nullopt;
            if (kept && kept->company == company && kept->department == department && kept->account == account) {
                // Just the difference goes into the balances: 100.00 changed to 120.00 adds 20.00.
                // It goes to the kept row's own date, which the update leaves alone.
                if (amount != kept->amount)
                    balances.add(qint32(company), qint32(department), qint32(account), kept->date, amount - kept->amount);
                d.execute(QStringLiteral("UPDATE \"Transactions\" SET \"Amount\" = ?, \"CheckNumber\" = ? WHERE \"IndexNumber\" = ?"),
                          {QVariant::fromValue(amount), number, a.ledgerKey});
                consumed.insert(a.ledgerKey);
            } else {
                // A new allocation, or one moved to other keys, gets a new row and its whole
                // amount in the balances. The old row of a moved one is not in consumed and goes
                // out after the loop.
                insertLedgerRow(rows, t, company, department, account, number, changes.date, changes.vendor, amount);
                balances.add(qint32(company), qint32(department), qint32(account), changes.date, amount);
            }
        }
        // Must follow the loop, when consumed is complete. For 100.00 moved from account 500 to
        // 510, the loop added 100.00 to 510 and this takes 100.00 out of 500.
        for (const LoadedRow& r : c.rows)
            if (r.ledgerKey != 0 && !consumed.contains(r.ledgerKey)) removeLedgerRow(d, balances, r.ledgerKey);
        // Cash rows are replaced, not updated. The old ones are looked up before the new one is
        // added, because with an unchanged number the same search would find the new row too.
        for (qint64 key : cashRows(d, c)) removeLedgerRow(d, balances, key);
        // The opposite sign keeps the check in balance: allocations of 125.50 in total stand
        // against -125.50 on the cash account of the check's own company and department.
        insertLedgerRow(rows, t, c.key.company, c.key.department, c.cashAccount, number, changes.date, changes.vendor, -*sum);
        balances.add(qint32(c.key.company), qint32(c.key.department), qint32(c.cashAccount), changes.date, -*sum);
        work.commit();
        return true;
    } catch (const AppError& error) {
        // An error thrown above skips the commit. It is reported here, and the caller sees false,
        // as after a refusal.
        LogError::ReportError(error, QString(), Msg::Critical, kTitle);
        return false;
    }
}

// Works from a loaded Check: the header, distribution and cash rows are found by its key, the
// other ledger rows by the keys load matched.
bool deleteCheck(db::Database& d, const Check& c)
{
    const Proc proc("CheckRegister_DeleteCheck");
    try {
        db::Transaction work(d);
        TavrelGlobal::BalancesWriter balances(d);
        const QVariantList key{c.key.company, c.key.department, c.key.check};
        d.execute(QStringLiteral("DELETE FROM \"ApChecks\" WHERE \"Company\" = ? AND \"Department\" = ? AND \"CheckNumber\" = ?"), key);
        // These lines are not in the ledger yet, so they are deleted without an entry in the
        // balances, unlike the rows below.
        removeWaitingLines(d, c);
        for (const LoadedRow& r : c.rows)
            if (r.ledgerKey != 0) removeLedgerRow(d, balances, r.ledgerKey);
        // The search runs after the matched rows are gone, so an allocation to the cash account
        // itself that was removed above is not found again.
        for (qint64 row : cashRows(d, c)) removeLedgerRow(d, balances, row);
        work.commit();
        return true;
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::Critical, kTitle);
        return false;
    }
}

}  // namespace CheckEntry
