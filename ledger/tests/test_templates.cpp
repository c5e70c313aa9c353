// Journal-entry templates: saved whole, loaded back with their keys and amounts as the grid
// shows them, into the manual entry window too, and deleted; the template window's total.
#include "test_posting_fixture.h"
#include "ledger/JournalEntry.h"
#include "ledger/Templates.h"
#include "ledger/forms/BatchJrnEdit.h"
#include "ledger/forms/GLentry.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"

using JournalEntry::Line;

namespace {

// Seeds one company with two departments and three accounts, two of which share a description, so
// a lookup by text instead of key shows up as a wrong account. Tests build lines with line() and
// compare what reached the table through storedLines(), which does not go through Templates.
class TemplateTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        addAccount(1, QStringLiteral("Cash"));
        addAccount(2, QStringLiteral("Repairs"));
        addAccount(3, QStringLiteral("Repairs"));   // same description, another account
        ledger().execute(QStringLiteral("INSERT INTO JournalNames (JournalName) VALUES ('Cash')"));
    }
    // accountBlank has to be cleared along with setting the key: a Line left at its defaults
    // counts as having no account and is dropped on saving. The amount stays text, as a grid cell
    // would hold it.
    static Line line(qint64 account, qint64 department, const char* amount, const char* description = "")
    {
        Line l;
        l.account = account;
        l.accountBlank = false;
        l.department = department;
        l.amount = QString::fromLatin1(amount);
        l.description = QString::fromLatin1(description);
        return l;
    }
    // Ordering by Seq makes the comparison check line order too. An empty description leaves two
    // blanks in a row, as in "102 2  -125.5", and the amount appears without padding or trailing
    // zeros.
    QStringList storedLines(qint64 key)
    {
        QStringList rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM BatchJrnEntries WHERE Key = ? ORDER BY Seq"), {key}); q.next();)
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.integer(QStringLiteral("Department"))).arg(q.integer(QStringLiteral("Account")))
                        .arg(q.text(QStringLiteral("Description")), q.currency(QStringLiteral("Amount")).toString());
        return rows;
    }
};

}  // namespace

TEST_F(TemplateTest, SavedWholeAndReadBackAsTheGridShowsThem)
{
    // addNew stores the header row and gives back its key; save then fills that same row and its
    // lines, so the two calls belong in this order.
    const qint64 key = Templates::addNew(QStringLiteral("Rent"));
    Templates::Contents c;
    c.company = 1;
    c.journal = QStringLiteral("Cash");
    c.lines = {line(1, 101, "125.5", "Rent in"), line(3, 102, "0", "Kept at zero"), line(2, 102, "-125.5")};
    Line blank;                                   // no account: not stored
    blank.amount = QStringLiteral("9");
    c.lines.push_back(blank);
    Templates::save(key, c);
    // The zero line stays because it has an account, while the line of 9 goes because it has none:
    // the account decides, not the amount.
    EXPECT_EQ(storedLines(key), (QStringList{"101 1 Rent in 125.5", "102 3 Kept at zero 0", "102 2  -125.5"}));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Source FROM BatchJrnHeader WHERE Key = ?"), {key}).toString(),
              QStringLiteral(" "));                 // an empty source is one blank

    const JournalEntry::Template t = Templates::read(key);
    EXPECT_EQ(t.company.toLongLong(), 1);
    EXPECT_EQ(t.source, QStringLiteral(" "));
    ASSERT_EQ(t.lines.size(), 3u);
    // Loaded amounts are right-aligned in 11 characters with two decimals: "125.5" becomes five
    // blanks and "125.50".
    EXPECT_EQ(t.lines[0].amount, QStringLiteral("     125.50"));
    EXPECT_EQ(t.lines[1].amount, QStringLiteral("       0.00"));
    EXPECT_EQ(t.lines[2].amount, QStringLiteral("    -125.50"));
    EXPECT_EQ(t.lines[1].account.toLongLong(), 3);   // the key, not a description that two accounts share
    // The total is taken from the formatted texts: 125.50 + 0.00 - 125.50 = 0.
    EXPECT_TRUE(Templates::total(t).isZero());

    // Saved again with one line removed and no journal chosen: two lines, the journal kept.
    c.lines.erase(c.lines.begin() + 1);
    c.journal.clear();
    // Unlike the empty journal, a company of 0 is a value of its own and overwrites the stored 1.
    c.company = 0;
    Templates::save(key, c);
    // Saving replaces the stored lines. If it added to them, there would be five here: the three
    // from before and these two.
    EXPECT_EQ(storedLines(key).size(), 2);
    const JournalEntry::Template again = Templates::read(key);
    EXPECT_EQ(again.journal, QStringLiteral("Cash"));
    EXPECT_EQ(again.company.toLongLong(), 0);

    // Removing takes the header and its lines together; lines left behind would belong to a key
    // that no longer has a header.
    Templates::remove(key);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BatchJrnHeader")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BatchJrnEntries")), 0);
}

