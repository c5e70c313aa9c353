#pragma once
// A reconciliation saved as work in progress: one file per company, department and statement
// date in the data folder, the grid in the grid's own format with the company, department,
// statement date and statement balance as named fields in its header. What a file says is
// checked against the ledger before anything of it is used.
#include "checks/BankRec.h"
#include <QVariantMap>

namespace BankRec {

inline const QString SavedExtension = QStringLiteral("SS3");

struct Saved {
    qint32 company = 0;
    qint32 department = 0;
    QDate statementDate;
    Currency statementBalance;
    Rows rows;
    QString id;                // the reconciliation's identity; empty in files saved before it was kept
    friend bool operator==(const Saved&, const Saved&) = default;
};

// "01010_20050115.SS3" for company 1, department 10 and 15 January 2005 (wider numbers widen).
QString savedFileName(qint32 company, qint32 department, const QDate& statementDate);
// The data folder (local form) and the saved file's name in it.
QString savedFolder();
QString savedFilePath(qint32 company, qint32 department, const QDate& statementDate);

QVariantMap headerFields(const Saved& saved);
// A loaded file's header and rows made into a reconciliation, or the message that refuses it:
// a header that is missing or not a reconciliation's, a company or department the ledger does
// not have, rows that make no sense, or an account key that Accounts does not hold.
std::optional<QString> readSaved(db::Database& ledger, const QVariantMap& fields, const Rows& rows, Saved* saved);
// The refusal of a file whose reconciliation was posted already (path names it), else nullopt.
std::optional<QString> postedRefusal(db::Database& ledger, const Saved& saved, const QString& path);

}  // namespace BankRec
