// Moving a data folder to a data set on the server: every row exact, counters carried on, a
// data set in use refused, and a table that fails left out whole.
#include "data/Schema.h"
#include "data/ServerCopy.h"
#include "platform/Db.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {

using db::Database;

// Used to make the data set in SetUp and again to sign in as Admin after the copy, so both places
// must agree.
const QString kAdminPassword = QStringLiteral("Harbour-4dmin");

// Sets up both ends of a copy: a data folder filled with awkward values, and a new data set on the
// test server. Without a test server the tests are skipped. The helpers open the target by schema,
// so that a test can look at the ledger's and Hestra's tables separately.
class ServerCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves m_server null and the test body unrun, but TearDown still runs, so
        // it must not use m_server.
        if (testsupport::testServer().isEmpty()) GTEST_SKIP() << "TAVREL_TEST_SERVER is not set";
        // The folder setup writes this setting only when it is not set, so a value left by an
        // earlier run would stay in place.
        Settings::DeleteSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey);
        const DataFolder::SetupReport made = DataFolder::setupDataFolder(folder());
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        {
            // The block ends before any copy starts, which releases the handle; a ledger still
            // open would be refused as in use.
            auto ledger = Database::open(made.ledgerDbPath);
            ledger->execute("UPDATE Control SET GLSourceNumber = 41, GLARJournal = 'Receipts'");
            ledger->execute("INSERT INTO Company (CompanyNumber, Name) VALUES (1, 'Harbour Lofts'), (2, 'Quay Street')");
            // The first vendor has quotes, a non-ASCII letter, outer spaces, a large amount and a
            // NULL Name2. The second has an empty Name2, a NULL Street and a raw amount of -1, so
            // that NULL and empty text can be told apart.
            ledger->execute("INSERT INTO Vendors (VendorName, Street, Name2, Corporation, CurrentPurchases) "
                            "VALUES (?, ?, NULL, -1, ?), (?, ?, '', 0, ?)",
                            {QStringLiteral("O'Brien & Søns \"Plumbing\""), QStringLiteral("  12 Dock Rd  "),
                             QVariant::fromValue(Currency::fromRaw(123456789012345)), QStringLiteral("ACME supply"),
                             QVariant(), QVariant::fromValue(Currency::fromRaw(-1))});
            // The dates run 28, 29, 30, 31 and then 27 December, as 27 + 5 % 5 is 27. The row
            // deleted below is thus the one dated the 27th, and the rest are in date order with
            // raw amounts 1005 to 4020.
            for (int i = 1; i <= 5; ++i)
                ledger->execute("INSERT INTO Transactions (CompanyNumber, AccountNumber, Date, Description, Amount) VALUES (1, 100, ?, ?, ?)",
                                {QDate(2026, 12, 27 + i % 5), QStringLiteral("Rent %1").arg(i), QVariant::fromValue(Currency::fromRaw(i * 1005))});
            // The counter has handed out 5; the copy must never hand out 5 again.
            ledger->execute("DELETE FROM Transactions WHERE IndexNumber = 5");
            // What an upgrade of the file added and a new data set lacks.
            ledger->addField("Vendors", {QStringLiteral("Comment"), db::FieldType::Text, 128});
            ledger->execute("UPDATE Vendors SET Comment = 'net 30' WHERE VendorNumber = 1");
            ledger->createTable({QStringLiteral("BatchJrnHeader"),
                                 {{QStringLiteral("Key"), db::FieldType::Counter}, {QStringLiteral("BatchName"), db::FieldType::Text, 18}},
                                 {{QStringLiteral("PrimaryKey"), {QStringLiteral("Key")}, true, true, true}}});
            ledger->execute("INSERT INTO BatchJrnHeader (BatchName) VALUES ('Monthly rent')");
        }
        {
            auto hestra = Database::open(made.hestraDbPath);
            hestra->execute("INSERT INTO Owner (\"Owner Number\", \"Owner Name\") VALUES (7, 'Ellery Trust'), (8, 'North Pier')");
            hestra->execute("INSERT INTO \"Error Log\" (\"TimeStamp\", \"Application Name\", \"Application Message\", Result) "
                            "VALUES ('2026-12-21 14:05:09', 'Tavrel', 'Line one', 6)");
        }
        // Made here and not as a plain member, because it may be created only once a server is
        // known to be configured.
        m_server = std::make_unique<testsupport::TestDatabase>(m_folder, QStringLiteral("server"));
        // A new data set as the setup makes it: the ledger, Hestra's tables and the workgroup's roles.
        Workgroup::createOnServer(Database::open(target()), kAdminPassword,
                                  DataFolder::ledgerSql() + '\n' + DataFolder::ledgerChartSql(), DataFolder::hestraSql());
    }
    // Removes the setting that the folder setup wrote, which would otherwise point into a
    // temporary folder after the test.
    void TearDown() override { Settings::DeleteSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey); }

    QString folder() const { return m_folder.file(QStringLiteral("hestrasys")); }
    QString target() const { return m_server->target(); }
    static db::OpenOptions schema(const QString& name)
    {
        db::OpenOptions o;
        o.schema = name;
        return o;
    }
    std::shared_ptr<Database> server(const QString& schemaName) const { return Database::open(target(), schema(schemaName)); }
    qint64 count(const QString& schemaName, const QString& table) const
    {
        return server(schemaName)->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
    }

