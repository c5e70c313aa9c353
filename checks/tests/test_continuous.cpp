// Continuous-form checks: the printed lines and their copy in "printer.txt", the amount in
// words, the forms-printer variants, and amounts too wide for their boxes refused unprinted.
#include "checks/ContinuousChecks.h"
#include "checks/tests/CheckRunFixture.h"
#include <QProcess>

using CheckFiles::CheckFormat;
using CheckRun::Outcome;

namespace {
CheckFiles::Check checkOf(const char* net)
{
    CheckFiles::Check c;
    c.company = 1;
    c.department = 10;
    c.number = 42;
    c.date = QDate(2026, 3, 20);
    c.name = QStringLiteral("Acme Plumbing");
    c.netTotal = Currency::parse(QString::fromLatin1(net));
    c.grossTotal = c.netTotal;
    return c;
}
// The line at a column, as the transcript shows it.
QString at(const ContinuousChecks::Layout& l, int column)
{
    for (const auto& line : l.lines)
        if (line.column == column) return line.text;
    return QStringLiteral("<none>");
}
}  // namespace

TEST(ContinuousLayout, AmountInWordsAndStarredBox)
{
    const struct { const char* net; const char* words; const char* box; } cases[] = {
        {"1234.5", "    1,234 dollars and 50 cents", "***$1,234.50"},
        {"12.996", "       13 dollars and 00 cents", "******$13.00"},
        {"0.5", "          dollars and 50 cents", "*******$0.50"},
        {"999999.99", "  999,999 dollars and 99 cents", "$999,999.99"},
    };
    for (const auto& c : cases) {
        const auto l = ContinuousChecks::layOut(checkOf(c.net), QStringLiteral("Tavrel PDF"));
        EXPECT_EQ(at(l, 10), QString::fromLatin1(c.words)) << c.net;
        EXPECT_TRUE(at(l, 46).endsWith(QString::fromLatin1(c.box))) << at(l, 46).toStdString();
    }
}

TEST(ContinuousLayout, PrinterNameTests)
{
    const struct { const char* name; bool marker, forms; } cases[] = {
        {"PrintBoss Laser", true, true}, {"Office printbos", true, false}, {"HP LaserJet", false, false}, {"printbos", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContinuousChecks::markerPrinter(QString::fromLatin1(c.name)), c.marker) << c.name;
        EXPECT_EQ(ContinuousChecks::formsPrinter(QString::fromLatin1(c.name)), c.forms) << c.name;
    }
    // The forms printer: company/department line first, the memo last and a new page after.
    CheckFiles::Check c = checkOf("10");
    c.memo = QStringLiteral("March rent");
    const auto l = ContinuousChecks::layOut(c, QStringLiteral("PRINTBOSS"));
    EXPECT_EQ(l.lines[3].text, QStringLiteral("01010"));
    EXPECT_EQ(l.lines.back().text, QStringLiteral("      March rent"));
    EXPECT_TRUE(l.newPageAfter);
}

TEST(ContinuousLayout, VoidPagePrintsVoidInsteadOfDateAndAmount)
{
    CheckFiles::Check c = checkOf("0");
    c.isVoid = true;
    c.grossTotal = Currency::parse(u"50");
    const auto l = ContinuousChecks::layOut(c, QStringLiteral("Tavrel PDF"));
    EXPECT_EQ(at(l, 49), QStringLiteral("V O I D    V O I D    V O I D"));
    EXPECT_EQ(at(l, 10), QStringLiteral("V O I D    V O I D    V O I D"));
    EXPECT_EQ(at(l, 47), QStringLiteral("      50.00     0.00         0.00"));
    EXPECT_EQ(at(l, 46), QStringLiteral("<none>"));
}

