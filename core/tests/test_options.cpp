// The options dialog and the Control row: what it shows, what Apply saves and when the shared
// variables follow.
#include "test_startup_fixture.h"
#include "core/ControlTable.h"
#include "core/forms/frmOptions.h"
#include "platform/ui/MultiColumnList.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace TavrelGlobal;

namespace {

// Checks the options at two levels over the same Control row: ControlTable::load and apply called
// directly, and frmOptions worked through its widgets. Each test starts with an open ledger
// holding three accounts and two journals. Saving goes to the row first and to the shared
// variables only when that worked, so the tests read both sides afterwards. The last argument of
// apply says whether the batch page was visited, which resets the batch date.
class OptionsTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        makeDataFolder();
        // A fatal failure in SetUp keeps the test body from running, so ledger() is not used
        // without an open database.
        ASSERT_TRUE(loadAsAdmin().databasesOpen);
        // Keys 7 and 9 are in the category the cash account list shows; 12 is in another one and
        // must stay out of it.
        ledger().execute(QStringLiteral(
            "INSERT INTO \"Accounts\" (\"Key\", \"Description\", \"MajorCategory\", \"MinorCategory\", \"Account Number\") VALUES "
            "(7, 'Operating Bank', '001_', '006_', 1), (9, 'Petty Cash', '001_', '006_', 2), "
            "(12, 'Rent Income', '004_', '010_', 1)"));
        // One name is stored with trailing blanks, so matching and display have to cope with
        // padding.
        ledger().execute(QStringLiteral("INSERT INTO \"JournalNames\" (\"JournalName\") VALUES ('Receipts   '), ('Cash')"));
    }
    // Follows the global pointer at each call, so it may only be used while the ledger is open.
    db::Database& ledger() { return *gLedgerDb; }
    // A column name cannot be bound as a parameter and is put into the text; setControl binds the
    // value itself.
    QVariant control(const QString& field) { return ledger().scalar(QStringLiteral("SELECT \"%1\" FROM \"Control\"").arg(field)); }
    void setControl(const QString& field, const QVariant& v)
    {
        // No WHERE clause is needed, as the options live in a single row.
        ledger().execute(QStringLiteral("UPDATE \"Control\" SET \"%1\" = ?").arg(field), {v});
    }
};

}  // namespace

TEST_F(OptionsTest, LoadShowsTheRowAsStored)
{
    setControl(QStringLiteral("EdListSort2_fld"), QStringLiteral("Vendor"));   // not a choice
    setControl(QStringLiteral("GLMethod"), 1);
    setControl(QStringLiteral("GLARJournal"), QStringLiteral("Receipts"));
    const ControlTable::OptionsState s = ControlTable::load(ledger());
    // The upgrade's first sort rows: Source ASC, (Description replaced above), Amount DESC.
    EXPECT_EQ(s.sort[0].choice, ControlTable::SortChoices.indexOf(QStringLiteral("Source")));
    EXPECT_TRUE(s.sort[0].ascending);
    // A stored text that is not among the choices loads as -1, the same as an empty row, and does
    // not fail the load.
    EXPECT_EQ(s.sort[1].choice, -1);
    EXPECT_EQ(s.sort[2].choice, ControlTable::SortChoices.indexOf(QStringLiteral("Amount")));
    EXPECT_FALSE(s.sort[2].ascending);
    for (int n = 3; n < 6; ++n) EXPECT_EQ(s.sort[size_t(n)].choice, -1);
    EXPECT_EQ(s.glMethod, 1);
    // Journal names have a fixed width of 20: 8 letters and 12 blanks here.
    EXPECT_EQ(s.arJournal, QStringLiteral("Receipts            "));
    EXPECT_FALSE(s.batchOn);

}

