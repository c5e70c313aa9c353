/*
 * Keeps journal batch templates in two tables, one BatchJrnHeader row per key and its lines in
 * BatchJrnEntries, and turns them into JournalEntry::Template values and back. A new batch starts
 * in addNew() as a header holding just a name; the key it returns is what read(), save() and
 * remove() take. Amounts are padded text in memory and currency in the table, converted on the way
 * through. Overloads without a database argument work on TavrelGlobal::ledgerDb().
 */
#include "ledger/Templates.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"

namespace Templates {

QString amountText(const Currency& amount)
{
    return MoneyText::padded(amount, MoneyText::Digits7, 11);
}

JournalEntry::Template read(qint64 key) { return read(TavrelGlobal::ledgerDb(), key); }

JournalEntry::Template read(db::Database& ledger, qint64 key)
{
    const Proc proc("TavrelGlobal_GetJrnBatchEntries");
    JournalEntry::Template t;
    db::Query header(ledger, QStringLiteral("SELECT \"Company\", \"Journal\", \"Source\" FROM \"BatchJrnHeader\" WHERE \"Key\" = ?"),
                     {key});
    // An unknown key is no error: the caller gets a default template with no lines added.
    if (!header.next()) return t;
    const QVariant company = header.value(QStringLiteral("Company"));
    // A null or negative company leaves the template's default in place.
    if (!company.isNull() && company.toLongLong() >= 0) t.company = company.toLongLong();
    t.journal = Vb::Trim(header.text(QStringLiteral("Journal")));
    // Not trimmed, unlike the journal: a source that save() stored as one space comes back as that
    // space.
    t.source = header.text(QStringLiteral("Source"));
    db::Query lines(ledger, QStringLiteral("SELECT \"Department\", \"Account\", \"Description\", \"Amount\" FROM \"BatchJrnEntries\" "
                                           "WHERE \"Key\" = ? ORDER BY \"Seq\""),
                    {key});
    while (lines.next()) {
        JournalEntry::Line line;
        line.department = lines.value(QStringLiteral("Department"));
        line.account = lines.value(QStringLiteral("Account"));
        // save() goes by this flag, so an entry stored without an account is dropped when the
        // template read here is saved again.
        line.accountBlank = line.account.isNull();
        line.description = lines.text(QStringLiteral("Description"));
        // A null amount leaves the line's default text, so it is not shown as a zero.
        if (!lines.isNull(QStringLiteral("Amount"))) line.amount = amountText(lines.currency(QStringLiteral("Amount")));
        t.lines.push_back(std::move(line));
    }
    return t;
}

Currency total(const JournalEntry::Template& t) { return JournalEntry::total(t.lines); }

void save(qint64 key, const Contents& contents) { save(TavrelGlobal::ledgerDb(), key, contents); }

void save(db::Database& ledger, qint64 key, const Contents& contents)
{
    const QString source = Vb::Trim(contents.source).isEmpty() ? QStringLiteral(" ") : contents.source;
    // Header and lines commit together, since the old lines are deleted before the new ones are
    // written.
    db::Transaction txn(ledger);
    const bool exists = ledger.scalar(QStringLiteral("SELECT COUNT(*) FROM \"BatchJrnHeader\" WHERE \"Key\" = ?"), {key})
                            .toLongLong() > 0;
    if (!exists) {
        ledger.execute(QStringLiteral("INSERT INTO \"BatchJrnHeader\" (\"Key\", \"Company\", \"Journal\", \"Source\") VALUES (?, ?, ?, ?)"),
                       {key, contents.company, Vb::Trim(contents.journal).isEmpty() ? QVariant() : QVariant(contents.journal), source});
    } else if (Vb::Trim(contents.journal).isEmpty()) {
        // A blank journal leaves the stored one alone: with "GJ" stored and "  " passed in, "GJ"
        // stays. Only the insert above turns a blank into null.
        ledger.execute(QStringLiteral("UPDATE \"BatchJrnHeader\" SET \"Company\" = ?, \"Source\" = ? WHERE \"Key\" = ?"),
                       {contents.company, source, key});
    } else {
        ledger.execute(QStringLiteral("UPDATE \"BatchJrnHeader\" SET \"Company\" = ?, \"Journal\" = ?, \"Source\" = ? WHERE \"Key\" = ?"),
                       {contents.company, contents.journal, source, key});
    }
    ledger.execute(QStringLiteral("DELETE FROM \"BatchJrnEntries\" WHERE \"Key\" = ?"), {key});
    for (const JournalEntry::Line& line : contents.lines) {
        // Of three lines whose second has no account, two are stored.
        if (line.accountBlank) continue;
        // A null department is stored as 0 and so reads back as 0.
        ledger.execute(QStringLiteral("INSERT INTO \"BatchJrnEntries\" (\"Key\", \"Department\", \"Account\", \"Description\", \"Amount\") "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {key, line.department.isNull() ? QVariant(0) : QVariant(line.department.toLongLong()), line.account,
                        line.description, QVariant::fromValue(Vb::ValCurrency(line.amount))});
    }
    txn.commit();
}

QString nameRefusal(const QString& name)
{
    if (Vb::Trim(name).isEmpty()) return QStringLiteral("Type a name for the new batch.");
    // The untrimmed length counts, so leading and trailing spaces use up the width; addNew()
    // stores them too.
    if (name.size() > NameWidth) return QStringLiteral("A batch name holds at most %1 characters.").arg(NameWidth);
    return QString();
}

qint64 addNew(const QString& name) { return addNew(TavrelGlobal::ledgerDb(), name); }

qint64 addNew(db::Database& ledger, const QString& name)
{
    const QString refusal = nameRefusal(name);
    if (!refusal.isEmpty()) throw AppError(JetError::FieldTooSmall, refusal);
    ledger.execute(QStringLiteral("INSERT INTO \"BatchJrnHeader\" (\"BatchName\") VALUES (?)"), {name});
    return ledger.lastInsertId();
}

void remove(qint64 key) { remove(TavrelGlobal::ledgerDb(), key); }

void remove(db::Database& ledger, qint64 key)
{
    db::Transaction txn(ledger);
    // Lines go first, so none is left without its header at any step.
    ledger.execute(QStringLiteral("DELETE FROM \"BatchJrnEntries\" WHERE \"Key\" = ?"), {key});
    ledger.execute(QStringLiteral("DELETE FROM \"BatchJrnHeader\" WHERE \"Key\" = ?"), {key});
    txn.commit();
}

}  // namespace Templates
