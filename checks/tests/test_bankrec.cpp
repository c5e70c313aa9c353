// The reconciliation's rules: the open items, both sides compared, what ACCEPT refuses, and the
// posting into the ledger.
#include "ReconFixture.h"
#include "checks/forms/BankRecGrid.h"
#include "platform/Db.h"
#include "platform/Clock.h"
#include "platform/Error.h"

using namespace BankRec;

namespace {

// Adds nothing to the fixture; it gives the tests of the rules a suite name of their own.
class BankRecRules : public ReconTest {};

// The rows left out each miss one condition (date, flag, check number, account or department), so
// a condition dropped from openItems shows up as one extra row.
TEST_F(BankRecRules, OpenItemsAreTheUnreconciledCashItemsAndChecksUpToTheStatementDate)
{
    const qint64 deposit = item(QDate(2026, 2, 1), "500", QStringLiteral("Rent Feb"));
    // A comparison with midnight of 28 February would lose this row. The expected row also shows
    // that the time is dropped from the date handed back.
    const qint64 debit = item(QDateTime(QDate(2026, 2, 28), QTime(16, 30)), "-75", QStringLiteral("Fee"));   // on the day, with a time
    item(QDate(2026, 3, 1), "20");                                                  // after the statement
    item(QDate(2026, 1, 5), "30", QStringLiteral("Old"), Cash, 10, 0, true);         // reconciled
    // Checks reach the list through ApChecks. Listing their ledger lines as well would count the
    // same money twice.
    item(QDate(2026, 1, 5), "40", QStringLiteral("Check line"), Cash, 10, 77);       // a check's ledger line
    item(QDate(2026, 1, 5), "50", QStringLiteral("Other account"), Income);
    item(QDate(2026, 1, 5), "60", QStringLiteral("Other department"), Cash, 11);
    // 502 is entered before 501 and has the earlier date, so the expected order 501, 502, 503 can
    // come neither from insertion nor from the date.
    check(502, QDate(2026, 2, 10), acme, {"100", "25.50"});
    const qint32 gone = addVendor(QStringLiteral("Gone Ltd"));
    check(501, QDate(2026, 2, 12), gone, {"40"});
    // The vendor goes after the check was written, so the check has to stay in the list with the
    // NotOnFile text in place of a name.
    ledger().execute(QStringLiteral("DELETE FROM Vendors WHERE VendorNumber = ?"), {gone});
    check(503, QDate(2026, 2, 20), acme, {});                                        // no detail rows
    check(504, QDate(2026, 2, 20), acme, {"9"}, true);                               // reconciled
    check(505, QDate(2026, 3, 2), acme, {"9"});                                      // after the statement
    check(506, QDate(2026, 2, 20), acme, {"9"}, false, 1, 11);                       // other department

    const Rows rows = openItems(ledger(), 1, 10, Cash, QDate(2026, 2, 28));
    // Ledger items come first, then checks by number. The statement amount starts equal to the
    // book amount and nothing is cleared. Ledger items carry their IndexNumber as key, while a
    // check has key 0 and is known by the number in its type.
    const Rows expected = {
        {Deposit, QDate(2026, 2, 1), money("500"), money("500"), QStringLiteral("Rent Feb"), false, false, deposit, 0},
        {Debit, QDate(2026, 2, 28), money("-75"), money("-75"), QStringLiteral("Fee"), false, false, debit, 0},
        {QStringLiteral("501"), QDate(2026, 2, 12), money("40"), money("40"), NotOnFile, false, false, 0, 0},
        {QStringLiteral("502"), QDate(2026, 2, 10), money("125.50"), money("125.50"), QStringLiteral("Acme Plumbing"), false, false, 0, 0},
        {QStringLiteral("503"), QDate(2026, 2, 20), Currency(), Currency(), QStringLiteral("Acme Plumbing"), false, false, 0, 0},
    };
    // Fatal, because the loop below uses the same index in both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << i;

    // Retrieving again keeps the adjustments at the top and replaces the rest.
    Rows current = rows;
    current.insert(current.begin(), newAdjustment(AdjustmentKind::Debit, QDate(2026, 2, 28)));
    // Row 1 is now the first ledger item. Its tick must be gone after retrieving, since such rows
    // are taken afresh from the ledger.
    current[1].cleared = true;
    const Rows again = retrieve(current, openItems(ledger(), 1, 10, Cash, QDate(2026, 2, 28)));
    // One kept adjustment and five open items.
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[0].type, Debit);
    EXPECT_TRUE(again[0].adjustment);
    EXPECT_FALSE(again[1].cleared);

