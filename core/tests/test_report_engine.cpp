// The report engine: line building by Send, page length, fonts, batch printer choice, the
// report-object protocol (preview, release, the dialog that comes back) and the run's edge.
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "platform/StatusLine.h"
#include "platform/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <algorithm>
#include <deque>
#include <stdexcept>
#include <gtest/gtest.h>

using TavrelGlobal::gQuitting;
using TavrelGlobal::gReportStop;

namespace {

// Runs three passes, so an event posted while another is being handled, such as a dialog that
// closes and releases its object, also gets its turn before the test looks at the result.
void drainEvents()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A report whose lines the test gives; it counts its runs and what the printer font was.
class ListReport : public ReportObject {
public:
    explicit ListReport(QStringList text = {}) : lines(std::move(text)) {}
    void print_report(clsReport& r) override
    {
        ++runs;
        // The printer's font size is read before the first Send and again after the last, both
        // ahead of EndDoc, so a size that changed while lines were going out would show up as two
        // different values.
        printerSizes.append(Printer::instance().FontSize());
        for (const QString& l : lines) r.Send(l);
        printerSizes.append(Printer::instance().FontSize());
        r.EndDoc();
    }
    QStringList lines;
    int runs = 0;
    QList<double> printerSizes;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dialogs that earlier tests' releases posted are dropped, as at a quit.
        gQuitting = true;
        // The quit flag has to be up while these events run and may drop only afterwards; in the
        // other order a dialog left by an earlier test would open inside this one and disturb its
        // counts.
        drainEvents();
        gReportStop = false;
        gQuitting = false;
        // The printer is one instance shared by all tests, so its list, folder and device are set
        // again here rather than taken as the last test left them.
        Printer::instance().setInstalledPrintersForTest({});
        Printer::instance().setPdfFolder(folder.path());
        Printer::instance().setDevice(Printer::PdfDeviceName);
        // The batch choice is static and would otherwise carry over from a test that set it.
        clsReport::setBatchChoice({});
    }
    void TearDown() override
    {
        // Both flags are global, and a test may end with one raised:
        // NoDialogComesBackWhenStoppedOrQuitting leaves gQuitting set.
        gReportStop = false;
        gQuitting = false;
        Printer::instance().setInstalledPrintersForTest({});
    }
    testsupport::TempFolder folder;
    ScriptedMessageHost host;
    // Declared after host because it refers to it: members are destroyed in reverse order, so the
    // scope ends while host still exists.
    ScopedMessageHost scoped{host};
};

// One row of the table: each inner list of sends holds the items of one call, and lines is the
// whole captured text expected after the last call.
struct Sends {
    const char* name;
    std::vector<QVariantList> sends;
    QStringList lines;
};

