/*
 * Checks how errors are traced, shown and logged. A Proc object names the running procedure and
 * gives the caller's name back when it is destroyed; the pending error holds number, description
 * and line; the message routine joins both into the box and, for flags that contain 16, into a row
 * of "Error Log". Other tests write rows directly or from a catch block. Name, stack and pending
 * error are global to the process, so tests must start from a known state and leave the stack
 * empty.
 */
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

using TavrelGlobal::gHestraDb;

namespace {

// rows() fills this by position, so the order of the fields must match the list there. Two swapped
// texts would still compile.
struct ErrorLogRow {
    QString app, proc, message, vbMessage, user;
    qint64 line = 0, number = 0, result = 0;
};

// Hestra's database made by the shipped SQL, a scripted message host, and a clean trace state.
class MessageRoutine : public ::testing::Test {
protected:
    void SetUp() override
    {
        gHestraDb = DataFolder::createHestraDb(hestraDb.target());
        TavrelGlobal::gUserID = QStringLiteral("jones");
        // An error left over from an earlier test would otherwise be added to the first message
        // shown here.
        LogError::clearPendingError();
        // The procedure name expected in messages and rows wherever a test gives no other.
        LogError::setCurrentProc(QStringLiteral("frmTest_cmdOK_Click"));
    }
    void TearDown() override
    {
        gHestraDb.reset();
        LogError::clearPendingError();
        LogError::setCurrentProc(QString());
    }

    std::vector<ErrorLogRow> rows() const
    {
        std::vector<ErrorLogRow> out;
        // Read in key order, which the tests take as the order of writing:
        // CaughtFailuresReachTheLog finds a round's two rows by position.
        db::Query q = gHestraDb->query(QStringLiteral("SELECT * FROM \"Error Log\" ORDER BY \"Key\""));
        while (q.next())
            out.push_back({q.text(QStringLiteral("Application Name")), q.text(QStringLiteral("Module/Procedure")),
                           q.text(QStringLiteral("Application Message")), q.text(QStringLiteral("VB Error Message")),
                           q.text(QStringLiteral("UserID")), q.integer(QStringLiteral("Line Number")),
                           q.integer(QStringLiteral("Error Number")), q.integer(QStringLiteral("Result"))});
        return out;
    }

    testsupport::TempFolder folder;
    testsupport::TestDatabase hestraDb{folder, DataFolder::HestraDbName};
    ScriptedMessageHost host;
    // Declared after host, so it is undone before the host it refers to is destroyed.
    ScopedMessageHost installed{host};
};

// Leaves by an early return or by running to the end. In both cases the destructor of proc has to
// restore the caller's name.
void leaveEarly(bool early, QStringList& seen)
{
    const Proc proc("Test_leaveEarly");
    seen << LogError::currentProc();
    if (early) return;
    seen << QStringLiteral("late");
}

// The third way out: the exception unwinds past proc, which must restore the name without any code
// in this function doing so.
void failInside()
{
    const Proc proc("Test_failInside");
    throw AppError(3021, QStringLiteral("No current record."));
}

}  // namespace

// Popping too often is harmless: it gives an empty name, and the count stays 0 and doesn't go
// below it.
TEST(TraceStack, PopOnEmptyStackGivesNoName)
{
    ASSERT_EQ(LogError::procStackCount(), 0);
    EXPECT_EQ(LogError::PopProc(), QString());
    EXPECT_EQ(LogError::procStackCount(), 0);
}

TEST(TraceStack, NamesComeBackNearestFirst)
{
    LogError::PushProc(QStringLiteral("A"));
    LogError::PushProc(QStringLiteral("B"));
    EXPECT_EQ(LogError::procStackCount(), 2);
    EXPECT_EQ(LogError::PopProc(), QStringLiteral("B"));
    EXPECT_EQ(LogError::PopProc(), QStringLiteral("A"));
    EXPECT_EQ(LogError::procStackCount(), 0);
}

