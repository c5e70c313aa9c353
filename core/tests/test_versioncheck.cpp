/*
 * Runs the ledger upgrade on databases in several older or damaged layouts and checks the
 * resulting tables, the data that survives, the messages shown and the error log. VersionCheck
 * takes no arguments: it works on the shared gLedgerDb, and failures are logged through gHestraDb,
 * so both must be set before it is called. A typical test starts from the base ledger or from an
 * upgraded one, removes some tables, columns or indexes, runs VersionCheck and compares the result
 * with expectCurrentSchema. Most then run it once more between two snapshots, to show that a
 * finished upgrade leaves nothing to do. The last test does without the fixture, because it needs
 * two connections to one server ledger.
 */
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/testsupport/TestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <chrono>
#include <future>

using db::FieldType;
using TavrelGlobal::gLedgerDb;
using TavrelGlobal::VersionCheck;
using TavrelGlobal::VersionCheckResult;

namespace {

// One field the upgrade must leave behind. A size of 0 means that the size is not compared, as for
// dates, numbers and memos; text fields give their exact length.
struct Expected { const char* table; const char* field; FieldType type; int size; };

// Every table and field the upgrade is responsible for, in its final form.
const Expected kUpgradeSchema[] = {
    {"Control", "CmpDptMatch", FieldType::Boolean, 0},
    {"Control", "Memo", FieldType::Memo, 0},
    {"Control", "StmtDate", FieldType::Date, 0},
    {"Control", "ClearDate", FieldType::Date, 0},
    {"Control", "RecurStaging", FieldType::Integer, 0},
    {"Control", "RecurInvoice", FieldType::Integer, 0},
    {"Control", "BatchDate", FieldType::Date, 0},
    {"Control", "BatchOn", FieldType::Boolean, 0},
    {"Control", "EdListSort1_fld", FieldType::Text, 18},
    {"Control", "EdListSort6_fld", FieldType::Text, 18},
    {"Control", "EdListSort1_dir", FieldType::Text, 4},
    {"Control", "EdListSort6_dir", FieldType::Text, 4},
    {"Transactions", "RecFlag", FieldType::Boolean, 0},
    {"Vendors", "Comment", FieldType::Text, 128},
    {"CheckNumbers", "BatchCheck", FieldType::Long, 0},
    {"Memos", "BatchNumber", FieldType::Long, 0},
    {"InvBatchDistributions", "Batch", FieldType::Long, 0},
    {"BatchJrnHeader", "Key", FieldType::Counter, 0},
    {"BatchJrnHeader", "BatchName", FieldType::Text, 18},
    {"BatchJrnHeader", "Company", FieldType::Long, 0},
    {"BatchJrnHeader", "Journal", FieldType::Text, 32},
    {"BatchJrnHeader", "Source", FieldType::Text, 32},
    {"BatchJrnEntries", "Key", FieldType::Long, 0},
    {"BatchJrnEntries", "Department", FieldType::Long, 0},
    {"BatchJrnEntries", "Account", FieldType::Long, 0},
    {"BatchJrnEntries", "Description", FieldType::Text, 60},
    {"BatchJrnEntries", "Amount", FieldType::Currency, 0},
    {"BatchControl", "Key", FieldType::Counter, 0},
    {"BatchControl", "Name", FieldType::Text, 30},
    {"BatchControl", "LastDate", FieldType::Date, 0},
    {"BatchControl", "InvoiceOption", FieldType::Integer, 0},
    {"PostedReconciliations", "ReconciliationID", FieldType::Text, 38},
    {"PostedReconciliations", "Company", FieldType::Long, 0},
    {"PostedReconciliations", "Department", FieldType::Long, 0},
    {"PostedReconciliations", "StatementDate", FieldType::Date, 0},
    {"PostedReconciliations", "FileName", FieldType::Text, 255},
    {"PostedReconciliations", "PostedAt", FieldType::Date, 0},
    {"PostedReconciliations", "PostedBy", FieldType::Text, 50},
    {"ArLoaded", "RecordNumber", FieldType::Long, 0},
    {"ArLoaded", "Record", FieldType::Text, 98},
    {"ApTrans", "Seq", FieldType::Counter, 0},
    {"InvoiceDistributions", "Seq", FieldType::Counter, 0},
    {"InvBatchDistributions", "Seq", FieldType::Counter, 0},
    {"VendorCategories", "Seq", FieldType::Counter, 0},
    {"BatchJrnEntries", "Seq", FieldType::Counter, 0},
};

// Looks the field up without regard to case, as names are compared throughout these helpers. An
// empty result stands for a missing table as well as a missing field, so a caller's failure
// message has to name both.
std::optional<db::FieldDef> findField(db::Database& d, const QString& table, const QString& name)
{
    // The table is tested first so that a missing one gives an empty result here instead of a call
    // to fields() on a table that is not there.
    if (!d.tableExists(table)) return std::nullopt;
    for (const db::FieldDef& f : d.fields(table))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

// The name is the one the database layer reports, without the table prefix used in SQL:
// Invoices_VendorInvoice is found as "VendorInvoice". Unlike findField it does not test for the
// table, so callers pass tables they know to exist.
std::optional<db::IndexDef> findIndex(db::Database& d, const QString& table, const QString& name)
{
    for (const db::IndexDef& i : d.indexes(table))
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return std::nullopt;
}

// Puts name, type number, size, default and required flag into one string, so that whole field
// lists can be compared with a single EXPECT_EQ. The name comes first, followed by a space; the
// prefix tests for "Batch " and "Seq " in expectCurrentSchema depend on that.
QString describe(const db::FieldDef& f)
{
    return QStringLiteral("%1 %2 %3 %4 %5").arg(f.name).arg(int(f.type)).arg(f.size)
        .arg(f.defaultValue.toString()).arg(f.required);
}

// An ASSERT that fails in here leaves this function only, not the test that called it: the test is
// marked as failed but its remaining lines still run.
void expectCurrentSchema(db::Database& d)
{
    for (const Expected& e : kUpgradeSchema) {
        const auto f = findField(d, QString::fromLatin1(e.table), QString::fromLatin1(e.field));
        ASSERT_TRUE(f.has_value()) << e.table << "." << e.field;
        EXPECT_EQ(f->type, e.type) << e.table << "." << e.field;
        // Text fields are the ones listed with a size, for example 18 for EdListSort1_fld; the
        // others carry 0 and pass on their type alone.
        if (e.size) {
            EXPECT_EQ(f->size, e.size) << e.table << "." << e.field;
        }
    }

    // The template tables copy the live ones field for field.
    QStringList invoices, templates;
    // The lists are compared in field order, so a template field that has the right definition but
    // stands in another place fails too. A field added to Invoices therefore has to reach
    // InvoicesBatch in the same position.
    for (const auto& f : d.fields(QStringLiteral("Invoices"))) invoices << describe(f);
    for (const auto& f : d.fields(QStringLiteral("InvoicesBatch"))) templates << describe(f);
    EXPECT_EQ(templates, invoices);

    // Template lines: the distribution fields, then Batch; the row order ends both tables.
    QStringList lines, templateLines;
    // With, say, five distribution fields of which Seq is the last, shared is 4: the template
    // table must have six, with 0 to 3 the same, Batch at 4 and Seq at 5.
    for (const auto& f : d.fields(QStringLiteral("InvoiceDistributions"))) lines << describe(f);
    for (const auto& f : d.fields(QStringLiteral("InvBatchDistributions"))) templateLines << describe(f);
    // This has to stop the function on a wrong count, since the lines below index templateLines by
    // a position worked out from the other list.
    ASSERT_EQ(templateLines.size(), lines.size() + 1);
    const qsizetype shared = lines.size() - 1;
    EXPECT_EQ(templateLines.mid(0, shared), lines.mid(0, shared));
    EXPECT_TRUE(templateLines[shared].startsWith(QLatin1String("Batch ")));
    EXPECT_TRUE(lines.last().startsWith(QLatin1String("Seq ")));
    EXPECT_EQ(templateLines.last(), lines.last());
    // The check goes one way: each index of the live table must exist in the copy with the same
    // fields and uniqueness, while the copy may have further ones of its own.
    for (const db::IndexDef& i : d.indexes(QStringLiteral("InvoiceDistributions"))) {
        const auto copy = findIndex(d, QStringLiteral("InvBatchDistributions"), i.name);
        ASSERT_TRUE(copy.has_value()) << i.name.toStdString();
        EXPECT_EQ(copy->fields, i.fields);
        EXPECT_EQ(copy->unique, i.unique);
    }

    // BatchNumber has to be part of this key, in fourth place, so that the same vendor, company,
    // department and check group can hold one memo for each batch. The order of the fields is
    // compared as well as their names.
    const auto memoKey = findIndex(d, QStringLiteral("Memos"), QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(memoKey.has_value());
    EXPECT_TRUE(memoKey->unique);
    EXPECT_EQ(memoKey->fields, (QStringList{QStringLiteral("VendorNumber"), QStringLiteral("CompanyNumber"),
                                            QStringLiteral("DepartmentNumber"), QStringLiteral("BatchNumber"),
                                            QStringLiteral("CheckGroup")}));
    const auto headerKey = findIndex(d, QStringLiteral("BatchJrnHeader"), QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(headerKey.has_value());
    EXPECT_TRUE(headerKey->primary);
    // This index must not be unique: a journal template may hold several entries for the same key,
    // department and account.
    const auto entriesIndex = findIndex(d, QStringLiteral("BatchJrnEntries"), QStringLiteral("Index"));
    ASSERT_TRUE(entriesIndex.has_value());
    EXPECT_FALSE(entriesIndex->unique);
    EXPECT_EQ(entriesIndex->fields, (QStringList{QStringLiteral("Key"), QStringLiteral("Department"), QStringLiteral("Account")}));
}

// Every table's definition and every row, as text: equal snapshots mean nothing was changed.
// Through the layer's own definitions, so that it reads alike on either engine.
QStringList snapshot(db::Database& d)
{
    QStringList out;
    QStringList tables = d.tableNames();
    // Tables are sorted by name so that one dropped and made again in the same form gives the same
    // snapshot. Fields keep their order, because that is part of the layout.
    tables.sort(Qt::CaseInsensitive);
    for (const QString& t : tables) {
        // These are SQLite's own internal tables, whose content can change without any change to
        // the ledger.
        if (t.startsWith(QLatin1String("sqlite_"))) continue;
        for (const auto& f : d.fields(t)) out << t + QLatin1Char(' ') + describe(f);
        for (const auto& i : d.indexes(t))
            out << QStringLiteral("%1 index %2 (%3) %4 %5").arg(t, i.name, i.fields.join(QLatin1Char(','))).arg(i.primary).arg(i.unique);
        QStringList rows;
        for (db::Query q = d.query(QStringLiteral("SELECT * FROM \"%1\"").arg(t)); q.next();) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.value(i);
                // Currency is a type of the program's own, and QVariant::toString() gives an empty
                // string for such a type unless a converter is registered. Taking the text from
                // Currency itself makes sure that a changed amount shows.
                cells << (v.typeId() == qMetaTypeId<Currency>() ? v.value<Currency>().toString() : v.toString());
            }
            rows << t + QLatin1Char('|') + cells.join(QLatin1Char('|'));
        }
        rows.sort();   // the rows' order is not the table's content
        out << rows;
    }
    return out;
}

// Gives a table the layout it had before it ended with the row-order counter.
void withoutRowOrder(db::Database& d, const QString& table)
{
    // Builds the old definition from the present one, then drops the table and creates it again.
    // The rows are lost with the drop, so callers put their data in afterwards. Constraints and
    // defaults survive as far as FieldDef and IndexDef carry them.
    const auto isOrder = [](const QString& field) { return field.compare(QLatin1String("Seq"), Qt::CaseInsensitive) == 0; };
    db::TableDef old{table, {}, {}};
    for (const db::FieldDef& f : d.fields(table))
        if (!isOrder(f.name)) old.fields << f;
    // An index that includes Seq could not be created on a table without that field, so it is left
    // out whole.
    for (const db::IndexDef& i : d.indexes(table))
        if (std::none_of(i.fields.cbegin(), i.fields.cend(), isOrder)) old.indexes << i;
    // Exactly one field must have gone. The test stands before the DROP, so a table that never had
    // Seq is reported and left as it was.
    ASSERT_EQ(old.fields.size(), d.fields(table).size() - 1) << table.toStdString();
    d.execute(QStringLiteral("DROP TABLE \"%1\"").arg(table));
    d.createTable(old);
}

// Gives each test a freshly created base ledger with a few known rows, a Hestra database to take
// error-log rows, and a scripted message host that records what would have been shown.
class SchemaUpgrade : public ::testing::Test {
protected:
    // The rows are chosen to be recognised after the upgrade. Two CheckNumbers rows show that a
    // new column is filled in all rows, two memos differ only in CheckGroup so that the rebuilt
    // key is tested against near duplicates, and GLBatchNumber 41 shows that the Control row is
    // kept and not replaced.
    void SetUp() override
    {
        gLedgerDb = DataFolder::createLedgerDb(ledgerDb.target());
        TavrelGlobal::gHestraDb = DataFolder::createHestraDb(hestraDb.target());
        db::Database& d = *gLedgerDb;
        d.execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (1, 10, 1500)"));
        d.execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (2, 20, 77)"));
        d.execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, Memo) "
                                 "VALUES (5, 1, 10, 0, 'Rent')"));
        d.execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, Memo) "
                                 "VALUES (5, 1, 10, 1, 'Deposit')"));
        d.execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Amount) VALUES (5, 'A-1', ?)"),
                  {QVariant::fromValue(Currency::fromCents(12345))});
        d.execute(QStringLiteral("UPDATE Control SET GLBatchNumber = 41"));
    }
    // The shared pointers are released here because TearDown runs before the fixture's members are
    // destroyed, and the ledgerDb and hestraDb members stand for the databases these connections
    // use.
    void TearDown() override
    {
        gLedgerDb.reset();
        TavrelGlobal::gHestraDb.reset();
    }

    // The database as the program leaves it after a first start, with templates in use.
    void upgradeAndUse()
    {
        // The values written below all differ from what the upgrade itself puts in: 800123 against
        // a starting 800000, 'Amount' against 'Source', BatchOn set against not set. A later run
        // that fills in defaults again would therefore be noticed.
        ASSERT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
        gLedgerDb->execute(QStringLiteral("UPDATE CheckNumbers SET BatchCheck = 800123 WHERE Company = 1"));
        gLedgerDb->execute(QStringLiteral("INSERT INTO InvoicesBatch (VendorNumber, InvoiceNumber, CheckNumber, CheckDate) "
                                          "VALUES (-5, 'Rent', 0, '2026-03-01')"));
        gLedgerDb->execute(QStringLiteral("UPDATE Control SET EdListSort1_fld = 'Amount', BatchOn = -1"));
        gLedgerDb->execute(QStringLiteral("INSERT INTO BatchJrnHeader (BatchName, Company) VALUES ('Monthly', 1)"));
    }

    // Takes the layout back by one column. The values in it are lost, so when the upgrade adds the
    // column again the rows get its starting value, not what they held before.
    void dropColumn(const char* table, const char* column)
    {
        gLedgerDb->execute(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(QLatin1String(table), QLatin1String(column)));
    }
    void dropTable(const char* table)
    {
        gLedgerDb->execute(QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(table)));
    }

    // Shows what a second start does: nothing at all.
    void expectSecondRunChangesNothing()
    {
        // Call this only after a run that has succeeded; on a ledger that still needs work
        // VersionCheck would rightly report Upgraded. The return value alone is not enough, since
        // a run could report Current and still have written something, which the two snapshots
        // would show.
        const QStringList before = snapshot(*gLedgerDb);
        EXPECT_EQ(VersionCheck(), VersionCheckResult::Current);
        EXPECT_EQ(snapshot(*gLedgerDb), before);
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse: the folder must exist before the databases placed in it, and host must outlive the
    // installed object that refers to it.
    testsupport::TempFolder folder;
    testsupport::TestDatabase ledgerDb{folder, DataFolder::LedgerDbName};
    testsupport::TestDatabase hestraDb{folder, DataFolder::HestraDbName};
    ScriptedMessageHost host;
    ScopedMessageHost installed{host};
};

}  // namespace

