/*
 * Copies owners and buildings from a second database into the ledger as companies and departments,
 * and compares the ledger rows and the status lines that come back. The usual path is to fill the
 * source, call run, which answers the confirmation with Yes, and let getRecords find the source
 * through the path saved in Settings. The failure test calls copyRecords directly, so that it can
 * break off a run half way and see the error itself. Source and ledger are separate databases, and
 * the tests check that a run that cannot finish leaves the ledger as it was.
 */
#include "ledger/testsupport/LedgerFixture.h"
#include "ledger/HestraImport.h"
#include "platform/Settings.h"

using namespace HestraImport;

namespace {

class HestraImportTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        hestraPath = folder.file(QStringLiteral("hestra.mdb"));
        hestra = DataFolder::createHestraDb(hestraPath);
        // getRecords is given no path and reads it from this setting, so the setting has to name
        // the file just created.
        Settings::SaveSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey, hestraPath);
    }
    void TearDown() override
    {
        // The setting lies outside the fixture object, so it is removed here to keep a later test
        // from finding this path.
        Settings::DeleteSetting(DataFolder::HestraApp, DataFolder::HestraSection);
        hestra.reset();
        LedgerTest::TearDown();
    }
    // The street is made from the name, so "Harbor" gives "Harbor St" and the expected rows can be
    // read off the call. The number is a QVariant so that it is bound as given, even when out of
    // range.
    void owner(const QVariant& number, const QString& name, const QString& federalId = QStringLiteral("91-0000001"))
    {
        hestra->execute(QStringLiteral("INSERT INTO Owner (\"Owner Number\", \"Owner Name\", \"Address 1\", "
                                       "\"Address 2\", FederalID) VALUES (?, ?, ?, ?, ?)"),
                        {number, name, name + QStringLiteral(" St"), QStringLiteral("Seattle"), federalId});
    }
    void building(qint32 number, const QString& street, const QVariant& ownerNumber)
    {
        hestra->execute(QStringLiteral("INSERT INTO Building (\"Building Number\", \"Address 1\", \"Address 2\", "
                                       "\"Owner Number\") VALUES (?, ?, ?, ?)"),
                        {number, street, QStringLiteral("Tacoma"), ownerNumber});
    }
    // getRecords asks before it writes, so the answer must be set first. A test of the No answer
    // has to call getRecords itself.
    QStringList run(Mode mode, Options options = {})
    {
        messages.answer(Msg::Yes);
        return getRecords(mode, options);
    }
    // Gives one text per company, with the fields divided by bars and sorted by number. A field
    // without a value reads as empty text, so a new company without fiscal data ends in "||".
    QStringList companies()
    {
        QStringList out;
        db::Query q(ledger(), QStringLiteral("SELECT * FROM Company ORDER BY CompanyNumber"));
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(q.integer(QStringLiteral("CompanyNumber")))
                       .arg(q.text(QStringLiteral("Name")), q.text(QStringLiteral("StreetAddress")),
                            q.text(QStringLiteral("City")), q.text(QStringLiteral("FederalID")),
                            q.text(QStringLiteral("FiscalYearEnd")), q.text(QStringLiteral("CurrentFiscalYear")));
        return out;
    }
    QString hestraPath;
    std::shared_ptr<db::Database> hestra;
};

