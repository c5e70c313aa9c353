/*
 * Imports monthly balances from files of fixed-length binary records, one file per company and
 * department, with both numbers carried in the file name. Files are listed by name, and each is
 * then converted in a transaction of its own, so a failure in one leaves the others' work in
 * place. A record is decoded, matched to an account by its old numbers and to that account's
 * balance row, and then, by the caller's choices, written as prior-year months, staged as an
 * opening row, or both. Records that cannot be used are noted by number and do not stop the file.
 * The results are finally put into one text.
 */
#include "ledger/OldBalances.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "ledger/LedgerRow.h"
#include "ledger/PostTransactions.h"
#include "platform/Db.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <QDir>
#include <cmath>

namespace OldBalances {

namespace {

constexpr int MonthsAt = 16;       // doubles 1 to 12 start at byte 16

QString numbers(const QList<int>& list)
{
    QStringList out;
    for (int n : list) out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

QString counted(int n, const QString& one, const QString& many) { return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many); }
QString records(int n) { return counted(n, QStringLiteral("record"), QStringLiteral("records")); }

// The first account with these old numbers, compared as stored; 0 when none.
qint64 accountOf(db::Database& ledger, const OldRecord& r)
{
    // MIN over no matching rows still returns one row, holding NULL, which toLongLong turns into
    // 0.
    return ledger.scalar(QStringLiteral("SELECT MIN(\"Key\") FROM Accounts WHERE OldAccountNumber = ? AND OldSubNumber = ?"),
                         {r.oldAccount, r.oldSub})
        .toLongLong();
}

}  // namespace

QString BalanceFile::item() const
{
    return QStringLiteral("Company: ") + DorvGlobal::lpad(Vb::Format(company, QStringLiteral("##")), 2) +
           QStringLiteral("  Department: ") + DorvGlobal::lpad(Vb::Format(department, QStringLiteral("###")), 3);
}

// Company 2, department 10 gives "A02010.txt". listFiles takes names apart by these same
// positions, so the two must change together.
QString BalanceFile::fileName() const
{
    return QLatin1Char('A') + Vb::Format(company, QStringLiteral("00")) + Vb::Format(department, QStringLiteral("000")) +
           QStringLiteral(".txt");
}

std::vector<BalanceFile> listFiles(const QString& folder)
{
    std::vector<BalanceFile> out;
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Files);
    // With digits of fixed width, order by name is also order by company and then department.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        if (name.size() != 10 || !name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) continue;
        if (name.at(0).toUpper() != QLatin1Char('A')) continue;
        // "A02010.txt" splits into "02" and "010", giving company 2 and department 10. A part
        // without a leading number reads as 0 and is dropped by the test below.
        const qint32 company = qint32(Vb::Val(name.mid(1, 2)));
        const qint32 department = qint32(Vb::Val(name.mid(3, 3)));
        if (company > 0 && department > 0) out.push_back({company, department});
    }
    return out;
}

// On false the record may be partly filled, as the months before the bad one are already set; the
// caller must use only the reason.
bool readRecord(const QByteArray& bytes, OldRecord& record, QString& reason)
{
    if (bytes.size() < RecordLength) {
        reason = QStringLiteral("only %1 of its %2 bytes are in the file").arg(bytes.size()).arg(RecordLength);
        return false;
    }
    record.oldAccount = recordText(bytes, 5, 4);
    record.oldSub = recordText(bytes, 9, 3);
    for (int m = 0; m < 12; ++m) {
        // Each month takes 8 bytes: m = 0 reads month 1 at byte 16, and m = 11 reads month 12 at
        // byte 104.
        const double value = recordDouble(bytes, MonthsAt + 8 * m);
        try {
            // Infinity and NaN are raised as an overflow so that they end in the same catch as a
            // value the conversion to Currency refuses, and the month is named in the reason.
            if (!std::isfinite(value)) throw AppError(6, QStringLiteral("Overflow"));
            record.months[m] = Currency::fromDouble(value);
        } catch (const AppError&) {
            reason = QStringLiteral("month %1 holds no amount").arg(m + 1);
            return false;
        }
    }
    return true;
}

