// The staging-row edit window: the row shown, a stored 60-character description kept whole, a
// justified description stored without its blanks, an empty or impossible date refused, the
// account kept when none is chosen, and DELETE's question.
#include "test_posting_fixture.h"
#include "ledger/forms/edtTransEditList.h"
#include "platform/ui/MultiColumnCombo.h"
#include "textentry/Tessary.h"
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>

using namespace TavrelGlobal;

namespace {

// Starts each test with one staged row loaded into the window. The window is a member, so it is
// built before SetUp has run and destroyed after TearDown; loading the row has to wait for
// Form_Activate().
class EditWindow : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addAccount(1, QStringLiteral("Cash in Bank"));
        addAccount(2, QStringLiteral("Repairs"));
        // The returned key is the row's IndexNumber, used both to open the window and to read the
        // row back.
        row = stage({.department = 101, .account = 2, .date = QDate(2026, 3, 2), .amount = "-45.5",
                     .description = "Boiler", .journal = QStringLiteral("General"), .source = "J-000007", .check = 12});
        // The Tag names the row to edit and has to be set before Form_Activate() loads it.
        window.setProperty("Tag", QString::number(row));
        ASSERT_TRUE(window.Form_Activate());
    }
    void TearDown() override
    {
        // A global outlives the test, so it is put back here and can't carry over into the next
        // one.
        gReportStop = false;
        PostingTest::TearDown();
    }
    // Reads the table rather than the window, so it shows what was really saved. The column name
    // is put into the text because a placeholder can stand only for a value; the row key is bound.
    QVariant stored(const char* name)
    {
        return ledger().scalar(QStringLiteral("SELECT \"%1\" FROM TransactionTemp WHERE IndexNumber = ?").arg(QLatin1String(name)),
                               {row});
    }
    Tessary* f(const char* tag) { return window.field(QString::fromLatin1(tag)); }

    qint64 row = 0;
    edtTransEditList window;
};

TEST_F(EditWindow, ShowsTheRowAndSavesTheFieldsWhole)
{
    EXPECT_EQ(window.lblIndex->text(), QString::number(row));
    EXPECT_EQ(f("Description")->Text(), QStringLiteral("Boiler"));
    EXPECT_EQ(f("Date")->Text(), QStringLiteral("03/02/2026"));
    EXPECT_EQ(window.lstAccounts->currentKey().toLongLong(), 2);
    EXPECT_EQ(f("Description")->MaxLength(), 50);   // what a clerk may type

    f("Description")->letText(QStringLiteral("Pump"));
    f("Date")->letText(QStringLiteral("04/30/2026"));
    window.lstAccounts->selectKey(1);
    window.Cmd_Click(0);
    // No message means the save went through without an objection.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(stored("Description").toString().trimmed(), QStringLiteral("Pump"));
    EXPECT_EQ(stored("Date").toDate(), QDate(2026, 4, 30));
    EXPECT_EQ(stored("AccountNumber").toLongLong(), 1);
    // The journal was not edited; saving must leave such columns as they were.
    EXPECT_EQ(stored("Journal").toString().trimmed(), QStringLiteral("General"));
}

TEST_F(EditWindow, AStoredSixtyCharacterDescriptionIsKeptWhole)
{
    const QString sixty = QStringLiteral("Replacement of the circulating pump of the boiler, north win");
    ASSERT_EQ(sixty.size(), 60);
    // Written by SQL because the field takes 50 typed characters at most, ten fewer than this
    // text.
    ledger().execute(QStringLiteral("UPDATE TransactionTemp SET Description = ? WHERE IndexNumber = ?"), {sixty, row});
    // A second window is used, since the fixture's own one loaded the row while it still said
    // Boiler.
    edtTransEditList again;
    again.setProperty("Tag", QString::number(row));
    ASSERT_TRUE(again.Form_Activate());
    EXPECT_EQ(again.field(QStringLiteral("Description"))->Text(), sixty);
    again.Cmd_Click(0);
    EXPECT_TRUE(messages.shown.empty());
    // Compared without trimming: a save that cut the text at the typing limit would lose its last
    // ten characters and fail here.
    EXPECT_EQ(stored("Description").toString(), sixty);
}

TEST_F(EditWindow, AJustifiedDescriptionIsStoredFromItsFirstCharacter)
{
    // Leaving the right-justified field puts blanks in front of its text; they are only how it shows.
    Tessary* description = f("Description");
    description->letText(QStringLiteral("Boiler repair"));
    // The event is sent directly, so the justification runs without a real change of focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(description, &out);
    // Makes sure the blanks are really there; otherwise the check of the stored text would prove
    // nothing.
    ASSERT_TRUE(description->Text().startsWith(QLatin1Char(' ')));
    window.Cmd_Click(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(stored("Description").toString().startsWith(QStringLiteral("Boiler repair")))
        << stored("Description").toString().toStdString();
}

TEST_F(EditWindow, RefusesAnEmptyOrImpossibleDate)
{
    // Nothing typed, a day February doesn't have, and a month 13.
    for (const char* text : {"", "02/30/2026", "13/01/2026"}) {
        // Cleared in each round, so the count of one belongs to this text alone.
        messages.shown.clear();
        f("Date")->letText(QString::fromLatin1(text));
        // A valid change goes along with the bad date, to show that a refusal stores no part of
        // the row.
        f("Description")->letText(QStringLiteral("Changed"));
        window.Cmd_Click(0);
        EXPECT_EQ(messages.shown.size(), 1u) << text;
        EXPECT_EQ(stored("Date").toDate(), QDate(2026, 3, 2)) << text;
        EXPECT_EQ(stored("Description").toString(), QStringLiteral("Boiler")) << text;
    }
}

TEST_F(EditWindow, NoAccountChosenKeepsTheFormerKey)
{
    // Account 77 is not among the two accounts added in SetUp, so after reloading no line of the
    // list can be selected.
    ledger().execute(QStringLiteral("UPDATE TransactionTemp SET AccountNumber = 77 WHERE IndexNumber = ?"), {row});
    ASSERT_TRUE(window.Form_Activate());
    EXPECT_EQ(window.lstAccounts->currentRow(), -1);
    window.Cmd_Click(0);
    // An empty choice must not overwrite the stored key, even one that the list can't show.
    EXPECT_EQ(stored("AccountNumber").toLongLong(), 77);
}

TEST_F(EditWindow, DeleteAsksFirst)
{
    messages.answer(Msg::No);
    window.Cmd_Click(1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Are you sure you want to delete this transaction?"));
    EXPECT_EQ(messages.shown[0].flags, Msg::YesNo);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Edit Transaction List"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 1);
    // The same window is used again after No, so declining must leave both the row and the window
    // usable.
    messages.answer(Msg::Yes);
    window.Cmd_Click(1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TransactionTemp")), 0);
}

}  // namespace
