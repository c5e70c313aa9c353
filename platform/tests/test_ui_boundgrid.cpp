/*
 * Runs BoundGrid against a small SQLite file and checks both what the grid shows and what ends up
 * in the table. The fixture builds the file afresh for each test under its own connection name,
 * with amounts, dates and flags in their stored forms. Edits go in through the grid or its model,
 * and a separate query then reads the table, so a change that only reached the screen would be
 * noticed. Refused edits are checked the same way, by finding the old value still stored.
 */
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/BoundGrid.h"
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <limits>

namespace {
// A connection of the test's own on a small file, in the stored forms of the ledger.
class BoundGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt keeps connections in a global list by name, and adding a name twice replaces the
        // earlier connection, so each test takes a fresh one.
        m_name = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_folder.file(QStringLiteral("tavrel.mdb")));
        ASSERT_TRUE(db.open());
        // Amounts are stored as whole numbers of ten-thousandths: 12345000 is 1234.50 and -600000
        // is -60.00. A set flag is -1, and a date without a time is stored without one.
        for (const char* sql : {
                 "CREATE TABLE JournalNames (JournalName TEXT(20) COLLATE NOCASE NOT NULL UNIQUE)",
                 "INSERT INTO JournalNames VALUES ('Cash'), ('Payroll'), ('General')",
                 "CREATE TABLE \"Error Log\" (\"Application Name\" TEXT(50), \"TimeStamp\" DATETIME, "
                 "\"Amount\" CURRENCY, \"Posted\" YESNO, \"Result\" SHORT)",
                 "INSERT INTO \"Error Log\" VALUES ('Tavrel', '2005-01-15 14:05:00', 12345000, -1, 6)",
                 "INSERT INTO \"Error Log\" VALUES ('Tavrel', '2005-01-16', -600000, 0, 0)",
             }) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        }
    }
    // The connection goes before m_folder is destroyed with the fixture. Grids and queries local
    // to a test are already gone by then, as removeDatabase expects no users of the connection.
    void TearDown() override { QSqlDatabase::removeDatabase(m_name); }

    QSqlDatabase connection() const { return QSqlDatabase::database(m_name); }
    QString path() const { return m_folder.file(QStringLiteral("tavrel.mdb")); }
    // Reads the table itself and not the grid, in rowid order, which here is the order of
    // insertion.
    QStringList journals() const
    {
        QSqlQuery q(connection());
        q.exec(QStringLiteral("SELECT JournalName FROM JournalNames ORDER BY rowid"));
        QStringList names;
        while (q.next()) names << q.value(0).toString();
        return names;
    }

private:
    testsupport::TempFolder m_folder;
    QString m_name;
};
}

TEST_F(BoundGridTest, ShowsStoredValuesAsTheWindowsDo)
{
    BoundGrid grid;
    // Sorting by TimeStamp descending reverses the order of insertion: row 0 is the entry of the
    // 16th and row 1 that of the 15th.
    grid.bindTable(connection(), QStringLiteral("Error Log"), false, QStringLiteral("TimeStamp"), Qt::DescendingOrder);
    grid.setValueNames(4, {{1, "OK"}, {6, "YES"}, {7, "NO"}});
    ASSERT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(grid.columnCount(), 5);
    // Field names are found without regard to case.
    EXPECT_EQ(grid.fieldIndex(QStringLiteral("timestamp")), 1);

    // Newest first.
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("01/16/2005"));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("01/15/2005 14:05:00"));
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("-60.00"));
    EXPECT_EQ(grid.text(1, 4), QStringLiteral("YES"));
    EXPECT_EQ(grid.text(0, 4), QStringLiteral("0"));          // a code without a name
    // The stored -1 appears as a tick through the check state role.
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 3), Qt::CheckStateRole), QVariant(Qt::Checked));

    // value() gives the typed value behind the text: Currency for an amount, QDateTime or QDate
    // depending on whether a time is stored, bool for a flag.
    EXPECT_EQ(grid.value(1, 2), QVariant::fromValue(Currency::fromRaw(12345000)));
    EXPECT_EQ(grid.value(1, QStringLiteral("TimeStamp")), QVariant(QDateTime(QDate(2005, 1, 15), QTime(14, 5))));
    EXPECT_EQ(grid.value(0, 1), QVariant(QDate(2005, 1, 16)));
    EXPECT_EQ(grid.value(1, 3), QVariant(true));
}