    // Retrieving wrote each check's total into its header; one without detail rows kept its own.
    const auto header = [this](int number) {
        // Sequence 0 picks the header; the detail rows share the same check number.
        return ledger().scalar(QStringLiteral("SELECT Amount FROM ApChecks WHERE CheckNumber = ? AND Sequence = 0"),
                               {number}).value<Currency>();
    };
    EXPECT_EQ(header(502), money("125.50"));
    EXPECT_EQ(header(503), Currency());
    EXPECT_EQ(header(504), Currency());   // not retrieved
}

// CheckTotal has two results: it returns the sum of the detail rows and stores that sum in the
// header. With no detail rows it returns zero and leaves the header as it was.
TEST_F(BankRecRules, CheckTotalRewritesTheHeaderAndReportsAFailure)
{
    check(502, QDate(2026, 2, 10), acme, {"100", "25.50"});
    // If the department were left out of the sum, 502 would come to 132.50 instead of 125.50.
    check(502, QDate(2026, 2, 10), acme, {"7"}, false, 1, 11);        // same number, other department
    // Inserted by hand because check() writes a zero header, and with zero nobody could see
    // whether the stored amount was kept.
    ledger().execute(QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Amount) "
                                    "VALUES (1, 10, 503, 0, ?)"), {QVariant::fromValue(money("12"))});
    EXPECT_EQ(TavrelGlobal::CheckTotal(ledger(), 1, 10, 502), money("125.50"));
    EXPECT_EQ(TavrelGlobal::CheckTotal(ledger(), 1, 10, 503), Currency());
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Amount FROM ApChecks WHERE CheckNumber = 503")).value<Currency>(), money("12"));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Amount FROM ApChecks WHERE Department = 11 AND Sequence = 0")).value<Currency>(),
              Currency());
    EXPECT_TRUE(messages.shown.empty());

    // Renaming the table makes the next query fail. The failure comes back as a zero total with a
    // message, not as an exception, so a caller cannot tell it from an empty check by the amount.
    ledger().execute(QStringLiteral("ALTER TABLE ApChecks RENAME TO ApChecksMoved"));
    EXPECT_EQ(TavrelGlobal::CheckTotal(ledger(), 1, 10, 502), Currency());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Error occured while reading Check table")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("CheckTotal"));
    // The flags are a combination of bits, so the test masks out the one it is after and leaves
    // the others open.
    EXPECT_EQ(messages.shown[0].flags & Msg::Critical, Msg::Critical);
}

