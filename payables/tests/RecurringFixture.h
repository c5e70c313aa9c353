/*
 * Builds recurring batches in the payables ledger and reads back what a batch run made of them.
 * The key from addBatch ties everything together: addTemplate stores it in the template and its
 * distribution lines and builds the memo key from it. Tests then run the batch and compare
 * invoiceNumbers, or take footprint before and after a run that should change nothing.
 */
#pragma once
// Recurring batches on the payables ledger: a batch, its templates with lines and memos.
#include "PayablesFixture.h"
#include "payables/RecurringBatches.h"
#include "payables/Memos.h"

class RecurringTest : public PayablesTest {
protected:
    // option is a QVariant so that a test can also store NULL. LastDate is fixed at 2 January
    // 2026, 9:00.
    qint32 addBatch(const QString& name, const QVariant& option)
    {
        ledger().execute(QStringLiteral("INSERT INTO BatchControl (Name, LastDate, InvoiceOption) VALUES (?, ?, ?)"),
                         {name, QDateTime(QDate(2026, 1, 2), QTime(9, 0)), option});
        return qint32(ledger().lastInsertId());
    }
    // An aggregate, so a test names just the leading fields: {acme, "Water"} gives 100.00, one
    // line, frequency 3 and no memo.
    struct Template {
        qint32 vendor = 0;
        QString description;
        const char* amount = "100.00";
        qint32 checkNumber = 0;
        QVariant checkDate;
        QVariant dueDate;          // next due date
        QVariant frequency = 3;    // monthly
        int lines = 1;
        QString memo;
    };
    // A template of Harbor Rentals / Pier 9 with its lines and memo.
    qint64 addTemplate(qint32 batch, const Template& t)
    {
        ledger().execute(QStringLiteral("INSERT INTO InvoicesBatch (VendorNumber, InvoiceNumber, \"Date\", PayDueDate, Amount, "
                                        "PayFlag, CheckGroup, CheckNumber, CheckDate, Company, Department, Batch) "
                                        "VALUES (?, ?, '2026-01-01', ?, ?, ?, 0, ?, ?, 1, 10, ?)"),
                         {t.vendor, t.description, t.dueDate, QVariant::fromValue(cur(t.amount)), t.frequency, t.checkNumber,
                          t.checkDate, batch});
        // Read before the lines are inserted, because those inserts change the last id.
        const qint64 key = ledger().lastInsertId();
        // With lines = 3 the accounts are 5000, 5001 and 5002, each with the template's full
        // amount; lines = 0 leaves a template without distributions.
        for (int i = 0; i < t.lines; ++i)
            ledger().execute(QStringLiteral("INSERT INTO InvBatchDistributions (InvoiceKey, Company, Department, Account, Amount, "
                                            "Journal, Batch) VALUES (?, 1, 10, ?, ?, 'Rent', ?)"),
                             {key, 5000 + i, QVariant::fromValue(cur(t.amount)), batch});
        // An empty memo writes no memo at all, so the Memos count in footprint stays unaffected.
        if (!t.memo.isEmpty())
            TavrelGlobal::writeMemo(ledger(), TavrelGlobal::memoKey(t.vendor, 1, 10, 0, batch, true), t.memo, true);
        return key;
    }
    void addInvoice(qint32 vendor, const QString& number)
    {
        ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, Company, Department) VALUES (?, ?, 1, 10)"),
                         {vendor, number});
    }
    QStringList invoiceNumbers(const QString& table = QStringLiteral("Invoices"))
    {
        QStringList n;
        // A table name cannot be a bound parameter, hence arg. Sorting by key lists the invoices
        // in the order they were added.
        for (db::Query q(ledger(), QStringLiteral("SELECT InvoiceNumber FROM \"%1\" ORDER BY InvoiceKey").arg(table)); q.next();)
            n << q.text(QStringLiteral("InvoiceNumber"));
        return n;
    }
    // Rows that the runs write, to show that a failure left nothing behind.
    QString footprint()
    {
        // Four row counts and the list of due dates. Apart from the due dates, a changed value
        // inside an existing row does not show here.
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(count(QStringLiteral("SELECT count(*) FROM Invoices")))
            .arg(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions")))
            .arg(count(QStringLiteral("SELECT count(*) FROM Memos WHERE VendorNumber > 0")))
            .arg(count(QStringLiteral("SELECT count(*) FROM CheckNumbers")))
            .arg(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT PayDueDate FROM InvoicesBatch ORDER BY InvoiceKey")));
    }
};
