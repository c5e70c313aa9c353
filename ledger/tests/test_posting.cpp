// Posting staging rows: month columns by each company's fiscal start, the Budgets rule, rows
// kept back, the closing messages, a failure half-way and two workstations posting at once.
#include "test_posting_fixture.h"
#include "ledger/PostTransactions.h"
#include "platform/Db.h"
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

using namespace TavrelGlobal;

namespace {

// The two companies differ in fiscal start so that one date can fall in different years: 15 July
// 2025 is in the current year of company 2 but before the start of company 1. Accounts 1 to 9
// exist, which leaves a number such as 99 free to stand for a missing account.
class Posting : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addCompany(1, 12, 2026);   // fiscal year from 1 January 2026
        addCompany(2, 6, 2025);    // fiscal year from 1 July 2025
        for (int key = 1; key <= 9; ++key) addAccount(key, QStringLiteral("Account %1").arg(key));
    }
};

TEST(PostingColumns, MonthColumnsComeFromTheMonthNumber)
{
    EXPECT_EQ(balanceColumn(false, 7), QStringLiteral("C_Month07"));
    EXPECT_EQ(balanceColumn(true, 12), QStringLiteral("P_Month12"));
    EXPECT_EQ(budgetActualColumn(1), QStringLiteral("Actual01"));
    // The month number must be from 1 to 12. Anything else throws instead of yielding a column
    // name that the table does not have.
    for (int bad : {0, 13, -1}) EXPECT_THROW(balanceColumn(false, bad), AppError) << bad;
}

