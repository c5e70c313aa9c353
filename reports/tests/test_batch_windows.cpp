// The batch reporting window, the journal layout designer and the journal report dialog, driven
// through their controls with scripted dialogs and answers.
#include "core/TavrelGlobal.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/Paths.h"
#include "platform/Printer.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/BatchReports.h"
#include "reports/clsJournals.h"
#include "reports/clsTrialBalance.h"
#include "reports/forms/JournalDesign.h"
#include "reports/forms/frmBatch.h"
#include "reports/forms/frmJournals.h"
#include "core/forms/StoreForm.h"
#include "platform/Settings.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TavrelGlobal;
using BatchReports::JobList;

namespace {

// Drives the real frmBatch through its buttons, while the trial balance dialog is replaced by a
// function that fills in fixed choices and the list dialog is operated by code. Each click on the
// TB button thus adds a job without waiting for a user. The replacements read month and listName
// when they are called, so a test can change them between clicks.
class BatchWindow : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        // Saved lists and PDF output go into the fixture's own folder, where the save test looks
        // for its file.
        Paths::setUserDataFolder(folder.path());
        Printer::instance().setPdfFolder(folder.path() + QStringLiteral("/pdf"));
        BatchReports::registerFinancialReports();
        // The record is shared by the whole program, so each test starts with a new one.
        gBatchRecord = QVariantList(BatchReports::RecordElements);
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        // Installed as the report's dialog. It refers to the fixture by this, so TearDown has to
        // take it out again.
        clsTrialBalance::setDialog([this](clsTrialBalance& tb) {
            tb.Company = 1;
            tb.CompanyName = QStringLiteral("Alder Court");
            tb.Department = -1;
            tb.rptMonth = qint16(month);
            tb.rptYear = 2026;
            tb.Consolidated = true;
            tb.Cancel = false;
        });
        // The real list dialog, answered without its own event loop: ADD with a typed name
        // when saving, the named entry and OK when recalling.
        JobList::setDialogs(
            [this](bool adjustVisible) {
                BatchList dialog(adjustVisible);
                // The flag tells the two uses apart: false when a list is being saved, true when
                // one is recalled.
                if (!adjustVisible) {
                    // Cmd_Click(3) is ADD and asks for the name while it runs, so the typed answer
                    // must be queued first.
                    messages.answerInput(listName);
                    dialog.Cmd_Click(3);
                    return;
                }
                const auto found = dialog.lstLists->findItems(listName, Qt::MatchExactly);
                if (!found.isEmpty()) dialog.lstLists->setCurrentItem(found.front());
                dialog.Cmd_Click(0);
            },
            [] {});
    }
    void TearDown() override
    {
        // Both hooks refer to this fixture and would outlive it, so they are emptied before the
        // base class cleans up.
        clsTrialBalance::setDialog({});
        JobList::setDialogs({}, {});
        Paths::setUserDataFolder(QString());
        Printer::instance().setPdfFolder(QString());
        gReportStop = false;
        LedgerTest::TearDown();
    }
    // The first column of the job list from top to bottom, which is enough to compare jobs and
    // their order.
    static QStringList texts(const frmBatch& w)
    {
        QStringList out;
        for (int i = 0; i < w.lstReports->topLevelItemCount(); ++i) out << w.lstReports->topLevelItem(i)->text(0);
        return out;
    }
    // The buttons are found by object name, "cmd" followed by the caption, as in cmdSAVE. An
    // unknown caption gives a null pointer.
    static QPushButton* command(frmBatch& w, const char* caption)
    {
        return w.findChild<QPushButton*>(QStringLiteral("cmd") + QString::fromLatin1(caption));
    }
    // Searched by caption among the report buttons; the result is null if no button has this text.
    static QPushButton* tbButton(frmBatch& w)
    {
        for (QPushButton* b : w.reportButtons)
            if (b->text() == QStringLiteral("Trial Balance (TB)")) return b;
        return nullptr;
    }
    QString listName = QStringLiteral("Month End");
    int month = 3;
};