TEST_F(EngineTest, SendBuildsLinesFromItemsTabsAndOpenLines)
{
    // tab(250) puts the next character in column 250, so 249 blanks come before it, and columns
    // 250 to 256 have room for seven of the ten digits.
    const QString cut = QString(249, QLatin1Char(' ')) + QStringLiteral("1234567");
    // Columns count from 1, and a text ending in a semicolon, with or without blanks after it,
    // keeps its line open. The next item then starts one column back: "ab;  " has 5 characters and
    // leaves the column at 6, backing up gives 5, and "c" lands there, with the semicolon itself
    // turned into a blank. Numbers, dates and money go out with no padding, so 12, 3.5 and the
    // date run together and -1234.50 loses its last zero.
    const Sends cases[] = {
        {"open line continues", {{"abc;"}, {"def"}}, {"abcdef"}},
        {"tab moves the column", {{"tab(10)", "X"}}, {QStringLiteral("         X")}},
        {"tab in capitals", {{"TAB(5)", "x"}}, {QStringLiteral("    x")}},
        {"cut at column 256", {{"tab(250)", "1234567890"}}, {cut}},
        {"beyond 256 writes nothing", {{"tab(300)", "X"}}, {QString()}},
        {"no items is an empty line", {QVariantList{}}, {QString()}},
        {"no items finishes an open line", {{"a;"}, QVariantList{}}, {"a"}},
        {"later item overwrites", {{"abcdef", "tab(3)", "X"}}, {"abXdef"}},
        {"empty items are skipped", {{"", "a", ""}}, {"a"}},
        {"column backs one from where it is", {{"ab;  "}, {"c"}}, {"ab  c"}},
        {"numbers and dates", {{12, 3.5, QDate(2024, 1, 5)}}, {"123.51/5/2024"}},
        {"money", {{QVariant::fromValue(Currency::fromCents(-123450))}}, {"-1234.5"}},
        {"two lines", {{"one"}, {"tab(3)", "two"}}, {"one", "  two"}},
        {"nothing of a longer line stays", {{"abcdefgh"}, {"xy"}}, {"abcdefgh", "xy"}},
        {"nothing of a cut line stays", {{QString(300, QLatin1Char('x'))}, {"y"}}, {QString(256, QLatin1Char('x')), "y"}},
        {"open line after a longer one", {{"abcdefgh"}, {"ab;"}, {"c"}}, {"abcdefgh", "abc"}},
        {"a tab alone ends the line", {{"abc"}, {"tab(5)"}, {"d"}}, {"abc", QString(), "d"}},
    };
    for (const Sends& c : cases) {
        // A new report for each row, so that an open line or old buffer text from one row cannot
        // reach the next.
        clsReport r;
        r.captureText(true);
        for (const QVariantList& items : c.sends) r.SendItems(items);
        EXPECT_EQ(r.capturedText(), c.lines) << c.name;
        // A send of one text alone goes its own way through the engine, to the same lines.
        const auto oneText = [](const QVariantList& items) { return items.size() == 1 && items[0].typeId() == QMetaType::QString; };
        // Rows with several items, with an empty item list, or with a single item that is not
        // text, like the money row, have no one-text form and stop here.
        if (!std::all_of(c.sends.begin(), c.sends.end(), oneText)) continue;
        clsReport t;
        t.captureText(true);
        for (const QVariantList& items : c.sends) t.Send(items[0].toString());
        EXPECT_EQ(t.capturedText(), c.lines) << c.name << " (one text)";
    }
}

TEST_F(EngineTest, PreviewLinesAreTheWholeBufferWithTheirKeys)
{
    // Declared before the report and so destroyed after it, which keeps the recorded previews
    // valid for as long as the run may use them.
    RecordingReportWindows windows;
    auto report = clsReport::create();
    report->setTarget(clsReport::PreviewTarget);
    // The semicolon leaves the line open, and the key 42 has to stay with it until the plain Send
    // below completes it. The heading is sent without a key, so its entry is null.
    report->SendKeyed(42, "   42 row;");
    report->Send(" more");
    report->Send("heading");
    ASSERT_EQ(windows.previews.size(), 1u);
    const RecordingPreview& preview = *windows.previews[0];
    ASSERT_EQ(preview.lines.size(), 2);
    // The preview receives the line padded to the full buffer width, not just the characters
    // written; text() gives it back without the trailing blanks.
    EXPECT_EQ(preview.lines[0].size(), clsReport::BufferWidth);
    EXPECT_EQ(preview.text(), QStringList({"   42 row more", "heading"}));
    EXPECT_EQ(preview.keys[0], QVariant(42));
    EXPECT_TRUE(preview.keys[1].isNull());
}

// A preview that cannot take the line "bad" and fails to close.
class BrokenPreview : public RecordingPreview {
public:
    void addLine(const QString& line, const QVariant& key) override
    {
        // Lines arrive padded to the buffer width, so the text is trimmed before it is compared;
        // an exact comparison would not match.
        if (line.trimmed() == QStringLiteral("bad")) throw std::runtime_error("no room");
        RecordingPreview::addLine(line, key);
    }
    void unload() override
    {
        // The base class records the unload first, since nothing after the throw runs.
        RecordingPreview::unload();
        throw std::runtime_error("window gone");
    }
};

