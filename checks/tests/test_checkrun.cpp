// The check run: which invoices a check pays, its number, the stamps, the check files byte for
// byte, and every refusal leaving the ledger as it was.
#include "checks/tests/CheckRunFixture.h"
#include <QLockFile>
#include <QThread>
#include "platform/Settings.h"

using CheckFiles::CheckFormat;
using CheckRun::Outcome;
using CheckRun::VoucherStyle;

// 12 one-line invoices overflow a 10-line stub: one VOID page, then the check with the amount,
// and all 12 invoices carry the number of that second check. A second vendor has two check
// groups, so two checks.
TEST_F(CheckRunTest, OverflowingStubGivesVoidPagesAndStampsTheCheckThatPays)
{
    setNextNumber(1, 10, 1001);
    std::vector<qint32> acmeInvoices;
    for (int i = 1; i <= 12; ++i)
        acmeInvoices.push_back(invoice(acme, QStringLiteral("A-%1").arg(i, 2, 10, QLatin1Char('0')), "10.25"));
    const qint32 boltFirst = invoice(bolt, QStringLiteral("INV-000000123"), "1234567.89", 0, "100");
    const qint32 boltSecond = invoice(bolt, QStringLiteral("B-2"), "75", 1);

    const CheckRun::Result r = run(choices(CheckFormat::BlankchkV1));
    ASSERT_EQ(r.outcome, Outcome::Printed) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(r.checks, 4);
    EXPECT_EQ(r.voidPages, 1);
    for (qint32 key : acmeInvoices) EXPECT_EQ(stampOf(key), 1002);
    EXPECT_EQ(stampOf(boltFirst), 1003);
    EXPECT_EQ(stampOf(boltSecond), 1004);
    EXPECT_EQ(nextNumber(1, 10), 1005);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Invoices WHERE CheckDate = '2026-03-20'")), 14);
    // The amount of 1,234,467.89 is wider than the file's 11 characters: blanks, as the layout fixes.
    expectBytes(dataFile(QStringLiteral("laser.chk")), QStringLiteral("checks/tests/expected/overflow_groups.chk"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(dataFile(QStringLiteral("laser.chk"))) & others);
}

// "Building Address": a line per distribution row with the department's name and no discount
// when the invoice is spread; a payroll vendor under "Payroll Format" gets its allocations with
// the net alone; 20 lines to a check in the second layout.
TEST_F(CheckRunTest, SecondLayoutWithBuildingAddressAndPayrollVendor)
{
    setNextNumber(1, 10, 7);
    invoice(acme, QStringLiteral("SPREAD-1"), "300", 0, "15", {{10, "100"}, {11, "150"}, {99, "50"}});
    const qint32 payroll = addVendor(QStringLiteral("Staff Payroll"));
    ledger().execute(QStringLiteral("UPDATE Vendors SET Payroll = -1, Name2 = 'Payroll Account', Street = '1 Bank Plaza', "
                                    "City = 'Springfield', State = 'IL', Zip = '62701' WHERE VendorNumber = ?"),
                     {payroll});
    const qint32 wages = invoice(payroll, QStringLiteral("PR-0315"), "1234567.89", 0, "0", {{10, "900000"}, {10, "334567.89"}});

    const CheckRun::Result building = run(choices(CheckFormat::BlankchkV2, VoucherStyle::BuildingAddress));
    ASSERT_EQ(building.outcome, Outcome::Printed);
    expectBytes(dataFile(QStringLiteral("laser.bc4")), QStringLiteral("checks/tests/expected/building_payroll.bc4"));
    EXPECT_EQ(stampOf(wages), 8);

    // The same payroll invoice in "Payroll Format": one net-only line per allocation.
    ledger().execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 0"));
    const CheckRun::Result payrollRun = run(choices(CheckFormat::BlankchkV2, VoucherStyle::PayrollFormat));
    ASSERT_EQ(payrollRun.outcome, Outcome::Printed);
    const QByteArray record = bytes(dataFile(QStringLiteral("laser.bc4"))).mid(2000, 2000);
    const QByteArray firstLine = record.mid(398, 80);
    EXPECT_EQ(firstLine.mid(46, 22), QByteArray(22, ' ')) << "gross and discount blank";
    EXPECT_EQ(firstLine.mid(68, 11), QByteArray(" 900,000.00"));
    EXPECT_EQ(record.mid(398 + 80 + 68, 11), QByteArray(" 334,567.89"));
    EXPECT_EQ(record.mid(36, 14), QByteArray("  1,234,567.89"));
}

// An invoice with nothing to pay gets no line and no number and stays selected; a group with
// nothing to pay makes no check (no empty VOID page, no number consumed).
TEST_F(CheckRunTest, NothingToPayMakesNoCheck)
{
    setNextNumber(1, 10, 50);
    ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Amount, AmountPaid, DiscountAmount, "
                                    "PayFlag, Company, Department) VALUES (?, 'NET-0', 100, 40, 60, 2, 1, 10)"),
                     {acme});
    const qint32 netZero = qint32(ledger().lastInsertId());
    const qint32 paid = invoice(bolt, QStringLiteral("B-1"), "20");

    const CheckRun::Result r = run(choices(CheckFormat::BlankchkV1));
    ASSERT_EQ(r.outcome, Outcome::Printed);
    EXPECT_EQ(r.checks, 1);
    EXPECT_EQ(stampOf(netZero), 0);
    EXPECT_EQ(stampOf(paid), 50);
    EXPECT_EQ(nextNumber(1, 10), 51);
    EXPECT_EQ(bytes(dataFile(QStringLiteral("laser.chk"))).size(), 1100);
}

