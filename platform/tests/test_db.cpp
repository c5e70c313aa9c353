/*
 * Checks the database layer end to end by running real SQL through it and comparing values, row
 * counts and Jet error numbers. Tests built on the fixture start from a fresh ledger made from one
 * shared schema, and the same expectations hold on SQLite and on a PostgreSQL server, with a
 * branch or a skip where the engines differ. A failure is mostly read through errorNumber, which
 * runs a lambda and gives the number of the error it raised, or 0 for none; where the wording
 * matters too, the test catches AppError itself. Some tests fork a second process, and these close
 * the fixture's connection or never open one before the fork.
 */
#include "platform/Db.h"
#include "platform/Statement.h"
#include "platform/testsupport/TestSupport.h"
#include <QFile>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::errorNumber;

using namespace db;

namespace {

// Widths are CHECK constraints because SQLite doesn't enforce the length in TEXT(10). Company has
// a plain unique key and no counter, while Staging and Error Log number their own rows, and
// several tests rest on that difference. The index is called Company_PrimaryKey here but the layer
// reports it as PrimaryKey, without the table's name in front.
const char* kSchema = R"SQL(
CREATE TABLE "Company" (
  "CompanyNumber" LONG NOT NULL,
  "Name" TEXT(10) COLLATE NOCASE CHECK(length("Name") <= 10),
  "Balance" CURRENCY DEFAULT 0,
  "Opened" DATETIME,
  "Active" YESNO DEFAULT 0,
  "Notes" LONGTEXT COLLATE NOCASE);
CREATE UNIQUE INDEX "Company_PrimaryKey" ON "Company" ("CompanyNumber");
CREATE TABLE "Staging" ("IndexNumber" INTEGER PRIMARY KEY AUTOINCREMENT, "Amount" CURRENCY);
CREATE TABLE "Error Log" ("Key" INTEGER PRIMARY KEY AUTOINCREMENT, "Message" TEXT(20) COLLATE NOCASE CHECK(length("Message") <= 20));
)SQL";

// On SQLite a file in a folder of the test's own; with TAVREL_TEST_SERVER set, a database of its own on that server.
struct DbTest : ::testing::Test {
    // The order of these members matters: each is built from the ones above it, and they are
    // destroyed in reverse, so the connection is let go before the database and the folder under
    // it.
    testsupport::TempFolder dir;
    testsupport::TestDatabase where{dir, "ledger.mdb"};
    std::shared_ptr<Database> d = Database::create(where.target(), kSchema);
};

}  // namespace