TEST_F(EngineTest, WhatThePreviewCannotTakeIsCountedAndToldWhenTheRunEnds)
{
    // The drop counts are static and add up across runs, so the exact numbers checked below need a
    // start from zero.
    clsReport::resetDropCounts();
    BrokenPreview preview;
    ReportWindows windows;
    // The function hands out the address of a local object. The preview therefore has to outlive
    // the run, which is why the run has a block of its own, and the windows are uninstalled before
    // the test returns.
    windows.createPreview = [&preview]() -> ReportPreview* { return &preview; };
    clsReport::installWindows(windows);
    auto object = makeReportObject<ListReport>(QStringList{"a", "bad", "c"});
    {
        auto report = clsReport::create();
        report->setTarget(clsReport::PreviewTarget);
        // A line the preview refuses does not fail the run: RunReport still returns true, and "c"
        // arrives after "bad" was lost.
        EXPECT_TRUE(RunReport([&] { object->print_report(*report); }, report.get()));
        EXPECT_EQ(preview.text(), QStringList({"a", "c"}));
        // The preview holds a reference to the run. Without this reset the end of the block would
        // not drop the last one, and the failing unload would not have happened when the counts
        // are read.
        preview.ctlObject.reset();
    }                                                  // released: the preview fails to close
    clsReport::installWindows({});
    EXPECT_EQ(clsReport::dropCount(ReportDrop::Line), 1);
    EXPECT_EQ(clsReport::dropCount(ReportDrop::Window), 1);
    EXPECT_EQ(clsReport::dropCount(ReportDrop::Font), 0);
    // The lost line is told once, when the run ends; the failed close is only logged.
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text,
              QStringLiteral("The preview could not show 1 line(s) of this report; it is incomplete."));
}

