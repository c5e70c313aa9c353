// The main road through the ledger: a company with two departments and a small chart, a manual
// journal entry staged as its SAVE stages it, the edit list, Yes to the posting question, and the
// trial balance of the month, each step through the same logic the windows call.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/ChartOfAccounts.h"
#include "ledger/CompaniesDepartments.h"
#include "ledger/JournalEntry.h"
#include "ledger/LedgerGlobals.h"
#include "ledger/LedgerStructure.h"
#include "ledger/clsTransEditList.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/clsTrialBalance.h"
#include <QCoreApplication>

using namespace TavrelGlobal;

namespace {

// Builds one journal line as the entry window would hold it, with the amount still as text. The
// sign carries the side: in this test a positive amount is a debit and a negative one a credit.
// The blank mark is cleared explicitly because the account is given.
JournalEntry::Line line(qint64 account, qint32 department, const char* description, const char* amount)
{
    JournalEntry::Line l;
    l.account = account;
    l.accountBlank = false;
    l.department = department;
    l.description = QString::fromLatin1(description);
    l.amount = QString::fromLatin1(amount);
    return l;
}

// Fixture for the whole road. It adds to the ledger fixture the resetting of process-wide report
// state, and helpers that save master records through the same functions as the windows and read
// results back with SQL. The base set-up must run first and the base tear-down last, as the steps
// between them work on its ledger and message host.
class MainRoad : public LedgerTest {
protected:
    MainRoad() : LedgerTest(DataFolder::Chart::BaseCategories) {}

    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so the road is not
        // walked on a ledger whose version check failed.
        ASSERT_NE(VersionCheck(), VersionCheckResult::Failed);
        // These are globals that an earlier test in the same process may have left set. The
        // message list is emptied too, so that later checks see only what the road itself shows.
        gReportStop = false;
        gCategoryKey = 0;
        messages.shown.clear();
    }
    void TearDown() override
    {
        // The dialog hook is static and would outlast the test; an empty one is put back so that a
        // later test does not meet the CANCEL dialog set at the end of this one.
        clsTrialBalance::setDialog({});
        gLedgerStructure.clear();
        gReportStop = false;
        LedgerTest::TearDown();
    }

    // SAVE of the company and department windows in add mode, with the record filled as the
    // binder fills it.
    bool saveCompany(const CompaniesDepartments::CompanyFields& f)
    {
        db::Recordset rs = ledger().openTable(QStringLiteral("Company"));
        // The callback plays the binder's part: it turns the text fields into typed values and
        // returns true to say the record is filled. The name is padded with spaces to 50
        // characters, so "Alder Court" with its 11 characters gains 39. toInt gives 0 for blank or
        // non-numeric text.
        return CompaniesDepartments::saveCompany(rs, true, f, [&](db::Recordset& r) {
            r.setValue(QStringLiteral("CompanyNumber"), f.CompanyNumber.toInt());
            r.setValue(QStringLiteral("Name"), f.Name.leftJustified(50));
            r.setValue(QStringLiteral("FiscalYearEnd"), f.FiscalYearEnd.toInt());
            r.setValue(QStringLiteral("CurrentFiscalYear"), f.CurrentFiscalYear.toInt());
            return true;
        });
    }
    bool saveDepartment(const CompaniesDepartments::DepartmentFields& f)
    {
        db::Recordset rs = ledger().openTable(QStringLiteral("Department"));
        return CompaniesDepartments::saveDepartment(rs, true, f, [&](db::Recordset& r) {
            r.setValue(QStringLiteral("Department Number"), f.DepartmentNumber.toInt());
            r.setValue(QStringLiteral("Name"), f.Name.leftJustified(50));
            r.setValue(QStringLiteral("Company Number"), f.CompanyNumber.toInt());
            return true;
        });
    }
    qint64 saveAccount(const char* description, const QString& category)
    {
        // The tree is loaded afresh for each account, since the category path is looked up in its
        // rows. A tree loaded before "Maintenance" was saved would not contain the new category.
        const ChartOfAccounts::LoadedTree tree = ChartOfAccounts::loadCategoryTree(ledger());
        return ChartOfAccounts::saveAccount(ledger(), true, 0, QString::fromLatin1(description), category,
                                            ChartOfAccounts::categoryPath(tree.rows, category));
    }
    // Reads the March column for company 1 only. A null result becomes a zero amount, so a posting
    // that never arrived shows up as 0 against the expected figure.
    Currency balance(qint32 department, qint64 account)
    {
        const QVariant v = ledger().scalar(QStringLiteral("SELECT C_Month03 FROM Balances WHERE CompanyNumber = 1 AND "
                                                          "DepartmentNumber = ? AND AccountNumber = ?"),
                                           {department, account});
        return v.isNull() ? Currency() : v.value<Currency>();
    }
    qint64 count(const char* sql) { return ledger().scalar(QString::fromLatin1(sql)).toLongLong(); }
    static Currency money(const char* text) { return Currency::parse(QString::fromLatin1(text)); }
};

