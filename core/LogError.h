#pragma once
// The trace stack of procedure names and the message routine every window reports through.
#include "platform/Error.h"
#include "platform/MessageHost.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace LogError {

// The error that is "pending" while a handler reports it (number, description, line).
struct PendingError {
    int number = 0;
    QString description;
    int line = 0;
};
void setPendingError(const AppError& error);
void clearPendingError();
const PendingError& pendingError();

void PushProc(const QString& name);
QString PopProc();                      // empty on an empty stack
int procStackCount();
const QString& currentProc();           // gCurrentProc
void setCurrentProc(const QString& name);

// Shows the message (with the pending error's details appended), writes an error-log row
// when flags contain 16, and returns the button pressed.
int ErrMsgBox(const QString& text, int flags = 0, const QString& title = QString());
// Reports an exception caught at a procedure's edge: makes it pending, then ErrMsgBox; the
// error is cleared afterwards, as the handler resumes at its clean-up.
int ReportError(const AppError& error, const QString& text, int flags, const QString& title);
// Appends one row to Hestra's "Error Log"; every failure is swallowed.
void WriteErrorLog(const QString& text, int result, const QString& procName);

// For a catch block: the exception being handled as an error (its number and description).
AppError caughtError();
// A failure caught where no box may be shown (a clean-up, a destructor, storing choices):
// one error-log row with text and the caught error, under the current procedure.
void LogCaught(const QString& text);
// A failure caught while a window loads or acts: shown through the message routine (and logged).
void ReportCaught(const QString& text, const QString& title = QString());

}  // namespace LogError

// One line at the top of a procedure: pushes the trace name and restores it on every way out.
class Proc {
public:
    explicit Proc(const char* traceName);
    explicit Proc(const QString& traceName);
    ~Proc();
    Proc(const Proc&) = delete;
    Proc& operator=(const Proc&) = delete;
};
