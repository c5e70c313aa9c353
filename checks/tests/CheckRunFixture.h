/*
 * Prepares a ledger, a data folder and a PDF printer so that a test can mark invoices for payment,
 * run Process_Checks on them and look at what was written. SetUp leaves the folder, user and
 * device in process-wide globals and the Printer singleton, since run passes just the ledger, the
 * choices and the hooks. A test inserts its invoices and next check numbers first, builds the
 * choices, calls run, then reads the result from the tables or from files in the data folder. The
 * two expect helpers compare such results with files kept in the source tree.
 */
#pragma once
// Invoices marked to pay in the payables fixture's companies, a data folder for the check
// files and the log, and the PDF device for continuous checks.
#include "checks/CheckRun.h"
#include "payables/tests/PayablesFixture.h"
#include "platform/Printer.h"
#include "platform/TextFiles.h"
#include <QDir>
#include <QFile>

class CheckRunTest : public PayablesTest {
protected:
    void SetUp() override
    {
        PayablesTest::SetUp();
        QDir().mkpath(folder.file(QStringLiteral("data")));
        // dataFile joins folder and name by plain concatenation, so the slash has to be here:
        // without it "data" and "x.txt" would give "datax.txt".
        TavrelGlobal::gDataFolder = folder.file(QStringLiteral("data")) + QLatin1Char('/');
        TavrelGlobal::gLedgerDbPath = QStringLiteral("/office/tavrel.mdb");
        TavrelGlobal::gUserID = QStringLiteral("clerk");
        Printer::instance().setPdfFolder(folder.file(QStringLiteral("pdf")));
        Printer::instance().setDevice(Printer::PdfDeviceName);
        // With no WHERE clause this gives one address to the vendors present at this point; a
        // vendor that a test adds later is not touched.
        ledger().execute(QStringLiteral("UPDATE Vendors SET Street = ?, City = ?, State = ?, Zip = ?"),
                         {QStringLiteral("12 Main St"), QStringLiteral("Springfield"), QStringLiteral("IL"), QStringLiteral("62701")});
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Description, \"Account Number\") VALUES ('Repairs', 1)"));
        // Read straight after the insert, before another insert replaces it. invoice() books its
        // distribution lines to this account.
        repairs = qint32(ledger().lastInsertId());
    }
    void TearDown() override
    {
        // The hook is set through the class, not through an object, so one installed by a test
        // would otherwise still be there for the next test.
        CheckRun::setPostInvoices(nullptr);
        PayablesTest::TearDown();
    }

    // An invoice marked to pay with one distribution line of its amount (or the given lines).
    qint32 invoice(qint32 vendor, const QString& number, const char* amount, qint16 group = 0, const char* discount = "0",
                   std::vector<std::pair<qint32, const char*>> lines = {}, qint32 company = 1, qint32 department = 10)
    {
        ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Date, Amount, DiscountAmount, "
                                        "PayFlag, CheckGroup, Company, Department) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                         {vendor, number, QDate(2026, 3, 1), QVariant::fromValue(cur(amount)), QVariant::fromValue(cur(discount)),
                          group, company, department});
        // Taken before the distribution lines go in, because their inserts would change
        // lastInsertId.
        const qint32 key = qint32(ledger().lastInsertId());
        // An invoice of "100" in department 10 gets the single line {10, "100"}. Lines passed in
        // are not checked against the amount, so a caller who needs them to add up must see to it.
        if (lines.empty()) lines = {{department, amount}};
        for (const auto& [dept, a] : lines)
            ledger().execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {key, company, dept, repairs, QVariant::fromValue(cur(a))});
        return key;
    }
    void setNextNumber(qint32 company, qint32 department, qint32 number)
    {
        ledger().execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber) VALUES (?, ?, ?)"),
                         {company, department, number});
    }
    qint64 stampOf(qint32 key) { return count(QStringLiteral("SELECT CheckNumber FROM Invoices WHERE InvoiceKey = ?"), {key}); }
    qint64 nextNumber(qint32 company, qint32 department)
    {
        return count(QStringLiteral("SELECT CheckNumber FROM CheckNumbers WHERE Company = ? AND Department = ?"),
                     {company, department});
    }
    CheckRun::Choices choices(CheckFiles::CheckFormat format,
                              CheckRun::VoucherStyle voucher = CheckRun::VoucherStyle::FirstLineOfAllocations)
    {
        // Fields other than these three keep the defaults of Choices; a test changes them on the
        // returned copy. The fixed date keeps the output independent of the day of the run.
        CheckRun::Choices c;
        c.format = format;
        c.voucher = voucher;
        c.checkDate = QDate(2026, 3, 20);
        return c;
    }
    CheckRun::Result run(const CheckRun::Choices& c, const CheckRun::Hooks& hooks = {})
    {
        return CheckRun::Process_Checks(ledger(), c, hooks);
    }
    QString dataFile(const QString& name) const { return TavrelGlobal::gDataFolder + name; }
    QByteArray bytes(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be opened reads as empty. In expectBytes a missing result then shows
        // as a size difference, and a missing expected file stops at the isEmpty assertion.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Compares a written file with the expected one beside the tests, naming the first difference.
    void expectBytes(const QString& path, const QString& expected)
    {
        const QByteArray actual = bytes(path);
        const QString expectedPath = QStringLiteral(TAVREL_SOURCE_DIR "/") + expected;
        // TAVREL_WRITE_EXPECTED=1 rewrites the expected file from this run, to be read and committed.
        if (qEnvironmentVariableIsSet("TAVREL_WRITE_EXPECTED")) {
            QFile out(expectedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        // The writer above has left its scope, so its bytes are flushed before the file is read
        // back. A run that produced nothing still fails below, even while rewriting.
        const QByteArray want = bytes(expectedPath);
        ASSERT_FALSE(want.isEmpty()) << expected.toStdString();
        // Not fatal, so the loop still looks for a differing byte in the common part. "ABC"
        // against "ABCD" fails on the size alone.
        EXPECT_EQ(actual.size(), want.size());
        for (qsizetype i = 0; i < std::min(actual.size(), want.size()); ++i)
            if (actual[i] != want[i]) {
                ADD_FAILURE() << expected.toStdString() << ": first difference at byte " << i + 1;
                break;
            }
    }

    // Compares lines with an expected text file beside the tests (rewritten under TAVREL_WRITE_EXPECTED).
    void expectText(const QStringList& lines, const QString& expected)
    {
        if (qEnvironmentVariableIsSet("TAVREL_WRITE_EXPECTED")) {
            QFile out(QStringLiteral(TAVREL_SOURCE_DIR "/") + expected);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // Puts a newline after the last line too.
            out.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n");
        }
        testsupport::expectLines(lines, expected);
    }

    qint32 repairs = 0;
};
