#pragma once
// Moving a data folder's databases to a data set on a database server: the ledger file's
// tables into the data set's schema of the ledger, Hestra's file's into Hestra's (Workgroup.h). Each table is copied in one
// transaction, with its counter carried over, and its row counts on both sides compared.
#include <QString>
#include <QStringList>
#include <functional>

namespace ServerCopy {

struct Options {
    // Rows sent in one statement; a long table also reports its progress every few thousand.
    int rowsPerStatement = 500;
    // Each line as it happens: the tables' results and the progress of long ones.
    std::function<void(const QString& line)> progress;
    // Moves the workgroup file's accounts and groups to the server's roles and says what it did.
    // Unset: the run says that the accounts were not moved.
    std::function<QStringList(const QString& workgroupFile, const QString& conninfo)> copyWorkgroup;
};

struct Report {
    bool ok = true;
    QString error;              // why the run stopped, when !ok
    QStringList lines;          // one per table ("Owner: 12 rows copied, 12 on the server"), then the workgroup
};

// Copies the data folder's ledger and Hestra's database to the data set the connection string
// names, which "tavrel-setup --server" has made. Refused, before anything is written, when a
// file is missing or in use, or when a table on the server holds rows other than what a new
// data set starts with or exactly the file's. A table that fails is rolled back and the run stops
// there, saying which; run again, it goes on with the tables not copied yet.
Report copyDataFolder(const QString& conninfo, const QString& folder, const Options& options = {});

}  // namespace ServerCopy