TEST_F(Posting, ColumnFollowsEachRowsCompanyFiscalStartAndBudgetsOnlyEarlierYears)
{
    // Two separate rules decide the targets. Balances compares the date with the company's fiscal
    // start, C_ from that day on and P_ before it, and numbers the column by calendar month.
    // Budgets looks at the calendar year alone. So 15 July 2025 in company 2 goes to C_Month07,
    // being in the current fiscal year, and also to Actual07, because 2025 is an earlier calendar
    // year.
    const struct {
        qint32 company; qint64 account; QDate date; const char* balance; const char* budget;
    } cases[] = {
        {1, 1, QDate(2025, 12, 31), "P_Month12", "Actual12"},   // the day before the fiscal start
        {1, 2, QDate(2026, 1, 1), "C_Month01", nullptr},        // first day; current calendar year
        {2, 3, QDate(2025, 7, 15), "C_Month07", "Actual07"},    // June year end: July is current
        {2, 4, QDate(2025, 6, 15), "P_Month06", "Actual06"},
        {1, 5, QDate(2026, 12, 31), "C_Month12", nullptr},      // later in the year: no budget
    };
    for (const auto& c : cases)
        stage({.company = c.company, .account = c.account, .date = c.date, .amount = "12.34"});
    PostTransactions();
    EXPECT_EQ(shownTexts(), QStringList{"Transaction Posting Complete. 5 transactions posted."});

    for (const auto& c : cases) {
        const QString at = QStringLiteral("%1 %2").arg(c.company).arg(c.date.toString(Qt::ISODate));
        Currency rowTotal;
        // All 24 columns are read, not just the expected one, so an amount written twice or into
        // the wrong year fails here. The row total then confirms that exactly one 12.34 arrived.
        for (int month = 1; month <= 12; ++month)
            for (bool prior : {false, true}) {
                const QString name = balanceColumn(prior, month);
                const Currency v = column(QStringLiteral("Balances"), name, c.company, 1, c.account);
                EXPECT_EQ(v, name == QLatin1String(c.balance) ? money("12.34") : Currency()) << at.toStdString() << " " << name.toStdString();
                rowTotal += v;
            }
        EXPECT_EQ(rowTotal, money("12.34")) << at.toStdString();
        const qint64 budgets = count(QStringLiteral("SELECT count(*) FROM Budgets WHERE CompanyNumber = ? AND AccountNumber = ?"),
                                     {c.company, c.account});
        // For a date in the current calendar year there must be no Budgets row at all, not even
        // one filled with zeros.
        if (!c.budget) {
            EXPECT_EQ(budgets, 0) << at.toStdString();
            continue;
        }
        ASSERT_EQ(budgets, 1) << at.toStdString();
        EXPECT_EQ(column(QStringLiteral("Budgets"), QString::fromLatin1(c.budget), c.company, 1, c.account), money("12.34")) << at.toStdString();
        // Posting raises the Actual columns only; the budgeted figures beside them must stay as
        // they were.
        EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Budget01"), c.company, 1, c.account), Currency()) << at.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
}

TEST_F(Posting, RowIsCopiedWholeAndSameKeyAddsUpInOneBalancesRow)
{
    stage({.account = 7, .date = QDate(2026, 2, 3), .amount = "100.25", .description = "Rent received",
                                .journal = QStringLiteral("                Cash"), .source = "J-000042", .check = 1234});
    // The same company, department and account as the row before, with a negative amount: the two
    // meet in C_Month02 as 100.25 - 40.05 = 60.20, while Transactions keeps them as separate rows.
    stage({.account = 7, .date = QDate(2026, 2, 20), .amount = "-40.05"});
    PostTransactions();

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances")), 1);
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month02"), 1, 1, 7), money("60.20"));
    db::Query posted(ledger(), QStringLiteral("SELECT * FROM Transactions ORDER BY IndexNumber"));
    ASSERT_TRUE(posted.next());
    EXPECT_EQ(posted.integer(QStringLiteral("CompanyNumber")), 1);
    EXPECT_EQ(posted.integer(QStringLiteral("AccountNumber")), 7);
    EXPECT_EQ(posted.date(QStringLiteral("Date")), QDate(2026, 2, 3));
    // The leading blanks belong to the stored journal name and have to survive the copy, so
    // nothing on the way may trim it.
    EXPECT_EQ(posted.text(QStringLiteral("Journal")), QStringLiteral("                Cash"));
    EXPECT_EQ(posted.text(QStringLiteral("Source")), QStringLiteral("J-000042"));
    EXPECT_EQ(posted.text(QStringLiteral("Description")), QStringLiteral("Rent received"));
    EXPECT_EQ(posted.integer(QStringLiteral("CheckNumber")), 1234);
    EXPECT_EQ(posted.currency(QStringLiteral("Amount")), money("100.25"));
    EXPECT_TRUE(posted.isNull(QStringLiteral("RecFlag")));
    EXPECT_GE(posted.integer(QStringLiteral("IndexNumber")), 1);
    EXPECT_TRUE(posted.next());
    EXPECT_FALSE(posted.next());
}

TEST_F(Posting, FieldsAreCopiedExactlyAsStored)
{
    // Values another program may have left: text in a number field, a real, non-Latin text. The
    // server's typed columns take only the last; SQLite keeps each with its own storage type.
    const qint64 index = stage({.account = 7, .amount = "5"});
    const QString text = QStringLiteral("M\u00fcller & S\u00f6hne \u20ac");
    if (ledger().isServer())
        ledger().execute(QStringLiteral("UPDATE TransactionTemp SET Description = ? WHERE IndexNumber = ?"), {text, index});
    else
        ledger().execute(QStringLiteral("UPDATE TransactionTemp SET VendorNumber = 'V-12', MajorCategory = 2.5, "
                                        "Description = ? WHERE IndexNumber = ?"),
                         {text, index});
    const QString fields = ledger().isServer()
        ? QStringLiteral("SELECT CompanyNumber, FiscalYear, Date, VendorNumber, MajorCategory, Description FROM %1")
        : QStringLiteral("SELECT quote(CompanyNumber) || quote(FiscalYear) || quote(Date) || "
                         "quote(VendorNumber) || quote(MajorCategory) || quote(Description) || "
                         "typeof(VendorNumber) || typeof(MajorCategory) FROM %1");
    const auto stored = [&](const QString& table) {
        QStringList values;
        db::Query q(ledger(), fields.arg(table));
        EXPECT_TRUE(q.next()) << table.toStdString();
        for (int i = 0; i < q.fieldCount(); ++i) values << db::toStored(q.value(i)).toString();
        return values.join(QLatin1Char('|'));
    };
    const QString staged = stored(QStringLiteral("TransactionTemp"));
    PostTransactions();
    EXPECT_EQ(stored(QStringLiteral("Transactions")), staged);
}

TEST_F(Posting, ClosingMessages)
{
    PostTransactions();   // nothing staged
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Transaction Posting Complete. 0 transactions posted."));
    EXPECT_EQ(messages.shown[0].flags, Msg::OKOnly);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Post Transactions"));

    messages.shown.clear();
    // An account that does not exist and an account left null are both counted as errors and kept
    // back, while posting carries on to the valid row after them. This differs from a bad date or
    // amount, which stops the run.
    const qint64 orphan = stage({.account = 99, .amount = "5"});
    stage({.account = QVariant(), .amount = "6"});          // no account at all
    stage({.account = 1, .amount = "7"});
    PostTransactions();
    EXPECT_EQ(shownTexts(), QStringList{"There were 2 errors.  1 transactions posted successfully."});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE IndexNumber = ?"), {orphan}), 1);

    messages.shown.clear();
    PostTransactions();   // the kept rows stay kept, run after run
    EXPECT_EQ(shownTexts(), QStringList{"There were 2 errors.  0 transactions posted successfully."});
}

// More accounts than one question asks about: each is found, or its rows stay staged as errors.
TEST_F(Posting, RowsOfManyAccountsPostWhereTheAccountExistsAndStayWhereItDoesNot)
{
    for (qint64 account = 1001; account <= 1150; ++account) {
        if (account % 2 == 1) addAccount(account, QStringLiteral("Account %1").arg(account));
        stage({.account = account, .amount = "1"});
    }
    const PostingOutcome outcome = postStagingRows(ledger());
    EXPECT_EQ(outcome.posted, 75);
    EXPECT_EQ(outcome.errors, 75);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE AccountNumber % 2 = 0")), 75);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber % 2 = 1")), 75);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances")), 75);
}

