/*
 * Checks the loaders that read companies, departments, accounts, vendors, journals and journal
 * templates out of the ledger database. The first tests call the row functions and compare texts,
 * keys and order; the later ones put named lists on a form, let the loaders fill them, and search
 * them again. A list tagged "FP" gets the other text form. Loaders work on the global gLedgerDb
 * and report failures through the installed message host, so the shared fixture sets up both
 * before a test runs.
 */
#include "core/ListLoaders.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/MultiColumnList.h"
#include <QComboBox>
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TavrelGlobal;

namespace {

// Fills up with blanks and does not cut a longer text: "acme rentals" has 12 characters and gets
// 38 blanks at width 50.
QString pad(const char* text, int width) { return QString::fromLatin1(text).leftJustified(width, u' '); }

// Texts and keys of rows, for whole-list comparisons.
QStringList texts(const QList<ListRow>& rows)
{
    QStringList out;
    for (const ListRow& r : rows) out << r.text;
    return out;
}
// A null key comes out as 0 here, so the journal test, where rows have no key, asks isNull()
// instead.
QList<qint64> keys(const QList<ListRow>& rows)
{
    QList<qint64> out;
    for (const ListRow& r : rows) out << r.key.toLongLong();
    return out;
}

class ListLoaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLedgerDb = DataFolder::createLedgerDb(ledgerDb.target());
        // A newly made ledger is expected to need upgrading. If this fails, the assertion ends
        // SetUp and GoogleTest doesn't run the test body.
        ASSERT_EQ(VersionCheck(), VersionCheckResult::Upgraded);
        // Drops whatever the upgrade may have shown, as the tests count boxes from zero.
        host.shown.clear();
    }
    void TearDown() override
    {
        // Lets go of the database while its file and folder, members of the fixture, still exist.
        gLedgerDb.reset();
    }
    void exec(const char* sql, const QVariantList& params = {}) { gLedgerDb->execute(QString::fromLatin1(sql), params); }

    void addCompanies()
    {
        // Neither the order of insertion nor that of the numbers is the order by name, and the
        // lower-case "acme" would come last if case counted.
        exec("INSERT INTO Company (CompanyNumber, Name) VALUES (7, 'Zeta Holdings'), (12, 'acme rentals'), (3, 'Birch Court')");
    }
    void addDepartments()
    {
        // By number these run 5, 12, 40, by name 5, 40, 12, so a list shows which order was used.
        // Company 7 has two of them and company 12 one.
        exec("INSERT INTO Department (\"Department Number\", Name, \"Company Number\") VALUES "
             "(12, 'Maintenance', 7), (5, 'Admin', 7), (40, 'Leasing', 12)");
    }
    void addAccounts()
    {
        // The two cash accounts stand one way round by key, description and old number and the
        // other way round by account number, so a change of order is visible.
        exec("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, \"Account Number\", OldAccountNumber, OldSubNumber) VALUES "
             "(42, 'Operating Cash', '001_', '010_', 2, '1000', '01'), "
             "(43, 'Petty Cash',     '001_', '010_', 1, '1000', '02'), "
             "(50, 'Rent Income',    '003_', '030_', 1, '4000', '00')");
    }

    testsupport::TempFolder folder;
    testsupport::TestDatabase ledgerDb{folder, DataFolder::LedgerDbName};
    ScriptedMessageHost host;
    // Declared after host and therefore destroyed before it, so the installed host never outlives
    // its object.
    ScopedMessageHost installed{host};
};

TEST_F(ListLoaders, CompaniesByNameInBothForms)
{
    addCompanies();
    const QList<ListRow> plain = companyRows(false);
    // The plain form is the number filled to three digits, a blank and the name: 12 becomes "012
    // acme rentals". Rows are sorted by name without regard to case.
    EXPECT_EQ(texts(plain), (QStringList{"012 acme rentals", "003 Birch Court", "007 Zeta Holdings"}));
    EXPECT_EQ(keys(plain), (QList<qint64>{12, 3, 7}));

    const QList<ListRow> fp = companyRows(true);
    // The other form leaves the number out of the text. It still travels as the row's key, which
    // tabbedRow adds after a tab.
    EXPECT_EQ(texts(fp), (QStringList{pad("acme rentals", 50), pad("Birch Court", 50), pad("Zeta Holdings", 50)}));
    EXPECT_EQ(tabbedRow(fp.first()), pad("acme rentals", 50) + QStringLiteral("\t12"));
    EXPECT_TRUE(host.shown.empty());
}

