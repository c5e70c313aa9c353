// The preview window: printers and saved choices, printing from the preview, and the
// double-click that opens the record behind a line and refreshes the report in place.
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/forms/frmMessage.h"
#include "core/forms/rptMaster.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QFontInfo>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>
#include <optional>

using TavrelGlobal::gReportStop;

namespace {

// One line of a test report. A null key marks a line with no record behind it, such as a heading
// or a total.
struct Line {
    QString text;
    QVariant key;
};

// A list report of the given lines, previewed as soon as it starts.
class KeyedReport : public ReportObject {
public:
    KeyedReport(QString reportName, bool activate, QList<Line> text)
        : name(std::move(reportName)), activateList(activate), lines(std::move(text)) {}
    // Uses shared_from_this, so the object must already be owned by a shared_ptr; on a plain stack
    // object the call would throw. The first pass runs directly from here, so `runs` is 1 once
    // Start returns.
    void Start()
    {
        clsReport& r = newRun();
        r.setTarget(clsReport::PreviewTarget);
        r.setRptObject(shared_from_this());
        r.setReportName(name);
        r.setActivateList(activateList);
        print_report(r);
    }
    // Runs once for the preview and once more for each print or refresh. What the run was given is
    // noted before any line is sent, so index 0 of `targets`, `devices` and `condensed` belongs to
    // the preview and index 1 to the run after it.
    void print_report(clsReport& r) override
    {
        ++runs;
        targets.append(r.Target());
        devices.append(Printer::instance().DeviceName());
        condensed.append(r.CondensePrint());
        for (const Line& l : lines) {
            if (l.key.isNull()) r.Send(l.text);
            else r.SendKeyed(l.key, l.text);
        }
        r.EndDoc();
    }
    QString name;
    bool activateList;
    QList<Line> lines;
    int runs = 0;
    QList<qint16> targets;
    QStringList devices;
    QList<bool> condensed;
};

// The printer object, the stop flag and the installed window functions are global, so SetUp gives
// them known values and TearDown puts them back for the tests that follow.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gReportStop = false;
        Printer::instance().setPdfFolder(folder.path());
        Printer::instance().setInstalledPrintersForTest({"Laser A", "Laser B"});
        Printer::instance().setDevice("Laser A");
        // The callback only shows the window and returns, so start() comes back with the preview
        // open and the test can drive it.
        rptMaster::installReportWindows([](QWidget* w) { w->show(); });
    }
    void TearDown() override
    {
        // A test may have closed its window already. The QPointer turns null when the widget is
        // deleted, and the check also skips a null that start() appended.
        for (rptMaster* w : opened)
            if (w) w->close();
        // Handles what the closing posted while the window functions and the test printers are
        // still installed.
        QCoreApplication::processEvents();
        clsReport::installWindows({});
        Printer::instance().setInstalledPrintersForTest({});
        gReportStop = false;
    }
    // Gives null when the preview is not an rptMaster. The window is remembered in `opened`, so a
    // test that stops early still has it closed by TearDown.
    rptMaster* start(const std::shared_ptr<KeyedReport>& report)
    {
        report->Start();
        auto* w = dynamic_cast<rptMaster*>(report->report()->preview());
        opened.append(w);
        return w;
    }
    testsupport::TempFolder folder;
    ScriptedMessageHost host;
    // Built from `host`, so it has to be declared after it; members are destroyed in reverse
    // order, so the scope ends before the host goes.
    ScopedMessageHost scoped{host};
    QList<QPointer<rptMaster>> opened;
};

TEST_F(PreviewTest, ActivationListsThePrintersOnceAndRestoresTheSavedChoice)
{
    auto fresh = makeReportObject<KeyedReport>("PreviewFresh", false, QList<Line>{{"a", {}}});
    rptMaster* w = start(fresh);
    ASSERT_NE(w, nullptr);
    w->Form_Activate();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PreviewFresh"));
    // Two printers are installed and the list holds three entries. The same count after a second
    // activation further down shows that the list is not filled twice.
    EXPECT_EQ(w->lstPrinters->count(), 3);
    EXPECT_EQ(w->lstPrinters->currentText(), QStringLiteral("Laser A"));
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_TRUE(w->lblEdit->isHidden());

    // The report's name is the key in both sections, so the two values must be stored before the
    // window of that report is activated.
    Settings::SaveSetting("Tavrel", "Printers", "PreviewSaved", "Laser B");
    Settings::SaveSetting("Tavrel", "Fonts", "PreviewSaved", "1");
    auto saved = makeReportObject<KeyedReport>("PreviewSaved", true, QList<Line>{{"a", {}}});
    rptMaster* v = start(saved);
    v->Form_Activate();
    // Moves the choice away from the saved one without closing the window, so the second
    // activation has something to restore.
    v->lstPrinters->setCurrentIndex(0);
    v->Check1->setChecked(false);
    v->Form_Activate();                               // coming back to the window
    EXPECT_EQ(v->lstPrinters->count(), 3);
    EXPECT_EQ(v->lstPrinters->currentText(), QStringLiteral("Laser B"));
    EXPECT_TRUE(v->Check1->isChecked());
    EXPECT_FALSE(v->lblEdit->isHidden());
}

