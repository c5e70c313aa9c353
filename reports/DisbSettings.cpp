/*
 * Turns the disbursement report's settings into a blank-filled byte image and back, and translates
 * account fields to and from account keys. read passes record 1 through decode and write stores
 * what encode gives, both using the same position constants. Account fields travel as stored text,
 * so a field of the older form has to go through convertOldAccount before accountKey can give its
 * key.
 */
#include "reports/DisbSettings.h"
#include "core/LedgerDb.h"
#include "core/TavrelGlobal.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <QDir>

namespace DisbSettings {

namespace {
constexpr int kAccountWidth = 7;
// Positions count from 1 and follow from the widths: 1 + 7 = 8, 8 + 10 * 10 = 108, 108 + 7 = 115,
// and the last field ends at 115 + 7 - 1 = 121. A changed width moves everything after it and
// makes existing files unreadable.
constexpr int kBalancePos = 1;
constexpr int kJournalsPos = 8;
constexpr int kCollection1Pos = 108;
constexpr int kCollection2Pos = 115;
constexpr int kUsed = 121;

// A record never written holds zero bytes; they read as nothing.
QString field(const QByteArray& bytes, int position, int width)
{
    QString text = recordText(bytes, position, width);
    text.remove(QChar(0));
    return text;
}
}  // namespace

QString fileName() { return QStringLiteral("gldsbrpt.dat"); }

QString path()
{
    // An existing file is found whatever the case of its name, so a second one is not created
    // beside it.
    const QString folder = Paths::toLocal(TavrelGlobal::gDataFolder);
    const QString existing = findFileNoCase(folder, fileName());
    return existing.isEmpty() ? QDir(folder).filePath(fileName()) : existing;
}

QByteArray encode(const Record& record)
{
    QByteArray bytes(kUsed, ' ');
    setRecordText(bytes, kBalancePos, kAccountWidth, record.balanceAccount);
    for (int i = 0; i < JournalCount; ++i)
        setRecordText(bytes, kJournalsPos + i * JournalWidth, JournalWidth, record.journals[size_t(i)]);
    setRecordText(bytes, kCollection1Pos, kAccountWidth, record.collectionAccount1);
    setRecordText(bytes, kCollection2Pos, kAccountWidth, record.collectionAccount2);
    return bytes;
}

Record decode(const QByteArray& bytes)
{
    QByteArray whole = bytes;
    // Blanks up to 121 bytes give every field its full range, even when no bytes were read at all.
    if (whole.size() < kUsed) whole.append(QByteArray(kUsed - whole.size(), ' '));
    Record r;
    r.balanceAccount = field(whole, kBalancePos, kAccountWidth);
    for (int i = 0; i < JournalCount; ++i)
        r.journals[size_t(i)] = field(whole, kJournalsPos + i * JournalWidth, JournalWidth);
    r.collectionAccount1 = field(whole, kCollection1Pos, kAccountWidth);
    r.collectionAccount2 = field(whole, kCollection2Pos, kAccountWidth);
    return r;
}

Record read(const QString& path)
{
    // A file that cannot be opened for writing is still tried read-only; when both fail the result
    // is an empty Record, not an error.
    FixedRecordFile file(RecordLength);
    if (!file.open(path, FixedRecordFile::Mode::ReadWriteCreate) && !file.open(path, FixedRecordFile::Mode::Read))
        return Record{};
    const std::optional<QByteArray> bytes = file.read(1);
    if (bytes) return decode(*bytes);
    return decode(QByteArray());
}

void write(const QString& path, const Record& record)
{
    FixedRecordFile file(RecordLength);
    if (!file.open(path, FixedRecordFile::Mode::ReadWriteCreate))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(path));
    file.write(1, encode(record));
    file.close();
}

QString accountField(qint64 key)
{
    return key > 0 ? QStringLiteral("*") + QString::number(key) : QStringLiteral("*");
}

qint64 accountKey(const QString& field)
{
    // "*125" gives 125; a lone "*" or "*12x" fails the conversion and gives 0.
    const QString text = Vb::Trim(field);
    if (!text.startsWith(QLatin1Char('*'))) return 0;
    bool ok = false;
    const qint64 key = Vb::Trim(text.mid(1)).toLongLong(&ok);
    return ok && key > 0 ? key : 0;
}

QString convertOldAccount(const QString& field)
{
    if (field.startsWith(QLatin1Char('*')) || Vb::Trim(field).isEmpty()) return field;
    try {
        // Exactly 7 characters keep the two parts from overlapping: "101005" becomes "101005 " and
        // splits into "1010" and "05 ".
        const QString padded = field.leftJustified(kAccountWidth, QLatin1Char(' '), true);
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"Key\" FROM \"Accounts\" WHERE \"OldAccountNumber\" = ? AND "
                                   "\"OldSubNumber\" = ? ORDER BY \"Key\""),
                    {padded.left(4), padded.right(3)});
        // When several accounts share the old number, the lowest key wins.
        if (q.next()) return accountField(q.integer(QStringLiteral("Key")));
    } catch (...) {
    }
    return field;
}

QStringList journalNames(const std::array<QString, JournalCount>& journals)
{
    QStringList names;
    for (const QString& name : journals) {
        const QString trimmed = Vb::Trim(name);
        if (!trimmed.isEmpty()) names.append(trimmed);
    }
    return names;
}

}  // namespace DisbSettings