// The page length is 11 inches, or 792 points, divided by the printer's font size and rounded to a
// whole line: 792 / 12 = 66, 792 / 14 = 56.6, giving 57, and 792 / 7.5 = 105.6, giving 106.
TEST_F(EngineTest, PageSizeFollowsThePrinterFont)
{
    clsReport r;
    EXPECT_EQ(r.PageSize(), 66);
    r.setTarget(clsReport::PreviewTarget);   // no windows installed: nothing shows
    r.FontSize(14);                           // the preview's size does not touch the printer
    EXPECT_EQ(r.PageSize(), 66);

    clsReport p;
    p.captureText(true);
    p.setTarget(clsReport::PrinterTarget);
    p.FontSize(14);                           // 11 inches of 14-point lines
    EXPECT_EQ(p.PageSize(), 57);
    p.FontSize(12);
    EXPECT_EQ(p.PageSize(), 66);
    // Condensing sets the shared printer's font name and size at once, without waiting for a line
    // to be sent.
    p.setCondensePrint(true);
    EXPECT_EQ(Printer::instance().FontSize(), 7.5);
    EXPECT_EQ(Printer::instance().FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(p.PageSize(), 106);
    p.FontSize(12);                           // condensed stays condensed
    EXPECT_EQ(Printer::instance().FontSize(), 7.5);
    EXPECT_EQ(p.PageSize(), 106);
    p.setCondensePrint(false);                // and an unticked reprint is back at the run's size
    EXPECT_EQ(Printer::instance().FontSize(), 12.0);
    EXPECT_EQ(p.PageSize(), 66);
}

TEST_F(EngineTest, PreviewListFontIsAlwaysTenPoints)
{
    RecordingReportWindows windows;
    auto report = clsReport::create();
    report->setTarget(clsReport::PreviewTarget);
    report->FontName("Courier New");
    report->FontSize(12);
    report->FontBold(true);
    ASSERT_EQ(windows.previews.size(), 1u);
    // The run asked for 12 points, but only the name and the bold setting reach the preview; its
    // list stays at 10.
    EXPECT_EQ(windows.previews[0]->fontSize, 10);
    EXPECT_EQ(windows.previews[0]->fontName, QStringLiteral("Courier New"));
    EXPECT_TRUE(windows.previews[0]->bold);
    // The printer is shared, so bold set for a preview must not leak into what is printed next.
    EXPECT_FALSE(Printer::instance().FontBold());
}

TEST_F(EngineTest, PrinterRunHasATopMarginAndFiveLinesAfterEachNewPage)
{
    clsReport r;
    r.captureText(true);
    r.setTarget(clsReport::PrinterTarget);
    r.Send("page one");
    r.NewPage();
    r.Send("page two");
    r.EndDoc();
    const QStringList expected = {"", "", "", "", "", "page one", clsReport::PageBreak,
                                  "", "", "", "", "", "page two"};
    EXPECT_EQ(r.capturedText(), expected);

    // On the preview target NewPage is a single empty line, with no page break mark and no top
    // margin, not even at the start.
    clsReport v;
    v.captureText(true);
    v.setTarget(clsReport::PreviewTarget);
    v.Send("a");
    v.NewPage();
    v.Send("b");
    EXPECT_EQ(v.capturedText(), QStringList({"a", "", "b"}));
}

TEST_F(EngineTest, ALongPrintedRunShowsItsProgressAndUnloadsAtTheEnd)
{
    RecordingReportWindows windows;
    clsReport r;
    r.setTarget(clsReport::PrinterTarget);
    EXPECT_TRUE(windows.pleaseWaitVisible);
    // Here page is the number of the page that NewPage begins. The 44 calls reach page 45, so the
    // caption changes at pages 20 and 40 and the next step, 60, is never reached.
    for (int page = 2; page <= 45; ++page) {
        r.Send("line");
        r.NewPage();
    }
    r.EndDoc();
    EXPECT_EQ(windows.pleaseWaitShown, QStringList({"Processing Report . . .", "Processing Report . . .  page 20",
                                                    "Processing Report . . .  page 40"}));
    EXPECT_FALSE(windows.pleaseWaitVisible);
}

TEST_F(EngineTest, BatchTakesThePrinterAndCondenseChoice)
{
    Printer::instance().setInstalledPrintersForTest({"Laser A", "Laser B"});
    Printer::instance().setDevice("Laser A");
    // The stored choice is kept under the report's name: the printer in one section and the
    // condensed setting in another.
    Settings::SaveSetting("Tavrel", "Printers", "BatchStored", "Laser B");
    Settings::SaveSetting("Tavrel", "Fonts", "BatchStored", "1");
    Settings::SaveSetting("Tavrel", "Printers", "BatchGone", "Laser Z");
    // The first member of the choice decides the source. When true, the report's stored settings
    // are used and the other two members are ignored: BatchNothing is given "Laser B" and
    // condensed, yet ends on "Laser A" uncondensed. When false, the given printer and condensed
    // setting apply, and a name that is not installed leaves the device as it was.
    const struct {
        const char* report;
        BatchPrinterChoice choice;
        const char* device;
        bool condensed;
    } cases[] = {
        {"BatchStored", {true, "Laser A", false}, "Laser B", true},     // the report's own settings
        {"BatchNothing", {true, "Laser B", true}, "Laser A", false},    // none stored: current printer
        {"BatchGone", {true, "", false}, "Laser A", false},              // stored name not installed
        {"BatchStored", {false, "Laser B", true}, "Laser B", true},      // the batch window's choice
        {"BatchStored", {false, "Nowhere", false}, "Laser A", false},    // no match: current stays
    };
    for (const auto& c : cases) {
        // The first row leaves the printer on "Laser B", so the device is put back for each row;
        // otherwise the rows where the current printer stays would prove nothing.
        Printer::instance().setDevice("Laser A");
        clsReport::setBatchChoice(c.choice);
        clsReport r;
        // The name comes before setBatch, which applies the choice right away and looks up stored
        // settings by that name.
        r.setReportName(c.report);
        r.setBatch(true);
        EXPECT_EQ(Printer::instance().DeviceName(), QString(c.device)) << c.report << c.choice.printerName.toStdString();
        EXPECT_EQ(r.CondensePrint(), c.condensed) << c.report;
        EXPECT_EQ(Printer::instance().FontSize(), c.condensed ? 7.5 : 12.0) << c.report;
    }
}

TEST_F(EngineTest, CondensedAndNormalRunsInSequenceDoNotShareAFont)
{
    Printer::instance().setInstalledPrintersForTest({"Laser A"});
    auto first = makeReportObject<ListReport>(QStringList{"first"});
    clsReport::setBatchChoice({false, "Laser A", true});
    {
        clsReport r;
        r.setReportName("Condensed");
        r.setBatch(true);
        r.setTarget(clsReport::PrinterTarget);
        first->print_report(r);
    }
    auto second = makeReportObject<ListReport>(QStringList{"second"});
    {
        clsReport r;
        r.setReportName("Normal");
        r.setTarget(clsReport::PrinterTarget);
        r.FontName("Courier New");
        // An interactive run sets its own font after choosing the target; the 7.5 points of the
        // run before must give way to this 12 for the page to be 66 lines again.
        r.FontSize(12);
        second->print_report(r);
        EXPECT_EQ(r.PageSize(), 66);
    }
    EXPECT_EQ(first->printerSizes, QList<double>({7.5, 7.5}));
    EXPECT_EQ(second->printerSizes, QList<double>({12.0, 12.0}));
    EXPECT_FALSE(Printer::instance().documentOpen());
}

// ---- the report-object protocol ----

// An option-dialog report: each entry "shows the dialog" by taking the next scripted answer.
struct DialogScript {
    static inline std::deque<bool> display;   // true DISPLAY, false CANCEL
    static inline int dialogs = 0;
    static inline int releases = 0;
};

class DialogReport : public ReportObject {
public:
    // A batch start prints straight away and then raises the stop flag, so the check that follows
    // returns before any dialog. An interactive start takes one answer and either cancels or runs
    // a preview.
    void Start(bool batch)
    {
        if (batch) {
            clsReport& r = newRun();
            r.setReportName("DialogReport");
            r.setBatch(true);
            r.setTarget(clsReport::PrinterTarget);
            // shared_from_this needs an object already owned by a shared pointer, so these objects
            // are made through makeReportObject and not on the stack.
            r.setRptObject(shared_from_this());
            print_report(r);
            gReportStop = true;
        }
        if (gReportStop) return;
        ++DialogScript::dialogs;
        // An empty script counts as CANCEL. A dialog that comes back once too often is thus still
        // counted, but ends there and does not loop.
        const bool shown = !DialogScript::display.empty() && DialogScript::display.front();
        if (!DialogScript::display.empty()) DialogScript::display.pop_front();
        if (!shown) {
            Cancel = true;
            // Cancelling raises the stop flag so that the release of this object does not post yet
            // another dialog.
            gReportStop = true;
        }
        if (Cancel) return;
        clsReport& r = newRun();
        r.setTarget(clsReport::PreviewTarget);
        r.setReportName("DialogReport");
        r.setRptObject(shared_from_this());
        r.FontName("Courier New");
        r.FontSize(12);
        print_report(r);
    }
    void print_report(clsReport& r) override
    {
        r.Send("dialog report line");
        r.EndDoc();
    }

protected:
    void onRelease() override
    {
        ++DialogScript::releases;
        // The posted function captures nothing: the object being released will be gone when it
        // runs, so it makes a fresh one. postReopen drops the call when the run was stopped or the
        // program is quitting.
        postReopen([] { makeReportObject<DialogReport>()->Start(false); });
    }
};

class ProtocolTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it drains old events; anything they release is then
        // cleared from the counts below.
        EngineTest::SetUp();
        DialogScript::display.clear();
        DialogScript::dialogs = 0;
        DialogScript::releases = 0;
    }
    RecordingReportWindows windows;
};

