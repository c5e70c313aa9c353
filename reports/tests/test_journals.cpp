// Journal layouts (stored columns with gaps, one-transaction save, names, the amount width,
// ranges given to every column) and the journal report printed by layout.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/AccountRanges.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/JournalLayouts.h"
#include "reports/clsJournals.h"

using namespace TavrelGlobal;
using JournalLayouts::Column;

namespace {

// The tests share company 1, departments 101 and 102 and accounts 1, 3 and 4. The usual path is to
// save a layout under the name "Cash", post rows with entry() or postFebruary(), take a prepared
// clsJournals from report() and check the lines that run() captures. The report knows its layout
// by name alone, so the save has to come before the run.
class JournalsTest : public LedgerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the statements below already work on ledger().
        LedgerTest::SetUp();
        // The stop flag is a global that outlives a test, so it is cleared here and again in
        // TearDown; a value left behind would reach the next test.
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        // The first pair alone spells out its type. The list's element type is deduced from it,
        // and the two braced pairs after it convert to that type.
        for (const auto& [key, name] : {std::pair{1, "Cash in Bank"}, {3, "Rent Income"}, {4, "Repairs"}})
            ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory) "
                                            "VALUES (?, ?, '001_', '001_')"),
                             {key, QString::fromLatin1(name)});
        // Some tests reach Journals and AccountRanges with plain SQL, so both tables are made here
        // and not left to the first save.
        JournalLayouts::ensureTable(ledger());
        AccountRanges::ensureTable(ledger());
    }
    void TearDown() override
    {
        gReportStop = false;
        LedgerTest::TearDown();
    }
    // Posts one row for company 1 with check number 0. A positive amount is a debit and a negative
    // one a credit. The default journal name carries blanks on both sides while report() asks for
    // "Cash Receipts", so the default rows match only if the comparison ignores the blanks.
    void entry(qint32 department, qint32 account, const QDate& date, const char* amount, const char* description,
               const char* journal = "  Cash Receipts ", const char* source = "J-000001")
    {
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Amount, Description, CheckNumber, Journal, Source) VALUES (1, ?, ?, ?, ?, ?, 0, ?, ?)"),
                         {department, account, date, QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))),
                          QString::fromLatin1(description), QString::fromLatin1(journal), QString::fromLatin1(source)});
    }
    // The range flag stays as Column sets it; a test that wants a ranged column sets the flag
    // itself.
    static Column col(int field, int size, const char* heading, int type = 0, bool print = true)
    {
        Column c;
        c.field = field;
        c.size = size;
        c.heading = QString::fromLatin1(heading);
        c.type = type;
        c.printFlag = print;
        return c;
    }
    // Date, account, description and a debit and a credit column, with a gap at row 3.
    std::vector<Column> cashLayout()
    {
        // Five rows get an item: 0, 1, 2, 4 and 5. The row counts of 5 in the tests below rest on
        // this, and so does the list of sections that receive ranges.
        std::vector<Column> rows = JournalLayouts::newRows();
        rows[0] = col(JournalLayouts::Date, 8, "Date");
        rows[1] = col(JournalLayouts::AccountName, 14, "Account");
        rows[2] = col(JournalLayouts::Description, 16, "Description");
        rows[4] = col(JournalLayouts::Amount, 11, "Debits", JournalLayouts::Debit);
        rows[5] = col(JournalLayouts::Amount, 11, "Credits", JournalLayouts::Credit);
        return rows;
    }
    std::shared_ptr<clsJournals> report()
    {
        // Nothing is stored here: the layout name "Cash" is just a reference. Totals are on and
        // consolidation is left as the object was made, so a test changes those two when it needs
        // something else.
        auto jr = makeReportObject<clsJournals>();
        jr->Company = QStringLiteral("1");
        jr->CompanyName = QStringLiteral("Alder Court");
        jr->JournalName = QStringLiteral("Cash Receipts");
        jr->ReportName = QStringLiteral("Cash Receipts Journal");
        jr->layout = QStringLiteral("Cash");
        jr->StartDate = QDate(2026, 2, 1);
        jr->EndDate = QDate(2026, 2, 28);
        jr->PrintTotals = true;
        return jr;
    }
    static QStringList run(clsJournals& jr)
    {
        // A new clsReport for each run keeps the captured lines of one run apart from the next,
        // even when the same clsJournals prints twice. Capturing is switched on before printing
        // starts.
        clsReport r;
        r.captureText(true);
        r.setTarget(clsReport::PrinterTarget);
        jr.print_report(r);
        return r.capturedText();
    }
    void postFebruary()
    {
        // Five rows fall in February and in the reported journal. Debits are 950.25 + 400 + 75 =
        // 1425.25 and credits 950.25 + 75 = 1025.25. The laundry row has no counterpart, so the
        // two sums differ and swapped columns would show up in the totals.
        entry(101, 1, QDate(2026, 2, 3), "950.25", "Rent unit 4");
        entry(101, 3, QDate(2026, 2, 3), "-950.25", "Rent unit 4");
        entry(101, 1, QDate(2026, 2, 9), "400", "Laundry");
        entry(102, 4, QDate(2026, 2, 14), "75", "Boiler service");
        entry(102, 1, QDate(2026, 2, 14), "-75", "Boiler service");
        // One day past the EndDate of report(), so it marks the upper edge of the range.
        entry(102, 1, QDate(2026, 3, 1), "10", "After the range");
        // The date is in range but the journal is another one, so the journal name alone keeps
        // this row out.
        entry(101, 1, QDate(2026, 2, 10), "5", "Other journal", "General");
    }
};