TEST_F(BoundGridTest, ReadOnlyRefusesEveryEdit)
{
    BoundGrid grid;
    grid.bindTable(connection(), QStringLiteral("JournalNames"), false);
    // Both ways in must refuse: the grid's own methods, and the model calls that a cell editor
    // would make.
    EXPECT_FALSE(grid.setValue(0, 0, QStringLiteral("Changed")));
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), QStringLiteral("Changed"), Qt::EditRole));
    EXPECT_EQ(grid.appendRow(), -1);
    EXPECT_FALSE(grid.deleteRow(0));
    EXPECT_EQ(journals(), (QStringList{"Cash", "Payroll", "General"}));
}

TEST_F(BoundGridTest, EditsAreWrittenAtOnce)
{
    BoundGrid grid;
    grid.bindTable(connection(), QStringLiteral("JournalNames"), true);
    // Created before the first edit, so the later count of one also proves that the successful
    // edits reported no failure.
    QSignalSpy failed(&grid, &BoundGrid::writeFailed);

    EXPECT_TRUE(grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("Payables"), Qt::EditRole));
    EXPECT_EQ(journals(), (QStringList{"Cash", "Payables", "General"}));

    const int row = grid.appendRow();
    // Rows count from 0, so the row added after three existing ones is row 3.
    ASSERT_EQ(row, 3);
    EXPECT_TRUE(grid.setValue(row, 0, QStringLiteral("Receivables")));
    EXPECT_EQ(journals(), (QStringList{"Cash", "Payables", "General", "Receivables"}));

    EXPECT_TRUE(grid.deleteRow(0));
    EXPECT_EQ(journals(), (QStringList{"Payables", "General", "Receivables"}));
    EXPECT_TRUE(failed.isEmpty());

    // A duplicate name is refused by the table; the grid shows what is stored.
    EXPECT_FALSE(grid.setValue(0, 0, QStringLiteral("general")));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("Payables"));
    EXPECT_EQ(journals(), (QStringList{"Payables", "General", "Receivables"}));
}

TEST_F(BoundGridTest, EditedAmountsAndDatesGoBackInStoredForm)
{
    BoundGrid grid;
    grid.bindTable(connection(), QStringLiteral("Error Log"), true);
    QAbstractItemModel* m = grid.model();
    // Bound without a sort order, row 0 is the first row inserted. The typed 1,000.25 must be
    // stored as 10002500.
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("1,000.25"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("2/3/2006"), Qt::EditRole));
    // There is no month 13, so the edit is refused and the date written by the line before must
    // still be stored.
    EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("13/45/2006"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 3), Qt::Unchecked, Qt::CheckStateRole));
    QSqlQuery q(connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Amount, TimeStamp, Posted FROM \"Error Log\" ORDER BY rowid")) && q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 10002500);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2006-02-03"));
    EXPECT_EQ(q.value(2).toInt(), 0);
}