TEST(TraceStack, EveryWayOutRestoresTheCaller)
{
    // Set directly and not pushed, so it plays the caller without adding to the stack count.
    LogError::setCurrentProc(QStringLiteral("frmMain_Caller"));
    QStringList seen;
    leaveEarly(true, seen);
    EXPECT_EQ(LogError::currentProc(), QStringLiteral("frmMain_Caller"));
    leaveEarly(false, seen);
    EXPECT_EQ(LogError::currentProc(), QStringLiteral("frmMain_Caller"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Test_leaveEarly"), QStringLiteral("Test_leaveEarly"), QStringLiteral("late")}));

    {
        const Proc outer("Test_outer");
        // By the time the exception is caught, failInside's entry is already gone. A handler
        // therefore sees its own procedure as the current one, and one entry, that of outer,
        // remains.
        EXPECT_THROW(failInside(), AppError);
        EXPECT_EQ(LogError::currentProc(), QStringLiteral("Test_outer"));   // the handler's procedure
        EXPECT_EQ(LogError::procStackCount(), 1);
    }
    EXPECT_EQ(LogError::currentProc(), QStringLiteral("frmMain_Caller"));
    EXPECT_EQ(LogError::procStackCount(), 0);
    LogError::setCurrentProc(QString());
}

// Number 0 means that no error is pending. A handler has to use the pending error before it calls
// anything that opens a Proc of its own, or the details are lost.
TEST(TraceStack, EnteringAProcedureClearsAPendingError)
{
    LogError::setPendingError(AppError(5, QStringLiteral("Invalid procedure call")));
    {
        const Proc proc("Test_next");
        EXPECT_EQ(LogError::pendingError().number, 0);
    }
}

TEST_F(MessageRoutine, TextCarriesThePendingError)
{
    const struct { int number; const char* description; int line; const char* text; const char* shown; } cases[] = {
        {0, "", 0, "Plain\tnotice\r\n", "Plainnotice"},
        {3021, "No current record.", 0, "Error while reading Companies table: ",
         "Error while reading Companies table: Error 3021 'No current record.' occurred in frmTest_cmdOK_Click."},
        {3022, "Duplicate key.", 120, "Save failed. ",
         "Save failed. Error 3022 'Duplicate key.' occurred in frmTest_cmdOK_Click at line 120."},
        {94, "Invalid use of Null", 0, "", "Error 94 'Invalid use of Null' occurred in frmTest_cmdOK_Click."},
    };
    for (const auto& c : cases) {
        if (c.number) LogError::setPendingError(AppError(c.number, QString::fromLatin1(c.description), c.line));
        LogError::ErrMsgBox(QString::fromLatin1(c.text), 0, QStringLiteral("Title"));
        // Flags 0 leave the error pending, so the loop clears it to keep it out of the next case.
        LogError::clearPendingError();
        ASSERT_FALSE(host.shown.empty());
        EXPECT_EQ(host.shown.back().text, QString::fromLatin1(c.shown));
        EXPECT_EQ(host.shown.back().title, QStringLiteral("Title"));
    }
}

TEST_F(MessageRoutine, FlagsWithSixteenWriteARow)
{
    // What counts is the bit, not the whole number: 17 is 16+1, 20 is 16+4 and 48 is 32+16, so all
    // three are logged, while 32 and 64 lack the bit.
    const struct { int flags; bool logged; } cases[] = {
        {0, false}, {4, false}, {32, false}, {64, false},
        {16, true}, {17, true}, {20, true}, {48, true},
    };
    for (const auto& c : cases) {
        const size_t before = rows().size();
        LogError::ErrMsgBox(QStringLiteral("Flags %1").arg(c.flags), c.flags, QString());
        EXPECT_EQ(rows().size(), before + (c.logged ? 1 : 0)) << c.flags;
    }
}

TEST_F(MessageRoutine, QuestionLogsTheAnswerWithoutAnError)
{
    host.answer(Msg::No);
    EXPECT_EQ(LogError::ErrMsgBox(QStringLiteral("Compact the database?\r\n"), 20, QStringLiteral("Compact")), Msg::No);
    const auto logged = rows();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].app, QStringLiteral("Tavrel"));
    EXPECT_EQ(logged[0].proc, QStringLiteral("frmTest_cmdOK_Click"));
    EXPECT_EQ(logged[0].message, QStringLiteral("Compact the database?"));
    EXPECT_EQ(logged[0].vbMessage, QString());
    EXPECT_EQ(logged[0].user, QStringLiteral("jones"));
    EXPECT_EQ(logged[0].number, 0);
    EXPECT_EQ(logged[0].line, 0);
    EXPECT_EQ(logged[0].result, Msg::No);
}

TEST_F(MessageRoutine, LoggedErrorCarriesItsDetailsAndIsCleared)
{
    LogError::setPendingError(AppError(3022, QStringLiteral("Duplicate key."), 40));
    // With 16 the error is written and then cleared. Its parts get columns of their own, and the
    // message column also holds the whole sentence as shown.
    LogError::ErrMsgBox(QStringLiteral("Save failed: "), 16, QStringLiteral("Invoices"));
    EXPECT_EQ(LogError::pendingError().number, 0);
    const auto logged = rows();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].number, 3022);
    EXPECT_EQ(logged[0].line, 40);
    EXPECT_EQ(logged[0].vbMessage, QStringLiteral("Duplicate key."));
    EXPECT_EQ(logged[0].message,
              QStringLiteral("Save failed: Error 3022 'Duplicate key.' occurred in frmTest_cmdOK_Click at line 40."));
    // No answer was scripted, and the host then replies OK.
    EXPECT_EQ(logged[0].result, Msg::OK);
}

