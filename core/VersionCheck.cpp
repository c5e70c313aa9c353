// The ledger schema upgrade. No version is stored in the database, so every table and field
// a later version added is tested for itself, and whatever is missing is added, oldest change
// first, in one transaction: a database of any age ends up current, or unchanged on failure.
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/VbRuntime.h"
#include <algorithm>
#include <functional>

namespace TavrelGlobal {

namespace {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableDef;

FieldDef field(const QString& name, FieldType type, int size = 0, QVariant defaultValue = {})
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.defaultValue = std::move(defaultValue);
    return f;
}

const QString kControl = QStringLiteral("Control");

// Runs the steps twice: first to find out whether anything is missing (nothing is written),
// then inside the transaction to add it.
class Upgrader {
public:
    Upgrader(db::Database& db, bool apply) : m_db(db), m_apply(apply) {}

    bool changed() const { return m_changed; }
    bool batchOnAdded() const { return m_batchOnAdded; }
    void noteBatchOnAdded() { m_batchOnAdded = true; }

    bool hasTable(const QString& table) const { return m_db.tableExists(table); }

    // True when the table was missing (and, applying, has been created).
    bool createTable(const TableDef& def)
    {
        if (hasTable(def.name)) return false;
        m_changed = true;
        if (m_apply) m_db.createTable(def);
        return true;
    }

    // True when the field was missing (and, applying, has been added). While planning, a table
    // that an earlier step would create counts as missing its fields.
    bool addField(const QString& table, const FieldDef& def)
    {
        if (!m_apply && !hasTable(table)) { m_changed = true; return true; }
        for (const FieldDef& f : m_db.fields(table))
            if (f.name.compare(def.name, Qt::CaseInsensitive) == 0) return false;
        m_changed = true;
        if (m_apply) m_db.addField(table, def);
        return true;
    }

    // A copy of another table's fields (and indexes), without its rows. The row-order counter
    // is left out: it is added last, so it ends the copy as it ends every table.
    bool copyTable(const QString& name, const QString& from, bool withIndexes)
    {
        if (hasTable(name)) return false;
        m_changed = true;
        if (!m_apply) return true;
        const auto isOrder = [](const QString& field) { return field.compare(RowOrderField, Qt::CaseInsensitive) == 0; };
        TableDef def;
        def.name = name;
        for (FieldDef f : m_db.fields(from)) {   // 3078 when the source is missing
            if (isOrder(f.name)) continue;
            f.allowZeroLength = true;
            def.fields << f;
        }
        if (withIndexes)
            for (const IndexDef& idx : m_db.indexes(from))
                if (std::none_of(idx.fields.cbegin(), idx.fields.cend(), isOrder)) def.indexes << idx;
        m_db.createTable(def);
        return true;
    }

    // Appends a counter to a table that lacks it. A table that is not there is left alone: the
    // tables the program makes when first used are made with it.
    void addCounter(const QString& table, const QString& name)
    {
        if (!hasTable(table)) return;
        for (const FieldDef& f : m_db.fields(table))
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return;
        m_changed = true;
        if (m_apply) m_db.addCounterField(table, name);
    }

    // Makes sure the table has this index on exactly these fields, replacing one of the same name.
    void replaceIndex(const QString& table, const IndexDef& def)
    {
        if (!m_apply && !hasTable(table)) { m_changed = true; return; }
        for (const IndexDef& idx : m_db.indexes(table)) {
            if (idx.name.compare(def.name, Qt::CaseInsensitive) != 0) continue;
            if (idx.unique == def.unique && sameFields(idx.fields, def.fields)) return;
            m_changed = true;
            if (m_apply) m_db.deleteIndex(table, def.name);
            break;
        }
        m_changed = true;
        if (m_apply) m_db.createIndex(table, def);
    }