TEST_F(CheckRunTest, ACreditComesOffItsGroupsCheckAndAGroupInCreditMakesNone)
{
    setNextNumber(1, 10, 50);
    const qint32 owed = invoice(acme, QStringLiteral("A-1"), "100", 0);
    const qint32 credit = invoice(acme, QStringLiteral("A-CR"), "-30", 0);
    const qint32 bigCredit = invoice(bolt, QStringLiteral("B-CR"), "-80", 0);
    const qint32 small = invoice(bolt, QStringLiteral("B-1"), "20", 0);

    const CheckRun::Result r = run(choices(CheckFormat::BlankchkV1));
    ASSERT_EQ(r.outcome, Outcome::Printed);
    EXPECT_EQ(r.checks, 1) << "the vendor in credit gets no check";
    EXPECT_EQ(stampOf(owed), 50);
    EXPECT_EQ(stampOf(credit), 50) << "the credit is used on the check it came off";
    EXPECT_EQ(stampOf(bigCredit), 0) << "kept for a later run";
    EXPECT_EQ(stampOf(small), 0);
    EXPECT_EQ(nextNumber(1, 10), 51);
    EXPECT_TRUE(bytes(dataFile(QStringLiteral("laser.chk"))).contains("70.00"));
}

// A check is never numbered 0: without a stored number the dialog must give one of at least 1.
TEST_F(CheckRunTest, StartingNumberWithoutStoredRow)
{
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    const struct { bool dialog; qint32 typed; Outcome outcome; qint64 stamp; } cases[] = {
        {false, 0, Outcome::Refused, 0},
        {true, 0, Outcome::Refused, 0},
        {true, 500, Outcome::Printed, 500},
    };
    for (const auto& c : cases) {
        CheckRun::Hooks hooks;
        int asked = 0;
        if (c.dialog) hooks.askNumber = [&](CheckRun::Account& a) { ++asked; EXPECT_EQ(a.checkNumber, 0); a.checkNumber = c.typed; };
        EXPECT_EQ(run(choices(CheckFormat::BlankchkV1), hooks).outcome, c.outcome) << c.typed;
        EXPECT_EQ(stampOf(key), c.stamp) << c.typed;
        EXPECT_EQ(asked, c.dialog ? 1 : 0);
    }
    EXPECT_EQ(nextNumber(1, 10), 501);
}

// With the tick the dialog comes once per company and department, before its first check, and
// its date stays in force for the departments after it.
TEST_F(CheckRunTest, DialogPerAccountSetsNumberAndDate)
{
    setNextNumber(1, 10, 100);
    setNextNumber(1, 11, 200);
    const qint32 a = invoice(acme, QStringLiteral("A-1"), "10");
    const qint32 b = invoice(bolt, QStringLiteral("B-1"), "10");
    const qint32 c = invoice(acme, QStringLiteral("C-1"), "10", 0, "0", {}, 1, 11);
    CheckRun::Choices ch = choices(CheckFormat::BlankchkV1);
    ch.changeEachAccount = true;
    QStringList asked;
    CheckRun::Hooks hooks;
    hooks.askNumber = [&](CheckRun::Account& acc) {
        asked << QStringLiteral("%1/%2 %3 %4").arg(acc.companyName, acc.departmentName).arg(acc.checkNumber).arg(acc.checkDate.toString(Qt::ISODate));
        if (acc.department == 10) { acc.checkNumber = 300; acc.checkDate = QDate(2026, 3, 25); }
    };
    ASSERT_EQ(run(ch, hooks).outcome, Outcome::Printed);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Harbor Rentals/Pier 9 100 2026-03-20"),
                                  QStringLiteral("Harbor Rentals/Dock Street 200 2026-03-25")}));
    EXPECT_EQ(stampOf(a), 300);
    EXPECT_EQ(stampOf(b), 301);
    EXPECT_EQ(stampOf(c), 200);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Invoices WHERE CheckDate = '2026-03-25'")), 3);
}

