/*
 * Tests the import of balance files from the older version. listFiles() picks the files by name,
 * convert() reads the fixed-length records of one file, and summary() puts the results into words.
 * The tests build records byte by byte, write them to the fixture's folder and compare the
 * Balances and TransactionTemp tables with the counts in the FileResult. A record that cannot be
 * used is reported and passed over, while a failure to write undoes the whole file.
 */
#include "ledger/testsupport/ChartFixture.h"
#include "ledger/OldBalances.h"
#include "ledger/PostTransactions.h"
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

using namespace OldBalances;

namespace {

// One record of the older version: old account at bytes 5-8, sub-account at 9-11, 34 doubles
// from byte 16 (the first twelve the months), text in the unread places.
QByteArray oldRecord(const char* account, const char* sub, std::initializer_list<double> months)
{
    QByteArray r(RecordLength, 'x');
    std::memcpy(r.data() + 4, account, 4);
    // Copies three bytes whatever the length of the text, so "01" brings its closing zero byte
    // along and differs from "01 ". The text needs at least two characters.
    std::memcpy(r.data() + 8, sub, 3);
    int i = 0;
    for (double m : months) {
        quint64 bits;
        std::memcpy(&bits, &m, sizeof bits);
        // Offset 15 is byte 16 counted from 1, so the third month (i = 2) starts at offset 31.
        // Going through an integer of the same bits fixes the byte order on any machine.
        qToLittleEndian(bits, r.data() + 15 + 8 * i++);
    }
    // The remaining doubles become 0.0, whose bits are all zero. Left as filler, they would be
    // read as numbers.
    for (; i < 34; ++i) qToLittleEndian(quint64(0), r.data() + 15 + 8 * i);
    return r;
}

class OldBalancesTest : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // The old sub-number is stored with its trailing blank, and a record must match it
        // exactly.
        ledger().execute(QStringLiteral("UPDATE Accounts SET OldAccountNumber = '1000', OldSubNumber = '01 ' WHERE \"Key\" = ?"), {checking});
        ledger().execute(QStringLiteral("UPDATE Accounts SET OldAccountNumber = '5100', OldSubNumber = '000' WHERE \"Key\" = ?"), {plumbing});
        ledger().execute(QStringLiteral("UPDATE Accounts SET OldAccountNumber = '1010', OldSubNumber = '000' WHERE \"Key\" = ?"), {savings});
        // The amounts are markers: 70000 in a current-year column must survive an import, and
        // 90000 in a prior-year month must be replaced, even by 0. Savings gets no row on purpose.
        for (qint64 account : {checking, plumbing})
            ledger().execute(QStringLiteral("INSERT INTO Balances (CompanyNumber, DepartmentNumber, AccountNumber, C_Month01, P_Month05) "
                                            "VALUES (1, 1, ?, 70000, 90000)"), {account});
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // C_Month01, then P_Month01..12, of the account's row of company 1, department 1, in cents.
    QList<qint64> row(qint64 account)
    {
        // Gives an empty list when the account has no row. Otherwise the index equals the
        // prior-year month, with the current-year column at 0.
        db::Query q(ledger(), QStringLiteral("SELECT * FROM Balances WHERE CompanyNumber = 1 AND DepartmentNumber = 1 AND AccountNumber = ?"),
                    {account});
        QList<qint64> out;
        if (!q.next()) return out;
        out << q.currency(QStringLiteral("C_Month01")).raw();
        for (int m = 1; m <= 12; ++m) out << q.currency(TavrelGlobal::balanceColumn(true, m)).raw();
        return out;
    }
    // Turns on both choices and sets what opening rows need; the description keeps its default.
    Choices both()
    {
        Choices c;
        c.priorYear = true;
        c.openingRows = true;
        c.date = QDate(2026, 1, 1);
        c.journal = QStringLiteral("Opening");
        return c;
    }
};

TEST_F(OldBalancesTest, ListsOnlyBalanceFileNames)
{
    // A name is the letter A, two digits for the company and three for the department, in either
    // case. Company 0, department 0, another letter, a digit too few or too many and another
    // extension are left out. The files are empty, as the name alone decides, and the list is
    // sorted by company and department.
    for (const char* name : {"A01001.txt", "a12345.TXT", "A12100.txt", "A00001.txt", "A01000.txt", "B01001.txt",
                             "A0101.txt", "A010011.txt", "A01001.dat"})
        writeFile(QString::fromLatin1(name), QByteArray());
    QStringList items;
    for (const BalanceFile& f : listFiles(folder.path())) items << f.item();
    EXPECT_EQ(items, (QStringList{"Company:  1  Department:   1", "Company: 12  Department: 100", "Company: 12  Department: 345"}));
}

