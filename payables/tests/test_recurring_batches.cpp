// Recurring batches: the batch records, removing a batch whole, and the batch processing run
// with its numbering options, prompt answers, check numbers and memo copy.
#include "RecurringFixture.h"
#include "payables/BatchRun.h"
#include "platform/VbRuntime.h"
#include "payables/Memos.h"

using namespace TavrelGlobal;
using BatchRun::PromptReply;
using BatchRun::PromptRequest;

namespace {

// Checks how each option builds a number from the description, the manual text, the department and
// the run date. The try count n adds a suffix from 2 on, which is how a run gets past a number
// already in use.
TEST(BatchNumbering, OptionsBuildTheNumberAndKeepTheSuffixAtTheWidthLimit)
{
    const QDate run(2024, 3, 3);
    const QString longDesc = QStringLiteral("Pier 9 monthly service contract");   // 31 characters
    // Options 1 and 2 cut the description to 11 characters, "Monthly Ren". Option 5 starts with
    // the department in three digits, 010. The suffix is never cut; the text before it gives way:
    // 32 characters with "-2" keep 30, and with "-12" they keep 29. In option 6 the 31 characters
    // and the six-digit date make 37, so just the date's first digit fits. Option -1 ignores n and
    // returns the description alone.
    const struct { int option; QString description, manual; int n; QString expected; } cases[] = {
        {0, QStringLiteral("Rent"), QString(), 1, QStringLiteral("20240303")},
        {0, QStringLiteral("Rent"), QString(), 2, QStringLiteral("20240303-2")},
        {1, QStringLiteral("Monthly Rent Pier"), QString(), 1, QStringLiteral("Monthly Ren20240303")},
        {2, QStringLiteral("Monthly Rent Pier"), QString(), 3, QStringLiteral("Monthly Ren-3")},
        {3, QString(), QString(32, QLatin1Char('m')), 1, QString(32, QLatin1Char('m'))},
        {3, QString(), QString(32, QLatin1Char('m')), 2, QString(30, QLatin1Char('m')) + QStringLiteral("-2")},
        {4, QString(), QStringLiteral("  INV "), 1, QStringLiteral("INV030324")},
        {5, QString(), QString(), 2, QStringLiteral("010030324-2")},
        {6, longDesc, QString(), 1, Vb::Left(longDesc + QStringLiteral("030324"), 32)},
        {6, longDesc, QString(), 12, Vb::Left(longDesc, 29) + QStringLiteral("-12")},
        {7, QStringLiteral("Rent"), QStringLiteral("/A"), 1, QStringLiteral("Rent/A")},
        {8, QStringLiteral("Rent"), QString(), 1, QStringLiteral("Rent0324")},
        {9, QStringLiteral("Rent"), QString(), 1, QStringLiteral("Rent24")},
        {-1, QStringLiteral("Rent"), QString(), 2, QStringLiteral("Rent")},
    };
    for (const auto& c : cases) {
        const QString number = BatchRun::invoiceNumber(c.option, c.description, c.manual, 10, run, c.n, 32);
        EXPECT_EQ(number, c.expected) << c.option << " n=" << c.n;
        if (c.option == 3 || c.option == 5 || c.option == 6) {
            EXPECT_LE(number.size(), 32);
        }
    }
}

// A pre-paid template asks whatever the other flags say. Otherwise option 3 asks when first is set
// and not again after that, and option 4 also stays quiet once dateFlag is set. Options 0 and -1
// need no answer of their own.
TEST(BatchNumbering, WhenThePromptIsAsked)
{
    // option, pre-paid (P), first, invDateFlag -> asked
    const struct { int option; bool p, first, dateFlag, asked; } cases[] = {
        {0, false, true, false, false}, {0, true, false, false, true},  {3, false, true, false, true},
        {3, false, false, false, false}, {4, false, true, false, true}, {4, false, true, true, false},
        {9, true, false, true, true},   {-1, false, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchRun::promptWanted(c.option, c.p, c.first, c.dateFlag), c.asked) << c.option << c.p << c.first << c.dateFlag;
}

// Drives ProcessInvoices with scripted answers: replies is the queue of answers to give, requests
// records what was asked, and edited the invoices handed over for editing.
class BatchRunTest : public RecurringTest {
protected:
    // Runs the batch under the fixed name "Rent", which is why the closing messages below carry
    // that name. The state member is passed along and keeps its content from one run to the next
    // within a test.
    BatchRun::Outcome run(qint32 batch, const QVariant& option, BatchRun::Options options = {})
    {
        return BatchRun::ProcessInvoices(ledger(), {batch, QStringLiteral("Rent"), option}, options, state,
                                         [this](const PromptRequest& r) {
                                             requests.push_back(r);
                                             // Once the script is used up a default reply is
                                             // given. The request is recorded before this, so a
                                             // prompt too many shows in the size of requests.
                                             if (replies.empty()) return PromptReply{};
                                             PromptReply reply = replies.front();
                                             replies.erase(replies.begin());
                                             return reply;
                                         },
                                         [this](qint64 key) { edited.push_back(key); });
    }
    // The check date is 03/20, different from today's 03/15, so a test can tell a date taken from
    // the prompt from one the run filled in itself.
    static PromptReply accept(const QString& check = QStringLiteral("0"), bool keepCheck = false)
    {
        PromptReply r;
        r.answer = PromptReply::Accept;
        r.checkText = check;
        r.checkDate = QDate(2026, 3, 20);
        r.keepCheck = keepCheck;
        return r;
    }
    QDateTime lastDate(qint32 batch)
    {
        return ledger().scalar(QStringLiteral("SELECT LastDate FROM BatchControl WHERE \"Key\" = ?"), {batch}).toDateTime();
    }

    BatchRun::State state;
    std::vector<PromptRequest> requests;
    std::vector<PromptReply> replies;
    std::vector<qint64> edited;
};

TEST_F(BatchRunTest, TemplatesBecomeInvoicesWithLinesMemoAndANumberRetriedOnAClash)
{
    const qint32 batch = addBatch(QStringLiteral("Rent"), 0);
    // The last two values before the memo text give two distribution lines in the 2; these are
    // counted again after the run under the new invoice's key.
    const qint64 first = addTemplate(batch, {acme, QStringLiteral("Rent"), "100.00", 0, {}, {}, 3, 2, QStringLiteral("Pier rent")});
    addTemplate(batch, {acme, QStringLiteral("Water"), "40.00"});
    // A live memo of the same key takes the template's text.
    writeMemo(ledger(), memoKey(acme, 1, 10, 0, batch, false), QStringLiteral("old text"), true);
    // A NULL number in the template has to arrive as NULL in the invoice, so one is planted here.
    ledger().execute(QStringLiteral("UPDATE InvoicesBatch SET Allowance = NULL WHERE InvoiceKey = ?"), {first});

    // An invoice date is given and a due date is not, so Date should be 03/01 while PayDueDate
    // falls back to today, 03/15.
    const BatchRun::Outcome out = run(batch, 0, {QDate(2026, 3, 1), std::nullopt});
    EXPECT_EQ(out.status, BatchRun::Outcome::Processed);
    EXPECT_EQ(out.count, 2);
    EXPECT_TRUE(requests.empty()) << "nothing pre-paid: option 0 asks nothing";
    // Option 0 builds the number from the date alone, so two templates of one vendor clash: the
    // first gets 20260301 and the second is retried with n = 2.
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("20260301"), QStringLiteral("20260301-2")}));
    db::Query inv(ledger(), QStringLiteral("SELECT * FROM Invoices ORDER BY InvoiceKey"));
    ASSERT_TRUE(inv.next());
    EXPECT_EQ(inv.date(QStringLiteral("Date")), QDate(2026, 3, 1));
    EXPECT_EQ(inv.date(QStringLiteral("PayDueDate")), QDate(2026, 3, 15)) << "no due date assigned: today";
    EXPECT_TRUE(inv.isNull(QStringLiteral("PayFlag")));
    EXPECT_TRUE(inv.isNull(QStringLiteral("Allowance"))) << "a null number stays null, it gets no blank";
    EXPECT_EQ(inv.integer(QStringLiteral("Batch")), batch);
    const qint64 key = inv.integer(QStringLiteral("InvoiceKey"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions WHERE InvoiceKey = ?"), {key}), 2);
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, batch, false)), QStringLiteral("Pier rent"));
    // The live memo and the template's differ in the sign of the vendor number, so replacing the
    // one leaves the other as it was.
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, batch, true)), QStringLiteral("Pier rent")) << "the template keeps its memo";
    // An exact comparison works because the test clock stands still.
    EXPECT_EQ(lastDate(batch), Clock::now());
    EXPECT_EQ(shownTexts().back(), QStringLiteral("2 Invoices processed in batch: Rent"));
}