TEST_F(SchemaUpgrade, BaseDatabaseGetsEverythingWithItsData)
{
    // Starts with the wrong value on purpose. The run has to leave the shared flag false, in
    // agreement with BatchOn in the upgraded Control row.
    TavrelGlobal::gBatchOn = true;
    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    expectCurrentSchema(*gLedgerDb);
    EXPECT_FALSE(TavrelGlobal::gBatchOn);
    EXPECT_TRUE(host.shown.empty());
    // The name of the running procedure, kept for error reports, must be empty again once
    // VersionCheck has returned; otherwise a later error would be reported under the wrong name.
    EXPECT_EQ(LogError::currentProc(), QString());

    db::Database& d = *gLedgerDb;
    db::Recordset control = d.openRecordset(QStringLiteral("Control"));
    // The existing Control row is extended, not joined by a second one. The reads below take their
    // values from this single row, so the test stops here if the count is different.
    ASSERT_EQ(control.recordCount(), 1);
    EXPECT_EQ(control.integer(QStringLiteral("GLBatchNumber")), 41);
    // A first upgrade sorts by Source and Description ascending, then Amount descending. The
    // unused places hold empty text; 4 and 6 are looked at as samples.
    const struct { const char* field; const char* value; } sortOrder[] = {
        {"EdListSort1_fld", "Source"}, {"EdListSort1_dir", "ASC"},
        {"EdListSort2_fld", "Description"}, {"EdListSort2_dir", "ASC"},
        {"EdListSort3_fld", "Amount"}, {"EdListSort3_dir", "DESC"},
        {"EdListSort4_fld", ""}, {"EdListSort6_dir", ""},
    };
    for (const auto& s : sortOrder) EXPECT_EQ(control.text(QString::fromLatin1(s.field)), QString::fromLatin1(s.value)) << s.field;
    EXPECT_EQ(control.integer(QStringLiteral("RecurStaging")), 0);
    EXPECT_EQ(control.integer(QStringLiteral("RecurInvoice")), 0);
    EXPECT_EQ(control.date(QStringLiteral("BatchDate")), QDate(2000, 1, 1));
    EXPECT_FALSE(control.boolean(QStringLiteral("BatchOn")));
    EXPECT_TRUE(control.isNull(QStringLiteral("StmtDate")));

    // Both old rows start the new counter at 800000, while the ordinary CheckNumber beside it,
    // 1500 for company 1, is left alone.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM CheckNumbers WHERE BatchCheck = 800000")).toInt(), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT CheckNumber FROM CheckNumbers WHERE Company = 1")).toInt(), 1500);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Memos")).toInt(), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT InvoiceNumber FROM Invoices")).toString(), QStringLiteral("A-1"));

    // The memo key now includes the batch: the same memo key under another batch is a new row.
    EXPECT_NO_THROW(d.execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, "
                                             "BatchNumber, CheckGroup, Memo) VALUES (5, 1, 10, 7, 0, 'Batch')")));
    // Repeats all five key values of the row just added (5, 1, 10, 7, 0), so the rebuilt key must
    // still refuse a true duplicate.
    EXPECT_THROW(d.execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, "
                                          "BatchNumber, CheckGroup, Memo) VALUES (5, 1, 10, 7, 0, 'Again')")),
                 AppError);

    expectSecondRunChangesNothing();
}

