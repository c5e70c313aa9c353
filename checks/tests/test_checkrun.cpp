// The check run: which invoices a check pays, its number, the stamps, the check files byte for
// byte, and every refusal leaving the ledger as it was.
#include "checks/tests/CheckRunFixture.h"
#include <QSysInfo>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QThread>
#include "platform/RunLock.h"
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
    };
    for (const auto& c : cases) {
        messages.shown.clear();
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

// A lock held by a live run refuses a second run and names its workstation and start; what a
// run that is gone left behind (its file, an empty file, a folder of the name) does not.
TEST_F(CheckRunTest, RunLockLastsOnlyAsLongAsItsRun)
{
    if (ledger().isServer()) GTEST_SKIP() << "on a server the run takes the server's lock";
    setNextNumber(1, 10, 10);
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    const QString lockPath = dataFile(CheckRun::LockName);
    {
        const auto otherRun = RunLock::onFile(lockPath, QStringLiteral("payables2"));
        ASSERT_EQ(otherRun->tryLock(), RunLock::Outcome::Taken);
        EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Refused);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  QStringLiteral("Checks are being printed by another check run on workstation %1 (user payables2, started "
                                 "03/15/2026 10:00:00). Wait until it has finished, then print again.")
                      .arg(QSysInfo::machineHostName()));
        EXPECT_EQ(stampOf(key), 0);
    }

    const struct { const char* what; std::function<void()> leave; } leftovers[] = {
        {"the file of a run on another workstation", [&] {
             QFile f(lockPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("workstation=office-7\nprocess=4242\nuser=clerk\nsince=2026-03-01T09:00:00\n");
         }},
        {"an empty file", [&] { QFile f(lockPath); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(lockPath)); }},
        {"a folder with a file", [&] {
             ASSERT_TRUE(QDir().mkpath(lockPath));
             QFile f(lockPath + QStringLiteral("/pid"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
    };
    for (const auto& c : leftovers) {
        ledger().execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 0"));
        QFile::remove(lockPath);
        c.leave();
        messages.shown.clear();
        messages.answer(Msg::Yes);   // the note that no blank-check program is set
        EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed) << c.what << ": "
                                                                                    << shownTexts().join('\n').toStdString();
        EXPECT_NE(stampOf(key), 0) << c.what;
    }
}

// A run killed while it holds the lock leaves nothing that stops the next run.
TEST_F(CheckRunTest, RunLockEndsWithAKilledHolder)
{
    if (ledger().isServer()) GTEST_SKIP() << "on a server the run takes the server's lock";
    setNextNumber(1, 10, 10);
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    // The holder is a process of its own that takes the lock and waits to be killed.
    const QByteArray path = QFile::encodeName(dataFile(CheckRun::LockName));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Refused);
    EXPECT_TRUE(shownTexts().join(' ').contains(QStringLiteral("another check run")));
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    ::close(ready[0]);
    ::close(ready[1]);
    messages.shown.clear();
    messages.answer(Msg::Yes);
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed);
    EXPECT_EQ(stampOf(key), 10);
}

// On the server the lock is the server's: a session of another workstation that holds it
// refuses the run and is named; when that process is killed, its session and lock are gone
// and the next run prints at once. No lock file is made.
TEST_F(CheckRunTest, RunLockIsHeldByTheServerAndEndsWithItsHolder)
{
    if (!ledger().isServer()) GTEST_SKIP() << "the ledger is not on a server";
    setNextNumber(1, 10, 10);
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    {
        const auto otherRun = RunLock::onServer(ledger(), QStringLiteral("checks"), QStringLiteral("payables2"));
        ASSERT_EQ(otherRun->tryLock(), RunLock::Outcome::Taken) << otherRun->errorString().toStdString();
        // Another job's lock is another lock.
        EXPECT_EQ(RunLock::onServer(ledger(), QStringLiteral("other job"), QStringLiteral("clerk"))->tryLock(),
                  RunLock::Outcome::Taken);
        EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Refused);
        EXPECT_EQ(shownTexts(),
                  QStringList{QStringLiteral("Checks are being printed by another check run on workstation %1 (user payables2, "
                                             "started 03/15/2026 10:00:00). Wait until it has finished, then print again.")
                                  .arg(QSysInfo::machineHostName())});
        EXPECT_EQ(stampOf(key), 0);
    }

    // The holder is a process of its own with its own session, killed while it holds the lock.
    const QString target = ledger().path();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        try {
            static std::shared_ptr<db::Database> keep = TavrelGlobal::gLedgerDb;   // the parent's session stays untouched
            static auto own = db::Database::open(target);
            static auto lock = RunLock::onServer(*own, QStringLiteral("checks"), QStringLiteral("payables2"));
            if (lock->tryLock() != RunLock::Outcome::Taken || ::write(ready[1], "x", 1) != 1) ::_exit(1);
        } catch (const AppError&) {
            ::_exit(1);
        }
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    messages.shown.clear();
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Refused);
    EXPECT_TRUE(shownTexts().join(' ').contains(QStringLiteral("user payables2"))) << shownTexts().join(' ').toStdString();
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    ::close(ready[0]);
    ::close(ready[1]);
    messages.shown.clear();
    messages.answer(Msg::Yes);   // the note that no blank-check program is set
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1)).outcome, Outcome::Printed) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(stampOf(key), 10);
    EXPECT_FALSE(QFile::exists(dataFile(CheckRun::LockName)));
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