// An empty table is no failure: the loaders must stay silent here, since a box is how they report
// a read that went wrong.
TEST_F(ListLoaders, EmptyTablesGiveEmptyListsAndNoMessage)
{
    EXPECT_TRUE(companyRows(false).isEmpty());
    EXPECT_TRUE(departmentRows(true).isEmpty());
    EXPECT_EQ(accountRows(true).count, 0);
    EXPECT_TRUE(vendorRows(true).isEmpty());
    EXPECT_TRUE(journalRows(false).isEmpty());
    EXPECT_TRUE(jrnBatchRows(true).isEmpty());
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(ListLoaders, DepartmentsOfOneCompanyOrOfAll)
{
    addDepartments();
    EXPECT_EQ(texts(departmentRows(false, 7)), (QStringList{"0005 Admin", "0012 Maintenance"}));
    // Company 0 stands for all companies, the same as leaving the argument out. Leasing, number
    // 40, comes before Maintenance, number 12, because the name decides.
    EXPECT_EQ(texts(departmentRows(false, 0)), (QStringList{"0005 Admin", "0040 Leasing", "0012 Maintenance"}));
    EXPECT_EQ(texts(departmentRows(false)), texts(departmentRows(false, 0)));
    const QList<ListRow> fp = departmentRows(true, 12);
    ASSERT_EQ(fp.size(), 1);
    EXPECT_EQ(fp[0].text, pad("Leasing", 50));
    EXPECT_EQ(fp[0].key.toLongLong(), 40);
}

TEST_F(ListLoaders, AccountsByOrderCode)
{
    addAccounts();
    // The order code changes the text as well as the order. Code 1 puts major category, minor
    // category, a colon and the account number in front, so Petty Cash reads "001_010_:1" and
    // comes before Operating Cash with its 2. Code 2 puts the old number and sub number there, as
    // in "1000-01".
    const struct { int order; QStringList fp; QList<qint64> keys; } cases[] = {
        {0, {pad("Operating Cash", 50), pad("Petty Cash", 50), pad("Rent Income", 50)}, {42, 43, 50}},
        {1, {"001_010_:1 Petty Cash", "001_010_:2 Operating Cash", "003_030_:1 Rent Income"}, {43, 42, 50}},
        {2, {"1000-01 Operating Cash", "1000-02 Petty Cash", "4000-00 Rent Income"}, {42, 43, 50}},
    };
    for (const auto& c : cases) {
        const AccountRows rows = accountRows(true, c.order);
        EXPECT_EQ(texts(rows.rows), c.fp) << c.order;
        EXPECT_EQ(keys(rows.rows), c.keys) << c.order;
        EXPECT_EQ(rows.count, 3) << c.order;
    }
    // An unknown code leaves the order to the database, and still lists every account.
    EXPECT_EQ(accountRows(true, 9).count, 3);
    // The plain form starts with the key filled to four digits, 42 as "0042", not with the account
    // number.
    EXPECT_EQ(texts(accountRows(false).rows), (QStringList{"0042 Operating Cash", "0043 Petty Cash", "0050 Rent Income"}));
}

TEST_F(ListLoaders, AccountsOfOneMajorCategoryOrCashOnly)
{
    addAccounts();
    // Blanks around the category are ignored, so this finds the accounts of "003_".
    const AccountRows income = accountRows(false, 0, QStringLiteral(" 003_ "));
    EXPECT_EQ(texts(income.rows), (QStringList{"0050 Rent Income"}));
    EXPECT_EQ(income.count, 1);
    EXPECT_EQ(accountRows(false, 0, QStringLiteral("   ")).count, 3);   // a blank category is no filter

    // CashCategory goes in the place of a major category but picks out the cash accounts, here the
    // two under "001_" and "010_".
    EXPECT_EQ(keys(accountRows(false, 0, CashCategory).rows), (QList<qint64>{42, 43}));
}

TEST_F(ListLoaders, VendorsWithTheirOldNumbers)
{
    // One name has leading blanks and no old number. The plain form keeps the blanks, giving three
    // after "00012"; the other form trims them and shows the missing number as empty brackets.
    exec("INSERT INTO Vendors (VendorNumber, VendorName, OldNumber) VALUES (5, 'Plumbing Plus', 'P-17'), (12, '  Ace Electric', NULL)");
    EXPECT_EQ(texts(vendorRows(false)), (QStringList{"00012   Ace Electric", "00005 Plumbing Plus"}));
    EXPECT_EQ(texts(vendorRows(true)), (QStringList{"Ace Electric []", "Plumbing Plus [P-17]"}));
    EXPECT_EQ(keys(vendorRows(true)), (QList<qint64>{12, 5}));
}

TEST_F(ListLoaders, JournalsTrimmedWithoutKeys)
{
    // Names are trimmed at both ends in both forms. Journals carry no key, so tabbedRow returns
    // the text alone, without a tab.
    exec("INSERT INTO JournalNames (JournalName) VALUES ('Payroll   '), ('  Cash'), ('General')");
    for (const bool fp : {false, true}) {
        const QList<ListRow> rows = journalRows(fp);
        EXPECT_EQ(texts(rows), (QStringList{"Cash", "General", "Payroll"})) << fp;
        EXPECT_TRUE(rows[0].key.isNull());
        EXPECT_EQ(tabbedRow(rows[0]), QStringLiteral("Cash"));
    }
}

TEST_F(ListLoaders, JournalEntryTemplatesByName)
{
    exec("INSERT INTO BatchJrnHeader (Key, BatchName, Company) VALUES (3, 'Monthly rent', 1), (8, 'Accruals', 0)");
    EXPECT_EQ(texts(jrnBatchRows(false)), (QStringList{"00008 Accruals", "00003 Monthly rent"}));
    // Templates are padded to 30 characters, where companies, departments and accounts use 50.
    EXPECT_EQ(texts(jrnBatchRows(true)), (QStringList{pad("Accruals", 30), pad("Monthly rent", 30)}));
}

// Refuses the read of one table at a time and expects one critical box from its loader. The title
// is compared exactly, so the small g of getAccounts matters.
TEST_F(ListLoaders, ReadErrorsAreShownCriticalUnderTheLoadersName)
{
    const struct { const char* table; std::function<void()> load; const char* text; const char* title; } cases[] = {
        {"Company", [] { companyRows(false); }, "Error while reading Companies table: ", "TavrelGlobal_GetCompanies"},
        {"Department", [] { departmentRows(true, 7); }, "Error while reading Departments table: ", "TavrelGlobal_GetDepartments"},
        {"Accounts", [] { EXPECT_EQ(accountRows(true).count, 0); }, "Error while reading Accounts table: ", "TavrelGlobal_getAccounts"},
        {"Vendors", [] { vendorRows(true); }, "Error while reading Vendors table: ", "TavrelGlobal_GetVendors"},
        {"JournalNames", [] { journalRows(false); }, "Error while reading Journals table: ", "TavrelGlobal_GetJournals"},
        {"BatchJrnHeader", [] { jrnBatchRows(true); }, "Error while reading Batch Journal Header table: ", "TavrelGlobal_GetJrnBatches"},
    };
    if (gLedgerDb->isServer()) GTEST_SKIP() << "reads are refused through SQLite's authorizer";
    for (const auto& c : cases) {
        const QString refused = QString::fromLatin1(c.table);
        // The name is captured by value because the connection keeps the callback after this
        // round's local is gone. Only reads of that one table are refused; other access goes on as
        // usual.
        gLedgerDb->setAuthorizer([refused](db::Database::Access access, const QString& table) {
            return !(access == db::Database::Access::Read && table.compare(refused, Qt::CaseInsensitive) == 0);
        });
        // Cleared just before the load, so the count of one belongs to this loader alone.
        host.shown.clear();
        c.load();
        ASSERT_EQ(host.shown.size(), 1u) << c.table;
        EXPECT_TRUE(host.shown[0].text.startsWith(QString::fromLatin1(c.text))) << host.shown[0].text.toStdString();
        EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Error 3112"))) << host.shown[0].text.toStdString();
        EXPECT_EQ(host.shown[0].flags, Msg::Critical) << c.table;
        EXPECT_EQ(host.shown[0].title, QString::fromLatin1(c.title));
    }
}

// ---- on widgets ------------------------------------------------------------------------------

class ListFill : public ListLoaders {
protected:
    // Makes a control as a child of the form, which owns it and is where the loaders look it up by
    // object name. Without a tag the "Tag" property is not set at all, as on an ordinary control.
    template <class W>
    W* add(const char* name, const char* tag = "")
    {
        auto* w = new W(&form);
        w->setObjectName(QString::fromLatin1(name));
        if (*tag) w->setProperty("Tag", QString::fromLatin1(tag));
        return w;
    }
    QWidget form;
};

TEST_F(ListFill, TwoColumnListKeepsTextAndKey)
{
    addCompanies();
    auto* list = add<MultiColumnList>("lstCompanies", "FP");
    // A leftover row that the loader has to clear: the count afterwards is 3, not 4.
    list->addRow({QStringLiteral("left over")});
    GetCompanies(&form);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->text(0, 0), pad("acme rentals", 50));
    EXPECT_EQ(list->text(0, 1), QStringLiteral("12"));
    EXPECT_EQ(list->key(2).toLongLong(), 7);
    // Filling must not choose a row for the user.
    EXPECT_EQ(list->currentRow(), -1);

    // Looks for the text in column 0, selects the row found and returns its column 1. The text has
    // to be given as listed, padding included.
    EXPECT_EQ(SearchList(list, pad("Birch Court", 50), 0, 1), QStringLiteral("3"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->selectedRows(), (QList<int>{1}));

    // A miss returns an empty string and also takes away the selection of the search before, so no
    // stale row stays chosen.
    EXPECT_EQ(SearchList(list, QStringLiteral("Nobody"), 0, 1), QString());
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(list->selectedRows().isEmpty());
}

TEST_F(ListFill, PlainListsKeepTheKeyAsItemData)
{
    addDepartments();
    auto* combo = add<QComboBox>("lstDepartments");
    combo->setEditable(true);
    // Text typed into the edit line is not an item, but it too has to be gone after the fill.
    combo->setEditText(QStringLiteral("typed"));
    GetDepartments(&form, 7);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("0012 Maintenance"));
    EXPECT_EQ(combo->itemData(1).toLongLong(), 12);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), QString());
    // A plain list has no second column; asking for column 1 returns the key kept as item data.
    EXPECT_EQ(SearchList(combo, QStringLiteral("0005 Admin"), 0, 1), QStringLiteral("5"));
    EXPECT_EQ(combo->currentIndex(), 0);

    addAccounts();
    auto* accounts = add<QListWidget>("lstAccounts");
    // Takes the list itself, not the form, and returns the number of accounts. Order code 1 puts
    // account number 1, Petty Cash, first, but the untagged list shows the plain text with the
    // key.
    EXPECT_EQ(getAccounts(accounts, 1), 3);
    ASSERT_EQ(accounts->count(), 3);
    EXPECT_EQ(accounts->item(0)->text(), QStringLiteral("0043 Petty Cash"));
    EXPECT_EQ(accounts->item(0)->data(Qt::UserRole).toLongLong(), 43);
    EXPECT_EQ(accounts->currentRow(), -1);
    EXPECT_EQ(SearchList(accounts, QStringLiteral("0050 Rent Income"), 0, 1), QStringLiteral("50"));
    EXPECT_TRUE(accounts->item(2)->isSelected());
    EXPECT_EQ(SearchList(accounts, QStringLiteral("missing"), 0, 0), QString());
    EXPECT_TRUE(accounts->selectedItems().isEmpty());
}