TEST_F(JournalsTest, LayoutWithGapsRoundTripsAndNeedsRowsForItsHighestColumn)
{
    std::vector<Column> rows = JournalLayouts::newRows();
    // A new layout has ten rows, so index 11 exists only after this resize.
    rows.resize(12);
    rows[0] = col(JournalLayouts::Date, 8, "Date");
    rows[1] = col(JournalLayouts::Amount, 11, "Amount");
    rows[11] = col(JournalLayouts::Source, 32, "Source");   // beyond the ten rows of a new layout
    JournalLayouts::save(ledger(), QStringLiteral("Gaps"), rows);
    const std::vector<Column> loaded = JournalLayouts::load(ledger(), QStringLiteral("gaps"));   // any case
    // The highest stored column is 11, so indexes 0 to 11 need twelve rows, and load adds one more
    // behind them.
    ASSERT_EQ(loaded.size(), 13u);
    EXPECT_EQ(loaded[11].field, JournalLayouts::Source);
    EXPECT_EQ(loaded[11].size, 32);
    // A row without an item comes back with field -1, which is how a gap is told from a column.
    EXPECT_EQ(loaded[2].field, -1);
    // Saved again as loaded, nothing is lost.
    JournalLayouts::save(ledger(), QStringLiteral("Gaps"), loaded);
    // Thirteen rows went in, but only the three with an item are stored. It also shows that a save
    // replaces the old rows, as adding to them would give six.
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Journals WHERE Layout = 'Gaps'")).toInt(), 3);
    // The size stays at 13 after another round. Were the empty rows stored too, the highest column
    // would be 12 and the layout would grow with each save.
    EXPECT_EQ(JournalLayouts::load(ledger(), QStringLiteral("Gaps")).size(), 13u);
    // A small layout still gets ten rows.
    std::vector<Column> small = JournalLayouts::newRows();
    small[0] = col(JournalLayouts::Date, 8, "Date");
    small[3] = col(JournalLayouts::Amount, 11, "Amount");
    JournalLayouts::save(ledger(), QStringLiteral("Small"), small);
    // Column 3 is the highest here, which alone would need far fewer rows; ten is the lower limit.
    EXPECT_EQ(JournalLayouts::load(ledger(), QStringLiteral("Small")).size(), 10u);
    // Without an item in row 0 the layout is still listed, and its rows open and delete.
    small[0].field = -1;
    JournalLayouts::save(ledger(), QStringLiteral("Small"), small);
    EXPECT_EQ(JournalLayouts::layoutNames(ledger()), (QStringList{QStringLiteral("Gaps"), QStringLiteral("Small")}));
    EXPECT_EQ(JournalLayouts::load(ledger(), QStringLiteral("Small"))[3].field, JournalLayouts::Amount);
    JournalLayouts::remove(ledger(), QStringLiteral("Small"));
    EXPECT_EQ(JournalLayouts::layoutNames(ledger()), QStringList{QStringLiteral("Gaps")});
}

TEST_F(JournalsTest, LayoutSaveIsOneTransaction)
{
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), cashLayout());
    std::vector<Column> bad = cashLayout();
    // Row 7 is the one difference from the stored layout, and its index is the value the trigger
    // below refuses.
    bad[7] = col(JournalLayouts::Source, 5, "S");
    // A row that fails leaves the stored layout whole.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON Journals"),
                              QStringLiteral("NEW.\"Column\" = 7"), QStringLiteral("refused"));
    // errorNumber runs the save and gives the number of the error it raised; 0 would mean that the
    // save went through.
    EXPECT_NE(testsupport::errorNumber([&] { JournalLayouts::save(ledger(), QStringLiteral("Cash"), bad); }), 0);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Journals WHERE Layout = 'Cash'")).toInt(), 5);
}

