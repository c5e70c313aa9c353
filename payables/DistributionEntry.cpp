/*
 * Reads, totals, checks and replaces the lines that split an invoice amount over companies,
 * departments and accounts. Grid rows go through chooseLines, which turns them into lines without
 * writing; the caller later hands those lines to replaceLines. The book passed along picks the
 * tables, so the same code serves invoices and templates. savedTotal and the loop in chooseLines
 * both filter with isComplete, which keeps the sum that is checked equal to the sum that is
 * stored.
 */
#include "payables/DistributionEntry.h"
#include "core/LogError.h"
#include "payables/EntryText.h"
#include "payables/InvoiceBook.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace DistributionEntry {

// An invoice without lines gives an empty vector, not an error. The table name is put into the
// text because a placeholder can only stand for a value; the key is bound.
std::vector<Line> readLines(db::Database& d, const InvoiceBook& book, qint64 invoiceKey)
{
    std::vector<Line> lines;
    for (db::Query q(d, QStringLiteral("SELECT Company, Department, Account, Amount, Journal FROM \"%1\" "
                                       "WHERE InvoiceKey = ? ORDER BY Seq").arg(book.distTable()),
                     {invoiceKey});
         q.next();)
        lines.push_back({qint32(q.integer(QStringLiteral("Company"))), qint32(q.integer(QStringLiteral("Department"))),
                         qint32(q.integer(QStringLiteral("Account"))), q.currency(QStringLiteral("Amount")),
                         q.text(QStringLiteral("Journal"))});
    return lines;
}

Currency total(const std::vector<Line>& lines)
{
    Currency sum;
    for (const Line& l : lines) sum += l.amount;
    return sum;
}

Currency storedTotal(db::Database& d, const InvoiceBook& book, qint64 invoiceKey)
{
    return total(readLines(d, book, invoiceKey));
}

// An invoice of 100.00 with one stored line of 80.00 opens with that line at 100.00. With two or
// more lines nothing tells which should take the difference, so they stay as they are and the
// clerk sees the mismatch.
std::vector<Line> openingLines(Currency invoiceAmount, std::vector<Line> lines)
{
    if (lines.size() == 1) lines[0].amount = invoiceAmount;
    return lines;
}

bool cmpDptMatch(db::Database& d) { return d.scalar(QStringLiteral("SELECT CmpDptMatch FROM Control")).toBool(); }

// The delete and the inserts share one transaction, so a failing insert does not leave the invoice
// without its old lines. The invoice save calls this inside a transaction of its own, so
// db::Transaction has to allow nesting. An empty vector just removes the lines.
void replaceLines(db::Database& d, const InvoiceBook& book, qint64 invoiceKey, const std::vector<Line>& lines)
{
    db::Transaction txn(d);
    d.execute(QStringLiteral("DELETE FROM \"%1\" WHERE InvoiceKey = ?").arg(book.distTable()), {invoiceKey});
    for (const Line& l : lines) {
        QVariantList values{invoiceKey, l.company, l.department, l.account, QVariant::fromValue(l.amount), l.journal};
        // Only the template table is given a Batch value; its placeholder comes last, so the key
        // is appended to the six common values.
        if (book.templates) {
            values << book.batchKey;
            d.execute(QStringLiteral("INSERT INTO \"%1\" (InvoiceKey, Company, Department, Account, Amount, Journal, Batch) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)").arg(book.distTable()),
                      values);
        } else {
            d.execute(QStringLiteral("INSERT INTO \"%1\" (InvoiceKey, Company, Department, Account, Amount, Journal) "
                                     "VALUES (?, ?, ?, ?, ?, ?)").arg(book.distTable()),
                      values);
        }
    }
    txn.commit();
}

// Company and department are judged by their text, the account by its key. A company text that
// matches no item therefore still counts, and chooseLines puts the invoice's company in its place.
// Account key 0 passes, -1 does not.
bool isComplete(const Row& row)
{
    return !Vb::Trim(row.companyText).isEmpty() && !Vb::Trim(row.departmentText).isEmpty() && !row.account.isNull() &&
           row.account.toLongLong() >= 0;
}