TEST(DatabaseOpen, RefusesMissingAndForeignFiles)
{
    // The folder is new and empty, so the first open finds no file at all, and the check after it
    // shows that the failed open didn't leave one behind, as a plain SQLite open would.
    testsupport::TempFolder dir;
    EXPECT_EQ(errorNumber([&] { Database::open(dir.file("nothing.mdb")); }), JetError::FileNotFound);
    EXPECT_FALSE(QFile::exists(dir.file("nothing.mdb"))) << "opening must never create a file";

    QFile foreign(dir.file("text.mdb"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // The length is given because the text has a zero byte after its first 15 characters; written
    // as a C string it would stop there.
    foreign.write("Standard Jet DB\0 this is not SQLite at all", 40);
    foreign.close();
    try {
        Database::open(foreign.fileName());
        FAIL() << "a foreign file was opened";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), JetError::UnrecognizedFormat);
        EXPECT_TRUE(e.description().contains(QLatin1String("text.mdb")));
    }
    // SQLite itself takes a file of zero bytes for a new, empty database, so this refusal has to
    // come from the layer.
    QFile empty(dir.file("empty.mdb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(errorNumber([&] { Database::open(empty.fileName()); }), JetError::UnrecognizedFormat);
}

// A connection string names a server; one that holds a password is refused before any connection.
TEST(DatabaseOpen, ServerConnectionStringWithoutPasswordOnly)
{
    // Both forms that PostgreSQL accepts count as a server, the keyword list and the URI. An
    // equals sign alone isn't enough: the path ending in a=b.mdb is still a file.
    EXPECT_TRUE(isServerConnection("host=/tmp/pg dbname=ledger"));
    EXPECT_TRUE(isServerConnection("postgresql://office-server/ledger"));
    EXPECT_FALSE(isServerConnection("/home/clerk/hestrasys/tavrel.mdb"));
    EXPECT_FALSE(isServerConnection("C:\\hestrasys\\a=b.mdb"));
    try {
        Database::open("host=/nonexistent dbname=ledger password=hunter2");
        FAIL() << "a password in the connection string was accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), JetError::ConnectionFailed);
        // The error text must not repeat the password it refuses, since the text is what a user or
        // a log gets to see.
        EXPECT_FALSE(e.description().contains("hunter2")) << e.what();
    }
}

TEST_F(DbTest, JetErrorNumbersOnFailures)
{
    // This row gives the duplicate key case something to collide with. It also gives the unknown
    // field and update without edit cases a current record, so that a missing record can't be the
    // reason they fail.
    d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (?, ?)", {1, "Main"});
    // Each action must fail with exactly its number. "Eleven char" is 11 characters against a
    // width of 10, and "company" and "name" collide with existing names although their case
    // differs. A whole number set on a money field counts units, stored times 10,000 in 64 bits,
    // so the range ends near 922,337,203,685,477.58; the negative case, ending in 478, is the
    // first whole number below it.
    const struct { const char* what; std::function<void()> action; int number; } cases[] = {
        {"duplicate key", [&] { d->execute("INSERT INTO Company (CompanyNumber) VALUES (?)", {1}); }, JetError::DuplicateKey},
        {"text too wide by SQL", [&] { d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (2, ?)", {"Eleven char"}); }, JetError::FieldTooSmall},
        {"required field", [&] { d->execute("INSERT INTO Company (Name) VALUES ('x')"); }, JetError::RequiredNull},
        {"missing table", [&] { d->openRecordset("SELECT * FROM Vendors"); }, JetError::TableNotFound},
        {"missing table by name", [&] { d->openTable("Vendors"); }, JetError::TableNotFound},
        {"fields of missing table", [&] { d->fields("Vendors"); }, JetError::TableNotFound},
        {"parameter count", [&] { d->execute("UPDATE Company SET Name = ? WHERE CompanyNumber = ?", {"x"}); }, JetError::TooFewParameters},
        {"no current record", [&] { auto rs = d->openTable("Company", "CompanyNumber = ?", {99}); rs.text("Name"); }, JetError::NoCurrentRecord},
        {"unknown field", [&] { auto rs = d->openTable("Company"); rs.value("Nope"); }, JetError::ItemNotFound},
        {"update without edit", [&] { auto rs = d->openTable("Company"); rs.update(); }, JetError::UpdateWithoutEdit},
        {"table exists", [&] { d->createTable({"company", {{"X", FieldType::Long}}, {}}); }, JetError::TableExists},
        {"field exists", [&] { d->addField("Company", {"name", FieldType::Text, 5}); }, JetError::FieldExists},
        {"no such index", [&] { d->deleteIndex("Company", "Nope"); }, JetError::NotAnIndex},
        {"whole units beyond money", [&] { auto rs = d->openTable("Company"); rs.addNew(); rs.setValue("Balance", qint64(1'000'000'000'000'000)); }, 6},
        {"negative units beyond money", [&] { auto rs = d->openTable("Company"); rs.addNew(); rs.setValue("Balance", qint64(-922'337'203'685'478)); }, 6},
    };
    // The cases run one after another on the same connection, so each failure must also leave it
    // fit for the next one.
    for (const auto& c : cases) EXPECT_EQ(errorNumber(c.action), c.number) << c.what;
}

TEST_F(DbTest, RecordsetAssignmentRefusesOverlongText)
{
    auto rs = d->openTable("Company");
    rs.addNew();
    rs.setValue("CompanyNumber", 7);
    // The width is checked at the assignment, before anything reaches the database. The refused
    // value doesn't end the pending add: a value of exactly 10 characters then goes in, and update
    // stores the row with the number set earlier.
    EXPECT_EQ(errorNumber([&] { rs.setValue("Name", "Much too long"); }), JetError::FieldTooSmall);
    rs.setValue("Name", "Exactly 10");
    rs.update();
    EXPECT_EQ(d->scalar("SELECT Name FROM Company WHERE CompanyNumber = 7").toString(), "Exactly 10");
}

TEST_F(DbTest, ValuesKeepTheirTypesAndCurrencyStaysExact)
{
    auto rs = d->openTable("Company");
    for (int i = 0; i < 10; ++i) {
        rs.addNew();
        rs.setValue("CompanyNumber", i + 1);
        rs.setValue("Balance", QVariant::fromValue(Currency::fromRaw(1000)));   // 0.10 each
        rs.setValue("Opened", QDate(2026, 12, 21));
        rs.setValue("Active", true);
        rs.update();
    }
    // SUM gives back the raw integer, which counts ten-thousandths, so it needs fromRaw: 10 rows
    // of 1000 make 10,000, which is one unit. Summed as binary fractions, ten times 0.10 need not
    // come out exact.
    const Currency sum = Currency::fromRaw(d->scalar("SELECT SUM(Balance) FROM Company").toLongLong());
    EXPECT_EQ(sum, Currency::fromUnits(1)) << "ten dimes are exactly one unit";

    auto again = d->openTable("Company", "CompanyNumber = ?", {3});
    ASSERT_FALSE(again.eof());
    EXPECT_EQ(again.value("Balance").value<Currency>(), Currency::fromRaw(1000));
    EXPECT_EQ(again.value("Opened").toDate(), QDate(2026, 12, 21));
    // The field comes back as a real bool although it is stored as a number, as the check on
    // Active + 0 further down shows.
    EXPECT_EQ(again.value("Active").typeId(), QMetaType::Bool);
    EXPECT_TRUE(again.boolean("Active"));
    // A null stays null through value() but reads as an empty string through text(), so a caller
    // that must tell null from empty has to use value().
    EXPECT_TRUE(again.value("Notes").isNull());
    EXPECT_EQ(again.text("Notes"), "");
    // The server holds a true date, so a part of it can be extracted. SQLite holds ISO text;
    // joining it to an empty string makes an expression with no declared column type, which shows
    // the text as it is stored.
    if (where.onServer())
        EXPECT_EQ(d->scalar("SELECT EXTRACT(DAY FROM Opened) FROM Company WHERE CompanyNumber = 3").toLongLong(), 21) << "a date, not text";
    else
        EXPECT_EQ(d->scalar("SELECT Opened || '' FROM Company WHERE CompanyNumber = 3").toString(), "2026-12-21");
    EXPECT_EQ(d->scalar("SELECT Active + 0 FROM Company WHERE CompanyNumber = 3").toLongLong(), -1) << "stored as Jet's True";

    // A computed column has no field definition behind it, yet currency() reads its raw sum as
    // money: four rows of 1000 give 4000.
    Query q = d->query("SELECT SUM(Balance) AS Total FROM Company WHERE CompanyNumber <= ?", {4});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.currency("Total"), Currency::fromRaw(4000));
    // PostgreSQL folds an unquoted alias to lower case, so "Total" survives there only if the
    // layer takes care of it.
    EXPECT_EQ(q.fieldName(0), "Total") << "a name keeps the case it was given";

    // A unary plus (SQLite's hint to leave an index alone) compares dates on either engine; a
    // plus between two values still adds.
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company WHERE +\"Opened\" >= ? AND +Opened < ?",
                        {QDate(2026, 12, 21), QDate(2026, 12, 22)}).toLongLong(), 10);
    // The condition picks the row where the number plus 1 is 4, which is company 3. The result is
    // then 3 plus 2, or 5: the first plus adds and the second is only a sign.
    EXPECT_EQ(d->scalar("SELECT CompanyNumber + +2 FROM Company WHERE (CompanyNumber) + 1 = ?", {4}).toLongLong(), 5);

    // Values as parameters: an amount, whole numbers at the ends of their range, and a null that
    // still has a type.
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company WHERE Balance = ?", {QVariant::fromValue(Currency::fromRaw(1000))}).toLongLong(), 10);
    // Every balance is 1000 raw, so all ten rows lie above the smallest 64-bit number and, in the
    // next check, below the largest. A bound that was narrowed or wrapped on its way in would
    // change the count.
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company WHERE Balance > ?", {std::numeric_limits<qint64>::min()}).toLongLong(), 10);
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company WHERE Balance < ?", {std::numeric_limits<qint64>::max()}).toLongLong(), 10);
    // The null carries a 64-bit integer type, so the server can tell what the parameter is;
    // COALESCE then falls back to 3 and finds one row.
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company WHERE CompanyNumber = COALESCE(?, 3)",
                        {QVariant(QMetaType::fromType<qint64>())}).toLongLong(), 1);
}

TEST_F(DbTest, TextComparesAndSortsWithoutCase)
{
    d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (1, 'beta'), (2, 'Alpha'), (3, 'GAMMA')");
    // The parameter is in capitals and the stored name is not, so this finds row 2 only if the
    // column's own collation governs the compare.
    EXPECT_EQ(d->scalar("SELECT CompanyNumber FROM Company WHERE Name = ?", {"ALPHA"}).toLongLong(), 2);
    // An empty filter with no parameters takes every row, and the last argument is the order. By
    // plain byte values the capitals would come first, giving Alpha, GAMMA, beta.
    auto rs = d->openTable("Company", QString(), {}, "Name");
    QStringList order;
    for (; !rs.eof(); rs.moveNext()) order << rs.text("name");   // field names too ignore case
    EXPECT_EQ(order, (QStringList{"Alpha", "beta", "GAMMA"}));
    EXPECT_EQ(d->scalar("SELECT count(*) FROM company WHERE name IN (?, ?)", {"BETA", "gamma"}).toLongLong(), 2)
        << "names in any case, values without regard to case";
    // Only one value is bound, for the number. The question mark inside the quoted literal must
    // not be counted as a second parameter, and the doubled quote must not end the literal early.
    // The brackets are Jet's way to quote a name.
    d->execute("INSERT INTO [Company] (CompanyNumber, Name) VALUES (?, 'it''s \"?\"')", {9});
    EXPECT_EQ(d->scalar("SELECT [Name] FROM Company WHERE CompanyNumber = 9").toString(), "it's \"?\"") << "a literal is left alone";
    d->execute("DELETE FROM Company WHERE CompanyNumber = 9");

    // A unique key on text is one without regard to case too.
    d->createIndex("Company", {"Named", {"Name"}, false, true});
    // Number 4 is free, so only the name can collide: 'ALPHA' against the stored 'Alpha'.
    EXPECT_EQ(errorNumber([&] { d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (4, 'ALPHA')"); }), JetError::DuplicateKey);
}

// Nulls sort first going up and last going down, on either engine, wherever an ORDER BY stands.
TEST_F(DbTest, NullsSortFirstGoingUpAndLastGoingDown)
{
    d->execute("INSERT INTO Company (CompanyNumber, Name, Opened) VALUES (1, 'beta', '2026-01-02'), (2, NULL, NULL), "
               "(3, 'Alpha', '2026-01-01')");
    // Left to itself PostgreSQL sorts nulls last going up and SQLite sorts them first, so a query
    // with a LIMIT would return other rows and not just another order. By name the rows are null
    // (2), Alpha (3), beta (1), hence "2,3,1" going up and "1,3,2" going down. An explicit NULLS
    // FIRST wins over the rule.
    const struct { const char* sql; const char* numbers; } cases[] = {
        {"SELECT CompanyNumber FROM Company ORDER BY Name", "2,3,1"},
        {"SELECT CompanyNumber FROM Company ORDER BY Name DESC, CompanyNumber", "1,3,2"},
        {"SELECT CompanyNumber FROM Company ORDER BY Opened ASC, Name LIMIT 2", "2,3"},
        {"SELECT CompanyNumber FROM Company ORDER BY Opened DESC NULLS FIRST", "2,1,3"},
        {"SELECT CompanyNumber FROM Company WHERE CompanyNumber = (SELECT CompanyNumber FROM Company ORDER BY Name LIMIT 1)", "2"},
        {"SELECT CompanyNumber FROM (SELECT CompanyNumber, Name FROM Company ORDER BY coalesce(Name, 'z') DESC) AS c "
         "ORDER BY Name; ", "2,3,1"},
        // A column that is never null may still come out null: through an outer join, a set
        // operation, or an alias of its name over something else.
        {"SELECT c.CompanyNumber FROM Company c LEFT JOIN Staging s ON s.IndexNumber = c.CompanyNumber "
         "ORDER BY s.IndexNumber, c.CompanyNumber", "2,3,1"},
        {"SELECT Name, CompanyNumber FROM Company WHERE CompanyNumber = 1 UNION SELECT 'none', NULL ORDER BY CompanyNumber",
         "none,beta"},
        {"SELECT coalesce(Name, '-'), Opened AS CompanyNumber FROM Company ORDER BY CompanyNumber", "-,Alpha,beta"},
    };
    // The one Staging row gets counter 1, so the outer join matches company 1 only. Companies 2
    // and 3 get a null there and sort ahead of it.
    d->execute("INSERT INTO Staging (Amount) VALUES (1)");
    for (const auto& c : cases) EXPECT_EQ(testsupport::joinedColumn(*d, c.sql).toStdString(), c.numbers) << c.sql;
}

// A text function's result has no collation of its own: the layer keeps the compare
// case-blind through it, in queries and in prepared statements, leaving quoted text alone.
TEST_F(DbTest, TextFunctionsKeepTheCompareWithoutCase)
{
    // The first name has a blank at each end and fills all 10 characters. The note holds text that
    // looks like a call to trim, which the layer must not rewrite.
    d->execute("INSERT INTO Company (CompanyNumber, Name, Notes) VALUES (1, ' Cash Rec ', 'trim(x) = ''a'''), "
               "(2, 'Other', 'x')");
    // Each query has to find exactly the row named. In the last one the explicit COLLATE BINARY
    // must stay in force, so 'Cash Rec' is given in its exact case, and the quoted note must still
    // match character for character.
    const struct { const char* sql; QVariantList params; qint64 number; } cases[] = {
        {"SELECT CompanyNumber FROM Company WHERE TRIM(Name) = ?", {"CASH REC"}, 1},
        {"SELECT CompanyNumber FROM Company WHERE trim (Company.Name) = ? ", {"cash rec"}, 1},
        {"SELECT CompanyNumber FROM Company WHERE substr(LTRIM(Name), 1, 4) = 'CASH'", {}, 1},
        {"SELECT CompanyNumber FROM Company WHERE upper(Name) = lower(?)", {"OTHER"}, 2},
        {"SELECT CompanyNumber FROM Company WHERE Notes = 'trim(x) = ''a''' AND trim(Name) COLLATE BINARY = 'Cash Rec'", {}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(d->scalar(c.sql, c.params).toLongLong(), c.number) << c.sql;
    // Prepared statements take their own route into the layer, so the rule is checked there too,
    // with two functions nested. Only row 1 trims to the bound name, so one row is changed.
    db::Statement st(*d, "UPDATE Company SET Balance = 7 WHERE rtrim(ltrim(Name)) = ?");
    EXPECT_EQ(st.bind(1, QStringLiteral("CASH REC")).run(), 1);
}

TEST_F(DbTest, EditDeleteAndMovesBehaveLikeARecordset)
{
    d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (1, 'One'), (2, 'Two'), (3, 'Three')");
    auto rs = d->openTable("Company", QString(), {}, "CompanyNumber");
    // The count is the full three before any move, so it doesn't depend on how far the recordset
    // has been read.
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveNext();
    rs.edit();
    rs.setValue("Name", "Deux");
    rs.update();
    // update() leaves the recordset on the edited row and shows the new value without a requery.
    EXPECT_EQ(rs.text("Name"), "Deux");
    // Deleting doesn't move on by itself: the position stays on the deleted row, where reading a
    // field fails, until the next move. From 3, moving back then passes over the gap at 2 and
    // lands on 1.
    rs.deleteRecord();
    EXPECT_EQ(errorNumber([&] { rs.text("Name"); }), 3167);
    rs.moveNext();
    EXPECT_EQ(rs.integer("CompanyNumber"), 3);
    rs.movePrevious();
    EXPECT_EQ(rs.integer("CompanyNumber"), 1) << "a deleted record is skipped";
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company").toLongLong(), 2);

    // A row that another connection removed cannot be edited or deleted quietly.
    auto other = Database::open(d->path());
    // The recordset doesn't notice this delete. It still moves to row 3 and accepts an edit, and
    // the loss comes out only when update() or deleteRecord() goes to the database.
    other->execute("DELETE FROM Company WHERE CompanyNumber = 3");
    rs.moveLast();
    rs.edit();
    rs.setValue("Name", "Trois");
    EXPECT_EQ(errorNumber([&] { rs.update(); }), 3167);
    EXPECT_EQ(errorNumber([&] { rs.deleteRecord(); }), 3167);

    // A field another connection added meanwhile is found by its name in any case.
    other->addField("Company", {"Region", FieldType::Text, 8});
    // This connection already used the table before the field existed, and the SQL spells it in
    // lower case, so the layer must learn of the new field and match it to "Region".
    EXPECT_EQ(d->execute("UPDATE Company SET region = 'North' WHERE CompanyNumber = 1"), 1);

    // A row that another connection changed meanwhile is still there to edit.
    d->execute("INSERT INTO Staging (Amount) VALUES (10000)");
    auto staged = d->openTable("Staging");
    // The other connection changes the amount after staged has read it. The update still goes
    // through and the last writer wins: the layer doesn't compare the old values first. The
    // amounts in the SQL text are raw, so 20000 is two units.
    other->execute("UPDATE Staging SET Amount = 20000");
    staged.edit();
    staged.setValue("Amount", QVariant::fromValue(Currency::fromUnits(3)));
    staged.update();
    // Reading again shows what the table really holds and not just the recordset's own copy.
    staged.requery();
    EXPECT_EQ(staged.currency("Amount"), Currency::fromUnits(3));

    // A match makes that row current; a search that finds nothing leaves the recordset at its end,
    // so a caller must check the result before reading a field.
    EXPECT_TRUE(rs.findFirst([](const Recordset& r) { return r.text("Name") == "One"; }));
    EXPECT_FALSE(rs.findFirst([](const Recordset& r) { return r.text("Name") == "Nobody"; }));
    EXPECT_TRUE(rs.eof());
}

TEST_F(DbTest, AddedRecordGetsItsCounterAndDefaults)
{
    auto rs = d->openTable("Company");
    // A recordset with no rows is at its beginning and its end at once.
    ASSERT_TRUE(rs.eof() && rs.bof());
    rs.addNew();
    rs.setValue("CompanyNumber", 5);
    rs.update();
    EXPECT_TRUE(rs.eof()) << "the current record stays where it was before addNew";
    // lastModified() is the way to the new row, because update() after addNew() doesn't make it
    // current. The two fields read next were never assigned, so their values come from the
    // defaults in the schema.
    rs.setBookmark(rs.lastModified());
    EXPECT_EQ(rs.currency("Balance"), Currency()) << "defaults are read back";
    EXPECT_FALSE(rs.boolean("Active"));
}

TEST_F(DbTest, CountersAreNeverReused)
{
    auto rs = d->openTable("Staging");
    qint64 last = 0;
    for (int i = 0; i < 3; ++i) {
        rs.addNew();
        rs.setValue("Amount", QVariant::fromValue(Currency::fromUnits(i)));
        rs.update();
        last = rs.lastInsertId();
    }
    // With the table empty, a counter taken from the highest key present would start again at 1.
    // The last key was 3, so the next must be 4.
    d->execute("DELETE FROM Staging");
    d->execute("INSERT INTO Staging (Amount) VALUES (0)");
    EXPECT_EQ(d->lastInsertId(), last + 1);
}

TEST_F(DbTest, NestedTransactionsRollBackAsSavepoints)
{
    {
        // A Transaction that goes out of scope without commit() rolls back, which is why the
        // blocks here decide what is kept. Inside an open transaction a second one acts as a
        // savepoint: row 2 is lost without harm to row 1.
        Transaction outer(*d);
        d->execute("INSERT INTO Company (CompanyNumber) VALUES (1)");
        {
            Transaction inner(*d);
            d->execute("INSERT INTO Company (CompanyNumber) VALUES (2)");
        }   // inner rolled back
        {
            Transaction inner(*d);
            d->execute("INSERT INTO Company (CompanyNumber) VALUES (3)");
            inner.commit();
        }
        outer.commit();
    }
    QStringList kept;
    for (Query q = d->query("SELECT CompanyNumber FROM Company ORDER BY 1"); q.next();) kept << q.text(0);
    EXPECT_EQ(kept, (QStringList{"1", "3"}));
    {
        Transaction outer(*d);
        d->execute("INSERT INTO Company (CompanyNumber) VALUES (4)");
        // Committing the inner one only folds its work into the outer one. At the end of the block
        // inner goes first and outer after it, and since outer was never committed, rows 4 and 5
        // are both lost.
        Transaction inner(*d);
        d->execute("INSERT INTO Company (CompanyNumber) VALUES (5)");
        inner.commit();
    }   // the outer rollback takes the committed inner work with it
    // Only rows 1 and 3 from the first block remain, and a depth of 0 shows that each level was
    // closed, whether by commit or by rollback.
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company").toLongLong(), 2);
    EXPECT_EQ(d->transactionDepth(), 0);
}

// A statement prepared once and run row by row, as posting does.
TEST_F(DbTest, StatementRunsAgainWithNewValues)
{
    // bind() returns the statement so calls can be chained, and run() gives the number of rows
    // written. Each round binds all four places again; the second gives an invalid date.
    Statement insert(*d, "INSERT INTO Company (CompanyNumber, Name, Balance, Opened) VALUES (?, ?, ?, ?)");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(insert.bind(1, qint64(i)).bind(2, QString("Co %1").arg(i)).bind(3, Currency::fromRaw(12345 * i))
                      .bind(4, i == 2 ? QDate() : QDate(2026, 1, i)).run(), 1);
    Statement select(*d, "SELECT CompanyNumber, Name, Balance, Opened FROM Company WHERE CompanyNumber >= ? ORDER BY CompanyNumber");
    select.bind(1, qint64(2));
    ASSERT_TRUE(select.step());
    // Columns of the result count from 0, while the places for bound values count from 1. The
    // balance of company 2 is 12345 times 2, or 24690 raw.
    EXPECT_EQ(select.integer(0), 2);
    EXPECT_EQ(select.text(1), "Co 2");
    EXPECT_EQ(select.currency(2), Currency::fromRaw(24690));
    EXPECT_EQ(select.storage(3), Statement::Storage::Null) << "an invalid date binds null";
    // The value is taken out of the current row and used after the statement has stepped on and
    // been bound again, so it must hold its content by itself.
    const StoredValue name = select.storedValue(1);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.date(3), QDate(2026, 1, 3));
    EXPECT_FALSE(select.step());

    // Bound again, the statement runs afresh; a stored value goes back unchanged.
    select.bind(1, qint64(3));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.integer(0), 3);
    Statement rename(*d, "UPDATE Company SET Name = ? WHERE CompanyNumber = ?");
    // select still stands on a row here, so this write also shows that an open read doesn't block
    // it on the same connection.
    EXPECT_EQ(rename.bind(1, name).bind(2, qint64(1)).run(), 1);
    EXPECT_EQ(d->scalar("SELECT Name FROM Company WHERE CompanyNumber = 1").toString(), "Co 2");
    // The statement used for the first three rows is run once more, and bindNull() must satisfy
    // the fourth place as a value does.
    EXPECT_EQ(errorNumber([&] { insert.bind(1, qint64(1)).bind(2, QString("Co")).bind(3, Currency()).bindNull(4).run(); }),
              JetError::DuplicateKey);
}

// The server keeps each statement prepared; a table that another connection changes meanwhile,
// or a failed statement inside a transaction, leaves every later statement working.
TEST_F(DbTest, StatementsRunOnAfterAnotherConnectionChangesTheirTable)
{
    d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (1, 'A')");
    const QString all = QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = ?");
    // The same text runs twice so that the second run meets whatever was kept from the first. The
    // six fields are those of the schema.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Query(*d, all, {1}).fieldCount(), 6);
    // With SELECT *, the added field changes the shape of the result. PostgreSQL refuses to run a
    // prepared statement whose result type has changed, so the layer must not let that reach the
    // caller.
    Database::open(where.target())->addField(QStringLiteral("Company"), FieldDef{QStringLiteral("Extra"), FieldType::Long});
    Query again(*d, all, {1});
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.integer(QStringLiteral("CompanyNumber")), 1);

    // In PostgreSQL one failed statement blocks the rest of its transaction until something is
    // rolled back. The two failures below must therefore be contained one by one, or the insert
    // after them would fail too.
    Transaction txn(*d);
    Statement add(*d, "INSERT INTO Company (CompanyNumber, Name) VALUES (?, ?)");
    EXPECT_EQ(errorNumber([&] { add.bind(1, qint64(1)).bind(2, QString("B")).run(); }), JetError::DuplicateKey);
    // Jet takes a name it can't find for a parameter without a value, so an unknown column is
    // reported as too few parameters and not as a missing field.
    EXPECT_EQ(errorNumber([&] { d->execute("SELECT nosuchcolumn FROM Company"); }), JetError::TooFewParameters);
    EXPECT_EQ(add.bind(1, qint64(2)).bind(2, QString("B")).run(), 1);
    txn.commit();
    EXPECT_EQ(d->scalar("SELECT count(*) FROM Company").toLongLong(), 2);
}

// Writes of a group run one after another with no wait for each (on the server each is sent
// while the one before runs): their counts come back in order, and a failure anywhere undoes
// the whole group and is named with Jet's number, leaving the transaction usable.
TEST_F(DbTest, StatementGroupCountsInOrderAndFailsWhole)
{
    d->execute("INSERT INTO Company (CompanyNumber, Name, Balance) VALUES (1, 'A', 0), (2, 'B', 0)");
    // The condition is "at or above", so the second value decides how many rows one run touches,
    // which makes the counts of the group differ from each other.
    Statement raise(*d, "UPDATE Company SET Balance = Balance + ? WHERE CompanyNumber >= ?");
    Statement add(*d, "INSERT INTO Company (CompanyNumber, Name) VALUES (?, ?)");
    // A group undoes its writes as a part of a transaction, so it is refused when none is open.
    EXPECT_EQ(errorNumber([&] { StatementGroup outside(*d); }), JetError::NoTransaction);

    Transaction txn(*d);
    {
        StatementGroup group(*d);
        group.run(raise.bind(1, Currency::fromCents(100)).bind(2, qint64(1)));
        group.run(raise.bind(1, Currency::fromCents(10)).bind(2, qint64(2)));   // bound again at once
        group.run(add.bind(1, qint64(3)).bind(2, QString("C")));
        group.run(raise.bind(1, Currency::fromCents(1)).bind(2, qint64(9)));
        EXPECT_EQ(group.size(), 4u);
        // The first raise hits companies 1 and 2, the second only 2, the insert adds one row, and
        // nothing is numbered 9 or more: 2, 1, 1, 0. A count of 0 is no failure.
        EXPECT_EQ(group.finish(), (std::vector<int>{2, 1, 1, 0}));
    }
    // Dividing the raw amount by 100 gives cents. Company 3 reads 0 at first because it was
    // inserted after the raises that would have reached it.
    const auto balances = [&] {
        QStringList all;
        for (Query q = d->query("SELECT CompanyNumber, Balance FROM Company ORDER BY 1"); q.next();)
            all << QStringLiteral("%1:%2").arg(q.text(0)).arg(q.currency(1).raw() / 100);
        return all.join(' ');
    };
    EXPECT_EQ(balances(), "1:100 2:110 3:0");

    // A duplicate key in the middle: the writes before it and after it are undone with it.
    EXPECT_EQ(errorNumber([&] {
                  // The whole life of the group is inside the lambda, so the error counts whether
                  // it comes out of a run() or waits until finish().
                  StatementGroup group(*d);
                  group.run(raise.bind(1, Currency::fromCents(5)).bind(2, qint64(1)));
                  group.run(add.bind(1, qint64(2)).bind(2, QString("dup")));
                  group.run(raise.bind(1, Currency::fromCents(7)).bind(2, qint64(1)));
                  group.finish();
              }),
              JetError::DuplicateKey);
    EXPECT_EQ(balances(), "1:100 2:110 3:0");
    // Left unfinished, a group is undone too.
    {
        // Without finish() the end of the block undoes the raise, as an uncommitted Transaction
        // does.
        StatementGroup group(*d);
        group.run(raise.bind(1, Currency::fromCents(5)).bind(2, qint64(1)));
    }
    // The same statement works alone after it served in groups, and inside the transaction that
    // saw one of them fail. Only company 3 is in range, so one row gains 1000 cents.
    EXPECT_EQ(raise.bind(1, Currency::fromCents(1000)).bind(2, qint64(3)).run(), 1);
    txn.commit();
    EXPECT_EQ(balances(), "1:100 2:110 3:1000");
}

// A grouped read is planned with the values of each run: a plan the server makes once for any
// values may read every company's rows for a range of dates. A lookup by key stays prepared.
TEST_F(DbTest, GroupedReadsArePlannedWithTheirValuesEveryRun)
{
    if (!d->isServer()) GTEST_SKIP() << "the server's own plans";
    for (int i = 1; i <= 3; ++i)
        d->execute("INSERT INTO Company (CompanyNumber, Name, Balance) VALUES (?, 'A', ?)", {i, QVariant::fromValue(Currency::fromCents(100 * i))});
    // PostgreSQL plans a prepared statement afresh for its first five runs and may then settle on
    // one generic plan, so the loop has to go past five to prove anything. Companies 2 and 3 hold
    // 200 and 300 cents, hence 500.
    for (int run = 0; run < 8; ++run) {
        Query sums(*d, "SELECT Name, SUM(Balance) AS Total FROM Company WHERE CompanyNumber >= ? GROUP BY Name", {2});
        ASSERT_TRUE(sums.next());
        EXPECT_EQ(sums.currency(QStringLiteral("Total")), Currency::fromCents(500));
        EXPECT_EQ(d->scalar("SELECT Name FROM Company WHERE CompanyNumber = ?", {1}).toString(), "A");
    }
    // Adds up one expression over the session's prepared statements whose text matches a pattern.
    // The second condition leaves out this query itself, and COALESCE turns "no match" into 0.
    const auto prepared = [&](const char* what, const char* like) {
        return d->scalar(QStringLiteral("SELECT COALESCE(sum(%1), 0) FROM pg_prepared_statements WHERE statement LIKE ? "
                                        "AND statement NOT LIKE '%pg_prepared%'").arg(QLatin1String(what)),
                         {QString::fromLatin1(like)}).toLongLong();
    };
    EXPECT_EQ(prepared("generic_plans", "%GROUP BY%"), 0);
    // Summing the constant 1 counts statements. Eight runs of the lookup must share a single one;
    // the pattern looks for $1 because the text the server holds has its own form of parameter in
    // place of the question mark.
    EXPECT_EQ(prepared("1", "%\"CompanyNumber\" = $1%"), 1);
}

TEST_F(DbTest, SchemaDefinitionsRoundTrip)
{
    // Table names are found in any case and with Jet's brackets around them.
    EXPECT_TRUE(d->tableExists("company"));
    EXPECT_TRUE(d->tableExists("[Error Log]"));
    const auto fields = d->fields("Company");
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[1].type, FieldType::Text);
    EXPECT_EQ(fields[1].size, 10);
    EXPECT_TRUE(fields[0].required);
    EXPECT_EQ(fields[2].type, FieldType::Currency);
    EXPECT_EQ(fields[4].type, FieldType::Boolean);
    EXPECT_EQ(fields[5].type, FieldType::Memo);
    EXPECT_EQ(d->fields("Staging")[0].type, FieldType::Counter);

    // A table made from another's definitions has the same fields and indexes.
    TableDef copy{"CompanyCopy", fields, d->indexes("Company")};
    // The definitions read back from Company are fed in unchanged, so whatever fields() or
    // indexes() fails to report would be lost in the copy and show up below.
    d->createTable(copy);
    const auto copied = d->fields("CompanyCopy");
    ASSERT_EQ(copied.size(), fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(copied[i].name, fields[i].name);
        EXPECT_EQ(copied[i].type, fields[i].type);
        EXPECT_EQ(copied[i].size, fields[i].size);
        EXPECT_EQ(copied[i].required, fields[i].required);
        // Only whether there is a default is compared here, not its value.
        EXPECT_EQ(copied[i].defaultValue.isNull(), fields[i].defaultValue.isNull()) << fields[i].name.toStdString();
    }
    const auto idx = d->indexes("CompanyCopy");
    ASSERT_EQ(idx.size(), 1);
    // Both tables now have an index reported as PrimaryKey. SQLite wants index names unique in the
    // whole database, which the table's name in front provides, and the layer takes it off again.
    EXPECT_EQ(idx[0].name, "PrimaryKey");
    EXPECT_TRUE(idx[0].unique);
    EXPECT_EQ(idx[0].fields, QStringList{"CompanyNumber"});

    d->addField("CompanyCopy", {"Comment", FieldType::Text, 128});
    d->addField("CompanyCopy", {"BatchCheck", FieldType::Long, 0, 0});
    // The six copied fields and the two just added.
    EXPECT_EQ(d->fields("CompanyCopy").size(), 8);
    d->deleteIndex("CompanyCopy", "PrimaryKey");
    EXPECT_TRUE(d->indexes("CompanyCopy").isEmpty());
}

// Tables that had no key get a counter that keeps their rows in the order they were stored.
TEST_F(DbTest, AddedCounterNumbersRowsInStoredOrder)
{
    d->executeScript(R"SQL(
CREATE TABLE "Lines" ("Name" TEXT(4) COLLATE NOCASE CHECK(length("Name") <= 4), "Amount" CURRENCY DEFAULT 0);
CREATE INDEX "Lines_Name" ON "Lines" ("Name");
)SQL");
    for (const char* name : {"c", "a", "x", "b"}) d->execute("INSERT INTO Lines (Name) VALUES (?)", {QString(name)});
    // Leaves a hole in the middle of the stored rows. The letters aren't in alphabetical order, so
    // sorting by name can't pass for stored order later on.
    d->execute("DELETE FROM Lines WHERE Name = 'x'");

    {
        // The block ends without a commit, so adding the counter must be undone like any other
        // write, although it changes the table's structure.
        Transaction undone(*d);
        d->addCounterField("Lines", "Seq");
    }
    EXPECT_EQ(d->fields("Lines").size(), 2) << "a rolled-back transaction takes the counter with it";

    // SQLite's ALTER TABLE can't add an AUTOINCREMENT key, so this is no simple change of the
    // table. That is why the default, the index and the width check are all looked at again
    // afterwards.
    d->addCounterField("Lines", "Seq");
    const auto fields = d->fields("Lines");
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2].name, "Seq");
    EXPECT_EQ(fields[2].type, FieldType::Counter);
    EXPECT_EQ(fields[1].defaultValue.value<Currency>(), Currency()) << "the other fields keep their definitions";
    EXPECT_EQ(testsupport::joinedColumn(*d, "SELECT Name FROM Lines ORDER BY Seq"), "c,a,b");
    // A row added later must get a number above those given to the older rows, so it sorts last.
    d->execute("INSERT INTO Lines (Name) VALUES ('d')");
    EXPECT_EQ(testsupport::joinedColumn(*d, "SELECT Name FROM Lines ORDER BY Seq"), "c,a,b,d");
    EXPECT_EQ(d->scalar("SELECT count(DISTINCT Seq) FROM Lines").toLongLong(), 4);
    bool nameIndex = false;
    // The script called the index Lines_Name; the layer reports it without the table's name.
    for (const IndexDef& i : d->indexes("Lines")) nameIndex = nameIndex || i.name == "Name";
    EXPECT_TRUE(nameIndex) << "the indexes are kept";
    // 'wider' has 5 characters against a width of 4, so the CHECK constraint has survived.
    EXPECT_EQ(errorNumber([&] { d->execute("INSERT INTO Lines (Name) VALUES ('wider')"); }), JetError::FieldTooSmall);

    // Three ways to be refused: the name is taken in another case, the table already has a
    // counter, or there is no such table.
    EXPECT_EQ(errorNumber([&] { d->addCounterField("Lines", "seq"); }), JetError::FieldExists);
    EXPECT_EQ(errorNumber([&] { d->addCounterField("Staging", "Seq"); }), JetError::CannotPerform);
    EXPECT_EQ(errorNumber([&] { d->addCounterField("Missing", "Seq"); }), JetError::TableNotFound);
}

TEST_F(DbTest, AuthorizerRefusesWithPermissionErrors)
{
    if (where.onServer()) {
        EXPECT_EQ(errorNumber([&] { d->setAuthorizer([](Database::Access, const QString&) { return false; }); }),
                  JetError::CannotPerform) << "table rights there are the server's own grants, never silently unchecked";
        return;
    }
    d->execute("INSERT INTO [Error Log] (Message) VALUES ('first')");
    // The function returns true to allow an access. Here Error Log may only be added to, and every
    // other table stays open to everything.
    d->setAuthorizer([](Database::Access a, const QString& table) {
        return !(table.compare("Error Log", Qt::CaseInsensitive) == 0 && a != Database::Access::Insert);
    });
    EXPECT_EQ(errorNumber([&] { d->openRecordset("SELECT * FROM [Error Log]"); }), JetError::NoReadPermission);
    EXPECT_EQ(errorNumber([&] { d->execute("DELETE FROM [Error Log]"); }), JetError::NoPermission);
    // The 0 means that no error was raised.
    EXPECT_EQ(errorNumber([&] { d->execute("INSERT INTO [Error Log] (Message) VALUES ('second')"); }), 0);
    // Passing nullptr lifts the check, or the count below would be refused as a read. Two rows
    // show that the refused DELETE removed nothing and the second insert was stored.
    d->setAuthorizer(nullptr);
    EXPECT_EQ(d->scalar("SELECT count(*) FROM [Error Log]").toLongLong(), 2);
}

TEST_F(DbTest, CompactCopiesEveryRowAndRefusesToOverwrite)
{
    if (where.onServer()) {
        // On a server both calls are refused outright, as the layer compacts and repairs files
        // only.
        EXPECT_EQ(errorNumber([&] { Database::compact(d->path(), dir.file("compact.mdb")); }), JetError::CannotPerform);
        EXPECT_EQ(errorNumber([&] { Database::repair(d->path()); }), JetError::CannotPerform);
        return;
    }
    d->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (1, 'One'), (2, 'Two')");
    Database::compact(d->path(), dir.file("compact.mdb"));
    EXPECT_EQ(Database::open(dir.file("compact.mdb"))->scalar("SELECT count(*) FROM Company").toLongLong(), 2);
    // The copy made above is now in the way, so the second call must fail and not replace it.
    EXPECT_EQ(errorNumber([&] { Database::compact(d->path(), dir.file("compact.mdb")); }), 3204);
}

TEST_F(DbTest, ExclusiveOpenKeepsOthersOut)
{
    // The fixture's own connection has to go first, since it would stand in the way of an
    // exclusive open.
    d->close();
    auto held = Database::open(where.target(), {.exclusive = true});
    OpenOptions quick;
    // A short wait keeps the expected refusal from taking the full default timeout.
    quick.busyTimeoutMs = 100;
    EXPECT_EQ(errorNumber([&] { Database::open(where.target(), quick); }), 3045);
    held->close();
    // Once the holder has closed, the same open with the same short wait succeeds, so it was the
    // exclusive hold that kept it out.
    EXPECT_EQ(errorNumber([&] { Database::open(where.target(), quick); }), 0);
}

// Two workstations writing one ledger file: every write lands, none fails on a lock.
TEST_F(DbTest, TwoProcessesWriteTheSameFile)
{
    // An SQLite connection must not be carried across fork(), so it is closed here and each
    // process opens its own inside writeRows.
    d->close();
    const QString path = where.target();
    constexpr int perProcess = 300;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const auto writeRows = [&](int base) {
        auto conn = Database::open(path);
        for (int i = 0; i < perProcess; ++i) {
            // One transaction per row gives each process 300 commits, and so many chances to meet
            // the other's lock.
            Transaction txn(*conn);
            conn->execute("INSERT INTO Staging (Amount) VALUES (?)", {QVariant::fromValue(Currency::fromUnits(base + i))});
            txn.commit();
        }
    };
    // The child must end here. If it ran on, it would repeat the parent's writes and checks.
    if (child == 0) testsupport::endChild([&] {
        writeRows(100000);
        return 0;
    });
    int failures = 0;
    // The error is caught so that the parent still reaches waitpid() and doesn't leave the child
    // behind.
    try { writeRows(0); } catch (const AppError& e) { ++failures; ADD_FAILURE() << e.what(); }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process failed to write";
    EXPECT_EQ(failures, 0);
    // Both processes wrote 300 rows, so 600 must be there; a lost write would show here even if
    // neither process saw an error.
    EXPECT_EQ(Database::open(path)->scalar("SELECT count(*) FROM Staging").toLongLong(), 2 * perProcess);
}

namespace {

// A ledger of several pages, closed, so its file can be damaged on purpose.
QString ledgerOfSeveralPages(const testsupport::TempFolder& dir)
{
    // The path is a plain file, so the tests that use this helper work on SQLite even when a test
    // server is set.
    const QString path = dir.file("ledger.mdb");
    auto d = Database::create(path, kSchema);
    Transaction txn(*d);
    // The notes alone come to 400 times 200, or 80,000 characters, which spreads the data far past
    // the first 4096-byte page.
    for (int i = 0; i < 400; ++i)
        d->execute("INSERT INTO Company (CompanyNumber, Name, Notes) VALUES (?, 'Co', ?)", {i, QString(200, QLatin1Char('n'))});
    txn.commit();
    // Moves everything from the write-ahead log into the main file and empties the log. Without
    // this, part of the data could sit in the log, and damage to the main file might miss it or be
    // made good from there. It has to come after the commit.
    d->execute("PRAGMA wal_checkpoint(TRUNCATE)");
    d->close();
    return path;
}

// Opens the ledger and also reads from it, because damage further in may not show until a table is
// read. Gives the error that came out, or one with number 0 if there was none.
AppError openError(const QString& path, const OpenOptions& options = {})
{
    try {
        Database::open(path, options)->scalar("SELECT count(*) FROM Company");
    } catch (const AppError& e) {
        return e;
    }
    return AppError(0, QString());
}

}  // namespace

// A damaged ledger is called damaged, never "already in use", whatever the damage.
TEST(DatabaseOpen, DamagedFilesAreReportedAsDamaged)
{
    // The first case keeps one page of 4096 bytes and a stump of the second. The next spares only
    // the first 100 bytes, which are SQLite's file header, so the file still looks like a
    // database. The last keeps the whole first page, so the harm begins only beyond it.
    const struct { const char* what; std::function<void(QFile&)> damage; } cases[] = {
        {"cut short", [](QFile& f) { f.resize(4096 + 512); }},
        {"garbage after the header", [](QFile& f) { f.seek(100); f.write(QByteArray(int(f.size()) - 100, '\x5a')); }},
        {"garbage from the second page", [](QFile& f) { f.seek(4096); f.write(QByteArray(int(f.size()) - 4096, '\xa5')); }},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder dir;
        const QString path = ledgerOfSeveralPages(dir);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        c.damage(file);
        // Closing writes out what QFile still buffers, so the layer meets the finished damage.
        file.close();
        const AppError e = openError(path);
        EXPECT_EQ(e.number(), JetError::Damaged) << c.what << ": " << e.what();
        EXPECT_TRUE(e.description().contains(QLatin1String("damaged"))) << c.what << ": " << e.what();
        EXPECT_TRUE(e.description().contains(path)) << c.what;
    }
}

// Root ignores permission bits, so the user without rights is a child process that dropped
// its privileges to "nobody"; it reports the error it saw through a pipe.
TEST(DatabaseOpen, UnwritableFolderOrFileIsNamedNotCalledInUse)
{
    if (getuid() != 0) GTEST_SKIP() << "needs to drop privileges from root";
    // With write-ahead logging SQLite has to create files beside the ledger, so a folder that
    // can't be written stops the open even when the file itself is writable. In the last case the
    // open and the read of 400 rows succeed, and only the UPDATE is refused.
    const struct { const char* what; int folderMode; int fileMode; int number; const char* says; } cases[] = {
        {"folder and file read-only", 0755, 0644, JetError::CannotOpen, "cannot be written"},
        {"folder read-only, file writable", 0755, 0666, JetError::CannotOpen, "cannot be written"},
        {"file read-only in a writable folder", 0777, 0644, JetError::ReadOnly, "400 rows read; Cannot update"},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder dir;
        const QString path = ledgerOfSeveralPages(dir);
        // Files left by root would spare the child from having to create them, and that need is
        // part of what is tested.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), c.folderMode), 0);
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), c.fileMode), 0);
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            // Sent as it is if the privileges can't be dropped. It has no number in front and
            // reads as 0, so the parent's check fails and shows this text.
            QByteArray seen = "no privileges dropped";
            // The group must be given up first: after setuid() the process no longer has the right
            // to change it.
            if (setgid(65534) == 0 && setuid(65534) == 0) {
                QString what;
                int number = 0;
                try {
                    auto d = Database::open(path);
                    what = QString::number(d->scalar("SELECT count(*) FROM Company").toLongLong()) + " rows read; ";
                    d->execute("UPDATE Company SET Name = 'x'");
                } catch (const AppError& e) {
                    number = e.number();
                    // Appended, not assigned, so that the count of rows read before the failure
                    // stays in the report.
                    what += e.description();
                }
                seen = QByteArray::number(number) + '|' + what.toUtf8();
            }
            if (write(channel[1], seen.constData(), size_t(seen.size())) < 0) _exit(2);
            // _exit() runs no destructors and no exit handlers, so the child's copies of the
            // test's objects clean up nothing that the parent still uses.
            _exit(0);
        }
        // The parent must close its own writing end, or read() would never see the end of the data
        // and the loop would hang.
        close(channel[1]);
        QByteArray seen;
        char buffer[512];
        // A report may arrive in pieces, so it is read until the pipe ends, and before waitpid(),
        // so the child can't get stuck on a full pipe.
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, int(n));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        const QString report = QString::fromUtf8(seen);
        // The part before the first bar is the number the child saw; the rest is text.
        EXPECT_EQ(report.section('|', 0, 0).toInt(), c.number) << c.what << ": " << report.toStdString();
        EXPECT_TRUE(report.contains(QLatin1String(c.says))) << c.what << ": " << report.toStdString();
        EXPECT_TRUE(report.contains(dir.path())) << c.what << ": the folder is named";
        if (c.number == JetError::ReadOnly) {
            EXPECT_TRUE(report.contains(QLatin1String("writes are refused"))) << c.what;
        }
        EXPECT_FALSE(report.contains(QLatin1String("in use"))) << c.what;
    }
}