TEST_F(OptionsTest, ApplySavesTheRowThenTheSharedVariables)
{
    // Stored as DESC so that the ascending state given to this row below would show if it were
    // written.
    setControl(QStringLiteral("EdListSort5_dir"), QStringLiteral("DESC"));
    ControlTable::OptionsState s = ControlTable::load(ledger());
    // Array rows count from 0 and columns from 1: sort[0] is EdListSort1 and sort[4] is
    // EdListSort5. The second member is true for ascending.
    s.sort[0] = {int(ControlTable::SortChoices.indexOf(QStringLiteral("CheckNumber"))), false};
    s.sort[4] = {-1, true};                       // none: field blank, direction untouched
    s.glMethod = 1;
    s.batchDesc = QStringLiteral("Cash for the week");
    s.cashAccount = 9;
    s.arJournal = QStringLiteral("A journal name longer than twenty");
    s.cmpDptMatch = true;
    s.batchOn = true;
    ASSERT_TRUE(ControlTable::apply(ledger(), s, false));

    EXPECT_EQ(control(QStringLiteral("EdListSort1_fld")).toString(), QStringLiteral("CheckNumber"));
    EXPECT_EQ(control(QStringLiteral("EdListSort1_dir")).toString(), QStringLiteral("DESC"));
    // An empty choice is stored as one blank, not as null or an empty string.
    EXPECT_EQ(control(QStringLiteral("EdListSort5_fld")).toString(), QStringLiteral(" "));
    EXPECT_EQ(control(QStringLiteral("EdListSort5_dir")).toString(), QStringLiteral("DESC"));
    EXPECT_EQ(control(QStringLiteral("GLMethod")).toInt(), 1);
    EXPECT_EQ(control(QStringLiteral("GLBatchDesc")).toString(), QStringLiteral("Cash for the week"));
    EXPECT_EQ(control(QStringLiteral("GLCashAccount")).toInt(), 9);
    // Cut after 20 characters, the same width that shorter names are padded to.
    EXPECT_EQ(control(QStringLiteral("GLARJournal")).toString(), QStringLiteral("A journal name longe"));
    EXPECT_TRUE(control(QStringLiteral("CmpDptMatch")).toBool());
    EXPECT_TRUE(control(QStringLiteral("BatchOn")).toBool());
    EXPECT_EQ(control(QStringLiteral("RecurStaging")).toInt(), 0);   // carried through
    EXPECT_EQ(gGLCashAccount, 9);
    EXPECT_TRUE(gBatchOn);
    EXPECT_EQ(control(QStringLiteral("BatchDate")).toDate(), QDate(2000, 1, 1));   // page not visited

    s.arJournal = QStringLiteral("Cash");
    s.cashAccount = -1;                           // nothing chosen keeps the stored account
    // Set beforehand so that the clearing by apply can be seen.
    gBatchChecked = true;
    ASSERT_TRUE(ControlTable::apply(ledger(), s, true));
    EXPECT_EQ(control(QStringLiteral("GLARJournal")).toString(), QStringLiteral("Cash                "));
    EXPECT_EQ(control(QStringLiteral("GLCashAccount")).toInt(), 9);
    // With the page visited the date goes to 2 January 2000, where the first call left it at 1
    // January.
    EXPECT_EQ(control(QStringLiteral("BatchDate")).toDate(), QDate(2000, 1, 2));
    EXPECT_FALSE(gBatchChecked);
}