Currency shownTotal(const std::vector<Row>& rows)
{
    Currency total;
    for (const Row& r : rows) total += TavrelGlobal::typedMoney(r.amount).value_or(Currency());
    return total;
}

// With 60.00 in a complete row and 40.00 in a row lacking its account, shownTotal gives 100.00 but
// this gives 60.00, so SAVE refuses an invoice of 100.00.
Currency savedTotal(const std::vector<Row>& rows)
{
    Currency total;
    for (const Row& r : rows)
        if (isComplete(r)) total += TavrelGlobal::typedMoney(r.amount).value_or(Currency());
    return total;
}

Invoice readInvoice(db::Database& d, const InvoiceBook& book, qint64 invoiceKey)
{
    db::Query q(d, QStringLiteral("SELECT VendorNumber, Amount, Company, Department FROM \"%1\" WHERE InvoiceKey = ?")
                       .arg(book.invoiceTable()),
                {invoiceKey});
    if (!q.next()) throw AppError::noCurrentRecord();
    return {book, invoiceKey, qint32(q.integer(QStringLiteral("VendorNumber"))), q.currency(QStringLiteral("Amount")),
            qint32(q.integer(QStringLiteral("Company"))), qint32(q.integer(QStringLiteral("Department")))};
}

Result chooseLines(db::Database& d, const Invoice& invoice, const std::vector<Row>& rows, bool cmpDptMatch,
                   std::vector<Line>& chosen)
{
    const Proc proc("InvoiceDistributions_Save");
    chosen.clear();
    // Incomplete rows are checked too: an unreadable amount stops SAVE even in a row that would be
    // dropped. Past this loop typedMoney has a value for each row.
    for (const Row& r : rows) {
        if (!TavrelGlobal::typedMoney(r.amount)) {
            MessageHost::current().beep();
            LogError::ErrMsgBox(QStringLiteral("The amount \"%1\" %2").arg(Vb::Trim(r.amount), TavrelGlobal::amountRefusal(r.amount)),
                                Msg::OKOnly, Title);
            return Result::NotAmount;
        }
        if (const std::optional<QString> refusal = TavrelGlobal::controlCharacterRefusal(r.journal, QStringLiteral("Journal"))) {
            MessageHost::current().beep();
            LogError::ErrMsgBox(*refusal, Msg::OKOnly, Title);
            return Result::NotText;
        }
    }
    // Rows without company, department or account are dropped before the check, so the lines
    // that are stored are the lines that add up.
    if (savedTotal(rows) != invoice.amount) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(QStringLiteral("Distribution TOTAL must match Invoice AMOUNT."), Msg::OKOnly, QString());
        return Result::Mismatch;
    }
    try {
        QVariant vendorJournal = d.scalar(QStringLiteral("SELECT Journal FROM Vendors WHERE VendorNumber = ?"), {invoice.vendor});
        const QString vj = vendorJournal.isNull() ? QString() : vendorJournal.toString();
        std::vector<Line> lines;
        // The question covers the whole save: after one Yes, further differing rows pass unasked.
        // A No returns while the lines are still in the local vector, so chosen stays empty.
        bool asked = false;
        for (const Row& r : rows) {
            if (!isComplete(r)) continue;
            Line l;
            l.company = r.company.isNull() ? invoice.company : qint32(r.company.toLongLong());
            l.department = r.department.isNull() ? invoice.department : qint32(r.department.toLongLong());
            l.account = qint32(r.account.toLongLong());
            l.amount = TavrelGlobal::typedMoney(r.amount).value_or(Currency());
            l.journal = Vb::Trim(r.journal).isEmpty() ? vj : Vb::Trim(r.journal);
            if (cmpDptMatch && !asked && (l.company != invoice.company || l.department != invoice.department)) {
                asked = true;
                if (LogError::ErrMsgBox(QStringLiteral("A Company and/or Department does not match the invoice.\n\nSave anyway?"),
                                        Msg::YesNo, QString()) != Msg::Yes)
                    return Result::Declined;
            }
            lines.push_back(l);
        }
        chosen = std::move(lines);
        return Result::Chosen;
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
        return Result::Failed;
    }
}

}  // namespace DistributionEntry
