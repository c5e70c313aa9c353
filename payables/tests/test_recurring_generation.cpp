// Unattended generation of recurring invoices: the due-date steps, one transaction per
// template, failures that do not stop the later templates, check numbers that never repeat,
// staging, and the main window's daily timer.
#include "RecurringFixture.h"
#include "core/BatchInvoiceTimer.h"
#include "payables/RecurringGeneration.h"
#include "payables/Memos.h"

using namespace TavrelGlobal;
using namespace RecurringGeneration;

namespace {

// Steps by month keep the day number and let a missing day run over into the next month: January
// 31 plus one month is February 31, so March 2 in 2024 and March 3 in 2023. QDate::addMonths stops
// at the last day of the month instead, so using it alone would fail these rows.
TEST(RecurringDueDate, EachFrequencyMovesTheDateOnWithMonthEndsRollingOver)
{
    // SemiMonthly is a step of 14 days, not half a calendar month: February 22 plus 14 is day 36,
    // and less the 29 days of February 2024 that gives March 7.
    const struct { QDate due; int frequency; QDate next; } cases[] = {
        {{2024, 3, 3}, OnDemand, {2024, 3, 3}},
        {{2023, 12, 28}, Weekly, {2024, 1, 4}},
        {{2024, 2, 22}, SemiMonthly, {2024, 3, 7}},
        {{2024, 1, 31}, Monthly, {2024, 3, 2}},       // leap year: February has 29 days
        {{2023, 1, 31}, Monthly, {2023, 3, 3}},
        {{2023, 12, 15}, Monthly, {2024, 1, 15}},
        {{2023, 11, 30}, BiMonthly, {2024, 1, 30}},
        {{2023, 12, 31}, BiMonthly, {2024, 3, 2}},    // month 14: February 31st of the next year
        {{2023, 11, 10}, Quarterly, {2024, 2, 10}},
        {{2024, 11, 30}, Quarterly, {2025, 3, 2}},
        {{2024, 2, 29}, Yearly, {2025, 3, 1}},
        {{2024, 12, 31}, Yearly, {2025, 12, 31}},
        {{2024, 1, 1}, 7, {2024, 1, 1}},              // outside the list: left as it is
        {{2024, 1, 1}, -1, {2024, 1, 1}},
    };
    // The date and frequency are streamed because one assertion serves every row; without them a
    // failure would not say which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(nextDueDate(c.due, c.frequency), c.next) << c.due.toString(Qt::ISODate).toStdString() << " " << c.frequency;
}

// Modes 1 and 2 take the first 11 characters of the description ("Monthly Ren"), mode 1 with the
// due date behind them. Modes 0 to 2 carry the suffix from the first try, while mode 3 uses the
// bare description and adds a suffix from n = 2 on.
TEST(RecurringNumbering, ByTheLedgerSettingWithTheTriedSuffix)
{
    const QDate due(2024, 3, 3);
    // Exactly as long as the limit of 32 passed below, so a suffix can only fit by displacing
    // text: 30 letters plus "-3" make 32 again.
    const QString wide(32, QLatin1Char('w'));
    const struct { int mode; QString description; int n; QString expected; } cases[] = {
        {0, QStringLiteral("Rent"), 1, QStringLiteral("20240303-1")},
        {0, QStringLiteral("Rent"), 2, QStringLiteral("20240303-2")},
        {1, QStringLiteral("Monthly Rent Pier"), 1, QStringLiteral("Monthly Ren20240303-1")},
        {2, QStringLiteral("Monthly Rent Pier"), 12, QStringLiteral("Monthly Ren-12")},
        {3, QStringLiteral("Rent"), 1, QStringLiteral("Rent")},
        {3, QStringLiteral("Rent"), 2, QStringLiteral("Rent-2")},
        {7, wide, 3, QString(30, QLatin1Char('w')) + QStringLiteral("-3")},   // cut to the field, the suffix kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoiceNumber(c.mode, c.description, due, c.n, 32), c.expected) << c.mode << " n=" << c.n;
}

// Ledger prepared for direct generation: RecurStaging = 1 sends the results to Invoices, and
// RecurInvoice = 1 selects numbers made of description, date and suffix. Tests that need another
// route or numbering update Control before they call generate().
class Generation : public RecurringTest {
protected:
    void SetUp() override
    {
        RecurringTest::SetUp();
        // BatchDate starts one day before the test clock's March 15, so a test can see generation
        // move it to today.
        ledger().execute(QStringLiteral("UPDATE Control SET RecurStaging = 1, RecurInvoice = 1, BatchDate = '2026-03-14'"));
        batch = addBatch(QStringLiteral("Monthly"), 0);
    }
    // Ordered by key, the dates come out in the order in which the test added its templates.
    QString dueDates() { return testsupport::joinedColumn(ledger(), QStringLiteral("SELECT PayDueDate FROM InvoicesBatch ORDER BY InvoiceKey")); }
    qint32 batch = 0;
};

// The due dates sit around the clock's day, March 15: Power is due today and is attempted, Later
// is due tomorrow and is left alone. Each template has its own transaction, so Power's failure
// undoes its own rows but not those of Rent or Water.
TEST_F(Generation, AFailingTemplateIsReportedAndRolledBackWhileTheOthersAreGenerated)
{
    const qint64 first = addTemplate(batch, {acme, QStringLiteral("Rent"), "900.00", 0, {}, QDate(2026, 3, 1), Monthly, 2,
                                             QStringLiteral("March rent")});
    // Power has a check date although its check number is 0; the other three templates have
    // neither.
    const qint64 second = addTemplate(batch, {bolt, QStringLiteral("Power"), "60.00", 0, QDate(2026, 1, 1), QDate(2026, 3, 15),
                                              Monthly});
    addTemplate(batch, {bolt, QStringLiteral("Water"), "30.00", 0, {}, QDate(2026, 2, 20), Quarterly});
    addTemplate(batch, {bolt, QStringLiteral("Later"), "30.00", 0, {}, QDate(2026, 3, 16), Monthly});
    // The second template fails at its last step, moving its due date.
    testsupport::refuseWrites(ledger(), QStringLiteral("fail"), QStringLiteral("BEFORE UPDATE OF PayDueDate ON InvoicesBatch"),
                              QStringLiteral("OLD.InvoiceKey = %1").arg(second), QStringLiteral("disk full"));

    const Summary s = generate(ledger());
    EXPECT_EQ(s.generated, 2);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("Rent20260301-1"), QStringLiteral("Water20260220-1")}));
    // Rent moves a month and Water a quarter. Power keeps March 15 because its update was refused,
    // so it is still due at the next generation; Later was not touched.
    EXPECT_EQ(dueDates(), QStringLiteral("2026-04-01,2026-03-15,2026-05-20,2026-03-16"));
    // Two lines from Rent and one from Water; the lines of the failed template went with its
    // rollback.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CheckNumbers")), 0) << "the failed template's check number went back";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE PayFlag = 1")), 2);
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, batch, false)), QStringLiteral("March rent"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].flags, Msg::Critical);
    EXPECT_EQ(messages.shown[0].title, Title);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("\"Power\" of vendor %1 was not generated").arg(bolt)));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("disk full")));
    // The day counts as done even though a template failed: the date moves on both in the ledger
    // and in the global that the timer tests set.
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT BatchDate FROM Control")).toDate(), Clock::today());
    EXPECT_EQ(gBatchDate, Clock::today());
    (void)first;
}