TEST_F(ListFill, EachLoaderFillsItsNamedList)
{
    exec("INSERT INTO Vendors (VendorNumber, VendorName, OldNumber) VALUES (5, 'Plumbing Plus', 'P-17')");
    exec("INSERT INTO JournalNames (JournalName) VALUES ('Cash')");
    exec("INSERT INTO BatchJrnHeader (Key, BatchName) VALUES (3, 'Monthly')");
    // The object names are fixed by the loaders: each is handed the whole form and fills the list
    // it knows by name.
    auto* vendors = add<MultiColumnCombo>("lstVendors", "FP");
    auto* journals = add<MultiColumnCombo>("lstJournals", "FP");
    auto* batches = add<MultiColumnList>("lstBatch");
    GetVendors(&form);
    GetJournals(&form);
    GetJrnBatches(&form);
    EXPECT_EQ(vendors->text(0, 0), QStringLiteral("Plumbing Plus [P-17]"));
    EXPECT_EQ(vendors->text(0, 1), QStringLiteral("5"));
    EXPECT_EQ(vendors->currentRow(), -1);
    EXPECT_EQ(journals->text(0, 0), QStringLiteral("Cash"));
    EXPECT_EQ(journals->text(0, 1), QString());           // journal lists get no key column
    EXPECT_EQ(batches->text(0, 0), QStringLiteral("00003 Monthly"));   // not tagged "FP": one column
    EXPECT_EQ(batches->key(0).toLongLong(), 3);
}

}  // namespace
