#pragma once
// State shared by the windows of the main program, and the shared procedures of TavrelGlobal.
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QDate>
#include <QString>
#include <memory>

namespace TavrelGlobal {

inline const QString AppTitle = QStringLiteral("Tavrel");
inline const QString ProgramVersion = QStringLiteral("2.22");
// A journal name fits this many characters; staging rows hold it padded with blanks in front
// to this width, payables lines behind.
constexpr int JournalWidth = 20;

extern std::shared_ptr<db::Database> gLedgerDb;   // the ledger database ("tavrel.mdb"), shared
extern std::shared_ptr<db::Database> gHestraDb;   // Hestra's database, for error-log rows
extern QString gUserID;
extern QString gDataFolder;                       // the database folder, up to and including its last "\"
extern QString gLedgerDbPath;
extern QString gHestraDbPath;
extern bool gReportStop;
extern bool gQuitting;                            // set once at shutdown; never cleared
extern bool gBatchOn;
extern bool gBatchChecked;
extern QDate gBatchDate;
extern qint32 gGLCashAccount;
extern qint16 gBalanceWindowCount;
extern int gDaysInMonth[12][2];                   // column 1 common years, column 2 leap years

// Report and check helpers: a value too wide for its column gives empty text.
QString spad(const QString& text, int width);     // "*" in front up to the width
QString fmt(Currency amount, int width);          // "#..#0.00" to the width, blanks in front
// The column of gDaysInMonth for the year (1 common, 2 leap). A two-digit year is widened
// in the caller's variable: 0..49 to 2000..2049, 50..99 to 1950..1999.
int leapyear(qint16& year);

// The sum of the check's detail rows in ApChecks (Sequence other than 0), written into its
// header row's Amount and returned. A check without detail rows gives 0 and keeps its header.
// A failure is shown ("Error occured while reading Check table") and gives 0.
Currency CheckTotal(db::Database& ledger, qint32 company, qint32 department, qint32 checkNumber);
Currency CheckTotal(qint32 company, qint32 department, qint32 checkNumber);
// CheckTotal for every unreconciled check of the company and department dated before `before`,
// in one statement, as the reconciliation retrieves them. False (after the message) on failure.
bool CheckTotals(db::Database& ledger, qint32 company, qint32 department, const QDate& before);

// Brings the ledger database (gLedgerDb) up to the program's version. Every missing change
// is applied, oldest first, in one transaction; a current database is not written at all.
enum class VersionCheckResult {
    Current,            // nothing was missing
    Upgraded,           // missing changes were applied
    Failed,             // the upgrade failed, was reported and rolled back: do not go on
    ControlTableError,  // "Severe Error Opening Control Table: " was shown: end the program
};
VersionCheckResult VersionCheck();
// Held by the upgrade's transaction: a second workstation starting meanwhile waits for the first
// one's upgrade to commit, then finds the layout current.
inline const QString LedgerUpgradeLock = QStringLiteral("ledger schema upgrade");

}  // namespace TavrelGlobal
