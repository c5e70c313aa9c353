#pragma once
// "Bring Balances Forward From DOS Version": the older version's balance files, one per
// company and department ("A" & cc & ddd & ".txt" in the database folder, records of 289
// bytes), read into the prior-year month columns of Balances and/or staged as one opening row
// per account. Each file is imported in one transaction. Records that cannot be read, or
// that match no account or balance row, are counted and named in the closing summary.
#include "platform/Currency.h"
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace db { class Database; }

namespace OldBalances {

inline const QString Title = QStringLiteral("Bring Balances Forward From DOS Version");
constexpr int RecordLength = 289;
inline const QString OpeningSource = QStringLiteral("Prior Year");

struct BalanceFile {
    qint32 company = 0;
    qint32 department = 0;
    QString item() const;          // "Company:  1  Department:   1"
    QString fileName() const;      // "A01001.txt"
};

// The balance files of a folder (a local path): names of ten characters that begin with "A"
// (any case) and give a company and a department above 0; ordered by name.
std::vector<BalanceFile> listFiles(const QString& folder);

struct Choices {
    bool priorYear = false;        // "Move PRIOR YEAR Balances to new Balance Table"
    bool openingRows = false;      // "Create Opennig Balance Transactions"
    QDate date;
    QString journal;               // empty when none is chosen
    QString description = QStringLiteral("Openning Balance");
};

// One record of a file as read: its old account numbers and twelve monthly balances.
struct OldRecord {
    QString oldAccount;            // bytes 5-8, as stored
    QString oldSub;                // bytes 9-11, as stored
    Currency months[12];
};
// Reads a whole record; the reason it cannot be read otherwise (a month that holds no
// number, or one too large for an amount).
bool readRecord(const QByteArray& bytes, OldRecord& record, QString& reason);

struct FileResult {
    BalanceFile file;
    bool opened = false;
    int records = 0;               // whole or partial records in the file
    int written = 0;               // balance rows whose prior-year columns were set
    int staged = 0;                // opening rows staged
    QList<int> noAccount;          // record numbers whose old account matches no account
    QList<int> noBalanceRow;       // record numbers whose account has no balance row here
    QList<QPair<int, QString>> unreadable;   // record number and why
    QString failure;               // the error that undid the whole file; empty when none
};

// records done in the current file and its record count
using RecordProgress = std::function<void(int done, int total)>;

// Imports one file in one transaction; a database failure undoes the file and is kept in
// the result (the next file is still imported).
FileResult convert(db::Database& ledger, const QString& folder, const BalanceFile& file, const Choices& choices,
                   const RecordProgress& progress = {});

// The closing summary: per file what was done and every record that was not.
QString summary(const std::vector<FileResult>& results);

}  // namespace OldBalances
