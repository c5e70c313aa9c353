/*
 * Manages batches of recurring invoice templates and copies templates into other invoice tables. A
 * batch is a BatchControl row, its templates are InvoicesBatch rows and their lines are
 * InvBatchDistributions rows. A copy starts with rowFromTemplate(), may be adjusted with
 * NewRow::set(), is stored by insertRow(), and gets its lines from copyTemplateLines() under the
 * key insertRow() returned. Fields are matched by position, not by name, so source and target
 * tables must keep their columns in the same order. Only removeBatch() opens a transaction;
 * callers of the copying steps provide their own to keep them together.
 */
#include "payables/RecurringBatches.h"
#include "core/LogError.h"
#include "payables/Memos.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"

namespace RecurringBatches {

namespace {

const QString kInvoiceKey = QStringLiteral("InvoiceKey");

// Gives the declared width of a text column, or the fallback when the column is not listed or
// declares no size.
int fieldWidth(db::Database& d, const QString& table, const QString& field, int fallback)
{
    for (const db::FieldDef& f : d.fields(table))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0 && f.size > 0) return f.size;
    return fallback;
}

}  // namespace

std::vector<Batch> batches(db::Database& d)
{
    std::vector<Batch> list;
    for (db::Query q(d, QStringLiteral("SELECT \"Key\", Name, LastDate, InvoiceOption FROM BatchControl ORDER BY Name, \"Key\""));
         q.next();)
        list.push_back({qint32(q.integer(QStringLiteral("Key"))), q.text(QStringLiteral("Name")),
                        q.dateTime(QStringLiteral("LastDate")), q.value(QStringLiteral("InvoiceOption"))});
    return list;
}

std::optional<qint32> addBatch(db::Database& d, const QString& name)
{
    const QString n = Vb::Trim(name);
    // A blank name is turned down silently and a long one with a message. Both return nullopt with
    // nothing stored.
    if (n.isEmpty()) return std::nullopt;
    const int width = fieldWidth(d, QStringLiteral("BatchControl"), QStringLiteral("Name"), 30);
    if (n.size() > width) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(QStringLiteral("The batch name may be at most %1 characters long.").arg(width), Msg::OKOnly, Title);
        return std::nullopt;
    }
    d.execute(QStringLiteral("INSERT INTO BatchControl (Name, LastDate) VALUES (?, ?)"), {n, Clock::now()});
    // Must be read straight after the insert, before another insert on this connection replaces
    // the value.
    return qint32(d.lastInsertId());
}

void setInvoiceOption(db::Database& d, qint32 key, int option)
{
    d.execute(QStringLiteral("UPDATE BatchControl SET InvoiceOption = ? WHERE \"Key\" = ?"), {qint16(option), key});
}

void removeBatch(db::Database& d, qint32 key)
{
    db::Transaction txn(d);
    // Memos go first because their keys are built from the template rows. Once those rows are
    // deleted, nothing here could tell which memos belonged to the batch.
    for (db::Query q(d, QStringLiteral("SELECT * FROM InvoicesBatch WHERE Batch = ?"), {key}); q.next();)
        TavrelGlobal::deleteMemos(d, TavrelGlobal::memoKey(q, true), true);
    // The subquery finds the lines through InvoicesBatch, so this has to run before the templates
    // themselves are deleted.
    d.execute(QStringLiteral("DELETE FROM InvBatchDistributions WHERE InvoiceKey IN "
                             "(SELECT InvoiceKey FROM InvoicesBatch WHERE Batch = ?)"),
              {key});
    d.execute(QStringLiteral("DELETE FROM InvoicesBatch WHERE Batch = ?"), {key});
    d.execute(QStringLiteral("DELETE FROM BatchControl WHERE \"Key\" = ?"), {key});
    txn.commit();
}

QString templateName(const db::RowValues& tmpl)
{
    return QStringLiteral("\"%1\" of vendor %2")
        .arg(Vb::Trim(tmpl.text(QStringLiteral("InvoiceNumber"))))
        .arg(tmpl.integer(QStringLiteral("VendorNumber")));
}

// The table name is put into the SQL text because a name cannot be a bound parameter; vendor and
// number are bound. A null vendor equals nothing in SQL, so the answer is then false.
bool numberTaken(db::Database& d, const QString& table, const QVariant& vendor, const QString& number)
{
    return d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE VendorNumber = ? AND InvoiceNumber = ?").arg(table),
                    {vendor, number})
               .toLongLong() > 0;
}

// Changes a column the row already has and never adds one. An unknown name raises an error, so a
// misspelt column cannot be dropped unnoticed.
void NewRow::set(const QString& name, const QVariant& value)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            values[i] = value;
            return;
        }
    throw AppError::itemNotFound(name);
}

QVariant NewRow::get(const QString& name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return values[i];
    throw AppError::itemNotFound(name);
}

