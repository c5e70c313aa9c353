// A report printed on the PDF device reads back, through pdftotext, as the lines it was sent,
// on fanfold paper wide enough for 132 columns.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/tests/test_report_pdf.h"
#include "platform/Printer.h"
#include "platform/testsupport/TestSupport.h"
#include <QFile>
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

// Prints the report on the PDF device into a folder of the test's own, as a report object's
// interactive run sets it up; the PDF file written.
class ReportOnPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pdftext::available()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
        Printer& printer = Printer::instance();
        printer.setInstalledPrintersForTest({});
        printer.setPdfFolder(folder.path());
        ASSERT_TRUE(printer.setDevice(Printer::PdfDeviceName));
    }
    void TearDown() override { TavrelGlobal::gReportStop = false; }
    QString print(ReportObject& report, const QString& name)
    {
        {
            clsReport r;
            r.setReportName(name);
            r.setTarget(clsReport::PrinterTarget);
            r.FontName("Courier New");
            r.FontSize(12);
            pageSize = r.PageSize();
            report.print_report(r);
        }
        const QString file = Printer::instance().lastPdfFile();
        EXPECT_TRUE(file.startsWith(folder.path())) << file.toStdString();
        EXPECT_TRUE(QFile::exists(file));
        return file;
    }
    testsupport::TempFolder folder;
    qint16 pageSize = 0;
};

TEST_F(ReportOnPdf, PrintedTextHoldsTheExpectedLines)
{
    auto report = makeReportObject<SampleLedger>();
    const QString file = print(*report, "SampleLedger");
    QStringList expected = testsupport::sourceFile("core/tests/expected/report_pdf.txt").split(QLatin1Char('\n'));
    expected.removeAll(QString());
    EXPECT_EQ(pdftext::pageText(file).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}

// A full page of a wide report: the heading's date at column 1 and its page number ending at
// column 132, a 132-column rule, and lines down to the 66th of the page.
class WidePage : public ReportObject {
public:
    static QString rule() { return QString(132, QLatin1Char('=')); }
    void print_report(clsReport& r) override
    {
        r.Send("12/31/2025", "tab(56)", "TRIAL BALANCE", "tab(126)", "Page 1");
        r.Send(rule());
        for (int line = 8; line <= r.PageSize(); ++line) r.Send(QStringLiteral("line %1").arg(line));
        r.EndDoc();
    }
};

TEST_F(ReportOnPdf, FanfoldPageHoldsAllColumnsAndLinesOfAWideReport)
{
    auto report = makeReportObject<WidePage>();
    const QString file = print(*report, "WidePage");
    EXPECT_EQ(pageSize, 66);
    const QSizeF size = pdftext::pageSize(file);
    EXPECT_NEAR(size.width(), 14.875 * 72, 1);
    EXPECT_NEAR(size.height(), 11 * 72, 1);
    EXPECT_EQ(pdftext::pages(file), 1);                 // 66 lines of 12 points fill the page

    const QStringList text = pdftext::pageText(file);
    ASSERT_GE(text.size(), 3);
    EXPECT_EQ(text[0].toStdString(), QString("12/31/2025").leftJustified(55).append("TRIAL BALANCE")
                                         .leftJustified(125).append("Page 1").toStdString());
    EXPECT_EQ(text[1].toStdString(), WidePage::rule().toStdString());
    EXPECT_EQ(text.last(), QStringLiteral("line 66"));
}

}  // namespace
