// The disbursement report: its lines against expected text, the journals it selects, the
// balance columns it reads and the posting question; the settings file's bytes and the older
// account numbering; the dialog's refusals and what it writes back; the batch record.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/DisbSettings.h"
#include "reports/clsDisbRpt.h"
#include "core/forms/ReportDialogs.h"
#include "reports/forms/frmDisbRpt.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTableWidget>

using namespace TavrelGlobal;

namespace {

// The ledger holds one company with department 101, and its rows are chosen so that a wrong month,
// journal, department or account category would change a report's figures. The reports run against
// captured text, and questions are answered from the queue in messages.
class DisbursementTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        gDisbJournals = QStringList{QStringLiteral("CHECKS"), QStringLiteral("hand")};
        // The slash at the end is part of the value; the settings path is expected to come out as
        // gldsbrpt.dat directly inside this folder.
        gDataFolder = folder.path() + QLatin1Char('/');
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        account(10, "Operating Cash", "001_", "0100", "000");
        // Category 004_ is income and 005_ expense. The old number and sub-number joined together,
        // such as 4100 and 001, are what the older settings files hold.
        account(20, "Rent Income", "004_", "4000", "000");
        account(21, "Laundry Income", "004_", "4100", "001");
        account(30, "Repairs", "005_", "5000", "000");
        account(31, "Utilities", "005_", "5100", "000");
        account(32, "Water", "005_", "5200", "000");
        payment(30, QDate(2026, 3, 4), "CHECKS", "Ace Plumbing, Invoice 77", 1001, "250");
        payment(30, QDate(2026, 3, 20), "HAND", "Hardware Store Downtown", 1002, "49.95");
        payment(30, QDate(2026, 2, 10), "CHECKS", "Ace Plumbing", 990, "100");      // year to date only
        payment(31, QDate(2026, 3, 9), "CHECKS", "City Power", 1003, "310.10");
        // Padded to 20, this journal ends in the same six letters as CHECKS does, so a comparison
        // of the end of the text would take it. The whole name without its blanks has to match.
        payment(31, QDate(2026, 3, 9), "XCHECKS", "Not selected", 1004, "999");      // ends with a name
        payment(31, QDate(2026, 3, 9), "CHECKS", "Zero", 1005, "0");
        payment(32, QDate(2026, 1, 15), "CHECKS", "Water Board", 980, "75");         // no total line
        payment(20, QDate(2026, 3, 1), "CHECKS", "Rent", 0, "-1500");                // not an expense
        // Written directly because payment() is tied to department 101. This row belongs to 102
        // and must stay out of the report, although its account, month and journal fit; its
        // journal has two blanks in front instead of the padding to 20.
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Journal, Amount) VALUES (1, 102, 30, '2026-03-05', '  CHECKS', 5)"));
        // C_ columns hold the current year and P_ columns the prior one, by month. The old balance
        // comes from the month before the report's, so March reads C_Month02 and January reads
        // P_Month12. Income is stored negative: -1200 and -30 are collections of 1230.
        setBalance(10, "C_Month02", "5000");
        setBalance(10, "P_Month12", "4100");
        setBalance(10, "P_Month02", "800");
        setBalance(20, "C_Month03", "-1200");
        setBalance(21, "C_Month03", "-30");
        setBalance(20, "P_Month03", "-900");
    }
    // These globals outlive the fixture, so a journal list or folder left behind would reach the
    // next test.
    void TearDown() override
    {
        gReportStop = false;
        gDisbJournals.reset();
        gDataFolder.clear();
        LedgerTest::TearDown();
    }
    // The key also serves as the account number, and one category fills both the major and the
    // minor column.
    void account(qint64 key, const char* description, const char* major, const char* oldNumber, const char* oldSub)
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, "
                                        "\"Account Number\", OldAccountNumber, OldSubNumber) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {key, QString::fromLatin1(description), QString::fromLatin1(major), QString::fromLatin1(major),
                          key, QString::fromLatin1(oldNumber), QString::fromLatin1(oldSub)});
    }
    // Amounts are given as text and parsed to Currency, so that cents such as 49.95 do not pass
    // through a floating-point number.
    void payment(qint32 account, const QDate& date, const char* journal, const char* description, qint32 check,
                 const char* amount)
    {
        // Staging rows carry the journal padded with blanks in front to 20.
        ledger().execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                        "Journal, Description, CheckNumber, Amount) VALUES (1, 101, ?, ?, ?, ?, ?, ?)"),
                         {account, date, QString::fromLatin1(journal).rightJustified(20), QString::fromLatin1(description),
                          check, QVariant::fromValue(Currency::parse(QString::fromLatin1(amount)))});
    }
    void setBalance(qint32 account, const char* column, const char* amount)
    {
        // The row is added just once per account; later calls for other months update the same row
        // and leave the columns set before as they are.
        if (!ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Balances WHERE CompanyNumber = 1 AND "
                                            "DepartmentNumber = 101 AND AccountNumber = ?"),
                             {account}).toInt())
            ledger().execute(QStringLiteral("INSERT INTO Balances (CompanyNumber, DepartmentNumber, AccountNumber) "
                                            "VALUES (1, 101, ?)"),
                             {account});
        // A column name cannot be bound as a parameter, so it is put into the statement's text,
        // while the values are bound.
        ledger().execute(QStringLiteral("UPDATE Balances SET %1 = ? WHERE CompanyNumber = 1 AND DepartmentNumber = 101 "
                                        "AND AccountNumber = ?").arg(QString::fromLatin1(column)),
                         {QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))), account});
    }
    // Gives "none" when the account has no row, which a test can tell from a row whose column is
    // zero, "0.00".
    QString balance(qint32 account, const char* column)
    {
        const QString name = QString::fromLatin1(column);
        db::Query q(ledger(), QStringLiteral("SELECT %1 FROM Balances WHERE CompanyNumber = 1 AND DepartmentNumber = 101 "
                                             "AND AccountNumber = ?").arg(name),
                    {account});
        return q.next() ? Vb::Format(q.currency(name), QStringLiteral("0.00")) : QStringLiteral("none");
    }
    // The second argument is the prior-year flag, 0 or 1, and goes into rptYear as it is; it is
    // not a calendar year.
    std::shared_ptr<clsDisbRpt> report(qint16 month = 3, qint16 priorYear = 0)
    {
        auto dr = makeReportObject<clsDisbRpt>();
        dr->Company = 1;
        dr->CompanyName = QStringLiteral("Alder Court");
        dr->Department = 101;
        dr->DepartmentName = QStringLiteral("North");
        dr->rptMonth = month;
        dr->rptYear = priorYear;
        dr->BalanceAccount = 10;
        dr->CollectionAccount1 = 20;
        dr->CollectionAccount2 = 21;
        return dr;
    }
    // Uses a new clsReport for every run, so whatever carries over between two runs of one report
    // is kept in the clsDisbRpt object itself.
    static QStringList run(clsDisbRpt& dr)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(clsReport::PreviewTarget);
        dr.print_report(r);
        return r.capturedText();
    }
    // The balance line is the last line of the report. The list must not be empty, as last() needs
    // an element.
    static QString balanceLine(const QStringList& lines) { return lines.last(); }
};

