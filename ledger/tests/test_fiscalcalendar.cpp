/*
 * Checks how fiscal year and quarter starts, the range of transaction dates and account balances
 * follow from the Company, Control and posted rows. The company row last read is kept in the
 * global gCompany, so the order of calls inside a test matters, and a row changed by plain SQL
 * stays unseen until InvalidateCompanyCache(). Tests without a usable control year expect the year
 * 2026 from the fixture's clock.
 */
#include "ledger/testsupport/LedgerFixture.h"
#include "ledger/FiscalCalendar.h"

using namespace TavrelGlobal;

namespace {

class FiscalCalendar : public LedgerTest {
protected:
    // Takes a QVariant so that a test can also store NULL by passing an empty one.
    void setControlYear(const QVariant& year)
    {
        ledger().execute(QStringLiteral("UPDATE Control SET CurrentFiscalYear = ?"), {year});
    }
    int companyReads = 0;
    // Counts reads of the Company table and lets each access go on. SQLite asks its authorizer
    // while it compiles a statement, once per column used, so the count tells whether the table
    // was read, not how many rows were.
    void countCompanyReads()
    {
        ledger().setAuthorizer([this](db::Database::Access access, const QString& table) {
            if (access == db::Database::Access::Read && table.compare(QLatin1String("Company"), Qt::CaseInsensitive) == 0)
                ++companyReads;
            return true;
        });
    }
};

TEST_F(FiscalCalendar, CompanyStartFollowsYearEndMonth)
{
    // The year starts on the first of the month after the year end: 6 gives July and 11 gives
    // December of the stored year. Both 12 and 0 give January. Years before 2000 are raised to
    // 2000, so 1999 with year end 6 becomes 1 July 2000.
    const struct { int yearEnd; int year; QDate start; } cases[] = {
        {12, 2003, QDate(2003, 1, 1)},
        {0, 2003, QDate(2003, 1, 1)},
        {6, 2003, QDate(2003, 7, 1)},
        {11, 2025, QDate(2025, 12, 1)},
        {1, 2024, QDate(2024, 2, 1)},
        {6, 1999, QDate(2000, 7, 1)},
        {12, 0, QDate(2000, 1, 1)},
    };
    int number = 0;
    for (const auto& c : cases) {
        // A new number for each case, so that none is answered from the row cached for the case
        // before.
        addCompany(++number, c.yearEnd, c.year);
        EXPECT_EQ(CurrentFiscalYear(number), c.start) << c.yearEnd << " " << c.year;
    }
}

TEST_F(FiscalCalendar, LedgerStartUsesControlYearOrToday)
{
    setControlYear(2002);
    // A company number of 0 or below asks for the ledger's own year, which starts on 1 January of
    // the control year; 1998 is raised to 2000 here too.
    EXPECT_EQ(CurrentFiscalYear(0), QDate(2002, 1, 1));
    setControlYear(1998);
    EXPECT_EQ(CurrentFiscalYear(-1), QDate(2000, 1, 1));
    setControlYear(QVariant());                       // the row a new ledger ships with
    EXPECT_EQ(CurrentFiscalYear(0), QDate(2026, 1, 1));
    // A missing control row counts the same as an empty year: the current year is used.
    ledger().execute(QStringLiteral("DELETE FROM Control"));
    EXPECT_EQ(CurrentFiscalYear(0), QDate(2026, 1, 1));
}

TEST_F(FiscalCalendar, CompanyWithoutRowOrWithEmptyFieldsTakesLedgerRule)
{
    setControlYear(2011);
    addCompany(1, 6, 2003);
    // Company 2 has a row but neither a year end nor a year, while company 9, asked for below, has
    // no row at all. Both fall back to the control year 2011.
    ledger().execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name) VALUES (2, 'Imported')"));
    ASSERT_EQ(CurrentFiscalYear(1), QDate(2003, 7, 1));
    // Neither may inherit company 1's July 2003 start from the cache.
    EXPECT_EQ(CurrentFiscalYear(2), QDate(2011, 1, 1));
    // Loads company 1 again, so that its July start is what the cache holds right before company 9
    // is asked for.
    ASSERT_EQ(CurrentFiscalYear(1), QDate(2003, 7, 1));
    EXPECT_EQ(CurrentFiscalYear(9), QDate(2011, 1, 1));
}

TEST_F(FiscalCalendar, CompanyRowIsReadOnceUntilInvalidated)
{
    addCompany(4, 6, 2003);
    // On a server the counting is left out, but the dates below still show whether the cached row
    // was used.
    const bool counted = !ledger().isServer();   // SQLite's authorizer counts the reads as well
    if (counted) countCompanyReads();
    CurrentFiscalYear(4);
    if (counted) {
        EXPECT_GT(companyReads, 0);
    }

    // A change behind the cache's back stays unseen: the row is not read again.
    ledger().execute(QStringLiteral("UPDATE Company SET CurrentFiscalYear = 2004 WHERE CompanyNumber = 4"));
    // Taken after the UPDATE, because that statement reads Company itself and may raise the count.
    const int beforeSecond = companyReads;
    EXPECT_EQ(CurrentFiscalYear(4), QDate(2003, 7, 1));
    EXPECT_EQ(companyReads, beforeSecond);

    // A year-end close writes the row; its writer drops the cached copy.
    InvalidateCompanyCache();
    EXPECT_EQ(CurrentFiscalYear(4), QDate(2004, 7, 1));
    // The call after the invalidation filled the global record again.
    EXPECT_EQ(gCompany.CompanyNumber, 4);
}

