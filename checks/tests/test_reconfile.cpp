// Saved reconciliations: the round trip, files refused, and the spreadsheet export read back.
#include "ReconFixture.h"
#include "checks/forms/BankRecGrid.h"
#include "platform/Error.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace BankRec;

namespace {

// Supplies the tests with one four-row reconciliation and a way to put altered text on disk. The
// rows differ on purpose: a cleared adjustment, a cleared deposit with a difference, an open debit
// and a cleared check with a difference.
class ReconFile : public ReconTest {
protected:
    // The tests depend on the row order and the amounts: the refusal cases search the saved text
    // for them, and the export test looks up cells by row.
    Saved sample(qint32 company = 123, qint32 department = 5)
    {
        Saved s{company, department, QDate(2026, 2, 28), money("1234.56"), {}};
        RecRow added = newAdjustment(AdjustmentKind::Debit, s.statementDate);
        added.book = added.statement = money("12");
        // An adjustment carries its account as a negative key. The "unknown account" case relies
        // on this when it turns -6000 into -6001 and expects account 6001 in the message.
        added.key = -Charges;
        added.cleared = true;
        RecRow item = row(Deposit, "100", "90", true, false, 41, Rounding);   // the difference account in row 2
        RecRow open = row(Debit, "-75.25", "-75.25", false, false, 42);
        RecRow check = row(QStringLiteral("501"), "250", "205", true);
        check.description = QStringLiteral("Acme Plumbing");
        s.rows = {added, item, open, check};
        return s;
    }
    QString write(const QString& text)
    {
        // The refusal messages begin with this file name, so the expected texts change with it.
        // Each call overwrites the previous case's file.
        const QString path = folder.file(QStringLiteral("edited.SS3"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }
};

TEST_F(ReconFile, RoundTripKeepsEveryRowTheBalanceAndAThreeDigitCompany)
{
    // The company is padded to at least two digits and the department to three, so 1 and 10 give
    // 01010, while 123 and 5 give 123005 with no digit of the company lost.
    EXPECT_EQ(savedFileName(1, 10, QDate(2005, 1, 15)), QStringLiteral("01010_20050115.SS3"));
    EXPECT_EQ(savedFileName(123, 5, QDate(2026, 2, 28)), QStringLiteral("123005_20260228.SS3"));
    // The data folder is a global, so it is set for this test and cleared again at the end.
    TavrelGlobal::gDataFolder = folder.path() + QLatin1Char('/');
    const QString path = savedFilePath(123, 5, QDate(2026, 2, 28));
    const Saved saved = sample();
    BankRecGrid::writeSaved(path, saved);
    EXPECT_EQ(BankRecGrid::loadSaved(ledger(), path), saved);
    // The balance sits in the header; row 1's difference account and key are its own.
    Saved first = sample();
    // After the swap the deposit with its difference account leads, and the former adjustment
    // becomes an ordinary debit with key 43. With no adjustment left in the file, the first row
    // must still read back its own Rounding account.
    std::swap(first.rows[0], first.rows[1]);
    first.rows[0].adjustment = false;
    first.rows[1].adjustment = false;
    first.rows[1].key = 43;
    first.rows[1].type = Debit;
    BankRecGrid::writeSaved(path, first);
    EXPECT_EQ(BankRecGrid::loadSaved(ledger(), path).rows[0].diffAccount, Rounding);
    TavrelGlobal::gDataFolder.clear();
}

TEST_F(ReconFile, DamagedOrForeignFilesAreRefusedWithAMessage)
{
    const QString good = folder.file(QStringLiteral("good.SS3"));
    BankRecGrid::writeSaved(good, sample());
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();

    // Each case changes one thing in a good file. For the foreign company, 123 becomes 9 while
    // department 5 stays, hence "company 9 has no department 5".
    const struct { const char* name; QString file; const char* says; } cases[] = {
        {"truncated", text.left(text.size() / 2), "edited.SS3 is not a reconciliation saved by this program, or it is damaged."},
        {"not a grid", QStringLiteral("hello"), "edited.SS3 is not a reconciliation saved by this program, or it is damaged."},
        {"grid without a reconciliation", QString(text).replace(QStringLiteral("bank reconciliation"), QStringLiteral("x")),
         "holds no reconciliation"},
        {"unknown account", QString(text).replace(QStringLiteral("-6000"), QStringLiteral("-6001")), "account 6001, which is not on file"},
        {"unknown difference account", QString(text).replace(QStringLiteral("\"7000\""), QStringLiteral("\"7777\"")),
         "difference account 7777"},
        {"another ledger's company", QString(text).replace(QStringLiteral("\"company\": 123"), QStringLiteral("\"company\": 9")),
         "company 9 has no department 5"},
        {"amount edited into letters", QString(text).replace(QStringLiteral("\"-75.25\""), QStringLiteral("\"abc\"")), ""},
        {"balance edited into letters", QString(text).replace(QStringLiteral("\"1234.56\""), QStringLiteral("\"lots\"")),
         "statement balance is missing"},
    };
    for (const auto& c : cases) {
        // A replacement that finds no match returns the text unchanged. Stopping here keeps a
        // change in the file format from turning a case into a load of the good file.
        ASSERT_NE(c.file, text) << c.name;
        try {
            BankRecGrid::loadSaved(ledger(), write(c.file));
            ADD_FAILURE() << c.name << " was read";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.says))) << c.name << ": " << e.description().toStdString();
            // The low-level wording must not reach the user, even when the rest of the message is
            // right.
            EXPECT_FALSE(e.description().contains(QStringLiteral("Invalid file format"))) << c.name;
        }
    }
}

TEST_F(ReconFile, ExportWritesTheBankRecSheetWithNumbersAndDates)
{
    const QString path = folder.file(QStringLiteral("rec.xlsx"));
    BankRecGrid::exportRows(path, sample().rows);
    // Unpacks one part of the workbook to standard output, since an xlsx file is a zip archive of
    // XML parts.
    const auto part = [&](const char* name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(name)});
        EXPECT_TRUE(unzip.waitForFinished(30000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    EXPECT_TRUE(part("xl/workbook.xml").contains(QStringLiteral("<sheet name=\"Bank Rec\"")));
    const QString sheet = part("xl/worksheets/sheet1.xml");
    const QString styles = part("xl/styles.xml");
    // Row 3 is the second item (row 1 holds the headings): its date as a serial day, amounts as numbers.
    const qint64 serial = QDate(1899, 12, 30).daysTo(QDate(2026, 2, 28));
    // Counting from 30 December 1899 gives 46081 for 28 February 2026. The style index may be any
    // number, because it depends on the order in which the writer registers its styles.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B3\" s=\"\\d+\"><v>%1</v></c>").arg(serial)))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C4\" s=\"\\d+\"><v>-75.25</v></c>"))));
    // Sheet row 5 is the fourth item, the check booked at 250, so 205 shows that column D holds
    // the statement amount.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"D5\" s=\"\\d+\"><v>205</v></c>"))));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"mm/dd/yyyy\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00\"")));
}

}  // namespace