private:
    testsupport::TempFolder m_folder;
    // Declared after m_folder, which it is built with, so it is destroyed first.
    std::unique_ptr<testsupport::TestDatabase> m_server;
};

TEST_F(ServerCopyTest, CopiesEveryRowExactlyAndCarriesCountersOn)
{
    QStringList progress;
    ServerCopy::Options options;
    // With two rows to a statement, the four transactions take two statements and the five
    // categories three.
    options.rowsPerStatement = 2;   // several statements for one table
    options.progress = [&](const QString& line) { progress << line; };
    const ServerCopy::Report report = ServerCopy::copyDataFolder(target(), folder(), options);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    // Holds because these tables are short: a table long enough to report its progress on the way
    // would send extra lines that the report does not keep.
    EXPECT_EQ(progress, report.lines);
    // Also fixes the wording: "1 row" in the singular, and a line for an empty table as well.
    for (const char* line : {"Transactions: 4 rows copied, 4 on the server", "Vendors: 2 rows copied, 2 on the server",
                             "Control: 1 row copied, 1 on the server", "Category: 5 rows copied, 5 on the server",
                             "Owner: 2 rows copied, 2 on the server", "Error Log: 1 row copied, 1 on the server",
                             "Budgets: 0 rows copied, 0 on the server"})
        EXPECT_TRUE(report.lines.contains(QString::fromUtf8(line))) << line << "\n" << report.lines.join('\n').toStdString();
    // No copyWorkgroup is set in the options, so the run has to close by saying so.
    EXPECT_TRUE(report.lines.last().contains("were not moved")) << "the workgroup's accounts are named as not moved";

    auto ledger = server(Workgroup::LedgerSchema);
    // The file's one Control row replaced the new data set's.
    EXPECT_EQ(testsupport::joinedColumn(*ledger, "SELECT GLSourceNumber FROM Control"), "41");
    // Sorted by the counter, so the first record is the vendor inserted first.
    db::Recordset vendors = ledger->openTable("Vendors", {}, {}, "VendorNumber");
    ASSERT_EQ(vendors.recordCount(), 2);
    EXPECT_EQ(vendors.text("VendorName"), QStringLiteral("O'Brien & Søns \"Plumbing\""));
    EXPECT_EQ(vendors.text("Street"), QStringLiteral("  12 Dock Rd  "));
    EXPECT_EQ(vendors.currency("CurrentPurchases"), Currency::fromRaw(123456789012345));
    EXPECT_TRUE(vendors.boolean("Corporation"));
    // A new data set has no Comment field, so the copy must have added the column before filling
    // it.
    EXPECT_EQ(vendors.text("Comment"), QStringLiteral("net 30"));
    EXPECT_TRUE(vendors.isNull("Name2"));
    vendors.moveNext();
    EXPECT_TRUE(vendors.isNull("Street"));
    EXPECT_FALSE(vendors.isNull("Name2")) << "an empty text stays empty, not NULL";
    EXPECT_EQ(vendors.currency("CurrentPurchases"), Currency::fromRaw(-1));
    EXPECT_FALSE(vendors.boolean("Corporation"));
    EXPECT_EQ(testsupport::joinedColumn(*ledger, "SELECT Date FROM Transactions ORDER BY IndexNumber"),
              "2026-12-28,2026-12-29,2026-12-30,2026-12-31");
    EXPECT_EQ(testsupport::joinedColumn(*ledger, "SELECT Amount FROM Transactions ORDER BY IndexNumber"), "1005,2010,3015,4020");
    auto hestra = server(Workgroup::HestraSchema);
    // Compares down to the second, so a shift between time zones on the way would show.
    EXPECT_EQ(hestra->scalar("SELECT \"TimeStamp\" FROM \"Error Log\"").toDateTime(), QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9)));

    // New rows after the copy, by a signed-in account, draw counters above every one the file
    // handed out; what the copy added belongs to the data set, so the account may use it.
    Workgroup admin = Workgroup::openAs(target(), Workgroup::AdminUser, kAdminPassword);
    // Opened with Admin's sign-in and no longer with the connection that made the copy, so the
    // inserts below also test the rights on the tables and counters.
    ledger = Database::open(target(), admin.serverOptions(Workgroup::LedgerSchema, kAdminPassword));
    hestra = Database::open(target(), admin.serverOptions(Workgroup::HestraSchema, kAdminPassword));
    ledger->execute("INSERT INTO Transactions (CompanyNumber, Description) VALUES (2, 'After the move')");
    // The highest row copied is 4, but the file had already handed out 5. Continuing from the
    // largest value present would give 5 again; 6 shows that the counter itself was carried over.
    EXPECT_EQ(ledger->lastInsertId(), 6);
    ledger->execute("INSERT INTO Vendors (VendorName) VALUES ('Third')");
    EXPECT_EQ(ledger->lastInsertId(), 3);
    ledger->execute("INSERT INTO BatchJrnHeader (BatchName) VALUES ('Quarterly')");
    EXPECT_EQ(ledger->lastInsertId(), 2);
    hestra->execute("INSERT INTO \"Error Log\" (\"Application Name\") VALUES ('Faultlens')");
    EXPECT_EQ(hestra->lastInsertId(), 2);
    // Keys hold as in the file: the copied table's unique index came along.
    EXPECT_EQ(testsupport::errorNumber([&] { hestra->execute("INSERT INTO Owner (\"Owner Number\") VALUES (7)"); }),
              JetError::DuplicateKey);
}

