/*
 * Checks the rules for companies and departments by calling the functions that validate, save,
 * move, remove and list them. For a save, the test passes the typed fields together with an open
 * record and a callback that fills it, the way the detail windows do. The outcome is read back
 * from the tables and from the messages the fixture records, with answers to questions prepared
 * beforehand. Besides the tables there is the fiscal year kept by TavrelGlobal, which must follow
 * a saved company.
 */
#include "ledger/testsupport/LedgerFixture.h"
#include "ledger/CompaniesDepartments.h"

using namespace CompaniesDepartments;

namespace {

// Supplies valid field sets, in which a test replaces just the values it is about, and two save
// helpers that play the part of the windows' binder.
class CompanyRules : public LedgerTest {
protected:
    // StateID is left empty on purpose, for the check that an empty text is stored as NULL.
    CompanyFields company(const QString& number, const QString& yearEnd = QStringLiteral("12"),
                          const QString& year = QStringLiteral("2026"))
    {
        return {number, QStringLiteral("Harbor Rentals"), QStringLiteral("1 Main St"), QStringLiteral("Seattle"),
                QStringLiteral("WA"), QStringLiteral("98101"), QStringLiteral("91-1234567"), QString(), yearEnd, year};
    }
    // The state is given in small letters to show that saving turns it into capitals, and the zip
    // has a dash that a numeric field would not keep.
    DepartmentFields department(const QString& number, const QString& company, const QString& zip = QStringLiteral("98101-1234"))
    {
        return {number, QStringLiteral("Pier 9"), QStringLiteral("9 Dock Rd"), QStringLiteral("Tacoma"), QStringLiteral("wa"),
                zip, company};
    }
    // The detail windows' record (the table when adding, the row when editing), filled as the
    // binder fills it: texts padded with blanks to the field widths, numbers by value.
    bool save(bool addMode, const CompanyFields& f)
    {
        // Numbers are converted with toInt, which gives 0 for empty or unreadable text. The typed
        // strings in f are still what saveCompany receives for its checks.
        db::Recordset rs = addMode ? ledger().openTable(QStringLiteral("Company"))
                                   : ledger().openTable(QStringLiteral("Company"), QStringLiteral("CompanyNumber = ?"),
                                                        {f.CompanyNumber.toInt()});
        // The callback captures f by reference, which is fine as it is used within this call. The
        // number is set just when adding, so an edit can't change a company's key.
        return saveCompany(rs, addMode, f, [&](db::Recordset& r) {
            if (addMode) r.setValue(QStringLiteral("CompanyNumber"), f.CompanyNumber.toInt());
            r.setValue(QStringLiteral("Name"), f.Name.leftJustified(50));
            r.setValue(QStringLiteral("State"), f.State.leftJustified(2));
            r.setValue(QStringLiteral("Zip"), f.Zip.leftJustified(10));
            // An empty StateID reaches the record as eleven blanks; the saving code has to trim it
            // before it can treat it as empty.
            r.setValue(QStringLiteral("StateID"), f.StateID.leftJustified(11));
            r.setValue(QStringLiteral("FiscalYearEnd"), f.FiscalYearEnd.toInt());
            r.setValue(QStringLiteral("CurrentFiscalYear"), f.CurrentFiscalYear.toInt());
            return true;
        });
    }
    bool save(bool addMode, const DepartmentFields& f)
    {
        // The column name contains a blank, so it needs quotes in the SQL condition but not in
        // setValue.
        db::Recordset rs = addMode ? ledger().openTable(QStringLiteral("Department"))
                                   : ledger().openTable(QStringLiteral("Department"), QStringLiteral("\"Department Number\" = ?"),
                                                        {f.DepartmentNumber.toInt()});
        // Company Number isn't filled in here, and the state goes in as typed. The right company
        // and the capitals found in the table therefore come from saveDepartment.
        return saveDepartment(rs, addMode, f, [&](db::Recordset& r) {
            if (addMode) r.setValue(QStringLiteral("Department Number"), f.DepartmentNumber.toInt());
            r.setValue(QStringLiteral("Name"), f.Name.leftJustified(50));
            r.setValue(QStringLiteral("State"), f.State.leftJustified(2));
            r.setValue(QStringLiteral("Zip"), f.Zip.leftJustified(11));
            return true;
        });
    }
    qint64 count(const char* sql) { return ledger().scalar(QString::fromLatin1(sql)).toLongLong(); }
};

// Both checks take whole numbers from 0 up, to 12 for the year end and to 2999 for the year. So
// "13" fails as a year end but passes as a year, and "6.5" fails as both.
TEST_F(CompanyRules, FiscalFieldChecks)
{
    const struct { const char* text; bool yearEnd; bool year; } cases[] = {
        {"0", true, true}, {"12", true, true}, {"13", false, true}, {"", false, false}, {"abc", false, false},
        {"-1", false, false}, {"6.5", false, false}, {"2999", false, true}, {"3000", false, false},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        EXPECT_EQ(checkFiscalYearEnd(QString::fromLatin1(c.text)), c.yearEnd) << c.text;
        EXPECT_EQ(checkCurrentFiscalYear(QString::fromLatin1(c.text)), c.year) << c.text;
        // One message for each refusal and none for an accepted value: "13" gives one, "abc" gives
        // two.
        EXPECT_EQ(messages.shown.size(), size_t(!c.yearEnd) + size_t(!c.year)) << c.text;
    }
    checkFiscalYearEnd(QStringLiteral("13"));
    checkCurrentFiscalYear(QString());
    // The messages of the last case, "3000", are still in the list, so just the final two are
    // compared.
    EXPECT_EQ(shownTexts().mid(shownTexts().size() - 2),
              (QStringList{"Invalid Fiscal Year End value.  Must be between 0 and 12", "Invalid Current Fiscal Year"}));
}

TEST_F(CompanyRules, SaveCompanyAddsEditsAndRefuses)
{
    ASSERT_TRUE(save(true, company(QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("2025"))));
    // A year end of 6 closes the year with June, so fiscal year 2025 starts on 1 July 2025. This
    // call also reads the company's record before the edit below, which makes a stale copy visible
    // there.
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(5), QDate(2025, 7, 1));
    {
        // The inner block ends the query before the same row is saved again.
        db::Query row(ledger(), QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = 5"));
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.text(QStringLiteral("Name")), QStringLiteral("Harbor Rentals"));    // without the binder's blanks
        EXPECT_EQ(row.text(QStringLiteral("Zip")), QStringLiteral("98101"));
        EXPECT_TRUE(row.isNull(QStringLiteral("StateID")));
    }

