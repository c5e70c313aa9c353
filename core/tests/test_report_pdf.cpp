// A report printed on the PDF device reads back, through pdftotext, as the lines it was sent.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "platform/Printer.h"
#include "platform/testsupport/TestSupport.h"
#include <QFile>
#include <algorithm>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

class SampleLedger : public ReportObject {
public:
    void print_report(clsReport& r) override
    {
        r.FontBold(true);
        r.Send("tab(20)", "SAMPLE COMPANY");
        r.FontBold(false);
        r.Send("Account;");
        r.Send("tab(40)", "Debit", "tab(55)", "Credit");
        r.Send();
        r.Send("1000 Cash", "tab(35)", "1,234.56");
        r.Send("2000 Payables", "tab(52)", "1,234.56");
        r.NewPage();
        r.Send("tab(30)", "page two");
        r.EndDoc();
    }
};

// The text of every page, blank lines dropped, with the left margin that all lines share taken
// off, so columns read as they were sent. Pages are separated by a form-feed line.
QStringList pdfText(const QString& file)
{
    QProcess p;
    // Courier at 12 points is 7.2 points a character: read the page as fixed-pitch text.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-fixed"), QStringLiteral("7.2"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList lines;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('\f'))) {
            lines.append(QStringLiteral("\f"));
            line.remove(0, 1);
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        if (!line.isEmpty()) lines.append(line);
    }
    while (!lines.isEmpty() && lines.last() == QStringLiteral("\f")) lines.removeLast();
    qsizetype margin = 1000;
    for (const QString& line : lines) {
        if (line == QStringLiteral("\f")) continue;
        qsizetype blanks = 0;
        while (blanks < line.size() && line.at(blanks) == QLatin1Char(' ')) ++blanks;
        margin = std::min(margin, blanks);
    }
    for (QString& line : lines)
        if (line != QStringLiteral("\f")) line.remove(0, margin);
    return lines;
}

TEST(ReportOnPdf, PrintedTextHoldsTheExpectedLines)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    testsupport::TempFolder folder;
    Printer& printer = Printer::instance();
    printer.setInstalledPrintersForTest({});
    printer.setPdfFolder(folder.path());
    ASSERT_TRUE(printer.setDevice(Printer::PdfDeviceName));

    auto report = makeReportObject<SampleLedger>();
    {
        clsReport r;
        r.setReportName("SampleLedger");
        r.setTarget(clsReport::PrinterTarget);
        r.FontName("Courier New");
        r.FontSize(12);
        report->print_report(r);
    }
    const QString file = printer.lastPdfFile();
    ASSERT_TRUE(file.startsWith(folder.path())) << file.toStdString();
    ASSERT_TRUE(QFile::exists(file));

    QStringList expected = testsupport::sourceFile("core/tests/expected/report_pdf.txt").split(QLatin1Char('\n'));
    expected.removeAll(QString());
    EXPECT_EQ(pdfText(file).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    TavrelGlobal::gReportStop = false;
}

}  // namespace