TEST_F(BatchRunTest, NoFreeNumberEndsTheRunAfterBoundedTriesWithNothingHalfMade)
{
    // An option that always gives the description can never move past a clash.
    const qint32 batch = addBatch(QStringLiteral("Rent"), QVariant());
    // Check number 0 with a check date asks for an automatic check, so this template would also
    // draw on the check counter if the run did not fail.
    addTemplate(batch, {acme, QStringLiteral("Rent"), "100.00", 0, QDate(2026, 1, 1)});   // automatic check
    addInvoice(acme, QStringLiteral("Rent"));
    // A snapshot of the tables before the run. Comparing it afterwards shows that the failed tries
    // were undone, the check counter included.
    const QString before = footprint();

    EXPECT_EQ(run(batch, QVariant()).status, BatchRun::Outcome::Failed);
    EXPECT_EQ(footprint(), before) << "no invoice, no memo, no check counter";
    // A failed run does not stamp the batch; the date from before the run stays.
    EXPECT_EQ(lastDate(batch), QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    // The failure is told once, and no closing message with a count follows it.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("No free invoice number was found for the recurring invoice \"Rent\"")))
        << messages.shown[0].text.toStdString();

    // With a suffix the number moves on: cut on its base at the width limit.
    const QString longDesc(28, QLatin1Char('d'));
    ledger().execute(QStringLiteral("UPDATE InvoicesBatch SET InvoiceNumber = ?"), {longDesc});
    // Takes the first number the run will try: 28 letters and 031526 make 34 characters, cut to
    // 32, which leaves "0315" of the date.
    addInvoice(acme, Vb::Left(longDesc + QStringLiteral("031526"), 32));
    replies = {accept()};
    replies.front().invoiceDate = Clock::today();
    EXPECT_EQ(run(batch, 6).status, BatchRun::Outcome::Processed);
    // For the second try the text is cut to 30 characters to make room for "-2": 28 letters, "03"
    // and the suffix are again exactly 32.
    EXPECT_EQ(invoiceNumbers().last(), longDesc + QStringLiteral("03-2")) << invoiceNumbers().join(QLatin1Char('|')).toStdString();
}

// Both templates belong to company 1, department 10 and so draw on one counter, BatchCheck in
// CheckNumbers. It holds the next number to use: after 800000 and 800001 were taken it stands at
// 800002.
TEST_F(BatchRunTest, AutomaticCheckNumbersCountPerCompanyAndDepartment)
{
    const qint32 batch = addBatch(QStringLiteral("Rent"), 2);
    addTemplate(batch, {acme, QStringLiteral("Rent"), "100.00", 0, QDate(2026, 1, 1)});
    addTemplate(batch, {bolt, QStringLiteral("Power"), "60.00", 0, QDate(2026, 1, 1)});
    ASSERT_EQ(run(batch, 2).count, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices WHERE CheckNumber = 0")), 0);
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckNumber FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("800000,800001"));
    // The automatic check is dated today, not with the template's 01/01.
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckDate FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("2026-03-15,2026-03-15"));
    EXPECT_EQ(count(QStringLiteral("SELECT BatchCheck FROM CheckNumbers WHERE Company = 1 AND Department = 10")), 800002);
    // The other counter in the same row, CheckNumber, must not move.
    EXPECT_EQ(count(QStringLiteral("SELECT CheckNumber FROM CheckNumbers WHERE Company = 1 AND Department = 10")), 0);

    // A row the check run added has no counter yet; it starts at 800000. One that is used up is reported.
    const struct { QVariant stored; qint64 taken; } cases[] = {{QVariant(), 800000}, {qint64(2147483647), 0}};
    for (const auto& c : cases) {
        // The invoices of the run before would clash with the new ones, since option 2 builds the
        // same numbers again.
        ledger().execute(QStringLiteral("DELETE FROM Invoices"));
        ledger().execute(QStringLiteral("UPDATE CheckNumbers SET BatchCheck = ?"), {c.stored});
        // Emptied so that the first message looked at below comes from this run.
        messages.shown.clear();
        const BatchRun::Outcome out = run(batch, 2);
        if (c.taken) {
            EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT min(CheckNumber) FROM Invoices")).toLongLong(), c.taken);
            continue;
        }
        EXPECT_EQ(out.status, BatchRun::Outcome::Failed);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_TRUE(messages.shown[0].text.contains(
            QStringLiteral("The automatic check number of company 1, department 10 could not be taken")))
            << messages.shown[0].text.toStdString();
    }
}