NewRow rowFromTemplate(db::Database& d, const db::RowValues& tmpl, const QString& targetTable, bool blankText)
{
    NewRow row;
    row.table = targetTable;
    const QList<db::FieldDef> target = d.fields(targetTable);
    // Stops at the shorter of the two tables, so extra columns at the end of either are left out
    // of the copy.
    const int count = std::min<int>(int(target.size()), tmpl.fieldCount());
    for (int i = 0; i < count; ++i) {
        // Leaving the key out lets the target table give the new row its own. It also means that
        // set() and get() raise an error for InvoiceKey on such a row.
        if (tmpl.fieldName(i).compare(kInvoiceKey, Qt::CaseInsensitive) == 0) continue;
        QVariant v = tmpl.value(i);
        const db::FieldType type = tmpl.fieldType(i);
        const bool text = type == db::FieldType::Text || type == db::FieldType::Memo;
        // With blankText, a null or empty text becomes a single blank; numbers and dates that are
        // null stay null.
        if (blankText && text && (v.isNull() || v.toString().isEmpty())) v = QStringLiteral(" ");
        // The name comes from the target and the value from the template at the same position,
        // which is where the matching column order matters.
        row.names << target[i].name;
        row.values << v;
    }
    return row;
}

qint64 insertRow(db::Database& d, const NewRow& row)
{
    QStringList columns, marks;
    // Columns and question marks are built in the order of row.names, so row.values must run
    // parallel to it.
    for (const QString& n : row.names) {
        columns << QStringLiteral("\"%1\"").arg(n);
        marks << QStringLiteral("?");
    }
    d.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(row.table, columns.join(QStringLiteral(", ")),
                                                                      marks.join(QStringLiteral(", "))),
              row.values);
    return d.lastInsertId();
}

int copyTemplateLines(db::Database& d, qint64 templateKey, qint64 newKey, const QString& targetLinesTable)
{
    // Clears whatever lines already stand under the new key, so copying again replaces the lines
    // instead of doubling them.
    d.execute(QStringLiteral("DELETE FROM \"%1\" WHERE InvoiceKey = ?").arg(targetLinesTable), {newKey});
    const QList<db::FieldDef> target = d.fields(targetLinesTable);
    int copied = 0;
    // Reading by Seq matters because the copies are numbered in the order they are inserted;
    // another order would rearrange the invoice's lines.
    for (db::Query q(d, QStringLiteral("SELECT * FROM InvBatchDistributions WHERE InvoiceKey = ? ORDER BY Seq"), {templateKey});
         q.next();) {
        NewRow line;
        line.table = targetLinesTable;
        const int count = std::min<int>(int(target.size()), q.fieldCount());
        for (int i = 0; i < count; ++i) {
            if (target[i].type == db::FieldType::Counter) continue;   // the line's row order numbers itself
            line.names << target[i].name;
            // Every field keeps its template value except InvoiceKey, which ties the line to the
            // new invoice.
            line.values << (target[i].name.compare(kInvoiceKey, Qt::CaseInsensitive) == 0 ? QVariant(newKey) : q.value(i));
        }
        insertRow(d, line);
        ++copied;
    }
    // 0 means that the template has no lines.
    return copied;
}

// Hands out the stored counter and saves the next one: BatchCheck 57 returns 57 and leaves 58.
// Without a row for the company and department, FirstBatchCheck is returned and a row is added. In
// a caller's transaction that is rolled back, the counter goes back too.
qint32 takeBatchCheckNumber(db::Database& d, qint32 company, qint32 department)
{
    try {
        qint64 number = FirstBatchCheck;
        bool found = false;
        {
            db::Query q(d, QStringLiteral("SELECT BatchCheck FROM CheckNumbers WHERE Company = ? AND Department = ?"),
                        {company, department});
            if (q.next()) {
                found = true;
                // A row the check run added later has no counter yet: it starts where every counter starts.
                if (!q.isNull(QStringLiteral("BatchCheck"))) number = q.integer(QStringLiteral("BatchCheck"));
            }
        }
        // The largest qint32 is refused because number + 1 must still fit: 2147483646 is the last
        // number given out, leaving a counter that the next call rejects.
        if (number <= 0 || number >= 2147483647) throw AppError::overflow();
        // A new row starts with CheckNumber 0, and an existing row keeps its CheckNumber, since
        // only BatchCheck is counted here.
        if (found)
            d.execute(QStringLiteral("UPDATE CheckNumbers SET BatchCheck = ? WHERE Company = ? AND Department = ?"),
                      {number + 1, company, department});
        else
            d.execute(QStringLiteral("INSERT INTO CheckNumbers (Company, Department, CheckNumber, BatchCheck) VALUES (?, ?, 0, ?)"),
                      {company, department, number + 1});
        return qint32(number);
    } catch (const AppError& e) {
        // Keeps the original error number, so callers can still tell the cause, and adds which
        // company and department failed.
        throw AppError(e.number(), QStringLiteral("The automatic check number of company %1, department %2 could not be taken: %3")
                                       .arg(company)
                                       .arg(department)
                                       .arg(e.description()));
    }
}

// The table is a parameter because templates and invoices are kept in different tables, each with
// its own declared width; 32 is used when none is declared.
int invoiceNumberWidth(db::Database& d, const QString& table)
{
    return fieldWidth(d, table, QStringLiteral("InvoiceNumber"), 32);
}

}  // namespace RecurringBatches
