// The ledger and Hestra databases as a new data folder receives them.
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>
#include <QSet>

using testsupport::errorNumber;

namespace {

// Keeps the order in which fields() reports the columns. Comparing two of these lists therefore
// checks positions as well as names, which the tests on copying by position depend on.
QStringList fieldNames(db::Database& d, const QString& table)
{
    QStringList names;
    for (const db::FieldDef& f : d.fields(table)) names << f.name;
    return names;
}

// The month is padded to two digits: "C_Month" gives C_Month01 to C_Month12, "Budget" gives
// Budget01 to Budget12.
QStringList monthColumns(const QString& prefix)
{
    QStringList names;
    for (int m = 1; m <= 12; ++m) names << prefix + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return names;
}

// Gives each test a newly created ledger in a folder of its own, so rows that one test inserts are
// not seen by another. The order of the members matters: where is built from folder, and since
// members are destroyed in reverse, the ledger handle is released before the database and the
// folder it lives in.
class LedgerSchema : public ::testing::Test {
protected:
    void SetUp() override { ledger = DataFolder::createLedgerDb(where.target()); }
    testsupport::TempFolder folder;
    testsupport::TestDatabase where{folder, QStringLiteral("tavrel.mdb")};
    std::shared_ptr<db::Database> ledger;
};

// Guards the table list in both directions: a table that is missing fails the test, and so does
// one that was added to the schema without being listed here.
TEST_F(LedgerSchema, HoldsExactlyTheBaseTables)
{
    const QStringList base = {"Company", "Department", "Category", "Accounts", "Transactions", "TransactionTemp",
                              "Balances", "Budgets", "Control", "JournalNames", "Vendors", "VendorCategories",
                              "Invoices", "InvoiceDistributions", "InvoicesPending", "InvPendDistributions",
                              "InvoiceHistory", "Memos", "ApChecks", "ApTrans", "CheckNumbers",
                              // a new folder has them from the start; older ones get them from the upgrade
                              "ArLoaded", "PostedReconciliations"};
    // Names starting with sqlite_ are reserved for SQLite's internal tables, which appear by
    // themselves and are no part of the schema.
    QStringList tables = ledger->tableNames();
    tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_")); });
    // Compared as sets, because the order in which tables are listed carries no meaning.
    EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()), QSet<QString>(base.begin(), base.end()));
}

// What the schema upgrade adds must be missing, or the upgrade would stop before its later steps.
TEST_F(LedgerSchema, LeavesTheUpgradeFieldsToTheUpgrade)
{
    const struct { const char* table; const char* field; } added[] = {
        {"Transactions", "RecFlag"},  {"Control", "RecurStaging"}, {"Control", "RecurInvoice"},
        {"Control", "BatchDate"},     {"Control", "BatchOn"},      {"Control", "CmpDptMatch"},
        {"Control", "Memo"},          {"Control", "StmtDate"},     {"Control", "ClearDate"},
        {"Control", "EdListSort1_fld"}, {"Control", "EdListSort1_dir"}, {"Vendors", "Comment"},
        {"CheckNumbers", "BatchCheck"}, {"Memos", "BatchNumber"},
    };
    // Case is ignored because SQL treats RecFlag and recflag as one column; a field that differs
    // only in case would still collide with the one the upgrade adds.
    for (const auto& a : added)
        EXPECT_FALSE(fieldNames(*ledger, a.table).contains(QString::fromLatin1(a.field), Qt::CaseInsensitive))
            << a.table << "." << a.field;
}