TEST_F(BatchRunTest, PrePaidTemplatesAskAndTheAnswersAreTakenAsGiven)
{
    const qint32 batch = addBatch(QStringLiteral("Rent"), 2);
    // A check number of 1 in the template makes it pre-paid, so by default each of the three asks
    // for its check.
    for (const char* d : {"Rent", "Water", "Power"}) addTemplate(batch, {acme, QString::fromLatin1(d), "100.00", 1});
    // Accept with "Keep DATE && Increment Check Number": the later pre-paid ones are counted on.
    replies = {accept(QStringLiteral("501"), true)};
    ASSERT_EQ(run(batch, 2).count, 3);
    // One prompt serves all three. With keepCheck set the date is reused and the number counted on
    // from 501 to 502 and 503 without asking again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].prePaid);
    EXPECT_EQ(requests[0].invoiceLabel, QStringLiteral("Cmp/Dpt: 1/10\nVendor: Acme Plumbing(%1)\nDescription: Rent\n"
                                                       "Amount: 100.00").arg(acme));
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckNumber FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("501,502,503"));
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckDate FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("2026-03-20,2026-03-20,2026-03-20"));

    // Skip skips every option; Edit makes the invoice and opens it once committed.
    ledger().execute(QStringLiteral("DELETE FROM Invoices"));
    // The state outlives a run, so the kept date and check number are dropped here. The requests
    // are emptied so that they count the prompts of the next run only.
    state = {};
    requests.clear();
    PromptReply skip;
    skip.answer = PromptReply::Skip;
    PromptReply edit = accept(QStringLiteral("700"));
    edit.answer = PromptReply::Edit;
    edit.keepCheck = true;   // not taken from an Edit
    // The answers follow the order of the templates: Rent is skipped, Water is edited with check
    // 700, Power is accepted with 800.
    replies = {skip, edit, accept(QStringLiteral("800"))};
    ASSERT_EQ(run(batch, 2).count, 2);
    // Had keepCheck been taken from the Edit, Power would not have been asked and its check would
    // have been 701 instead of 800.
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT CheckNumber FROM Invoices ORDER BY InvoiceKey")), QStringLiteral("700,800"));
    ASSERT_EQ(edited.size(), 1u);
    // Rent made no invoice, so the lowest key is Water's, the one answered with Edit.
    EXPECT_EQ(edited[0], count(QStringLiteral("SELECT min(InvoiceKey) FROM Invoices")));
    EXPECT_FALSE(state.invCheckFlag);

    // All skipped: LastDate is still set and the count is 0.
    ledger().execute(QStringLiteral("DELETE FROM Invoices"));
    replies = {skip, skip, skip};
    ASSERT_EQ(run(batch, 2).count, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    // Skipping every template still counts as a completed run, unlike the failed one further up,
    // so the batch is stamped.
    EXPECT_EQ(lastDate(batch), Clock::now());
    EXPECT_EQ(shownTexts().back(), QStringLiteral("0 Invoices processed in batch: Rent"));
}

