// The transaction edit list: exact lines for preview and printer, the sort order from Control
// and its whitelist, the no-rows message and the posting question on release.
#include "test_posting_fixture.h"
#include "core/clsReport.h"
#include "ledger/clsTransEditList.h"

using namespace TavrelGlobal;

namespace {

// Adds one company and two accounts to the posting fixture. Its helpers stage rows, set the sort
// columns in Control and capture the report as text lines with one key for each line.
class EditList : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // gReportStop is a global that outlives a single test, so it is cleared before and after
        // each one.
        gReportStop = false;
        addCompany(1, 12, 2026);
        addAccount(1, QStringLiteral("Cash in Bank"), QStringLiteral("1010"));
        addAccount(2, QStringLiteral("Repairs and Maintenance of the Common Areas"), QStringLiteral("6100"));
    }
    void TearDown() override
    {
        gReportStop = false;
        PostingTest::TearDown();
    }
    void setSort(const QStringList& fields, const QStringList& dirs)
    {
        // All six pairs are written each time. value(i) gives an empty default past the end of a
        // short list, so pairs left by an earlier case are cleared.
        for (int i = 0; i < 6; ++i)
            ledger().execute(QStringLiteral("UPDATE Control SET EdListSort%1_fld = ?, EdListSort%1_dir = ?").arg(i + 1),
                             {fields.value(i), dirs.value(i)});
    }
    void stageFixture()
    {
        // The three amounts add up to zero: 1234.5 - 1000 - 234.5. The descriptions are chosen for
        // their length, to try the edge of a 30-character column.
        stage({.department = 101, .account = 1, .date = QDate(2026, 3, 2), .amount = "1234.5",
               .description = "Rent for March from Unit 4B ok",                               // exactly 30
               .journal = QStringLiteral("                Cash"), .source = "J-000042", .check = 1234});
        // The first 30 characters end exactly with the word "unit", so the line can break there
        // without cutting a word.
        stage({.department = 7, .account = 2, .date = QDate(2026, 2, 28), .amount = "-1000",
               .description = "Replacement of the boiler unit in the basement",               // blank at 31
               .journal = QStringLiteral("             General"), .source = "*"});
        // Position 30 falls inside "and", so the break has to go back to the blank at 28. Account
        // 99 is not among those SetUp adds, and the journal and check are left out, so the row
        // also shows how missing values print.
        stage({.department = 101, .account = 99, .date = QDate(2026, 3, 1), .amount = "-234.5",
               .description = "Annual inspection of boiler and chimney flues",                // 45, blank at 28
               .source = "Accounts Payable"});
    }
    // The report is printed into a local clsReport with text capture on, so no window or printer
    // is needed. Capture and target have to be set before print_report. The keys are optional and
    // line up with the uncut lines, which is why the tests ask for them only with the preview
    // target.
    QStringList run(clsTransEditList& list, qint16 target, QList<QVariant>* keys = nullptr)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(target);
        list.print_report(r);
        if (keys) *keys = r.capturedKeys();
        QStringList lines = r.capturedText();
        if (target == clsReport::PrinterTarget) lines = lines.mid(5);   // the top margin
        return lines;
    }
    std::vector<qint64> listedOrder(clsTransEditList& list)
    {
        QList<QVariant> keys;
        run(list, clsReport::PreviewTarget, &keys);
        std::vector<qint64> order;
        // Headings and continuation lines have a null key, so what remains is one IndexNumber for
        // each printed row, in print order.
        for (const QVariant& k : keys)
            if (!k.isNull()) order.push_back(k.toLongLong());
        return order;
    }
};

TEST_F(EditList, PreviewAndPrinterLines)
{
    stageFixture();
    auto list = makeReportObject<clsTransEditList>();
    QList<QVariant> keys;
    const QStringList preview = run(*list, clsReport::PreviewTarget, &keys);
    testsupport::expectLines(preview, QStringLiteral("ledger/tests/expected/editlist_preview.txt"));
    // The first line of each row carries its IndexNumber, as its first seven characters show it
    // (the shipped sort is by source: "*" first).
    ASSERT_EQ(keys.size(), preview.size());
    // Five heading lines take indexes 0 to 4, so index 5 is the first line of the first row. Index
    // 6 is the rest of its wrapped description and has no key.
    EXPECT_EQ(keys[5], QVariant(qint64(2)));
    EXPECT_EQ(preview[5].left(7).trimmed(), QStringLiteral("2"));
    EXPECT_TRUE(keys[6].isNull());
    EXPECT_EQ(list->pageCount(), 1);

    testsupport::expectLines(run(*list, clsReport::PrinterTarget), QStringLiteral("ledger/tests/expected/editlist_printer.txt"));
}

