// Manual journal entry rules: which lines are saved, the balance check over exactly those,
// numbering from Control.GLSourceNumber (atomic across workstations), the journal padding and
// one transaction per entry.
#include "test_posting_fixture.h"
#include "ledger/JournalEntry.h"
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace JournalEntry;

namespace {

// A null account sets both account and accountBlank, so line(QVariant(), "5") is an amount typed
// without an account. The department defaults to 101, so a test that wants it absent has to pass
// QVariant() as the third argument.
Line line(QVariant account, const char* amount, QVariant department = 101, const char* description = "")
{
    Line l;
    l.account = account;
    l.accountBlank = account.isNull();
    l.department = department;
    l.description = QString::fromLatin1(description);
    l.amount = QString::fromLatin1(amount);
    return l;
}

class GLentryRules : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addAccount(1, QStringLiteral("Cash"));
        addAccount(2, QStringLiteral("Rent"));
    }
    // Source and check number default to empty, which is the combination that makes save() draw a
    // journal number. Company 1 is filled in here, so a test that needs none overwrites the field
    // afterwards.
    Entry entry(std::vector<Line> lines, const char* source = "", const char* check = "")
    {
        Entry e;
        e.company = 1;
        e.date = QDate(2026, 3, 10);
        e.journal = QStringLiteral("Cash");
        e.source = QString::fromLatin1(source);
        e.checkNumber = QString::fromLatin1(check);
        e.lines = std::move(lines);
        return e;
    }
    void setCounter(const QVariant& n) { ledger().execute(QStringLiteral("UPDATE Control SET GLSourceNumber = ?"), {n}); }
    QVariant counter() { return ledger().scalar(QStringLiteral("SELECT GLSourceNumber FROM Control")); }
    // Returns one element per staged line, not per entry, so a saved entry of two lines puts its
    // source in the list twice.
    QStringList stagedSources()
    {
        QStringList out;
        db::Query q(ledger(), QStringLiteral("SELECT Source FROM TransactionTemp ORDER BY IndexNumber"));
        while (q.next()) out << q.text(QStringLiteral("Source"));
        return out;
    }
};

TEST_F(GLentryRules, ChecksInOrderAndBalanceCountsOnlySavedLines)
{
    // Each row holds the lines, whether a company is set, and the one result check() must give.
    // Where a row breaks more than one rule, the expected value fixes which rule is asked first.
    // An amount of "0" and an empty amount both count as nothing to save.
    const struct { const char* name; std::vector<Line> lines; bool company; Check result; } cases[] = {
        {"nothing but zeros", {line(1, "0"), line(2, "")}, true, Check::NoEntries},
        {"no company", {line(1, "100"), line(2, "-100")}, false, Check::NoCompany},
        {"100 and -60", {line(1, "100"), line(2, "-60")}, true, Check::Unbalanced},
        {"balanced", {line(1, "100.25"), line(2, "-100.25")}, true, Check::Ready},
        // The amount without an account is not saved, so it does not unbalance the entry...
        {"line without account", {line(1, "100"), line(2, "-100"), line(QVariant(), "50")}, true, Check::Ready},
        // ...and one that is saved cannot hide behind it.
        {"unsaved line hiding a gap", {line(1, "100"), line(QVariant(), "-100")}, true, Check::Unbalanced},
        // A saved line needs its department, and that refusal comes before the balance question.
        {"line without department", {line(1, "100"), line(2, "-100", QVariant())}, true, Check::NoDepartment},
        {"unbalanced without department", {line(1, "100", QVariant()), line(2, "-60")}, true, Check::NoDepartment},
        {"zero line without department", {line(1, "5"), line(2, "-5"), line(2, "0", QVariant())}, true, Check::Ready},
    };
    for (const auto& c : cases) {
        Entry e = entry(c.lines);
        if (!c.company) e.company = QVariant();
        EXPECT_EQ(check(e), c.result) << c.name;
    }
    Entry longJournal = entry({line(1, "5"), line(2, "-5")});
    // Twenty-one characters is one more than the 20 that a journal name is padded to when it is
    // staged.
    longJournal.journal = QString(21, QLatin1Char('J'));
    EXPECT_EQ(check(longJournal), Check::JournalTooLong);
    // total() also adds the line that has no account: 100 - 60 + 7 = 47. check() leaves such a
    // line out, so the two can disagree about the same lines.
    EXPECT_EQ(total({line(1, "100"), line(2, "-60"), line(QVariant(), "7")}), money("47"));
    EXPECT_EQ(message(Check::Unbalanced), QStringLiteral("Entries do not balance.  Save anyway?"));
}