TEST_F(Posting, FailureOnTheThirdOfFiveRowsLeavesItAndTheRestStaged)
{
    const struct { const char* name; int rowsPerCommit; bool nullDate; } cases[] = {
        {"row without date", 1000, true},
        {"refused by the database, commit per row", 1, false},
        {"refused by the database, commit per two rows", 2, false},
        {"refused by the database, one commit", 1000, false},
    };
    bool refused = false;
    for (const auto& c : cases) {
        ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
        ledger().execute(QStringLiteral("DELETE FROM Transactions"));
        ledger().execute(QStringLiteral("DELETE FROM Balances"));
        // Row 3's Balances row is refused whether it is added or raised.
        const QString triggers[] = {QStringLiteral("refuse_three"), QStringLiteral("refuse_three_new")};
        if (refused)
            for (const QString& t : triggers) testsupport::allowWrites(ledger(), t);
        refused = !c.nullDate;
        if (refused)
            for (const auto& [name, event] : {std::pair{triggers[0], "BEFORE UPDATE ON Balances"}, std::pair{triggers[1], "BEFORE INSERT ON Balances"}})
                testsupport::refuseWrites(ledger(), name, QLatin1String(event), QStringLiteral("NEW.AccountNumber = 3"),
                                          QStringLiteral("account 3 refused"));
        std::vector<qint64> staged;
        for (int i = 1; i <= 5; ++i)
            staged.push_back(stage({.account = i, .date = (i == 3 && c.nullDate) ? QVariant() : QVariant(QDate(2026, 3, i)),
                                    .amount = "10"}));
        EXPECT_THROW(postStagingRows(ledger(), c.rowsPerCommit), AppError) << c.name;

        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), 2) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber IN (1, 2)")), 2) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances")), 2) << c.name;   // no half of row 3
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE IndexNumber >= ?"), {staged[2]}), 3) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 3) << c.name;
        EXPECT_EQ(ledger().transactionDepth(), 0) << c.name;
    }

    // Through the window's entry: the error is shown, the count message is not.
    messages.shown.clear();
    ledger().execute(QStringLiteral("DELETE FROM TransactionTemp WHERE AccountNumber = 3"));
    stage({.account = 3, .amount = "10"});
    PostTransactions();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("account 3 refused"))) << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].flags, 0);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Post Transactions"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 1);   // rows 4 and 5 went, 3 stayed
}

