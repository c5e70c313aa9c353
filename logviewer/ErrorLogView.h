#pragma once
// What the error-log viewer does, without its window: who signs in, which rows it lists (newest
// first), the alert when their number changes, clearing exactly the rows listed, and printing them.
// Reading and clearing go through Hestra's connection under the signed-in account's rights, so a
// user outside "Admins" cannot clear the log whatever the window offers.
#include "core/Startup.h"
#include "platform/Db.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Printer;

namespace Faultlens {

inline const QString Caption = QStringLiteral("Faultlens");
inline const QString Title = QStringLiteral("FAULTLENS");

// The grid's columns and their headings, in the grid's order.
QStringList columnFields();
QStringList columnHeadings();
// Tavrel names the account it signed in with as "--account=NAME" (only the name: the password
// is asked again). Without it, the login name.
QString accountFrom(const QStringList& arguments);

// Result codes as the grid and the print name them (1 "OK" ... 7 "NO"); other codes have none.
QString resultName(qint64 result);

// The five printed lines of one row, page width in characters for the closing line of "=".
struct LogRow {
    QString application, timeStamp, procedure, message, engineMessage, userId;
    QString lineNumber, errorNumber;
    qint64 result = 0;
};
QStringList entryLines(const LogRow& row, int pageChars);

class ErrorLogView {
public:
    enum class Opened {
        Closed,    // no login name, or one the workgroup does not know (said): the program ends
        Failed,    // a failure was shown; the window shows what could be loaded
        Loaded,
    };

    // Signs in as the login name (asking for the account's password when it has one; a member
    // of "Admins" without one sets it first, or the program ends), opens Hestra's database from
    // Hestra's setting under that account's rights and reads the rows. Failures are shown in a
    // box titled "FAULTLENS".
    Opened load(const QString& loginName, const Startup::PasswordPrompt& askPassword,
                const Startup::NewPasswordPrompt& askNewPassword);

    bool isAdmin() const { return m_admin; }
    bool isOpen() const { return m_hestraDb && m_hestraDb->isOpen(); }
    db::Database& database() const;

    // The rows listed: those up to the newest key at the last refresh, newest first.
    QString rowsSql() const;
    QVariantList rowsParams() const { return {m_shownUpTo}; }
    int shownCount() const { return m_shownCount; }

    // Reads how many rows there are and which is newest; the grid then lists the rows up to it.
    // With the alert on, a count other than the remembered one beeps three times and is
    // remembered. Failures are shown and leave the last state.
    bool refresh(bool alertOn);
    int rememberedCount() const { return m_remembered; }

    // Asks "Clear Error Log?" and on Yes deletes, in one statement, exactly the rows listed:
    // rows added since the last refresh stay. The database refuses it unless the account may
    // delete rows of the log. Returns the rows deleted; 0 when nothing was, and the failure shown.
    int clear();

    // Prints the listed rows, five lines each, with a page number at the foot of each page.
    void print(Printer& printer) const;

private:
    void report(const AppError& e) const;

    std::shared_ptr<db::Database> m_hestraDb;
    bool m_admin = false;
    qint64 m_shownUpTo = 0;
    int m_shownCount = 0;
    int m_remembered = 0;
};

}  // namespace Faultlens