// A date typed into the grid is stored exactly as a recordset stores the same text.
TEST_F(BoundGridTest, TypedDatesAreStoredAsARecordsetStoresThem)
{
    BoundGrid grid;
    grid.bindTable(connection(), QStringLiteral("Error Log"), true);
    QAbstractItemModel* m = grid.model();
    // Opens the same file by its path, so the grid and the recordset write to one table and can be
    // compared row against row.
    auto ledger = db::Database::open(path());
    // Rows count from 0 in rowid order: the grid edits row 0, and the recordset edits row 1, the
    // last one.
    const auto storedText = [&](int row) {
        QSqlQuery q(connection());
        q.exec(QStringLiteral("SELECT TimeStamp FROM \"Error Log\" ORDER BY rowid LIMIT 1 OFFSET %1").arg(row));
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    };
    // A midnight time is dropped and leaves a bare date, a two-digit year 06 becomes 2006, and
    // hyphens serve as well as slashes. The month comes first.
    const struct { const char* typed; const char* stored; } cases[] = {
        {"2/3/2006",          "2006-02-03"},
        {"2/3/2006 0:00",     "2006-02-03"},
        {"2/3/2006 2:05 PM",  "2006-02-03 14:05:00"},
        {"2/3/06",            "2006-02-03"},
        {"12-31-2026",        "2026-12-31"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_TRUE(m->setData(m->index(0, 1), typed, Qt::EditRole)) << c.typed;
        db::Recordset rs = ledger->openTable(QStringLiteral("Error Log"));
        // The table holds two rows, so the last one is the row that the grid leaves alone.
        rs.moveLast();
        rs.edit();
        rs.setValue(QStringLiteral("TimeStamp"), typed);
        rs.update();
        EXPECT_EQ(storedText(0), QString::fromLatin1(c.stored)) << c.typed << " in the grid";
        EXPECT_EQ(storedText(1), QString::fromLatin1(c.stored)) << c.typed << " by a recordset";
    }
}

TEST_F(BoundGridTest, AmountsBeyondTheCurrencyRangeAreRefused)
{
    BoundGrid grid;
    grid.bindTable(connection(), QStringLiteral("Error Log"), true);
    QAbstractItemModel* m = grid.model();
    // The largest amount: times 10000 it is 9223372036854775807, the top of a signed 64-bit
    // integer.
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("922337203685477.5807"), Qt::EditRole));
    // 922337203685478 times 10000 is 9223372036854780000, just past that limit, and its negative
    // is past the lower one. The third text is too large for 64 bits even before scaling.
    for (const char* typed : {"922337203685478", "-922337203685478", "99999999999999999999"})
        EXPECT_FALSE(m->setData(m->index(1, 2), QString::fromLatin1(typed), Qt::EditRole)) << typed;
    QSqlQuery q(connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Amount FROM \"Error Log\" ORDER BY rowid")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), std::numeric_limits<qint64>::max());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), -600000);   // the stored amount stays
}

TEST_F(BoundGridTest, QueryTakesParametersAndRefreshSeesNewRows)
{
    BoundGrid grid;
    QSignalSpy refreshed(&grid, &BoundGrid::refreshed);
    // The parameter is a Currency, compared with the stored whole numbers. Only 12345000 is above
    // zero, so the row with -600000 is left out.
    grid.bindQuery(connection(), QStringLiteral("SELECT \"Application Name\", Amount FROM \"Error Log\" WHERE Amount > ?"),
                   {QVariant::fromValue(Currency::fromUnits(0))});
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("1234.50"));    // declared type read from the query
    EXPECT_FALSE(grid.isEditable());
    grid.setEditable(true);
    EXPECT_FALSE(grid.isEditable());                          // a query stays read-only

    QSqlQuery q(connection());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Error Log\" VALUES ('Faultlens', '2005-02-01', 10000, 0, 1)")));
    // The new amount, 10000 or 1.00, passes the filter too, but the grid sees the row only once
    // the query is run again.
    grid.refresh();
    EXPECT_EQ(grid.rowCount(), 2);
    // One signal came from bindQuery's first fill and one from refresh(). Its argument is the
    // number of rows now shown.
    ASSERT_EQ(refreshed.size(), 2);
    EXPECT_EQ(refreshed.back()[0].toInt(), 2);

    EXPECT_THROW(grid.bindTable(connection(), QStringLiteral("No Such Table"), false), AppError);
}