TEST_F(OptionsTest, AFailedSaveChangesNothing)
{
    // A known value different from the 9 asked for below, so a change made in spite of the failure
    // would show.
    gGLCashAccount = 7;
    ControlTable::OptionsState s = ControlTable::load(ledger());
    s.cashAccount = 9;
    s.batchOn = true;
    // Refuses only updates of Control. Reading still works, so the failure falls exactly on the
    // save.
    ledger().setAuthorizer([](db::Database::Access access, const QString& table) {
        return !(access == db::Database::Access::Update && table.compare(QLatin1String("Control"), Qt::CaseInsensitive) == 0);
    });
    EXPECT_FALSE(ControlTable::apply(ledger(), s, true));
    // Lifted before the second attempt, which has to fail because of its own data.
    ledger().setAuthorizer({});
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, Msg::Critical);
    EXPECT_EQ(gGLCashAccount, 7);
    EXPECT_FALSE(gBatchOn);
    EXPECT_FALSE(control(QStringLiteral("BatchOn")).toBool());
    EXPECT_EQ(control(QStringLiteral("BatchDate")).toDate(), QDate(2000, 1, 1));

    host.shown.clear();
    // One character more than the 60 that the dialog's field accepts, so only a direct call can
    // bring it here.
    s.batchDesc = QString(61, QLatin1Char('x'));
    EXPECT_FALSE(ControlTable::apply(ledger(), s, false));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_FALSE(gBatchOn);
}

TEST_F(OptionsTest, DialogShowsTheStoredChoices)
{
    setControl(QStringLiteral("GLCashAccount"), 9);
    setControl(QStringLiteral("GLARJournal"), QStringLiteral("Receipts            "));
    setControl(QStringLiteral("GLBatchDesc"), QStringLiteral("Weekly"));
    frmOptions dlg;
    ASSERT_TRUE(dlg.Form_Load());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Options"));
    ASSERT_EQ(dlg.SSTab1->count(), 3);
    EXPECT_EQ(dlg.SSTab1->tabText(2), QStringLiteral("Batch Invoices"));
    // Two of the three accounts: the one outside the cash category is left out.
    EXPECT_EQ(dlg.lstAccounts->rowCount(), 2);
    EXPECT_EQ(dlg.lstAccounts->currentKey().toLongLong(), 9);
    // Shown without the padding, although the row holds all 20 characters.
    EXPECT_EQ(dlg.lstJournals->text(dlg.lstJournals->currentRow(), 0), QStringLiteral("Receipts"));
    EXPECT_EQ(dlg.txtBatch->text(), QStringLiteral("Weekly"));
    EXPECT_EQ(dlg.txtBatch->maxLength(), 60);
    EXPECT_EQ(dlg.lstEdListSort[0]->currentText(), QStringLiteral("Source"));
    // Each sort row has two buttons, ascending at 2 * row and descending at 2 * row + 1. Row index
    // 2 gives 4 and 5, and row index 3 starts at 6.
    EXPECT_TRUE(dlg.optEdListSort[4 + 1]->isChecked());     // Amount DESC in row 3
    EXPECT_EQ(dlg.lstEdListSort[3]->currentIndex(), -1);
    EXPECT_TRUE(dlg.optEdListSort[6]->isChecked());         // an empty row is on "Asc"
    EXPECT_TRUE(dlg.optGL[0]->isChecked());
    // The dialog is never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the frame would appear with it.
    EXPECT_FALSE(dlg.fraStaging->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.fraStaging->isEnabled());
    dlg.chkBatchOn->click();
    EXPECT_TRUE(dlg.fraStaging->isEnabled());
    // A child of a disabled frame counts as disabled, so the button becomes usable together with
    // its frame.
    EXPECT_TRUE(dlg.optInvoice[5]->isEnabled());
}

TEST_F(OptionsTest, ACashAccountOutsideTheCashCategorySelectsNothing)
{
    setControl(QStringLiteral("GLCashAccount"), 12);
    frmOptions dlg;
    ASSERT_TRUE(dlg.Form_Load());
    // No row is chosen, rather than the first one, which the user could then save by mistake.
    EXPECT_EQ(dlg.lstAccounts->currentRow(), -1);
}

