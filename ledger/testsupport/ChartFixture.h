/*
 * Sets up a small chart of accounts before each test and gives the tests short ways to extend it
 * and read it back. The base class is asked for the base categories, and SetUp then adds the
 * sub-categories before the accounts that refer to them. The helpers use SQL on the tables
 * directly, so a test sees what was stored and not what the chart code reports.
 */
#pragma once
// A ledger with the base categories and a few sub-categories and accounts:
//   001_ Assets > 006_ Cash (accounts Checking 1, Savings 2, Petty 3) > 007_ Banks
//   005_ Expenses > 008_ Repairs (account Plumbing 1)
#include "ledger/testsupport/LedgerFixture.h"
#include "ledger/ChartOfAccounts.h"
#include "ledger/LedgerGlobals.h"

class ChartTest : public LedgerTest {
protected:
    ChartTest() : LedgerTest(DataFolder::Chart::BaseCategories) {}

    void SetUp() override
    {
        LedgerTest::SetUp();
        // This global outlives a single test, so it is reset before each one.
        TavrelGlobal::gCategoryKey = 0;
        addCategory(QStringLiteral("006_"), QStringLiteral("001_"), QStringLiteral("Cash"), 6);
        addCategory(QStringLiteral("007_"), QStringLiteral("006_"), QStringLiteral("Banks"), 7);
        addCategory(QStringLiteral("008_"), QStringLiteral("005_"), QStringLiteral("Repairs"), 8);
        checking = addAccount(QStringLiteral("006_"), 1, QStringLiteral("Checking"));
        savings = addAccount(QStringLiteral("006_"), 2, QStringLiteral("Savings"));
        petty = addAccount(QStringLiteral("006_"), 3, QStringLiteral("Petty"));
        plumbing = addAccount(QStringLiteral("008_"), 1, QStringLiteral("Plumbing"), QStringLiteral("005_"));
    }

    // A sequence left out is passed on as an empty QVariant, not as 0.
    void addCategory(const QString& key, const QString& subOf, const QString& description, const QVariant& sequence = {})
    {
        ledger().execute(QStringLiteral("INSERT INTO Category (Key, SubOf, CategoryDescription, Sequence) VALUES (?, ?, ?, ?)"),
                         {key, subOf, description, sequence});
    }
    // The number belongs to the category and can repeat: Checking and Plumbing are both 1. Tests
    // therefore identify an account by the returned key. Accounts outside 001_ must pass their own
    // major category.
    qint64 addAccount(const QString& category, int number, const QString& description,
                      const QString& major = QStringLiteral("001_"))
    {
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Description, MajorCategory, MinorCategory, \"Account Number\") "
                                        "VALUES (?, ?, ?, ?)"),
                         {description, major, category, number});
        return ledger().lastInsertId();
    }
    // "Key SubOf Description Sequence" of every row, in stored order.
    QStringList storedCategories()
    {
        QStringList rows;
        for (db::Query q(ledger(), QStringLiteral("SELECT * FROM Category ORDER BY ") + ChartOfAccounts::CategoryOrder); q.next();)
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.text(QStringLiteral("Key")), q.text(QStringLiteral("SubOf")),
                                                      q.text(QStringLiteral("CategoryDescription")))
                        .arg(q.integer(QStringLiteral("Sequence")));
        return rows;
    }
    int accountNumber(qint64 key)
    {
        return int(ledger().scalar(QStringLiteral("SELECT \"Account Number\" FROM Accounts WHERE Key = ?"), {key}).toLongLong());
    }
    QString accountField(qint64 key, const QString& field)
    {
        db::Query q(ledger(), QStringLiteral("SELECT * FROM Accounts WHERE Key = ?"), {key});
        return q.next() ? q.text(field) : QStringLiteral("<none>");
    }

    qint64 checking = 0, savings = 0, petty = 0, plumbing = 0;
};