TEST_F(EditList, SortPairsFromControl)
{
    stage({.date = QDate(2026, 3, 2), .amount = "5"});     // 1
    stage({.date = QDate(2026, 3, 1), .amount = "1"});     // 2
    stage({.date = QDate(2026, 3, 2), .amount = "9"});     // 3
    stage({.date = QDate(2026, 3, 1), .amount = "7"});     // 4
    // The trailing numbers are the IndexNumbers in the order expected. For date, then amount
    // descending, 1 March comes first with 7 before 1, giving 4, 2, and then 2 March with 9 before
    // 5, giving 3, 1. An empty pair in the middle is passed over, while an empty first pair turns
    // sorting off altogether.
    const struct { const char* name; QStringList fields; QStringList dirs; std::vector<qint64> order; } cases[] = {
        {"no sort", {}, {}, {1, 2, 3, 4}},
        {"date, then amount descending", {"Date", "", "Amount"}, {"ASC", "", "DESC"}, {4, 2, 3, 1}},
        {"first pair empty: no sort", {"", "Amount"}, {"", "DESC"}, {1, 2, 3, 4}},
        {"direction in any case", {" amount"}, {"desc"}, {3, 4, 1, 2}},
        {"unknown field left out", {"Date DESC, Amount", "Date", "Amount"}, {"ASC", "DESC", "ASC"}, {1, 3, 2, 4}},
        {"unknown direction is ascending", {"Amount"}, {"DE;-"}, {2, 1, 4, 3}},
    };
    // One report object serves all cases, so the sort has to be read from Control again on each
    // run.
    auto list = makeReportObject<clsTransEditList>();
    for (const auto& c : cases) {
        setSort(c.fields, c.dirs);
        EXPECT_EQ(listedOrder(*list), c.order) << c.name;
    }
    // The odd texts stored as fields and directions have not damaged the table.
    EXPECT_TRUE(ledger().tableExists(QStringLiteral("Control")));
    // A rejected field takes its direction with it, so Source keeps its own ASC and does not shift
    // to the pair before it.
    EXPECT_EQ(clsTransEditList::sortOrder({"Date", "Nonsense", "Source"}, {"DESC", "ASC", "ASC"}),
              QStringLiteral("\"Date\" DESC, \"Source\" ASC"));
}

TEST_F(EditList, NoRowsShowsTheMessageAndAsksNothing)
{
    // Declared outside the inner block, so that the recorded previews can still be examined after
    // the report object has been released.
    RecordingReportWindows windows;
    {
        auto list = clsTransEditList::create();
        EXPECT_EQ(list->pageCount(), 0);
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("No Transactions to post."));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Transaction Edit List"));
    for (const auto& preview : windows.previews) EXPECT_TRUE(preview->unloaded);
    EXPECT_FALSE(gReportStop);
}

TEST_F(EditList, ClosingThePreviewAsksToPost)
{
    // The after list holds the messages expected in addition to the question, and staged is the
    // number of rows left in TransactionTemp.
    const struct { const char* name; int answer; bool deleteFirst; QStringList after; qint64 staged; } cases[] = {
        {"yes posts", Msg::Yes, false, {"Transaction Posting Complete. 2 transactions posted."}, 0},
        {"no keeps the rows", Msg::No, false, {}, 2},
        {"rows deleted meanwhile", Msg::Yes, true,
         {"No Transactions to post.", "Transaction Posting Complete. 0 transactions posted."}, 0},
    };
    for (const auto& c : cases) {
        // The cases share one ledger, so the staging table is emptied first. The two new rows, 10
        // and -10, balance each other.
        ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
        stage({.account = 1, .amount = "10"});
        stage({.account = 1, .amount = "-10"});
        messages.shown.clear();
        RecordingReportWindows windows;
        // The returned pointer is dropped at once, so the preview has to keep the report alive
        // until it is closed.
        clsTransEditList::create();   // the creator lets go at once
        ASSERT_EQ(windows.previews.size(), 1u) << c.name;
        RecordingPreview& preview = *windows.previews[0];
        EXPECT_TRUE(preview.activateList);
        EXPECT_EQ(preview.caption, QStringLiteral("TransEditList"));
        EXPECT_TRUE(preview.text().contains(QStringLiteral("TRANSACTION EDIT LIST"))) << c.name;
        // Deleting the rows after the preview was built and printing again gives the no-rows
        // message. Closing still asks the question, and a Yes then posts 0 transactions.
        if (c.deleteFirst) {
            ledger().execute(QStringLiteral("DELETE FROM TransactionTemp"));
            preview.lines.clear();
            preview.ctlObject->setTarget(clsReport::PreviewTarget);
            preview.rptObject->print_report(*preview.ctlObject);   // the re-run after an edit
        }
        // The answer has to be waiting before close(), which raises the question.
        messages.answer(c.answer);
        preview.close();
        const QStringList shown = shownTexts();
        // The extra one is the question itself. With the exact count, the contains checks below
        // also rule out any unexpected message.
        EXPECT_EQ(shown.size(), c.after.size() + 1) << c.name;
        EXPECT_TRUE(shown.contains(QStringLiteral("Do you want to post these transactions to the G/L."))) << c.name;
        for (const QString& text : c.after) EXPECT_TRUE(shown.contains(text)) << c.name << " " << text.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), c.staged) << c.name;
    }
}

}  // namespace