FileResult convert(db::Database& ledger, const QString& folder, const BalanceFile& file, const Choices& choices,
                   const RecordProgress& progress)
{
    const Proc proc("BalFwdOld_Convert");
    FileResult result;
    result.file = file;
    const QString path = findFileNoCase(folder, file.fileName());
    QFile in(path);
    // A file that is not found or cannot be opened returns with opened still false, which summary
    // reports on its own.
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly)) return result;
    result.opened = true;
    const QByteArray content = in.readAll();
    // Rounds up so that a partial record at the end is counted and reported: two whole records and
    // one more byte give 3. An empty file gives 0, and the loop does not run.
    result.records = int((content.size() + RecordLength - 1) / RecordLength);
    if (progress) progress(0, result.records);

    // Counts and notes are gathered in this copy while result keeps only the file, opened and the
    // record count. On failure result is returned, so work that was not committed is never
    // counted.
    FileResult done = result;
    try {
        db::Transaction txn(ledger);
        TavrelGlobal::LedgerRowWriter rows(ledger);
        for (int n = 1; n <= result.records; ++n) {
            // Records are numbered from 1 and offsets from 0. The cast widens the product before
            // multiplying, and a last slice that is cut short is turned down by readRecord.
            const QByteArray bytes = content.mid(qsizetype(n - 1) * RecordLength, RecordLength);
            OldRecord record;
            QString reason;
            if (!readRecord(bytes, record, reason)) {
                done.unreadable.append({n, reason});
            } else if (const qint64 account = accountOf(ledger, record); account == 0) {
                done.noAccount << n;
            } else {
                db::Recordset balance = ledger.openTable(
                    QStringLiteral("Balances"), QStringLiteral("CompanyNumber = ? AND DepartmentNumber = ? AND AccountNumber = ?"),
                    {file.company, file.department, account});
                // Without a balance row the record is passed over entirely, so no opening row is
                // staged for it either.
                if (balance.eof()) {
                    done.noBalanceRow << n;   // balance rows are never added here
                } else {
                    Currency sum;
                    // The opening amount is the sum of the file's twelve months: 100.00, -40.00
                    // and ten zeros give 60.00. Months that cancel out give zero, and no row is
                    // staged for them below.
                    for (const Currency& m : record.months) sum += m;
                    // All twelve months are overwritten, zeros included, and not added to, so
                    // converting a file again leaves the same figures.
                    if (choices.priorYear) {
                        balance.edit();
                        for (int m = 0; m < 12; ++m)
                            balance.setValue(TavrelGlobal::balanceColumn(true, m + 1), QVariant::fromValue(record.months[m]));
                        balance.update();
                        ++done.written;
                    }
                    if (choices.openingRows && !sum.isZero()) {
                        rows.stageRow({.company = file.company, .department = file.department, .account = account,
                                       .date = choices.date, .journal = choices.journal, .source = OpeningSource,
                                       .description = choices.description, .amount = sum});
                        ++done.staged;
                    }
                }
            }
            // Called for skipped records too, so the count reaches the total. It runs inside the
            // transaction: an AppError raised by the callback ends this file's import like any
            // other failure.
            if (progress) progress(n, result.records);
        }
        txn.commit();
        return done;
    } catch (const AppError& e) {
        // The error is kept as text and not passed on, so the caller can go on to the next file.
        result.failure = e.description();
        return result;
    }
}

// A file that was not opened or that failed gets one sentence, and its counts are left out. Any
// other file gets its counts, such as "A02010.txt: 3 records, 1 balance row set, 1 opening row
// staged.", followed by a sentence for each kind of skipped record that occurred.
QString summary(const std::vector<FileResult>& results)
{
    QStringList parts;
    for (const FileResult& r : results) {
        const QString name = r.file.fileName();
        if (!r.opened) {
            parts << name + QStringLiteral(" could not be opened.");
            continue;
        }
        if (!r.failure.isEmpty()) {
            parts << name + QStringLiteral(": nothing was imported (%1).").arg(r.failure);
            continue;
        }
        parts << name + QStringLiteral(": %1, %2 set, %3 staged.")
                            .arg(records(r.records),
                                 counted(r.written, QStringLiteral("balance row"), QStringLiteral("balance rows")),
                                 counted(r.staged, QStringLiteral("opening row"), QStringLiteral("opening rows")));
        if (!r.unreadable.isEmpty()) {
            QStringList named;
            for (const auto& [n, why] : r.unreadable) named << QStringLiteral("record %1 (%2)").arg(n).arg(why);
            parts << QStringLiteral("%1 could not be read: %2.").arg(records(int(r.unreadable.size())), named.join(QStringLiteral(", ")));
        }
        if (!r.noAccount.isEmpty())
            parts << QStringLiteral("No account has the old number of record(s) %1.").arg(numbers(r.noAccount));
        if (!r.noBalanceRow.isEmpty())
            parts << QStringLiteral("No balance row of company %1, department %2 for record(s) %3.")
                         .arg(r.file.company).arg(r.file.department).arg(numbers(r.noBalanceRow));
    }
    return parts.join(QStringLiteral("  "));
}

}  // namespace OldBalances
