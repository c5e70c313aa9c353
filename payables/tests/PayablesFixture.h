/*
 * Gives a payables test a prepared ledger, helpers that write rows into it, and readers that take
 * single values back out by SQL. The base fixture supplies the ledger; SetUp then points the
 * TavrelGlobal globals at this test's folder and databases, and TearDown resets them before the
 * base fixture is taken down. A test usually adds rows for acme or bolt, runs the code it checks,
 * and compares the tables through count and money.
 */
#pragma once
// A new ledger with two companies, their departments and three vendors, in invoice mode.
#include "ledger/testsupport/LedgerFixture.h"
#include "payables/InvoiceEntry.h"
#include "payables/InvoiceBook.h"

class PayablesTest : public LedgerTest {
protected:
    void SetUp() override
    {
        // Comes first because the steps below already use the base fixture's ledger.
        LedgerTest::SetUp();
        // Payables work on the ledger as the program leaves it after its first start.
        ASSERT_EQ(TavrelGlobal::VersionCheck(), TavrelGlobal::VersionCheckResult::Upgraded);
        // The batch key and this mode are process-wide, so what an earlier test left there would
        // otherwise reach this one.
        TavrelGlobal::setInvoiceMode(false);
        TavrelGlobal::gBatchKey = 0;
        // "aplaser.log" and the error log of this test.
        TavrelGlobal::gDataFolder = folder.path() + QLatin1Char('/');
        TavrelGlobal::gHestraDb = DataFolder::createHestraDb(hestraTarget());
        addCompany(1, 12, 2026, QStringLiteral("Harbor Rentals"));
        addCompany(2, 12, 2026, QStringLiteral("Lakeside Homes"));
        addDepartment(10, 1, QStringLiteral("Pier 9"));
        addDepartment(11, 1, QStringLiteral("Dock Street"));
        addDepartment(20, 2, QStringLiteral("North Shore"));
        // Acme gets a default journal while Bolt's Journal is NULL, so tests have a vendor of
        // either kind.
        acme = addVendor(QStringLiteral("Acme Plumbing"), QStringLiteral("Repairs"));
        bolt = addVendor(QStringLiteral("Bolt Electric"));
    }
    void TearDown() override
    {
        TavrelGlobal::setInvoiceMode(false);
        TavrelGlobal::gBatchKey = 0;
        TavrelGlobal::gDataFolder.clear();
        TavrelGlobal::gHestraDb.reset();
        LedgerTest::TearDown();
    }

    qint32 addVendor(const QString& name, const QVariant& journal = QVariant())
    {
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorName, Journal) VALUES (?, ?)"), {name, journal});
        // Must directly follow the insert, since another insert on the connection would change the
        // id.
        return qint32(ledger().lastInsertId());
    }
    // An omitted journal is stored as one blank, not as NULL or an empty string.
    void addDefaultLine(qint32 vendor, qint32 company, qint32 department, qint32 account, const char* amount,
                        const QString& journal = QStringLiteral(" "))
    {
        ledger().execute(QStringLiteral("INSERT INTO VendorCategories (VendorNumber, Company, Department, Account, Amount, "
                                        "JournalName) VALUES (?, ?, ?, ?, ?, ?)"),
                         {vendor, company, department, account, QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))),
                          journal});
    }
    // An invoice of Harbor Rentals / Pier 9 as the window would hand it over.
    InvoiceEntry::Form form(qint32 vendor, const QString& number, const QString& amount)
    {
        // Date and amount stay text, as typed. Company 1 and department 10 are the rows that SetUp
        // added.
        InvoiceEntry::Form f;
        f.vendor = vendor;
        f.invoiceNumber = number;
        f.date = QStringLiteral("03/15/2026");
        f.amount = amount;
        f.company = 1;
        f.department = 10;
        f.checkGroup = 0;
        return f;
    }
    InvoiceEntry::Result save(const InvoiceEntry::Form& f, InvoiceEntry::Context ctx = {})
    {
        return InvoiceEntry::save(ledger(), f, ctx);
    }
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        // A null or non-numeric value converts to 0, so 0 does not prove that a row was found.
        return ledger().scalar(sql, params).toLongLong();
    }
    Currency money(const QString& sql, const QVariantList& params = {})
    {
        return ledger().scalar(sql, params).value<Currency>();
    }
    static Currency cur(const char* text) { return Currency::parse(QString::fromLatin1(text)); }

    qint32 acme = 0;
    qint32 bolt = 0;
};