// A template two periods behind catches up one period per generation. The run on March 15 makes
// the February 10 invoice and moves the due date to March 10, which is already past, yet that
// invoice only comes with the second run.
TEST_F(Generation, APrePaidTemplateNeverRepeatsACheckNumber)
{
    ledger().execute(QStringLiteral("UPDATE Control SET RecurInvoice = 0"));
    addTemplate(batch, {acme, QStringLiteral("Rent"), "900.00", 1201, QDate(2026, 1, 5), QDate(2026, 2, 10), Monthly});
    generate(ledger());
    Clock::set(QDateTime(QDate(2026, 3, 16), QTime(8, 0)));
    generate(ledger());
    // The numbers come from a series of their own and not from the template's 1201, so a second
    // generation cannot reuse the first one's number.
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckNumber FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("800000,800001"));
    // Each check is dated with the due date of its invoice, not with the January 5 stored in the
    // template.
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckDate FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("2026-02-10,2026-03-10"));
    // count() serves here to read one integer value; the result is the check number itself, not a
    // number of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT CheckNumber FROM InvoicesBatch")), 1201) << "the template keeps its own";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Generation, StagedWhileRecurStagingIsOff)
{
    ledger().execute(QStringLiteral("UPDATE Control SET RecurStaging = 0"));
    addTemplate(batch, {acme, QStringLiteral("Rent"), "900.00", 0, {}, QDate(2026, 3, 1), Monthly, 2});
    EXPECT_EQ(generate(ledger()).generated, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    EXPECT_EQ(invoiceNumbers(QStringLiteral("InvoicesPending")), QStringList{QStringLiteral("Rent20260301-1")});
    // The join on InvoiceKey proves that the two lines hang on the pending invoice and not merely
    // that two rows exist.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvPendDistributions d JOIN InvoicesPending p ON p.InvoiceKey = d.InvoiceKey")),
              2);
}

