/*
 * Finds account keys that no longer exist in Accounts and moves what refers to them to other keys.
 * findOrphans runs three searches that feed one list and share a set of keys already seen, so the
 * first hit supplies the details shown by gridTexts. The caller pairs orphaned keys with keys from
 * accountChoices and hands the pairs to repair. There, plain updates serve the tables with one
 * account per row, while moveMonthRows merges the monthly tables. One transaction spans all the
 * pairs.
 */
#include "ledger/OrphanRepair.h"
#include "core/LogError.h"
#include "ledger/PostTransactions.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include <QSet>

namespace OrphanRepair {

namespace {

QString detailText(const QDate& date, const QString& text)
{
    return Vb::Format(date, QStringLiteral("Short Date")) + QLatin1Char(':') + Vb::Trim(text);
}

// Every month column of a table of monthly amounts, from the fixed column names.
QStringList monthColumns(const QString& table)
{
    // Gives 24 names for either table: current and prior year for Balances, budget and actual for
    // anything else, which in this code is Budgets. A month column left out here would be lost
    // when moveMonthRows deletes a merged row.
    QStringList columns;
    for (int month = 1; month <= 12; ++month) {
        if (table == QLatin1String("Balances")) {
            columns << TavrelGlobal::balanceColumn(false, month) << TavrelGlobal::balanceColumn(true, month);
        } else {
            columns << QStringLiteral("Budget") + Vb::Format(month, QStringLiteral("00"))
                    << TavrelGlobal::budgetActualColumn(month);
        }
    }
    return columns;
}

// The rows of one orphaned key go to the new key; where the new key already has a row for
// the same company and department, the months are added into it and the orphaned row goes.
void moveMonthRows(db::Database& ledger, const QString& table, const Repair& r)
{
    // The two keys must differ, or the target found below would be the orphaned row itself. They
    // do when the old key comes from findOrphans and the new one from accountChoices, since only
    // the latter is in Accounts.
    const QStringList columns = monthColumns(table);
    db::Recordset orphaned = ledger.openTable(table, QStringLiteral("AccountNumber = ?"), {r.orphanedKey});
    for (; !orphaned.eof(); orphaned.moveNext()) {
        const qint64 company = orphaned.integer(QStringLiteral("CompanyNumber"));
        const qint64 department = orphaned.integer(QStringLiteral("DepartmentNumber"));
        // Looked up afresh for each row, so several orphaned keys can go to one new key: the first
        // may be re-keyed, and the next then finds that row and is added into it.
        db::Recordset target = ledger.openTable(
            table, QStringLiteral("CompanyNumber = ? AND DepartmentNumber = ? AND AccountNumber = ?"),
            {company, department, r.newKey});
        // With no row to merge into, changing the key is enough and the row keeps all its other
        // columns.
        if (target.eof()) {
            orphaned.edit();
            orphaned.setValue(QStringLiteral("AccountNumber"), r.newKey);
            orphaned.update();
            continue;
        }
        // Months are added column by column: 100.00 in the target and 25.00 in the orphaned row
        // give 125.00. The orphaned row is deleted only after its months have been read and the
        // target updated.
        target.edit();
        for (const QString& column : columns)
            target.setValue(column, QVariant::fromValue(target.currency(column) + orphaned.currency(column)));
        target.update();
        orphaned.deleteRecord();
    }
}

}  // namespace

QStringList gridTexts(const Orphan& o)
{
    // The key is padded to at least three digits, so 7 shows as 007, while the check number has
    // only optional digits and leaves the 0 of a balance entry blank.
    return {Vb::Format(o.company, QStringLiteral("00")) + QStringLiteral(" / ") + Vb::Format(o.department, QStringLiteral("000")),
            Vb::Format(o.checkNumber, QStringLiteral("######")),
            Vb::Format(o.key, QStringLiteral("##000")),
            o.source + QStringLiteral(": ") + o.detail,
            Vb::Format(o.amount, QStringLiteral("###,###,##0.00"))};
}

std::vector<Orphan> findOrphans(db::Database& ledger, const std::function<void(int)>& entryAdded)
{
    const Proc proc("frmCorrect_Search");
    std::vector<Orphan> found;
    QSet<qint32> listed;
    // Drops a key that is already listed, whichever search found it. A key held by both a check
    // detail row and a balance row therefore appears once, as REG. Within one search the queries
    // set no order, so the database decides which row supplies the details.
    const auto add = [&](Orphan o) {
        if (listed.contains(o.key)) return;
        listed.insert(o.key);
        found.push_back(std::move(o));
        if (entryAdded) entryAdded(int(found.size()));
    };

    {
        // The row with Sequence 0 is the check's header, whose Vendor/Account holds a vendor
        // number; in the other rows it holds an account key. The inner query goes through that
        // header to get the vendor's name, and a check without one is still listed. Null accounts
        // are excluded because NOT EXISTS would otherwise report them as orphans.
        db::Query rows(ledger, QStringLiteral(
            "SELECT c.Company, c.Department, c.CheckNumber, c.\"Date\", c.Amount, c.\"Vendor/Account\", "
            "(SELECT v.VendorName FROM ApChecks h JOIN Vendors v ON v.VendorNumber = h.\"Vendor/Account\" "
            " WHERE h.Company = c.Company AND h.Department = c.Department AND h.CheckNumber = c.CheckNumber "
            " AND h.Sequence = 0) AS VendorName "
            "FROM ApChecks c WHERE c.Sequence <> 0 AND c.\"Vendor/Account\" IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM Accounts a WHERE a.\"Key\" = c.\"Vendor/Account\")"));
        while (rows.next())
            add({qint32(rows.integer(QStringLiteral("Vendor/Account"))), qint32(rows.integer(QStringLiteral("CheckNumber"))),
                 detailText(rows.date(QStringLiteral("Date")), rows.text(QStringLiteral("VendorName"))),
                 qint32(rows.integer(QStringLiteral("Company"))), qint32(rows.integer(QStringLiteral("Department"))),
                 QStringLiteral("REG"), rows.currency(QStringLiteral("Amount"))});
    }
    {
        db::Query rows(ledger, QStringLiteral(
            "SELECT t.CompanyNumber, t.DepartmentNumber, t.AccountNumber, t.CheckNumber, t.\"Date\", t.Description, "
            "t.Amount FROM Transactions t WHERE t.AccountNumber IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM Accounts a WHERE a.\"Key\" = t.AccountNumber)"));
        while (rows.next())
            add({qint32(rows.integer(QStringLiteral("AccountNumber"))), qint32(rows.integer(QStringLiteral("CheckNumber"))),
                 detailText(rows.date(QStringLiteral("Date")), rows.text(QStringLiteral("Description"))),
                 qint32(rows.integer(QStringLiteral("CompanyNumber"))), qint32(rows.integer(QStringLiteral("DepartmentNumber"))),
                 QStringLiteral("TRN"), rows.currency(QStringLiteral("Amount"))});
    }
    {
        // Limits the amount to the calendar months begun so far: in March only months 1 to 3 are
        // added up.
        const int thisMonth = Clock::today().month();
        db::Query rows(ledger, QStringLiteral(
            "SELECT b.* FROM Balances b "
            "WHERE NOT EXISTS (SELECT 1 FROM Accounts a WHERE a.\"Key\" = b.AccountNumber)"));
        while (rows.next()) {
            Currency sum;
            for (int month = 1; month <= thisMonth; ++month)
                sum += rows.currency(TavrelGlobal::balanceColumn(false, month));
            add({qint32(rows.integer(QStringLiteral("AccountNumber"))), 0, QString(),
                 qint32(rows.integer(QStringLiteral("CompanyNumber"))), qint32(rows.integer(QStringLiteral("DepartmentNumber"))),
                 QStringLiteral("BAL"), sum});
        }
    }
    return found;
}

void repair(db::Database& ledger, const std::vector<Repair>& repairs, const Progress& progress)
{
    const Proc proc("frmCorrect_Process");
    const int total = int(repairs.size());
    // Opened before the first pair and committed after the last, so an error in any pair leaves
    // through here and rolls back the pairs already done.
    db::Transaction txn(ledger);
    int done = 0;
    for (const Repair& r : repairs) {
        // Called before each table's work, so done still counts only finished pairs: during the
        // second of three it reports 1 of 3.
        const auto step = [&](const char* table) { if (progress) progress(QString::fromLatin1(table), done, total); };
        step("Check Register");
        // Header rows are left out because a vendor number can equal the orphaned key: vendor 42
        // must not change when account 42 is replaced.
        ledger.execute(QStringLiteral("UPDATE ApChecks SET \"Vendor/Account\" = ? WHERE \"Vendor/Account\" = ? AND Sequence <> 0"),
                       {r.newKey, r.orphanedKey});
        step("Transactions");
        ledger.execute(QStringLiteral("UPDATE Transactions SET AccountNumber = ? WHERE AccountNumber = ?"), {r.newKey, r.orphanedKey});
        step("Vendor Categories");
        ledger.execute(QStringLiteral("UPDATE VendorCategories SET Account = ? WHERE Account = ?"), {r.newKey, r.orphanedKey});
        step("Balances");
        // A plain update of the key could leave two rows for the same company, department and
        // account, so the monthly tables are merged row by row.
        moveMonthRows(ledger, QStringLiteral("Balances"), r);
        step("Budgets");
        moveMonthRows(ledger, QStringLiteral("Budgets"), r);
        ++done;
        // An empty table name marks the end of a pair, with the count already raised.
        if (progress) progress(QString(), done, total);
    }
    txn.commit();
}

}  // namespace OrphanRepair

namespace OrphanRepair {
std::vector<AccountChoice> accountChoices(db::Database& ledger)
{
    std::vector<AccountChoice> out;
    // Sorted by description alone, so accounts with the same description stand together and only
    // the key tells them apart.
    db::Query q(ledger, QStringLiteral("SELECT \"Key\", Description FROM Accounts ORDER BY Description"));
    while (q.next()) out.push_back({q.text(QStringLiteral("Description")), qint32(q.integer(QStringLiteral("Key")))});
    return out;
}
}  // namespace OrphanRepair