TEST_F(FiscalCalendar, GetCompanyCopiesRowAndReportsErrorsWithoutLoading)
{
    // Fax is left out and so is NULL in the row.
    ledger().execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, State, Telephone, FiscalYearEnd, "
                                    "CurrentFiscalYear) VALUES (7, 'Harbor Rentals', 'WA', '555-0100', 3, 2020)"));
    EXPECT_EQ(Get_Company(7), 0);
    EXPECT_EQ(gCompany.CompanyNumber, 7);
    // Texts are padded with blanks to a fixed width, 50 for the name and 20 for the telephone. The
    // NULL fax becomes 20 blanks.
    EXPECT_EQ(gCompany.Name, QStringLiteral("Harbor Rentals").leftJustified(50));
    EXPECT_EQ(gCompany.State, QStringLiteral("WA"));
    EXPECT_EQ(gCompany.Telephone, QStringLiteral("555-0100").leftJustified(20));
    EXPECT_EQ(gCompany.Fax, QString(20, QLatin1Char(' ')));
    EXPECT_EQ(gCompany.FiscalYearEnd, 3);
    EXPECT_EQ(gCompany.CurrentFiscalYear, 2020);

    // The result 0 means no error, not that a row was found. To tell the two apart, a caller has
    // to compare gCompany.CompanyNumber with the number it asked for.
    EXPECT_EQ(Get_Company(8), 0);                    // no row: the record stays
    EXPECT_EQ(gCompany.CompanyNumber, 7);

    // With the table gone the read itself fails. The error comes back as a nonzero result without
    // a message, and CurrentFiscalYear falls back to the ledger's rule.
    ledger().execute(QStringLiteral("DROP TABLE Company"));
    EXPECT_NE(Get_Company(9), 0);
    EXPECT_NE(gCompany.CompanyNumber, 9);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CurrentFiscalYear(9), QDate(2026, 1, 1));   // never raises
}

