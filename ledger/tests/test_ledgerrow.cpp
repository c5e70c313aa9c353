// The one ledger row type: its column table against the shipped schema, and what the writer
// stores for set and empty fields in both tables.
#include "ledger/tests/test_posting_fixture.h"
#include "ledger/LedgerRow.h"

using namespace TavrelGlobal;

namespace {

// Null is tested first, so a NULL column gives "null" while a stored empty text gives an empty
// string; the blank-text case below depends on that difference. Currency is unwrapped by hand
// because QVariant::toString returns an empty string for a type it has no conversion for.
QString shown(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("null");
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

class LedgerRowTest : public PostingTest {
protected:
    // Every column of the table's only row, "null" for an empty one.
    QString stored(const char* table)
    {
        QStringList out;
        db::Query q(ledger(), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        EXPECT_TRUE(q.next()) << table;
        // The counter is left out because its value depends on what was inserted before, so it
        // can't be part of a fixed expected text.
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.fieldName(i) != u"IndexNumber")
                out << q.fieldName(i) + QLatin1Char('=') + shown(q.value(i));
        // A second row fails the test, so a caller has to empty the table before it writes the row
        // it wants to compare.
        EXPECT_FALSE(q.next()) << table;
        return out.join(QLatin1Char('|'));
    }
};

// Posting copies by position: both tables must hold the row type's columns, in its order, with
// the counter sixth and RecFlag after the shared ones.
TEST_F(LedgerRowTest, ColumnTableIsTheSchemaOfBothTables)
{
    // LedgerColumnNames holds neither the counter nor RecFlag, so both are added to the
    // expectation here: index 5 puts IndexNumber in sixth place.
    QStringList shared;
    for (const char* name : LedgerColumnNames) shared << QLatin1String(name);
    shared.insert(5, QStringLiteral("IndexNumber"));
    for (const char* table : {"TransactionTemp", "Transactions"}) {
        // No next() is needed, since the field names come from the statement and not from a row.
        db::Query q(ledger(), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        QStringList columns;
        for (int i = 0; i < q.fieldCount(); ++i) columns << q.fieldName(i);
        QStringList expected = shared;
        if (QLatin1String(table) == u"Transactions") expected << QStringLiteral("RecFlag");
        EXPECT_EQ(columns, expected) << table;
    }
}

TEST_F(LedgerRowTest, WritesEverySetFieldAndLeavesEmptyOnesEmpty)
{
    LedgerRow full;
    full.company = 1;
    full.department = 2;
    full.account = 3;
    full.fiscalYear = 2027;
    full.date = QDate(2026, 12, 31);
    // The tab and the trailing blank are dropped and the rest is set right in 20 characters: 16
    // blanks and "Cash".
    full.journal = stagedJournal(QStringLiteral("\tCash "));
    full.source = QStringLiteral("Close Year");
    full.description = QString(60, QLatin1Char('d'));
    full.vendor = 7;
    full.check = 1234;
    full.amount = money("-12.3456");
    full.majorCategory = 1;
    full.minorCategory = 4;
    const QStringList fullText = {
        "CompanyNumber=1", "DepartmentNumber=2", "AccountNumber=3", "FiscalYear=2027", "Date=2026-12-31",
        "Journal=" + QString(16, QLatin1Char(' ')) + "Cash", "Source=Close Year", "Description=" + QString(60, QLatin1Char('d')),
        "VendorNumber=7", "CheckNumber=1234", "Amount=-12.3456", "MajorCategory=1", "MinorCategory=4"};
    LedgerRow empty;                       // a check number of 0 and an amount of 0 are never empty
    // Texts that are set but blank must stay apart from unset ones: " " and "" are stored as they
    // are, not as NULL. The journal also shows that the writer does no padding; that is done by
    // stagedJournal before the row is written.
    LedgerRow blankTexts;
    blankTexts.journal = QStringLiteral(" ");
    blankTexts.source = QStringLiteral("");
    blankTexts.check.reset();
    const QStringList emptyText = {"CompanyNumber=null", "DepartmentNumber=null", "AccountNumber=null", "FiscalYear=null",
                                   "Date=null", "Journal=null", "Source=null", "Description=null", "VendorNumber=null",
                                   "CheckNumber=0", "Amount=0", "MajorCategory=null", "MinorCategory=null"};
    QStringList blankText = emptyText;
    // The positions follow the list above: 5 is Journal, 6 is Source and 9 is CheckNumber.
    blankText[5] = QStringLiteral("Journal= ");
    blankText[6] = QStringLiteral("Source=");
    blankText[9] = QStringLiteral("CheckNumber=null");

    const struct { const char* name; const LedgerRow& row; QStringList text; } cases[] = {
        {"every field", full, fullText}, {"nothing set", empty, emptyText}, {"blank texts", blankTexts, blankText}};
    for (const auto& c : cases) {
        // Both tables are emptied for each case because stored() accepts exactly one row.
        ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
        ledger().execute(QStringLiteral("DELETE FROM Transactions"));
        stageRow(ledger(), c.row);
        appendTransaction(ledger(), c.row);
        EXPECT_EQ(stored("TransactionTemp"), c.text.join(QLatin1Char('|'))) << c.name;
        EXPECT_EQ(stored("Transactions"), c.text.join(QLatin1Char('|')) + QStringLiteral("|RecFlag=null")) << c.name;
        // Read back, the row is the one written.
        db::Query q(ledger(), QStringLiteral("SELECT * FROM Transactions"));
        // A fatal check, since readLedgerRow reads from the row the query stands on.
        ASSERT_TRUE(q.next());
        const LedgerRow back = readLedgerRow(q);
        EXPECT_EQ(back.company, c.row.company) << c.name;
        EXPECT_EQ(back.fiscalYear, c.row.fiscalYear) << c.name;
        EXPECT_EQ(back.date, c.row.date) << c.name;
        EXPECT_EQ(back.journal, c.row.journal) << c.name;
        // Null-ness is compared here because QString treats a null and an empty string as equal,
        // so comparing the texts would not notice a lost difference.
        EXPECT_EQ(back.source.isNull(), c.row.source.isNull()) << c.name;
        EXPECT_EQ(back.amount, c.row.amount) << c.name;
        EXPECT_EQ(back.majorCategory, c.row.majorCategory) << c.name;
        // This asks whether the optional is empty; a stored false would fail it too.
        EXPECT_FALSE(back.recFlag) << c.name;
    }
}

TEST_F(LedgerRowTest, RecFlagIsWrittenOnlyWhenSet)
{
    LedgerRow row;
    row.account = 3;
    row.recFlag = true;
    // One writer takes all three rows, so a flag left over from the row before would show up in
    // the next one. True is stored as -1, false as 0 and an unset flag as NULL.
    LedgerRowWriter writer(ledger());
    writer.appendTransaction(row);
    row.recFlag = false;
    writer.appendTransaction(row);
    row.recFlag.reset();
    writer.appendTransaction(row);
    QStringList flags;
    for (db::Query q(ledger(), QStringLiteral("SELECT RecFlag FROM Transactions ORDER BY IndexNumber")); q.next();)
        flags << (q.value(0).isNull() ? QStringLiteral("null") : QString::number(q.integer(0)));
    EXPECT_EQ(flags, (QStringList{"-1", "0", "null"}));
    db::Query q(ledger(), QStringLiteral("SELECT * FROM Transactions ORDER BY IndexNumber"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(readLedgerRow(q).recFlag, std::optional<bool>(true));
}

// A ledger the upgrade has not reached yet has no RecFlag: rows without one still go in.
class LedgerRowBeforeUpgrade : public LedgerTest {};

// An insert that names a column the table lacks is refused, so the count of 1 shows that an unset
// recFlag keeps the column out of the statement.
TEST_F(LedgerRowBeforeUpgrade, RowsWithoutRecFlagNeedNoRecFlagColumn)
{
    LedgerRow row;
    row.account = 3;
    appendTransaction(ledger(), row);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions")).toLongLong(), 1);
}

}  // namespace