// Two checks of a run printed on the PDF device: the page holds one whole check, so the second
// starts a new page; the PDF's text and "printer.txt" hold what was printed.
TEST_F(CheckRunTest, ContinuousChecksOnThePdfDevice)
{
    setNextNumber(1, 10, 42);
    invoice(acme, QStringLiteral("A-100"), "1234.5", 0, "34.5");
    invoice(acme, QStringLiteral("A-101"), "0.75");
    ledger().execute(QStringLiteral("UPDATE Vendors SET Name2 = 'Attn: Accounts' WHERE VendorNumber = ?"), {acme});
    invoice(bolt, QStringLiteral("B-7"), "12.5");
    QStringList transcript;
    Printer::instance().setTranscript(&transcript);
    CheckRun::Choices c = choices(CheckFormat::Continuous);
    c.printer = Printer::PdfDeviceName;
    const CheckRun::Result r = run(c);
    Printer::instance().setTranscript(nullptr);
    ASSERT_EQ(r.outcome, Outcome::Printed) << shownTexts().join('\n').toStdString();
    expectText(transcript, QStringLiteral("checks/tests/expected/continuous_transcript.txt"));
    expectText(readTextLines(dataFile(QStringLiteral("printer.txt"))).value_or(QStringList()),
                             QStringLiteral("checks/tests/expected/continuous_printer.txt"));

    const QString pdf = Printer::instance().lastPdfFile();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    // pdftotext spaces the words its own way: compare the words.
    const QString raw = QString::fromUtf8(text.readAllStandardOutput());
    const QString printed = raw.simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("03/20/2026 000042 ***$1,200.75"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("1,200 dollars and 75 cents")));
    EXPECT_TRUE(printed.contains(QStringLiteral("03/20/2026 000043 ******$12.50 12 dollars and 50 cents Bolt Electric")));
    EXPECT_EQ(raw.count(QLatin1Char('\f')), 2) << "one check to a page";
}

// An amount wider than its box is refused before anything prints or is stamped.
TEST_F(CheckRunTest, ContinuousAmountsTooWideAreRefused)
{
    const struct { const char* amount; const char* discount; } cases[] = {
        {"1000000", "0"},          // net of a million
        {"1000100", "100"},        // net just under, gross too wide
        {"200000", "100000"},      // discount of 100,000
    };
    for (const auto& c : cases) {
        ledger().execute(QStringLiteral("DELETE FROM Invoices"));
        ledger().execute(QStringLiteral("DELETE FROM CheckNumbers"));
        setNextNumber(1, 10, 42);
        const qint32 key = invoice(acme, QStringLiteral("BIG"), c.amount, 0, c.discount);
        messages.shown.clear();
        CheckRun::Choices ch = choices(CheckFormat::Continuous);
        ch.printer = Printer::PdfDeviceName;
        EXPECT_EQ(run(ch).outcome, Outcome::Refused) << c.amount;
        EXPECT_TRUE(shownTexts().join(' ').contains(QStringLiteral("cannot be printed"))) << c.amount;
        EXPECT_EQ(stampOf(key), 0);
        EXPECT_EQ(nextNumber(1, 10), 42);
        EXPECT_FALSE(Printer::instance().documentOpen());
        EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("printer.txt"))));
    }
    // 999,999.99 with a discount of 99,999.99 fits.
    ledger().execute(QStringLiteral("DELETE FROM Invoices"));
    invoice(acme, QStringLiteral("FITS"), "999999.99", 0, "99999.99");
    CheckRun::Choices ch = choices(CheckFormat::Continuous);
    ch.printer = Printer::PdfDeviceName;
    EXPECT_EQ(run(ch).outcome, Outcome::Printed) << shownTexts().join('\n').toStdString();
}

// The stamps of a continuous run are kept only once its document is whole: a run that fails
// after drawing checks (here the copy "printer.txt" cannot be written) stamps nothing and leaves
// no PDF, whole or in part.
TEST_F(CheckRunTest, FailedContinuousRunStampsNothing)
{
    setNextNumber(1, 10, 42);
    const qint32 first = invoice(acme, QStringLiteral("A-1"), "10");
    const qint32 second = invoice(bolt, QStringLiteral("B-1"), "20");
    ASSERT_TRUE(QDir().mkpath(dataFile(CheckRun::CopyName)));
    CheckRun::Choices c = choices(CheckFormat::Continuous);
    c.printer = Printer::PdfDeviceName;
    EXPECT_EQ(run(c).outcome, Outcome::Failed);
    EXPECT_EQ(stampOf(first), 0);
    EXPECT_EQ(stampOf(second), 0);
    EXPECT_EQ(nextNumber(1, 10), 42);
    EXPECT_FALSE(Printer::instance().documentOpen());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("pdf"))).entryList(QDir::Files).isEmpty());
}

// A payroll check's totals line is the net alone, in the stub's amount form.
TEST(ContinuousLayout, PayrollTotalsLineIsTheNet)
{
    CheckFiles::Check c = checkOf("1234.5");
    c.payrollLayout = true;
    const auto l = ContinuousChecks::layOut(c, QStringLiteral("Tavrel PDF"));
    EXPECT_EQ(at(l, 47), QString(22, QLatin1Char(' ')) + QStringLiteral("   1,234.50"));
}