// The suffix starts at 1 and rises until the vendor has no invoice of that number. Rent and Water
// share vendor and date, so in mode 0 the second one finds 20260301-1 taken and becomes
// 20260301-2.
TEST_F(Generation, ANumberAlreadyHeldTakesTheNextFreeSuffix)
{
    // Two templates of one vendor due the same day, and a description that repeats every period.
    ledger().execute(QStringLiteral("UPDATE Control SET RecurInvoice = 0"));
    addTemplate(batch, {acme, QStringLiteral("Rent"), "900.00", 0, {}, QDate(2026, 3, 1), Monthly});
    addTemplate(batch, {acme, QStringLiteral("Water"), "30.00", 0, {}, QDate(2026, 3, 1), Monthly});
    EXPECT_EQ(generate(ledger()).generated, 2);
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("20260301-1"), QStringLiteral("20260301-2")}));

    ledger().execute(QStringLiteral("UPDATE Control SET RecurInvoice = 2"));
    // A template keeps its description in the InvoiceNumber column, which is why Water is found by
    // that name.
    ledger().execute(QStringLiteral("DELETE FROM InvoicesBatch WHERE InvoiceNumber = 'Water'"));
    // In InvoicesBatch PayFlag holds the frequency, and 0 makes the template on demand. The due
    // date is put back because the first generation moved it to April 1.
    ledger().execute(QStringLiteral("UPDATE InvoicesBatch SET PayFlag = 0, PayDueDate = '2026-03-01'"));
    for (const int day : {16, 17}) {   // on demand: due at every generation
        Clock::set(QDateTime(QDate(2026, 3, day), QTime(8, 0)));
        EXPECT_EQ(generate(ledger()).generated, 1);
    }
    // mid(2) skips the two invoices of the first part. Mode 2 has no date in the number, so only
    // the suffix tells the two days apart.
    EXPECT_EQ(invoiceNumbers().mid(2), (QStringList{QStringLiteral("Rent-1"), QStringLiteral("Rent-2")}));
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

// Incomplete templates are not failures. The undated one is never due, so it adds to neither
// count: five templates, four generated, none failed.
TEST_F(Generation, TemplatesWithoutLinesVendorOrFrequencyAreStillGenerated)
{
    addTemplate(batch, {acme, QStringLiteral("No lines"), "10.00", 0, {}, QDate(2026, 3, 1), Monthly, 0});
    addTemplate(batch, {9999, QStringLiteral("Gone"), "10.00", 0, {}, QDate(2026, 3, 1), Monthly});
    addTemplate(batch, {acme, QStringLiteral("Odd"), "10.00", 0, {}, QDate(2026, 3, 1), 9});
    addTemplate(batch, {acme, QStringLiteral("Unset"), "10.00", 0, {}, QDate(2026, 3, 1), QVariant()});
    addTemplate(batch, {acme, QStringLiteral("Undated"), "10.00", 0, {}, QVariant(), Monthly});
    const Summary s = generate(ledger());
    EXPECT_EQ(s.generated, 4);
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("No lines20260301-1"), QStringLiteral("Gone20260301-1"),
                                             QStringLiteral("Odd20260301-1"), QStringLiteral("Unset20260301-1")}));
    // Gone, Odd and Unset bring one line each; the template without lines yields an invoice with
    // no distribution.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions")), 3);
    // Four dates for five templates: the undated one leaves no entry in the joined text.
    EXPECT_EQ(dueDates(), QStringLiteral("2026-04-01,2026-04-01,2026-03-01,2026-03-01")) << "outside the list: the due date stays";
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

