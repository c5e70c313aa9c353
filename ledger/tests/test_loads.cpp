// The loads from payables (ApTrans) and from the receivables file into the staging rows: both
// posting methods, the refusals, a failing group, and the records of the receivables file.
#include "test_posting_fixture.h"
#include "core/clsReport.h"
#include "ledger/LedgerLoads.h"
#include "platform/TextFiles.h"
#include <QDir>
#include <QFile>
#include <functional>

using namespace TavrelGlobal;

namespace {

// Sets up what both loads need: three companies, a cash account with key 1 and number 1010, and a
// repairs account with key 2 and number 6100.
class Loads : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // gReportStop is global, so it is cleared before the test and again in TearDown; a value
        // left by one test would otherwise reach the next.
        gReportStop = false;
        addCompany(1, 12, 2026);
        addCompany(2, 12, 2026);
        addCompany(3, 12, 2026);
        addAccount(1, QStringLiteral("Cash in Bank"), QStringLiteral("1010"));
        addAccount(2, QStringLiteral("Repairs"), QStringLiteral("6100"));
        // With the sub-number 001, account 2 is the one the receivables records name as "6100001":
        // the number 6100 followed by 001.
        ledger().execute(QStringLiteral("UPDATE Accounts SET OldSubNumber = '001' WHERE Key = 2"));
    }
    void TearDown() override
    {
        gReportStop = false;
        PostingTest::TearDown();
    }
    // Adds one payables line. Batch number and description are the same for all lines; the amount
    // is wrapped by hand because Currency is no built-in QVariant type.
    void apLine(qint32 company, qint32 department, qint32 account, const QDate& date, const char* amount,
                const QString& journal = QStringLiteral("Payables"), qint32 check = 100)
    {
        ledger().execute(QStringLiteral("INSERT INTO ApTrans (BatchNumber, Company, Department, Account, Date, Amount, "
                                        "Description, Journal, CheckNumber) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {company, department, account, date, QVariant::fromValue(money(amount)),
                          QStringLiteral("Acme Plumbing"), journal, check});
    }
    // Switches the payables load to batch posting. A null QVariant as cash account writes NULL,
    // which the refusal test uses.
    void batchMode(const QVariant& cashAccount, const QString& description)
    {
        ledger().execute(QStringLiteral("UPDATE Control SET GLMethod = 1, GLCashAccount = ?, GLBatchDesc = ?"),
                         {cashAccount, description});
    }
    struct Row { qint64 company, department, account; QDate date; QString journal, source, description; Currency amount; qint64 check; };
    // Rows come back in the order they were written, so the tests can check the order of the load
    // by index.
    std::vector<Row> staged()
    {
        std::vector<Row> rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM TransactionTemp ORDER BY IndexNumber")); q.next();)
            rows.push_back({q.integer("CompanyNumber"), q.integer("DepartmentNumber"), q.integer("AccountNumber"),
                            q.date("Date"), q.text("Journal"), q.text("Source"), q.text("Description"),
                            q.currency("Amount"), q.integer("CheckNumber")});
        return rows;
    }
    qint64 apCount() { return count(QStringLiteral("SELECT COUNT(*) FROM ApTrans")); }
};

TEST_F(Loads, PayablesByLineMovesEveryLineWithItsJournalPadded)
{
    // Entered out of order on purpose: the amounts go in as 100, -100, 40.25, 7 and are staged as
    // 7, -100, 100, 40.25. The date decides first within company 1, department 1, then the
    // account.
    apLine(1, 1, 2, QDate(2026, 3, 2), "100", QStringLiteral("Payables\t "));
    apLine(1, 1, 1, QDate(2026, 3, 2), "-100");
    apLine(2, 5, 2, QDate(2026, 3, 1), "40.25", QStringLiteral("*"));
    apLine(1, 1, 2, QDate(2026, 3, 1), "7");
    // Has to exist before the load runs, since the load opens the edit list itself and this object
    // records the preview.
    RecordingReportWindows windows;
    PostAccountsPayable();

    const auto rows = staged();
    // A fatal check, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 4u);
    // The load is a move: a staged line is no longer in ApTrans.
    EXPECT_EQ(apCount(), 0);
    // By company, department, date, account.
    EXPECT_EQ(rows[0].amount, money("7"));
    EXPECT_EQ(rows[1].account, 1);
    EXPECT_EQ(rows[3].company, 2);
    for (const Row& r : rows) {
        EXPECT_EQ(r.source, QStringLiteral("Accounts Payable"));
        EXPECT_EQ(r.description, QStringLiteral("Acme Plumbing"));
        EXPECT_EQ(r.check, 100);
        // Even the one-character journal "*" is filled up to 20 characters, set to the right.
        EXPECT_EQ(r.journal.size(), 20);
    }
    EXPECT_EQ(rows[2].journal, QStringLiteral("            Payables"));   // control characters dropped, trimmed
    EXPECT_EQ(rows[3].journal, QString(19, QLatin1Char(' ')) + QLatin1Char('*'));
    // The edit list follows.
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(windows.previews[0]->caption, QStringLiteral("TransEditList"));
}

