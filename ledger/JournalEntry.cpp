/*
 * Turns a manual journal entry into staged ledger rows once it has been tested. One predicate,
 * isSaved, decides which lines count; the balance sum, the department search and the staging loop
 * share it, so the lines judged are the lines written. check gives a verdict and message words it.
 * save repeats only the department test, leaving the other verdicts to its caller, then settles
 * the source and stages the rows under one transaction.
 */
#include "ledger/JournalEntry.h"
#include "ledger/LedgerRow.h"
#include "ledger/Templates.h"
#include "core/ControlTable.h"
#include "core/LedgerDb.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"

namespace JournalEntry {


bool amountEmpty(const Line& line) { return Vb::Trim(line.amount).isEmpty(); }

// An amount of "0.00" is not empty, yet its line is not saved. The account test reads
// accountBlank, so a null account key alone does not drop a line.
bool isSaved(const Line& line)
{
    return !amountEmpty(line) && !Vb::ValCurrency(line.amount).isZero() && !line.accountBlank;
}

Currency total(const std::vector<Line>& lines)
{
    Currency sum;
    for (const Line& line : lines)
        if (!amountEmpty(line)) sum += Vb::ValCurrency(line.amount);
    return sum;
}

// With 100.00 on a line that has an account and -100.00 on one that has none, total() gives 0 but
// this gives 100.00, and check() answers Unbalanced.
Currency savedTotal(const std::vector<Line>& lines)
{
    Currency sum;
    for (const Line& line : lines)
        if (isSaved(line)) sum += Vb::ValCurrency(line.amount);
    return sum;
}

// Lines that will not be saved are passed over but still counted: a blank first row and a saved
// second row without department give 2.
int lineWithoutDepartment(const std::vector<Line>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (isSaved(lines[i]) && (lines[i].department.isNull() || !lines[i].department.isValid())) return int(i) + 1;
    return 0;
}

// The first failing test decides the answer. Unbalanced is worded as a question, so it comes last,
// after everything that refuses the entry outright.
Check check(const Entry& entry)
{
    bool anyAmount = false;
    for (const Line& line : entry.lines)
        if (!amountEmpty(line) && !Vb::ValCurrency(line.amount).isZero()) anyAmount = true;
    if (!anyAmount) return Check::NoEntries;
    if (entry.company.isNull()) return Check::NoCompany;
    if (Vb::Trim(entry.journal).size() > TavrelGlobal::JournalWidth) return Check::JournalTooLong;
    if (lineWithoutDepartment(entry.lines) > 0) return Check::NoDepartment;
    if (!savedTotal(entry.lines).isZero()) return Check::Unbalanced;
    return Check::Ready;
}

QString message(Check result, int line)
{
    switch (result) {
    case Check::NoEntries: return QStringLiteral("No entries to save.");
    case Check::NoCompany: return QStringLiteral("No company selected.");
    case Check::JournalTooLong:
        return QStringLiteral("The journal name is longer than %1 characters. Choose another journal.").arg(TavrelGlobal::JournalWidth);
    case Check::NoDepartment:
        return QStringLiteral("Line %1 has no department. Choose its department before saving.").arg(line);
    case Check::Unbalanced: return QStringLiteral("Entries do not balance.  Save anyway?");
    case Check::Ready: break;
    }
    return QString();
}

Saved save(db::Database& ledger, const Entry& entry)
{
    // Tested before the transaction opens, so this refusal takes no number and writes nothing.
    if (const int line = lineWithoutDepartment(entry.lines))
        throw AppError(JetError::RequiredNull, message(Check::NoDepartment, line));
    Saved saved;
    saved.source = entry.source;
    db::Transaction txn(ledger);
    // A blank source with check number "1045" skips the numbering and becomes "*" below.
    if (Vb::Trim(saved.source).isEmpty() && Vb::Val(entry.checkNumber) == 0) {
        try {
            // Numbering has a transaction of its own inside txn, so its failure can be swallowed
            // while the staging goes on.
            db::Transaction numbering(ledger);
            saved.source = takeSourceNumber(ledger);
            numbering.commit();
        } catch (const AppError&) {
            // The entry is saved without a number ("*" below).
        }
    }
    if (Vb::Trim(saved.source).isEmpty()) saved.source = QStringLiteral("*");

    // One row object serves all lines: the header values are set once, and the loop must assign
    // every per-line field or the previous line's value would carry over.
    TavrelGlobal::LedgerRow row;
    row.company = TavrelGlobal::optionalKey(entry.company);
    row.date = entry.date;
    row.check = qint64(Vb::Val(entry.checkNumber));
    // No journal chosen stages none.
    if (!Vb::Trim(entry.journal).isEmpty()) row.journal = TavrelGlobal::stagedJournal(entry.journal);
    row.source = saved.source;
    TavrelGlobal::LedgerRowWriter rows(ledger);
    for (const Line& line : entry.lines) {
        if (!isSaved(line)) continue;
        row.department = TavrelGlobal::optionalKey(line.department);
        row.account = TavrelGlobal::optionalKey(line.account);
        row.description = line.description;
        row.amount = Vb::ValCurrency(line.amount);
        rows.stageRow(row);
        ++saved.staged;
    }
    txn.commit();
    return saved;
}

Saved save(const Entry& entry) { return save(TavrelGlobal::ledgerDb(), entry); }

QString takeSourceNumber(db::Database& ledger)
{
    // Without a counter value the empty result makes save() fall back to "*".
    const std::optional<qint64> n = ControlTable::takeNext(ledger, ControlTable::Counter::GLSourceNumber);
    if (!n) return QString();
    return QStringLiteral("J-") + Vb::Format(*n, QStringLiteral("000000"));
}

Lists lists()
{
    Lists l;
    l.templates = TavrelGlobal::jrnBatchRows(true);
    l.companies = TavrelGlobal::companyRows(true);
    l.journals = TavrelGlobal::journalRows(false);
    l.accounts = TavrelGlobal::accountRows(true, 0).rows;
    return l;
}

QList<TavrelGlobal::ListRow> departments(qint32 company) { return TavrelGlobal::departmentRows(true, company); }

Template readTemplate(qint64 key) { return readTemplate(TavrelGlobal::ledgerDb(), key); }

Template readTemplate(db::Database& ledger, qint64 key) { return Templates::read(ledger, key); }

}  // namespace JournalEntry