TEST_F(SchemaUpgrade, CurrentDatabaseKeepsCountersAndTemplateDates)
{
    // The second run must see from the layout that nothing is missing. If it filled in starting
    // values regardless, the counter would fall from 800123 to 800000 and check numbers already
    // given out would come round again.
    upgradeAndUse();
    expectSecondRunChangesNothing();
    db::Database& d = *gLedgerDb;
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT BatchCheck FROM CheckNumbers WHERE Company = 1")).toInt(), 800123);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT CheckDate FROM InvoicesBatch")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT EdListSort1_fld FROM Control")).toString(), QStringLiteral("Amount"));
}

TEST_F(SchemaUpgrade, Version221WithoutTemplateTables)
{
    // Going through the newest layout first and then taking parts away gives an older ledger that
    // already has rows in InvoicesBatch and choices in Control.
    upgradeAndUse();
    dropTable("BatchJrnHeader");
    dropTable("BatchJrnEntries");
    dropColumn("CheckNumbers", "BatchCheck");
    dropTable("ArLoaded");
    dropTable("PostedReconciliations");
    gLedgerDb->execute(QStringLiteral("UPDATE Vendors SET Comment = 'kept'"));

    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    expectCurrentSchema(*gLedgerDb);
    db::Database& d = *gLedgerDb;
    // The 800123 went with the dropped column, so both companies begin at 800000 again.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM CheckNumbers WHERE BatchCheck = 800000")).toInt(), 2);
    // From this layout the upgrade empties the check dates of existing templates. The date is kept
    // when only later parts are missing, as MissingInvBatchDistributionsStillGetsTheOlderChanges
    // shows with the same row.
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT CheckDate FROM InvoicesBatch")).isNull());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT EdListSort1_fld FROM Control")).toString(), QStringLiteral("Amount"));
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT BatchOn FROM Control")).toBool());
    expectSecondRunChangesNothing();
}