TEST_F(DisbursementTest, ReportLinesAndTheBalanceLine)
{
    auto dr = report();
    // The report asks what to post while it runs, so an answer has to be queued beforehand; an
    // empty one posts nothing.
    messages.answerInput(QString());
    testsupport::expectLines(run(*dr), QStringLiteral("reports/tests/expected/disbursement_march.txt"));
    ASSERT_EQ(messages.prompts.size(), 1u);
    EXPECT_EQ(messages.prompts[0], QStringLiteral("The amount to post the Balance Account for the current month: "));
}

TEST_F(DisbursementTest, OldBalanceAndCollectionsComeFromTheMonthColumnsOfTheReportYear)
{
    // January of this year: 4100 from P_Month12, plus 1230 collected, less the 75 paid to the
    // Water Board, gives 5255. March of the prior year: 800 from P_Month02 plus 900 from P_Month03
    // gives 1700, with no payments dated 2025.
    const struct { qint16 month; qint16 prior; const char* heading; const char* line; } cases[] = {
        // January: the prior-year December column.
        {1, 0, "     1/2026", "4100.00  +        1230.00  -          75.00 =       5255.00"},
        // The prior year reads the prior-year columns; its January has no older column.
        {3, 1, "     3/2025", "800.00  +         900.00  -           0.00 =       1700.00"},
        {1, 1, "     1/2025", "0.00  +           0.00  -           0.00 =          0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        // The fixture has no January collections, so the first case adds them. The row stays for
        // the later cases, which read P_ columns and so do not see it.
        if (c.month == 1 && c.prior == 0) setBalance(20, "C_Month01", "-1230");
        // A new report object for every case, because one that has had its answer does not ask
        // again.
        auto dr = report(c.month, c.prior);
        messages.answerInput(QString());
        const QStringList lines = run(*dr);
        // The fourth line carries the period, where the flag shows as the calendar year: 2025 for
        // a prior-year report.
        EXPECT_TRUE(lines[3].startsWith(QString::fromLatin1(c.heading))) << lines[3].toStdString();
        EXPECT_TRUE(balanceLine(lines).endsWith(QString::fromLatin1(c.line))) << balanceLine(lines).toStdString();
    }
}

TEST_F(DisbursementTest, PostingAnswerIsAskedAgainUntilItIsAnAmount)
{
    auto dr = report();
    // The answers are used in the order they are queued: the first is refused with a message, and
    // the second, with blanks around it, is accepted.
    messages.answerInput(QStringLiteral("4,1x1"));
    messages.answerInput(QStringLiteral(" 4321.50 "));
    run(*dr);
    ASSERT_EQ(messages.prompts.size(), 2u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("\"4,1x1\" is not an amount")));
    EXPECT_EQ(balance(10, "C_Month03"), QStringLiteral("4321.50"));
    // The amount goes into the report's own month. February, which supplied the old balance, must
    // not change.
    EXPECT_EQ(balance(10, "C_Month02"), QStringLiteral("5000.00"));
    // The preview's print button runs the report again without asking again.
    run(*dr);
    EXPECT_EQ(messages.prompts.size(), 2u);
}