TEST_F(TemplateTest, AFailedSaveLeavesTheStoredTemplateAsItWas)
{
    const qint64 key = Templates::addNew(QStringLiteral("Rent"));
    Templates::Contents c;
    c.company = 1;
    c.lines = {line(1, 101, "10"), line(2, 101, "-10")};
    Templates::save(key, c);
    // The first line is valid and only the second is too long, so the save fails after it has had
    // a good line to write.
    c.lines = {line(1, 101, "20"), line(2, 101, "-20", "a description far longer than the sixty characters that the field holds")};
    EXPECT_EQ(testsupport::errorNumber([&] { Templates::save(key, c); }), JetError::FieldTooSmall);
    // The old 10 and -10 must both be back. An empty list or a "101 1 20" would mean that part of
    // the failed save had stayed.
    EXPECT_EQ(storedLines(key), (QStringList{"101 1  10", "101 2  -10"}));
}

TEST_F(TemplateTest, NamesThatCannotBeStoredAreRefused)
{
    // nameRefusal returns the reason as text, and an empty text means that the name is accepted.
    // Blanks alone do not make a name, and the limit lies between 18 and 19 characters.
    EXPECT_FALSE(Templates::nameRefusal(QStringLiteral("   ")).isEmpty());
    EXPECT_FALSE(Templates::nameRefusal(QString(19, QLatin1Char('x'))).isEmpty());
    EXPECT_TRUE(Templates::nameRefusal(QString(18, QLatin1Char('x'))).isEmpty());
    // addNew refuses the long name itself, so a caller that skips nameRefusal still leaves no
    // header row behind.
    EXPECT_NE(testsupport::errorNumber([] { Templates::addNew(QString(19, QLatin1Char('x'))); }), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BatchJrnHeader")), 0);
}

TEST_F(TemplateTest, ManualEntryLoadsATemplateSavedByTheTemplateWindow)
{
    BatchJrnEdit edit;
    edit.Form_Load();
    edit.cmdBatch_Click(1);                               // ADD NEW
    edit.txtBatch->setText(QStringLiteral("Monthly rent"));
    edit.cmdBatch_Click(2);
    // Saving the new name leaves it selected in the list. The next line depends on that, since it
    // reads the key from the current row.
    ASSERT_GE(edit.lstBatch->currentRow(), 0);
    const qint64 key = edit.lstBatch->currentKey().toLongLong();
    // The company comes before the grid cells, because the department column is locked while no
    // company is chosen.
    ASSERT_TRUE(edit.lstCompanies->selectKey(1));
    edit.lstCompanies_Click();
    // Picks a list entry by its key, as "Repairs" stands for both account 2 and account 3. With no
    // match the cell is left alone, and the comparison of stored lines then fails.
    const auto choose = [&](SpreadGrid* grid, int row, int col, qint64 k) {
        const auto items = grid->listItems(row, col);
        for (int i = 0; i < items.size(); ++i)
            if (items[i].key.toLongLong() == k) grid->setListIndex(row, col, i);
    };
    choose(edit.grdEntries, 1, BatchJrnEdit::AccountCol, 3);
    choose(edit.grdEntries, 1, BatchJrnEdit::DepartmentCol, 102);
    edit.grdEntries->setText(1, BatchJrnEdit::AmountCol, QStringLiteral("40"));
    choose(edit.grdEntries, 2, BatchJrnEdit::AccountCol, 1);
    choose(edit.grdEntries, 2, BatchJrnEdit::DepartmentCol, 101);
    edit.grdEntries->setText(2, BatchJrnEdit::AmountCol, QStringLiteral("-40"));
    edit.Cmd_Click(0);
    // Lines are stored in grid row order, and the first holds account 3, not the other account of
    // the same description.
    EXPECT_EQ(storedLines(key), (QStringList{"102 3  40", "101 1  -40"}));

    // Picked again in the template window: the total is the lines' own.
    ASSERT_TRUE(edit.lstBatch->selectKey(key));
    edit.grdEntries->setText(5, BatchJrnEdit::AmountCol, QStringLiteral("7"));   // left over before the pick
    edit.lstBatch_Click();
    // The stored lines give 40 - 40 = 0. Had the 7 in row 5 survived the pick, the total would be
    // 7.00. This field is 13 characters wide, two more than a line's amount.
    EXPECT_EQ(edit.txtTotal->Text(), QStringLiteral("         0.00"));
    EXPECT_EQ(edit.grdEntries->key(1, BatchJrnEdit::AccountCol).toLongLong(), 3);

    // The entry window finds the template through the tables alone; it shares no objects with the
    // template window.
    GLentry entry;
    entry.Form_Load();
    ASSERT_TRUE(entry.lstBatch->selectKey(key));
    entry.lstBatch_Click();
    EXPECT_EQ(entry.lstCompanies->currentKey().toLongLong(), 1);
    EXPECT_EQ(entry.grdEntries->key(1, GLentry::AccountCol).toLongLong(), 3);
    EXPECT_EQ(entry.grdEntries->key(1, GLentry::DepartmentCol).toLongLong(), 102);
    EXPECT_EQ(entry.grdEntries->currency(2, GLentry::AmountCol), money("-40"));

    // Deleted, after the question; the window is reset.
    ASSERT_TRUE(edit.lstBatch->selectKey(key));
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    messages.answer(Msg::Yes);
    edit.cmdBatch_Click(0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BatchJrnHeader")), 0);
    // With no row selected, the second delete below has nothing to work on and must say so instead
    // of asking.
    EXPECT_EQ(edit.lstBatch->currentRow(), -1);
    messages.shown.clear();
    edit.cmdBatch_Click(0);
    EXPECT_EQ(shownTexts(), QStringList{Templates::NoBatchToDelete});
}

// The read error names what failed first, then where; a plain notice, not logged.
TEST_F(TemplateTest, AReadErrorOfTheLinesPutsTheErrorTextFirst)
{
    BatchJrnEdit edit;
    edit.Form_Load();
    edit.cmdBatch_Click(1);
    edit.txtBatch->setText(QStringLiteral("Monthly rent"));
    edit.cmdBatch_Click(2);
    const qint64 key = edit.lstBatch->currentKey().toLongLong();
    // Only the lines' table goes. The header is still there, so the template can be picked and the
    // failure comes from reading its lines.
    ledger().execute(QStringLiteral("DROP TABLE BatchJrnEntries"));
    messages.shown.clear();
    ASSERT_TRUE(edit.lstBatch->selectKey(key));
    edit.lstBatch_Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.endsWith(QStringLiteral(" While getting Batch Journal Entries"))) << text.toStdString();
    // The fixed ending starts with a blank, so a text that starts with one would mean that the
    // error's own words were missing in front.
    EXPECT_FALSE(text.startsWith(QLatin1Char(' '))) << text.toStdString();
    EXPECT_EQ(messages.shown[0].flags, Msg::OKOnly);
}

TEST_F(TemplateTest, NoCompanyLocksTheDepartmentsAndStoresZero)
{
    BatchJrnEdit edit;
    edit.Form_Load();
    const qint64 key = Templates::addNew(QStringLiteral("Shared"));
    // The template was added behind the window's back, so the form is loaded a second time to
    // bring it into the list.
    edit.Form_Load();
    ASSERT_TRUE(edit.lstBatch->selectKey(key));
    edit.lstBatch_Click();
    ASSERT_TRUE(edit.lstCompanies->selectKey(0));
    edit.lstCompanies_Click();
    EXPECT_TRUE(edit.grdEntries->isLocked(1, BatchJrnEdit::DepartmentCol));
    // An account with an amount of 0 and no department still makes a line to store.
    edit.grdEntries->setListIndex(1, BatchJrnEdit::AccountCol, 0);
    edit.grdEntries->setText(1, BatchJrnEdit::AmountCol, QStringLiteral("0"));
    edit.Cmd_Click(0);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Company FROM BatchJrnHeader WHERE Key = ?"), {key}).toLongLong(), 0);
    EXPECT_EQ(storedLines(key).size(), 1);
}

TEST_F(TemplateTest, BothWindowsHoldEveryLineOfALongTemplate)
{
    // More lines than either grid starts with: none may be cut off on loading or saving.
    const qint64 key = Templates::addNew(QStringLiteral("Long"));
    Templates::Contents c;
    c.company = 1;
    const int lines = BatchJrnEdit::EntryRows + 6;   // an even count: the lines balance
    // Even i gives account 1 and "1", odd i gives account 2 and "-1", so each pair sums to zero.
    for (int i = 0; i < lines; ++i) c.lines.push_back(line(i % 2 ? 2 : 1, 101, i % 2 ? "-1" : "1"));
    Templates::save(key, c);
    const QStringList stored = storedLines(key);
    ASSERT_EQ(stored.size(), lines);

    BatchJrnEdit edit;
    edit.Form_Load();
    ASSERT_TRUE(edit.lstBatch->selectKey(key));
    edit.lstBatch_Click();
    // Strictly more rows than lines: an equal count would show the template but leave no empty row
    // to type in.
    EXPECT_GT(edit.grdEntries->maxRows(), lines) << "room to add a line";
    edit.Cmd_Click(0);
    EXPECT_EQ(storedLines(key), stored) << "saved unchanged";

    GLentry entry;
    entry.Form_Load();
    ASSERT_TRUE(entry.lstBatch->selectKey(key));
    entry.lstBatch_Click();
    // Grid rows count from 1, so row number lines shows the entry made with i = lines - 1, an odd
    // i and therefore -1.
    EXPECT_EQ(entry.grdEntries->currency(lines, GLentry::AmountCol), money("-1"));
    EXPECT_EQ(entry.txtTotal->Text().trimmed(), QStringLiteral("0.00"));
}

TEST_F(TemplateTest, TheTemplateGridHoldsTheLongestAccountAndDepartmentNames)
{
    const QString account = QStringLiteral("Operating Cash - Security Deposits Escrow Account");
    const QString department = QStringLiteral("Building 1 - North Tower Residential and Garage");
    addAccount(4, account);
    addDepartment(103, 1, department);
    BatchJrnEdit edit;
    edit.Form_Load();
    ASSERT_TRUE(edit.lstCompanies->selectKey(1));
    edit.lstCompanies_Click();
    const QFontMetrics metrics = edit.grdEntries->fontMetrics();
    // The column constants count from 1 while columnWidth counts from 0, hence the - 1.
    EXPECT_GT(edit.grdEntries->columnWidth(BatchJrnEdit::AccountCol - 1), metrics.horizontalAdvance(account));
    EXPECT_GT(edit.grdEntries->columnWidth(BatchJrnEdit::DepartmentCol - 1), metrics.horizontalAdvance(department));
}