TEST_F(OldBalancesTest, MonthsGoToPriorYearAndTheSumIsStaged)
{
    writeFile(QStringLiteral("A01001.txt"),
              oldRecord("1000", "01 ", {100.00, 50.00}) +
              oldRecord("5100", "000", {12.34565, -0.1, 0.2, 1e9}) +
              oldRecord("5100", "000", {25.0, -25.0}) +             // sums to 0: nothing staged
              oldRecord("1000", "01", {1}) +                        // "01" is not "01 " as stored
              oldRecord("1010", "000", {1}));                       // no balance row for savings

    // Neither box: only read.
    Choices none;
    FileResult r = convert(ledger(), folder.path(), {1, 1}, none);
    EXPECT_EQ(row(checking), (QList<qint64>{70000, 0, 0, 0, 0, 90000, 0, 0, 0, 0, 0, 0, 0}));

    r = convert(ledger(), folder.path(), {1, 1}, both());
    // Raw amounts count ten-thousandths, so 100.00 reads 1000000. The marker in month 5 has become
    // 0: all twelve months are set, not just those with an amount.
    EXPECT_EQ(row(checking), (QList<qint64>{70000, 1000000, 500000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The last record of the account wins; current-year columns are never touched.
    EXPECT_EQ(row(plumbing), (QList<qint64>{70000, 250000, -250000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Counts records, not distinct rows: records 2 and 3 both set the row of plumbing. Record 2
    // still stages its own sum, though record 3 has replaced its months.
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(r.staged, 2);
    EXPECT_EQ(r.noAccount, QList<int>{4});
    EXPECT_EQ(r.noBalanceRow, QList<int>{5});

    db::Query staged(ledger(), QStringLiteral("SELECT * FROM TransactionTemp ORDER BY IndexNumber"));
    QStringList rows;
    while (staged.next())
        rows << QStringLiteral("%1/%2/%3 %4 %5|%6|%7|%8")
                    .arg(staged.integer(QStringLiteral("CompanyNumber")))
                    .arg(staged.integer(QStringLiteral("DepartmentNumber")))
                    .arg(staged.integer(QStringLiteral("AccountNumber")))
                    .arg(staged.date(QStringLiteral("Date")).toString(Qt::ISODate), staged.text(QStringLiteral("Journal")),
                         staged.text(QStringLiteral("Source")), staged.text(QStringLiteral("Description")),
                         staged.currency(QStringLiteral("Amount")).toString());
    // 12.34565 is kept at Jet's four decimals (half to even), and the staged sum is the sum of what was stored.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1/1/%1 2026-01-01 Opening|Prior Year|Openning Balance|150").arg(checking),
                                 QStringLiteral("1/1/%1 2026-01-01 Opening|Prior Year|Openning Balance|1000000012.4456").arg(plumbing)}));
    EXPECT_EQ(summary({r}), QStringLiteral("A01001.txt: 5 records, 3 balance rows set, 2 opening rows staged.  "
                                           "No account has the old number of record(s) 4.  "
                                           "No balance row of company 1, department 1 for record(s) 5."));
}

TEST_F(OldBalancesTest, UnreadableRecordsAreCountedAndNamed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Holds one good record, one with a month that is no number, one with an amount too large to
    // store and a piece of 100 bytes. The name is in the other case than the one convert()
    // reports, and is found all the same.
    writeFile(QStringLiteral("a01001.TXT"), oldRecord("1000", "01 ", {1, 2}) + oldRecord("5100", "000", {3, nan}) +
                                                oldRecord("5100", "000", {1e300}) + QByteArray(100, 'x'));
    const FileResult r = convert(ledger(), folder.path(), {1, 1}, both());
    EXPECT_EQ(r.records, 4);
    EXPECT_EQ(r.written, 1);
    // Month 1 of record 2 was readable, but a record with one bad month is passed over whole.
    EXPECT_EQ(row(plumbing)[1], 0);
    // No file exists for company 2, department 7. That shows as a sentence in the summary and does
    // not disturb the result of the other file.
    EXPECT_EQ(summary({r, convert(ledger(), folder.path(), {2, 7}, both())}),
              QStringLiteral("A01001.txt: 4 records, 1 balance row set, 1 opening row staged.  "
                             "3 records could not be read: record 2 (month 2 holds no amount), record 3 (month 1 holds no amount), "
                             "record 4 (only 100 of its 289 bytes are in the file).  "
                             "A02007.txt could not be opened."));
}

TEST_F(OldBalancesTest, AFailureUndoesTheWholeFile)
{
    writeFile(QStringLiteral("A01001.txt"), oldRecord("1000", "01 ", {1, 2}) + oldRecord("5100", "000", {3}));
    Choices c = both();
    // The records are readable; what fails is the staging of the opening row.
    c.description = QString(61, QLatin1Char('d'));     // wider than the staging row's description
    const FileResult r = convert(ledger(), folder.path(), {1, 1}, c);
    EXPECT_FALSE(r.failure.isEmpty());
    // The markers are back as set up, so the months were undone together with the staging rows.
    EXPECT_EQ(row(checking), (QList<qint64>{70000, 0, 0, 0, 0, 90000, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM TransactionTemp")).toInt(), 0);
    EXPECT_TRUE(summary({r}).startsWith(QStringLiteral("A01001.txt: nothing was imported (")));
}

}  // namespace