// The year starts on the first day of the month after the closing month, at the latest such date
// that is not after the statement.
TEST_F(BankRecRules, BookBalanceRunsFromTheStartOfTheFiscalYear)
{
    // With closing month 6, a statement of 15 March 2005 belongs to the year begun on 1 July 2004,
    // and one of 1 July 2005 opens the next year itself. Closing month 2 puts 28 February 2005 on
    // the last day of the year begun on 1 March 2004. A missing month and the impossible 13 both
    // fall back to 1 January.
    const struct { std::optional<int> end; QDate statement; QDate start; } cases[] = {
        {6, QDate(2005, 3, 15), QDate(2004, 7, 1)},
        {6, QDate(2005, 7, 1), QDate(2005, 7, 1)},
        {12, QDate(2005, 3, 15), QDate(2005, 1, 1)},
        {std::nullopt, QDate(2005, 3, 15), QDate(2005, 1, 1)},
        {13, QDate(2005, 3, 15), QDate(2005, 1, 1)},
        {2, QDate(2005, 2, 28), QDate(2004, 3, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(bookBalanceStart(c.end, c.statement), c.start) << c.statement.toString().toStdString();

    item(QDate(2025, 6, 30), "1000");      // before the fiscal year of 1 July 2025
    item(QDate(2025, 7, 1), "200");
    item(QDate(2026, 2, 28), "-50");
    item(QDate(2026, 3, 1), "7");          // after the statement
    // 200 - 50 = 150. The first day of the fiscal year and the statement date both count; the 1000
    // of the day before and the 7 of the day after do not.
    EXPECT_EQ(bookBalance(ledger(), 1, 10, Cash, QDate(2026, 2, 28)), money("150"));
}

// Each row goes through compare alone, so a total that moves can only have been moved by that row.
TEST_F(BankRecRules, BothSidesComparedWithEveryKindOfRow)
{
    // Adjustments belong to the book side. A cleared deposit counts statement less book, 90 - 100
    // = -10; a check lowers the balance, so it counts the other way round, 250 - 205 = 45. An
    // uncleared ledger debit of -100 is reported as a positive 100. An added debit that is not
    // cleared yet counts on both sides, -12 as an adjustment and 12 as uncleared, while an
    // uncleared bank error moves the book side alone.
    const struct { const char* name; RecRow row; Currency adjustments, unclearedDeposits, unclearedDebits, unclearedChecks; } cases[] = {
        {"uncleared ledger debit", row(Debit, "-100", "-100", false), {}, {}, money("100"), {}},
        {"uncleared deposit", row(Deposit, "80", "80", false), {}, money("80"), {}, {}},
        {"cleared deposit shown lower", row(Deposit, "100", "90", true, false, 7), money("-10"), {}, {}, {}},
        {"cleared check shown lower", row(QStringLiteral("501"), "250", "205", true), money("45"), {}, {}, {}},
        {"uncleared check", row(QStringLiteral("502"), "60", "60", false), {}, {}, {}, money("60")},
        {"added debit with its account", row(Debit, "12", "12", true, true, -Charges), money("-12"), {}, {}, {}},
        {"added debit before its account", row(Debit, "12", "12", false, true), money("-12"), {}, money("12"), {}},
        {"added deposit", row(Deposit, "50", "50", true, true, -Income), money("50"), {}, {}, {}},
        {"bank error against", row(BankErrorAgainst, "3", "3", false, true), money("-3"), {}, {}, {}},
        {"bank error in favor", row(BankErrorInFavor, "4", "4", false, true), money("4"), {}, {}, {}},
    };
    for (const auto& c : cases) {
        const Totals t = compare({c.row}, money("1000"), money("900"));
        EXPECT_EQ(t.adjustments, c.adjustments) << c.name;
        EXPECT_EQ(t.unclearedDeposits, c.unclearedDeposits) << c.name;
        EXPECT_EQ(t.unclearedDebits, c.unclearedDebits) << c.name;
        EXPECT_EQ(t.unclearedChecks, c.unclearedChecks) << c.name;
        EXPECT_EQ(t.adjustedBook, money("1000") + c.adjustments) << c.name;
        // Deposits the bank has not shown yet raise the statement side; open debits and checks
        // lower it. The uncleared check of 60 gives 900 - 60 = 840.
        EXPECT_EQ(t.adjustedStatement, money("900") + c.unclearedDeposits - c.unclearedDebits - c.unclearedChecks) << c.name;
    }
    // Just the two cleared rows enter these totals: 100 + 250 = 350 in the book and 90 + 205 = 295
    // on the statement, so the difference is 295 - 350 = -55. Here a check is summed with its
    // plain amount, unlike in the adjustments.
    const Totals t = compare({row(Deposit, "100", "90", true, false, 7), row(QStringLiteral("501"), "250", "205", true),
                              row(Debit, "-5", "-5", false)}, {}, {});
    EXPECT_EQ(t.clearedBook, money("350"));
    EXPECT_EQ(t.clearedStatement, money("295"));
    EXPECT_EQ(t.difference, money("-55"));
    EXPECT_EQ(totalText(money("-1234567.5")), QStringLiteral("-1,234,567.50"));
    // Short amounts are padded on the left to 13 characters, the length of "-1,234,567.50", so the
    // totals line up on the right.
    EXPECT_EQ(totalText(money("12")), QStringLiteral("        12.00"));
}

TEST_F(BankRecRules, AcceptRefusesRowsThatWouldUnbalanceTheLedgerAndComparesTheSides)
{
    // The four rows cover the two places an account can be missing or be the cash account:
    // diffAccount for a ledger item whose amounts differ, and the negated key for an adjustment.
    // Booking either against cash would put both halves of the entry on the same account.
    const struct { const char* name; RecRow row; const char* refusal; } refused[] = {
        {"difference without an account", row(Deposit, "100", "90", true, false, 7), "Please select an account for the DIFFERENCE"},
        {"difference on the cash account", row(Deposit, "100", "90", true, false, 7, Cash), "Enter a NON-CASH account for the DIFFERENCE"},
        {"cleared adjustment without an account", row(Deposit, "50", "50", true, true), "Please select an account for this ADJUSTMENT"},
        {"adjustment on the cash account", row(Debit, "50", "50", true, true, -Cash), "Enter a NON-CASH account for this addition"},
    };
    for (const auto& c : refused) {
        // The faultless check in front shows that the message counts rows from 1 and names the row
        // that is refused, not the first one.
        const Rows rows = {row(QStringLiteral("501"), "10", "10", true), c.row};
        // In the first case the sides are unequal too, -10 in the book against 0 on the statement.
        // The outcome is still RowRefused, so the rows are examined before the sides are compared.
        const AcceptCheck a = checkAccept(rows, {}, {}, Cash);
        EXPECT_EQ(a.outcome, AcceptCheck::Outcome::RowRefused) << c.name;
        EXPECT_EQ(a.message, QStringLiteral("Row 2 (%1 02/28/2026 Item): ").arg(c.row.type) + QLatin1String(c.refusal)) << c.name;
    }
    // An empty list has an outcome of its own; compared as numbers, 0 against 0 would pass as
    // balanced.
    EXPECT_EQ(checkAccept({}, {}, {}, Cash).outcome, AcceptCheck::Outcome::Empty);
    const Rows one = {row(QStringLiteral("501"), "10", "10", false)};
    // The balances are passed as book, then statement. The open check of 10 lowers the statement
    // side to 1000 - 10 = 990, which is 10.00 less than the book's 1000.
    const AcceptCheck less = checkAccept(one, money("1000"), money("1000"), Cash);
    EXPECT_EQ(less.outcome, AcceptCheck::Outcome::Less);
    EXPECT_EQ(less.message, QStringLiteral("The reconciliation is NOT successful. \n\nThe Adjusted Statement Balance is \n"
                                           "10.00 LESS than the Book Balance.\n\nYou need to spend more or receive less."));
    EXPECT_EQ(checkAccept(one, money("1000"), money("1020"), Cash).outcome, AcceptCheck::Outcome::More);
    EXPECT_EQ(checkAccept(one, money("990"), money("1000"), Cash).outcome, AcceptCheck::Outcome::Balanced);
}

// A plain TEST, as reading an amount needs no ledger.
TEST(BankRecAmounts, StatementAmountsAreReadOrRefused)
{
    // A null amount marks text that must be refused. Grouping commas and outer spaces are
    // accepted, 99999999.99 still passes and 100000000 does not. A third decimal is refused rather
    // than rounded, and an empty field is refused rather than read as zero.
    const struct { const char* typed; const char* amount; } cases[] = {
        {"1,234.5", "1234.5"}, {" -12 ", "-12"}, {"99999999.99", "99999999.99"},
        {"12a", nullptr}, {"abc", nullptr}, {"100000000", nullptr}, {"1.005", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        QString why;
        const auto read = readAmount(QString::fromLatin1(c.typed), &why);
        if (c.amount) EXPECT_EQ(read, Currency::parse(QString::fromLatin1(c.amount))) << c.typed;
        else EXPECT_FALSE(read) << c.typed;
        // The reason is filled in exactly when the amount is refused, so a caller can show it
        // without a further check.
        EXPECT_EQ(why.isEmpty(), c.amount != nullptr) << c.typed;
    }
}

// A reconciliation of February 2026: a ledger deposit of June 2025 (the prior fiscal year and an
// earlier calendar year) shown 10.00 lower with a difference account, an added deposit, a bank
// error with an account, an uncleared bank error, one cleared and one open check.
class BankRecPosting : public ReconTest {
protected:
    void SetUp() override
    {
        ReconTest::SetUp();
        deposit = item(QDate(2025, 6, 20), "100", QStringLiteral("June rent"));
        open = item(QDate(2026, 2, 3), "-20", QStringLiteral("Open fee"));
        check(501, QDate(2026, 2, 10), acme, {"70"});
        check(502, QDate(2026, 2, 11), acme, {"30"});
        // Company, department, cash account and statement date; the rows are filled in below.
        input = {1, 10, Cash, QDate(2026, 2, 28), {}};
        RecRow added = newAdjustment(AdjustmentKind::Deposit, input.statementDate);
        added.book = added.statement = money("50");
        // The minus sign marks the number as an account. A positive key would be taken for the
        // IndexNumber of a ledger row.
        added.key = -Income;
        added.cleared = true;
        RecRow error = newAdjustment(AdjustmentKind::BankErrorAgainst, input.statementDate);
        error.book = error.statement = money("3");
        error.key = -Charges;
        error.cleared = true;
        // Stays uncleared and without an account, so posting has to pass over it: no expected
        // ledger row carries its amount of 1.
        RecRow favor = newAdjustment(AdjustmentKind::BankErrorInFavor, input.statementDate);
        favor.book = favor.statement = money("1");
        input.rows = {added, error, favor};
        // The rest comes from openItems, so keys and book amounts match the ledger. The deposit is
        // ticked at 90 with the missing 10 going to Rounding, and check 501 is ticked as it
        // stands. The open fee and check 502 stay unticked.
        for (RecRow r : openItems(ledger(), 1, 10, Cash, input.statementDate)) {
            if (r.key == deposit) { r.statement = money("90"); r.diffAccount = Rounding; r.cleared = true; }
            if (r.type == u"501") r.cleared = true;
            input.rows.push_back(r);
        }
        // Takes the place of the journal question. It keeps the text it was given and notes
        // whether a ledger transaction was open at that moment; the true in its answer keeps the
        // journal "Bank" for the adjustments that follow.
        hooks.askJournal = [this](const QString& info) {
            asked << info;
            if (ledger().transactionDepth() != 0) askedInTransaction = true;
            return JournalChoice{QStringLiteral("Bank"), true};
        };
    }
    QStringList transactions()
    {
        QStringList out;
        // IndexNumber order is the order of writing, so the expected lists also fix the sequence
        // in which posting adds its rows. FiscalYear is not set by item() and prints as 0 for its
        // rows.
        db::Query q = ledger().query(QStringLiteral("SELECT * FROM Transactions ORDER BY IndexNumber"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 [%5] [%6] %7 %8").arg(q.integer(QStringLiteral("AccountNumber")))
                       .arg(q.date(QStringLiteral("Date")).toString(Qt::ISODate)).arg(q.integer(QStringLiteral("FiscalYear")))
                       .arg(q.currency(QStringLiteral("Amount")).toString(), q.text(QStringLiteral("Journal")),
                            q.text(QStringLiteral("Source")), q.text(QStringLiteral("Description")))
                       .arg(q.integer(QStringLiteral("RecFlag")));
        return out;
    }
    QStringList reconciledChecks()
    {
        QStringList out;
        // Gives "number/sequence", which shows whether the header alone or also a detail row was
        // flagged.
        db::Query q = ledger().query(QStringLiteral("SELECT CheckNumber, Sequence FROM ApChecks WHERE ReconFlag <> 0 ORDER BY 1, 2"));
        while (q.next()) out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out;
    }

    qint64 deposit = 0, open = 0;
    PostInput input;
    PostHooks hooks;
    JournalState journal;
    QStringList asked;
    bool askedInTransaction = false;
};

TEST_F(BankRecPosting, WritesClearedMarksAdjustmentsAndDifferencesIntoBalancesAndEarlierYearsIntoBudgets)
{
    // Set before the call, because posting asks for confirmation before it writes.
    messages.answer(Msg::Yes);
    ASSERT_TRUE(Post_Recon(ledger(), input, journal, hooks));

    // The deposit now holds 90 and its difference row 10, so the old 100 is still there in total.
    // Each cleared adjustment adds a pair that sums to zero, its own account first and cash
    // second: -50 and 50, then 3 and -3. The difference row comes last and keeps the June date of
    // its item, while adjustments take the statement date.
    EXPECT_EQ(transactions(), (QStringList{
        QStringLiteral("1000 2025-06-20 0 90 [Receipts] [J-000001] June rent -1"),
        QStringLiteral("1000 2026-02-03 0 -20 [Receipts] [J-000001] Open fee 0"),
        QStringLiteral("4000 2026-02-28 2026 -50 [Bank] [ ] Deposit -1"),
        QStringLiteral("1000 2026-02-28 2026 50 [Bank] [ ] Deposit -1"),
        QStringLiteral("6000 2026-02-28 2026 3 [Bank] [ ] Bank Error Against -1"),
        QStringLiteral("1000 2026-02-28 2026 -3 [Bank] [ ] Bank Error Against -1"),
        QStringLiteral("7000 2025-06-20 0 10 [Receipts] [J-000001] June rent -1"),
    }));
    // 502 was not ticked, and for 501 the header alone is flagged.
    EXPECT_EQ(reconciledChecks(), QStringList{QStringLiteral("501/0")});
    // The journal was asked once, for the first adjustment, and kept for all later ones.
    EXPECT_EQ(asked, QStringList{QStringLiteral("DEPOSIT: 2/28/2026: Deposit\n-$50.00")});
    EXPECT_TRUE(journal.journalSet);
    EXPECT_FALSE(askedInTransaction);   // no other workstation waits on the question

    // Cash in February is 50 - 3 = 47. The June 2025 difference falls in the fiscal year before
    // the current one, so it goes to the P_ columns, -10 on cash and 10 on Rounding, and leaves
    // C_Month06 at 0. The original 100 appears nowhere, since item() writes no balances.
    const struct { qint32 account; const char* column; const char* amount; } balances[] = {
        {Cash, "C_Month02", "47"}, {Cash, "P_Month06", "-10"}, {Income, "C_Month02", "-50"},
        {Charges, "C_Month02", "3"}, {Rounding, "P_Month06", "10"}, {Rounding, "C_Month06", "0"},
    };
    for (const auto& b : balances)
        EXPECT_EQ(column(QStringLiteral("Balances"), QString::fromLatin1(b.column), b.account), money(b.amount))
            << b.account << " " << b.column;
    // Amounts of an earlier calendar year than today's also reach the Budgets actuals.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Budgets")), 2);
    EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Actual06"), Cash), money("-10"));
    EXPECT_EQ(column(QStringLiteral("Budgets"), QStringLiteral("Actual06"), Rounding), money("10"));
    EXPECT_TRUE(errorLog().isEmpty());
    // Posted items no longer qualify.
    const Rows left = openItems(ledger(), 1, 10, Cash, input.statementDate);
    // Left are the open fee and check 502. The new cash rows of the adjustments were written with
    // the reconciled flag and so do not come back as open items.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].key, open);
    EXPECT_EQ(left[1].type, QStringLiteral("502"));
}

// The difference row is the item's own row on the difference account; an adjustment names no
// vendor, check or category.
TEST_F(BankRecPosting, DifferenceRowsCopyTheItemAndAdjustmentsLeaveTheRestEmpty)
{
    // Values that differ from the defaults make the copying visible. This has to follow SetUp:
    // with check number 9 already set, openItems would have left the deposit out. Posting still
    // finds the row, as it looks it up by IndexNumber, company and amount.
    ledger().execute(QStringLiteral("UPDATE Transactions SET VendorNumber = 5, CheckNumber = 9, FiscalYear = 2025, "
                                    "MajorCategory = 1, MinorCategory = 4 WHERE IndexNumber = ?"), {deposit});
    messages.answer(Msg::Yes);
    ASSERT_TRUE(Post_Recon(ledger(), input, journal, hooks));
    QStringList rows;
    for (db::Query q(ledger(), QStringLiteral("SELECT * FROM Transactions WHERE AccountNumber IN (?, ?) ORDER BY IndexNumber"),
                     {Rounding, Income});
         q.next();) {
        QStringList row;
        for (const char* name : {"AccountNumber", "DepartmentNumber", "FiscalYear", "VendorNumber", "CheckNumber",
                                 "MajorCategory", "MinorCategory", "RecFlag"})
            row << (q.isNull(QLatin1String(name)) ? QStringLiteral("null") : QString::number(q.integer(QLatin1String(name))));
        rows << row.join(QLatin1Char('|'));
    }
    // The Income row was written before the Rounding row, so it comes first. The second line
    // repeats the 2025, 5, 9, 1 and 4 set above.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("4000|10|2026|null|0|null|null|-1"),
                                 QStringLiteral("7000|10|2025|5|9|1|4|-1")}));
}

TEST_F(BankRecPosting, MissingItemsAreLoggedAndSkippedAndAChangedCheckOpensCheckEntry)
{
    for (RecRow& r : input.rows) {
        // The lookup includes the amount, so 99 does not find the row that holds 100. The deposit
        // is then neither marked nor changed, and no difference row is written for it.
        if (r.key == deposit) r.book = money("99");            // the ledger row no longer holds this amount
        // A check with a different statement amount, 69 against 70, gets no difference row. It is
        // flagged as reconciled and handed to check entry.
        if (r.type == u"501") r.statement = money("69");
    }
    // No such check was inserted, so its header lookup finds nothing.
    RecRow gone = row(QStringLiteral("777"), "5", "5", true);
    input.rows.push_back(gone);
    QStringList edited;
    // Check entry opens after the posting committed: another workstation can write meanwhile.
    hooks.editCheck = [&](const QString& key) {
        edited << key;
        EXPECT_EQ(ledger().transactionDepth(), 0);
        EXPECT_EQ(reconciledChecks(), QStringList{QStringLiteral("501/0")});
    };
    messages.answer(Msg::Yes);
    ASSERT_TRUE(Post_Recon(ledger(), input, journal, hooks));
    // The key holds the check number in six digits, the company in three and the department in
    // four: 501, 1 and 10 give 000501(*001/0010*).
    EXPECT_EQ(edited, QStringList{QStringLiteral("000501(*001/0010*)")});
    // The logged text is the query that found no row, with its values filled in, so the 99 that
    // did not match can be read from the log.
    EXPECT_EQ(errorLog(), (QStringList{
        QStringLiteral("RECON: SELECT * FROM Transactions WHERE IndexNumber = %1 AND CompanyNumber = 1 AND Amount = 99").arg(deposit),
        QStringLiteral("RECON: SELECT * FROM ApChecks WHERE Company = 1 AND Department = 10 AND CheckNumber = 777 AND Sequence = 0"),
    }));
    // With the deposit skipped, the -10 that would have gone to cash for June 2025 is missing
    // here.
    EXPECT_EQ(column(QStringLiteral("Balances"), QStringLiteral("P_Month06"), Cash), Currency());
    EXPECT_EQ(reconciledChecks(), QStringList{QStringLiteral("501/0")});
}

TEST_F(BankRecPosting, DeclinedOrFailedPostingChangesNothing)
{
    // A copy of the whole table as text, so that any leftover of the failed posting shows up in
    // the comparison.
    const QStringList before = transactions();
    messages.answer(Msg::No);
    EXPECT_FALSE(Post_Recon(ledger(), input, journal, hooks));
    // The confirmation comes before the journal question, so after a No the user is not asked
    // anything further.
    EXPECT_TRUE(asked.isEmpty());

    // The difference row is written last: failing there leaves everything before it undone.
    testsupport::refuseWrites(ledger(), QStringLiteral("fail_difference"), QStringLiteral("BEFORE INSERT ON Transactions"),
                              QStringLiteral("NEW.AccountNumber = 7000"), QStringLiteral("disk full"));
    messages.answer(Msg::Yes);
    EXPECT_FALSE(Post_Recon(ledger(), input, journal, hooks));
    // The deposit is back at 100 and unflagged, and the adjustment rows written before the failing
    // insert are gone.
    EXPECT_EQ(transactions(), before);
    EXPECT_TRUE(reconciledChecks().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Balances")), 0);
    // The journal was answered during the failed attempt, but the caller's state does not keep
    // that answer.
    EXPECT_FALSE(journal.journalSet);
    EXPECT_EQ(ledger().transactionDepth(), 0);
    // The declined confirmation, the accepted one, and the error.
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].flags & Msg::Critical, Msg::Critical);
    EXPECT_EQ(messages.shown[2].title, Title);
    EXPECT_TRUE(messages.shown[2].text.contains(QStringLiteral("disk full"))) << messages.shown[2].text.toStdString();
    // The error-log row of the failure stays.
    ASSERT_EQ(errorLog().size(), 1);
    EXPECT_TRUE(errorLog()[0].contains(QStringLiteral("disk full")));
}

// Posting records what it posted in its own transaction, so a saved file left behind by a
// posting that ended before the file was removed (a crash, a kill) is refused on reload, and
// the same reconciliation is never posted twice.
TEST_F(BankRecPosting, AReconciliationIsPostedOnceAndItsSavedFileIsRefusedAfterwards)
{
    const Saved saved{1, 10, input.statementDate, money("0"), input.rows, QStringLiteral("6f1c-recon")};
    const QString path = folder.file(savedFileName(1, 10, input.statementDate));
    // Nothing in this test removes the file after posting, which leaves the same state as a
    // program that ended in between.
    BankRecGrid::writeSaved(path, saved);
    // Posting stores the identity and the file name in PostedReconciliations, where the count
    // below looks them up.
    input.reconciliationId = saved.id;
    input.fileName = savedFileName(1, 10, input.statementDate);
    messages.answer(Msg::Yes);
    ASSERT_TRUE(Post_Recon(ledger(), input, journal, hooks));
    const QStringList posted = transactions();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PostedReconciliations WHERE ReconciliationID = ? AND Company = 1 "
                                   "AND Department = 10 AND StatementDate = ? AND FileName = ?"),
                    {saved.id, input.statementDate, input.fileName}), 1);

    // Turns the exception of loadSaved into its text. An empty result means that the file was
    // loaded.
    const auto refusal = [&](const QString& file) -> QString {
        try {
            BankRecGrid::loadSaved(ledger(), file);
        } catch (const AppError& e) {
            return e.description();
        }
        return QString();
    };
    // The date is the day of posting, which is the test's today, and not the statement date of 28
    // February.
    EXPECT_EQ(refusal(path), QStringLiteral("The reconciliation saved in %1 was posted on 03/15/2026 at ").arg(path) +
                                 Clock::now().time().toString(QStringLiteral("h:mm AP")) + QStringLiteral(" and cannot be posted again."));
    // A file of the same reconciliation saved before files carried its identity.
    BankRecGrid::writeSaved(path, Saved{1, 10, input.statementDate, money("0"), input.rows, QString()});
    EXPECT_TRUE(refusal(path).contains(QStringLiteral("was posted on 03/15/2026"))) << refusal(path).toStdString();
    // A later reconciliation of the same statement is a new one.
    BankRecGrid::writeSaved(path, Saved{1, 10, input.statementDate, money("0"), input.rows, QStringLiteral("77aa-recon")});
    // Path, company, department, statement date and rows are the same as before and just the
    // identity differs, so a differing identity is enough to let the file load.
    EXPECT_EQ(refusal(path), QString());

    // Posting the same reconciliation again writes nothing and says when it was posted.
    messages.shown.clear();
    // input still carries the identity posted above. The confirmation is asked again before the
    // earlier posting is reported, which makes the two messages counted below.
    messages.answer(Msg::Yes);
    EXPECT_FALSE(Post_Recon(ledger(), input, journal, hooks));
    EXPECT_EQ(transactions(), posted);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[1].text.startsWith(QStringLiteral("This reconciliation was posted on 03/15/2026")))
        << messages.shown[1].text.toStdString();
    // The refused attempt adds no second record.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PostedReconciliations")), 1);
}

}  // namespace
