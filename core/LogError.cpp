/*
 * Keeps the running procedure's name, its callers' names and one pending error, and turns them
 * into message boxes and error-log rows. A Proc object at the top of a procedure moves the names.
 * A catch block hands its exception to ReportCaught, or to LogCaught where no box may appear; both
 * make the error pending first, because the box text and the row read it from there. Writing the
 * row ends the pending error, so a later message does not repeat it.
 */
#include "core/LogError.h"
#include "core/DorvGlobal.h"
#include "core/TavrelGlobal.h"
#include <QtGlobal>
#include <exception>

namespace LogError {

namespace {
PendingError g_pending;
QStringList g_stack;        // front is the top: the caller of the running procedure
// Kept apart from the stack: while A calls B, this is B and the front of g_stack is A.
QString g_currentProc;

// A text of the row: cleaned of control characters as every logged text is, then cut to the
// declared width of its column, so a long message never costs the row.
QString fitted(const QList<db::FieldDef>& columns, const QString& name, const QString& raw)
{
    const QString text = DorvGlobal::noNulls(raw);
    for (const db::FieldDef& f : columns) {
        if (f.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // The width is measured after cleaning: with a size of 50, an 80-character text keeps its
        // first 50. A size of 0 sets no limit, and a name not among the columns gives the text
        // uncut.
        if (f.type == db::FieldType::Text && f.size > 0 && text.size() > f.size) return text.left(f.size);
        return text;
    }
    return text;
}
}  // namespace

void setPendingError(const AppError& error)
{
    g_pending = {error.number(), error.description(), error.line()};
}
void clearPendingError() { g_pending = {}; }
const PendingError& pendingError() { return g_pending; }

void PushProc(const QString& name) { g_stack.prepend(name); }

QString PopProc()
{
    if (g_stack.isEmpty()) return QString();
    return g_stack.takeFirst();
}

int procStackCount() { return int(g_stack.size()); }
const QString& currentProc() { return g_currentProc; }
void setCurrentProc(const QString& name) { g_currentProc = name; }

int ErrMsgBox(const QString& text, int flags, const QString& title)
{
    QString message = text;
    if (g_pending.number != 0) {
        // Description and procedure go in through one arg call, so a "%3" inside the description
        // is not taken for a placeholder.
        message += QStringLiteral("\r\n\r\nError %1 '%2' occurred in %3")
                       .arg(g_pending.number).arg(g_pending.description, g_currentProc);
        message += g_pending.line != 0 ? QStringLiteral(" at line %1.").arg(g_pending.line)
                                       : QStringLiteral(".");
    }
    const QString shown = DorvGlobal::noNulls(message);
    const int answer = MessageHost::current().msgBox(shown, flags, title);
    // The row records the button pressed, so it is written after the box has answered. Without the
    // Critical flag there is no row, and the error stays pending until the caller clears it.
    if (flags & Msg::Critical) WriteErrorLog(shown, answer, g_currentProc);
    return answer;
}

int ReportError(const AppError& error, const QString& text, int flags, const QString& title)
{
    setPendingError(error);
    const int answer = ErrMsgBox(text, flags, title);
    clearPendingError();     // the handler resumes here, which ends the error
    return answer;
}

void WriteErrorLog(const QString& text, int result, const QString& procName)
{
    // A copy, so the row's values hold even if g_pending changes during the database calls.
    const PendingError error = g_pending;
    try {
        const auto& hestra = TavrelGlobal::gHestraDb;
        if (hestra && hestra->isOpen()) {
            const QString table = QStringLiteral("Error Log");
            const QList<db::FieldDef> columns = hestra->fields(table);
            hestra->execute(
                QStringLiteral("INSERT INTO \"Error Log\" (\"Application Name\", \"Module/Procedure\", "
                               "\"Line Number\", \"Error Number\", \"Application Message\", "
                               "\"VB Error Message\", \"UserID\", \"Result\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {fitted(columns, QStringLiteral("Application Name"), TavrelGlobal::AppTitle),
                 fitted(columns, QStringLiteral("Module/Procedure"), procName),
                 error.line,
                 error.number,
                 fitted(columns, QStringLiteral("Application Message"), text),
                 fitted(columns, QStringLiteral("VB Error Message"), error.description),
                 fitted(columns, QStringLiteral("UserID"), TavrelGlobal::gUserID),
                 result});
        }
    } catch (...) {
        // The log is a side channel: failing to write it must never stop the caller.
        qWarning("The error log could not be written: %s", qPrintable(caughtError().description()));
    }
    clearPendingError();
}

AppError caughtError()
{
    try {
        // Rethrows the exception in hand to sort it by type, so a call outside a catch block ends
        // the program. An AppError is returned as it is, with its own number.
        throw;
    } catch (const AppError& e) {
        return e;
    } catch (const std::exception& e) {
        return AppError(JetError::InternalError, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return AppError(JetError::InternalError, QStringLiteral("Internal error"));
    }
}

void LogCaught(const QString& text)
{
    setPendingError(caughtError());
    WriteErrorLog(text, 0, g_currentProc);
}

void ReportCaught(const QString& text, const QString& title)
{
    ReportError(caughtError(), text, Msg::Critical, title.isEmpty() ? TavrelGlobal::AppTitle : title);
}

}  // namespace LogError

Proc::Proc(const char* traceName) : Proc(QString::fromUtf8(traceName)) {}

Proc::Proc(const QString& traceName)
{
    // An error left from earlier must not be appended to a message of the new procedure.
    LogError::clearPendingError();
    LogError::PushProc(LogError::currentProc());
    LogError::setCurrentProc(traceName);
}

// Relies on Proc objects ending in the reverse order of their making, as locals do; the outermost
// one brings back the name that was current before it.
Proc::~Proc() { LogError::setCurrentProc(LogError::PopProc()); }
