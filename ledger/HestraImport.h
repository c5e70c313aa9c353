#pragma once
// Copying Hestra's owners into Company and its buildings into Department ("Get Companies From
// Hestra", "Get Departments From Hestra"). Hestra's database is found through Hestra's own
// setting and opened read-only under the signed-in workgroup account. The source table is
// opened and counted before the ledger is touched; clearing the target and copying the rows
// are one transaction, each row in a savepoint of its own, so a failure outside the rows
// leaves the target as it was.
#include "platform/Db.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace TavrelGlobal {
// 0 imports companies, 1 departments; set by the menu before the window opens.
extern qint16 gMaintenanceMode;
}

namespace HestraImport {

inline const QString Title = QStringLiteral("Get Records");

enum class Mode { Companies = 0, Departments = 1 };

struct Options {
    bool replaceExisting = false;   // "Replace Existing Records"
    bool clearAll = false;          // "Clear All Existing Records"
};

QString caption(Mode mode);   // "Get Companies From Hestra", "Get Departments From Hestra"

// rows done so far and the number of source rows
using Progress = std::function<void(int done, int total)>;

// GET RECORDS: asks "Continue?", reads Hestra's setting and opens its database, then copies.
// The status lines (one per row not simply added) are returned; a failure outside the rows
// is shown through the message routine and ends the run with the ledger unchanged.
QStringList getRecords(Mode mode, const Options& options, const Progress& progress = {});

// The copy itself, from an open Hestra database into the ledger. Raises AppError (nothing
// written) when the source table cannot be read or the copy cannot be committed.
QStringList copyRecords(db::Database& hestra, db::Database& ledger, Mode mode, const Options& options,
                        const Progress& progress = {});

}  // namespace HestraImport