// Another workstation's staging row, numbered before rows a chunk read and stored after the read,
// lies inside the chunk's range: it is never moved without its amount, and a later run posts it.
TEST_F(Posting, ARowStoredInsideAChunkAfterItWasReadStaysStagedUntilTheNextRun)
{
    std::vector<qint64> staged;
    for (int i = 1; i <= 5; ++i) staged.push_back(stage({.account = i, .date = QDate(2026, 3, i), .amount = "10"}));
    const qint64 late = staged[2];
    ledger().execute(QStringLiteral("DELETE FROM TransactionTemp WHERE IndexNumber = ?"), {late});
    // Stored as row 2 is copied, with the number the other workstation drew before.
    testsupport::alsoWrite(ledger(), QStringLiteral("store_late"), QStringLiteral("AFTER INSERT ON Transactions"),
                           QStringLiteral("NEW.AccountNumber = 2"),
                           QStringLiteral("INSERT INTO TransactionTemp (IndexNumber, CompanyNumber, DepartmentNumber, AccountNumber, "
                                          "Date, Amount) VALUES (%1, NEW.CompanyNumber, NEW.DepartmentNumber, 3, NEW.Date, "
                                          "NEW.Amount * 70)").arg(late));
    const PostingOutcome first = postStagingRows(ledger());
    testsupport::allowWrites(ledger(), QStringLiteral("store_late"));

    EXPECT_EQ(first.posted, 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE IndexNumber = ?"), {late}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber = 3")), 0);
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 1, 1, 3), Currency());

    EXPECT_EQ(postStagingRows(ledger()).posted, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 1, 1, 3), money("700"));
    for (int account = 1; account <= 5; ++account)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber = ?"), {account}), 1) << account;
}

TEST_F(Posting, RowThatCannotBePostedStopsPostingAndIsNamed)
{
    // Values another program can leave in a staging row, and sums the currency cannot hold.
    constexpr qint64 nearMax = std::numeric_limits<qint64>::max() - 5;
    // sqliteOnly: a value the server's typed columns refuse, so no such row can be staged there.
    const struct {
        const char* name; bool sqliteOnly; QVariant date; QVariant amount; const char* balance; int number; const char* shown;
    } cases[] = {
        {"impossible date", true, QStringLiteral("2026-02-30"), QVariant(), nullptr, JetError::TypeMismatch,
         "date invalid date \"2026-02-30\", account 3, amount 10.00"},
        {"no date", false, QVariant(), QVariant(), nullptr, JetError::InvalidUseOfNull, "date no date, account 3"},
        {"amount that is not a number", true, QDate(2026, 3, 3), QStringLiteral("ten dollars"), nullptr,
         JetError::TypeMismatch, "date 03/03/2026, account 3, amount \"ten dollars\""},
        {"amount beyond the currency range", true, QDate(2026, 3, 3), 1e30, nullptr, JetError::Overflow, "amount \"1e+30\""},
        {"balance sum beyond the range", false, QDate(2026, 3, 3), QVariant(), "C_Month03", JetError::Overflow,
         "date 03/03/2026, account 3, amount 10.00"},
        {"budget sum beyond the range", false, QDate(2025, 12, 3), QVariant(), "Actual12", JetError::Overflow,
         "date 12/03/2025, account 3, amount 10.00"},
    };
    for (const auto& c : cases) {
        if (c.sqliteOnly && ledger().isServer()) continue;
        for (const char* table : {"TransactionTemp", "Transactions", "Balances", "Budgets"})
            ledger().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        std::vector<qint64> staged;
        for (int i = 1; i <= 5; ++i)
            staged.push_back(stage({.account = i, .date = i == 3 ? c.date : QVariant(QDate(2026, 3, i)), .amount = "10"}));
        if (c.amount.isValid())
            ledger().execute(QStringLiteral("UPDATE TransactionTemp SET Amount = ? WHERE IndexNumber = ?"), {c.amount, staged[2]});
        if (c.balance) {
            const QString table = QLatin1String(c.balance).startsWith(u"Actual") ? QStringLiteral("Budgets") : QStringLiteral("Balances");
            ledger().execute(QStringLiteral("INSERT INTO %1 (CompanyNumber, DepartmentNumber, AccountNumber, %2) VALUES (1, 1, 3, ?)")
                                 .arg(table, QLatin1String(c.balance)), {nearMax});
        }
        messages.shown.clear();
        PostTransactions();

        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        const QString shown = messages.shown[0].text;
        EXPECT_TRUE(shown.contains(QStringLiteral("IndexNumber %1, ").arg(staged[2]))) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.shown))) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Error %1 ").arg(c.number))) << c.name << ": " << shown.toStdString();
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("Post Transactions"));
        // The rows before it are posted; it and the rows after it stay staged, untouched.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), 2) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE IndexNumber >= ?"), {staged[2]}), 3) << c.name;
        const bool budget = c.balance && QLatin1String(c.balance).startsWith(u"Actual");
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances WHERE AccountNumber = 3")), c.balance && !budget ? 1 : 0) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Budgets WHERE AccountNumber = 3")), budget ? 1 : 0) << c.name;
        if (c.balance) {
            const QString table = budget ? QStringLiteral("Budgets") : QStringLiteral("Balances");
            // never a real (the server's column holds integers only)
            const QString integerOnly = ledger().isServer() ? QString() : QStringLiteral("typeof(%1) = 'integer' AND ");
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %3%2 = ?")
                                .arg(table, QLatin1String(c.balance), integerOnly.arg(QLatin1String(c.balance))),
                            {nearMax}), 1) << c.name;
        }
        EXPECT_EQ(ledger().transactionDepth(), 0) << c.name;
    }
}