// Opened for reading only (the layer's own mode), a write is refused in words that say so.
TEST_F(DbTest, ReadOnlyOpenRefusesWritesInPlainWords)
{
    // The ledger was created with full rights and its file stays writable, so the refusal below
    // can come only from the way it is opened next.
    d->close();
    auto reader = Database::open(where.target(), {.readOnly = true});
    try {
        reader->execute("INSERT INTO Company (CompanyNumber) VALUES (1)");
        FAIL() << "a read-only connection wrote";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), JetError::ReadOnly);
        EXPECT_TRUE(e.description().contains(QLatin1String("writes are refused"))) << e.what();
    }
}

// The server's own failures, said in words that name it: a server that is not there, a database
// it does not have, a ledger that is not empty, a connection lost midway.
TEST(ServerDatabase, UnreachableMissingNonEmptyAndLost)
{
    const QString server = testsupport::testServer();
    if (server.isEmpty()) GTEST_SKIP() << "TAVREL_TEST_SERVER is not set";
    testsupport::TempFolder dir;
    try {
        // A host that begins with a slash is a folder to look for a local socket in. This one is
        // new and empty, so nothing can be listening there.
        Database::open("host=" + dir.path() + " port=5432 dbname=ledger user=postgres");
        FAIL() << "opened a server that is not there";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), JetError::ConnectionFailed) << e.what();
        EXPECT_TRUE(e.description().contains(dir.path())) << e.what();
    }
    try {
        Database::open(server + " dbname=no_such_ledger");
        FAIL() << "opened a database that is not there";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), JetError::FileNotFound) << e.what();
        EXPECT_TRUE(e.description().contains("no_such_ledger")) << e.what();
    }

    testsupport::TestDatabase where{dir, "ledger.mdb"};
    auto d = Database::create(where.target(), kSchema);
    // The database now holds the schema, so creating a ledger in it again must fail and leave it
    // as it is.
    EXPECT_EQ(errorNumber([&] { Database::create(where.target(), kSchema); }), JetError::DatabaseExists);

    Transaction txn(*d);
    d->execute("INSERT INTO Company (CompanyNumber) VALUES (1)");
    const qint64 session = d->scalar("SELECT pg_backend_pid()").toLongLong();
    // A second connection ends the first one's session, and the 5000 is how many milliseconds it
    // waits for that session to be gone. The next write then surely meets a dead connection.
    Database::open(server)->scalar("SELECT pg_terminate_backend(?, 5000)", {session});
    try {
        d->execute("INSERT INTO Company (CompanyNumber) VALUES (2)");
        FAIL() << "wrote through a lost connection";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), JetError::ConnectionFailed) << e.what();
        EXPECT_TRUE(e.description().contains("was lost")) << e.what();
        EXPECT_TRUE(e.description().contains("tavrel_test_")) << "names the database: " << e.what();
    }
    // The first insert succeeded but was never committed, so the server dropped it along with the
    // session.
    EXPECT_EQ(Database::open(where.target())->scalar("SELECT count(*) FROM Company").toLongLong(), 0)
        << "the unfinished transaction is undone";
}

