/*
 * Lists, adds, renames and removes the journal names a user can choose from. add and rename pass
 * the new name through check, which compares it with what names reads from the table, and write
 * only when refuse finds nothing to show. The three writers share one pattern: database errors are
 * caught inside, reported to the user and turned into false, so an AppError does not reach the
 * caller.
 */
#include "ledger/JournalNameRules.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"

namespace JournalNameRules {

namespace {

const QString kTable = QStringLiteral("JournalNames");
const QString kField = QStringLiteral("JournalName");

// One row of the stored name; an empty name also finds a row whose name is missing.
db::Recordset rowOf(db::Database& d, const QString& stored)
{
    return d.openTable(kTable, QStringLiteral("COALESCE(JournalName, '') = ?"), {stored});
}

// Returns true when the name was refused and the user has been told, so the caller just stops.
bool refuse(Refusal refusal, const QString& name)
{
    if (refusal == Refusal::None) return false;
    MsgBox(refusalText(refusal, name), Msg::Exclamation, Title);   // a notice, not an error to log
    return true;
}

// The result is false in every case, which lets a catch block return it directly.
bool reportFailure(const AppError& e)
{
    LogError::ReportError(e, QStringLiteral("Error while writing Journal Names table: "), Msg::Critical, Title);
    return false;
}

}  // namespace

QStringList names(db::Database& d)
{
    const Proc proc("JournalNames_names");
    QStringList out;
    db::Query q(d, QStringLiteral("SELECT JournalName FROM JournalNames ORDER BY JournalName"));
    while (q.next()) out << q.text(kField);
    return out;
}

Refusal check(db::Database& d, const QString& name, const QString& replacing)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return Refusal::Blank;
    if (trimmed.size() > TavrelGlobal::JournalWidth) return Refusal::TooLong;
    // A null replacing means a name is being added, so there is no row to pass over and the skip
    // counts as used up.
    bool skipped = replacing.isNull();
    // Renaming "Cash" to "CASH" passes over the one "Cash" row and is allowed; if the table holds
    // "Cash" twice, the second row makes it a Duplicate.
    for (const QString& other : names(d)) {
        // The row being renamed is passed over once; a second row of that name still counts.
        if (!skipped && other == replacing) { skipped = true; continue; }
        if (other.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0) return Refusal::Duplicate;
    }
    return Refusal::None;
}

QString refusalText(Refusal refusal, const QString& name)
{
    switch (refusal) {
    case Refusal::Blank:
        return QStringLiteral("A journal name cannot be blank.");
    case Refusal::TooLong:
        return QStringLiteral("A journal name can be at most %1 characters long.").arg(TavrelGlobal::JournalWidth);
    case Refusal::Duplicate:
        return QStringLiteral("The journal name \"%1\" is already in the list.").arg(name.trimmed());
    case Refusal::None:
        break;
    }
    return QString();
}

bool add(db::Database& d, const QString& name)
{
    const Proc proc("JournalNames_add");
    try {
        // Inside the try because check() reads the table and can raise as well.
        if (refuse(check(d, name), name)) return false;
        // The condition matches no row: the recordset is opened only to append to.
        db::Recordset rs = d.openTable(kTable, QStringLiteral("1 = 0"));
        rs.addNew();
        rs.setValue(kField, name.trimmed());
        rs.update();
        return true;
    } catch (const AppError& e) {
        return reportFailure(e);
    }
}

bool rename(db::Database& d, const QString& stored, const QString& name)
{
    const Proc proc("JournalNames_rename");
    try {
        if (refuse(check(d, name, stored), name)) return false;
        db::Recordset rs = rowOf(d, stored);
        // The row may have gone since the list was read; raising here sends that case through the
        // same report as a database error.
        if (rs.eof()) throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
        rs.edit();
        rs.setValue(kField, name.trimmed());
        rs.update();
        return true;
    } catch (const AppError& e) {
        return reportFailure(e);
    }
}

bool remove(db::Database& d, const QString& stored)
{
    const Proc proc("JournalNames_remove");
    try {
        db::Recordset rs = rowOf(d, stored);
        if (rs.eof()) throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
        // Deletes only the current row, so a second row of the same name stays.
        rs.deleteRecord();
        return true;
    } catch (const AppError& e) {
        return reportFailure(e);
    }
}

}  // namespace JournalNameRules