TEST_F(ProtocolTest, PreviewRunShowsPleaseWaitAndHandsOverBothObjects)
{
    // Only the first answer is used, as the preview stays open to the end of the test.
    DialogScript::display = {true, false};
    // The temporary pointer is gone after this statement, so from here the object lives only
    // through the references held by its run and preview.
    makeReportObject<DialogReport>()->Start(false);
    ASSERT_EQ(windows.previews.size(), 1u);
    RecordingPreview& preview = *windows.previews[0];
    EXPECT_EQ(windows.pleaseWaitShown, QStringList({"Processing Report . . ."}));
    EXPECT_FALSE(windows.pleaseWaitVisible);          // EndDoc unloaded it
    EXPECT_EQ(preview.caption, QStringLiteral("DialogReport"));
    EXPECT_EQ(preview.text(), QStringList({"dialog report line"}));
    ASSERT_TRUE(preview.rptObject && preview.ctlObject);
    EXPECT_EQ(preview.ctlObject->rptObject(), preview.rptObject);
    EXPECT_EQ(DialogScript::releases, 0);             // the preview keeps the object alive
}

TEST_F(ProtocolTest, DialogComesBackAfterEachPreviewUntilCancelled)
{
    // Each DISPLAY leads to a preview, and closing that releases the object and posts the next
    // dialog. The third answer cancels with the stop flag up, so its release posts nothing and the
    // chain ends.
    DialogScript::display = {true, true, false};
    makeReportObject<DialogReport>()->Start(false);
    ASSERT_EQ(windows.previews.size(), 1u);
    windows.previews[0]->close();
    EXPECT_FALSE(gReportStop);
    EXPECT_EQ(DialogScript::dialogs, 1);              // posted, not opened inside the release
    drainEvents();
    EXPECT_EQ(DialogScript::dialogs, 2);
    ASSERT_EQ(windows.previews.size(), 2u);
    windows.previews[1]->close();
    drainEvents();
    EXPECT_EQ(DialogScript::dialogs, 3);              // cancelled: no preview, no further dialog
    drainEvents();
    EXPECT_EQ(DialogScript::dialogs, 3);
    EXPECT_EQ(windows.previews.size(), 2u);
    // Each of the three dialogs had its own object, and the cancelled one is released too.
    EXPECT_EQ(DialogScript::releases, 3);
}

