#pragma once
// State shared by the windows of the main program, and the shared procedures of TavrelGlobal.
#include "platform/Db.h"
#include <QDate>
#include <QString>
#include <memory>

namespace TavrelGlobal {

inline const QString AppTitle = QStringLiteral("Tavrel");
inline const QString ProgramVersion = QStringLiteral("2.22");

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

}  // namespace TavrelGlobal