// Rows of one key that go past the range and back: posted together the end sum would fit, yet
// the row that went past stops posting, as it does one by one.
TEST_F(Posting, ASumBeyondTheRangeOnTheWayStopsAtTheRowThatWentPast)
{
    constexpr qint64 nearMax = std::numeric_limits<qint64>::max() - 5;
    for (const char* table : {"Balances", "Budgets"}) {
        for (const char* t : {"TransactionTemp", "Transactions", "Balances", "Budgets"})
            ledger().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        const bool budget = QLatin1String(table) == QLatin1String("Budgets");
        const QDate date = budget ? QDate(2025, 12, 3) : QDate(2026, 3, 3);
        ledger().execute(QStringLiteral("INSERT INTO %1 (CompanyNumber, DepartmentNumber, AccountNumber, %2) VALUES (1, 1, 3, ?)")
                             .arg(QLatin1String(table), budget ? QStringLiteral("Actual12") : QStringLiteral("C_Month03")),
                         {nearMax});
        const qint64 first = stage({.account = 1, .date = date, .amount = "1"});
        const qint64 past = stage({.account = 3, .date = date, .amount = "10"});
        stage({.account = 3, .date = date, .amount = "-20"});

        try {
            postStagingRows(ledger());
            ADD_FAILURE() << table << ": posted";
        } catch (const PostingStopped& stopped) {
            EXPECT_EQ(stopped.number(), JetError::Overflow) << table;
            EXPECT_TRUE(stopped.row().startsWith(QStringLiteral("IndexNumber %1,").arg(past))) << table << ": " << stopped.row().toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), 1) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp WHERE IndexNumber > ?"), {first}), 2) << table;
    }
}

TEST_F(Posting, SharedWriterAddsToTheMonthColumnsAndRefusesASumBeyondTheRange)
{
    // One amount at a time, as check entry, reconciliation and the year-end close post theirs.
    addToBalances(ledger(), 2, 4, 5, QDate(2025, 6, 15), money("7.25"));    // prior year June, budget actual
    // Both June amounts meet in one column, 7.25 - 2 = 5.25, and in Actual06 too, because June
    // 2025 lies before company 2's fiscal start and in an earlier calendar year.
    addToBalances(ledger(), 2, 4, 5, QDate(2025, 6, 30), money("-2"));
    addToBalances(ledger(), 2, 4, 5, QDate(2026, 1, 2), money("1"));       // current year, no budget
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month06"), 2, 4, 5), money("5.25"));
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month01"), 2, 4, 5), money("1"));
    EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Actual06"), 2, 4, 5), money("5.25"));
    EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Actual01"), 2, 4, 5), Currency());

    const Currency largest = Currency::fromRaw(std::numeric_limits<qint64>::max());
    // C_Month01 already holds 1, so adding the largest amount passes the upper limit. The call
    // must throw and leave the 1 untouched.
    EXPECT_EQ(testsupport::errorNumber([&] { addToBalances(ledger(), 2, 4, 5, QDate(2026, 1, 3), largest); }),
              JetError::Overflow);
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month01"), 2, 4, 5), money("1"));
    // The same at the lower end, on account 6, which starts without a row. The negated maximum can
    // still be stored, but one more whole unit below it cannot.
    addToBalances(ledger(), 2, 4, 6, QDate(2026, 1, 3), -largest);
    EXPECT_EQ(testsupport::errorNumber([&] { addToBalances(ledger(), 2, 4, 6, QDate(2026, 1, 4), money("-1")); }),
              JetError::Overflow);
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month01"), 2, 4, 6), -largest);
}

