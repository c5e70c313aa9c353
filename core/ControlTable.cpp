/*
 * Moves the program's options between the Control table and memory, and hands out running numbers
 * from the same row. The options come in through load and go back through apply, which updates the
 * shared globals only once the row is stored. Startup reads a smaller set of values, and takeNext
 * raises a counter in its own transaction.
 */
#include "core/ControlTable.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/Db.h"

namespace ControlTable {

namespace {

const QString kControl = QStringLiteral("Control");

QString sortField(int n) { return QStringLiteral("EdListSort%1_fld").arg(n); }
QString sortDir(int n) { return QStringLiteral("EdListSort%1_dir").arg(n); }

// A field the row does not have (a database not yet upgraded) reads as empty.
QVariant valueOf(const db::Recordset& rs, const QString& name)
{
    return rs.fieldIndex(name) < 0 ? QVariant() : rs.value(name);
}

// Throws when the table is empty, so callers can use the row without checking. In apply this
// happens inside the try and becomes a reported failure; load and readForStartup pass it on.
db::Recordset openRow(db::Database& ledger)
{
    db::Recordset rs = ledger.openRecordset(kControl);
    if (rs.eof()) throw AppError::noCurrentRecord();
    return rs;
}

// Fills with blanks or cuts to exactly the width.
QString exactWidth(const QString& text, int width)
{
    // With a width of 4, "AB" gains two blanks and "ABCDE" becomes "ABCD".
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), QLatin1Char(' '));
}

}  // namespace

OptionsState load(db::Database& ledger)
{
    const db::Recordset rs = openRow(ledger);
    OptionsState s;
    for (int n = 1; n <= SortRows; ++n) {
        // Field names count from 1 and the array from 0, so EdListSort1_fld fills sort[0].
        SortRow& row = s.sort[size_t(n - 1)];
        const QString field = valueOf(rs, sortField(n)).toString().trimmed();
        if (field.isEmpty()) continue;
        // An exact match wins; only without one does the search ignore case. A name found neither
        // way leaves the choice at -1, which apply stores as a blank.
        row.choice = int(SortChoices.indexOf(field, 0));
        if (row.choice < 0) {
            for (int i = 0; i < SortChoices.size(); ++i)
                if (SortChoices[i].compare(field, Qt::CaseInsensitive) == 0) { row.choice = i; break; }
        }
        // Anything other than ASC, an empty direction included, reads as descending.
        if (row.choice >= 0)
            row.ascending = valueOf(rs, sortDir(n)).toString().trimmed().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0;
    }
    s.glMethod = valueOf(rs, QStringLiteral("GLMethod")).toInt() == 1 ? 1 : 0;
    s.batchDesc = valueOf(rs, QStringLiteral("GLBatchDesc")).toString();
    const QVariant cash = valueOf(rs, QStringLiteral("GLCashAccount"));
    // A null account becomes -1, which apply does not write back, so opening and saving the
    // options leaves it unset.
    s.cashAccount = cash.isNull() ? -1 : cash.toLongLong();
    s.arJournal = DorvGlobal::rtpad(valueOf(rs, QStringLiteral("GLARJournal")).toString(), TavrelGlobal::JournalWidth);
    s.cmpDptMatch = valueOf(rs, QStringLiteral("CmpDptMatch")).toBool();
    s.batchOn = valueOf(rs, QStringLiteral("BatchOn")).toBool();
    s.recurStaging = valueOf(rs, QStringLiteral("RecurStaging"));
    s.recurInvoice = valueOf(rs, QStringLiteral("RecurInvoice"));
    return s;
}