TEST_F(JournalsTest, NamesAreTrimmedBoundedAndRowsChecked)
{
    EXPECT_EQ(JournalLayouts::checkedName(QStringLiteral("  Cash  "), QString()), QStringLiteral("Cash"));
    EXPECT_FALSE(JournalLayouts::checkedName(QStringLiteral("   "), QString()));
    // The limit is tested from both sides: 17 characters are refused here and 16 are accepted on
    // the next line.
    EXPECT_FALSE(JournalLayouts::checkedName(QString(17, QLatin1Char('n')), QString()));
    EXPECT_TRUE(JournalLayouts::checkedName(QString(16, QLatin1Char('n')), QString()));
    std::vector<Column> rows = JournalLayouts::newRows();
    // Width 3 is one below the smallest accepted for an amount; width 4 passes further down.
    rows[2] = col(JournalLayouts::Amount, 3, "Amt");
    EXPECT_FALSE(JournalLayouts::checkRows(rows, QStringLiteral("JournalDesign")));
    rows[2].size = 4;
    EXPECT_TRUE(JournalLayouts::checkRows(rows, QStringLiteral("JournalDesign")));
    // Two messages for three refusals: the blank name is turned down without one. Rows are counted
    // from 1 in the text, so index 2 is reported as row 3.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("A layout name may have at most 16 characters."),
                                         QStringLiteral("The amount column in row 3 must be at least 4 characters wide.")}));
    EXPECT_EQ(JournalLayouts::defaultSize(JournalLayouts::Amount), 11);
    EXPECT_EQ(JournalLayouts::defaultSize(JournalLayouts::Description), 50);
}

TEST_F(JournalsTest, FirstColumnRangesGoToEveryColumnWithAnItem)
{
    // Ranges belong to "Journals:" plus the layout name, and ReportSection is the column's index
    // in the layout.
    const QString owner = QStringLiteral("Journals:Cash");
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), cashLayout());
    // None chosen for the first column: asked, and No keeps the others' ranges.
    ledger().execute(QStringLiteral("INSERT INTO AccountRanges (ReportName, ReportSection, AccountNumber) VALUES (?, 4, 3)"), {owner});
    // The question comes up inside applyFirstRanges, so the answer has to be waiting before the
    // call.
    messages.answer(Msg::No);
    JournalLayouts::applyFirstRanges(ledger(), QStringLiteral("Cash"), cashLayout(), QStringLiteral("Layouts"));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM AccountRanges")).toInt(), 1);
    ledger().execute(QStringLiteral("INSERT INTO AccountRanges (ReportName, ReportSection, AccountNumber) "
                                    "VALUES (?, 0, 1), (?, 0, 3)"),
                     {owner, owner});
    JournalLayouts::applyFirstRanges(ledger(), QStringLiteral("Cash"), cashLayout(), QStringLiteral("Layouts"));
    // These are the sections with an item. Section 4 held account 3 alone and now has accounts 1
    // and 3 once each, so its old range is replaced and not added to.
    for (const int section : {0, 1, 2, 4, 5})
        EXPECT_EQ(AccountRanges::sectionKeys(ledger(), owner, section), (std::vector<qint32>{1, 3})) << section;
    // Column 3 is the gap, and a column without an item receives no range.
    EXPECT_TRUE(AccountRanges::sectionKeys(ledger(), owner, 3).empty());
    // Besides copying accounts, the call marks the stored columns as ranged, so the layout is read
    // back to see the flag.
    const std::vector<Column> loaded = JournalLayouts::load(ledger(), QStringLiteral("Cash"));
    EXPECT_TRUE(loaded[5].range);
    EXPECT_FALSE(loaded[3].range);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Journals WHERE \"Range\" <> 0")).toInt(), 5);
}

TEST_F(JournalsTest, ReportByLayoutWithDepartmentBreaksAndTotals)
{
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), cashLayout());
    postFebruary();
    auto jr = report();
    testsupport::expectLines(run(*jr), QStringLiteral("reports/tests/expected/journal_departments.txt"));
    // Consolidated: no department line, no breaks, one total over every row.
    jr->Consolidate = true;
    testsupport::expectLines(run(*jr), QStringLiteral("reports/tests/expected/journal_consolidated.txt"));
    // The journal's name compares without regard to case, as every text does.
    ledger().execute(QStringLiteral("UPDATE Transactions SET Journal = ' CASH RECEIPTS' WHERE Journal = '  Cash Receipts '"));
    // The same expected file serves again: the printed heading comes from the report's own names
    // and not from the spelling stored with the rows.
    testsupport::expectLines(run(*jr), QStringLiteral("reports/tests/expected/journal_consolidated.txt"));
}

