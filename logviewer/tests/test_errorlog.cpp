/*
 * Tests the error-log viewer against a real data folder in a temporary directory, first through
 * ErrorLogView alone and then through the window. The fixture writes log rows over a connection of
 * its own, which plays the part of other programs, while the view under test signs in and reads
 * over its own connection. A scripted message host supplies the answers to questions and records
 * the boxes and beeps. The tests at the end of the sequence cover the grid's reading on demand,
 * the buttons' rights and the printed pages.
 */
#include "data/Schema.h"
#include "logviewer/ErrorLogView.h"
#include "logviewer/forms/frmError.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/BoundGrid.h"
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using Faultlens::ErrorLogView;

namespace {

// A data folder as setup makes it, with a clerk outside "Admins" who has a password.
class ErrorLogTest : public ::testing::Test {
protected:
    // The settings root is redirected before the data folder is set up, so the test leaves the
    // user's own settings alone; TearDown puts the old root back.
    void SetUp() override
    {
        m_previousRoot = Settings::root();
        Settings::setRoot(tmp.file(QStringLiteral("settings")));
        ASSERT_TRUE(DataFolder::setupDataFolder(folder()).ok);
        Workgroup wg = Workgroup::open(folder() + QStringLiteral("/hestrasys.mdw"));
        // Signs in with the empty password that the administrator of a new folder has, adds the
        // clerk, and sets the administrator's password last. From then on both accounts need one.
        wg.signIn(Workgroup::AdminUser, QString());
        wg.addUser(QStringLiteral("clerk"), QStringLiteral("s3cret"));
        wg.setPassword(Workgroup::AdminUser, QString(), AdminPassword);
        // Opened without an account's rights being enforced on it, so the tests can add and count
        // rows whatever the view's user may do.
        log = db::Database::open(folder() + QStringLiteral("/hestra.mdb"));
    }
    void TearDown() override { Settings::setRoot(m_previousRoot); }

    QString folder() const { return tmp.file(QStringLiteral("hestrasys")); }
    // No key is given, so the database numbers the rows in the order they are inserted. That order
    // decides between rows with equal time stamps.
    void addRow(const QString& stamp, const QString& message)
    {
        log->execute(QStringLiteral("INSERT INTO \"Error Log\" (\"TimeStamp\", \"Application Name\", "
                                    "\"Application Message\", \"Result\") VALUES (?, 'Tavrel', ?, 1)"),
                     {stamp, message});
    }
    int rowsInLog() { return log->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Error Log\"")).toInt(); }
    // Runs the view's own SQL with its own parameters, the same pair that the grid binds, so it
    // sees the rows the user would see.
    QStringList listedMessages(const ErrorLogView& view)
    {
        QStringList messages;
        db::Query q = view.database().query(view.rowsSql(), view.rowsParams());
        while (q.next()) messages << q.text(QStringLiteral("Application Message"));
        return messages;
    }
    // Stands in for the password dialog. An empty optional means that the user cancelled, which
    // differs from an empty password.
    static Startup::PasswordPrompt answer(std::optional<QString> password)
    {
        return [password](const QString&) { return password; };
    }
    // "Set Password" must not be needed: every administrator here has a password.
    static Startup::NewPasswordPrompt noNewPassword()
    {
        return [](const QString&) {
            // Makes the test fail if the dialog is asked for at all, but still returns a cancel,
            // so the code under test can go on.
            ADD_FAILURE() << "Set Password shown";
            return std::optional<QString>();
        };
    }
    static inline const QString AdminPassword = QStringLiteral("admin-pw1");

    testsupport::TempFolder tmp;
    ScriptedMessageHost host;
    // Must follow host, which it refers to: members are built in this order and destroyed in
    // reverse.
    ScopedMessageHost scoped{host};
    std::shared_ptr<db::Database> log;

private:
    QString m_previousRoot;
};