TEST_F(DisbursementTest, EmptyOrCancelledAnswerLeavesBalancesUnchanged)
{
    // The first answer is text of nothing but blanks; the second is an empty optional, which
    // stands for the cancelled question.
    for (const std::optional<QString>& answer : {std::optional<QString>(QStringLiteral("   ")), std::optional<QString>()}) {
        // With the row gone, "none" below proves that nothing was posted and also that no empty
        // row was added.
        ledger().execute(QStringLiteral("DELETE FROM Balances WHERE AccountNumber = 10"));
        auto dr = report();
        messages.answerInput(answer);
        run(*dr);
        EXPECT_EQ(balance(10, "C_Month03"), QStringLiteral("none"));
        EXPECT_FALSE(dr->posted());
    }
}

TEST_F(DisbursementTest, PriorYearReportPostsIntoThePriorYearColumnAndAddsAMissingRow)
{
    ledger().execute(QStringLiteral("DELETE FROM Balances WHERE AccountNumber = 10"));
    auto dr = report(3, 1);
    messages.answerInput(QStringLiteral("123.45"));
    run(*dr);
    EXPECT_EQ(balance(10, "P_Month03"), QStringLiteral("123.45"));
    // "0.00" instead of "none" shows that the row was added and that just the prior-year column
    // received the amount.
    EXPECT_EQ(balance(10, "C_Month03"), QStringLiteral("0.00"));
}