TEST_F(Loads, PayablesInBatchSumTheCashLinesPerGroup)
{
    // Runs once without a batch description, where the cash row falls back to "Payments", and once
    // with one.
    for (const QString& desc : {QString(), QStringLiteral("Checks written")}) {
        ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
        // Account 1 becomes the cash account. Lines on it are summed into one row per company and
        // department; lines on other accounts are staged one by one.
        batchMode(1, desc);
        apLine(1, 1, 2, QDate(2026, 3, 5), "100");
        // This line is entered before "Cash K" but has the later date, so it is the last cash line
        // of its group and gives the summed row its journal.
        apLine(1, 1, 1, QDate(2026, 3, 5), "-100", QStringLiteral("Cash J"));
        apLine(1, 1, 2, QDate(2026, 3, 3), "50");
        apLine(1, 1, 1, QDate(2026, 3, 3), "-50", QStringLiteral("Cash K"));
        apLine(2, 1, 1, QDate(2026, 3, 4), "-20");   // sums to 0: no cash row
        apLine(2, 1, 1, QDate(2026, 3, 6), "20");
        RecordingReportWindows windows;
        PostAccountsPayable();

        const auto rows = staged();
        ASSERT_EQ(rows.size(), 3u) << desc.toStdString();
        // The two expense lines come first and the group's cash row after them, with -100 and -50
        // summed to -150.
        EXPECT_EQ(rows[0].account, 2);
        EXPECT_EQ(rows[1].account, 2);
        const Row& cash = rows[2];
        EXPECT_EQ(cash.account, 1);
        EXPECT_EQ(cash.amount, money("-150"));
        EXPECT_EQ(cash.date, QDate(2026, 3, 3));                  // the group's earliest
        EXPECT_EQ(cash.journal, QStringLiteral("Cash J"));        // the last cash line's, as stored
        EXPECT_EQ(cash.description, desc.isEmpty() ? QStringLiteral("Payments") : desc);
        // The lines carry check number 100, but the summed row gets 0.
        EXPECT_EQ(cash.check, 0);
        // The lines of company 2 leave ApTrans as well, although their sum of 0 staged nothing.
        EXPECT_EQ(apCount(), 0);
    }
}

TEST_F(Loads, PayablesRefusalsChangeNothing)
{
    // Batch posting without a cash account is refused before any line is touched.
    batchMode(QVariant(), QString());
    apLine(1, 1, 2, QDate(2026, 3, 5), "100");
    PostAccountsPayable();
    EXPECT_EQ(shownTexts(), QStringList{"Cannot load Accounts Payable with BATCH option without a valid Cash Account."});
    EXPECT_EQ(apCount(), 1);
    EXPECT_TRUE(staged().empty());

    // The cash account is still NULL here, yet the message is now about missing transactions:
    // posting by line does not ask for a cash account.
    ledger().execute(QStringLiteral("UPDATE Control SET GLMethod = 0"));
    ledger().execute(QStringLiteral("DELETE FROM ApTrans"));
    messages.shown.clear();
    PostAccountsPayable();
    EXPECT_EQ(shownTexts(), QStringList{"No Transactions to Post."});
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Post Accounts Payable"));
}