// The first and third rows share a time stamp, so only the key can order them: the third was
// written later and has to be listed before the first.
TEST_F(ErrorLogTest, ListsRowsNewestFirstAndBeepsWhenTheirNumberChanges)
{
    addRow(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("old"));
    addRow(QStringLiteral("2026-03-02 09:00:00"), QStringLiteral("newest"));
    addRow(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("same second, written later"));
    ErrorLogView view;
    ASSERT_EQ(view.load(QStringLiteral("admin"), answer(AdminPassword), noNewPassword()), ErrorLogView::Opened::Loaded);
    EXPECT_TRUE(view.isAdmin());
    EXPECT_EQ(listedMessages(view), (QStringList{QStringLiteral("newest"), QStringLiteral("same second, written later"),
                                                 QStringLiteral("old")}));
    EXPECT_EQ(view.rememberedCount(), 3);

    addRow(QStringLiteral("2026-03-03 09:00:00"), QStringLiteral("arrived"));
    EXPECT_FALSE(view.refresh(false));          // unticked: nothing compared or remembered
    EXPECT_EQ(view.rememberedCount(), 3);
    // The count shown moves to 4 while the remembered one stays at 3; that difference is what sets
    // off the next refresh with the alert on.
    EXPECT_EQ(view.shownCount(), 4);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_TRUE(view.refresh(true));
    EXPECT_EQ(host.beeps, 3);
    EXPECT_EQ(view.rememberedCount(), 4);
    EXPECT_FALSE(view.refresh(true));           // unchanged: no beep
    EXPECT_EQ(host.beeps, 3);
}

// Covers both answers to the question: No must leave the log as it is, and Yes must delete only up
// to the key read by load().
TEST_F(ErrorLogTest, ClearingRemovesExactlyTheListedRowsAfterAsking)
{
    addRow(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("a"));
    addRow(QStringLiteral("2026-03-02 09:00:00"), QStringLiteral("b"));
    ErrorLogView view;
    ASSERT_EQ(view.load(QStringLiteral("Admin"), answer(AdminPassword), noNewPassword()), ErrorLogView::Opened::Loaded);

    host.answer(Msg::No);
    EXPECT_EQ(view.clear(), 0);
    EXPECT_EQ(rowsInLog(), 2);

    // A row written after the list was read is not among the rows the user chose to clear.
    addRow(QStringLiteral("2026-03-01 08:00:00"), QStringLiteral("arrived meanwhile"));
    host.answer(Msg::Yes);
    // The late row has the oldest time stamp of the three, so a limit by date would have deleted
    // it. Only the limit by key spares it.
    EXPECT_EQ(view.clear(), 2);
    ASSERT_EQ(rowsInLog(), 1);
    EXPECT_EQ(log->scalar(QStringLiteral("SELECT \"Application Message\" FROM \"Error Log\"")).toString(),
              QStringLiteral("arrived meanwhile"));
    // Exactly two boxes, both the question: neither the refusal nor the deletion showed an error.
    EXPECT_EQ(testsupport::shownTexts(host), (QStringList{QStringLiteral("Clear Error Log?"), QStringLiteral("Clear Error Log?")}));
}

// Calls clear() directly, which a clerk's window does not offer, to show that the refusal comes
// from the database and not from a disabled button.
TEST_F(ErrorLogTest, OnlyAdminsMayClearAndTheDatabaseRefusesOthers)
{
    addRow(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("a"));
    ErrorLogView view;
    ASSERT_EQ(view.load(QStringLiteral("clerk"), answer(QStringLiteral("s3cret")), noNewPassword()), ErrorLogView::Opened::Loaded);
    EXPECT_FALSE(view.isAdmin());
    EXPECT_EQ(listedMessages(view), QStringList{QStringLiteral("a")});   // reading is allowed

    host.answer(Msg::Yes);
    EXPECT_EQ(view.clear(), 0);
    EXPECT_EQ(rowsInLog(), 1);
    // The first box is the question, answered Yes, and the second is the refusal that clear()
    // reported.
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[1].title, QStringLiteral("FAULTLENS"));
    // A DELETE sent straight over the view's connection, past clear(), meets the same refusal, so
    // the rights belong to the connection.
    EXPECT_EQ(testsupport::errorNumber([&] { view.database().execute(QStringLiteral("DELETE FROM \"Error Log\"")); }),
              JetError::NoPermission);
}

