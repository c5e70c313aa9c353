// Printing from the preview on a real print queue: a private print server with a queue that
// writes each job as a PDF file (scripts/with-cups.sh starts it and names it in the
// environment). Without that server these tests skip and say why.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/rptMaster.h"
#include "core/tests/test_report_pdf.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QThread>
#include <utility>
#include <gtest/gtest.h>

using TavrelGlobal::gReportStop;

namespace {

// Both tests compare their PDFs with this one text. A 12-point page and a condensed page can share
// it because pageText is given the character width of the page, so the columns come out the same.
const char* const Expected = "core/tests/expected/report_cups.txt";

// The sample report; `duringPrint` runs when a printer run has begun its document.
class CupsSample : public ReportObject {
public:
    explicit CupsSample(QString reportName) : name(std::move(reportName)) {}
    void Start()
    {
        // The run is a preview first; printing happens later, when a test clicks the print command
        // in the window. shared_from_this needs the object to be owned by a shared_ptr already, so
        // tests create it with makeReportObject.
        clsReport& r = newRun();
        r.setTarget(clsReport::PreviewTarget);
        r.setRptObject(shared_from_this());
        r.setReportName(name);
        print_report(r);
    }
    void print_report(clsReport& r) override
    {
        // std::exchange empties the hook before calling it, so it runs at most once. The
        // doomed-queue test prints the same object again on the shared queue, and a hook left in
        // place would run its command a second time. Preview runs leave the hook for the printer
        // run.
        if (r.Target() == clsReport::PrinterTarget && duringPrint) std::exchange(duringPrint, {})();
        r.Send("12/31/2025", "tab(28)", "SAMPLE COMPANY", "tab(58)", "Page 1");
        // The trailing semicolon keeps the line open, so "Debit" and "Credit" join "Account" on
        // one line. The report is therefore six lines, counting the empty one from the bare Send;
        // the doomed-queue test relies on that count.
        r.Send("Account;");
        r.Send("tab(40)", "Debit", "tab(55)", "Credit");
        r.Send();
        r.Send("1000 Cash", "tab(36)", "1,234.56");
        r.Send("2000 Payables", "tab(53)", "1,234.56");
        r.Send("tab(36)", "1,234.56", "tab(53)", "1,234.56");
        r.EndDoc();
    }
    QString name;
    std::function<void()> duringPrint;
};

// Runs one of the print server's command-line tools; its error output when it fails.
QString cupsTool(const QString& tool, const QStringList& args)
{
    // An empty result means success, so callers compare with an empty string. A tool that cannot
    // be started also ends up in the "did not finish" branch. The exit status is checked first
    // because the exit code means nothing after a crash.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000)) return tool + QStringLiteral(" did not finish");
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    return tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
}

class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString skipped = qEnvironmentVariable("TAVREL_CUPS_SKIP");
        if (!skipped.isEmpty()) GTEST_SKIP() << "no print server for the printer tests: " << skipped.toStdString();
        queue = qEnvironmentVariable("TAVREL_CUPS_QUEUE");
        out = qEnvironmentVariable("TAVREL_CUPS_OUT");
        device = qEnvironmentVariable("TAVREL_CUPS_DEVICE");
        // The device is not required here: only the test that adds its own queues needs it, and it
        // asserts that itself. A skip ends SetUp and the test body does not run, but TearDown
        // still does, so TearDown has to cope with empty lists.
        if (queue.isEmpty() || out.isEmpty())
            GTEST_SKIP() << "no print server for the printer tests: run them through scripts/with-cups.sh";
        if (!pdftext::available()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
        gReportStop = false;
        Printer::instance().setInstalledPrintersForTest({});
        Printer::instance().setPdfFolder(folder.path());
        // Starting on the PDF device means a later DeviceName equal to the queue shows that the
        // print run switched printers.
        Printer::instance().setDevice(Printer::PdfDeviceName);
        ASSERT_TRUE(Printer::instance().hasDevice(queue))
            << "the print server's queue " << queue.toStdString() << " is not among the installed printers";
        rptMaster::installReportWindows([](QWidget* w) { w->show(); });
    }
    void TearDown() override
    {
        // The list holds QPointers, so a window that was already destroyed reads as null here.
        // Windows are closed and their events handled before the window factory is taken away and
        // the queues are deleted.
        for (rptMaster* w : opened)
            if (w) w->close();
        QCoreApplication::processEvents();
        clsReport::installWindows({});
        // The result is ignored on purpose of the cases that remove their queue themselves: for
        // those, this second removal fails.
        for (const QString& extra : added) cupsTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), extra});
        gReportStop = false;
    }

    // Gives null when the run's preview is not an rptMaster, and callers assert on that.
    // Form_Activate is called directly, so the test does not depend on the window system
    // activating the window.
    rptMaster* preview(const std::shared_ptr<CupsSample>& report)
    {
        report->Start();
        auto* w = dynamic_cast<rptMaster*>(report->report()->preview());
        opened.append(w);
        if (w) w->Form_Activate();
        return w;
    }
    // A failed ASSERT leaves this helper, not the calling test, which goes on to its next line.
    // ASSERT also requires the function to return void.
    static void choose(rptMaster* w, const QString& printer)
    {
        const int index = w->lstPrinters->findText(printer);
        ASSERT_GE(index, 0) << printer.toStdString() << " is not in the printer list";
        w->lstPrinters->setCurrentIndex(index);
    }
    // A queue of this test's own, on the same PDF-writing device as the shared one.
    QString addQueue(const QString& name)
    {
        // The position of -E matters: after -p it enables the queue and lets it accept jobs, while
        // ahead of -p it asks for an encrypted connection. A queue is noted for removal only once
        // it has been created.
        const QString error = cupsTool(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), device, QStringLiteral("-m"),
             QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")});
        if (error.isEmpty()) added.append(name);
        return error;
    }
    // The PDF that the queue wrote for a job ("...job_<id>.pdf"), once it is complete.
    QString jobPdf(int job) const
    {
        // Polls for up to two minutes, because the queue writes the file some time after the job
        // is handed over. A file with no readable page yet counts as unfinished. The pattern
        // includes "job_", so job 7 does not match a file ending in job_17.pdf. An empty result
        // means the time ran out.
        const QDeadlineTimer deadline(120000);
        const QStringList pattern{QStringLiteral("*job_%1.pdf").arg(job)};
        while (!deadline.hasExpired()) {
            const QStringList found = QDir(out).entryList(pattern, QDir::Files);
            if (!found.isEmpty()) {
                const QString file = QDir(out).filePath(found.first());
                if (pdftext::pages(file) > 0) return file;
            }
            QThread::msleep(100);
        }
        return QString();
    }

    QString queue;
    QString out;
    QString device;
    QStringList added;
    testsupport::TempFolder folder;
    ScriptedMessageHost host;
    // Refers to host, so it must stay declared after it: members are built in this order and
    // destroyed in reverse.
    ScopedMessageHost scoped{host};
    QList<QPointer<rptMaster>> opened;
};