TEST_F(OptionsTest, OkAppliesAndCancelLeavesTheRow)
{
    {
        frmOptions dlg;
        ASSERT_TRUE(dlg.Form_Load());
        dlg.chkBatchOn->setChecked(true);
        dlg.txtBatch->setText(QStringLiteral("Changed"));
        dlg.cmdCancel->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(control(QStringLiteral("BatchOn")).toBool());
    // Still null: cancelling has not written even an empty text.
    EXPECT_TRUE(control(QStringLiteral("GLBatchDesc")).isNull());
    EXPECT_FALSE(gBatchOn);

    {
        frmOptions dlg;
        ASSERT_TRUE(dlg.Form_Load());
        dlg.chkBatchOn->setChecked(true);
        dlg.txtBatch->setText(QStringLiteral("Changed"));
        dlg.lstAccounts->setCurrentRow(0);      // by description: "Operating Bank", key 7
        dlg.optGL[1]->setChecked(true);
        dlg.lstEdListSort[5]->setCurrentIndex(0);
        // Row index 5 gives 2 * 5 + 1 = 11, the descending button of the sixth row.
        dlg.optEdListSort[11]->setChecked(true);
        dlg.cmdOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(control(QStringLiteral("BatchOn")).toBool());
    EXPECT_EQ(control(QStringLiteral("GLBatchDesc")).toString(), QStringLiteral("Changed"));
    EXPECT_EQ(control(QStringLiteral("GLCashAccount")).toInt(), 7);
    EXPECT_EQ(control(QStringLiteral("GLMethod")).toInt(), 1);
    EXPECT_EQ(control(QStringLiteral("EdListSort6_fld")).toString(), QStringLiteral("Amount"));
    EXPECT_EQ(control(QStringLiteral("EdListSort6_dir")).toString(), QStringLiteral("DESC"));
    // The batch box was ticked from code without opening its page, so the date stays as it was.
    EXPECT_EQ(control(QStringLiteral("BatchDate")).toDate(), QDate(2000, 1, 1));
    EXPECT_TRUE(gBatchOn);
    EXPECT_EQ(gGLCashAccount, 7);
}

TEST_F(OptionsTest, OpeningTheBatchPageAloneResetsTheBatchDate)
{
    gBatchChecked = true;
    frmOptions dlg;
    ASSERT_TRUE(dlg.Form_Load());
    // Only the page is opened and nothing on it is changed; the visit alone counts.
    dlg.SSTab1->setCurrentIndex(2);
    dlg.cmdOK->click();
    EXPECT_EQ(control(QStringLiteral("BatchDate")).toDate(), QDate(2000, 1, 2));
    EXPECT_FALSE(gBatchChecked);
}

TEST_F(OptionsTest, NoDatabaseMeansNoDialog)
{
    // Closed before the dialog is built: Form_Load must then report the problem and return false
    // instead of using the null ledger.
    Startup::closeDatabases();
    frmOptions dlg;
    EXPECT_FALSE(dlg.Form_Load());
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].flags, Msg::Critical);
}

TEST_F(OptionsTest, TheCashAccountListShowsWholeNamesAndNoKeys)
{
    ledger().execute(QStringLiteral(
        "INSERT INTO \"Accounts\" (\"Key\", \"Description\", \"MajorCategory\", \"MinorCategory\", \"Account Number\") VALUES "
        "(20, 'Operating Cash - Security Deposits Escrow Account', '001_', '006_', 3)"));
    frmOptions dlg;
    ASSERT_TRUE(dlg.Form_Load());
    dlg.show();
    // Lets the pending layout run, so that the column width measured below is the one on the
    // screen.
    QCoreApplication::processEvents();
    const int row = dlg.lstAccounts->findRow(QStringLiteral("Operating Cash - Security"), 0, MultiColumnList::Match::Prefix);
    // Stops here when nothing is found, since a negative row must not be used as an index.
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg.lstAccounts->key(row).toLongLong(), 20);
    EXPECT_TRUE(dlg.lstAccounts->isColumnHidden(1));                  // the key
    // Compares the column with the drawn width of the name in the list's own font, so the check
    // holds for whatever font is in use.
    EXPECT_GE(dlg.lstAccounts->columnWidth(0),
              dlg.lstAccounts->fontMetrics().horizontalAdvance(dlg.lstAccounts->text(row, 0).trimmed()));
    dlg.reject();
}