// Four views go through the ways a sign-in can end early. They share one message host, so the
// number of boxes adds up from step to step.
TEST_F(ErrorLogTest, SignInAsksThePasswordAndClosesForUnknownUsers)
{
    ErrorLogView blank, unknown, cancelled, wrong;
    EXPECT_EQ(blank.load(QStringLiteral("  "), answer(std::nullopt), noNewPassword()), ErrorLogView::Opened::Closed);
    // A blank name ends without a word, since there is no account to name in a message.
    EXPECT_TRUE(host.shown.empty());
    // An account the workgroup does not know is told before the program closes.
    EXPECT_EQ(unknown.load(QStringLiteral("stranger"), answer(std::nullopt), noNewPassword()), ErrorLogView::Opened::Closed);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text,
              QStringLiteral("The account 'stranger' is not in the workgroup, so the error log cannot be shown."));
    EXPECT_EQ(host.shown[0].title, QStringLiteral("FAULTLENS"));

    // The account exists here, so a cancelled or wrong password is Failed and not Closed, and each
    // of the two adds one box.
    EXPECT_EQ(cancelled.load(QStringLiteral("clerk"), answer(std::nullopt), noNewPassword()), ErrorLogView::Opened::Failed);
    EXPECT_EQ(wrong.load(QStringLiteral("clerk"), answer(QStringLiteral("guess")), noNewPassword()), ErrorLogView::Opened::Failed);
    EXPECT_FALSE(wrong.isOpen());
    ASSERT_EQ(host.shown.size(), 3u);
    // Index 2 is the box of the wrong password; index 0 belongs to the unknown account and index 1
    // to the cancelled prompt.
    EXPECT_EQ(host.shown[2].text, QStringLiteral("Not a valid account name or password."));
    EXPECT_EQ(host.shown[2].title, QStringLiteral("FAULTLENS"));
}

// Named on the command line, an administrator without a password gets no further than
// "Set Password": cancelled, the program ends with nothing opened.
TEST_F(ErrorLogTest, AnAdministratorWithoutAPasswordSetsOneFirst)
{
    {
        // The block ends this administrator session before the views sign in as the new account.
        Workgroup wg = Workgroup::open(folder() + QStringLiteral("/hestrasys.mdw"));
        wg.signIn(Workgroup::AdminUser, AdminPassword);
        wg.addUser(QStringLiteral("deputy"));
        wg.addMember(QStringLiteral("deputy"), Workgroup::AdminsGroup);
    }
    // Supplies the answer to "Set Password" in the way answer() does for the password prompt.
    const auto choose = [](std::optional<QString> password) {
        return [password](const QString&) { return password; };
    };
    ErrorLogView cancelled, set;
    EXPECT_EQ(cancelled.load(QStringLiteral("deputy"), answer(std::nullopt), choose(std::nullopt)), ErrorLogView::Opened::Closed);
    EXPECT_FALSE(cancelled.isOpen());
    // Cancelling is the user's own choice, so it closes without a message.
    EXPECT_TRUE(host.shown.empty());
    // The password prompt would answer with a cancel, yet the load succeeds: an account without a
    // password is not held up by it, only by "Set Password".
    EXPECT_EQ(set.load(QStringLiteral("deputy"), answer(std::nullopt), choose(QStringLiteral("deputy-pw1"))),
              ErrorLogView::Opened::Loaded);
    EXPECT_TRUE(set.isAdmin());
    // Signing in afresh proves that the chosen password was stored in the workgroup file and did
    // not just serve this one session.
    EXPECT_NO_THROW(Workgroup::signIn(folder() + QStringLiteral("/hestrasys.mdw"), QStringLiteral("deputy"), QStringLiteral("deputy-pw1")));
}

// Started from Tavrel it signs in as Tavrel's account; started alone, as the login name.
TEST(ErrorLogAccount, TavrelsAccountOrTheLoginName)
{
    EXPECT_EQ(Faultlens::accountFrom({QStringLiteral("--account=clerk")}), QStringLiteral("clerk"));
    EXPECT_EQ(Faultlens::accountFrom({QStringLiteral("--account=mary ann")}), QStringLiteral("mary ann"));
    EXPECT_EQ(Faultlens::accountFrom({}), Startup::systemUserName());
    EXPECT_EQ(Faultlens::accountFrom({QStringLiteral("clerk")}), Startup::systemUserName());
}

