#pragma once
// The databases of a new data folder, made from the SQL carried inside the programs, and the
// setup that fills a data folder the way Hestra's own installer would.
#include <QString>
#include <QStringList>
#include <memory>

namespace db { class Database; }
class Workgroup;

namespace DataFolder {

inline const QString LedgerDbName = QStringLiteral("tavrel.mdb");
inline const QString HestraDbName = QStringLiteral("hestra.mdb");
inline const QString WorkgroupName = QStringLiteral("hestrasys.mdw");
// Hestra's setting that names its database, and its default as Hestra writes it.
inline const QString HestraApp = QStringLiteral("Hestra");
inline const QString HestraSection = QStringLiteral("Options");
inline const QString HestraKey = QStringLiteral("DefaultDataBase");
inline const QString HestraDefaultDb = QStringLiteral("\\hestrasys\\hestra.mdb");

// The scripts as embedded.
QString ledgerSql();        // base tables of the ledger and the one Control row
QString ledgerChartSql();   // the five base categories of a new chart of accounts
QString hestraSql();        // "Error Log", Owner, Building

enum class Chart { Empty, BaseCategories };

// New files; each raises AppError 3204 when the file exists and never touches it.
// Tests of every layer build their fixtures with these, so they hold exactly what ships.
std::shared_ptr<db::Database> createLedgerDb(const QString& path, Chart chart = Chart::Empty);
std::shared_ptr<db::Database> createHestraDb(const QString& path);

// Local form of a path from Hestra's settings ("\hestrasys\hestra.mdb" lies under the home folder).
QString localPath(const QString& settingPath);
// The form Hestra writes a local path in: "\"-rooted below the home folder, else as it is.
QString settingPath(const QString& localPath);

// Hestra's database of a data folder: the one Hestra's setting names when it lies in that
// folder, else the folder's "hestra.mdb".
QString hestraDbIn(const QString& folder);

// The folder Hestra's setting points into, or where its default points when it is unset.
QString defaultFolder();

struct SetupReport {
    bool ok = true;
    QString error;              // why the setup stopped, when !ok
    QStringList lines;          // what was done, one line per step ("Created ...", "Kept existing ...")
    QString hestraDbPath;
    QString workgroupPath;
    QString ledgerDbPath;
};

// Creates the folder when missing, then Hestra's database, the workgroup file and a new ledger
// database in it, each only when missing: an existing file is never opened or overwritten.
// Writes Hestra's setting "DefaultDataBase" only when it is not set yet.
SetupReport setupDataFolder(const QString& folder);

// The rights a new workgroup starts with, set by its administrator.
void grantDefaultRights(Workgroup& admin);

}  // namespace DataFolder