TEST_F(SchemaUpgrade, MissingInvoicesBatchStillGetsTheOlderChanges)
{
    // Several changes are missing at once, the template table among them. Creating InvoicesBatch
    // must not end the upgrade early: Vendors.Comment and CheckNumbers.BatchCheck still have to be
    // added.
    upgradeAndUse();
    dropTable("InvoicesBatch");
    dropTable("BatchJrnHeader");
    dropTable("BatchJrnEntries");
    dropColumn("CheckNumbers", "BatchCheck");
    dropColumn("Vendors", "Comment");

    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    expectCurrentSchema(*gLedgerDb);
    // The table is made again from the layout of Invoices without its rows: the one live invoice
    // must not turn up as a template.
    EXPECT_EQ(gLedgerDb->scalar(QStringLiteral("SELECT count(*) FROM InvoicesBatch")).toInt(), 0);
    expectSecondRunChangesNothing();
}

TEST_F(SchemaUpgrade, MissingInvBatchDistributionsStillGetsTheOlderChanges)
{
    // Here CheckNumbers.BatchCheck and the journal template tables are still present, so the steps
    // that set starting counters and empty template dates must not run, even though other tables
    // and columns have to be added.
    upgradeAndUse();
    dropTable("InvBatchDistributions");
    dropColumn("Transactions", "RecFlag");
    dropColumn("Control", "StmtDate");
    dropColumn("BatchControl", "InvoiceOption");

    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    expectCurrentSchema(*gLedgerDb);
    // The counters in use and the user's choices survive.
    EXPECT_EQ(gLedgerDb->scalar(QStringLiteral("SELECT BatchCheck FROM CheckNumbers WHERE Company = 1")).toInt(), 800123);
    EXPECT_EQ(gLedgerDb->scalar(QStringLiteral("SELECT CheckDate FROM InvoicesBatch")).toString(), QStringLiteral("2026-03-01"));
    expectSecondRunChangesNothing();
}