    // The company window's save is a writer of Company: the cached record follows it.
    ASSERT_TRUE(save(false, company(QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("2026"))));
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(5), QDate(2026, 7, 1));

    // The first four have a valid year end and fail on the number, an empty one being treated as
    // out of range. The last has a valid number and fails on the year end.
    const struct { const char* number; const char* yearEnd; const char* message; } refused[] = {
        {"5", "12", "Duplicate Company Number... Re-enter."},
        {"0", "12", "Company Number must be between 1 and 999."},
        {"1000", "12", "Company Number must be between 1 and 999."},
        {"", "12", "Company Number must be between 1 and 999."},
        {"7", "", "Invalid Fiscal Year End value.  Must be between 0 and 12"},
    };
    for (const auto& r : refused) {
        messages.shown.clear();
        EXPECT_FALSE(save(true, company(QString::fromLatin1(r.number), QString::fromLatin1(r.yearEnd))));
        // Exactly one message: a save stops at its first refusal.
        ASSERT_EQ(messages.shown.size(), 1u) << r.number;
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(r.message));
    }
    EXPECT_EQ(messages.shown.size(), 1u);
    // Company 5 is still the single row, so none of the refused saves left anything behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Company"), 1);
}

// A fill that refused a value (the binder said so) stores nothing of the record.
TEST_F(CompanyRules, RefusedFillStoresNothing)
{
    const CompanyFields f = company(QStringLiteral("8"), QStringLiteral("6"), QStringLiteral("2025"));
    db::Recordset rs = ledger().openTable(QStringLiteral("Company"));
    EXPECT_FALSE(saveCompany(rs, true, f, [&](db::Recordset& r) {
        // Sets a value before refusing, so that there is a partly filled record to discard.
        r.setValue(QStringLiteral("CompanyNumber"), 8);
        return false;
    }));
    // The new record must be given up as well as not stored; if it stayed in editing, a later save
    // on the same recordset could still write it.
    EXPECT_FALSE(rs.editing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Company WHERE CompanyNumber = 8"), 0);
}

// Follows one company from refusal to removal: it can't go while department 10 belongs to it, and
// can once the department has moved to company 2. An empty optional stands for nothing selected in
// the list.
TEST_F(CompanyRules, CompanyWithDepartmentsIsKeptUntilTheyMove)
{
    addCompany(1, 12, 2026, QStringLiteral("First"));
    addCompany(2, 12, 2026, QStringLiteral("Second"));
    addDepartment(10, 1);
    EXPECT_FALSE(removeCompany(ledger(), std::nullopt));
    EXPECT_FALSE(removeCompany(ledger(), 1));
    // The refusals come before the question, so no answer has been prepared up to this point.
    EXPECT_EQ(shownTexts(), (QStringList{"You must select an Company to remove.",
                                         "You must Move or Remove all Departments for this Company before you can Remove the Company record."}));
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Hestra"));

    EXPECT_FALSE(moveDepartment(ledger(), 10, std::nullopt));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("You must select and Company."));
    // A department gone meanwhile: the error carries the list window's title, as its other boxes do.
    EXPECT_FALSE(moveDepartment(ledger(), 99, 2));
    EXPECT_EQ(messages.shown.back().flags, Msg::Critical);
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("Hestra"));
    ASSERT_TRUE(moveDepartment(ledger(), 10, 2));
    messages.shown.clear();
    messages.answer(Msg::No);
    // Company 1 has no departments now, so the question is reached; No keeps the company and the
    // second try asks again.
    EXPECT_FALSE(removeCompany(ledger(), 1));
    messages.answer(Msg::Yes);
    EXPECT_TRUE(removeCompany(ledger(), 1));
    EXPECT_EQ(shownTexts(), (QStringList{"Do you really want to remove Company #1?", "Do you really want to remove Company #1?"}));
    EXPECT_EQ(messages.shown[1].flags, 20);
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Company Table"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Company"), 1);
    // Used here to read a value, not a count: the one department now has company number 2.
    EXPECT_EQ(count("SELECT \"Company Number\" FROM Department"), 2);
}