// What is refused before anything is written: no stamp, no number, no check file emptied.
TEST_F(CheckRunTest, RefusalsLeaveEverythingAsItWas)
{
    setNextNumber(1, 10, 10);
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    QFile old(dataFile(QStringLiteral("laser.chk")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous run");
    old.close();

    const struct { const char* what; std::function<void(CheckRun::Choices&)> setUp; const char* shown; } cases[] = {
        {"no check date", [](CheckRun::Choices& c) { c.checkDate = QDate(); }, "Enter the check date."},
        {"printer gone", [](CheckRun::Choices& c) { c.format = CheckFormat::Continuous; c.printer = QStringLiteral("Gone Laser"); },
         "The printer \"Gone Laser\" is no longer installed"},
        {"empty address", [this](CheckRun::Choices&) { ledger().execute(QStringLiteral("UPDATE Vendors SET Street = ''")); },
         "has no complete address"},
        {"long address", [this](CheckRun::Choices&) {
             ledger().execute(QStringLiteral("UPDATE Vendors SET Street = ?"), {QString(40, QLatin1Char('S'))});
         }, "is longer than the 35 characters"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        ledger().execute(QStringLiteral("UPDATE Vendors SET Street = '12 Main St'"));
        CheckRun::Choices ch = choices(CheckFormat::BlankchkV1);
        c.setUp(ch);
        EXPECT_EQ(run(ch).outcome, Outcome::Refused) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromUtf8(c.shown))) << messages.shown[0].text.toStdString();
        EXPECT_EQ(stampOf(key), 0) << c.what;
        EXPECT_EQ(nextNumber(1, 10), 10) << c.what;
        EXPECT_EQ(bytes(dataFile(QStringLiteral("laser.chk"))), QByteArray("previous run")) << c.what;
    }
}

// A second run while one holds the run lock is refused and pays nothing.
TEST_F(CheckRunTest, SecondRunAtOnceIsRefused)
{
    setNextNumber(1, 10, 10);
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    QLockFile otherRun(dataFile(QStringLiteral("aplaser.lck")));
    ASSERT_TRUE(otherRun.tryLock(0));
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Refused);
    EXPECT_TRUE(shownTexts().join(' ').contains(QStringLiteral("another check run")));
    EXPECT_EQ(stampOf(key), 0);
    otherRun.unlock();
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed);
    EXPECT_EQ(stampOf(key), 10);
}

// The posting question follows a run that finished (or found nothing), never one that failed.
TEST_F(CheckRunTest, PostingQuestionOnlyAfterAGoodRun)
{
    setNextNumber(1, 10, 10);
    invoice(acme, QStringLiteral("A-1"), "10");
    int posted = 0;
    CheckRun::setPostInvoices([&] { ++posted; });
    const QString question = QStringLiteral("All Checks Processed.  Do you wish to Post Invoices at this time?");

    // The log cannot be written (a folder stands in its place): the run fails, reports it, and
    // does not offer to post.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("aplaser.log"))));
    EXPECT_EQ(CheckRun::printChecks(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Failed);
    EXPECT_FALSE(shownTexts().contains(question));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("Print A/P Checks  "));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Invoices WHERE CheckNumber <> 0")), 0);
    ASSERT_TRUE(QDir().rmdir(dataFile(QStringLiteral("aplaser.log"))));

    messages.shown.clear();
    messages.answer(Msg::Yes);   // the program's note that no blank-check program is set
    messages.answer(Msg::Yes);
    EXPECT_EQ(CheckRun::printChecks(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, question);
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Print Laser Checks"));
    EXPECT_EQ(posted, 1);
}

// The blank-check program is started directly from the full path in the settings, with "/BATCH"
// and the check file as its arguments; without one the message says where the file is.
TEST_F(CheckRunTest, BlankCheckProgramGetsItsArguments)
{
    setNextNumber(1, 10, 10);
    invoice(acme, QStringLiteral("A-1"), "10");
    const QString args = folder.file(QStringLiteral("args.txt"));
    const QString script = folder.file(QStringLiteral("blank chk.sh"));
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n").arg(args).toUtf8());
    s.close();
    s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(dataFile(QStringLiteral("laser.chk")))) << messages.shown[0].text.toStdString();

    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Options"), QStringLiteral("BlankchkProgram"), script);
    ledger().execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 0"));
    messages.shown.clear();
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed);
    EXPECT_TRUE(messages.shown.empty());
    for (int i = 0; i < 100 && !QFile::exists(args); ++i) QThread::msleep(20);
    QThread::msleep(50);
    EXPECT_EQ(readTextLines(args).value_or(QStringList()), (QStringList{QStringLiteral("/BATCH"), dataFile(QStringLiteral("laser.chk"))}));
    Settings::DeleteSetting(TavrelGlobal::AppTitle, QStringLiteral("Options"), QStringLiteral("BlankchkProgram"));
}

// The log: a header per run and a line per stub line with the invoice's amounts in print zones.
TEST_F(CheckRunTest, LogHeaderAndStubLines)
{
    setNextNumber(1, 10, 10);
    invoice(acme, QStringLiteral("A-1"), "60", 0, "2.5");
    ASSERT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed);
    const QStringList log = readTextLines(dataFile(QStringLiteral("aplaser.log"))).value_or(QStringList());
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], QString(86, QLatin1Char('*')));
    EXPECT_EQ(log[1], QStringLiteral("03/15/2026 10:00:00          database: /office/tavrel.mdb              userid: clerk"));
    EXPECT_EQ(log[3], QStringLiteral("disc:          2.5           net:          57.5          gross:        60 "));
}
