#pragma once
// Whole-file work on a database for the database commands: a consistent copy, compaction and
// repair. The original is never deleted or renamed before its replacement is complete and has
// passed the engine's integrity check; the replacement then takes its name in one atomic rename.
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace db {

// The engine's integrity check of a file; empty when the file is sound.
QStringList integrityProblems(const QString& path);

// Compaction, repair and a copy over an existing database refuse with 3260 ("... is open on
// another workstation; close Tavrel there and try again.") while any other connection has the
// file they would replace open, and change nothing then.

// Copies a database through the engine's online backup, so a file that another workstation is
// writing is copied as of one moment; the copy is written under a temporary name beside the
// target and renamed over it. 3051 when the file cannot be read or the target written.
void copyDatabase(const QString& from, const QString& to);

// A compacted copy of a database made while nobody else has it open,
// which stays locked against every other user until the compaction is put in its place or
// abandoned.
class Compaction {
public:
    // Writes the compacted, verified copy under newFile (3204 when that file exists; the
    // original is then untouched).
    Compaction(const QString& file, const QString& newFile);
    ~Compaction();
    Compaction(const Compaction&) = delete;
    Compaction& operator=(const Compaction&) = delete;

    // The original also under this name, before it is replaced (3204 when the name is taken).
    void keepOriginalAs(const QString& oldFile);
    // The compacted copy takes the original's name.
    void replaceOriginal();

private:
    QString m_file, m_newFile;
    sqlite3* m_source = nullptr;
};

struct RepairResult {
    QStringList problems;   // what the integrity check found before the rebuild
    bool repaired = false;  // the rebuilt file passed the check and replaced the original
    QString failure;        // why not, when it did not
};
// Rebuilds the file through workFile and, when the rebuild is sound, puts it in the file's place;
// a file damaged beyond that is left as it was. A workFile left by an interrupted repair is
// removed once the file is held alone (3204 when it cannot be).
RepairResult repairDatabase(const QString& file, const QString& workFile);

}  // namespace db
