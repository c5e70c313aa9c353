#pragma once
// The disbursement report's settings file "gldsbrpt.dat" in the data folder: record 1 of a
// file of 128-byte records holds the balance account, ten journal names of 10 characters and
// two collection accounts, Windows-1252 text filled with blanks. An account field is "*" and
// the account key, "*" alone for none, or in files of the older numbering the 4-character old
// account number and the 3-character old sub-number.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace DisbSettings {

constexpr int RecordLength = 128;
constexpr int JournalFieldLength = 10;   // each journal name's field in the record
constexpr int JournalCount = 10;

struct Record {
    QString balanceAccount;            // 7 characters as stored
    std::array<QString, JournalCount> journals;
    QString collectionAccount1;
    QString collectionAccount2;
};

QString fileName();                    // "gldsbrpt.dat"
QString path();                        // in gDataFolder

QByteArray encode(const Record& record);
Record decode(const QByteArray& bytes);

// Record 1; the file is created empty when missing. A record shorter than 128 bytes (older
// writers leave its 121 used bytes alone) reads as far as it goes; nothing at all reads blank.
// A record with control characters, or an account field of "*" and something not a key, is
// not one this program or its older version wrote: raises (BadFileFormat) naming the file,
// which is left as it is.
Record read(const QString& path);
// Writes record 1; raises when the file cannot be written.
void write(const QString& path, const Record& record);

// "*" and the key; "*" alone for a key of 0 or less.
QString accountField(qint64 key);
// The key of a field in the "*" form; 0 when the field names none or is of the older form.
qint64 accountKey(const QString& field);
// A field in the older form becomes "*" and the key of the account with that old number and
// sub-number; a field that matches no account, or any failure, leaves it as it was.
QString convertOldAccount(const QString& field);

// The names as the report selects by them: trimmed, blanks left out.
QStringList journalNames(const std::array<QString, JournalCount>& journals);

}  // namespace DisbSettings
