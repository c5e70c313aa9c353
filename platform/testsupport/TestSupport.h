#pragma once
// Helpers shared by the tests of every layer.
#include "platform/MessageHost.h"
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace db { class Database; }

namespace testsupport {
// A folder that lives as long as the test.
class TempFolder {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
private:
    QTemporaryDir m_dir;
};
// The error number an action raises as AppError; 0 when it raises none.
int errorNumber(const std::function<void()>& action);
// The texts of the boxes a scripted host was shown, in order.
QStringList shownTexts(const ScriptedMessageHost& host);

// A scripted host that runs a probe (another workstation's write) each time a box is shown,
// so a test sees that no question waits inside an open write transaction.
class ProbingMessageHost : public ScriptedMessageHost {
public:
    std::function<void()> probe;
    QStringList failures;          // "box text: error" for each probe that failed
    int msgBox(const QString& text, int flags, const QString& title) override;
};
// Compares report lines with an expected text file beside the tests (path from the source tree),
// line by line, naming the file and line of each difference.
void expectLines(const QStringList& actual, const QString& expectedFile);
// Text of a file beside the tests (expected report output), relative to the source tree.
QString sourceFile(const QString& relativePath);
// The first column of every row as stored, nulls left out, joined with commas: a list of
// values to compare in one line, in the order the query gives.
QString joinedColumn(db::Database& d, const QString& sql);
}