// Compares whole lists, so a field that is added, dropped, renamed or moved fails the test, with
// the table named in the message. Transactions, Balances and Invoices are left to tests of their
// own further down, which tie their order to that of related tables.
TEST_F(LedgerSchema, EveryTableHasTheFieldsItsUsersName)
{
    const struct { const char* table; QStringList fields; } cases[] = {
        {"Company", {"CompanyNumber", "Name", "StreetAddress", "City", "State", "Zip", "Telephone", "Fax", "Email",
                     "FederalID", "StateID", "FiscalYearEnd", "CurrentFiscalYear"}},
        {"Department", {"Department Number", "Name", "Street Address", "City", "State", "Zip", "Company Number"}},
        {"Category", {"Key", "SubOf", "CategoryDescription", "Sequence"}},
        {"Accounts", {"Key", "Description", "MajorCategory", "MinorCategory", "Account Number", "CategoryPath",
                      "OldAccountNumber", "OldSubNumber"}},
        {"Control", {"CurrentFiscalYear", "GLProfitLossAcct", "GLMethod", "GLBatchNumber", "GLBatchDesc",
                     "GLCashAccount", "GLARJournal", "GLSourceNumber", "CheckVoucher", "CheckChange"}},
        {"JournalNames", {"JournalName"}},
        {"Vendors", {"VendorNumber", "VendorName", "Name2", "OldNumber", "Street", "City", "State", "Zip", "Telephone",
                     "Fax", "Email", "FederalID", "StateID", "Corporation", "Payroll", "Journal", "CurrentPurchases",
                     "PriorYearPurchases"}},
        {"VendorCategories", {"VendorNumber", "Company", "Department", "Account", "Amount", "JournalName", "Seq"}},
        {"InvoiceDistributions", {"InvoiceKey", "Company", "Department", "Account", "Amount", "Journal", "Seq"}},
        {"Memos", {"VendorNumber", "CompanyNumber", "DepartmentNumber", "CheckGroup", "Memo"}},
        {"ApChecks", {"Company", "Department", "CheckNumber", "Sequence", "Date", "Amount", "Vendor/Account",
                      "DistCompany", "DistDepartment", "ReconFlag"}},
        {"ApTrans", {"BatchNumber", "Company", "Department", "Account", "Date", "Amount", "Description", "Journal",
                     "CheckNumber", "Seq"}},
        {"CheckNumbers", {"Company", "Department", "CheckNumber"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldNames(*ledger, c.table), c.fields) << c.table;
}

// Posting copies staging rows into Transactions by position, skipping the sixth field.
TEST_F(LedgerSchema, StagingRowsAndTransactionsShareOneFieldOrder)
{
    const QList<db::FieldDef> staging = ledger->fields(QStringLiteral("TransactionTemp"));
    const QStringList expected = {"CompanyNumber", "DepartmentNumber", "AccountNumber", "FiscalYear", "Date",
                                  "IndexNumber", "Journal", "Source", "Description", "VendorNumber", "CheckNumber",
                                  "Amount", "MajorCategory", "MinorCategory"};
    // Both tables are held to one written list instead of to each other, so that a change made to
    // both alike is noticed too. If just one of them changed, posting by position would put values
    // under the wrong columns.
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("TransactionTemp")), expected);
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("Transactions")), expected);
    // Positions count from 0: 5 is IndexNumber, the sixth field that posting skips because the
    // target draws its own counter. Likewise 11 is Amount, 4 is Date and 6 is Journal.
    EXPECT_EQ(staging[5].type, db::FieldType::Counter);
    EXPECT_EQ(staging[11].type, db::FieldType::Currency);
    EXPECT_EQ(staging[4].type, db::FieldType::Date);
    EXPECT_EQ(staging[6].size, 32);   // journal names padded to 20, or longer as stored
}

// Checks two things on both tables: the order of the 27 columns, which is three keys and then two
// runs of twelve months, and that a row inserted with its key alone holds zero amounts, not NULL,
// in the months.
TEST_F(LedgerSchema, MonthColumnsInStoredOrderStartAtZero)
{
    const QStringList key = {"CompanyNumber", "DepartmentNumber", "AccountNumber"};
    // The twelve months of one prefix come as a block before those of the other; the two are not
    // interleaved month by month.
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("Balances")), key + monthColumns("C_Month") + monthColumns("P_Month"));
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("Budgets")), key + monthColumns("Budget") + monthColumns("Actual"));

    for (const char* table : {"Balances", "Budgets"}) {
        // Names just the key columns, so whatever the month columns hold afterwards comes from the
        // table's defaults.
        ledger->execute(QStringLiteral("INSERT INTO %1 (CompanyNumber, DepartmentNumber, AccountNumber) VALUES (1, 2, 3)")
                            .arg(QLatin1String(table)));
        db::Recordset rs = ledger->openRecordset(QString::fromLatin1(table));
        ASSERT_EQ(rs.recordCount(), 1);
        // Starts after the three key columns at positions 0 to 2 and runs through the month
        // columns at 3 to 26.
        for (int pos = 3; pos < rs.fieldCount(); ++pos) {
            const QVariant v = rs.value(pos);
            // The type is tested as well, because value<Currency>() on a NULL variant also returns
            // a default Currency; without that test a column lacking its default would pass.
            EXPECT_TRUE(v.typeId() == qMetaTypeId<Currency>() && v.value<Currency>() == Currency())
                << table << " " << rs.fieldName(pos).toStdString();
        }
    }
}

