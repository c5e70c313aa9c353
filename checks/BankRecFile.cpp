/*
 * Names the files that unfinished reconciliations are saved to, builds their header fields and
 * checks what is read back. headerFields and readSaved share one set of field names, so a field
 * added or renamed in one has to change in the other. A loaded file goes through readSaved first,
 * and the Saved it fills is what postedRefusal then looks up among the posted reconciliations.
 */
#include "checks/BankRecFile.h"
#include "core/TavrelGlobal.h"
#include "platform/Db.h"
#include "platform/Paths.h"
#include "platform/VbRuntime.h"
#include <QDir>
#include <QFileInfo>

namespace BankRec {

namespace {
const QString kKind = QStringLiteral("bank reconciliation");
}

// The name depends on these three values alone, so saving the same statement date of a department
// again leads to the same file.
QString savedFileName(qint32 company, qint32 department, const QDate& statementDate)
{
    return Vb::Format(company, QStringLiteral("00")) + Vb::Format(department, QStringLiteral("000")) + QLatin1Char('_') +
           statementDate.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + SavedExtension;
}

QString savedFolder() { return Paths::toLocal(TavrelGlobal::gDataFolder); }

QString savedFilePath(qint32 company, qint32 department, const QDate& statementDate)
{
    return QDir(savedFolder()).filePath(savedFileName(company, department, statementDate));
}

// The rows are not part of the header. Date and balance go in as text, in the forms readSaved
// parses again.
QVariantMap headerFields(const Saved& saved)
{
    QVariantMap fields{
        {QStringLiteral("kind"), kKind},
        {QStringLiteral("company"), saved.company},
        {QStringLiteral("department"), saved.department},
        {QStringLiteral("statementDate"), saved.statementDate.toString(Qt::ISODate)},
        {QStringLiteral("statementBalance"), saved.statementBalance.toString()},
    };
    // Left out when empty; readSaved then gets an empty string for it, the same value as before
    // saving.
    if (!saved.id.isEmpty()) fields.insert(QStringLiteral("id"), saved.id);
    return fields;
}

// The lookup gets the bare file name, which identifies a file without an id, while the message
// shows the whole path.
std::optional<QString> postedRefusal(db::Database& ledger, const Saved& saved, const QString& path)
{
    const std::optional<PostedRecord> posted =
        postedRecord(ledger, saved.id, saved.company, saved.department, saved.statementDate, QFileInfo(path).fileName());
    if (!posted) return std::nullopt;
    return postedMessage(QStringLiteral("The reconciliation saved in ") + QDir::toNativeSeparators(path), *posted);
}

// Checks run on a local copy, and *saved is assigned after the last one, so a refusal leaves the
// caller's reconciliation as it was.
std::optional<QString> readSaved(db::Database& ledger, const QVariantMap& fields, const Rows& rows, Saved* saved)
{
    const auto damaged = [](const QString& why) {
        return std::optional<QString>(QStringLiteral("This is not a saved reconciliation that can be reloaded: ") + why);
    };
    if (fields.value(QStringLiteral("kind")).toString() != kKind) return damaged(QStringLiteral("it holds no reconciliation."));
    bool okCompany = false, okDepartment = false;
    Saved s;
    s.company = fields.value(QStringLiteral("company")).toInt(&okCompany);
    s.department = fields.value(QStringLiteral("department")).toInt(&okDepartment);
    s.statementDate = QDate::fromString(fields.value(QStringLiteral("statementDate")).toString(), Qt::ISODate);
    const std::optional<Currency> balance = Currency::tryParse(fields.value(QStringLiteral("statementBalance")).toString());
    if (!okCompany || !okDepartment || !s.statementDate.isValid() || !balance)
        return damaged(QStringLiteral("its company, department, statement date or statement balance is missing."));
    s.statementBalance = *balance;
    // A file saved before the identity was kept has none; anything else there is damage.
    s.id = fields.value(QStringLiteral("id")).toString();
    if (s.id.size() > 38) return damaged(QStringLiteral("its identity is damaged."));
    if (ledger.scalar(QStringLiteral("SELECT count(*) FROM \"Department\" WHERE \"Company Number\" = ? AND \"Department Number\" = ?"),
                      {s.company, s.department}).toInt() == 0)
        return damaged(QStringLiteral("company %1 has no department %2.").arg(s.company).arg(s.department));
    const auto accountKnown = [&](qint64 key) {
        return ledger.scalar(QStringLiteral("SELECT count(*) FROM \"Accounts\" WHERE \"Key\" = ?"), {key}).toInt() > 0;
    };
    // Adjustments have to stand above all items. The flag turns true at the first item and stays
    // so: adjustment, adjustment, item passes, while adjustment, item, adjustment is refused at
    // row 3.
    bool adjustmentsDone = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RecRow& r = rows[i];
        const QString where = QStringLiteral("row %1 ").arg(i + 1);
        // A type that is no known word must read as a positive number: "000123" gives 123, other
        // text gives 0 and is refused.
        const bool typeKnown = r.isDepositOrDebit() || r.isBankError() || r.checkNumber() > 0;
        if (!typeKnown || !r.date.isValid()) return damaged(where + QStringLiteral("is not an item."));
        if (r.adjustment && adjustmentsDone) return damaged(where + QStringLiteral("is an adjustment below the items."));
        adjustmentsDone |= !r.adjustment;
        // The sign of the key tells what it refers to. An adjustment to account 1200 holds -1200,
        // or 0 while no account is chosen; a check holds 0; the remaining rows need a positive
        // key.
        if (r.adjustment ? r.key > 0 : (r.isCheck() ? r.key != 0 : r.key <= 0))
            return damaged(where + QStringLiteral("has a key that does not suit it."));
        if (r.adjustment && r.key < 0 && !accountKnown(-r.key))
            return damaged(where + QStringLiteral("names account %1, which is not on file.").arg(-r.key));
        // 0 means no difference account and passes on any row; a positive one is accepted on
        // ledger items alone.
        if (r.diffAccount < 0 || (r.diffAccount > 0 && (!r.isLedgerItem() || !accountKnown(r.diffAccount))))
            return damaged(where + QStringLiteral("names difference account %1, which is not on file.").arg(r.diffAccount));
    }
    s.rows = rows;
    *saved = std::move(s);
    return std::nullopt;
}

}  // namespace BankRec
