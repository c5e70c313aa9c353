#include "ledger/LedgerLoads.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "ledger/LedgerRow.h"
#include "ledger/PostTransactions.h"
#include "ledger/clsTransEditList.h"
#include "platform/BatchedTransaction.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/Paths.h"
#include "platform/Statement.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <QFile>
#include <QHash>
#include <QSet>
#include <optional>
#include <vector>

namespace TavrelGlobal {

namespace {

const QString kPayablesSource = QStringLiteral("Accounts Payable");
const QString kReceivablesSource = QStringLiteral("Accounts Receivable");
const QString kReceivablesFile = QStringLiteral("artrans");
constexpr int kRecordLength = 49;
// DOS tools end a file with this byte; after the last whole record it is no record.
constexpr char kEndOfFile = '\x1a';

QString groupName(const std::optional<qint64>& company, const std::optional<qint64>& department)
{
    const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("none"); };
    return QStringLiteral("company %1, department %2").arg(number(company), number(department));
}

// ---- payables ----

struct ApLine {
    qint64 seq = 0;
    std::optional<qint64> company, department, account, check;
    QDate date;
    Currency amount;
    QString journal;                     // as stored
    QString description;
    // Kept with the line instead of being thrown while reading, so one bad amount stops the load
    // only when its group is reached and the groups before it can still be loaded.
    std::optional<AppError> problem;     // a value that cannot be moved, found as the line was read
};

std::vector<ApLine> readApLines(db::Database& d)
{
    db::Statement select(d, QStringLiteral("SELECT \"Seq\", \"Company\", \"Department\", \"Account\", \"Date\", "
                                           "\"Amount\", \"Journal\", \"Description\", \"CheckNumber\" FROM \"ApTrans\" "
                                           "ORDER BY \"Company\", \"Department\", \"Date\", \"Account\", \"Seq\""));
    std::vector<ApLine> lines;
    while (select.step()) {
        ApLine line;
        line.seq = select.integer(0);
        line.company = select.optionalInteger(1);
        line.department = select.optionalInteger(2);
        line.account = select.optionalInteger(3);
        line.date = select.date(4);
        // A stored form that reads as no date would be lost on the way: the group stops there.
        if (!select.isNull(4) && !line.date.isValid()) line.problem = AppError::typeMismatch();
        try {
            line.amount = select.currency(5);
        } catch (const AppError& e) {
            if (!line.problem) line.problem = e;
        }
        line.journal = select.text(6);
        line.description = select.text(7);
        line.check = select.optionalInteger(8);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// The result is always below 0: "0012345" gives -12345, and a text that reads as zero or less
// gives -1.
qint64 unknownOldAccountKey(const QString& accountText)
{
    const qint64 digits = qint64(Vb::Val(accountText));
    return digits > 0 ? -digits : -1;
}

PayablesLoad loadPayables(db::Database& d)
{
    PayablesLoad outcome;
    db::Query control(d, QStringLiteral("SELECT \"GLMethod\", \"GLCashAccount\", \"GLBatchDesc\" FROM \"Control\""));
    if (!control.next()) throw AppError::noCurrentRecord();
    const bool batch = control.integer(QStringLiteral("GLMethod")) == 1;
    qint64 cashAccount = 0;
    QString batchDesc;
    if (batch) {
        cashAccount = control.integer(QStringLiteral("GLCashAccount"));
        if (cashAccount == 0) {
            outcome.status = PayablesLoad::Status::NoCashAccount;
            return outcome;
        }
        batchDesc = control.text(QStringLiteral("GLBatchDesc"));
        if (batchDesc.isEmpty()) batchDesc = QStringLiteral("Payments");
    }

    // The lines of one group lie all over ApTrans: the load runs with posting's page cache, so
    // they are not read again for every group.
    const db::LongWriteRun run(d, kPostingCacheKib);
    const std::vector<ApLine> lines = readApLines(d);
    if (lines.empty()) {
        outcome.status = PayablesLoad::Status::NoLines;
        return outcome;
    }

    LedgerRowWriter rows(d);
    db::Statement remove(d, QStringLiteral("DELETE FROM \"ApTrans\" WHERE \"Seq\" = ?"));

    // Groups share a commit for as long as the write lock may be held, so the pages of groups
    // spread over the whole table are not written again for every group; another workstation
    // gets in between two commits. Everything that can fail in a group is checked before the
    // group writes; should the database still refuse a write, the group is undone alone, so
    // each group is whole or not at all.
    struct Group { size_t at, end; Currency cash; QString cashJournal; };
    const auto groupEnd = [&](size_t at) {
        size_t end = at;
        while (end < lines.size() && lines[end].company == lines[at].company && lines[end].department == lines[at].department)
            ++end;
        return end;
    };
    const auto check = [&](size_t at, size_t end) {
        Group g{at, end, Currency(), lines[at].journal};
        for (size_t i = at; i < end; ++i) {
            const ApLine& line = lines[i];
            if (line.problem) throw *line.problem;
            if (batch && line.account == cashAccount) {
                g.cash += line.amount;     // a sum beyond the range raises Overflow
                g.cashJournal = line.journal;
            }
        }
        return g;
    };
    const auto write = [&](const Group& g) {
        int staged = 0;
        for (size_t i = g.at; i < g.end; ++i) {
            const ApLine& line = lines[i];
            if (!(batch && line.account == cashAccount)) {
                // The line's own values go across; only the journal is cleaned and padded.
                rows.stageRow({.company = line.company, .department = line.department, .account = line.account,
                               .date = line.date, .journal = stagedJournal(line.journal), .source = kPayablesSource,
                               .description = line.description, .check = line.check, .amount = line.amount});
                ++staged;
            }
            remove.bind(1, line.seq).run();
        }
        if (batch && !g.cash.isZero()) {
            // The summed line keeps the last cash line's journal as stored: it is not padded.
            const ApLine& first = lines[g.at];
            rows.stageRow({.company = first.company, .department = first.department, .account = cashAccount,
                           .date = first.date, .journal = g.cashJournal, .source = kPayablesSource,
                           .description = batchDesc, .amount = g.cash});
            ++staged;
        }
        return staged;
    };

    PayablesLoad inBatch;
    db::BatchedTransaction batchCommit(d, db::budgets::kPayablesLoad);
    batchCommit.afterCommit([&] {
        outcome.lines += inBatch.lines;
        outcome.staged += inBatch.staged;
        inBatch = {};
    });
    batchCommit.afterRollback([&] { inBatch = {}; });
    for (size_t at = 0; at < lines.size();) {
        const size_t end = groupEnd(at);
        batchCommit.run([&, at, end] {
            try {
                inBatch.staged += write(check(at, end));
                inBatch.lines += int(end - at);
            } catch (const AppError& error) {
                throw LoadStopped(error, groupName(lines[at].company, lines[at].department));
            }
        });
        at = end;
    }
    batchCommit.commit();
    return outcome;
}

namespace {

// ---- receivables ----

struct ArRecord {
    qint64 number = 0;                 // from 1
    // The record as read, kept so that zeroing it later changes only the amount field.
    QByteArray bytes;
    qint64 company = 0, department = 0;
    QString account;                   // the 7 characters
    QDate date;
    QString description;
    Currency amount;
};

// Rejects empty text, signs and inner blanks. Company and department are at most 2 and 3
// characters long, so once this holds their conversion to a number can neither fail nor overflow.
bool allDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Written only when there is something to forget, so a run with no file writes nothing.
void forgetLoadedRecords(db::Database& d)
{
    if (!d.scalar(QStringLiteral("SELECT 1 FROM \"ArLoaded\" LIMIT 1")).isNull())
        d.execute(QStringLiteral("DELETE FROM \"ArLoaded\""));
}

// What is wrong with the record, or an empty text when it can be loaded (or is to be skipped).
QString checkRecord(ArRecord& r, const QSet<qint64>& companies)
{
    if (r.bytes.count('\0') == r.bytes.size()) return QStringLiteral("it is empty");
    const QString amount = Vb::Trim(recordText(r.bytes, 37, 11));
    if (!amount.isEmpty()) {
        const QStringView digits = amount.startsWith(QLatin1Char('+')) ? QStringView(amount).mid(1) : QStringView(amount);
        const std::optional<Currency> value = Currency::tryParse(digits);
        if (!value) return QStringLiteral("the amount \"%1\" is not an amount").arg(amount);
        r.amount = *value;
    }
    if (r.amount.isZero()) return QString();
    const QString company = Vb::Trim(recordText(r.bytes, 1, 2));
    const QString department = Vb::Trim(recordText(r.bytes, 3, 3));
    if (!allDigits(company)) return QStringLiteral("the company \"%1\" is not a number").arg(company);
    if (!allDigits(department)) return QStringLiteral("the department \"%1\" is not a number").arg(department);
    r.company = company.toLongLong();
    r.department = department.toLongLong();
    if (!companies.contains(r.company)) return QStringLiteral("company %1 is not on file").arg(r.company);
    const QString date = recordText(r.bytes, 13, 6);
    if (allDigits(date))
        r.date = Vb::parseDate(date.mid(0, 2) + QLatin1Char('/') + date.mid(2, 2) + QLatin1Char('/') + date.mid(4, 2));
    if (!r.date.isValid()) return QStringLiteral("the date \"%1\" is not a date (MMDDYY)").arg(date);
    r.account = recordText(r.bytes, 6, 7);
    r.description = recordText(r.bytes, 19, 18);
    return QString();
}

}  // namespace

ReceivablesLoad loadReceivables(db::Database& d, const QString& folder)
{
    ReceivablesLoad outcome;
    const QString path = findFileNoCase(folder, kReceivablesFile);
    FixedRecordFile file(kRecordLength);
    if (path.isEmpty() || !file.open(path, FixedRecordFile::Mode::ReadWrite)) {
        // Notes of a file that is gone would only match a later file's records by chance.
        if (path.isEmpty()) forgetLoadedRecords(d);
        outcome.status = ReceivablesLoad::Status::NoFile;
        return outcome;
    }

    QString journal;
    {
        const QVariant stored = d.scalar(QStringLiteral("SELECT \"GLARJournal\" FROM \"Control\""));
        journal = DorvGlobal::noNulls(stored).isEmpty() ? QStringLiteral("*") : stored.toString();
    }
    QSet<qint64> companies;
    for (db::Query q(d, QStringLiteral("SELECT \"CompanyNumber\" FROM \"Company\"")); q.next();)
        companies.insert(q.integer(QStringLiteral("CompanyNumber")));
    // Old number and sub-number, each trimmed, to the account's key.
    QHash<QString, qint64> oldNumbers;
    for (db::Query q(d, QStringLiteral("SELECT \"Key\", \"OldAccountNumber\", \"OldSubNumber\" FROM \"Accounts\" "
                                       "ORDER BY \"Key\""));
         q.next();) {
        const QString key = Vb::Trim(q.text(QStringLiteral("OldAccountNumber"))) + QLatin1Char('|')
                            + Vb::Trim(q.text(QStringLiteral("OldSubNumber")));
        if (!oldNumbers.contains(key.toUpper())) oldNumbers.insert(key.toUpper(), q.integer(QStringLiteral("Key")));
    }

    // Every record is read and checked before anything is written.
    const qint64 count = file.recordCount();
    std::vector<ArRecord> records;
    for (qint64 n = 1; n <= count; ++n) {
        ArRecord r;
        r.number = n;
        r.bytes = file.read(n).value_or(QByteArray());
        const QString problem = checkRecord(r, companies);
        if (!problem.isEmpty()) {
            outcome.status = ReceivablesLoad::Status::BadRecord;
            outcome.problem = QStringLiteral("Record %1: %2.").arg(n).arg(problem);
            return outcome;
        }
        if (!r.amount.isZero()) records.push_back(std::move(r));
    }
    // What follows the whole records: nothing, the end-of-file byte, or a record cut short,
    // which is named and keeps the file so that it is not lost.
    {
        QFile tail(path);
        const qint64 rest = tail.size() - count * kRecordLength;
        bool endMark = false;
        if (rest == 1 && tail.open(QIODevice::ReadOnly) && tail.seek(count * kRecordLength))
            endMark = tail.read(1) == QByteArray(1, kEndOfFile);
        if (rest > 0 && !endMark)
            outcome.cutShort = QStringLiteral("Record %1 is cut short (%2 of %3 characters).")
                                   .arg(count + 1).arg(rest).arg(kRecordLength);
    }

    // Groups by company and department, in the order the file first names them.
    std::vector<std::vector<const ArRecord*>> groups;
    QHash<QPair<qint64, qint64>, size_t> groupOf;
    for (const ArRecord& r : records) {
        const QPair<qint64, qint64> key(r.company, r.department);
        auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            found = groupOf.insert(key, groups.size());
            groups.emplace_back();
        }
        groups[*found].push_back(&r);
    }

    LedgerRowWriter rows(d);
    // The ledger notes each record it stages, in the same transaction: a run stopped before
    // the file was zeroed finds them there and zeroes them without staging them again.
    db::Statement loadedAs(d, QStringLiteral("SELECT \"Record\" FROM \"ArLoaded\" WHERE \"RecordNumber\" = ?"));
    db::Statement forget(d, QStringLiteral("DELETE FROM \"ArLoaded\" WHERE \"RecordNumber\" = ?"));
    db::Statement remember(d, QStringLiteral("INSERT INTO \"ArLoaded\" (\"RecordNumber\", \"Record\") VALUES (?, ?)"));
    for (const auto& group : groups) {
        int staged = 0;
        try {
            db::Transaction t(d);
            for (const ArRecord* r : group) {
                const QString bytes = QString::fromLatin1(r->bytes.toHex());
                loadedAs.bind(1, r->number);
                const bool loaded = loadedAs.step() && loadedAs.text(0) == bytes;
                loadedAs.reset();
                if (loaded) {
                    ++outcome.alreadyLoaded;
                    continue;
                }
                qint64 account = 0;
                if (!DorvGlobal::noNulls(r->account).isEmpty()) {
                    const QString key = (Vb::Trim(r->account.left(4)) + QLatin1Char('|') + Vb::Trim(r->account.right(3))).toUpper();
                    account = oldNumbers.value(key, unknownOldAccountKey(r->account));
                }
                // The journal as Control stores it, not padded.
                rows.stageRow({.company = r->company, .department = r->department, .account = account, .date = r->date,
                               .journal = journal, .source = kReceivablesSource, .description = r->description,
                               .amount = r->amount});
                // A note of an earlier file's record at this place is stale.
                forget.bind(1, r->number).run();
                remember.bind(1, r->number).bind(2, bytes).run();
                ++staged;
            }
            t.commit();
        } catch (const AppError& error) {
            throw LoadStopped(error, QStringLiteral("record %1").arg(group.front()->number));
        }
        for (const ArRecord* r : group) {
            QByteArray bytes = r->bytes;
            setRecordText(bytes, 37, 11, QStringLiteral("0"));
            file.write(r->number, bytes);
        }
        outcome.staged += staged;
    }
    file.close();
    if (!outcome.cutShort.isEmpty()) return outcome;
    // Every record is zeroed by now, so the notes can go before the file does: stopped in
    // between, a rerun finds nothing left to load.
    forgetLoadedRecords(d);
    if (!QFile::remove(path))
        throw AppError(FileError::PathFileAccess, QStringLiteral("Path/File access error (%1)").arg(path));
    return outcome;
}

void PostAccountsPayable()
{
    const Proc proc("TavrelGlobal_PostAccountsPayable");
    PayablesLoad outcome;
    // LoadStopped derives from AppError, so its handler has to come first; otherwise the message
    // would lose the place where the load stopped.
    try {
        outcome = loadPayables(ledgerDb());
    } catch (const LoadStopped& stopped) {
        LogError::ReportError(stopped,
                              QStringLiteral("The load stopped at %1; its lines and the ones after it are still "
                                             "waiting in payables. ").arg(stopped.where()),
                              Msg::OKOnly, QStringLiteral("Load From Accounts Payable"));
        return;
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, QStringLiteral("Load From Accounts Payable"));
        return;
    }
    if (outcome.status == PayablesLoad::Status::NoCashAccount) {
        LogError::ErrMsgBox(QStringLiteral("Cannot load Accounts Payable with BATCH option without a valid Cash Account."),
                            Msg::OKOnly, AppTitle);
        return;
    }
    if (outcome.status == PayablesLoad::Status::NoLines) {
        LogError::ErrMsgBox(QStringLiteral("No Transactions to Post."), Msg::OKOnly, QStringLiteral("Post Accounts Payable"));
        return;
    }
    // Reached only with status Loaded; each other outcome has returned after its message.
    gReportStop = false;
    clsTransEditList::create();
}

void PostTenantReceivables()
{
    const Proc proc("TavrelGlobal_PostTenantReceivables");
    const QString title = QStringLiteral("Post Receivables");
    ReceivablesLoad outcome;
    try {
        // gDataFolder is kept the way the settings write it ("\\hestrasys\\").
        outcome = loadReceivables(ledgerDb(), Paths::toLocal(gDataFolder));
    } catch (const LoadStopped& stopped) {
        LogError::ReportError(stopped,
                              QStringLiteral("The load stopped at %1 of \"artrans\"; it and the records not yet "
                                             "loaded are still in the file. ").arg(stopped.where()),
                              Msg::OKOnly, title);
        return;
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), Msg::OKOnly, title);
        return;
    }
    if (outcome.status == ReceivablesLoad::Status::NoFile) {
        LogError::ErrMsgBox(QStringLiteral("There are no transactions to post."), Msg::OKOnly, title);
        return;
    }
    if (outcome.status == ReceivablesLoad::Status::BadRecord) {
        LogError::ErrMsgBox(QStringLiteral("The receivables file cannot be loaded. %1 Nothing was loaded; correct "
                                           "the file and load it again.").arg(outcome.problem),
                            Msg::OKOnly, title);
        return;
    }
    if (!outcome.cutShort.isEmpty())
        LogError::ErrMsgBox(QStringLiteral("The whole records of the receivables file were loaded. %1 The file "
                                           "\"artrans\" is kept; have it written again to bring in that record.")
                                .arg(outcome.cutShort),
                            Msg::OKOnly, title);
    gReportStop = false;
    clsTransEditList::create();
}

}  // namespace TavrelGlobal