// Invoices, InvoicesPending and InvoiceHistory rows are copied into each other by position.
TEST_F(LedgerSchema, InvoiceTablesShareOneFieldOrder)
{
    // Invoices serves as the pattern: its size and first field are pinned here, then the pending
    // and history tables must equal it name by name.
    const QStringList invoices = fieldNames(*ledger, QStringLiteral("Invoices"));
    EXPECT_EQ(invoices.size(), 20);
    EXPECT_EQ(invoices.first(), QStringLiteral("InvoiceKey"));
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("InvoicesPending")), invoices);
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("InvoiceHistory")), invoices);
    // Lines are copied by position too; only the row order that ends the live lines is their own.
    QStringList lines = fieldNames(*ledger, QStringLiteral("InvoiceDistributions"));
    // takeLast both checks and removes Seq, so the next comparison sees the remaining six fields,
    // InvoiceKey to Journal, which the pending lines must match.
    EXPECT_EQ(lines.takeLast(), QStringLiteral("Seq"));
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("InvPendDistributions")), lines);
    // History keeps the paid invoice's own key, so it cannot be a counter there.
    EXPECT_EQ(ledger->fields(QStringLiteral("Invoices"))[0].type, db::FieldType::Counter);
    EXPECT_EQ(ledger->fields(QStringLiteral("InvoiceHistory"))[0].type, db::FieldType::Long);
    // In these three tables the last field is Seq. As a counter it is filled in on insert, so a
    // statement that leaves it out still gets a value.
    for (const char* table : {"ApTrans", "InvoiceDistributions", "VendorCategories"})
        EXPECT_EQ(ledger->fields(QString::fromLatin1(table)).last().type, db::FieldType::Counter) << table;
}

// The row has to be there from the start: a plain UPDATE of Control, as the server copy tests run
// it, would change nothing in an empty table. The two counters begin at 0, while the cash account
// and the fiscal year stay NULL until somebody chooses them.
TEST_F(LedgerSchema, ControlHasOneRowWithCountersAtZero)
{
    db::Recordset rs = ledger->openRecordset(QStringLiteral("Control"));
    // An ASSERT, since the reads below need a current row.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer(QStringLiteral("GLBatchNumber")), 0);
    EXPECT_EQ(rs.integer(QStringLiteral("GLSourceNumber")), 0);
    EXPECT_TRUE(rs.isNull(QStringLiteral("GLCashAccount")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("CurrentFiscalYear")));
}

// Each case inserts one row that must be accepted and then a second that clashes with it on the
// key. The cases share one ledger without clearing it, which works because each uses a different
// table; a new case on a table already listed needs key values of its own.
TEST_F(LedgerSchema, RefusesDuplicateKeysWith3022)
{
    // Some pairs differ outside the key on purpose. Department 7 is refused for company 2 once
    // company 1 has it, so department numbers are unique over all companies; category "010_" is
    // refused even under another parent; and "a-100" clashes with "A-100" for the same vendor.
    const struct { const char* what; const char* sql; QVariantList first; QVariantList second; } cases[] = {
        {"department number in another company",
         "INSERT INTO Department (\"Department Number\", \"Company Number\") VALUES (?, ?)", {7, 1}, {7, 2}},
        {"company number", "INSERT INTO Company (CompanyNumber, Name) VALUES (?, ?)", {1, "A"}, {1, "B"}},
        {"category key", "INSERT INTO Category (Key, SubOf) VALUES (?, ?)", {"010_", "0_"}, {"010_", "001_"}},
        {"account position in its category",
         "INSERT INTO Accounts (MinorCategory, \"Account Number\") VALUES (?, ?)", {"012_", 3}, {"012_", 3}},
        {"balances key", "INSERT INTO Balances (CompanyNumber, DepartmentNumber, AccountNumber) VALUES (?, ?, ?)",
         {1, 2, 3}, {1, 2, 3}},
        {"budgets key", "INSERT INTO Budgets (CompanyNumber, DepartmentNumber, AccountNumber) VALUES (?, ?, ?)",
         {1, 2, 3}, {1, 2, 3}},
        {"check row", "INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence) VALUES (?, ?, ?, ?)",
         {1, 2, 501, 0}, {1, 2, 501, 0}},
        {"check memo", "INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup) VALUES (?, ?, ?, ?)",
         {25, 1, 2, 0}, {25, 1, 2, 0}},
        {"vendor's invoice number, any case", "INSERT INTO Invoices (VendorNumber, InvoiceNumber) VALUES (?, ?)",
         {25, "a-100"}, {25, "A-100"}},
        {"check numbers of a department", "INSERT INTO CheckNumbers (Company, Department) VALUES (?, ?)", {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        // Runs outside errorNumber, so a first row that is refused ends the test with an exception
        // instead of passing as the expected duplicate.
        ledger->execute(sql, c.first);
        EXPECT_EQ(errorNumber([&] { ledger->execute(sql, c.second); }), JetError::DuplicateKey) << c.what;
    }
}

// The counterpart of the duplicate test: it fails when a key is made too narrow. A refused insert
// throws, so the statements need no expectation of their own.
TEST_F(LedgerSchema, AcceptsWhatTheKeysAllow)
{
    // Same position in another category, same check number in another department, a second sequence.
    ledger->execute(QStringLiteral("INSERT INTO Accounts (MinorCategory, \"Account Number\") VALUES ('012_', 1), ('013_', 1)"));
    // Against the first row, the second differs just in the department and the third just in the
    // sequence, so both columns must be part of the key.
    ledger->execute(QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence) "
                                   "VALUES (1, 2, 501, 0), (1, 3, 501, 0), (1, 2, 501, 1)"));
    // Unlike Invoices, the history takes the same vendor and invoice number twice.
    ledger->execute(QStringLiteral("INSERT INTO InvoiceHistory (VendorNumber, InvoiceNumber) VALUES (25, 'A-1'), (25, 'A-1')"));
    EXPECT_EQ(ledger->scalar(QStringLiteral("SELECT count(*) FROM ApChecks")).toInt(), 3);
}