// A counter's high-water mark counts the rows deleted since, on both engines; raising it (as a
// copy between engines does) makes the next row draw above it, and it is never lowered.
TEST_F(DbTest, CounterHighWaterAndRaise)
{
    EXPECT_EQ(d->counterHighWater("Staging"), 0);
    EXPECT_EQ(d->counterHighWater("Company"), 0) << "a table without a counter";
    for (int i = 0; i < 3; ++i) d->execute("INSERT INTO Staging (Amount) VALUES (1)");
    // Removes the newest row, so the highest key present is 2 while the mark stays at 3.
    d->execute("DELETE FROM Staging WHERE IndexNumber = 3");
    EXPECT_EQ(d->counterHighWater("Staging"), 3);

    d->raiseCounter("Staging", 40);
    // 7 is below the mark of 40 and has no effect, so the next row gets 41. Lowering the counter
    // would hand out old keys again.
    d->raiseCounter("Staging", 7);
    d->execute("INSERT INTO Staging (Amount) VALUES (2)");
    EXPECT_EQ(d->lastInsertId(), 41);
    EXPECT_EQ(d->counterHighWater("Staging"), 41);
    // Raising a counter that isn't there is an error, although asking for its mark above simply
    // gives 0.
    EXPECT_EQ(errorNumber([&] { d->raiseCounter("Company", 5); }), JetError::ItemNotFound);
    // The lock is tied to a transaction, so taking it with none open is refused.
    EXPECT_EQ(errorNumber([&] { d->holdTransactionLock("upgrade"); }), JetError::NoTransaction);
}