// Each case spoils the group of company 2. Company 1 comes before it and must be loaded whole;
// company 3 has nothing wrong but must stay, since the load stops at the first failure.
TEST_F(Loads, AFailingGroupStaysWithTheOnesAfterIt)
{
    // sqliteOnly: the server's typed columns refuse such a value, so no such row can be on file there.
    const struct { const char* name; bool sqliteOnly; std::function<void()> fault; std::function<void()> undo; } cases[] = {
        // found before the group writes: an amount that cannot be read
        {"bad amount", true,
         [&] { ledger().execute(QStringLiteral("UPDATE ApTrans SET Amount = 'abc' WHERE Company = 2 AND Account = 1")); }, {}},
        // a stored date that reads as no date: staged, it would be lost
        {"bad date", true,
         [&] { ledger().execute(QStringLiteral("UPDATE ApTrans SET Date = '2026-02-30' WHERE Company = 2 AND Account = 2")); }, {}},
        // refused by the database halfway through the group's writes
        {"write refused", false,
         [&] {
             // The trigger refuses the cash row of company 2, which is written after the group's
             // expense row. That the expense row isn't staged either shows that a group is written
             // whole or not at all.
             testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON TransactionTemp"),
                                       QStringLiteral("NEW.CompanyNumber = 2 AND NEW.AccountNumber = 1"), QStringLiteral("refused"));
         },
         [&] { testsupport::allowWrites(ledger(), QStringLiteral("refuse")); }},
    };
    batchMode(1, QString());
    for (const auto& c : cases) {
        // A SQLite column accepts a text such as 'abc' as an amount, which is what these two cases
        // need.
        if (c.sqliteOnly && ledger().isServer()) continue;
        ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
        ledger().execute(QStringLiteral("DELETE FROM ApTrans"));
        for (qint32 company : {1, 2, 3}) {
            apLine(company, 1, 2, QDate(2026, 3, 1), "10");
            apLine(company, 1, 1, QDate(2026, 3, 1), "-10");
        }
        // The fault comes after the lines are in, because two of the cases change rows that must
        // already exist.
        c.fault();
        messages.shown.clear();
        RecordingReportWindows windows;
        PostAccountsPayable();

        const auto rows = staged();
        ASSERT_EQ(rows.size(), 2u) << c.name;           // the first group whole, its cash row included
        EXPECT_EQ(rows[1].amount, money("-10")) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ApTrans WHERE Company = 1")), 0) << c.name;
        // Two lines each for companies 2 and 3 make the 4 that remain.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ApTrans WHERE Company IN (2, 3)")), 4) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("Load From Accounts Payable"));
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("company 2, department 1")))
            << messages.shown[0].text.toStdString();
        // After a failure the edit list is not opened, even though one group was staged.
        EXPECT_TRUE(windows.previews.empty()) << c.name;
        // Just the trigger needs undoing. The spoiled rows go with the DELETE at the start of the
        // next round, so their undo is empty and tests as false.
        if (c.undo) c.undo();
    }
}

// ---- receivables ----

QByteArray record(const char* company, const char* department, const char* account, const char* mmddyy,
                  const char* description, const char* amount)
{
    // Builds one record of 49 bytes: company in 1-2, department in 3-5, account in 6-12, date in
    // 13-18, description in 19-36, amount in 37-47 and two more bytes at the end.
    QByteArray r(49, ' ');
    const auto put = [&](int pos, int width, const char* text) {
        // Filling and cutting to the exact width keeps the record at 49 bytes; a longer text would
        // otherwise push the later fields out of place.
        QByteArray t = QByteArray(text).leftJustified(width, ' ', true);
        // Positions are given from 1, as in a record layout, while QByteArray counts from 0.
        r.replace(pos - 1, width, t);
    };
    put(1, 2, company);
    put(3, 3, department);
    put(6, 7, account);
    put(13, 6, mmddyy);
    put(19, 18, description);
    put(37, 11, amount);
    r[47] = 'Z';
    // A byte outside ASCII, which a pass through a text conversion could change. The tests compare
    // it after the file has been rewritten.
    r[48] = '\xe9';
    return r;
}

