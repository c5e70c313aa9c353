#pragma once
// The rules of the manual journal entry window, apart from the window: the total, which lines
// are saved, the balance check, numbering of the entry from Control.GLSourceNumber, and staging
// the lines in TransactionTemp, and what the window's lists hold. The window itself runs no
// SQL: the overloads without a database work on the open ledger.
#include "core/ListLoaders.h"
#include "platform/Currency.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace db { class Database; }

namespace JournalEntry {

// One grid row as the window read it. Keys are those the cells were chosen by, never found
// again from their text (two accounts may share a description).
struct Line {
    QVariant account;        // Accounts.Key, null when the cell is blank or matches no item
    bool accountBlank = true;
    QVariant department;     // [Department Number], null when none was chosen
    QString description;
    QString amount;          // the amount cell's text; blank when empty
};

struct Entry {
    QVariant company;        // CompanyNumber, null when none is selected
    QDate date;
    QString checkNumber;     // as typed
    QString journal;         // the chosen journal name, empty when none
    QString source;          // as typed
    std::vector<Line> lines;
};

bool amountEmpty(const Line& line);
// The lines that are staged: an amount other than 0 and an account.
bool isSaved(const Line& line);
// Sum of every amount cell that is not empty (what the total field shows).
Currency total(const std::vector<Line>& lines);
// Sum of the lines that will be saved: what the balance question is about.
Currency savedTotal(const std::vector<Line>& lines);
// The first line (counted from 1, as the grid's rows) that would be saved without a
// department; 0 when every saved line has one.
int lineWithoutDepartment(const std::vector<Line>& lines);

enum class Check {
    NoEntries,       // "No entries to save."
    NoCompany,       // "No company selected."
    JournalTooLong,  // a journal name that does not fit its 20 characters
    NoDepartment,    // a saved line has no department: it would stop posting
    Unbalanced,      // "Entries do not balance.  Save anyway?"
    Ready,
};
Check check(const Entry& entry);

inline const QString Title = QStringLiteral("Manual Journal Entries");
// The message of a refusal; line names the line a NoDepartment refusal is about.
QString message(Check result, int line = 0);

struct Saved {
    QString source;          // the source the lines got
    int staged = 0;
};
// Numbers the entry when it has neither source nor check number ("J-" and the raised counter),
// gives "*" to one with a check number and no source, and stages the saved lines: all in one
// transaction, so a failure stages nothing and leaves the counter as it was (raises AppError).
// An entry that check() refuses for a line without department is refused here too.
Saved save(db::Database& ledger, const Entry& entry);
Saved save(const Entry& entry);
// Raises Control.GLSourceNumber by one in place and returns the source it gives ("J-000042");
// empty when the ledger has no Control row.
QString takeSourceNumber(db::Database& ledger);

// The rows of the window's lists: templates, companies and accounts (by description) as
// two-column rows of text and key, journal names alone.
struct Lists {
    QList<TavrelGlobal::ListRow> templates;
    QList<TavrelGlobal::ListRow> companies;
    QList<TavrelGlobal::ListRow> journals;
    QList<TavrelGlobal::ListRow> accounts;
};
Lists lists();
QList<TavrelGlobal::ListRow> departments(qint32 company);

// A template's header and lines, for prefilling the window.
struct Template {
    QVariant company;        // null when the stored company is negative
    QString journal;
    QString source;
    std::vector<Line> lines;
};
Template readTemplate(db::Database& ledger, qint64 key);
Template readTemplate(qint64 key);

}  // namespace JournalEntry