    // Adds a unique index unless the table already has a unique one on the same fields. Rows
    // that already break it keep the index out (and are logged), so the upgrade never fails
    // over them; every start tries again until they are put right.
    void addUniqueIndex(const QString& table, const IndexDef& def)
    {
        if (!m_apply && !hasTable(table)) { m_changed = true; return; }
        for (const IndexDef& idx : m_db.indexes(table))
            if (idx.unique && sameFields(idx.fields, def.fields)) return;
        QStringList fields;
        for (const QString& f : def.fields) fields << QStringLiteral("\"%1\"").arg(f);
        const QString list = fields.join(QStringLiteral(", "));
        const qint64 duplicates = m_db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT %1 FROM \"%2\" GROUP BY %1 "
                                                             "HAVING count(*) > 1) AS repeated").arg(list, table))
                                      .toLongLong();
        if (duplicates > 0) {
            if (!m_apply)
                LogError::WriteErrorLog(QStringLiteral("%1 holds %2 repeated %3; the unique index %4 was not added.")
                                            .arg(table).arg(duplicates).arg(def.fields.join(QLatin1Char('/')), def.name),
                                        0, LogError::currentProc());
            return;
        }
        m_changed = true;
        if (m_apply) m_db.createIndex(table, def);
    }

    // Drops the table's index of this name when it has one.
    void dropIndex(const QString& table, const QString& name)
    {
        if (!hasTable(table)) return;
        for (const IndexDef& idx : m_db.indexes(table)) {
            if (idx.name.compare(name, Qt::CaseInsensitive) != 0) continue;
            m_changed = true;
            if (m_apply) m_db.deleteIndex(table, name);
            return;
        }
    }

    void execute(const QString& sql, const QVariantList& params = {})
    {
        if (m_apply) m_db.execute(sql, params);
    }

private:
    static bool sameFields(const QStringList& a, const QStringList& b)
    {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
        return true;
    }

    db::Database& m_db;
    bool m_apply;
    bool m_changed = false;
    bool m_batchOnAdded = false;
};

// Sets a Control field on its one row; called only for a field this run has just added,
// so a value the user chose is never overwritten.
void setControl(Upgrader& u, const QString& name, const QVariant& value)
{
    u.execute(QStringLiteral("UPDATE \"Control\" SET \"%1\" = ?").arg(name), {value});
}

void step1_2(Upgrader& u)
{
    static const char* const initialFields[] = {"Source", "Description", "Amount"};
    static const char* const initialDirs[] = {"ASC", "ASC", "DESC"};
    for (int n = 1; n <= 6; ++n) {
        const QString fld = QStringLiteral("EdListSort%1_fld").arg(n);
        const QString dir = QStringLiteral("EdListSort%1_dir").arg(n);
        const bool fldAdded = u.addField(kControl, field(fld, FieldType::Text, 18));
        const bool dirAdded = u.addField(kControl, field(dir, FieldType::Text, 4));
        if (n <= 3 && fldAdded) setControl(u, fld, QString::fromLatin1(initialFields[n - 1]));
        if (n <= 3 && dirAdded) setControl(u, dir, QString::fromLatin1(initialDirs[n - 1]));
    }
}

void step1_6(Upgrader& u)
{
    u.copyTable(QStringLiteral("InvoicesBatch"), QStringLiteral("Invoices"), false);
    u.copyTable(QStringLiteral("InvBatchDistributions"), QStringLiteral("InvoiceDistributions"), true);
    if (u.addField(kControl, field(QStringLiteral("RecurStaging"), FieldType::Integer)))
        setControl(u, QStringLiteral("RecurStaging"), 0);
    if (u.addField(kControl, field(QStringLiteral("RecurInvoice"), FieldType::Integer)))
        setControl(u, QStringLiteral("RecurInvoice"), 0);
    if (u.addField(kControl, field(QStringLiteral("BatchDate"), FieldType::Date)))
        setControl(u, QStringLiteral("BatchDate"), QDate(2000, 1, 1));
    if (u.addField(kControl, field(QStringLiteral("BatchOn"), FieldType::Boolean))) {
        setControl(u, QStringLiteral("BatchOn"), false);
        u.noteBatchOnAdded();
    }
}

void step1_7(Upgrader& u)
{
    // A database that never had batches gets the table in its later, full form at once.
    TableDef batchControl{QStringLiteral("BatchControl"),
                          {field(QStringLiteral("Key"), FieldType::Counter),
                           field(QStringLiteral("Name"), FieldType::Text, 30),
                           field(QStringLiteral("LastDate"), FieldType::Date),
                           field(QStringLiteral("InvoiceOption"), FieldType::Integer)},
                          {}};
    if (!u.createTable(batchControl))
        u.addField(batchControl.name, field(QStringLiteral("InvoiceOption"), FieldType::Integer));

    const QString memos = QStringLiteral("Memos");
    u.addField(memos, field(QStringLiteral("BatchNumber"), FieldType::Long, 0, 0));
    IndexDef key;
    key.name = QStringLiteral("PrimaryKey");
    key.fields = QStringList{QStringLiteral("VendorNumber"), QStringLiteral("CompanyNumber"),
                             QStringLiteral("DepartmentNumber"), QStringLiteral("BatchNumber"),
                             QStringLiteral("CheckGroup")};
    key.unique = true;
    u.replaceIndex(memos, key);
}