// Checks the fixed columns of the printed entry with values that fit, values that are too wide and
// values that are missing.
TEST(ErrorLogPrint, EntryLinesFillTheirColumnsOrLeaveThemEmpty)
{
    Faultlens::LogRow row;
    row.application = QStringLiteral("Tavrel");
    row.timeStamp = QStringLiteral("3/1/2026 9:00:00 AM");
    row.message = QStringLiteral("Posting\tfailed ");
    row.engineMessage = QStringLiteral("Error 3022");
    row.procedure = QStringLiteral("GLentry_Save");
    // In the first case "12" is padded to 4 places. In the second "12345" exceeds 4 and
    // "longername" exceeds 8, so those columns come out empty, not cut. In the third, missing
    // values leave blanks of the full width. Results 0 and -1 have no name and give 6 blanks.
    struct Case { QString line, error, user; qint64 result; QString expected; };
    const Case cases[] = {
        {QStringLiteral("12"), QStringLiteral("3022"), QStringLiteral("jones"), 6,
         QStringLiteral("Line:   12 / Error: 3022 / User:    jones / Response:    YES / Location: GLentry_Save")},
        {QStringLiteral("12345"), QStringLiteral("30220"), QStringLiteral("longername"), 0,
         QStringLiteral("Line:  / Error:  / User:  / Response:        / Location: GLentry_Save")},
        {QString(), QString(), QString(), -1,
         QStringLiteral("Line:      / Error:      / User:          / Response:        / Location: GLentry_Save")},
    };
    for (const Case& c : cases) {
        row.lineNumber = c.line;
        row.errorNumber = c.error;
        row.userId = c.user;
        row.result = c.result;
        const QStringList lines = Faultlens::entryLines(row, 10);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], QStringLiteral("Tavrel  3/1/2026 9:00:00 AM"));
        // The tab and the trailing blank of the message are gone, which keeps the entry on its
        // line.
        EXPECT_EQ(lines[1], QStringLiteral("APP MSG: Postingfailed"));
        EXPECT_EQ(lines[2], QStringLiteral("VB MSG:  Error 3022"));
        EXPECT_EQ(lines[3], c.expected);
        EXPECT_EQ(lines[4], QStringLiteral("=========="));
    }
}

// Uses 100000 rows to show that opening the window does not read them all, though the count is
// complete from the start.
TEST_F(ErrorLogTest, WindowShowsALongLogAtOnceAndReadsTheRestOnDemand)
{
    // One recursive statement makes the rows. Row i is stamped i minutes after the start of 2026,
    // so the highest number is the newest and must be listed first.
    log->executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO \"Error Log\" (\"TimeStamp\", \"Application Message\", \"Result\") "
        "SELECT datetime('2026-01-01', '+' || i || ' minutes'), 'row ' || i, 1 FROM n"));
    frmError window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("Admin"), answer(AdminPassword), noNewPassword()));
    BoundGrid* grid = window.grid();
    EXPECT_EQ(window.view().shownCount(), 100000);
    EXPECT_GT(grid->rowCount(), 0);
    EXPECT_LT(grid->rowCount(), 100000);        // only the first rows are read
    // Column 5 is the application message and column 8 the result, whose stored code 1 appears as
    // "OK".
    EXPECT_EQ(grid->text(0, 5), QStringLiteral("row 100000"));
    EXPECT_EQ(grid->text(0, 8), QStringLiteral("OK"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Line#"));
    while (grid->model()->canFetchMore(QModelIndex())) grid->model()->fetchMore(QModelIndex());
    // Once the model has nothing more to fetch, all rows are there, and the oldest is the last.
    EXPECT_EQ(grid->rowCount(), 100000);
    EXPECT_EQ(grid->text(99999, 5), QStringLiteral("row 1"));
}

// Opens two windows on the same log, one for each kind of account, and compares the same two
// buttons in both.
TEST_F(ErrorLogTest, WindowOffersRefreshAndClearToAdminsOnly)
{
    frmError admin, clerk;
    ASSERT_TRUE(admin.Form_Load(QStringLiteral("Admin"), answer(AdminPassword), noNewPassword()));
    ASSERT_TRUE(clerk.Form_Load(QStringLiteral("clerk"), answer(QStringLiteral("s3cret")), noNewPassword()));
    EXPECT_TRUE(admin.button(2)->isEnabled());
    EXPECT_TRUE(admin.button(3)->isEnabled());
    EXPECT_FALSE(clerk.button(2)->isEnabled());
    EXPECT_FALSE(clerk.button(3)->isEnabled());
    EXPECT_EQ(clerk.timer()->interval(), 5000);

    // The alert works for everyone: a new row beeps at the next tick while the box is ticked.
    addRow(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("new"));
    // The tick is called directly, so the test does not wait five seconds. With the box unticked
    // it returns before any refresh and the new row stays unnoticed.
    clerk.Timer1_Timer();
    EXPECT_EQ(host.beeps, 0);
    clerk.alert()->setChecked(true);
    clerk.Timer1_Timer();
    // The clerk's window remembered 0 rows from its start and now counts 1, which sets off the
    // three beeps.
    EXPECT_EQ(host.beeps, 3);
    // The tick binds the grid again too, so the row is listed although REFRESH is disabled for the
    // clerk.
    EXPECT_EQ(clerk.grid()->rowCount(), 1);
}

}  // namespace