// Covers both ways a value gets in, a bound parameter of an SQL statement and a recordset's
// setValue, since each must enforce the field's size.
TEST_F(LedgerSchema, RefusesTextLongerThanItsFieldWith3163)
{
    EXPECT_EQ(errorNumber([&] { ledger->execute(QStringLiteral("INSERT INTO Company (CompanyNumber, State) VALUES (1, ?)"),
                                                {QStringLiteral("ABC")}); }),
              JetError::FieldTooSmall);
    db::Recordset rs = ledger->openRecordset(QStringLiteral("Accounts"));
    rs.addNew();
    // The refusal comes at setValue, before update, and leaves the new record open: the next line
    // sets a text of exactly 50 characters, the field's size, on the same record.
    EXPECT_EQ(errorNumber([&] { rs.setValue(QStringLiteral("Description"), QString(51, QLatin1Char('x'))); }),
              JetError::FieldTooSmall);
    rs.setValue(QStringLiteral("Description"), QString(50, QLatin1Char('x')));
    rs.update();
    // Reads the length back from the table to show that the longest permitted text was stored
    // whole and not cut.
    EXPECT_EQ(ledger->scalar(QStringLiteral("SELECT length(Description) FROM Accounts")).toInt(), 50);
}

// The statement asks for no case folding itself, so the match has to come from how the column is
// defined or how the database is opened.
TEST_F(LedgerSchema, TextComparesWithoutRegardToCase)
{
    ledger->execute(QStringLiteral("INSERT INTO Vendors (VendorName) VALUES ('ACME Supply')"));
    EXPECT_EQ(ledger->scalar(QStringLiteral("SELECT count(*) FROM Vendors WHERE VendorName = ?"),
                             {QStringLiteral("acme supply")}).toInt(), 1);
}

// Upgrade step 1.7 replaces Memos' "PrimaryKey" by a wider one of the same name.
TEST_F(LedgerSchema, MemosKeyIsTheIndexNamedPrimaryKey)
{
    const QList<db::IndexDef> indexes = ledger->indexes(QStringLiteral("Memos"));
    const auto pk = std::find_if(indexes.begin(), indexes.end(),
                                 [](const db::IndexDef& i) { return i.name == QLatin1String("PrimaryKey"); });
    // Has to stop the test here, because pk is dereferenced below and end() may not be.
    ASSERT_NE(pk, indexes.end());
    EXPECT_TRUE(pk->unique);
    EXPECT_EQ(pk->fields, QStringList({"VendorNumber", "CompanyNumber", "DepartmentNumber", "CheckGroup"}));
    // Dropping it must work, which is why the key has to be a separate index: SQLite does not let
    // an index be dropped that backs a PRIMARY KEY or UNIQUE constraint of the table itself.
    ledger->deleteIndex(QStringLiteral("Memos"), QStringLiteral("PrimaryKey"));
    // Two rows with the same four values go in only if no other unique index or constraint guards
    // them.
    ledger->execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup) "
                                   "VALUES (1, 1, 1, 0), (1, 1, 1, 0)"));
}