TEST_F(MessageRoutine, NoticeLeavesTheErrorPendingUntilTheHandlerResumes)
{
    LogError::setPendingError(AppError(13, QStringLiteral("Type mismatch")));
    // A box without the critical bit leaves the error standing, so the handler can still use it
    // afterwards.
    LogError::ErrMsgBox(QStringLiteral("Bad value"), 0, QString());
    EXPECT_EQ(LogError::pendingError().number, 13);

    // Puts its own error in place of the pending 13 and clears it when done, even with flags 0.
    // Those flags also mean that no row is written.
    const int answer = LogError::ReportError(AppError(3021, QStringLiteral("No current record.")),
                                             QStringLiteral("Read failed: "), 0, QStringLiteral("Vendors"));
    EXPECT_EQ(answer, Msg::OK);
    EXPECT_EQ(host.shown.back().text,
              QStringLiteral("Read failed: Error 3021 'No current record.' occurred in frmTest_cmdOK_Click."));
    EXPECT_EQ(LogError::pendingError().number, 0);
    EXPECT_TRUE(rows().empty());
}

TEST_F(MessageRoutine, DirectRowsCarryTheCallersResult)
{
    // The procedure passed in goes into the row in place of the current one, and so does the
    // result, as there is no button to record. No box appears.
    LogError::WriteErrorLog(QStringLiteral("Invoice 12 NOT POSTED (no distribution records)"), -1,
                            QStringLiteral("TavrelGlobal_Post_Invoices"));
    const auto logged = rows();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].result, -1);
    EXPECT_EQ(logged[0].proc, QStringLiteral("TavrelGlobal_Post_Invoices"));
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(MessageRoutine, OverlongTextsAreCutToTheirColumns)
{
    // Takes a column's size from the table itself. A type other than Text gives 100000, more than
    // the 5000 written, so qMin expects the text whole; an unknown column gives 0 and makes the
    // comparison fail.
    auto width = [](const QString& column) {
        for (const db::FieldDef& f : gHestraDb->fields(QStringLiteral("Error Log")))
            if (f.name == column) return f.type == db::FieldType::Text ? f.size : 100000;
        return 0;
    };
    const QString longText(5000, QLatin1Char('x'));
    TavrelGlobal::gUserID = longText;
    LogError::setPendingError(AppError(3000, longText));
    LogError::WriteErrorLog(longText, 1, longText);

    const auto logged = rows();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].proc.size(), qMin(5000, width(QStringLiteral("Module/Procedure"))));
    EXPECT_EQ(logged[0].user.size(), qMin(5000, width(QStringLiteral("UserID"))));
    EXPECT_EQ(logged[0].message.size(), qMin(5000, width(QStringLiteral("Application Message"))));
    EXPECT_EQ(logged[0].vbMessage.size(), qMin(5000, width(QStringLiteral("VB Error Message"))));
    // The overlong texts are cut and the row is still written, with its number intact.
    EXPECT_EQ(logged[0].number, 3000);
}

// Every text of the row is cleaned of control characters, the user id as much as the message.
TEST_F(MessageRoutine, EveryLoggedTextIsCleanedOfControlCharacters)
{
    TavrelGlobal::gUserID = QStringLiteral("jo\tnes\r\n");
    LogError::setPendingError(AppError(3021, QStringLiteral("No current\nrecord.")));
    // The hex escape ends at the underscore, which is no hex digit. A letter from a to f in that
    // place would be read as part of the escape.
    LogError::WriteErrorLog(QStringLiteral("Line one\r\nline two"), 1, QStringLiteral("frmTest\x01_Load"));
    const auto logged = rows();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].user, QStringLiteral("jones"));
    EXPECT_EQ(logged[0].message, QStringLiteral("Line oneline two"));
    EXPECT_EQ(logged[0].vbMessage, QStringLiteral("No currentrecord."));
    EXPECT_EQ(logged[0].proc, QStringLiteral("frmTest_Load"));
}

