/*
 * Converts the disbursement report's settings between a fixed-width record image and a Record, and
 * moves that image to and from disk. On the way in, read checks the raw bytes, has decode cut them
 * into fields, then checks the account fields; on the way out, write stores what encode lays out.
 * The account helpers work on single field strings and share no state with the file routines; only
 * convertOldAccount needs the ledger database.
 */
#include "reports/DisbSettings.h"
#include "core/LogError.h"
#include "core/LedgerDb.h"
#include "core/TavrelGlobal.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <QDir>
#include <QFile>

namespace DisbSettings {

namespace {
// Positions count from 1 and the fields adjoin: balance account 1 to 7, ten journals 8 to 107,
// collection accounts 108 to 114 and 115 to 121. Changing one width shifts every position after it
// and makes existing files unreadable.
constexpr int kAccountWidth = 7;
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
    // The name is matched without regard to case, so a file stored in other capitals is reused;
    // otherwise read would create a second, empty one beside it on a case-sensitive file system.
    const QString folder = Paths::toLocal(TavrelGlobal::gDataFolder);
    const QString existing = findFileNoCase(folder, fileName());
    return existing.isEmpty() ? QDir(folder).filePath(fileName()) : existing;
}

QByteArray encode(const Record& record)
{
    QByteArray bytes(kUsed, ' ');
    setRecordText(bytes, kBalancePos, kAccountWidth, record.balanceAccount);
    for (int i = 0; i < JournalCount; ++i)
        setRecordText(bytes, kJournalsPos + i * JournalFieldLength, JournalFieldLength, record.journals[size_t(i)]);
    setRecordText(bytes, kCollection1Pos, kAccountWidth, record.collectionAccount1);
    setRecordText(bytes, kCollection2Pos, kAccountWidth, record.collectionAccount2);
    return bytes;
}

Record decode(const QByteArray& bytes)
{
    QByteArray whole = bytes;
    // A short record is filled with blanks first, so every field lies inside the buffer and the
    // absent ones come out blank.
    if (whole.size() < kUsed) whole.append(QByteArray(kUsed - whole.size(), ' '));
    Record r;
    r.balanceAccount = field(whole, kBalancePos, kAccountWidth);
    for (int i = 0; i < JournalCount; ++i)
        r.journals[size_t(i)] = field(whole, kJournalsPos + i * JournalFieldLength, JournalFieldLength);
    r.collectionAccount1 = field(whole, kCollection1Pos, kAccountWidth);
    r.collectionAccount2 = field(whole, kCollection2Pos, kAccountWidth);
    return r;
}

namespace {
bool accountFieldValid(const QString& field)
{
    // Trimming comes first because the field is blank-filled: "*42    " passes, "*" alone passes,
    // "*4x" fails.
    const QString text = Vb::Trim(field);
    if (!text.startsWith(QLatin1Char('*'))) return true;   // blank, or the older numbering
    for (const QChar c : text.mid(1))
        if (!c.isDigit()) return false;
    return true;
}

// Always throws, so read never goes on to return a record it has rejected.
void refuseDamaged(const QString& path)
{
    throw AppError(JetError::BadFileFormat,
                   QStringLiteral("The disbursement report settings file %1 is damaged or is not a settings file "
                                  "of this program. It was not read and is left as it is.")
                       .arg(QDir::toNativeSeparators(path)));
}
}  // namespace

Record read(const QString& path)
{
    QFile file(path);
    // Opening for writing creates a missing file, as the report's dialog always has.
    if (!file.open(QIODevice::ReadWrite) && !file.open(QIODevice::ReadOnly)) return Record{};
    const QByteArray bytes = file.read(RecordLength);
    file.close();
    // NUL is what a record never written holds; any other control character is not ours.
    for (const char c : bytes.left(kUsed)) {
        // This has to look at the raw bytes, since decode drops the NULs. The cast keeps
        // Windows-1252 letters above 127 from comparing as negative numbers.
        const auto u = static_cast<unsigned char>(c);
        if ((u > 0 && u < 32) || u == 127) refuseDamaged(path);
    }
    const Record record = decode(bytes.left(kUsed));
    if (!accountFieldValid(record.balanceAccount) || !accountFieldValid(record.collectionAccount1)
        || !accountFieldValid(record.collectionAccount2))
        refuseDamaged(path);
    return record;
}

void write(const QString& path, const Record& record)
{
    FixedRecordFile file(RecordLength);
    if (!file.open(path, FixedRecordFile::Mode::ReadWriteCreate))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(path));
    // The whole record is replaced, so the caller must fill in the fields it did not change as
    // well.
    file.write(1, encode(record));
    file.close();
}

QString accountField(qint64 key)
{
    return key > 0 ? QStringLiteral("*") + QString::number(key) : QStringLiteral("*");
}

qint64 accountKey(const QString& field)
{
    const QString text = Vb::Trim(field);
    if (!text.startsWith(QLatin1Char('*'))) return 0;
    bool ok = false;
    // For "*" alone the conversion of the empty rest fails, which gives 0 just as "*0" does.
    const qint64 key = Vb::Trim(text.mid(1)).toLongLong(&ok);
    return ok && key > 0 ? key : 0;
}

QString convertOldAccount(const QString& field)
{
    if (field.startsWith(QLatin1Char('*')) || Vb::Trim(field).isEmpty()) return field;
    try {
        // Padding or cutting to exactly 7 characters keeps the split exact: "1000001" looks up
        // "1000" and "001", while "1000" looks up "1000" and three blanks. Should several accounts
        // match, the lowest key wins.
        const QString padded = field.leftJustified(kAccountWidth, QLatin1Char(' '), true);
        db::Query q(TavrelGlobal::ledgerDb(),
                    QStringLiteral("SELECT \"Key\" FROM \"Accounts\" WHERE \"OldAccountNumber\" = ? AND "
                                   "\"OldSubNumber\" = ? ORDER BY \"Key\""),
                    {padded.left(4), padded.right(3)});
        if (q.next()) return accountField(q.integer(QStringLiteral("Key")));
    } catch (...) {
        LogError::LogCaught(QStringLiteral("An old account number could not be looked up."));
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