// A record is 121 bytes: the balance account in 7, ten journal names of 10 each, and two
// collection accounts of 7 each. The written file adds 7 zero bytes, which makes 128. An account
// is a star and its key padded to six places, so 123456 fills the field, and key 0 is a star with
// blanks.
TEST_F(DisbursementTest, SettingsRecordBytesAndTheOlderNumbering)
{
    DisbSettings::Record r;
    r.balanceAccount = DisbSettings::accountField(10);
    r.journals[0] = QStringLiteral("CHECKS");
    r.journals[9] = QStringLiteral("Caf\u00e9");
    r.collectionAccount1 = DisbSettings::accountField(123456);
    r.collectionAccount2 = DisbSettings::accountField(0);
    const QString path = DisbSettings::path();
    EXPECT_EQ(path, folder.file(QStringLiteral("gldsbrpt.dat")));
    DisbSettings::write(path, r);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The first name is padded to 90 because it is followed by eight blank names of 10 bytes; the
    // tenth is written out with its own padding, é being one byte.
    QByteArray expected = "*10    " + QByteArray("CHECKS").leftJustified(90, ' ') + "Caf\xe9      " + "*123456" + "*      ";
    expected.append(QByteArray(7, '\0'));
    EXPECT_EQ(bytes, expected);
    const DisbSettings::Record back = DisbSettings::read(path);
    // Names come back with their padding, so a caller that compares them has to trim them first.
    EXPECT_EQ(back.journals[9], QStringLiteral("Caf\u00e9      "));
    EXPECT_EQ(DisbSettings::accountKey(back.collectionAccount1), 123456);
    EXPECT_EQ(DisbSettings::accountKey(back.collectionAccount2), 0);

    // The older numbering: old account number and sub-number of an account.
    EXPECT_EQ(DisbSettings::convertOldAccount(QStringLiteral("4100001")), QStringLiteral("*21"));
    EXPECT_EQ(DisbSettings::convertOldAccount(QStringLiteral("9999000")), QStringLiteral("9999000"));
    // A missing file is created and reads blank.
    const QString other = folder.file(QStringLiteral("none.dat"));
    EXPECT_EQ(Vb::Trim(DisbSettings::read(other).balanceAccount), QString());
    EXPECT_TRUE(QFile::exists(other));
}

TEST_F(DisbursementTest, DialogOpensAnOlderFileAndWritesItBackWithKeysOnlyOnDisplay)
{
    DisbSettings::Record old;
    // Seven digits without a star mark the older numbering: 0100 with 000 is the account of key
    // 10, and 4000 with 000 that of key 20.
    old.balanceAccount = QStringLiteral("0100000");
    old.collectionAccount1 = QStringLiteral("4000000");
    old.journals[6] = QStringLiteral("CHECKS");
    DisbSettings::write(DisbSettings::path(), old);
    // Run for both openings, since the cancelled dialog must leave the file in the older form for
    // the second one to convert again.
    const auto open = [](frmDisbRpt& dialog, clsDisbRpt& dr) {
        dialog.clas = &dr;
        dialog.Form_Load();
        EXPECT_EQ(ReportDialogs::selectedKey(dialog.lstBalAccount), 10);
        EXPECT_EQ(ReportDialogs::selectedKey(dialog.lstColAcct1), 20);
        EXPECT_EQ(dialog.lstColAcct2->currentRow(), -1);
        // The grid has five names to a row, so journals[6] stands in row 1, column 1.
        EXPECT_EQ(dialog.grdJournals->item(1, 1)->text(), QStringLiteral("CHECKS"));
        EXPECT_EQ(dialog.lstMonth->currentIndex(), 2);
    };
    auto dr = makeReportObject<clsDisbRpt>();
    {
        frmDisbRpt dialog;
        open(dialog, *dr);
        // Button 1 cancels and button 0 accepts.
        dialog.Cmd_Click(1);
    }
    EXPECT_TRUE(dr->Cancel);
    EXPECT_EQ(DisbSettings::read(DisbSettings::path()).balanceAccount, QStringLiteral("0100000"));   // CANCEL keeps the file
    {
        frmDisbRpt dialog;
        open(dialog, *dr);
        dialog.lstCompanies->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstCompanies, 1));
        // The handler is called directly after the row is set, as a click by the user would do; it
        // must run before the dialog is accepted.
        dialog.lstCompanies_Click();
        dialog.Cmd_Click(0);
    }
    const DisbSettings::Record back = DisbSettings::read(DisbSettings::path());
    // Accepting converts the file: the accounts are now written as a star and a key.
    EXPECT_EQ(back.balanceAccount, QStringLiteral("*10    "));
    EXPECT_EQ(back.collectionAccount1, QStringLiteral("*20    "));
}

