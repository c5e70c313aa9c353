/*
 * Binds a grid to a small real database and checks both directions: how stored values appear in
 * the grid, and what reaches the tables when cells are edited or rows are added and deleted. SetUp
 * builds a fresh database for each test; the test then binds a table or a query, drives the grid
 * through its own methods or its Qt model, and reads the tables back with a separate query, so a
 * grid that only looks right still fails. Grid rows and columns count from 0. Amounts are stored
 * as whole ten-thousandths, so 1234.50 is 12345000.
 */
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/BoundGrid.h"
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

namespace {
// A small database of the test's own, in the stored forms of the ledger: a file, or with
// TAVREL_TEST_SERVER set a database on the server, so the grid shows both engines alike.
class BoundGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made before the connection, because target() supplies the name under which the database
        // is created.
        m_where = std::make_unique<testsupport::TestDatabase>(m_folder, QStringLiteral("tavrel.mdb"));
        // Tests rely on these rows and their order: the first log row is 1234.50 with a time of
        // day, ticked (-1) and code 6; the second is -60.00 with a date alone, unticked and code
        // 0.
        m_db = db::Database::create(m_where->target(), QStringLiteral(
            "CREATE TABLE JournalNames (JournalName TEXT(20) COLLATE NOCASE NOT NULL UNIQUE, "
            "Id INTEGER PRIMARY KEY AUTOINCREMENT);"
            "INSERT INTO JournalNames (JournalName) VALUES ('Cash'), ('Payroll'), ('General');"
            "CREATE TABLE \"Error Log\" (\"Application Name\" TEXT(50), \"TimeStamp\" DATETIME, "
            "\"Amount\" CURRENCY, \"Posted\" YESNO, \"Result\" SHORT, \"Key\" INTEGER PRIMARY KEY AUTOINCREMENT);"
            "INSERT INTO \"Error Log\" (\"Application Name\", \"TimeStamp\", \"Amount\", \"Posted\", \"Result\") "
            "VALUES ('Tavrel', '2005-01-15 14:05:00', 12345000, -1, 6), ('Tavrel', '2005-01-16', -600000, 0, 0)"));
    }

    db::Database& database() const { return *m_db; }
    QString target() const { return m_where->target(); }
    QStringList journals() const
    {
        // The names come back joined by commas and are split again, so a test must not use a name
        // with a comma in it. SkipEmptyParts turns an empty table into an empty list instead of a
        // list with one empty name.
        return testsupport::joinedColumn(*m_db, QStringLiteral("SELECT JournalName FROM JournalNames ORDER BY Id"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // One stored value of the error log's rows, in the order they were added.
    QVariant logValue(const QString& field, int row) const
    {
        // A column name cannot be bound as a parameter, so it goes into the statement text, quoted
        // because it may be a reserved word or contain a space.
        db::Query q(*m_db, QStringLiteral("SELECT \"%1\" FROM \"Error Log\" ORDER BY \"Key\"").arg(field));
        // next() is called row + 1 times, since the first call reaches row 0. Asking past the last
        // row gives a marker text that is easy to recognise in a failed comparison.
        for (int i = 0; i <= row; ++i)
            if (!q.next()) return QStringLiteral("<no row>");
        // Returned in stored form, so tests compare with plain numbers and texts such as 10002500
        // or 2006-02-03.
        return db::toStored(q.value(0));
    }

private:
    // Members are destroyed from last to first: this object's hold on the connection goes first,
    // then the test database, then the folder. Reordering them could remove the folder while the
    // database in it is still open.
    testsupport::TempFolder m_folder;
    std::unique_ptr<testsupport::TestDatabase> m_where;
    std::shared_ptr<db::Database> m_db;
};
}

// The grid is sorted by TimeStamp descending, so grid row 0 is the second row inserted and grid
// row 1 the first.
TEST_F(BoundGridTest, ShowsStoredValuesAsTheWindowsDo)
{
    BoundGrid grid;
    grid.bindTable(database(), QStringLiteral("Error Log"), false, QStringLiteral("TimeStamp"), Qt::DescendingOrder);
    // Column 4 is Result. The names replace its codes in the shown text: the stored 6 reads YES,
    // while 0 is not in the list and stays a number.
    grid.setValueNames(4, {{1, "OK"}, {6, "YES"}, {7, "NO"}});
    ASSERT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(grid.columnCount(), 6);
    // Fields are looked up without regard to case.
    EXPECT_EQ(grid.fieldIndex(QStringLiteral("timestamp")), 1);

    // Newest first.
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("01/16/2005"));
    // The time is shown only when the stored value has one; the row above was stored as a bare
    // date.
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("01/15/2005 14:05:00"));
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("-60.00"));
    EXPECT_EQ(grid.text(1, 4), QStringLiteral("YES"));
    EXPECT_EQ(grid.text(0, 4), QStringLiteral("0"));          // a code without a name
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 3), Qt::CheckStateRole), QVariant(Qt::Checked));

    // value() gives typed values where text() gives what is displayed: a Currency, a QDateTime, a
    // plain QDate when no time is stored, and a bool for the stored -1.
    EXPECT_EQ(grid.value(1, 2), QVariant::fromValue(Currency::fromRaw(12345000)));
    EXPECT_EQ(grid.value(1, QStringLiteral("TimeStamp")), QVariant(QDateTime(QDate(2005, 1, 15), QTime(14, 5))));
    EXPECT_EQ(grid.value(0, 1), QVariant(QDate(2005, 1, 16)));
    EXPECT_EQ(grid.value(1, 3), QVariant(true));
}