TEST_F(BatchRunTest, ManualEntryLeftEmptyMakesNothingWhileTemplatesWithoutLinesOrVendorDo)
{
    const qint32 batch = addBatch(QStringLiteral("Rent"), 3);
    addTemplate(batch, {acme, QStringLiteral("Rent")});
    // The closing 0 asks for no distribution lines. Neither this nor an unknown vendor number
    // keeps a template from becoming an invoice.
    addTemplate(batch, {acme, QStringLiteral("No lines"), "10.00", 0, {}, {}, 3, 0});
    addTemplate(batch, {9999, QStringLiteral("Gone vendor")});
    auto typed = [](const char* text) {
        PromptReply r = accept();
        r.manual = QString::fromLatin1(text);
        return r;
    };
    // One answer for each template in turn. Two blanks count as no entry, so Rent makes no
    // invoice.
    replies = {typed("  "), typed("NL-26"), typed("GV-26")};
    ASSERT_EQ(run(batch, 3).count, 2);
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("NL-26"), QStringLiteral("GV-26")}));
    // Three prompts for three templates: after an empty entry the run gives its message and moves
    // on instead of asking the same one again.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[2].invoiceLabel.contains(QStringLiteral("Vendor: * not found *(9999)")))
        << requests[2].invoiceLabel.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions d JOIN Invoices i ON i.InvoiceKey = d.InvoiceKey "
                                   "WHERE i.InvoiceNumber = 'NL-26'")),
              0);
    const QStringList texts = shownTexts();
    EXPECT_EQ(texts.filter(QStringLiteral("Enter the Manual Entry")).size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("2 Invoices processed in batch: Rent"));
}