namespace {

// Prints to PDF and checks the result twice: the text through the transcript and the paper size
// through the file itself.
TEST_F(ErrorLogTest, PrintsTheListedRowsWithAPageFooter)
{
    Printer& printer = Printer::instance();
    printer.setPdfFolder(tmp.file(QStringLiteral("pdf")));
    ASSERT_TRUE(printer.setDevice(Printer::PdfDeviceName));
    QStringList transcript;
    printer.setTranscript(&transcript);

    ErrorLogView view;
    ASSERT_EQ(view.load(QStringLiteral("Admin"), answer(AdminPassword), noNewPassword()), ErrorLogView::Opened::Loaded);
    view.print(printer);                         // an empty log: nothing printed, the document ended
    EXPECT_TRUE(transcript.isEmpty());
    EXPECT_FALSE(printer.documentOpen());

    addRow(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("first"));
    addRow(QStringLiteral("2026-03-02 09:00:00"), QStringLiteral("second"));
    // Without this the view would still hold the key limit of the empty log and print nothing.
    view.refresh(false);
    view.print(printer);
    // The printer is a shared instance and holds a pointer to the local list, so it is detached
    // before the list goes out of scope.
    printer.setTranscript(nullptr);
    // Two entries of 5 lines make 10, and the footer adds a blank line and the page number. The
    // second entry therefore starts at index 5 and its message is at index 6.
    ASSERT_EQ(transcript.size(), 12);
    EXPECT_EQ(transcript[1], QStringLiteral("APP MSG: second"));
    EXPECT_EQ(transcript[6], QStringLiteral("APP MSG: first"));
    EXPECT_TRUE(transcript[4].startsWith(QStringLiteral("=====")));
    EXPECT_EQ(transcript[10], QString());
    EXPECT_EQ(transcript[11].trimmed(), QStringLiteral("Page 1"));
    EXPECT_FALSE(printer.documentOpen());
    // On letter paper (8 1/2 by 11 inches), not the PDF device's fanfold; the device keeps its own.
    QFile pdf(printer.lastPdfFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    const qsizetype at = bytes.indexOf("/MediaBox");
    // PDF sizes are in points of 1/72 inch: 8.5 * 72 = 612 and 11 * 72 = 792.
    EXPECT_TRUE(bytes.mid(at).startsWith("/MediaBox [0 0 612.000000 792.000000]")) << bytes.mid(at, 40).toStdString();
    // print() has put back the paper size that the device had before.
    EXPECT_EQ(printer.PaperSize(), 0);
}

}  // namespace