TEST_F(BatchWindow, JobAddedByItsButtonIsSavedUnderANameAndRecalled)
{
    auto window = std::make_unique<frmBatch>();
    // The unique_ptr owns the window. If closing also deleted it, it would be freed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(tbButton(*window)->isEnabled());
    QTest::mouseClick(tbButton(*window), Qt::LeftButton);
    // Read by the replaced dialog at the next click, so the second job differs from the first and
    // the order of the list can be checked.
    month = 12;
    QTest::mouseClick(tbButton(*window), Qt::LeftButton);
    const QStringList made = texts(*window);
    ASSERT_EQ(made, (QStringList{QStringLiteral("TB: Alder Court/, March"), QStringLiteral("TB: Alder Court/, December")}));

    QTest::mouseClick(command(*window, "SAVE"), Qt::LeftButton);
    // The name typed in the list dialog becomes the file name, with the extension .brs.
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/Month End.brs")));
    // Saving must also clear the mark that the list has unsaved changes.
    EXPECT_FALSE(window->jobs.changed());

    // A second window recalls the list by its name as the user picked it.
    auto other = std::make_unique<frmBatch>();
    // The second window starts without jobs, so what it shows after RECALL has come from the saved
    // list.
    other->setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::mouseClick(command(*other, "RECALL"), Qt::LeftButton);
    EXPECT_EQ(texts(*other), made);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(BatchWindow, EscapeAsksToStopOnlyWhilePrintingAndYesKeepsTheList)
{
    auto window = std::make_unique<frmBatch>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // Three jobs, so that some remain to be skipped when the run is stopped after the first.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(tbButton(*window), Qt::LeftButton);
    // The PDF device writes into the folder set in SetUp, so the run needs no real printer.
    window->lstPrinters->setCurrentIndex(window->lstPrinters->findText(Printer::PdfDeviceName));

    // Outside a run Escape does nothing: no question, the window and its list stay.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Sent to the list as well, since the key goes first to the control that has the focus.
    QTest::keyClick(window->lstReports, Qt::Key_Escape);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(window->isVisible());

    // During the run: the first pause between jobs sees Escape; Yes prints no further job.
    messages.answer(Msg::Yes);
    bool controlsOff = false;
    // Queued before the click, because the click returns only when the run is over. The timer
    // fires when the run first handles events, between two jobs. The state of the buttons has to
    // be noted there too, as they are enabled again afterwards.
    QTimer::singleShot(0, window.get(), [&] {
        controlsOff = !command(*window, "PRINT")->isEnabled() && !tbButton(*window)->isEnabled();
        QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    QTest::mouseClick(command(*window, "PRINT"), Qt::LeftButton);
    EXPECT_TRUE(controlsOff);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Stop printing?")});
    const QColor grey = window->palette().color(QPalette::Disabled, QPalette::Text);
    // A printed job is shown in grey. The first one is grey and the second is not, which shows
    // that the run stopped between them.
    EXPECT_EQ(window->lstReports->topLevelItem(0)->background(0).color(), grey);
    EXPECT_NE(window->lstReports->topLevelItem(1)->background(0).color(), grey);
    // Stopping keeps all three jobs in the list, and the window is ready for another run.
    EXPECT_EQ(texts(*window).size(), 3);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(command(*window, "PRINT")->isEnabled());
    EXPECT_FALSE(window->printing());
}

TEST_F(BatchWindow, ExitAfterPrintOpensNoReportDialog)
{
    int dialogs = 0;
    // Replaces the dialog from SetUp with one that also counts its calls; that count is what the
    // test is about.
    clsTrialBalance::setDialog([&](clsTrialBalance& tb) {
        ++dialogs;
        tb.Company = 1;
        tb.CompanyName = QStringLiteral("Alder Court");
        tb.Department = -1;
        tb.rptMonth = 3;
        tb.rptYear = 2026;
        tb.Consolidated = true;
        tb.Cancel = false;
    });
    auto window = std::make_unique<frmBatch>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    for (int i = 0; i < 2; ++i) QTest::mouseClick(tbButton(*window), Qt::LeftButton);
    // One dialog for each added job. From here on the count must not rise, neither while printing
    // nor after EXIT.
    ASSERT_EQ(dialogs, 2);
    window->lstPrinters->setCurrentIndex(window->lstPrinters->findText(Printer::PdfDeviceName));
    QTest::mouseClick(command(*window, "PRINT"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // EXIT asks about the unsaved list, so the answer is queued before the click.
    messages.answer(Msg::No);   // the list is not saved
    QTest::mouseClick(command(*window, "EXIT"), Qt::LeftButton);
    // A dialog opened by a queued event would come up only after the click has returned, so
    // several rounds of events are handled before counting.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(dialogs, 2) << "a report dialog came back after EXIT";
    EXPECT_FALSE(window->isVisible());
}

// Supplies one company, one department and one journal, so that row 0 of each of these lists is
// known to the tests. The layouts are made by the tests themselves, through the designer or by
// JournalLayouts::save.
class JournalWindows : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        ledger().execute(QStringLiteral("INSERT INTO JournalNames (JournalName) VALUES ('Cash Receipts')"));
    }
    void TearDown() override
    {
        gReportStop = false;
        LedgerTest::TearDown();
    }
    // Builds a column in one call; without a type it takes amounts of any sign.
    static JournalLayouts::Column col(int field, int size, const char* heading, int type = JournalLayouts::AnySign)
    {
        JournalLayouts::Column c;
        c.field = field;
        c.size = size;
        c.heading = QString::fromLatin1(heading);
        c.type = type;
        return c;
    }
};

TEST_F(JournalWindows, DesignerKeepsALayoutWithGapsThroughSaveAndReload)
{
    JournalDesign designer;
    designer.Form_Load();
    // Queued before row 0 is chosen, since choosing it asks for the name at once. The blanks
    // around the name check that it is trimmed to "Cash".
    messages.answerInput(QStringLiteral("  Cash  "));
    designer.lstLayouts->setCurrentRow(0);   // the new-layout entry asks for the name
    ASSERT_EQ(designer.selectedLayout(), QStringLiteral("Cash"));

    // Columns at rows 1, 4 and 12: the grid grows past its ten rows for the last one, and
    // keeps one more to add.
    std::vector<JournalLayouts::Column> rows(12);
    rows[0] = col(JournalLayouts::Date, 8, "Date");
    rows[3] = col(JournalLayouts::Description, 16, "Description");
    rows[11] = col(JournalLayouts::Amount, 11, "Credits", JournalLayouts::Credit);
    designer.showRows(rows);
    designer.Cmd_Click(0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();

    // A new designer has to read the layout from the database, so nothing can be left over from
    // the first one's grid.
    JournalDesign again;
    again.Form_Load();
    const auto found = again.lstLayouts->findItems(QStringLiteral("Cash"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    again.lstLayouts->setCurrentItem(found.front());
    const std::vector<JournalLayouts::Column> shown = again.gridRows();
    // Twelve rows up to the last column plus the empty one for adding: 13, the last with field -1.
    ASSERT_EQ(shown.size(), 13u);
    EXPECT_EQ(shown[12].field, -1);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[size_t(i)].field, rows[size_t(i)].field);
        // In a gap the field alone counts; its size, heading and type are not compared.
        if (rows[size_t(i)].field < 0) continue;
        EXPECT_EQ(shown[size_t(i)].size, rows[size_t(i)].size);
        EXPECT_EQ(shown[size_t(i)].heading, rows[size_t(i)].heading);
        EXPECT_EQ(shown[size_t(i)].type, rows[size_t(i)].type);
    }
    // Saved again unchanged through the window, it still has all three columns.
    again.Cmd_Click(0);
    // The spare row must not add up: saving the 13 rows shown gives 13 again, not 14, and the last
    // column keeps index 11.
    EXPECT_EQ(JournalLayouts::load(ledger(), QStringLiteral("Cash")).size(), 13u);
    EXPECT_EQ(JournalLayouts::load(ledger(), QStringLiteral("Cash"))[11].heading, QStringLiteral("Credits"));
}

// Nothing stored yet: the start date is 1 January, not the store's today; later openings
// show what was stored.
TEST_F(JournalWindows, FirstOpeningStartsOnTheFirstOfJanuary)
{
    // Settings are kept in the fixture's folder, so the first dialog finds nothing stored there.
    Settings::setRoot(folder.path());
    JournalLayouts::ensureTable(ledger());
    {
        frmJournals dialog;
        ASSERT_TRUE(dialog.Form_Load());
        EXPECT_EQ(dialog.dtStart->date(), QDate(2026, 1, 1));
        // The end date is the fixture's today, 15 March 2026, and the start date falls in the same
        // year.
        EXPECT_EQ(dialog.dtEnd->date(), QDate(2026, 3, 15));
        dialog.dtStart->setDate(QDate(2026, 2, 1));
        TavrelGlobal::StoreForm(&dialog);
    }
    frmJournals again;
    ASSERT_TRUE(again.Form_Load());
    EXPECT_EQ(again.dtStart->date(), QDate(2026, 2, 1));
}

TEST_F(JournalWindows, DialogRefusesInItsOrderUntilEverythingIsChosen)
{
    JournalLayouts::ensureTable(ledger());
    std::vector<JournalLayouts::Column> rows = JournalLayouts::newRows();
    rows[0] = col(JournalLayouts::Date, 8, "Date");
    JournalLayouts::save(ledger(), QStringLiteral("Cash"), rows);

    auto jr = makeReportObject<clsJournals>();
    frmJournals dialog;
    dialog.clas = jr.get();
    ASSERT_TRUE(dialog.Form_Load());
    // Everything starts out wrong or unchosen: no company, a department asked for but not picked,
    // and a start date after the end date.
    dialog.lstCompanies->setCurrentRow(-1);
    dialog.chkDepartment->setChecked(true);
    dialog.dtStart->setDate(QDate(2026, 3, 1));
    dialog.dtEnd->setDate(QDate(2026, 2, 1));
    // Each step mends the last refusal; the next click gives the next one.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"You must select a Company to print.", [&] {
             dialog.lstCompanies->setCurrentRow(0);
             dialog.lstCompanies_Click();
             // The department is unset on purpose, so that the next click is refused for it.
             dialog.lstDepartments->setCurrentRow(-1);
         }},
        {"You must select a Department to print.", [&] { dialog.lstDepartments->setCurrentRow(0); }},
        {"You must select a Journal to print.", [&] { dialog.lstJournals->setCurrentIndex(0); }},
        {"You must select a Layout to print.", [&] { dialog.lstLayouts->setCurrentIndex(0); }},
        {"Start Date must be less than or equal to End Date.", [&] { dialog.dtEnd->setDate(QDate(2026, 3, 31)); }},
    };
    for (const auto& [refusal, mend] : steps) {
        // Cleared before each click, so the comparison sees this click's message alone and a
        // second message would fail it.
        messages.shown.clear();
        dialog.Cmd_Click(0);
        EXPECT_EQ(shownTexts().join(QLatin1Char('|')).toStdString(), refusal);
        // The layout is still empty, so no refused click has passed choices to the report.
        EXPECT_EQ(jr->layout, QString());
        mend();
    }
    messages.shown.clear();
    dialog.Cmd_Click(0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(jr->Cancel);
    EXPECT_EQ(jr->layout, QStringLiteral("Cash"));
    EXPECT_EQ(jr->JournalName, QStringLiteral("Cash Receipts"));
    // The department is kept as text here, so the key 101 arrives as "101".
    EXPECT_EQ(jr->Department, QStringLiteral("101"));
    EXPECT_EQ(jr->EndDate, QDate(2026, 3, 31));
}

}  // namespace