// A payee that does not fit its check is printed cut to the fields (35 characters, 48 in the
// second layout), a missing city or state leaves that line blank, and the log names each cut
// text. An invoice whose vendor is gone is left unpaid and named; the others are paid.
TEST_F(CheckRunTest, PayeesThatDoNotFitArePrintedCutAndLogged)
{
    const QString longName = QStringLiteral("Northern Lakeside Property Maintenance & Snow Corp");   // 50, the field's most
    const QString longStreet = QStringLiteral("Suite 1200, Harborview Professional Bldg, 1 Pier R");
    ledger().execute(QStringLiteral("UPDATE Vendors SET VendorName = ?, Street = ?, City = '' WHERE VendorNumber = ?"),
                     {longName, longStreet, acme});
    const qint32 paid = invoice(acme, QStringLiteral("A-1"), "10");
    const qint32 gone = invoice(9999, QStringLiteral("GONE-7"), "25");
    const struct { CheckFormat format; int width; int namePos; } cases[] = {
        {CheckFormat::BlankchkV1, 35, 55},
        {CheckFormat::BlankchkV2, 48, 51},
    };
    for (const auto& c : cases) {
        ledger().execute(QStringLiteral("DELETE FROM CheckNumbers"));
        ledger().execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 0"));
        setNextNumber(1, 10, 10);
        QFile::remove(dataFile(CheckRun::LogName));
        messages.shown.clear();
        messages.answer(Msg::Yes);
        const CheckRun::Result r = run(choices(c.format));
        ASSERT_EQ(r.outcome, Outcome::Printed) << c.width << shownTexts().join('\n').toStdString();
        EXPECT_EQ(stampOf(paid), 10);
        EXPECT_EQ(stampOf(gone), 0);
        const QByteArray record = bytes(dataFile(CheckFiles::CheckFileWriter::fileName(c.format)));
        ASSERT_EQ(record.size(), CheckFiles::CheckFileWriter::recordLength(c.format));
        const auto field = [&](int line) { return QString::fromLatin1(record.mid(c.namePos - 1 + line * c.width, c.width)); };
        EXPECT_EQ(field(0), longName.left(c.width));
        EXPECT_EQ(field(1), longStreet.left(c.width));
        EXPECT_EQ(field(2), QString(c.width, QLatin1Char(' '))) << "no city: no city line";
        const QStringList log = readTextLines(dataFile(CheckRun::LogName)).value_or(QStringList());
        ASSERT_GE(log.size(), 6);
        EXPECT_EQ(log.mid(3, 3), (QStringList{
                                     QStringLiteral("Vendor %1: name cut to %2 characters: \"%3\"").arg(acme).arg(c.width).arg(longName),
                                     QStringLiteral("Vendor %1: address line 1 cut to %2 characters: \"%3\"")
                                         .arg(acme).arg(c.width).arg(longStreet),
                                     QStringLiteral("Invoice GONE-7 of vendor 9999 not paid: the vendor is not on file."),
                                 }));
    }
}

// A group's memo is found without the invoice's batch (the lowest batch first, as the payment
// list shows it), printed, and the group's memos are deleted by the run.
TEST_F(CheckRunTest, MemoOfTheGroupWhateverTheBatch)
{
    setNextNumber(1, 10, 10);
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    ledger().execute(QStringLiteral("UPDATE Invoices SET Batch = 7 WHERE InvoiceKey = ?"), {key});
    for (const auto& [batch, text] : {std::pair<int, const char*>{5, "Batch five"}, {0, "March rent"}})
        ledger().execute(QStringLiteral("INSERT INTO Memos (VendorNumber, CompanyNumber, DepartmentNumber, CheckGroup, "
                                        "BatchNumber, Memo) VALUES (?, 1, 10, 0, ?, ?)"),
                         {acme, batch, QString::fromLatin1(text)});
    Printer::instance().setInstalledPrintersForTest({QStringLiteral("PrintBoss Laser")});
    QStringList transcript;
    Printer::instance().setTranscript(&transcript);
    CheckRun::Choices c = choices(CheckFormat::Continuous);
    c.printer = QStringLiteral("PrintBoss Laser");
    const CheckRun::Result r = run(c);
    Printer::instance().setTranscript(nullptr);
    Printer::instance().setInstalledPrintersForTest({});
    ASSERT_EQ(r.outcome, Outcome::Printed) << shownTexts().join('\n').toStdString();
    EXPECT_TRUE(transcript.contains(QStringLiteral("      March rent"))) << transcript.join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Memos")), 0);
}

// A check-file run that fails after writing checks leaves them unpaid, and no check of it in
// the file for the blank-check program.
TEST_F(CheckRunTest, FailedFileRunLeavesNoChecksBehind)
{
    setNextNumber(1, 10, 10);
    setNextNumber(1, 11, 20);
    const qint32 first = invoice(acme, QStringLiteral("A-1"), "10");
    const qint32 second = invoice(acme, QStringLiteral("C-1"), "10", 0, "0", {}, 1, 11);
    CheckRun::Hooks hooks;
    hooks.showProgress = [](const CheckRun::Account& a) {
        if (a.department == 11) throw AppError(FileError::PathFileAccess, QStringLiteral("progress window lost"));
    };
    EXPECT_EQ(run(choices(CheckFormat::BlankchkV1), hooks).outcome, Outcome::Failed);
    EXPECT_EQ(stampOf(first), 0);
    EXPECT_EQ(stampOf(second), 0);
    EXPECT_EQ(nextNumber(1, 10), 10);
    EXPECT_EQ(bytes(dataFile(QStringLiteral("laser.chk"))), QByteArray());
    EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("laser.chk.part"))));
}