TEST_F(BatchRunTest, NoWriteIsHeldWhileThePromptIsUp)
{
    // Another workstation writes while the prompt is up: its writes go through at once.
    db::OpenOptions quick;
    // With a short wait a write lock held by the run makes the other connection fail after a tenth
    // of a second instead of stalling the test.
    quick.busyTimeoutMs = 100;
    const auto other = db::Database::open(ledger().path(), quick);
    const qint32 batch = addBatch(QStringLiteral("Rent"), 2);
    addTemplate(batch, {acme, QStringLiteral("Rent"), "100.00", 1, {}, {}, 3, 1, QStringLiteral("memo")});
    const qint64 removed = addTemplate(batch, {bolt, QStringLiteral("Power"), "60.00", 1});
    addTemplate(batch, {bolt, QStringLiteral("Gas"), "20.00", 1});
    std::vector<QString> failures;
    bool numberTaken = false;
    // The run's own messages, too, are shown with nothing held.
    testsupport::ProbingMessageHost probing;
    // Sets LastDate to itself: it changes nothing but still needs the write lock, so it fails if
    // the run holds a transaction while a message is shown.
    probing.probe = [&] { other->execute(QStringLiteral("UPDATE BatchControl SET LastDate = LastDate")); };
    // Replaces the fixture's message host for the rest of this test, so the texts are read from
    // probing further down and not from messages.
    ScopedMessageHost installed(probing);
    const auto ask = [&](const PromptRequest& r) {
        PromptReply reply = accept(QStringLiteral("501"));
        try {
            // The other connection acts once for each of two templates. The numberTaken flag keeps
            // the insert from being repeated if the prompt for Rent comes up again after the
            // clash.
            if (r.invoiceLabel.contains(QStringLiteral("Description: Power"))) {
                // The template disappears while its own prompt is open. The run has to notice this
                // after the answer, make no invoice and open nothing for editing, although the
                // answer is Edit.
                other->execute(QStringLiteral("DELETE FROM InvoicesBatch WHERE InvoiceKey = ?"), {removed});
                reply.answer = PromptReply::Edit;
            } else if (r.invoiceLabel.contains(QStringLiteral("Description: Rent")) && !std::exchange(numberTaken, true)) {
                // the number the run is about to use
                other->execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber) VALUES (?, 'Rent')"), {acme});
            }
        } catch (const AppError& e) {
            // The error is noted and not passed on through the run, so the run can finish and the
            // test reports the lock at the end.
            failures.push_back(e.description());
        }
        return reply;
    };
    const BatchRun::Outcome out = BatchRun::ProcessInvoices(ledger(), {batch, QStringLiteral("Rent"), 2}, {}, state, ask,
                                                            [this](qint64 key) { edited.push_back(key); });
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front().toStdString();
    // Counts the run's own invoices, Rent-2 and Gas. The plain "Rent" in the list below was
    // written by the other connection.
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("Rent"), QStringLiteral("Rent-2"), QStringLiteral("Gas")}))
        << "the number taken meanwhile moves the run on to the next";
    EXPECT_TRUE(edited.empty()) << "Edit was asked for the removed template only";
    // One line each for Rent-2 and Gas; the removed template must leave no lines behind.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions")), 2);
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, batch, false)), QStringLiteral("memo"));
    const QStringList texts = testsupport::shownTexts(probing);
    EXPECT_TRUE(texts.filter(QStringLiteral("was removed meanwhile")).size() == 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(probing.failures.isEmpty()) << probing.failures.join(QLatin1Char('|')).toStdString();
}