TEST_F(CupsPrintTest, PreviewPrintsOnTheQueueAndTheCondenseChoiceChangesTheFont)
{
    const QString name = QStringLiteral("CupsSample");
    // The stored values are the opposite of what the first job chooses: PDF device and condensed
    // against the queue and normal print. The second preview can then show the queue and an
    // unticked box only if the first job saved its choices.
    Settings::SaveSetting("Tavrel", "Printers", name, Printer::PdfDeviceName);
    Settings::SaveSetting("Tavrel", "Fonts", name, "1");

    // First job: the queue chosen in the list, condensed print unticked.
    auto first = makeReportObject<CupsSample>(name);
    rptMaster* w = preview(first);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lstPrinters->currentText(), Printer::PdfDeviceName);
    choose(w, queue);
    w->Check1->setChecked(false);
    w->Cmd_Click(0);
    ASSERT_TRUE(host.shown.empty()) << host.shown[0].text.toStdString();
    const int normalJob = Printer::instance().lastJobId();
    EXPECT_GT(normalJob, 0);
    EXPECT_EQ(Printer::instance().DeviceName(), queue);
    // The test's own reference goes first, so closing the window is what ends this report.
    first.reset();
    w->close();

    // Second job: the same report comes back with the queue remembered; condensed this time.
    auto second = makeReportObject<CupsSample>(name);
    rptMaster* v = preview(second);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->lstPrinters->currentText(), queue);
    EXPECT_FALSE(v->Check1->isChecked());
    v->Check1->setChecked(true);
    v->Cmd_Click(0);
    ASSERT_TRUE(host.shown.empty()) << host.shown[0].text.toStdString();
    const int condensedJob = Printer::instance().lastJobId();
    EXPECT_GT(condensedJob, normalJob);

    const QString normal = jobPdf(normalJob);
    const QString condensed = jobPdf(condensedJob);
    ASSERT_FALSE(normal.isEmpty()) << "job " << normalJob << " wrote no PDF into " << out.toStdString();
    ASSERT_FALSE(condensed.isEmpty()) << "job " << condensedJob << " wrote no PDF into " << out.toStdString();
    {
        SCOPED_TRACE("12 points");
        testsupport::expectLines(pdftext::pageText(normal, 7.2), Expected);
    }
    {
        SCOPED_TRACE("condensed");
        testsupport::expectLines(pdftext::pageText(condensed, 4.5), Expected);
    }
    // Courier is 0.6 of its size wide: 7.2 points a character at 12 points, 4.5 condensed.
    EXPECT_NEAR(pdftext::charWidth(normal, "COMPANY"), 7.2, 0.2);
    EXPECT_NEAR(pdftext::charWidth(condensed, "COMPANY"), 4.5, 0.2);
}