TEST_F(Posting, EachRunReadsTheFiscalYearAsStored)
{
    // Company 1's year starts on 1 January 2026, and the cached record says so.
    EXPECT_EQ(CurrentFiscalYear(1), QDate(2026, 1, 1));
    stage({.company = 1, .account = 1, .date = QDate(2026, 3, 1), .amount = "10"});
    postStagingRows(ledger());
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 1, 1, 1), money("10"));

    // Another workstation closes the year into 2027: the next run files March 2026 as prior year.
    db::Database::open(ledger().path())->execute(QStringLiteral("UPDATE Company SET CurrentFiscalYear = 2027 WHERE CompanyNumber = 1"));
    stage({.company = 1, .account = 1, .date = QDate(2026, 3, 1), .amount = "5"});
    postStagingRows(ledger());
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 1, 1, 1), money("10"));
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month03"), 1, 1, 1), money("5"));
}

TEST_F(Posting, WriterLeavingBudgetsRaisesOnlyBalances)
{
    BalancesWriter writer(ledger(), BalancesWriter::BudgetActuals::Leave);
    // With the default writer this date would raise Actual06 as well, as the test above shows.
    // Under Leave, not even an empty Budgets row may appear.
    writer.add(2, 4, 5, QDate(2025, 6, 15), money("7.25"));     // an earlier calendar year
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month06"), 2, 4, 5), money("7.25"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Budgets")), 0);
}

TEST_F(Posting, SharedWriterSetsAMonthColumnOverWhatItHeld)
{
    // As the disbursement report stores a balance: the row is added when missing, only its one
    // column changes, and Budgets stays as it is.
    setBalance(ledger(), 2, 4, 5, false, 3, money("120.50"));
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 2, 4, 5), money("120.50"));
    addToBalances(ledger(), 2, 4, 5, QDate(2025, 6, 15), money("7.25"));
    setBalance(ledger(), 2, 4, 5, true, 6, money("-3"));
    setBalance(ledger(), 2, 4, 5, false, 3, money("99"));
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 2, 4, 5), money("99"));
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month06"), 2, 4, 5), money("-3"));
    EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Actual06"), 2, 4, 5), money("7.25"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances")), 1);
    EXPECT_EQ(testsupport::errorNumber([&] { setBalance(ledger(), 2, 4, 5, false, 13, money("1")); }), JetError::InvalidCall);
}

TEST_F(Posting, RowAlreadyTakenIsRolledBackAndPostingGoesOn)
{
    // A staging row that is gone by the time it is deleted, as when another workstation
    // posted it: the delete changes nothing.
    const qint64 taken = stage({.account = 2, .amount = "20"});
    testsupport::ignoreWrites(ledger(), QStringLiteral("gone"), QStringLiteral("BEFORE DELETE ON TransactionTemp"),
                              QStringLiteral("OLD.IndexNumber = %1").arg(taken));
    stage({.account = 1, .amount = "10"});
    stage({.account = 3, .amount = "30"});
    const PostingOutcome outcome = postStagingRows(ledger());
    EXPECT_EQ(outcome.posted, 2);
    EXPECT_EQ(outcome.taken, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances WHERE AccountNumber = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), 2);
}

