// Batch reporting: the ".brs" value images byte for byte, lists saved and recalled with
// adjusted dates, refused list names, damaged files, and the changed flag.
#include "core/TavrelGlobal.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/Paths.h"
#include "reports/BatchReports.h"
#include "reports/clsDisbRpt.h"
#include "reports/clsJournals.h"
#include "reports/clsOperatingStatement.h"
#include "reports/clsTrialBalance.h"
#include <QFile>

using namespace TavrelGlobal;
using BatchReports::JobList;

namespace {

// The blanks in an image only group its bytes for the reader, so they are taken out before the
// digits are decoded.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The dialogs are replaced by callbacks that fill in the report objects, so jobs are added, saved
// and recalled with no window. A test steers the callbacks through listName, adjust, datesSaved
// and cancelNext, which are read when a callback runs and so can change between two calls on the
// same list.
class BatchTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        Paths::setUserDataFolder(folder.path());
        BatchReports::registerFinancialReports();
        // Starts with a record of empty elements. Jobs share this global, and a job leaves the
        // elements it does not use as they were, so values left by an earlier test would show up
        // in the expected bytes.
        gBatchRecord = QVariantList(BatchReports::RecordElements);
        clsTrialBalance::setDialog([this](clsTrialBalance& tb) {
            tb.Company = 5;
            tb.CompanyName = QStringLiteral("Alder");
            tb.Department = -1;
            tb.rptMonth = 3;
            tb.rptYear = 2026;
            tb.Consolidated = true;
            tb.Cancel = cancelNext;
        });
        clsOperatingStatement::setDialog([](clsOperatingStatement& os) {
            os.Company = 5;
            os.CompanyName = QStringLiteral("Alder");
            // Longer than a node shows: after the "OpStmt:" prefix is dropped, an added job shows
            // 20 characters of the name and a recalled one 25.
            os.ReportName = QStringLiteral("OpStmt:A statement name of thirty chars");
            os.rptMonth = 6;
            os.rptYear = 2025;
            os.ShowPriorYear = os.ShowPercentage = os.ShowYTD = os.ShowZero = true;
            os.DepartmentName = QStringLiteral("North");
        });
        clsJournals::setDialog([](clsJournals& jr) {
            jr.CompanyName = QStringLiteral("Alder");
            jr.layout = QStringLiteral("Cash");
            jr.StartDate = QDate(2026, 2, 1);
            jr.EndDate = QDate(2026, 2, 28);
        });
        // The list dialog gives the same name for saving and recalling, and sets gAdjustDates
        // afresh on every call. The second callback stands for the dates dialog, where leaving
        // without saving turns gAdjustDates off again.
        JobList::setDialogs([this](bool) { gBatchListName = listName; gAdjustDates = adjust; },
                            [this] {
                                if (!datesSaved) {
                                    gAdjustDates = false;
                                    return;
                                }
                                // Both forms of the period are set: a journals job takes the start
                                // and end dates, the monthly reports take the month and year.
                                gBatchStartDate = QDate(2024, 3, 1);
                                gBatchEndDate = QDate(2024, 3, 31);
                                gBatchRptMonth = 3;
                                gBatchRptYear = 2024;
                            });
    }
    // The dialogs are static and two of these callbacks, like both list callbacks, may hold the
    // fixture's state, so they are cleared before the fixture goes away. The base class is torn
    // down last, after the user data folder no longer points into its folder.
    void TearDown() override
    {
        clsTrialBalance::setDialog({});
        clsOperatingStatement::setDialog({});
        clsJournals::setDialog({});
        JobList::setDialogs({}, {});
        Paths::setUserDataFolder(QString());
        gReportStop = false;
        LedgerTest::TearDown();
    }
    // A list that cannot be opened gives the same empty array as an empty file, so a comparison
    // with an expected image fails in both cases.
    QByteArray fileBytes(const QString& name) const
    {
        QFile f(folder.file(name + QStringLiteral(".brs")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing replaces what the file held, and the file is closed on return, so the
    // list can be recalled at once. The ASSERT leaves this helper, not the test that called it.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(folder.file(name + QStringLiteral(".brs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString listName = QStringLiteral("Monthly");
    bool adjust = false;
    bool datesSaved = true;
    bool cancelNext = false;
};

// A trial balance job of company 5, all departments, March 2026, consolidated.
const char* const kTrialBalanceRecord =
    "0800 0200 5442"          // "TB"
    "0300 05000000"           // Company
    "0800 0500 416c646572"    // CompanyName "Alder"
    "0300 ffffffff"           // Department -1
    "0200 0300"               // rptMonth 3
    "0200 ea07"               // rptYear 2026
    "0b00 ffff 0b00 0000 0b00 0000 0b00 0000"
    "0000 0000 0000 0000 0000 0000 0000";   // elements 10 to 16 empty

// The file is the bare record with no header. An element is a two-byte type, low byte first,
// followed by its value; text has a two-byte length between them. 2026 is 0x07ea and so is stored
// as ea07, and True is stored as ffff.
TEST_F(BatchTest, TrialBalanceJobWrittenByteForByteAndReadBack)
{
    JobList list;
    ASSERT_TRUE(list.add(QStringLiteral("TB")));
    // The first job added has no number in its key, while a recalled one has its slot number in
    // front, as in "0_" below.
    EXPECT_EQ(list.nodes()[0].key, QStringLiteral("_"));
    // The dialog sets no department name, so nothing follows the slash.
    EXPECT_EQ(list.nodes()[0].text, QStringLiteral("TB: Alder/, March"));
    list.save();
    EXPECT_FALSE(list.changed());
    EXPECT_EQ(fileBytes(QStringLiteral("Monthly")), hex(kTrialBalanceRecord));

    // A second list has only the file to read from, so the values below have been through the
    // bytes.
    JobList again;
    again.recall();
    ASSERT_EQ(again.nodes().size(), 1u);
    EXPECT_EQ(again.nodes()[0].key, QStringLiteral("0_"));
    auto tb = std::static_pointer_cast<clsTrialBalance>(again.job(0));
    EXPECT_EQ(tb->Company, 5);
    EXPECT_EQ(tb->Department, -1);
    EXPECT_EQ(tb->rptYear, 2026);
    EXPECT_TRUE(tb->Consolidated);
    EXPECT_FALSE(tb->PriorYear);
}

// The day count starts at 30 December 1899: 1 February 2026 is day 46054, stored as an eight-byte
// double, low byte first. The é takes one byte, e9, so the text's length is 4. The three elements
// take 6, 10 and 8 bytes, which makes the 24 compared.
TEST_F(BatchTest, DatesAreDaysSince1899AndTextIsCp1252)
{
    QVariantList record(BatchReports::RecordElements);
    record[0] = QStringLiteral("GL");
    record[1] = QDate(2026, 2, 1);
    record[2] = QStringLiteral("Caf\u00e9");
    const QByteArray bytes = BatchReports::recordBytes(record);
    EXPECT_EQ(bytes.left(24), hex("0800 0200 474c  0700 00000000c07ce640  0800 0400 436166e9"));
    const BatchReports::ReadResult read = BatchReports::readRecords(bytes);
    ASSERT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.records[0][1].toDate(), QDate(2026, 2, 1));
    EXPECT_EQ(read.records[0][2].toString(), QStringLiteral("Caf\u00e9"));
}

// The order of the jobs matters: TB comes straight after OS, so that its record shows what OS left
// in the shared elements.
TEST_F(BatchTest, ListOfSeveralJobsRecalledWithAdjustedDates)
{
    JobList list;
    ASSERT_TRUE(list.add(QStringLiteral("OS")));
    ASSERT_TRUE(list.add(QStringLiteral("TB")));
    ASSERT_TRUE(list.add(QStringLiteral("JR")));
    EXPECT_EQ(list.nodes()[0].text, QStringLiteral("OS: Alder, A statement name of , June 2025"));
    list.save();
    // The TB record keeps what the OS record left in elements 10 to 14.
    const BatchReports::ReadResult read = BatchReports::readRecords(fileBytes(QStringLiteral("Monthly")));
    ASSERT_EQ(read.records.size(), 3u);
    for (int e = 10; e <= 14; ++e) EXPECT_EQ(read.records[1][e], read.records[0][e]) << e;

    adjust = true;
    JobList again;
    again.recall();
    ASSERT_EQ(again.nodes().size(), 3u);
    EXPECT_EQ(again.nodes()[0].text, QStringLiteral("OS: Alder, A statement name of thirt, March 2024"));
    auto tb = std::static_pointer_cast<clsTrialBalance>(again.job(1));
    EXPECT_EQ(tb->rptMonth, 3);
    EXPECT_EQ(tb->rptYear, 2024);
    auto jr = std::static_pointer_cast<clsJournals>(again.job(2));
    EXPECT_EQ(jr->StartDate, QDate(2024, 3, 1));
    EXPECT_EQ(jr->EndDate, QDate(2024, 3, 31));
    // Dates dialog cancelled: the stored dates stay.
    datesSaved = false;
    // The journal's start date tells the two cases apart: 1 February 2026 is stored, 1 March 2024
    // would be the adjusted one.
    JobList kept;
    kept.recall();
    EXPECT_EQ(std::static_pointer_cast<clsTrialBalance>(kept.job(1))->rptMonth, 3);
    EXPECT_EQ(std::static_pointer_cast<clsJournals>(kept.job(2))->StartDate, QDate(2026, 2, 1));
}

// A disbursement job keeps its year as the prior-year flag: adjusted dates of an earlier year
// make it a prior-year report, never a year in the flag.
TEST_F(BatchTest, DisbursementJobRecalledWithAdjustedMonthAndPriorYearFlag)
{
    clsDisbRpt::setDialog([](clsDisbRpt& dr) {
        dr.Company = 5;
        dr.CompanyName = QStringLiteral("Alder");
        dr.Department = 2;
        dr.DepartmentName = QStringLiteral("North");
        dr.rptMonth = 6;
        // 0 stands for the current year, and the node's text shows the flag as it is: "June/0".
        dr.rptYear = 0;
    });
    JobList list;
    ASSERT_TRUE(list.add(QStringLiteral("DR")));
    EXPECT_EQ(list.nodes()[0].text, QStringLiteral("DR: Alder/North, June/0"));
    list.save();
    adjust = true;
    JobList again;
    again.recall();
    ASSERT_EQ(again.nodes().size(), 1u);
    auto dr = std::static_pointer_cast<clsDisbRpt>(again.job(0));
    EXPECT_EQ(dr->Company, 5);
    EXPECT_EQ(dr->Department, 2);
    EXPECT_EQ(dr->rptMonth, 3);
    // The dates dialog gives 2024, a year before the current one, so the job gets the flag 1.
    EXPECT_EQ(dr->rptYear, 1);
    clsDisbRpt::setDialog({});
}

TEST_F(BatchTest, ChangedFlagAfterCancelDeleteAndSaveWithoutName)
{
    JobList list;
    cancelNext = true;
    EXPECT_FALSE(list.add(QStringLiteral("TB")));
    EXPECT_TRUE(list.nodes().empty());
    // A cancelled add leaves no node and no slot, yet it marks the list as changed.
    EXPECT_TRUE(list.changed());
    EXPECT_EQ(list.highestSlot(), -1);
    cancelNext = false;
    list.add(QStringLiteral("TB"));
    list.add(QStringLiteral("JR"));
    list.add(QStringLiteral("TB"));
    listName.clear();
    list.save();
    EXPECT_TRUE(list.changed());      // nothing was written
    listName = QStringLiteral("Monthly");
    list.save();
    // Answers are queued before the call that asks the question; remove() asks before it deletes.
    messages.answer(Msg::Yes);
    ASSERT_TRUE(list.remove(1));
    EXPECT_TRUE(list.changed());
    // Removing the job in slot 1 does not renumber the others. The node at index 1 is now the job
    // of slot 2, so an index and a slot number are not interchangeable.
    EXPECT_EQ(list.nodes()[1].key, QStringLiteral("2_"));
    messages.answer(Msg::Yes);        // replace the saved list
    list.save();
    // The removed slot is not written, which leaves two records of the three.
    EXPECT_EQ(BatchReports::readRecords(fileBytes(QStringLiteral("Monthly"))).records.size(), 2u);
}

TEST_F(BatchTest, ListNamesMustBePlainFileNames)
{
    JobList list;
    list.add(QStringLiteral("TB"));
    // Path separators of both kinds, a drive prefix, the parent folder and a leading dot are
    // refused, so a name cannot lead out of the user data folder.
    for (const char* name : {"../outside", "sub/list", "sub\\list", "c:list", "..", ".hidden"}) {
        messages.shown.clear();
        listName = QString::fromLatin1(name);
        list.save();
        EXPECT_TRUE(list.changed()) << name;
        ASSERT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("not a valid batch list name"))) << name;
    }
    EXPECT_TRUE(BatchReports::listNames().isEmpty());
    // Blanks around a name are dropped and the one inside is kept.
    listName = QStringLiteral("  Year End  ");
    list.save();
    EXPECT_EQ(BatchReports::listNames(), QStringList{QStringLiteral("Year End")});
}