class Receivables : public Loads {
protected:
    void SetUp() override
    {
        Loads::SetUp();
        gDataFolder = folder.path() + QLatin1Char('/');
    }
    QString file() const { return folder.file(QStringLiteral("ARTRANS")); }   // found without regard to case
    // Opening for writing replaces what the file held. The QFile closes at the end of the helper,
    // so the bytes are on disk before the load starts.
    void write(const QByteArray& bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as an empty array, so a comparison with the expected bytes also fails
    // when the file has been removed.
    QByteArray read()
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Receivables, LoadsTheRecordsWithAnAmountAndRemovesTheFile)
{
    ledger().execute(QStringLiteral("UPDATE Control SET GLARJournal = 'Rents'"));
    // Of the five records, the ones with a zero or blank amount are skipped, which leaves three
    // rows.
    write(record("01", "002", "6100001", "070401", "Rent Unit 4B", "-1250.50")
          + record("01", "002", "1010", "070401", "zero amount", "0")
          + record("01", "002", "6100001", "070401", "blank amount", "")
          + record("02", "001", "       ", "123125", "no account", "+12")
          + record("01", "002", "9999123", "010226", "unknown account", "3"));
    RecordingReportWindows windows;
    PostTenantReceivables();

    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('|').toStdString();
    const auto rows = staged();
    ASSERT_EQ(rows.size(), 3u);
    // Grouped by company and department in the order the file names them.
    EXPECT_EQ(rows[0].account, 2);
    // The date is month, day and two-digit year: "070401" is 4 July 2001 and "123125" is 31
    // December 2025.
    EXPECT_EQ(rows[0].date, QDate(2001, 7, 4));
    EXPECT_EQ(rows[0].amount, money("-1250.50"));
    EXPECT_EQ(rows[0].description, QStringLiteral("Rent Unit 4B      "));   // 18, trailing blanks kept
    // The journal comes from Control and is staged as it stands there, without the padding of the
    // payables load.
    EXPECT_EQ(rows[0].journal, QStringLiteral("Rents"));
    EXPECT_EQ(rows[0].source, QStringLiteral("Accounts Receivable"));
    EXPECT_EQ(rows[1].account, -9999123);    // no account can have it: posting keeps the row back
    EXPECT_EQ(rows[1].amount, money("3"));
    EXPECT_EQ(rows[2].company, 2);
    // A blank account field is loaded as 0 and does not stop the load.
    EXPECT_EQ(rows[2].account, 0);
    EXPECT_EQ(rows[2].date, QDate(2025, 12, 31));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(windows.previews.size(), 1u);

    // The file is gone after the first run, so a second one finds nothing and says so.
    PostTenantReceivables();
    EXPECT_EQ(shownTexts(), QStringList{"There are no transactions to post."});
}

// The records are checked before anything is staged: the good record in front of a bad one is not
// loaded either. A company that isn't on file is a refusal, unlike the unknown account in the test
// above.
TEST_F(Receivables, ARecordThatCannotBeLoadedLeavesTheFileAndTheLedger)
{
    const QByteArray good = record("01", "002", "6100001", "070401", "Rent", "10");
    // Record numbers in the messages count from 1. The date "130401" fails on month 13, and "bad
    // amount" puts the faulty record first to show that the number follows its place.
    const struct { const char* name; QByteArray file; const char* says; } cases[] = {
        {"unknown company", good + record("07", "001", "6100001", "070401", "x", "5"), "Record 2: company 7 is not on file."},
        {"empty record", good + QByteArray(49, '\0') + good, "Record 2: it is empty."},
        {"bad date", good + record("01", "001", "6100001", "130401", "x", "5"), "Record 2: the date \"130401\""},
        {"bad amount", record("01", "001", "6100001", "070401", "x", "12x.50") + good, "Record 1: the amount \"12x.50\""},
        {"company not a number", good + record("A1", "001", "6100001", "070401", "x", "5"), "Record 2: the company \"A1\""},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        write(c.file);
        RecordingReportWindows windows;
        PostTenantReceivables();
        EXPECT_TRUE(staged().empty()) << c.name;
        // The file must be unchanged byte for byte, so that it can be corrected and loaded again.
        EXPECT_EQ(read(), c.file) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromLatin1(c.says))) << messages.shown[0].text.toStdString();
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("Post Receivables"));
        EXPECT_TRUE(windows.previews.empty()) << c.name;
    }
}