// Adds the timer's process-wide state to the ledger setup: the check it calls, the on switch, the
// last batch date and the checked flag. These outlive a test, so they are set afresh before each
// one.
class GenerationTimer : public Generation {
protected:
    void SetUp() override
    {
        Generation::SetUp();
        BatchInvoiceTimer::setCheck([] { BatchInvoiceCheck(); });
        gBatchOn = true;
        // Yesterday by the test clock; together with the cleared flag this makes the first tick
        // due.
        gBatchDate = QDate(2026, 3, 14);
        gBatchChecked = false;
    }
    void TearDown() override
    {
        // The callback and the switch are withdrawn before the base class tears down, so no later
        // tick can start a generation through them.
        BatchInvoiceTimer::setCheck({});
        gBatchOn = false;
        Generation::TearDown();
    }
};

// The timer function returns true when it ran the check on this tick and false when it had nothing
// to do, so the return value and the invoice count are tested side by side.
TEST_F(GenerationTimer, RunsOnceADayWhileBatchInvoicesAreOnAndAgainAfterMidnight)
{
    // An on-demand template is generated at every generation, so each run shows.
    addTemplate(batch, {acme, QStringLiteral("Call"), "50.00", 0, {}, QDate(2026, 3, 1), OnDemand});
    ledger().execute(QStringLiteral("UPDATE Control SET RecurInvoice = 3"));
    auto invoices = [&] { return count(QStringLiteral("SELECT count(*) FROM Invoices")); };

    gBatchOn = false;
    EXPECT_FALSE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    EXPECT_EQ(invoices(), 0);

    gBatchOn = true;
    EXPECT_TRUE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    EXPECT_EQ(invoices(), 1);
    Clock::set(QDateTime(QDate(2026, 3, 15), QTime(23, 59)));
    EXPECT_FALSE(BatchInvoiceTimer::BatchInvoiceChecker_Timer()) << "never twice on one day";

    ledger().execute(QStringLiteral("DELETE FROM Invoices"));   // the same number may be made again
    // Two minutes after the refused tick, but on a new date: the calendar day decides, not the
    // hours passed.
    Clock::set(QDateTime(QDate(2026, 3, 16), QTime(0, 1)));
    EXPECT_TRUE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    EXPECT_EQ(invoices(), 1);
    EXPECT_FALSE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT BatchDate FROM Control")).toDate(), QDate(2026, 3, 16));

    // Without a ledger the day still counts as done: no message on every tick.
    auto ledgerDbKept = gLedgerDb;
    // The checks up to the restore are EXPECT and not ASSERT on purpose of control flow: an ASSERT
    // that failed would leave the function and the global would stay empty for the teardown.
    gLedgerDb.reset();
    Clock::set(QDateTime(QDate(2026, 3, 17), QTime(7, 0)));
    EXPECT_TRUE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    EXPECT_FALSE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    // Two ticks without a ledger give one message, and the earlier runs gave none.
    EXPECT_EQ(messages.shown.size(), 1u);
    gLedgerDb = ledgerDbKept;
}

TEST_F(GenerationTimer, WaitsWhileAWriteIsOpenAndRunsOnTheNextTick)
{
    addTemplate(batch, {acme, QStringLiteral("Call"), "50.00", 0, {}, QDate(2026, 3, 1), OnDemand});
    {
        db::Transaction other(ledger());   // another window inside its write
        EXPECT_FALSE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
        // The skipped tick must not mark the day as done; due() staying true is what lets the next
        // tick catch up without a change of date.
        EXPECT_TRUE(BatchInvoiceTimer::due());
    }   // and it rolls back
    EXPECT_TRUE(BatchInvoiceTimer::BatchInvoiceChecker_Timer());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 1);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT BatchDate FROM Control")).toDate(), Clock::today());
}

}  // namespace