TEST_F(HestraImportTest, OwnersBecomeCompaniesThenDuplicatesOrUpdates)
{
    // Owner 3 is entered before owner 1. The status lines follow the source and name 3 first,
    // while companies() sorts by number and shows 1 first.
    owner(3, QStringLiteral("Bayview"));
    owner(1, QStringLiteral("Harbor"));
    // Companies that are added produce no status line, so an empty list here means that both went
    // in.
    EXPECT_EQ(run(Mode::Companies), QStringList());
    EXPECT_EQ(companies(), (QStringList{"1|Harbor|Harbor St|Seattle|91-0000001||", "3|Bayview|Bayview St|Seattle|91-0000001||"}));

    // Again: nothing changes, one line per owner.
    EXPECT_EQ(run(Mode::Companies), (QStringList{"Company (3) not added.  Would have been a duplicate.",
                                                 "Company (1) not added.  Would have been a duplicate."}));

    // With Replace: names and ids follow Hestra, the fiscal fields are kept.
    ledger().execute(QStringLiteral("UPDATE Company SET FiscalYearEnd = 6, CurrentFiscalYear = 2025"));
    hestra->execute(QStringLiteral("UPDATE Owner SET \"Owner Name\" = 'Bayview Trust', FederalID = '91-9' WHERE \"Owner Number\" = 3"));
    // The first option is Replace and the second clears the target. With Replace an existing
    // number is updated in place, which is what keeps month 6 and year 2025 from being lost.
    EXPECT_EQ(run(Mode::Companies, {true, false}), (QStringList{"Company (3) updated", "Company (1) updated"}));
    EXPECT_EQ(companies(), (QStringList{"1|Harbor|Harbor St|Seattle|91-0000001|6|2025",
                                        "3|Bayview Trust|Bayview St|Seattle|91-9|6|2025"}));
    // Year-end month 6 with year 2025 gives 1 July 2025, the first day after that month.
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(3), QDate(2025, 7, 1));   // the cached company was dropped
}

TEST_F(HestraImportTest, ClearAllEmptiesTheTargetFirstAndNumbersOutOfRangeAreRefused)
{
    // Company 7 has no owner in the source, so it can disappear only through the clearing.
    addCompany(7, 12, 2026, QStringLiteral("Gone"));
    owner(1, QStringLiteral("Harbor"));
    // 0 and 1000 lie just outside the range 1 to 999 on either side, and -5 is well below it. Each
    // is refused with its own line while owner 1 is still copied.
    owner(0, QStringLiteral("Zero"));
    owner(1000, QStringLiteral("Too Big"));
    owner(QVariant(-5), QStringLiteral("Negative"));
    EXPECT_EQ(run(Mode::Companies, {false, true}),
              (QStringList{"Company (0) not added.  Its number must be from 1 to 999.",
                           "Company (1000) not added.  Its number must be from 1 to 999.",
                           "Company (-5) not added.  Its number must be from 1 to 999."}));
    EXPECT_EQ(companies(), QStringList{"1|Harbor|Harbor St|Seattle|91-0000001||"});
}

TEST_F(HestraImportTest, BuildingsBecomeDepartmentsWhateverTheirOwner)
{
    // A building has no name in the source, so its street address becomes both the name and the
    // street of the department.
    building(12, QStringLiteral("12 Dock Rd"), 1);
    // Company 55 does not exist in the ledger, yet the department is added and keeps that number.
    building(14, QStringLiteral("14 Pier Ave"), 55);      // an owner with no company
    building(2000, QStringLiteral("Far Away"), 1);
    EXPECT_EQ(run(Mode::Departments), QStringList{"Department (2000) not added.  Its number must be from 1 to 999."});
    db::Query q(ledger(), QStringLiteral("SELECT * FROM Department ORDER BY \"Department Number\""));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5").arg(q.integer(QStringLiteral("Department Number")))
                    .arg(q.text(QStringLiteral("Name")), q.text(QStringLiteral("Street Address")), q.text(QStringLiteral("City")))
                    .arg(q.integer(QStringLiteral("Company Number")));
    EXPECT_EQ(rows, (QStringList{"12|12 Dock Rd|12 Dock Rd|Tacoma|1", "14|14 Pier Ave|14 Pier Ave|Tacoma|55"}));
    EXPECT_EQ(run(Mode::Departments, {true, false}).first(), QStringLiteral("Department (12) updated"));
}