TEST_F(ProtocolTest, NoDialogComesBackWhenStoppedOrQuitting)
{
    DialogScript::display = {true, true, true};
    makeReportObject<DialogReport>()->Start(false);
    gReportStop = true;                               // e.g. the program is quitting
    windows.previews[0]->close();
    EXPECT_FALSE(gReportStop);                        // cleared by the run's release
    drainEvents();
    EXPECT_EQ(DialogScript::dialogs, 1);

    // This start works only because the release above cleared the stop flag; with it still set,
    // Start would return before counting a dialog.
    makeReportObject<DialogReport>()->Start(false);
    windows.previews[1]->close();                     // posted ...
    gQuitting = true;                                 // ... but the program quits first
    drainEvents();
    // One dialog for each Start: the posted call was already in the queue, but it checks the quit
    // flag when it runs.
    EXPECT_EQ(DialogScript::dialogs, 2);
}

TEST_F(ProtocolTest, BatchRunPrintsAndShowsNoDialog)
{
    clsReport::setBatchChoice({false, Printer::PdfDeviceName, false});
    // Held in a variable so that the flag can be checked after printing and the release made to
    // happen at a chosen point.
    auto report = makeReportObject<DialogReport>();
    report->Start(true);
    EXPECT_TRUE(gReportStop);
    EXPECT_EQ(DialogScript::dialogs, 0);
    EXPECT_TRUE(windows.previews.empty());
    EXPECT_FALSE(Printer::instance().lastPdfFile().isEmpty());
    report.reset();                                   // release while stopped: nothing posted
    EXPECT_FALSE(gReportStop);
    drainEvents();
    EXPECT_EQ(DialogScript::dialogs, 0);
}

TEST_F(ProtocolTest, StoppedPreviewRunShowsNothingAndReRunsStayInTheirPreview)
{
    // With the flag already up, setTarget opens no preview and the line goes nowhere. The end of
    // the block releases the run, which lowers the flag for whoever comes next.
    gReportStop = true;
    {
        clsReport r;
        r.setTarget(clsReport::PreviewTarget);
        r.Send("lost");
    }
    EXPECT_TRUE(windows.previews.empty());
    EXPECT_FALSE(gReportStop);

    auto object = makeReportObject<ListReport>(QStringList{"x"});
    auto report = clsReport::create();
    report->setTarget(clsReport::PreviewTarget);
    report->setRptObject(object);
    object->print_report(*report);
    // A refresh after an edit, whether or not the edit window left the stop flag set.
    report->setTarget(clsReport::PreviewTarget);
    object->print_report(*report);
    // Setting the target again on a run that has its preview reuses that window. The recording
    // keeps the lines of both passes, hence "x" twice in one preview.
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_EQ(windows.previews[0]->text(), QStringList({"x", "x"}));
}