// Returns false after telling the user why, with the globals untouched. The caller passes
// batchPageVisited to make the recurring invoices due again.
bool apply(db::Database& ledger, const OptionsState& chosen, bool batchPageVisited)
{
    const Proc proc("frmOptions_cmdApply_Click");
    if (chosen.batchDesc.size() > BatchDescWidth) {
        MsgBox(QStringLiteral("The batch description may be at most %1 characters long.").arg(BatchDescWidth),
               Msg::Exclamation, QStringLiteral("Options"));
        return false;
    }
    try {
        db::Recordset rs = openRow(ledger);
        rs.edit();
        for (int n = 1; n <= SortRows; ++n) {
            const SortRow& row = chosen.sort[size_t(n - 1)];
            if (row.choice < 0 || row.choice >= SortChoices.size()) {
                // load trims the field, so this blank reads back as no sort chosen.
                rs.setValue(sortField(n), QStringLiteral(" "));   // the direction stays as it was
                continue;
            }
            rs.setValue(sortField(n), SortChoices[row.choice]);
            rs.setValue(sortDir(n), row.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
        }
        rs.setValue(QStringLiteral("GLMethod"), chosen.glMethod == 0 ? 0 : 1);
        rs.setValue(QStringLiteral("GLBatchDesc"), chosen.batchDesc);
        if (chosen.cashAccount > 0) rs.setValue(QStringLiteral("GLCashAccount"), chosen.cashAccount);
        // Trimming first keeps old padding from counting towards the width; the result always
        // fills the journal field exactly.
        rs.setValue(QStringLiteral("GLARJournal"), exactWidth(chosen.arJournal.trimmed(), TavrelGlobal::JournalWidth));
        rs.setValue(QStringLiteral("CmpDptMatch"), chosen.cmpDptMatch);
        rs.setValue(QStringLiteral("BatchOn"), chosen.batchOn);
        rs.setValue(QStringLiteral("RecurStaging"), chosen.recurStaging);
        rs.setValue(QStringLiteral("RecurInvoice"), chosen.recurInvoice);
        // A valid date in the past makes the generation count as not yet run today.
        if (batchPageVisited) rs.setValue(QStringLiteral("BatchDate"), QDate(2000, 1, 2));
        rs.update();
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("The options could not be saved."), Msg::Critical,
                              LogError::currentProc());
        return false;
    }
    // Only what was saved reaches the rest of the program.
    if (chosen.cashAccount > 0) TavrelGlobal::gGLCashAccount = qint32(chosen.cashAccount);
    // Must stay after the update: a failed save returns earlier, so the timer never acts on
    // options that were not stored.
    TavrelGlobal::gBatchOn = chosen.batchOn;
    if (batchPageVisited) {
        TavrelGlobal::gBatchDate = QDate(2000, 1, 2);
        // BatchInvoiceTimer::due() now answers true on its next tick if batch invoices are on.
        TavrelGlobal::gBatchChecked = false;
    }
    return true;
}

StartupValues readForStartup(db::Database& ledger)
{
    const db::Recordset rs = openRow(ledger);
    StartupValues v;
    // Unlike load, a null account gives 0 here, not -1.
    v.cashAccount = qint32(valueOf(rs, QStringLiteral("GLCashAccount")).toLongLong());
    v.batchDate = valueOf(rs, QStringLiteral("BatchDate")).toDate();
    v.batchOn = valueOf(rs, QStringLiteral("BatchOn")).toBool();
    return v;
}

// Raises the counter and returns the new value: a stored 41 becomes 42 and 42 is returned, while a
// null counter starts at 1. The row therefore holds the last number taken, not the next free one.
std::optional<qint64> takeNext(db::Database& ledger, Counter counter)
{
    const QString field = counter == Counter::GLBatchNumber ? QStringLiteral("GLBatchNumber") : QStringLiteral("GLSourceNumber");
    db::Transaction txn(ledger);
    // Updating before reading, in one transaction, ties the number read to this increment. If no
    // row was changed there is no number to give, and the transaction ends without a commit.
    if (ledger.execute(QStringLiteral("UPDATE \"Control\" SET \"%1\" = COALESCE(\"%1\", 0) + 1").arg(field)) <= 0) return std::nullopt;
    const qint64 taken = ledger.scalar(QStringLiteral("SELECT \"%1\" FROM \"Control\"").arg(field)).toLongLong();
    txn.commit();
    return taken;
}

}  // namespace ControlTable