// Printing is a second run of the same report object with another target: `runs` goes from 1 to 2
// and `targets` from {0} to {0, 1}.
TEST_F(PreviewTest, PrintRunsTheSameReportOnTheChosenPrinterAndClosingKeepsTheChoice)
{
    auto report = makeReportObject<KeyedReport>("PreviewPrint", false, QList<Line>{{"one", {}}, {"two", {}}});
    rptMaster* w = start(report);
    w->Form_Activate();
    w->lstPrinters->setCurrentIndex(w->lstPrinters->findText("Laser B"));
    w->Check1->setChecked(true);
    w->Cmd_Click(0);
    EXPECT_EQ(report->runs, 2);
    EXPECT_EQ(report->targets, QList<qint16>({0, 1}));
    // The device is read as the run begins, so the chosen printer has to be set before
    // print_report is called, not afterwards.
    EXPECT_EQ(report->devices.last(), QStringLiteral("Laser B"));
    EXPECT_TRUE(report->condensed.last());
    EXPECT_EQ(w->lstView->count(), 2);                 // the list on the screen stays as it was
    EXPECT_TRUE(Printer::instance().lastPdfFile().contains("Laser B PreviewPrint"));
    EXPECT_FALSE(Printer::instance().documentOpen());

    // Once the test drops its own pointer, the object lives only through what the preview holds.
    // No events are processed between close() and the check, so closing itself must release the
    // report.
    std::weak_ptr<KeyedReport> alive = report;
    report.reset();
    gReportStop = true;                                // an edit window left it set
    w->close();
    EXPECT_TRUE(alive.expired());
    EXPECT_FALSE(gReportStop);
    // Closing stores the choice under the report's name, the ticked box as "1". These are the keys
    // the activation test reads back.
    EXPECT_EQ(Settings::GetSetting("Tavrel", "Printers", "PreviewPrint"), QStringLiteral("Laser B"));
    EXPECT_EQ(Settings::GetSetting("Tavrel", "Fonts", "PreviewPrint"), QStringLiteral("1"));
}

TEST_F(PreviewTest, APrinterGoneSinceItWasChosenIsReportedAndNothingPrints)
{
    auto report = makeReportObject<KeyedReport>("PreviewGone", false, QList<Line>{{"one", {}}});
    rptMaster* w = start(report);
    w->Form_Activate();
    w->lstPrinters->setCurrentIndex(w->lstPrinters->findText("Laser B"));
    // Takes the printer away after it was selected, so the window's list is out of date at the
    // moment of printing.
    Printer::instance().setInstalledPrintersForTest({"Laser A"});
    w->Cmd_Click(0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("The printer \"Laser B\" is no longer installed. Choose another "
                                                 "printer and print again."));
    EXPECT_EQ(host.shown[0].flags, Msg::Critical);
    EXPECT_EQ(report->runs, 1);                        // not printed on some other printer
    EXPECT_EQ(w->lstPrinters->findText("Laser B"), -1);   // the list shows the printers there are now

    // Empties the messages so that the check below covers the second attempt alone.
    host.shown.clear();
    w->lstPrinters->setCurrentIndex(w->lstPrinters->findText("Laser A"));
    w->Cmd_Click(0);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(report->devices.last(), QStringLiteral("Laser A"));
    EXPECT_TRUE(Printer::instance().lastPdfFile().contains("Laser A PreviewGone"));
}