TEST_F(BatchRunTest, NoTemplatesIsTold)
{
    const qint32 batch = addBatch(QStringLiteral("Empty"), 0);
    // No prompt callback is passed, since without templates there is nothing to ask about.
    EXPECT_EQ(BatchRun::ProcessInvoices(ledger(), {batch, QStringLiteral("Empty"), 0}, {}, state, {}).status,
              BatchRun::Outcome::NoTemplates);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("No invoices found in batch: Empty")});
}

class RemoveBatch : public RecurringTest {};

TEST_F(RemoveBatch, TakesTemplatesLinesAndMemosInOneTransaction)
{
    const qint32 gone = addBatch(QStringLiteral("Gone"), 0);
    const qint32 kept = addBatch(QStringLiteral("Kept"), 0);
    // Both templates have the same vendor, company, department and check group, so their memos
    // differ in the batch alone. A removal that overlooked the batch would take both.
    addTemplate(gone, {acme, QStringLiteral("Rent"), "100.00", 0, {}, {}, 3, 2, QStringLiteral("memo A")});
    addTemplate(kept, {acme, QStringLiteral("Rent"), "100.00", 0, {}, {}, 3, 1, QStringLiteral("memo B")});
    // Row counts in the order batches / templates / lines / memos. At the start the lines are 2 +
    // 1 = 3, giving 2/2/3/2.
    auto state = [&] {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(count(QStringLiteral("SELECT count(*) FROM BatchControl")))
            .arg(count(QStringLiteral("SELECT count(*) FROM InvoicesBatch")))
            .arg(count(QStringLiteral("SELECT count(*) FROM InvBatchDistributions")))
            .arg(count(QStringLiteral("SELECT count(*) FROM Memos")));
    };
    ASSERT_EQ(state(), QStringLiteral("2/2/3/2"));

    // Makes the delete on BatchControl fail while the other tables still accept theirs. Unchanged
    // counts then show that whatever was already removed was rolled back with it.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE DELETE ON BatchControl"), QString(),
                              QStringLiteral("locked"));
    EXPECT_THROW(RecurringBatches::removeBatch(ledger(), gone), AppError);
    EXPECT_EQ(state(), QStringLiteral("2/2/3/2")) << "a failure removes nothing";

    testsupport::allowWrites(ledger(), QStringLiteral("refuse"));
    RecurringBatches::removeBatch(ledger(), gone);
    // What remains is the kept batch with its one template, one line and one memo.
    EXPECT_EQ(state(), QStringLiteral("1/1/1/1"));
    EXPECT_EQ(readMemo(ledger(), memoKey(acme, 1, 10, 0, kept, true)), QStringLiteral("memo B"));
}

TEST_F(RemoveBatch, AddBatchRefusesANameTooWide)
{
    EXPECT_FALSE(RecurringBatches::addBatch(ledger(), QStringLiteral("   ")));
    EXPECT_FALSE(RecurringBatches::addBatch(ledger(), QString(31, QLatin1Char('n'))));
    // Only the name of 31 characters is told about; the blank name is refused without a message.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("The batch name may be at most 30 characters long.")});
    const std::optional<qint32> key = RecurringBatches::addBatch(ledger(), QStringLiteral("Utilities"));
    ASSERT_TRUE(key);
    const std::vector<RecurringBatches::Batch> list = RecurringBatches::batches(ledger());
    ASSERT_EQ(list.size(), 1u);
    // A new batch is stamped with the time it was added, before any run, and has no numbering
    // option until one is chosen.
    EXPECT_EQ(list[0].lastDate, Clock::now());
    EXPECT_TRUE(list[0].invoiceOption.isNull());
}

}  // namespace