// Tries the grid's own methods as well as its model, because a cell editor writes through the
// model. The table is read at the end to show that nothing got through.
TEST_F(BoundGridTest, ReadOnlyRefusesEveryEdit)
{
    BoundGrid grid;
    grid.bindTable(database(), QStringLiteral("JournalNames"), false);
    EXPECT_FALSE(grid.setValue(0, 0, QStringLiteral("Changed")));
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), QStringLiteral("Changed"), Qt::EditRole));
    EXPECT_EQ(grid.appendRow(), -1);
    EXPECT_FALSE(grid.deleteRow(0));
    EXPECT_EQ(journals(), (QStringList{"Cash", "Payroll", "General"}));
}

// There is no save step: the table is read directly after each change and must already contain it.
TEST_F(BoundGridTest, EditsAreWrittenAtOnce)
{
    BoundGrid grid;
    grid.bindTable(database(), QStringLiteral("JournalNames"), true);
    QSignalSpy failed(&grid, &BoundGrid::writeFailed);

    EXPECT_TRUE(grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("Payables"), Qt::EditRole));
    EXPECT_EQ(journals(), (QStringList{"Cash", "Payables", "General"}));

    // The new row's index comes back, here 3 after rows 0 to 2. JournalName may not be null, so
    // the table is checked only once the name has been set.
    const int row = grid.appendRow();
    ASSERT_EQ(row, 3);
    EXPECT_TRUE(grid.setValue(row, 0, QStringLiteral("Receivables")));
    EXPECT_EQ(journals(), (QStringList{"Cash", "Payables", "General", "Receivables"}));

    // Removes Cash, after which the later rows move up and row 0 is Payables.
    EXPECT_TRUE(grid.deleteRow(0));
    EXPECT_EQ(journals(), (QStringList{"Payables", "General", "Receivables"}));
    EXPECT_TRUE(failed.isEmpty());

    // A duplicate name is refused by the table; the grid shows what is stored.
    EXPECT_FALSE(grid.setValue(0, 0, QStringLiteral("general")));
    // The column is unique without regard to case, so "general" collides with General. The one
    // refused write gives one signal.
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("Payables"));
    EXPECT_EQ(journals(), (QStringList{"Payables", "General", "Receivables"}));
}