TEST_F(JournalsTest, RangesDecideWhichRowsAndColumnsPrint)
{
    std::vector<Column> rows = JournalLayouts::newRows();
    rows[0] = col(JournalLayouts::Description, 16, "Description");
    rows[1] = col(JournalLayouts::Amount, 11, "Cash");
    // A ranged column needs two things: this flag in the layout and the accounts in AccountRanges
    // under its index, here section 1 with account 1.
    rows[1].range = true;
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), rows);
    ledger().execute(QStringLiteral("INSERT INTO AccountRanges (ReportName, ReportSection, AccountNumber) "
                                    "VALUES ('Journals:Cash', 1, 1)"));
    postFebruary();
    auto jr = report();
    jr->Consolidate = true;
    jr->PrintTotals = false;
    // Five blanks of margin, the description filled to 16 characters, one blank, then 950.25 set
    // to the right in 11.
    const QString cashLine = QStringLiteral("     Rent unit 4           950.25");
    QStringList lines = run(*jr);
    EXPECT_TRUE(lines.contains(cashLine));
    // The boiler service was posted to accounts 4 and 1, and only the row of account 1 lies in the
    // range.
    EXPECT_EQ(lines.filter(QStringLiteral("Boiler service")).size(), 1);   // not the repairs account's row
    // PRINT not ticked on the ranged column: every row prints, the column stays blank.
    rows[1].printFlag = false;
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), rows);
    lines = run(*jr);
    EXPECT_FALSE(lines.contains(cashLine));
    EXPECT_EQ(lines.filter(QStringLiteral("Boiler service")).size(), 2);
    // A decimal point stands for a printed amount, so no rent line may hold one.
    EXPECT_TRUE(lines.filter(QStringLiteral(".")).filter(QStringLiteral("Rent")).isEmpty());
}

TEST_F(JournalsTest, HeadingNamesTheDepartmentOfTheFirstPrintedRow)
{
    std::vector<Column> rows = JournalLayouts::newRows();
    rows[0] = col(JournalLayouts::Description, 16, "Description");
    // The layout has a credit column and no debit column, so the debit posted below has no amount
    // to show and its row is left out.
    rows[1] = col(JournalLayouts::Amount, 11, "Credits", JournalLayouts::Credit);
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), rows);
    // North's row comes first by date but does not print. A heading taken from the first row read
    // would name North instead of South.
    entry(101, 1, QDate(2026, 2, 3), "100", "Skipped debit");
    entry(102, 1, QDate(2026, 2, 4), "-100", "Credit");
    const QStringList lines = run(*report());
    EXPECT_TRUE(lines.contains(QStringLiteral("     South")));
    EXPECT_FALSE(lines.contains(QStringLiteral("     North")));
}

TEST_F(JournalsTest, MissingLayoutAndFailuresAreReported)
{
    postFebruary();
    auto jr = report();
    const QStringList lines = run(*jr);   // no columns: the heading and empty totals only
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Layout not found.")});
    EXPECT_TRUE(lines.contains(QStringLiteral("     Cash Receipts Journal")));
    // Cleared so that the messages of the second run can be counted from zero.
    messages.shown.clear();
    // Without this table the run fails after the layout message, which is why the failure is
    // looked up as the second message.
    ledger().execute(QStringLiteral("DROP TABLE Department"));
    EXPECT_TRUE(run(*jr).filter(QStringLiteral("Alder Court")).isEmpty());
    // Stops the test here if a message is absent, as the next lines index the list.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Cash Receipts Journal"));
    // The flags are masked because a message can carry other bits besides the icon.
    EXPECT_EQ(messages.shown[1].flags & Msg::Critical, Msg::Critical);
}

TEST_F(JournalsTest, BatchRecordElementsAndDates)
{
    auto jr = report();
    // Fields that report() leaves alone are filled as well, so that more of the record has a value
    // to lose on the way.
    jr->Department = QStringLiteral("102");
    jr->DepartmentName = QStringLiteral("South");
    jr->SourceSearch = true;
    // The caller provides the 17 elements; Serialize fills them by position.
    QVariantList record(17);
    jr->Serialize(record);
    auto back = makeReportObject<clsJournals>();
    back->Unserialize(record);
    QVariantList again(17);
    back->Serialize(again);
    // Comparing two records covers the fields together: one that Unserialize dropped would be
    // written back with the value of a new object.
    EXPECT_EQ(again, record);
    EXPECT_EQ(record[0], QStringLiteral("JR"));
    EXPECT_EQ(record[12], QStringLiteral("Cash"));
    // The new dates replace the February ones that came with the record.
    back->setDates(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(back->StartDate, QDate(2026, 3, 1));
    EXPECT_EQ(back->EndDate, QDate(2026, 3, 31));
}

}  // namespace