TEST_F(CupsPrintTest, AQueueThatIsGoneOrRefusesIsReportedAndTheNextRunPrints)
{
    ASSERT_FALSE(device.isEmpty());
    const struct {
        const char* what;
        const char* tool;      // makes the queue unusable
        bool whilePrinting;    // after the document began, before it is handed over
        const char* reason;    // in the message
    } cases[] = {
        {"removed before printing", "lpadmin -x", false, "is no longer installed"},
        {"removed while printing", "lpadmin -x", true, "is no longer installed"},
        {"rejecting jobs", "cupsreject", false, "is not accepting print jobs"},
        {"starts rejecting while printing", "cupsreject", true, "is not accepting print jobs"},
        {"stopped", "cupsdisable", false, "is stopped"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter separates the cases and the process id separates test runs on the same
        // server, as in "TavrelDoomed1-4242" for the first case of process 4242.
        const QString doomed = QStringLiteral("TavrelDoomed%1-%2").arg(++n).arg(QCoreApplication::applicationPid());
        const QString error = addQueue(doomed);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        host.shown.clear();
        const int jobsBefore = Printer::instance().lastJobId();

        auto report = makeReportObject<CupsSample>(QStringLiteral("CupsDoomed"));
        rptMaster* w = preview(report);
        ASSERT_NE(w, nullptr);
        choose(w, doomed);
        // "lpadmin -x" becomes the program lpadmin with the arguments -x and the queue name;
        // "cupsreject" becomes a program with the queue name alone.
        QStringList command = QString(c.tool).split(QLatin1Char(' '));
        const QString tool = command.takeFirst();
        command.append(doomed);
        // Captures locals of this pass by reference. That holds because the hook is used up by the
        // Cmd_Click below, before they go out of scope.
        auto spoil = [&] { EXPECT_EQ(cupsTool(tool, command), QString()); };
        // The queue is spoiled after it was chosen, since choose needs to find it in the list.
        if (c.whilePrinting) report->duringPrint = spoil;
        else spoil();
        w->Cmd_Click(0);

        ASSERT_EQ(host.shown.size(), 1u);
        const QString& shown = host.shown[0].text;
        EXPECT_TRUE(shown.contains(QStringLiteral("\"%1\" %2").arg(doomed, c.reason))) << shown.toStdString();
        EXPECT_EQ(host.shown[0].flags, Msg::Critical);
        EXPECT_EQ(host.shown[0].title, QStringLiteral("CupsDoomed"));
        EXPECT_FALSE(Printer::instance().documentOpen());
        // A refused run must not count as a job, so the last job id is still the one from before.
        EXPECT_EQ(Printer::instance().lastJobId(), jobsBefore);
        EXPECT_EQ(w->lstView->count(), 6);                 // the preview is as it was

        // The next run, on the shared queue, prints the whole report.
        host.shown.clear();
        // The same window and report object are used again, which shows that the failed run left
        // nothing behind that blocks or shortens the next one.
        w->Form_Activate();
        choose(w, queue);
        w->Check1->setChecked(false);
        w->Cmd_Click(0);
        EXPECT_TRUE(host.shown.empty());
        const QString file = jobPdf(Printer::instance().lastJobId());
        ASSERT_FALSE(file.isEmpty());
        testsupport::expectLines(pdftext::pageText(file), Expected);
        report.reset();
        w->close();
    }
}

}  // namespace
