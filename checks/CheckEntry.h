#pragma once
// Check entry: one posted check (ApChecks) corrected or deleted together with its ledger
// effects. Loading matches each distribution row to one Transactions row at most; saving
// rewrites the check's ApChecks rows, updates, adds or removes the matching ledger rows,
// replaces the check's cash row (found by company, department, check number and cash account)
// by one for the new total, and carries every difference into Balances/Budgets through the one
// writer posting uses. Every change is one transaction.
#include "platform/Currency.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace db { class Database; }

namespace CheckEntry {

inline const QString kTitle = QStringLiteral("Check Register");

struct CheckKey {
    qint64 check = 0, company = 0, department = 0;
};
// The check key "000123(*001/0002*)": check number from characters 1-6, company 9-11,
// department 13-16.
CheckKey parseKey(const QString& tag);
// The one check key of a posted check, as the register prints it and check entry reads it.
QString checkKey(qint64 check, qint64 company, qint64 department);

// A distribution row as loaded, with the key of the Transactions row matched to it (0 none).
struct LoadedRow {
    qint64 company = 0, department = 0, account = 0;
    QDate date;
    Currency amount;
    qint64 ledgerKey = 0;
};

struct Check {
    CheckKey key;
    QString companyName, departmentName;   // "* NOT ON FILE *" when missing
    QDate date;
    qint64 vendor = 0;
    bool reconciled = false;
    Currency amount;                       // the header's total
    std::vector<LoadedRow> rows;
    qint64 cashAccount = 0;
    qint16 fiscalYear = 0;                 // Control.CurrentFiscalYear, else today's year
};

// Loads the check with every distribution row. False (after the message) when the check
// cannot be shown: no cash account, no rows, no header.
bool load(db::Database& ledger, const CheckKey& key, Check& check);

// A grid row as the window holds it: the keys kept in its cells (null when none chosen) and
// the amount as typed; an empty amount leaves the row out.
struct Allocation {
    bool deleted = false;
    QVariant company, department, account;
    QString amount;
    qint64 ledgerKey = 0;
};

struct Changes {
    qint64 checkNumber = 0;
    QDate date;
    QVariant vendor;
    bool reconciled = false;
    std::vector<Allocation> rows;
};

// The sum of the amounts of the rows kept; nullopt when one is not an amount or the sum leaves
// the currency range.
std::optional<Currency> total(const std::vector<Allocation>& rows);

// True when ApChecks holds another check with that number for the check's company and department.
bool duplicateNumber(db::Database& ledger, const Check& check, qint64 number);

// Saves the changes; every refusal and failure is shown and writes nothing. True when saved.
bool save(db::Database& ledger, const Check& loaded, const Changes& changes);

// Deletes the check's ApChecks rows, its payables lines still waiting in ApTrans or staged in
// TransactionTemp, its ledger rows and their effect on the balances, in one transaction. True
// when deleted; a failure is shown.
bool deleteCheck(db::Database& ledger, const Check& loaded);

}  // namespace CheckEntry