// Tables that had no key were read in the order of the file's row numbers: the counter they get
// keeps that order, gaps and all, and new rows come after the old ones.
TEST_F(SchemaUpgrade, KeylessTablesGetARowOrderThatKeepsTheirRows)
{
    db::Database& d = *gLedgerDb;
    // The first run creates the tables in their current form, from which the loop below can take
    // the row order away.
    ASSERT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    const struct { const char* table; const char* column; } tables[] = {
        {"ApTrans", "Account"}, {"InvoiceDistributions", "Account"}, {"InvBatchDistributions", "Account"},
        {"VendorCategories", "Account"}, {"BatchJrnEntries", "Account"},
        {"AccountRanges", "AccountNumber"}, {"OpStmt", "ReportName"}, {"Journals", "Layout"}};
    // Only the first five entries are tables the upgrade has just made, so the bound of 5 depends
    // on the order of the array. The other three do not exist yet and are created by hand below,
    // already without Seq.
    for (int i = 0; i < 5; ++i) withoutRowOrder(d, QString::fromLatin1(tables[i].table));
    // The tables the reports make when first used, as older versions made them.
    const auto text = [](const char* name, int size) { return db::FieldDef{QString::fromLatin1(name), FieldType::Text, size}; };
    const auto number = [](const char* name) { return db::FieldDef{QString::fromLatin1(name), FieldType::Long}; };
    const auto key = [](QStringList fields) { return db::IndexDef{QStringLiteral("PrimaryKey"), fields, false, true}; };
    d.createTable({QStringLiteral("AccountRanges"), {text("ReportName", 50), number("ReportSection"), number("AccountNumber")}, {}});
    // This table and Journals already have a key of their own. They must gain Seq beside it,
    // without losing the key.
    d.createTable({QStringLiteral("OpStmt"), {text("ReportName", 32), number("Detail")}, {key({QStringLiteral("ReportName")})}});
    d.createTable({QStringLiteral("Journals"), {text("Layout", 32), number("Column")},
                   {key({QStringLiteral("Layout"), QStringLiteral("Column")})}});
    for (const auto& t : tables) {
        const QString insert = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(QLatin1String(t.table), QLatin1String(t.column));
        // Rows go in as 30, 10, 20; then 10 is deleted, which leaves a gap, and 5 is added last.
        // The order to keep is 30, 20, 5. Sorting by value would give 5, 20, 30, so the expected
        // result cannot come about by chance.
        for (const char* v : {"30", "10", "20"}) d.execute(insert, {QString::fromLatin1(v)});
        d.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = '10'").arg(QLatin1String(t.table), QLatin1String(t.column)));
        d.execute(insert, {QStringLiteral("5")});
    }

    ASSERT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    for (const auto& t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString inOrder = QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY \"Seq\"").arg(QLatin1String(t.column), table);
        const auto seq = findField(d, table, QStringLiteral("Seq"));
        ASSERT_TRUE(seq.has_value()) << t.table;
        EXPECT_EQ(seq->type, FieldType::Counter) << t.table;
        // Seq must stand last, because expectCurrentSchema and the comparison of live and template
        // lines count on that position.
        EXPECT_EQ(d.fields(table).last().name, QStringLiteral("Seq")) << t.table;
        EXPECT_EQ(testsupport::joinedColumn(d, inOrder), QStringLiteral("30,20,5")) << t.table;
        // The counter has to go on from the highest number given to an old row. If it started
        // again at 1, this row would clash with an old one or sort among them instead of after 5.
        d.execute(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES ('1')").arg(table, QLatin1String(t.column)));
        EXPECT_EQ(testsupport::joinedColumn(d, inOrder), QStringLiteral("30,20,5,1")) << t.table;
    }
    // Adding the counter must bring the table's existing indexes along: a key on two fields, an
    // ordinary index, and a key that still refuses the report name '30' already present.
    EXPECT_TRUE(findIndex(d, QStringLiteral("Journals"), QStringLiteral("PrimaryKey")).has_value());
    EXPECT_TRUE(findIndex(d, QStringLiteral("ApTrans"), QStringLiteral("Check")).has_value());
    EXPECT_EQ(testsupport::errorNumber([&] { d.execute(QStringLiteral("INSERT INTO OpStmt (ReportName) VALUES ('30')")); }),
              JetError::DuplicateKey);
    expectSecondRunChangesNothing();
}