// Without the table the departments can't be counted. That failure must not pass for a count of
// zero, which would let the company be removed.
TEST_F(CompanyRules, FailedDepartmentCountKeepsTheCompany)
{
    addCompany(1, 12, 2026);
    ledger().execute(QStringLiteral("DROP TABLE Department"));
    EXPECT_FALSE(removeCompany(ledger(), 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Company"), 1);
}

// Covers adding, refusing and editing in turn on department 10. Its number has to be unique across
// companies, which is why company 2 can't use it as well.
TEST_F(CompanyRules, SaveDepartment)
{
    addCompany(1, 12, 2026);
    addCompany(2, 12, 2026);
    ASSERT_TRUE(save(true, department(QStringLiteral("10"), QStringLiteral("1"))));
    db::Query row(ledger(), QStringLiteral("SELECT * FROM Department WHERE \"Department Number\" = 10"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(QStringLiteral("Zip")), QStringLiteral("98101-1234"));     // kept as text
    EXPECT_EQ(row.text(QStringLiteral("State")), QStringLiteral("WA"));
    EXPECT_EQ(row.integer(QStringLiteral("Company Number")), 1);

    const struct { const char* number; const char* company; const char* message; } refused[] = {
        {"10", "2", "Duplicate Department Number... Re-enter."},     // used in another company
        {"0", "1", "Department Number must be between 1 and 999."},
        {"1000", "1", "Department Number must be between 1 and 999."},
    };
    for (const auto& r : refused) {
        messages.shown.clear();
        EXPECT_FALSE(save(true, department(QString::fromLatin1(r.number), QString::fromLatin1(r.company))));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(r.message));
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("Department Detail"));
    }
    // The number exists already, but an edit finds its own row and isn't taken for a duplicate.
    // The zip 02134 keeps its leading zero because it is stored as text.
    EXPECT_TRUE(save(false, department(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("02134"))));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Zip FROM Department")).toString(), QStringLiteral("02134"));
    // List lines show the number padded to three digits, so 10 becomes 010.
    EXPECT_EQ(departmentLines(ledger(), 1).at(0).text(), QStringLiteral("010 Pier 9"));
}

// The departments are added as 30, 10, 21, and the result is 10, 21, 30. Sorted by name, Annex
// would be first. Number 20 belongs to company 2 and must not appear.
TEST_F(CompanyRules, DepartmentListFollowsDepartmentNumber)
{
    addCompany(1, 12, 2026);
    addDepartment(30, 1, QStringLiteral("Harbor"));
    addDepartment(10, 1, QStringLiteral("Pier 9"));
    addDepartment(20, 2, QStringLiteral("Elsewhere"));
    addDepartment(21, 1, QStringLiteral("Annex"));
    QStringList lines;
    for (const ListLine& l : departmentLines(ledger(), 1)) lines << l.text();
    EXPECT_EQ(lines, (QStringList{"010 Pier 9", "021 Annex", "030 Harbor"}));
}

TEST_F(CompanyRules, RemoveDepartmentNeedsTwoYes)
{
    addCompany(1, 12, 2026);
    addDepartment(10, 1);
    // A second answer of 0 means that the second question isn't expected, since No to the first
    // already ends it.
    const struct { int first; int second; bool removed; } cases[] = {
        {Msg::No, 0, false}, {Msg::Yes, Msg::No, false}, {Msg::Yes, Msg::Yes, true},
    };
    // The first two rounds leave the department in place, so one row serves the three cases; the
    // last round removes it.
    for (const auto& c : cases) {
        messages.answer(c.first);
        if (c.second) messages.answer(c.second);
        EXPECT_EQ(removeDepartment(ledger(), 10), c.removed);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Department"), c.removed ? 0 : 1);
    }
    // The last message is the second question, asked after the first Yes.
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Are you absolutely certain you want to Remove this Department?"));
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("Department Table"));
}

}  // namespace