void step2_0(Upgrader& u)
{
    u.addField(QStringLiteral("Transactions"), field(QStringLiteral("RecFlag"), FieldType::Boolean));
    u.addField(kControl, field(QStringLiteral("Memo"), FieldType::Memo));
    u.addField(kControl, field(QStringLiteral("StmtDate"), FieldType::Date));
    u.addField(kControl, field(QStringLiteral("ClearDate"), FieldType::Date));
}

void step2_01(Upgrader& u)
{
    u.addField(kControl, field(QStringLiteral("CmpDptMatch"), FieldType::Boolean));
}

void step2_03(Upgrader& u)
{
    u.addField(QStringLiteral("InvBatchDistributions"), field(QStringLiteral("Batch"), FieldType::Long));
}

void step2_21(Upgrader& u)
{
    u.addField(QStringLiteral("Vendors"), field(QStringLiteral("Comment"), FieldType::Text, 128));
}

void step2_22(Upgrader& u)
{
    IndexDef headerKey;
    headerKey.name = QStringLiteral("PrimaryKey");
    headerKey.fields = QStringList{QStringLiteral("Key")};
    headerKey.primary = headerKey.unique = headerKey.required = true;
    const bool headerAdded = u.createTable(
        {QStringLiteral("BatchJrnHeader"),
         {field(QStringLiteral("Key"), FieldType::Counter),
          field(QStringLiteral("BatchName"), FieldType::Text, 18),
          field(QStringLiteral("Company"), FieldType::Long),
          field(QStringLiteral("Journal"), FieldType::Text, 32),
          field(QStringLiteral("Source"), FieldType::Text, 32)},
         {headerKey}});

    IndexDef entriesIndex;
    entriesIndex.name = QStringLiteral("Index");
    entriesIndex.fields = QStringList{QStringLiteral("Key"), QStringLiteral("Department"), QStringLiteral("Account")};
    const bool entriesAdded = u.createTable(
        {QStringLiteral("BatchJrnEntries"),
         {field(QStringLiteral("Key"), FieldType::Long),
          field(QStringLiteral("Department"), FieldType::Long),
          field(QStringLiteral("Account"), FieldType::Long),
          field(QStringLiteral("Description"), FieldType::Text, 60),
          field(QStringLiteral("Amount"), FieldType::Currency)},
         {entriesIndex}});

    // Counters start once, when the field arrives; later runs must not reset numbers in use.
    if (u.addField(QStringLiteral("CheckNumbers"), field(QStringLiteral("BatchCheck"), FieldType::Long)))
        u.execute(QStringLiteral("UPDATE \"CheckNumbers\" SET \"BatchCheck\" = 800000"));
    // A template's check date means "automatic check" from this version on; older dates are cleared once.
    if (headerAdded || entriesAdded)
        u.execute(QStringLiteral("UPDATE \"InvoicesBatch\" SET \"CheckDate\" = NULL"));
}

void step2_22_invoiceNumbers(Upgrader& u)
{
    // A vendor's invoice number is taken once; the duplicate warning and the numbering of
    // recurring runs rely on the refusal (3022).
    IndexDef key;
    key.name = QStringLiteral("VendorInvoice");
    key.fields = QStringList{QStringLiteral("VendorNumber"), QStringLiteral("InvoiceNumber")};
    key.unique = true;
    u.addUniqueIndex(QStringLiteral("Invoices"), key);
}

void step2_22_balanceIndex(Upgrader& u)
{
    // One index serves the balance sums with and without a department, so posting keeps one
    // randomly keyed index up to date rather than two.
    const QString transactions = QStringLiteral("Transactions");
    IndexDef sums;
    sums.name = QStringLiteral("CompanyAccountDateDepartment");
    sums.fields = QStringList{QStringLiteral("CompanyNumber"), QStringLiteral("AccountNumber"), QStringLiteral("Date"),
                              QStringLiteral("DepartmentNumber"), QStringLiteral("Amount")};
    u.replaceIndex(transactions, sums);
    u.dropIndex(transactions, QStringLiteral("CompanyDepartmentAccountDate"));
    u.dropIndex(transactions, QStringLiteral("CompanyAccountDate"));
}