// A list cut short or damaged recalls its whole records before the damage and says what was
// left out; a record of a report this program does not know keeps its slot, without a node.
TEST_F(BatchTest, DamagedListsRecallTheWholeRecordsBeforeTheDamage)
{
    const QByteArray good = hex(kTrialBalanceRecord);
    QByteArray badMonth = good;
    // The value's offset is the sum of what precedes it: 6 bytes for the code, 6 for Company, 9
    // for CompanyName, 6 for Department and 2 for the month's own type. The check below catches a
    // change of the image that would move it.
    badMonth[29] = char(13);   // rptMonth's value
    ASSERT_EQ(badMonth.mid(27, 4), hex("0200 0d00"));
    QByteArray otherReport = good;
    // Offset 4 is the first letter of the code, after two bytes of type and two of length.
    otherReport[4] = 'Z';      // "ZB": a code of no report
    // After an unknown type or a cut the start of the next record cannot be found, so reading ends
    // there. A bad month or an unknown code leaves the record's length intact, so the third record
    // is still read and keeps slot 2. An empty says means that no message about damage is
    // expected.
    const struct { const char* name; QByteArray bytes; QStringList keys; const char* says; } cases[] = {
        {"Unknown", good + hex("0800 0200 5442 0500 0000"), {"0_"}, "entry 2 has an unknown value type 5, and anything after it"},
        {"Short", good + good.left(good.size() - 1), {"0_"}, "1 entry was recalled. Left out: entry 2 is cut short"},
        {"Month", good + badMonth + good, {"0_", "2_"}, "2 entries were recalled. Left out: entry 2 has the month 13."},
        {"Foreign", QByteArray("%PDF-1.4 not a list"), {}, "entry 1 has an unknown value type"},
        {"Other", good + otherReport + good, {"0_", "2_"}, ""},
        {"Empty", QByteArray(), {}, ""},
    };
    for (const auto& c : cases) {
        writeFile(QString::fromLatin1(c.name), c.bytes);
        JobList list;
        // An unsaved job makes recall() ask about saving first. It must be gone afterwards, which
        // the check for "TB" on the nodes proves.
        list.add(QStringLiteral("JR"));
        listName = QString::fromLatin1(c.name);
        messages.shown.clear();
        messages.answer(Msg::No);     // do not save the current list first
        list.recall();
        QStringList keys;
        for (const JobList::Node& n : list.nodes()) keys << n.key;
        EXPECT_EQ(keys, c.keys) << c.name;
        for (int i = 0; i < int(list.nodes().size()); ++i)
            EXPECT_EQ(list.nodes()[size_t(i)].text.left(2), QStringLiteral("TB")) << c.name;
        ASSERT_FALSE(messages.shown.empty()) << c.name;   // the question to save the current list
        const QString last = messages.shown.back().text;
        if (*c.says) {
            // The question comes first and the damage message second, so the last text shown is
            // the one to examine.
            EXPECT_EQ(messages.shown.size(), 2u) << c.name;
            EXPECT_TRUE(last.contains(QString::fromLatin1(c.says))) << last.toStdString();
            EXPECT_TRUE(last.contains(QString::fromLatin1(c.name))) << last.toStdString();
        } else {
            EXPECT_EQ(messages.shown.size(), 1u) << c.name << " " << last.toStdString();
        }
    }
}

// Unlike a damaged list, a missing one gives no message; the job that was in the list is dropped
// all the same.
TEST_F(BatchTest, AListThatCannotBeOpenedRecallsToAnEmptyTreeWithoutAMessage)
{
    JobList list;
    list.add(QStringLiteral("JR"));
    listName = QStringLiteral("Gone");
    messages.answer(Msg::No);
    list.recall();
    EXPECT_TRUE(list.nodes().empty());
    EXPECT_EQ(messages.shown.size(), 1u);   // only the question to save the current list
}

}  // namespace