TEST_F(SchemaUpgrade, MissingControlTableEndsTheProgram)
{
    // Without Control there is no ledger to upgrade, and the caller learns this from a result of
    // its own, separate from Failed. The message is shown directly and leaves no row in the error
    // log, unlike the failure in the next test.
    dropTable("Control");
    const QStringList before = snapshot(*gLedgerDb);
    EXPECT_EQ(VersionCheck(), VersionCheckResult::ControlTableError);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0].text.startsWith(QLatin1String("Severe Error Opening Control Table: 3078")));
    EXPECT_EQ(host.shown[0].flags, 0);
    EXPECT_EQ(host.shown[0].title, QStringLiteral("TAVREL"));
    EXPECT_EQ(TavrelGlobal::gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\"")).toInt(), 0);
    EXPECT_EQ(snapshot(*gLedgerDb), before);
}

TEST_F(SchemaUpgrade, FailedUpgradeIsReportedAndRolledBack)
{
    dropTable("Invoices");     // InvoicesBatch cannot be copied from it
    const QStringList before = snapshot(*gLedgerDb);
    EXPECT_EQ(VersionCheck(), VersionCheckResult::Failed);
    EXPECT_EQ(snapshot(*gLedgerDb), before);   // not even the sort fields stay
    // Depth 0 shows that the transaction was really ended. One left open would take in the
    // program's later writes and could lose them.
    EXPECT_EQ(gLedgerDb->transactionDepth(), 0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, 16);
    EXPECT_TRUE(host.shown[0].text.contains(QLatin1String("Error 3078")));
    // The log row is written to the Hestra database, so rolling back the ledger does not remove
    // it.
    EXPECT_EQ(TavrelGlobal::gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\"")).toInt(), 1);
}