// An older writer leaves the 121 bytes of the record alone; a file of control characters or
// random bytes is no settings file: it is named, not read, and left as it is.
TEST_F(DisbursementTest, ShortRecordsAreReadAndForeignFilesRefused)
{
    DisbSettings::Record r;
    r.balanceAccount = DisbSettings::accountField(10);
    r.journals[1] = QStringLiteral("HAND");
    r.collectionAccount2 = DisbSettings::accountField(21);
    // encode() gives the record without the 7 zero bytes that write() puts after it, which is just
    // what a shorter file holds.
    const QByteArray record = DisbSettings::encode(r);
    ASSERT_EQ(record.size(), 121);
    QByteArray random(128, '\0');
    quint32 seed = 12345;
    // A fixed seed gives the same bytes on every run. The unsigned product wraps at 32 bits, and
    // the top 8 bits of each state make one byte.
    for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    // The two 128-byte fillings have the length of a full settings file and the last case that of
    // a record, so they have to be refused by their content. An empty file is not refused; it
    // opens as a blank form.
    const struct { const char* name; QByteArray bytes; bool refused; } cases[] = {
        {"121 bytes", record, false},
        {"121 bytes and a line end", record + "\r\n", false},
        {"empty", QByteArray(), false},
        {"control characters", QByteArray(128, '\x01'), true},
        {"random bytes", random, true},
        {"a key of letters", QByteArray("*ABC   ") + record.mid(7), true},
    };
    for (const auto& c : cases) {
        const QString path = DisbSettings::path();
        {
            // The inner block closes the file, so its bytes are on disk before the dialog reads
            // it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        messages.shown.clear();
        auto dr = makeReportObject<clsDisbRpt>();
        {
            frmDisbRpt dialog;
            dialog.clas = dr.get();
            dialog.Form_Load();
            if (!c.refused) {
                // An empty file selects no balance account, which selectedKey() reports as -1.
                EXPECT_EQ(ReportDialogs::selectedKey(dialog.lstBalAccount), c.bytes.isEmpty() ? -1 : 10) << c.name;
                EXPECT_EQ(dialog.grdJournals->item(0, 1)->text(), c.bytes.isEmpty() ? QString() : QStringLiteral("HAND"))
                    << c.name;
                EXPECT_TRUE(messages.shown.empty()) << c.name;
            } else {
                // The message names the file, and the form stays blank instead of showing part of
                // what was read.
                ASSERT_EQ(messages.shown.size(), 1u) << c.name;
                EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("gldsbrpt.dat"))) << c.name;
                EXPECT_EQ(dialog.grdJournals->item(0, 1)->text(), QString()) << c.name;
            }
            // Fills in what the dialog demands before it accepts: a company, a balance account, a
            // collection account and a journal. Without them the click would be refused and would
            // show nothing about writing.
            dialog.lstCompanies->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstCompanies, 1));
            dialog.lstCompanies_Click();
            dialog.lstBalAccount->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstBalAccount, 10));
            dialog.lstColAcct1->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstColAcct1, 20));
            dialog.grdJournals->item(0, 0)->setText(QStringLiteral("CHECKS"));
            dialog.Cmd_Click(0);
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A refused file keeps its bytes even though the dialog was accepted; the others now hold
        // the journal typed into the first cell.
        if (c.refused) EXPECT_EQ(f.readAll(), c.bytes) << c.name;
        else EXPECT_EQ(DisbSettings::read(path).journals[0], QStringLiteral("CHECKS    ")) << c.name;
    }
}