TEST_F(FiscalCalendar, QuarterStartsCountFromFiscalStart)
{
    addCompany(1, 6, 2026);     // July start: July, October, January, April
    addCompany(2, 1, 2026);     // February start: February, May, August, November
    addCompany(3, 12, 2026);
    // Quarters are counted from the start month and may cross the calendar year. For company 2,
    // starting in February, January is 11 months in, thus 2 months into its quarter, so 15 January
    // 2027 belongs to 1 November 2026. Dates before the stored fiscal year work as well.
    const struct { qint32 company; QDate d; QDate start; } cases[] = {
        {1, QDate(2026, 7, 1), QDate(2026, 7, 1)},
        {1, QDate(2026, 8, 15), QDate(2026, 7, 1)},
        {1, QDate(2026, 12, 31), QDate(2026, 10, 1)},
        {1, QDate(2027, 1, 10), QDate(2027, 1, 1)},
        {1, QDate(2027, 6, 30), QDate(2027, 4, 1)},
        {2, QDate(2027, 1, 15), QDate(2026, 11, 1)},
        {2, QDate(2026, 2, 1), QDate(2026, 2, 1)},
        {2, QDate(2025, 4, 30), QDate(2025, 2, 1)},
        {3, QDate(2026, 3, 31), QDate(2026, 1, 1)},
        {3, QDate(2026, 10, 1), QDate(2026, 10, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrentQuarter(c.company, c.d), c.start) << c.company << " " << c.d.toString(Qt::ISODate).toStdString();
}

TEST_F(FiscalCalendar, TransDateRangeReachesOnePastLastYear)
{
    QDate first, last;
    // Company 0 stands for all companies. With nothing posted both dates come back invalid.
    TransDateRange(0, first, last);
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(last.isValid());

    // Puts the clock in 2001, so the 1999 postings lie in an earlier year.
    Clock::set(QDateTime(QDate(2001, 5, 2), QTime(9, 0)));
    post(1, 1, 100, QDate(1998, 3, 4), "10");
    post(1, 1, 100, QDate(1999, 11, 30), "10");
    post(2, 1, 100, QDate(1997, 1, 2), "10");
    TransDateRange(1, first, last);
    EXPECT_EQ(first, QDate(1998, 3, 4));
    // The latest posting of company 1 is from 30 November 1999, and the range is carried on to the
    // first day of the following year.
    EXPECT_EQ(last, QDate(2000, 1, 1));
    TransDateRange(0, first, last);
    EXPECT_EQ(first, QDate(1997, 1, 2));

    post(1, 1, 100, QDateTime(QDate(2001, 2, 3), QTime(14, 5)), "10");
    TransDateRange(1, first, last);
    // A posting in the clock's own year ends the range on its own date, with the time of day
    // dropped.
    EXPECT_EQ(last, QDate(2001, 2, 3));
    // The variables still hold the dates of company 1, so this also shows that they are reset when
    // a company has no postings.
    TransDateRange(3, first, last);
    EXPECT_FALSE(first.isValid());
}

TEST_F(FiscalCalendar, AcctBalSumsInclusiveRange)
{
    post(1, 10, 500, QDate(2026, 1, 1), "100.25");
    post(1, 11, 500, QDate(2026, 1, 31), "-40.10");
    // A posting in the afternoon of the last day still belongs to the range, so comparing with
    // midnight of 31 January would lose it.
    post(1, 10, 500, QDateTime(QDate(2026, 1, 31), QTime(16, 30)), "1.01");
    post(1, 10, 500, QDate(2025, 12, 31), "999");   // before the range
    post(1, 10, 500, QDate(2026, 2, 1), "999");     // after it
    post(1, 10, 501, QDate(2026, 1, 15), "999");    // another account
    post(2, 10, 500, QDate(2026, 1, 15), "999");    // another company
    const QDate from(2026, 1, 1), to(2026, 1, 31);
    // Department 0 adds up all departments: 100.25 - 40.10 + 1.01 = 61.16. Department 10 alone has
    // 100.25 + 1.01 = 101.26, and 12 has no postings.
    const struct { qint32 department; const char* balance; } cases[] = {
        {0, "61.16"}, {10, "101.26"}, {11, "-40.10"}, {12, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcctBal(1, 500, from, to, c.department), Currency::parse(QString::fromLatin1(c.balance))) << c.department;
    EXPECT_EQ(AcctBal(1, 502, from, to), Currency());
    // A range of a single day takes in that whole day: -40.10 + 1.01 = -39.09.
    EXPECT_EQ(AcctBal(1, 500, QDate(2026, 1, 31), QDate(2026, 1, 31)), Currency::parse(u"-39.09"));
}

// A report with a line per department reads the sums and the company's departments at once.
TEST_F(FiscalCalendar, BalancesOfEachDepartmentComeWithTheCompanysDepartmentsInOrder)
{
    // Added out of order, so the expected 10, 11, 12 shows that the result is sorted.
    for (const qint32 department : {12, 10, 11}) addDepartment(department, 1);
    addDepartment(20, 2);
    post(1, 10, 500, QDate(2026, 1, 1), "100.25");
    post(1, 10, 500, QDateTime(QDate(2026, 1, 31), QTime(16, 30)), "1.01");
    post(1, 11, 500, QDate(2026, 1, 31), "-40.10");
    post(1, 10, 501, QDate(2026, 1, 15), "7");
    post(1, 10, 500, QDate(2026, 2, 1), "999");     // after the range
    post(1, 99, 500, QDate(2026, 1, 15), "5");      // a department the company does not list
    post(2, 20, 500, QDate(2026, 1, 15), "999");    // another company
    const QDate from(2026, 1, 1), to(2026, 1, 31);
    const DepartmentBalances read = AcctBalancesOfDepartments(1, from, to);
    EXPECT_EQ(read.departments, (std::vector<qint32>{10, 11, 12}));
    // The combined read must agree with the single one for each pair. A pair without postings is
    // absent from the map, and value() then gives the zero that AcctBal returns.
    for (const qint32 department : read.departments)
        for (const qint32 account : {500, 501})
            EXPECT_EQ(read.balances.value({department, account}), AcctBal(1, account, from, to, department))
                << department << " " << account;
    EXPECT_EQ(read.balances.value({10, 500}), Currency::parse(u"101.26"));
    EXPECT_FALSE(read.balances.contains({12, 500}));
    EXPECT_TRUE(AcctBalancesOfDepartments(3, from, to).departments.empty());
}

TEST_F(FiscalCalendar, AcctBalRunsOnAnIndex)
{
    if (ledger().isServer()) GTEST_SKIP() << "reads SQLite's own query plan";
    // The statement has two forms, with and without the department condition, and each needs its
    // own plan checked.
    for (bool oneDepartment : {false, true}) {
        // Collects the plan's steps; column 3 of SQLite's output holds the readable description.
        QString plan;
        db::Query q(ledger(), QStringLiteral("EXPLAIN QUERY PLAN ") + acctBalSql(oneDepartment),
                    oneDepartment ? QVariantList{1, 2, QDate(2026, 1, 1), QDate(2026, 2, 1), 3}
                                  : QVariantList{1, 2, QDate(2026, 1, 1), QDate(2026, 2, 1)});
        while (q.next()) plan += q.value(3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX")) || plan.contains(QLatin1String("USING COVERING INDEX")))
            << plan.toStdString();
        // The date has to be part of the index search. Were it just a filter on the rows found,
        // the plan would not name it, and each balance would read the account's whole history.
        EXPECT_TRUE(plan.contains(QLatin1String("Date>? AND Date<?")) || plan.contains(QLatin1String("Date>?")))
            << plan.toStdString();
    }
}

}  // namespace