// The upgrade makes the template tables as copies of the invoice tables' definitions.
TEST_F(LedgerSchema, InvoiceTablesCanBeCopiedByDefinition)
{
    // The empty third member leaves the indexes out; this copy takes over the fields alone.
    db::TableDef batch{QStringLiteral("InvoicesBatch"), ledger->fields(QStringLiteral("Invoices")), {}};
    ledger->createTable(batch);
    // Here the indexes come along. Any such index keeps the name it has on InvoiceDistributions,
    // so createTable must cope with a name that another table already uses.
    db::TableDef lines{QStringLiteral("InvBatchDistributions"), ledger->fields(QStringLiteral("InvoiceDistributions")),
                       ledger->indexes(QStringLiteral("InvoiceDistributions"))};
    ledger->createTable(lines);
    EXPECT_EQ(fieldNames(*ledger, QStringLiteral("InvoicesBatch")), fieldNames(*ledger, QStringLiteral("Invoices")));
    // A counter must come through the copied definition as a counter, not as a plain number, or
    // new rows would get no key.
    EXPECT_EQ(ledger->fields(QStringLiteral("InvoicesBatch"))[0].type, db::FieldType::Counter);
    EXPECT_EQ(ledger->indexes(QStringLiteral("InvBatchDistributions")).size(),
              ledger->indexes(QStringLiteral("InvoiceDistributions")).size());
}

// Asks for the base chart explicitly and checks that the five categories hang directly under "0_"
// and that Sequence puts them in the order of their keys.
TEST(NewLedger, BaseChartHoldsTheFiveTopCategories)
{
    testsupport::TempFolder folder;
    testsupport::TestDatabase where{folder, QStringLiteral("tavrel.mdb")};
    auto ledger = DataFolder::createLedgerDb(where.target(), DataFolder::Chart::BaseCategories);
    db::Query q = ledger->query(QStringLiteral("SELECT Key, SubOf, Sequence FROM Category ORDER BY Sequence"));
    QStringList keys;
    while (q.next()) {
        keys << q.text(QStringLiteral("Key"));
        EXPECT_EQ(q.text(QStringLiteral("SubOf")), QStringLiteral("0_"));
    }
    EXPECT_EQ(keys, QStringList({"001_", "002_", "003_", "004_", "005_"}));
}

TEST(NewLedger, RefusesAnExistingFile)
{
    testsupport::TempFolder folder;
    testsupport::TestDatabase where{folder, QStringLiteral("tavrel.mdb")};
    const QString path = where.target();
    // The returned handle is a temporary and is released at the end of this statement. The row
    // marks the file, so that a file created anew could be told from the one left alone.
    DataFolder::createLedgerDb(path)->execute(QStringLiteral("INSERT INTO JournalNames VALUES ('General')"));
    EXPECT_EQ(errorNumber([&] { DataFolder::createLedgerDb(path); }), 3204);   // database already exists
    // One row means that the refused call neither emptied nor replaced the ledger.
    EXPECT_EQ(db::Database::open(path)->scalar(QStringLiteral("SELECT count(*) FROM JournalNames")).toInt(), 1);
}

// Pins the field order of three Hestra tables, then writes an error row without TimeStamp or Key
// to show that both are filled in for the caller.
TEST(HestraSchema, ErrorLogStampsItsRowsAndOwnerTablesReadAsImported)
{
    testsupport::TempFolder folder;
    testsupport::TestDatabase where{folder, QStringLiteral("hestra.mdb")};
    auto hestra = DataFolder::createHestraDb(where.target());
    EXPECT_EQ(fieldNames(*hestra, QStringLiteral("Error Log")),
              QStringList({"TimeStamp", "Application Name", "Module/Procedure", "Line Number", "Error Number",
                           "Application Message", "VB Error Message", "UserID", "Result", "Key"}));
    EXPECT_EQ(fieldNames(*hestra, QStringLiteral("Owner")),
              QStringList({"Owner Number", "Owner Name", "Address 1", "Address 2", "FederalID"}));
    EXPECT_EQ(fieldNames(*hestra, QStringLiteral("Building")),
              QStringList({"Building Number", "Address 1", "Address 2", "Owner Number"}));

    db::Recordset rs = hestra->openRecordset(QStringLiteral("Error Log"));
    rs.addNew();
    rs.setValue(QStringLiteral("Application Name"), QStringLiteral("Tavrel"));
    rs.setValue(QStringLiteral("Application Message"), QString(2000, QLatin1Char('m')));   // long messages fit
    rs.setValue(QStringLiteral("Result"), -1);
    rs.update();
    // Reads the row again from the database, so the checks see the stored values, including those
    // that were not set above.
    rs.requery();
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_TRUE(rs.dateTime(QStringLiteral("TimeStamp")).isValid());
    EXPECT_GT(rs.integer(QStringLiteral("Key")), 0);
}

}  // namespace