TEST_F(MessageRoutine, FailedLogWriteIsSwallowed)
{
    // Without the table the insert fails. The user's answer must come back all the same, and the
    // error must be cleared as after a successful write.
    gHestraDb->execute(QStringLiteral("DROP TABLE \"Error Log\""));
    LogError::setPendingError(AppError(3021, QStringLiteral("No current record.")));
    host.answer(Msg::Cancel);
    EXPECT_EQ(LogError::ErrMsgBox(QStringLiteral("No table"), 17, QString()), Msg::Cancel);
    EXPECT_EQ(LogError::pendingError().number, 0);

    // Now there is no database at all. Logging must neither throw nor open a box of its own: the
    // two boxes counted at the end are those of the two ErrMsgBox calls.
    gHestraDb.reset();
    EXPECT_EQ(LogError::ErrMsgBox(QStringLiteral("No database"), 16, QString()), Msg::OK);
    EXPECT_NO_THROW(LogError::WriteErrorLog(QStringLiteral("x"), 0, QStringLiteral("p")));
    EXPECT_EQ(host.shown.size(), 2u);
}

// A plain box shows the text as written, line breaks included, and logs nothing whatever its
// icon; the message routine drops the breaks and logs what carries the critical bit.
TEST_F(MessageRoutine, PlainBoxKeepsLineBreaksAndWritesNoRow)
{
    const QString text = QStringLiteral("Alder Court has already had it's year closed.\r\nCannot close year again.");
    for (const int flags : {int(Msg::OKOnly), int(Msg::Critical), int(Msg::Exclamation), int(Msg::YesNo | Msg::Critical)})
        MsgBox(text, flags, QStringLiteral("Tavrel"));
    ASSERT_EQ(host.shown.size(), 4u);
    for (const auto& shown : host.shown) EXPECT_EQ(shown.text, text);
    EXPECT_TRUE(rows().empty());
    // Exclamation is 48 and so contains 16: the same text with the same icon that MsgBox left
    // unlogged gets a row here, and loses its line break.
    LogError::ErrMsgBox(text, Msg::Exclamation, QStringLiteral("Tavrel"));
    EXPECT_EQ(host.shown.back().text, QStringLiteral("Alder Court has already had it's year closed.Cannot close year again."));
    EXPECT_EQ(rows().size(), 1u);
}

// What a catch block hands on: its number and description reach the log, with or without a box.
TEST_F(MessageRoutine, CaughtFailuresReachTheLog)
{
    // The three kinds of exception a catch-all can meet. An AppError keeps its own number, a
    // standard exception is logged as 51 with its what() text, and anything else, like the int, as
    // 51 with "Internal error".
    const std::function<void()> throwers[] = {
        [] { throw AppError(3022, QStringLiteral("Duplicate key.")); },
        [] { throw std::runtime_error("disk full"); },
        [] { throw 7; },
    };
    const struct { qint64 number; const char* description; } expected[] = {
        {3022, "Duplicate key."}, {51, "disk full"}, {51, "Internal error"}};
    for (size_t i = 0; i < std::size(throwers); ++i) {
        try {
            throwers[i]();
        } catch (...) {
            // Takes no exception as argument, so it has to be called inside the catch block, while
            // the exception is still being handled.
            LogError::LogCaught(QStringLiteral("Kept nothing."));
        }
        try {
            throwers[i]();
        } catch (...) {
            LogError::ReportCaught(QStringLiteral("Loaded nothing. "), QStringLiteral("Ledger"));
        }
        const auto logged = rows();
        // Each round adds two rows, first the one from LogCaught, then the one from ReportCaught.
        // In round 1 there are four, and rows 2 and 3 are the new ones.
        ASSERT_EQ(logged.size(), 2 * (i + 1)) << i;
        const ErrorLogRow& kept = logged[2 * i];
        EXPECT_EQ(kept.number, expected[i].number);
        EXPECT_EQ(kept.vbMessage, QString::fromLatin1(expected[i].description));
        // The logged-only row keeps the caller's text as it is; the error's number and description
        // stand in their own columns.
        EXPECT_EQ(kept.message, QStringLiteral("Kept nothing."));
        EXPECT_EQ(kept.proc, QStringLiteral("frmTest_cmdOK_Click"));
        EXPECT_EQ(logged[2 * i + 1].number, expected[i].number);
        ASSERT_EQ(host.shown.size(), i + 1);      // only the report shows a box
        // The blank after the number keeps 51 from also matching a longer number such as 510.
        EXPECT_TRUE(host.shown[i].text.startsWith(QStringLiteral("Loaded nothing. Error %1 ").arg(expected[i].number))) << qPrintable(host.shown[i].text);
        EXPECT_EQ(host.shown[i].title, QStringLiteral("Ledger"));
        EXPECT_EQ(LogError::pendingError().number, 0);
    }
}