// One refusal is shown per click, and the next appears once the first is put right: the collection
// account, then the journals, then a name's length. PAYABLES-CHECKS has 15 characters where the
// record has room for 10.
TEST_F(DisbursementTest, DialogRefusesLongJournalNamesAndAnEmptyList)
{
    auto dr = makeReportObject<clsDisbRpt>();
    frmDisbRpt dialog;
    dialog.clas = dr.get();
    dialog.Form_Load();
    dialog.lstCompanies->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstCompanies, 1));
    dialog.lstCompanies_Click();
    dialog.lstBalAccount->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstBalAccount, 10));
    dialog.Cmd_Click(0);
    dialog.lstColAcct2->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstColAcct2, 21));
    dialog.Cmd_Click(0);
    dialog.grdJournals->item(0, 3)->setText(QStringLiteral("PAYABLES-CHECKS"));
    dialog.Cmd_Click(0);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("You must select at least one Collection Account to print."),
                                         QStringLiteral("You must enter at least one Journal to print."),
                                         QStringLiteral("The journal name \"PAYABLES-CHECKS\" is longer than 10 characters.")}));
    // The refused clicks have passed nothing on to the report object.
    EXPECT_EQ(dr->Company, 0);
    dialog.grdJournals->item(0, 3)->setText(QStringLiteral(" CHECKS "));
    dialog.chkPriorYear->setChecked(true);
    dialog.Cmd_Click(0);
    EXPECT_EQ(dr->Company, 1);
    EXPECT_EQ(dr->Department, 101);
    // One collection account is enough and it may be the second; the first then counts as key 0
    // and is saved as a star with blanks.
    EXPECT_EQ(dr->CollectionAccount1, 0);
    EXPECT_EQ(dr->CollectionAccount2, 21);
    EXPECT_EQ(dr->rptYear, 1);
    // The blanks typed around the name are dropped for the selection, while the file holds it
    // padded to 10.
    EXPECT_EQ(gDisbJournals, QStringList{QStringLiteral("CHECKS")});
    const DisbSettings::Record back = DisbSettings::read(DisbSettings::path());
    EXPECT_EQ(back.journals[3], QStringLiteral("CHECKS    "));
    EXPECT_EQ(back.collectionAccount1, QStringLiteral("*      "));
}

TEST_F(DisbursementTest, BatchRecordAndAdjustedDates)
{
    auto dr = report(5, 1);
    QVariantList record;
    // Serialize fills an empty list with exactly ten elements. Element 5 is the month and element
    // 6 the prior-year flag, the one replaced further down.
    dr->Serialize(record);
    EXPECT_EQ(record, (QVariantList{QStringLiteral("DR"), 1, QStringLiteral("Alder Court"), 101, QStringLiteral("North"),
                                    qint16(5), qint16(1), 10, 20, 21}));
    auto back = makeReportObject<clsDisbRpt>();
    back->Unserialize(record);
    QVariantList again;
    back->Serialize(again);
    EXPECT_EQ(again, record);
    // A year adjusted into a job is a prior-year flag: a year before today's, or not.
    const struct { qint16 year; qint16 flag; } cases[] = {{2026, 0}, {2025, 1}, {2019, 1}, {2027, 0}};
    for (const auto& c : cases) {
        back->setDates(7, c.year);
        EXPECT_EQ(back->rptMonth, 7);
        EXPECT_EQ(back->rptYear, c.flag) << c.year;
    }
    // A record may hold a calendar year where the flag belongs; reading it turns 2025 into 1.
    record[6] = qint16(2025);
    back->Unserialize(record);
    EXPECT_EQ(back->rptYear, 1);
}

}  // namespace