TEST_F(SchemaUpgrade, OlderLedgerGetsTheUniqueInvoiceNumberKey)
{
    // In SQL an index carries its table's name as a prefix; findIndex below asks for the same
    // index without it.
    gLedgerDb->execute(QStringLiteral("DROP INDEX Invoices_VendorInvoice"));
    ASSERT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    const auto key = findIndex(*gLedgerDb, QStringLiteral("Invoices"), QStringLiteral("VendorInvoice"));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->unique);
    EXPECT_EQ(key->fields, (QStringList{QStringLiteral("VendorNumber"), QStringLiteral("InvoiceNumber")}));
    // The fixture already has 'A-1' for vendor 5. The insert of 'a-1' must fail, which shows that
    // the key ignores case.
    EXPECT_EQ(testsupport::errorNumber([] {
                  gLedgerDb->execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber) VALUES (5, 'a-1')"));
              }),
              JetError::DuplicateKey);
    expectSecondRunChangesNothing();
}

TEST_F(SchemaUpgrade, RepeatedInvoiceNumbersKeepTheKeyOutWithoutFailing)
{
    gLedgerDb->execute(QStringLiteral("DROP INDEX Invoices_VendorInvoice"));
    // Vendor 5 now has 'A-1' twice, so a unique key cannot be created. The upgrade must do the
    // rest of its work and leave the key out, not fail and roll everything back.
    gLedgerDb->execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber) VALUES (5, 'A-1')"));
    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    expectCurrentSchema(*gLedgerDb);
    EXPECT_FALSE(findIndex(*gLedgerDb, QStringLiteral("Invoices"), QStringLiteral("VendorInvoice")).has_value());
    EXPECT_EQ(gLedgerDb->scalar(QStringLiteral("SELECT count(*) FROM Invoices")).toInt(), 2) << "no invoice is lost";
    EXPECT_TRUE(host.shown.empty()) << "only the error log is told";
    EXPECT_GE(TavrelGlobal::gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\"")).toInt(), 1);
    // While the repeat remains, later runs report Current, although the key is still absent.
    expectSecondRunChangesNothing();

    // Once the repeat is put right, the next start adds the key.
    gLedgerDb->execute(QStringLiteral("DELETE FROM Invoices WHERE InvoiceKey = (SELECT max(InvoiceKey) FROM Invoices)"));
    // Deleting the row with the highest InvoiceKey removed the repeat added above. The absent key
    // now counts as work to do, so the result is Upgraded again.
    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    EXPECT_TRUE(findIndex(*gLedgerDb, QStringLiteral("Invoices"), QStringLiteral("VendorInvoice")).has_value());
}