TEST_F(PreviewTest, DoubleClickOpensTheRecordBehindTheLineByItsKey)
{
    struct Opened {
        rptMaster::DrillDown kind;
        QVariant key;
    };
    std::vector<Opened> calls;
    bool answer = true;
    // The handlers note each call and give back `answer`, which every case sets anew. They hold
    // references to locals of this test, so they are replaced by empty ones at the end. `kind` is
    // captured by value because it changes with the loop.
    for (auto kind : {rptMaster::DrillDown::StagingRow, rptMaster::DrillDown::Invoice, rptMaster::DrillDown::Check})
        rptMaster::setDrillDownHandler(kind, [&, kind](const QVariant& key) {
            calls.push_back({kind, key});
            return answer;
        });

    const QVariant none;
    // With activation on, TransEditList row 1 opens key 1234 and runs the report again, while row
    // 0, a heading without a key, opens nothing but still refreshes. Invoice and check lists
    // refuse the heading with a message. A handler that answers false was called, yet nothing is
    // refreshed. A check key with "-" in place of "/" yields no department. VendorList has
    // activation on and still does nothing.
    const struct {
        const char* report;
        bool activate;
        QVariant key;          // of the second line; the first (a heading) has none
        int row;               // -1: nothing selected
        bool found;
        const char* message;   // nullptr: none
        bool opens;
        bool refreshed;
    } cases[] = {
        {"TransEditList", false, 1234, 1, true, nullptr, false, false},
        {"TransEditList", true, 1234, -1, true, "No record was selected.", false, false},
        {"TransEditList", true, 1234, 1, true, nullptr, true, true},
        {"TransEditList", true, 1234, 0, true, nullptr, false, true},
        {"InvoiceSelectionList", true, 17, 0, true, "You must select the main invoice line to edit.", false, false},
        {"InvoiceSelectionList", true, 17, 1, false, "Invalid Invoice.", true, false},
        {"InvoiceSelectionList", true, 17, 1, true, nullptr, true, true},
        {"CheckRegister", true, "000123(*001/0002*)", 0, true,
         "You must select the first line of a check entry to edit.", false, false},
        {"CheckRegister", true, "000123(*001-0002*)", 1, true, "Cannot obtain department number.", false, false},
        {"CheckRegister", true, "000123(*001/0002*)", 1, true, nullptr, true, true},
        {"VendorList", true, 5, 1, true, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " row " + std::to_string(c.row));
        calls.clear();
        host.shown.clear();
        answer = c.found;
        // A refreshed case leaves the flag set, so each case has to start with it cleared.
        gReportStop = false;
        auto report = makeReportObject<KeyedReport>(
            c.report, c.activate, QList<Line>{{"HEADING", none}, {"   detail line", c.key}, {"TOTAL", none}});
        rptMaster* w = start(report);
        ASSERT_NE(w, nullptr);
        // clearSelection leaves Qt's current row alone, so this case is about the selection and
        // not about the current row.
        if (c.row < 0) w->lstView->clearSelection();
        else w->lstView->setCurrentRow(c.row);
        w->lstView_DblClick();

        if (c.message) {
            ASSERT_EQ(host.shown.size(), 1u);
            EXPECT_EQ(host.shown[0].text, QString(c.message));
            EXPECT_EQ(host.shown[0].flags, 0);
        } else {
            EXPECT_TRUE(host.shown.empty());
        }
        EXPECT_EQ(calls.size(), c.opens ? 1u : 0u);
        if (c.opens && !calls.empty()) {
            EXPECT_EQ(calls[0].key, c.key);
        }
        EXPECT_EQ(report->runs, c.refreshed ? 2 : 1);
        EXPECT_EQ(gReportStop, c.refreshed) << "the re-run is kept to this preview";
        // A refresh sends the three lines again; if they were added to the old ones the count
        // would be 6.
        EXPECT_EQ(w->lstView->count(), 3);              // refreshed in place, not appended
        if (c.refreshed) {
            EXPECT_EQ(w->lstView->currentRow(), c.row);
        }
        w->close();
    }
    for (auto kind : {rptMaster::DrillDown::StagingRow, rptMaster::DrillDown::Invoice, rptMaster::DrillDown::Check})
        rptMaster::setDrillDownHandler(kind, {});
}

// Button 3 adds a point and button 2 takes one off: 10, 11, then 10 and 9.
TEST_F(PreviewTest, FontButtonsChangeTheListSize)
{
    auto report = makeReportObject<KeyedReport>("PreviewFonts", false, QList<Line>{{"a", {}}});
    rptMaster* w = start(report);
    const double size = w->lstView->font().pointSizeF();
    EXPECT_EQ(size, 10);
    w->Cmd_Click(3);
    EXPECT_EQ(w->lstView->font().pointSizeF(), 11);
    w->Cmd_Click(2);
    w->Cmd_Click(2);
    EXPECT_EQ(w->lstView->font().pointSizeF(), 9);
    // QFontInfo describes the font really in use, not the one asked for, so a proportional
    // substitute would fail here.
    EXPECT_TRUE(QFontInfo(w->lstView->font()).fixedPitch());
}

TEST(PleaseWait, ShowsRepeatedlyCentredAndUnloadsQuietly)
{
    frmMessage::UnloadMessage();                       // not loaded: nothing happens
    EXPECT_EQ(frmMessage::instance(), nullptr);
    frmMessage::ShowMessage("Processing Report . . .");
    frmMessage* first = frmMessage::instance();
    ASSERT_NE(first, nullptr);
    frmMessage::ShowMessage("Searching . . .");
    // The same pointer shows that a second message reuses the loaded window and only changes its
    // title.
    EXPECT_EQ(frmMessage::instance(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Searching . . ."));
    EXPECT_TRUE(first->isVisible());
    const QRect screen = first->screen()->geometry();
    // Centres are whole pixels, so an odd and an even size can differ by one after rounding.
    EXPECT_LE(std::abs(first->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(first->frameGeometry().center().y() - screen.center().y()), 1);
    frmMessage::UnloadMessage();
    EXPECT_EQ(frmMessage::instance(), nullptr);
    frmMessage::UnloadMessage();
}

}  // namespace