TEST_F(HestraImportTest, ADuplicateWithinOneRunIsListedAndTheOthersStay)
{
    owner(1, QStringLiteral("Harbor"));
    owner(2, QStringLiteral("Wide"));
    // The index would refuse a second owner 1, so it is dropped to let the source itself hold a
    // duplicate.
    hestra->execute(QStringLiteral("DROP INDEX Owner_OwnerNumber"));
    owner(1, QStringLiteral("Again"));
    const QStringList status = run(Mode::Companies);
    // Company 1 is not in the ledger when the run starts, so the clash arises between two rows of
    // the same run. Only the later one is refused, and companies 1 and 2 stay.
    EXPECT_EQ(status, QStringList{"Company (1) not added.  Would have been a duplicate."});
    EXPECT_EQ(companies().size(), 2);
}

TEST_F(HestraImportTest, NothingIsClearedWhenTheSourceCannotBeRead)
{
    addCompany(7, 12, 2026, QStringLiteral("Kept"));
    addDepartment(70, 7, QStringLiteral("Kept too"));
    // The file still opens, and the failure comes only when the table is read. The clear option is
    // on in the runs below, so the source has to be read before anything is deleted.
    hestra->execute(QStringLiteral("DROP TABLE Owner"));
    hestra->execute(QStringLiteral("DROP TABLE Building"));
    for (Mode mode : {Mode::Companies, Mode::Departments}) {
        messages.shown.clear();
        EXPECT_EQ(run(mode, {false, true}), QStringList());
        // The first message is the confirmation and the second the error, which must name the
        // table that could not be read.
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[1].flags, Msg::Critical);
        EXPECT_EQ(messages.shown[1].title, Title);
        EXPECT_TRUE(messages.shown[1].text.contains(mode == Mode::Companies ? QStringLiteral("'Owner'")
                                                                            : QStringLiteral("'Building'")));
    }
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(), 1);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Department")).toInt(), 1);

    // A setting that names no file, and a blank one.
    Settings::SaveSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey,
                          folder.file(QStringLiteral("missing.mdb")));
    // The clear option is on here as well, so a missing file must be noticed before the companies
    // are deleted.
    EXPECT_EQ(run(Mode::Companies, {false, true}), QStringList());
    // A single space counts as blank and is answered with its own message instead of an attempt to
    // open a file.
    Settings::SaveSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey, QStringLiteral(" "));
    EXPECT_EQ(run(Mode::Companies, {false, true}), QStringList());
    EXPECT_EQ(shownTexts().last(), QStringLiteral("Invalid Input Database"));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(), 1);
}

TEST_F(HestraImportTest, ClearAndCopyAreUndoneTogetherWhenTheRunFails)
{
    addCompany(7, 12, 2026, QStringLiteral("Kept"));
    owner(1, QStringLiteral("Harbor"));
    owner(2, QStringLiteral("Bayview"));
    // A failure after the first row was copied: neither the clearing nor that row remains.
    const auto failAfterFirst = [](int done, int) {
        // The callback receives the number of rows done, so throwing at 1 stops the run with one
        // owner copied and the other still to come.
        if (done == 1) throw AppError(JetError::LockedByUser, QStringLiteral("Locked."));
    };
    // copyRecords lets the error through to the caller, so its number can be compared. getRecords
    // turns a failure into a message and an empty list.
    EXPECT_EQ(testsupport::errorNumber([&] { copyRecords(*hestra, ledger(), Mode::Companies, {false, true}, failAfterFirst); }),
              JetError::LockedByUser);
    // Company 7 is back and Harbor is gone, so the clearing and the copying must share one
    // transaction.
    EXPECT_EQ(companies(), QStringList{"7|Kept||||12|2026"});
    EXPECT_EQ(ledger().transactionDepth(), 0);
}

TEST_F(HestraImportTest, NoAnswerWritesNothing)
{
    owner(1, QStringLiteral("Harbor"));
    // run() would answer Yes, so getRecords is called directly. The empty status list alone could
    // also mean success, which is why the companies are checked too.
    messages.answer(Msg::No);
    EXPECT_EQ(getRecords(Mode::Companies, {}), QStringList());
    EXPECT_TRUE(companies().isEmpty());
}

}  // namespace