TEST_F(SchemaUpgrade, OlderLedgerGetsOneBalanceIndexInPlaceOfTwo)
{
    db::Database& d = *gLedgerDb;
    // Puts the older layout back: the present index goes, and the two it replaced are created
    // under their old names.
    d.execute(QStringLiteral("DROP INDEX Transactions_CompanyAccountDateDepartment"));
    d.execute(QStringLiteral("CREATE INDEX Transactions_CompanyDepartmentAccountDate "
                             "ON Transactions (CompanyNumber, DepartmentNumber, AccountNumber, \"Date\")"));
    d.execute(QStringLiteral("CREATE INDEX Transactions_CompanyAccountDate ON Transactions (CompanyNumber, AccountNumber, \"Date\")"));
    d.execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, Amount) "
                             "VALUES (1, 10, 500, '2026-01-15', 612300)"));
    ASSERT_EQ(VersionCheck(), VersionCheckResult::Upgraded);

    EXPECT_FALSE(findIndex(d, QStringLiteral("Transactions"), QStringLiteral("CompanyDepartmentAccountDate")).has_value());
    EXPECT_FALSE(findIndex(d, QStringLiteral("Transactions"), QStringLiteral("CompanyAccountDate")).has_value());
    const auto sums = findIndex(d, QStringLiteral("Transactions"), QStringLiteral("CompanyAccountDateDepartment"));
    ASSERT_TRUE(sums.has_value());
    EXPECT_FALSE(sums->unique);
    // Company and account come first since queries fix them to one value, then the date for the
    // range. Department and Amount follow, so the sum below uses no field that the index lacks.
    EXPECT_EQ(sums->fields, (QStringList{QStringLiteral("CompanyNumber"), QStringLiteral("AccountNumber"),
                                         QStringLiteral("Date"), QStringLiteral("DepartmentNumber"),
                                         QStringLiteral("Amount")}));
    // The date range includes its start and excludes its end: 2026-01-15 falls within January, and
    // a row dated 2026-02-01 would not be counted. The raw stored amount comes back unchanged.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT SUM(Amount) FROM Transactions WHERE CompanyNumber = 1 AND AccountNumber = 500 "
                                      "AND Date >= '2026-01-01' AND Date < '2026-02-01' AND DepartmentNumber = 10"))
                  .toLongLong(),
              612300);
    expectSecondRunChangesNothing();
}

// Two workstations starting on one server ledger: the second waits for the first's upgrade,
// then finds the layout current instead of failing over the tables the first has added.
TEST(SchemaUpgradeOnServer, SecondWorkstationWaitsAndFindsTheLayoutCurrent)
{
    if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "TAVREL_TEST_SERVER is not set";
    testsupport::TempFolder folder;
    ScriptedMessageHost host;
    ScopedMessageHost installed{host};
    testsupport::TestDatabase where{folder, QStringLiteral("tavrel.mdb")};
    TavrelGlobal::gHestraDb = DataFolder::createHestraDb(folder.file(QStringLiteral("hestra.mdb")));
    // Two separate connections to the same base ledger stand for the two workstations.
    auto first = db::Database::create(where.target(), DataFolder::ledgerSql());
    auto second = db::Database::open(where.target());

    // The first workstation has begun its upgrade.
    first->beginTrans();
    // The lock is taken inside the open transaction and held until it ends, so the second
    // connection cannot begin its own upgrade before the commit below.
    first->holdTransactionLock(TavrelGlobal::LedgerUpgradeLock);

    // VersionCheck uses whatever gLedgerDb points to, so the second connection is put there before
    // the thread starts.
    gLedgerDb = second;
    std::future<VersionCheckResult> secondStart = std::async(std::launch::async, [] { return VersionCheck(); });
    // A timeout is the wanted outcome: after half a second the second start must still be waiting
    // for the lock.
    EXPECT_EQ(secondStart.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the second workstation upgraded while the first one's upgrade was open";
    gLedgerDb = first;
    // The first connection already holds the lock, so it does not wait for itself. Its upgrade
    // runs within the transaction begun above, and the other workstation sees the new tables only
    // after commitTrans().
    EXPECT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
    first->commitTrans();

    // get() waits for the thread to finish. Current, not Upgraded, shows that the second start
    // looked at the layout after it obtained the lock; a decision made earlier would have led it
    // to add tables that exist by now.
    EXPECT_EQ(secondStart.get(), VersionCheckResult::Current);
    // The text after << is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(host.shown.empty()) << host.shown.front().text.toStdString();
    expectCurrentSchema(*second);
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT count(*) FROM Control")).toInt(), 1);
    gLedgerDb.reset();
    TavrelGlobal::gHestraDb.reset();
}