// Goes through the refusals one after another against the same target, putting right each cause
// before the next, so that every message comes from the cause under test.
TEST_F(ServerCopyTest, RefusesBeforeWritingAnything)
{
    // Rows already on the server, beyond what a new data set starts with.
    server(Workgroup::HestraSchema)->execute("INSERT INTO Building (\"Building Number\") VALUES (1)");
    // The stray row is in Hestra's schema, yet the ledger must stay empty too: both schemas have
    // to be checked before the first table is copied.
    ServerCopy::Report report = ServerCopy::copyDataFolder(target(), folder());
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.error.contains("not empty: hestra.Building (1 row). Nothing was copied")) << report.error.toStdString();
    EXPECT_EQ(count(Workgroup::LedgerSchema, "Vendors"), 0);
    EXPECT_EQ(count(Workgroup::HestraSchema, "Owner"), 0);
    server(Workgroup::HestraSchema)->execute("DELETE FROM Building");

    // A workstation still has the ledger open.
    {
        // The handle lives to the end of the block, which keeps the file in use during the copy.
        auto open = Database::open(QDir(folder()).filePath(DataFolder::LedgerDbName));
        report = ServerCopy::copyDataFolder(target(), folder());
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.error.contains("is in use. Close Tavrel")) << report.error.toStdString();
    }

    // No data set made on that database yet, and a folder without a ledger.
    testsupport::TempFolder other;
    testsupport::TestDatabase bare{other, "bare"};
    report = ServerCopy::copyDataFolder(bare.target(), folder());
    EXPECT_TRUE(report.error.contains("no ledger tables in the schema \"ledger\"")) << report.error.toStdString();
    report = ServerCopy::copyDataFolder(target(), other.path());
    EXPECT_TRUE(report.error.contains("has no ledger database")) << report.error.toStdString();
    EXPECT_EQ(count(Workgroup::LedgerSchema, "Control"), 1);
    // Still the new data set's 0 and not the file's 41, so no refused run replaced the Control
    // row.
    EXPECT_EQ(testsupport::joinedColumn(*server(Workgroup::LedgerSchema), "SELECT GLSourceNumber FROM Control"), "0");
}