TEST_F(ProtocolTest, ReleasingTheRunUnloadsItsPreviewAndClearsTheStopFlag)
{
    auto report = clsReport::create();
    report->setTarget(clsReport::PreviewTarget);     // no Send yet: the preview holds nothing
    ASSERT_EQ(windows.previews.size(), 1u);
    EXPECT_TRUE(windows.pleaseWaitVisible);
    gReportStop = true;
    // This drops the last reference. No EndDoc has run, so the release itself has to unload both
    // the preview and the progress window.
    report.reset();
    EXPECT_TRUE(windows.previews[0]->unloaded);
    EXPECT_FALSE(windows.pleaseWaitVisible);
    EXPECT_FALSE(gReportStop);
}

class FailingReport : public ReportObject {
public:
    void print_report(clsReport& r) override
    {
        // A line goes out first, so the error arrives with a document under way and not before
        // anything was printed.
        r.Send("before the failure");
        throw AppError(JetError::NoCurrentRecord, "No current record.");
    }
};

TEST_F(ProtocolTest, AnErrorWhileBuildingIsReportedAndTheDocumentAbandoned)
{
    auto object = makeReportObject<FailingReport>();
    auto report = clsReport::create();
    report->setReportName("Failing");
    report->setTarget(clsReport::PrinterTarget);
    // RunReport catches what the function throws, shows it under the report's name and returns
    // false. It is given the run so that it can abandon the unfinished document.
    const bool done = RunReport([&] { object->print_report(*report); }, report.get());
    EXPECT_FALSE(done);
    EXPECT_FALSE(Printer::instance().documentOpen());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());        // nothing half-printed went out
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, Msg::Critical);
    EXPECT_EQ(host.shown[0].title, QStringLiteral("Failing"));
    EXPECT_TRUE(host.shown[0].text.contains("No current record.")) << host.shown[0].text.toStdString();
    // The error has been shown, so none may stay pending to be mistaken for the failure of a later
    // operation.
    EXPECT_EQ(LogError::pendingError().number, 0);

    auto preview = clsReport::create();
    preview->setTarget(clsReport::PreviewTarget);
    EXPECT_TRUE(windows.pleaseWaitVisible);
    EXPECT_FALSE(RunReport([&] { object->print_report(*preview); }, preview.get()));
    // FailingReport never gets to EndDoc, which normally unloads this window, so the failure path
    // has to do it.
    EXPECT_FALSE(windows.pleaseWaitVisible);

    // The same run printed again starts a fresh document and line.
    host.shown.clear();
    auto good = makeReportObject<ListReport>(QStringList{"whole"});
    // The abandoned run is used again on purpose: neither its unfinished document nor its line
    // state may block or mix with the new one.
    report->setTarget(clsReport::PrinterTarget);
    EXPECT_TRUE(RunReport([&] { good->print_report(*report); }, report.get()));
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(Printer::instance().lastPdfFile().startsWith(folder.path()));
    // The status line says where the file went.
    EXPECT_EQ(StatusLine::last(), QStringLiteral("Printed to ") + QDir::toNativeSeparators(Printer::instance().lastPdfFile()));
}

class FailingRelease : public ReportObject {
public:
    void print_report(clsReport&) override {}
protected:
    // The release happens while the last shared pointer lets go, where an escaping exception would
    // end the program; it has to be caught on the way and turned into a message.
    void onRelease() override { throw std::runtime_error("totals lost"); }
};

TEST_F(ProtocolTest, AnErrorWhileReleasingIsReported)
{
    // The pointer is the only reference, so reset releases the object at once and the message is
    // there for the next check.
    makeReportObject<FailingRelease>().reset();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, Msg::Critical);
    EXPECT_TRUE(host.shown[0].text.contains("totals lost")) << host.shown[0].text.toStdString();
}

}  // namespace