TEST_F(GLentryRules, NumberingAndSources)
{
    // The counter holds the last number given out: 41 is raised to 42 first, and 42 is then used,
    // padded to six digits.
    setCounter(41);
    const std::vector<Line> lines{line(1, "100", 101, "Rent in"), line(2, "-100", 102)};
    EXPECT_EQ(save(ledger(), entry(lines)).source, QStringLiteral("J-000042"));
    EXPECT_EQ(counter().toLongLong(), 42);
    EXPECT_EQ(save(ledger(), entry(lines)).source, QStringLiteral("J-000043"));
    // With a check number and no source the entry is marked "*" and draws no number. A typed
    // source is kept and draws none either, which is why the counter still reads 43 after four
    // saves.
    EXPECT_EQ(save(ledger(), entry(lines, "", "1234")).source, QStringLiteral("*"));
    EXPECT_EQ(save(ledger(), entry(lines, "Deposit 7")).source, QStringLiteral("Deposit 7"));
    EXPECT_EQ(counter().toLongLong(), 43);
    EXPECT_EQ(stagedSources(), QStringList({"J-000042", "J-000042", "J-000043", "J-000043", "*", "*", "Deposit 7", "Deposit 7"}));

    setCounter(QVariant());   // an empty counter counts as 0
    EXPECT_EQ(save(ledger(), entry(lines)).source, QStringLiteral("J-000001"));

    // The number is taken even when no line qualifies.
    EXPECT_EQ(save(ledger(), entry({line(QVariant(), "5")})).staged, 0);
    // J-000001 left the counter at 1, so 2 is the step taken by the entry that staged nothing.
    EXPECT_EQ(counter().toLongLong(), 2);
}

TEST_F(GLentryRules, StagedLinesCarryTheirKeysAndThePaddedJournal)
{
    // Two of the four lines drop out, one for its missing account and one for its zero amount. The
    // remaining two are given with account 2 before account 1, so the rows read back below show
    // that the typed order is kept rather than sorted by account.
    Entry e = entry({line(2, "-60", 102, "Second"), line(QVariant(), "5"), line(1, "0"), line(1, "60", 101, "First")},
                    "Typed", "77");
    EXPECT_EQ(save(ledger(), e).staged, 2);
    db::Query q(ledger(), QStringLiteral("SELECT * FROM TransactionTemp ORDER BY IndexNumber"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("CompanyNumber")), 1);
    EXPECT_EQ(q.integer(QStringLiteral("DepartmentNumber")), 102);
    EXPECT_EQ(q.integer(QStringLiteral("AccountNumber")), 2);
    EXPECT_EQ(q.date(QStringLiteral("Date")), QDate(2026, 3, 10));
    EXPECT_EQ(q.integer(QStringLiteral("CheckNumber")), 77);
    // The name is right-aligned in 20 characters: 16 spaces and the four letters of "Cash".
    EXPECT_EQ(q.text(QStringLiteral("Journal")), QString(16, QLatin1Char(' ')) + QStringLiteral("Cash"));
    EXPECT_EQ(q.text(QStringLiteral("Description")), QStringLiteral("Second"));
    EXPECT_EQ(q.currency(QStringLiteral("Amount")), money("-60"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("DepartmentNumber")), 101);
    EXPECT_EQ(q.integer(QStringLiteral("AccountNumber")), 1);
    EXPECT_FALSE(q.next());
}

TEST_F(GLentryRules, AFailingLineStagesNothingAndKeepsTheCounter)
{
    setCounter(9);
    // Only account 2 is refused, and it is on the second line, so the first line has already been
    // accepted when the failure comes. An empty table afterwards therefore means that the first
    // insert was undone as well.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON TransactionTemp"),
                              QStringLiteral("NEW.AccountNumber = 2"), QStringLiteral("refused"));
    EXPECT_THROW(save(ledger(), entry({line(1, "10"), line(2, "-10")})), AppError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
    EXPECT_EQ(counter().toLongLong(), 9);
    // A depth above zero would mean the failed save left its transaction open, and later writes
    // would land inside it.
    EXPECT_EQ(ledger().transactionDepth(), 0);
}