void step2_22_postedReconciliations(Upgrader& u)
{
    // What each reconciliation posting wrote, recorded with it, so a reconciliation is posted once.
    IndexDef identity;
    identity.name = QStringLiteral("ReconciliationID");
    identity.fields = QStringList{QStringLiteral("ReconciliationID")};
    identity.unique = true;
    IndexDef statement;
    statement.name = QStringLiteral("Statement");
    statement.fields = QStringList{QStringLiteral("Company"), QStringLiteral("Department"), QStringLiteral("StatementDate")};
    u.createTable({QStringLiteral("PostedReconciliations"),
                   {field(QStringLiteral("ReconciliationID"), FieldType::Text, 38),
                    field(QStringLiteral("Company"), FieldType::Long),
                    field(QStringLiteral("Department"), FieldType::Long),
                    field(QStringLiteral("StatementDate"), FieldType::Date),
                    field(QStringLiteral("FileName"), FieldType::Text, 255),
                    field(QStringLiteral("PostedAt"), FieldType::Date),
                    field(QStringLiteral("PostedBy"), FieldType::Text, 50)},
                   {identity, statement}});
}

void step2_22_receivablesLoads(Upgrader& u)
{
    // What the receivables load has staged from the file it is working through.
    IndexDef key;
    key.name = QStringLiteral("RecordNumber");
    key.fields = QStringList{QStringLiteral("RecordNumber")};
    key.unique = true;
    FieldDef number = field(QStringLiteral("RecordNumber"), FieldType::Long);
    number.required = true;
    u.createTable({QStringLiteral("ArLoaded"), {number, field(QStringLiteral("Record"), FieldType::Text, 98)}, {key}});
}

void step2_22_rowOrder(Upgrader& u)
{
    // Tables without a key of their own were read in the order of the file's row numbers; a
    // counter numbered from them keeps that order on every engine.
    for (const char* table : {"ApTrans", "InvoiceDistributions", "InvBatchDistributions", "VendorCategories",
                              "BatchJrnEntries", "AccountRanges", "OpStmt", "Journals"})
        u.addCounter(QString::fromLatin1(table), RowOrderField);
}

struct Step {
    double version;
    void (*run)(Upgrader&);
};

// Oldest first: later steps rely on the tables earlier ones create.
const Step kSteps[] = {
    {1.2, step1_2}, {1.6, step1_6}, {1.7, step1_7}, {2.0, step2_0},
    {2.01, step2_01}, {2.03, step2_03}, {2.21, step2_21}, {2.22, step2_22},
    {2.22, step2_22_invoiceNumbers}, {2.22, step2_22_balanceIndex}, {2.22, step2_22_receivablesLoads},
    {2.22, step2_22_postedReconciliations}, {2.22, step2_22_rowOrder},
};

bool runSteps(Upgrader& u)
{
    const double programVersion = Vb::Val(ProgramVersion);
    for (const Step& s : kSteps)
        if (programVersion >= s.version) s.run(u);
    return u.changed();
}

}  // namespace

VersionCheckResult VersionCheck()
{
    const Proc proc("TavrelGlobal_VersionCheck");
    if (!hasLedgerDb()) return VersionCheckResult::Failed;
    db::Database& ledger = ledgerDb();

    try {
        ledger.fields(kControl);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Severe Error Opening Control Table: %1").arg(e.number()), 0,
                              QStringLiteral("TAVREL"));
        return VersionCheckResult::ControlTableError;
    }

    bool batchOnAdded = false;
    try {
        Upgrader plan(ledger, false);
        if (!runSteps(plan)) return VersionCheckResult::Current;

        db::Transaction txn(ledger);
        // A second workstation starting meanwhile waits here until the first has committed.
        ledger.holdTransactionLock(LedgerUpgradeLock);
        Upgrader upgrade(ledger, true);       // tests again: another user may have upgraded meanwhile
        const bool changed = runSteps(upgrade);
        txn.commit();
        if (!changed) return VersionCheckResult::Current;
        batchOnAdded = upgrade.batchOnAdded();
    } catch (const AppError& e) {
        // The transaction has rolled back by now, so no lock is held while the box is open.
        LogError::ReportError(
            e, QStringLiteral("The database could not be brought up to version %1 and was left unchanged.")
                   .arg(ProgramVersion),
            Msg::Critical, QStringLiteral("TAVREL"));
        return VersionCheckResult::Failed;
    }
    if (batchOnAdded) gBatchOn = false;
    return VersionCheckResult::Upgraded;
}

}  // namespace TavrelGlobal