// Shows that a table is copied whole or not at all, that tables finished earlier stay, and that a
// second run completes the work without doubling them.
TEST_F(ServerCopyTest, ATableTheServerRefusesIsLeftOutWholeAndTheRunStops)
{
    // The server refuses the third transaction, after two statements of it have gone in.
    server(Workgroup::LedgerSchema)->execute("ALTER TABLE \"Transactions\" ADD CONSTRAINT no_third CHECK (\"Amount\" <> 3015)");
    ServerCopy::Options options;
    options.rowsPerStatement = 1;
    const ServerCopy::Report report = ServerCopy::copyDataFolder(target(), folder(), options);
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.error.startsWith("Transactions: not copied; none of its rows are on the server")) << report.error.toStdString();
    EXPECT_TRUE(report.lines.contains("Company: 2 rows copied, 2 on the server")) << report.lines.join('\n').toStdString();
    // The failed table is named in the error and gets no result line.
    EXPECT_FALSE(report.lines.join('\n').contains("Transactions:"));
    EXPECT_EQ(count(Workgroup::LedgerSchema, "Transactions"), 0);
    // Company comes before Transactions in the run and has a transaction of its own, so its rows
    // survive the failure.
    EXPECT_EQ(count(Workgroup::LedgerSchema, "Company"), 2);
    EXPECT_EQ(count(Workgroup::LedgerSchema, "Vendors"), 0) << "the tables after it are not copied";
    EXPECT_EQ(count(Workgroup::HestraSchema, "Owner"), 0);

    // Once the server takes the row, a run again goes on where the first one stopped.
    server(Workgroup::LedgerSchema)->execute("ALTER TABLE \"Transactions\" DROP CONSTRAINT no_third");
    const ServerCopy::Report again = ServerCopy::copyDataFolder(target(), folder(), options);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_TRUE(again.lines.contains("Company: 2 rows on the server already, the same as in the file"))
        << again.lines.join('\n').toStdString();
    EXPECT_TRUE(again.lines.contains("Transactions: 4 rows copied, 4 on the server"));
    // Two and not four: the second run recognised the rows and did not add them again.
    EXPECT_EQ(count(Workgroup::LedgerSchema, "Company"), 2);
    EXPECT_EQ(count(Workgroup::HestraSchema, "Owner"), 2);

    // Rows that are not the file's are still refused.
    server(Workgroup::LedgerSchema)->execute("UPDATE Company SET Name = 'Changed' WHERE CompanyNumber = 2");
    // The number of rows still agrees, two on each side, so this refusal depends on comparing
    // their values and not just counting them.
    const ServerCopy::Report changed = ServerCopy::copyDataFolder(target(), folder(), options);
    EXPECT_FALSE(changed.ok);
    EXPECT_TRUE(changed.error.contains("not empty: ledger.Company (2 rows)")) << changed.error.toStdString();
}

}  // namespace