// Unlike a bad record, a refusal by the database comes when earlier groups are already committed.
// Their amounts are set to 0 in the file, which makes a later run skip them.
TEST_F(Receivables, AGroupThatFailsStaysInTheFileWithItsAmounts)
{
    // The database refuses the second group: the first is loaded and zeroed in the file.
    write(record("01", "002", "6100001", "070401", "Rent", "10") + record("02", "001", "6100001", "070401", "Rent", "20"));
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON TransactionTemp"),
                              QStringLiteral("NEW.CompanyNumber = 2"), QStringLiteral("refused"));
    PostTenantReceivables();
    ASSERT_EQ(staged().size(), 1u);
    const QByteArray after = read();
    ASSERT_EQ(after.size(), 98);
    // Offset 36 is position 37, where the amount begins. The zero is written at the left of the 11
    // characters, so the record keeps its length.
    EXPECT_EQ(after.mid(36, 11), QByteArray("0          "));
    EXPECT_EQ(after.mid(47, 2), QByteArray("Z\xe9"));          // the two trailing bytes unchanged
    // The second record starts at offset 49; its amount of 20 is still there for the next run.
    EXPECT_EQ(after.mid(49 + 36, 11), QByteArray("20         "));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("record 2"))) << messages.shown[0].text.toStdString();

    // Once the cause is gone, a rerun brings in only the rest.
    testsupport::allowWrites(ledger(), QStringLiteral("refuse"));
    messages.shown.clear();
    RecordingReportWindows windows;
    PostTenantReceivables();
    // One row from each run. A count of 3 would mean that the first record had been loaded again.
    EXPECT_EQ(staged().size(), 2u);
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Receivables, TheDataFolderIsFoundTheWayTheSettingsWriteIt)
{
    const QByteArray home = qgetenv("HOME");
    // HOME points to the test's folder, because the setting "\hestrasys\" is looked up below the
    // home directory, with its backslashes read as separators.
    qputenv("HOME", folder.path().toLocal8Bit());
    QDir(folder.path()).mkdir(QStringLiteral("hestrasys"));
    QFile f(folder.file(QStringLiteral("hestrasys/artrans")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(record("01", "002", "6100001", "070401", "Rent", "10"));
    // Closed before the load, so that the buffered record is in the file by then.
    f.close();
    gDataFolder = QStringLiteral("\\hestrasys\\");
    RecordingReportWindows windows;
    PostTenantReceivables();
    // HOME belongs to the whole process, so it is put back before the results are checked.
    qputenv("HOME", home);
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(staged().size(), 1u);
    EXPECT_FALSE(f.exists());
}

TEST_F(Receivables, ARunStoppedBeforeItZeroedTheFileDoesNotStageAGroupTwice)
{
    // Records 1 and 3 form one group and record 2 another, so the first run stages two rows and is
    // refused the third.
    const QByteArray original = record("01", "002", "6100001", "070401", "Rent", "10")
                                + record("02", "001", "6100001", "070401", "Rent", "20")
                                + record("01", "002", "6100001", "070501", "Rent", "30");
    write(original);
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON TransactionTemp"),
                              QStringLiteral("NEW.CompanyNumber = 2"), QStringLiteral("refused"));
    PostTenantReceivables();
    ASSERT_EQ(staged().size(), 2u);
    // As if the run had died after its commit but before it zeroed the records in the file.
    write(original);
    testsupport::allowWrites(ledger(), QStringLiteral("refuse"));
    messages.shown.clear();
    RecordingReportWindows windows;
    PostTenantReceivables();
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('|').toStdString();
    const auto rows = staged();
    ASSERT_EQ(rows.size(), 3u);
    // Just the refused record is added, as the third row.
    EXPECT_EQ(rows[2].amount, money("20"));
    EXPECT_FALSE(QFile::exists(file()));
    // ArLoaded is emptied once the file is done. If its rows stayed, the records of the next file
    // would be taken for loaded ones.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ArLoaded")), 0);

    // A new file with records at the same places is a new file.
    write(original);
    PostTenantReceivables();
    // The same bytes written again load in full: 3 rows and 3 more.
    EXPECT_EQ(staged().size(), 6u);
}

TEST_F(Receivables, WholeRecordsBeforeTheEndOfFileByteOrAPartialRecordAreLoaded)
{
    const QByteArray two = record("01", "002", "6100001", "070401", "Rent", "10") + record("02", "001", "1010", "070401", "Rent", "20");
    // The single byte after the 98 bytes of the two records marks the end of the file. It does not
    // count as a record cut short, so there is no message and the file is removed.
    write(two + "\x1a");
    RecordingReportWindows windows;
    PostTenantReceivables();
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(staged().size(), 2u);
    EXPECT_FALSE(QFile::exists(file()));

    // A record cut short is named, and the file kept with the loaded records zeroed.
    write(two + two.left(30));
    // The file has 98 + 30 = 128 bytes. The two whole records are loaded although the third can't
    // be, which brings the staged rows from 2 to 4.
    PostTenantReceivables();
    EXPECT_EQ(staged().size(), 4u);
    EXPECT_EQ(shownTexts(), QStringList{"The whole records of the receivables file were loaded. Record 3 is cut short "
                                        "(30 of 49 characters). The file \"artrans\" is kept; have it written again to "
                                        "bring in that record."});
    const QByteArray kept = read();
    ASSERT_EQ(kept.size(), 2 * 49 + 30);
    EXPECT_EQ(kept.mid(36, 11), QByteArray("0          "));
    EXPECT_EQ(kept.mid(49 + 36, 11), QByteArray("0          "));
    // The cut record stays as it was, so the file keeps its length and the fragment can still be
    // looked at.
    EXPECT_EQ(kept.mid(98), two.left(30));
    // The recorder has been open for both runs: the edit list also follows a load that ends with
    // the message about the cut record.
    EXPECT_EQ(windows.previews.size(), 2u);

    messages.shown.clear();
    // Both whole records now hold 0, so another run stages nothing and again shows one message.
    PostTenantReceivables();
    EXPECT_EQ(staged().size(), 4u);
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