TEST_F(BoundGridTest, EditedAmountsAndDatesGoBackInStoredForm)
{
    BoundGrid grid;
    grid.bindTable(database(), QStringLiteral("Error Log"), true);
    QAbstractItemModel* m = grid.model();
    // The thousands comma is accepted: 1,000.25 is stored as 10002500.
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("1,000.25"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("2/3/2006"), Qt::EditRole));
    // There is no month 13, so the edit is refused and the date set just before must survive, as
    // the stored text below confirms.
    EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("13/45/2006"), Qt::EditRole));
    // This row starts ticked, so finding 0 afterwards proves that the tick was written.
    EXPECT_TRUE(m->setData(m->index(0, 3), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(logValue(QStringLiteral("Amount"), 0).toLongLong(), 10002500);
    EXPECT_EQ(logValue(QStringLiteral("TimeStamp"), 0).toString(), QStringLiteral("2006-02-03"));
    EXPECT_EQ(logValue(QStringLiteral("Posted"), 0).toInt(), 0);
}

// A date typed into the grid is stored exactly as a recordset stores the same text.
TEST_F(BoundGridTest, TypedDatesAreStoredAsARecordsetStoresThem)
{
    BoundGrid grid;
    grid.bindTable(database(), QStringLiteral("Error Log"), true);
    QAbstractItemModel* m = grid.model();
    // The recordset works through its own opening of the same database. The grid writes the first
    // log row and the recordset the second, so the two results can be read side by side.
    auto ledger = db::Database::open(target());
    const auto storedText = [&](int row) { return logValue(QStringLiteral("TimeStamp"), row).toString(); };
    // Midnight typed as 0:00 is dropped, leaving a bare date; a two-digit year and dashes are
    // accepted as well.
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
        // Ordered by Key so that moveLast() lands on the second inserted row, the one
        // storedText(1) reads.
        db::Recordset rs = ledger->openTable(QStringLiteral("Error Log"), QString(), {}, QStringLiteral("\"Key\""));
        rs.moveLast();
        rs.edit();
        rs.setValue(QStringLiteral("TimeStamp"), typed);
        rs.update();
        EXPECT_EQ(storedText(0), QString::fromLatin1(c.stored)) << c.typed << " in the grid";
        EXPECT_EQ(storedText(1), QString::fromLatin1(c.stored)) << c.typed << " by a recordset";
    }
}

// The first amount times 10000 is exactly the largest qint64, 9223372036854775807. The next whole
// amount, 922337203685478, would need 9223372036854780000 and no longer fits. Refusals are tried
// on the other row, so its original -600000 shows that nothing was written there.
TEST_F(BoundGridTest, AmountsBeyondTheCurrencyRangeAreRefused)
{
    BoundGrid grid;
    grid.bindTable(database(), QStringLiteral("Error Log"), true);
    QAbstractItemModel* m = grid.model();
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("922337203685477.5807"), Qt::EditRole));
    for (const char* typed : {"922337203685478", "-922337203685478", "99999999999999999999"})
        EXPECT_FALSE(m->setData(m->index(1, 2), QString::fromLatin1(typed), Qt::EditRole)) << typed;
    EXPECT_EQ(logValue(QStringLiteral("Amount"), 0).toLongLong(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(logValue(QStringLiteral("Amount"), 1).toLongLong(), -600000);   // the stored amount stays
}

TEST_F(BoundGridTest, QueryTakesParametersAndRefreshSeesNewRows)
{
    BoundGrid grid;
    // Connected before binding, because the bind itself reports a refresh; with the explicit one
    // below that makes two.
    QSignalSpy refreshed(&grid, &BoundGrid::refreshed);
    // The zero is passed as a Currency, so it is compared in the same form as the stored amounts:
    // 12345000 passes and -600000 does not.
    grid.bindQuery(database(), QStringLiteral("SELECT \"Application Name\", Amount FROM \"Error Log\" WHERE Amount > ?"),
                   {QVariant::fromValue(Currency::fromUnits(0))});
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("1234.50"));    // declared type read from the query
    EXPECT_FALSE(grid.isEditable());
    grid.setEditable(true);
    EXPECT_FALSE(grid.isEditable());                          // a query stays read-only

    // Added without the grid's knowledge. 10000 is 1.00, which meets the condition, so the next
    // refresh must show two rows.
    database().execute(QStringLiteral("INSERT INTO \"Error Log\" (\"Application Name\", \"TimeStamp\", \"Amount\", \"Posted\", \"Result\") "
                                      "VALUES ('Faultlens', '2005-02-01', 10000, 0, 1)"));
    grid.refresh();
    EXPECT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(refreshed.size(), 2);
    // The signal carries the new row count.
    EXPECT_EQ(refreshed.back()[0].toInt(), 2);

    EXPECT_THROW(grid.bindTable(database(), QStringLiteral("No Such Table"), false), AppError);
}