TEST_F(GLentryRules, ALineWithoutDepartmentIsNamedAndNothingIsStaged)
{
    setCounter(9);
    const Entry e = entry({line(1, "10"), line(QVariant(), "3", QVariant()), line(2, "-10", QVariant())});
    // The second line has no department either, but without an account it is not saved and so is
    // passed over. The result counts from 1 over all lines as typed, giving 3; counting only saved
    // lines would give 2.
    EXPECT_EQ(lineWithoutDepartment(e.lines), 3);
    EXPECT_EQ(message(Check::NoDepartment, 3), QStringLiteral("Line 3 has no department. Choose its department before saving."));
    // The exception is caught by hand because its number and text are checked, not just its type.
    try {
        save(ledger(), e);
        ADD_FAILURE() << "saved without a department";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), JetError::RequiredNull);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Line 3 ")));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
    EXPECT_EQ(counter().toLongLong(), 9);
}

TEST_F(GLentryRules, WhatTheWindowNeedsComesFromTheOpenLedger)
{
    addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
    // The second company has its own department, so departments(2) must return 201 alone and not
    // 101.
    addCompany(2, 12, 2026, QStringLiteral("Birch Lane"));
    addDepartment(101, 1, QStringLiteral("North"));
    addDepartment(201, 2, QStringLiteral("East"));
    ledger().execute(QStringLiteral("INSERT INTO JournalNames (JournalName) VALUES ('Cash')"));
    ledger().execute(QStringLiteral("INSERT INTO BatchJrnHeader (BatchName, Company, Journal, Source) VALUES ('Rent', -1, 'Cash', 'Monthly')"));
    // The id is read straight after the header's insert, because another insert in between could
    // replace it.
    const qint64 key = ledger().lastInsertId();

    const Lists l = lists();
    ASSERT_EQ(l.templates.size(), 1);
    EXPECT_EQ(l.templates[0].key.toLongLong(), key);
    EXPECT_EQ(l.companies.size(), 2);
    ASSERT_EQ(l.journals.size(), 1);
    EXPECT_EQ(l.journals[0].text, QStringLiteral("Cash"));
    ASSERT_EQ(l.accounts.size(), 2);
    EXPECT_EQ(l.accounts[0].key.toLongLong(), 1);          // by description: Cash, Rent
    const auto east = departments(2);
    ASSERT_EQ(east.size(), 1);
    EXPECT_EQ(east[0].key.toLongLong(), 201);
    EXPECT_TRUE(readTemplate(key).company.isNull());      // a negative company selects none
    EXPECT_EQ(save(entry({line(1, "4"), line(2, "-4")})).staged, 2);

    // No ledger open: raised as an unset object, never a crash.
    const auto open = TavrelGlobal::gLedgerDb;
    // The copy in open keeps the database alive while the global is empty. EXPECT_THROW does not
    // leave the test when it fails, so the line that puts the ledger back is reached either way.
    TavrelGlobal::gLedgerDb.reset();
    EXPECT_THROW(save(entry({line(1, "4"), line(2, "-4")})), AppError);
    EXPECT_THROW(readTemplate(key), AppError);
    TavrelGlobal::gLedgerDb = open;
}

TEST_F(GLentryRules, TwoWorkstationsNeverShareANumber)
{
    constexpr int perProcess = 25;
    // The path is taken before the fork so that the child can open a connection of its own. Both
    // processes using the one inherited connection would not stand for two workstations.
    const QString path = ledger().path();
    const auto saveMany = [&](db::Database& d) {
        for (int i = 0; i < perProcess; ++i) save(d, entry({line(1, "1"), line(2, "-1")}));
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) testsupport::endChild([&] {
        auto own = db::Database::open(path);
        saveMany(*own);
        return 0;
    });
    // EXPECT rather than ASSERT, so that the child is still waited for if a save in the parent
    // throws.
    EXPECT_NO_THROW(saveMany(ledger()));
    int status = 0;
    // The staged rows are read only after the child has ended; earlier, some of its entries could
    // be missing.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList sources = stagedSources();
    // Two processes save 25 entries of two lines each, which makes 100 rows. They must carry 50
    // different sources; a number given out twice would make the set smaller.
    ASSERT_EQ(sources.size(), 4 * perProcess);
    EXPECT_EQ(std::set<QString>(sources.begin(), sources.end()).size(), size_t(2 * perProcess));
    EXPECT_EQ(counter().toLongLong(), 2 * perProcess);
}

}  // namespace