TEST_F(Posting, TwoWorkstationsPostingAtOncePostEachRowOnce)
{
    constexpr int rows = 3000;
    ledger().executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, Date, Description, Amount) "
        "SELECT 1 + i % 2, 1, 1 + i % 9, '2026-03-01', 'row ' || i, i * 100 FROM n;").arg(rows));
    const QString path = ledger().path();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) testsupport::endChild([&] {
        // The parent's connection is left untouched in this process.
        static std::shared_ptr<db::Database> keep = TavrelGlobal::gLedgerDb;
        TavrelGlobal::gLedgerDb = db::Database::open(path);
        InvalidateCompanyCache();
        postStagingRows(*TavrelGlobal::gLedgerDb, 50);
        return 0;
    });
    PostingOutcome mine;
    EXPECT_NO_THROW(mine = postStagingRows(ledger(), 50));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other workstation failed";

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT Description) FROM Transactions")), rows);
    const qint64 staged = qint64(rows) * (rows + 1) / 2 * 100;
    EXPECT_EQ(count(QStringLiteral("SELECT sum(C_Month03) FROM Balances")), staged);
    EXPECT_GT(mine.posted, 0);
}

// While one workstation posts, another adds to the same totals in transactions of its own (as
// check entry does), starting from no Balances rows at all: no amount of either is lost. On the
// server, where the two write side by side, each locks the totals it raises.
TEST_F(Posting, AnotherWriterOfTheSameTotalsLosesNothing)
{
    constexpr int rows = 3000, added = 600;
    ledger().executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO TransactionTemp (CompanyNumber, DepartmentNumber, AccountNumber, Date, Description, Amount) "
        "SELECT 1, 1, 1 + i % 9, '2026-03-01', 'row ' || i, i * 100 FROM n;").arg(rows));
    const QString path = ledger().path();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) testsupport::endChild([&] {
        static std::shared_ptr<db::Database> keep = TavrelGlobal::gLedgerDb;   // the parent's connection stays untouched
        auto own = db::Database::open(path);
        for (int i = 0; i < added; ++i) {
            db::Transaction txn(*own);
            addToBalances(*own, 1, 1, 1 + i % 9, QDate(2026, 3, 2), money("1.00"));
            txn.commit();
        }
        return 0;
    });
    EXPECT_NO_THROW(postStagingRows(ledger(), 50));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Transactions")), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances")), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT sum(C_Month03) FROM Balances")),
              qint64(rows) * (rows + 1) / 2 * 100 + added * money("1.00").raw());
}

// Another workstation corrects a staging row while posting runs: the row is posted as
// corrected, or the correction finds it posted already; never the old amount over a correction
// that was saved. On the server, where the two write side by side, the copy of the first row
// is held back a moment by a trigger so that the correction lands between the read and the post.
TEST_F(Posting, ACorrectionSavedWhilePostingRunsIsNeverLost)
{
    if (!ledger().isServer()) GTEST_SKIP() << "on SQLite the correction waits for posting's write lock";
    stage({.account = 1, .amount = "10"});
    const qint64 corrected = stage({.account = 2, .amount = "20"});
    ledger().executeScript(QStringLiteral(
        "CREATE FUNCTION slow_copy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.15); RETURN NEW; END $$; "
        "CREATE TRIGGER slow_copy AFTER INSERT ON \"Transactions\" FOR EACH ROW WHEN (NEW.\"AccountNumber\" = 1) "
        "EXECUTE FUNCTION slow_copy()"));
    int saved = -1;
    // Within the first batch's time: the posted rows share its commit.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        try {
            auto d = db::Database::open(ledger().path());
            saved = d->execute(QStringLiteral("UPDATE TransactionTemp SET Amount = ? WHERE IndexNumber = ?"),
                               {QVariant::fromValue(money("25")), corrected});
        } catch (const AppError& e) {
            ADD_FAILURE() << e.what();
        }
    });
    EXPECT_EQ(postStagingRows(ledger()).posted, 2);
    other.join();
    ASSERT_NE(saved, -1);
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("C_Month03"), 1, 1, 2), money(saved == 1 ? "25" : "20"))
        << (saved == 1 ? "the correction was saved" : "the correction found the row posted");
    EXPECT_EQ(saved, 0) << "the correction waits for posting's batch";
}

}  // namespace