TEST_F(MainRoad, EntryPostedAndShownInTheTrialBalance)
{
    // The company master and the chart.
    ASSERT_TRUE(saveCompany({"1", "Alder Court", "", "", "", "", "", "", "12", "2026"}));
    // The departments come after the company because each one names company 1 as its owner.
    ASSERT_TRUE(saveDepartment({"101", "North Wing", "", "", "", "", "1"}));
    ASSERT_TRUE(saveDepartment({"102", "South Wing", "", "", "", "", "1"}));
    const ChartOfAccounts::LoadedTree tree = ChartOfAccounts::loadCategoryTree(ledger());
    ASSERT_TRUE(tree.complete());
    const QString maintenance = ChartOfAccounts::saveCategory(ledger(), tree.rows, true, QString(),
                                                              QStringLiteral("Maintenance"), QStringLiteral("005_"));
    // The new category is saved with "005_" as its last argument and must come back as "006_", the
    // next number in the chart. The returned key is then used for the repairs account.
    ASSERT_EQ(maintenance, QStringLiteral("006_"));
    const qint64 cash = saveAccount("Cash in Bank", QStringLiteral("001_"));
    const qint64 payable = saveAccount("Accounts Payable", QStringLiteral("002_"));
    const qint64 rent = saveAccount("Rent Income", QStringLiteral("004_"));
    const qint64 repairs = saveAccount("Repairs", maintenance);
    // A key of 0 counts as a failed save, so all four must be non-zero before the entry can use
    // them.
    ASSERT_TRUE(cash && payable && rent && repairs);
    ASSERT_TRUE(messages.shown.empty()) << shownTexts().join(QLatin1Char('|')).toStdString();

    // The manual journal entry as SAVE stages it.
    JournalEntry::Entry entry;
    entry.company = 1;
    entry.date = QDate(2026, 3, 10);
    entry.journal = QStringLiteral("General");
    // Each department balances by itself: 1500 against -1500 in 101, and 250.75 against -250.75 in
    // 102. The trial balance can therefore be checked department by department.
    entry.lines = {line(cash, 101, "March rent", "1500"), line(rent, 101, "March rent", "-1500"),
                   line(repairs, 102, "Boiler repair", "250.75"), line(payable, 102, "Boiler repair", "-250.75")};
    ASSERT_EQ(JournalEntry::check(entry), JournalEntry::Check::Ready);
    const JournalEntry::Saved saved = JournalEntry::save(ledger(), entry);
    EXPECT_EQ(saved.source, QStringLiteral("J-000001"));
    EXPECT_EQ(saved.staged, 4);

    // The edit list, then Yes when its preview closes.
    {
        // The inner block ends this recorder before the trial balance creates its own, so each one
        // starts with an empty list and expects exactly one preview.
        RecordingReportWindows windows;
        clsTransEditList::create();
        ASSERT_EQ(windows.previews.size(), 1u);
        RecordingPreview& preview = *windows.previews[0];
        testsupport::expectLines(preview.text(), QStringLiteral("app/tests/expected/mainroad_editlist.txt"));
        // The answer is queued before the preview closes, because closing is what raises the
        // posting question.
        messages.answer(Msg::Yes);
        preview.close();
    }
    EXPECT_EQ(shownTexts(), QStringList({QStringLiteral("Do you want to post these transactions to the G/L."),
                                         QStringLiteral("Transaction Posting Complete. 4 transactions posted.")}));
    // Posting has to move the lines, not copy them: the staging table ends empty and the same four
    // appear in Transactions under the entry's date and source.
    EXPECT_EQ(count("SELECT count(*) FROM TransactionTemp"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Transactions WHERE CompanyNumber = 1 AND Date = '2026-03-10' "
                    "AND Source = 'J-000001'"),
              4);
    EXPECT_EQ(balance(101, cash), money("1500"));
    EXPECT_EQ(balance(101, rent), money("-1500"));
    EXPECT_EQ(balance(102, repairs), money("250.75"));
    EXPECT_EQ(balance(102, payable), money("-250.75"));

    // The trial balance of March, one line per department, as the option dialog asks for it.
    RecordingReportWindows windows;
    // The hook fills the report object directly where the user would fill the window. Department
    // -1 means no single department is picked, and the name is padded to 50 characters just as the
    // company record holds it.
    clsTrialBalance::setDialog([](clsTrialBalance& clas) {
        clas.Company = 1;
        clas.CompanyName = QStringLiteral("Alder Court").leftJustified(50);
        clas.Department = -1;
        clas.rptMonth = 3;
        clas.rptYear = 2026;
    });
    // Drops the two posting messages, so the emptiness check after the report speaks for the trial
    // balance alone.
    messages.shown.clear();
    RunReport([] { makeReportObject<clsTrialBalance>()->TrialBalance(false); }, nullptr, QStringLiteral("Trial Balance"));
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(windows.previews.size(), 1u);
    testsupport::expectLines(windows.previews[0]->text(), QStringLiteral("app/tests/expected/mainroad_trialbalance.txt"));

    // Closing the preview brings the dialog back; CANCEL ends the road.
    clsTrialBalance::setDialog([](clsTrialBalance& clas) {
        // This hook has to be in place before the close below. With the earlier one still set, the
        // returning dialog would accept the same options again and could open a second preview.
        clas.Cancel = true;
        gReportStop = true;
    });
    windows.previews[0]->close();
    // Two passes over the event queue, so that work left there by the close, and work which that
    // in turn queues, can run before the previews are counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.previews.size(), 1u);
}

}  // namespace
