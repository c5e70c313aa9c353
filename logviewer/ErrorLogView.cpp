/*
 * Holds the error log's logic without a window: load() signs the account in and opens the
 * database, refresh() takes a snapshot of the row count and the newest key, and listing, clearing
 * and printing all work from that key. Rows written after a refresh therefore stay out of all
 * three until the next one. load() must come first; until it has opened a database, refresh() and
 * clear() do nothing and database() throws. An AppError in load(), refresh() or clear() is shown
 * in a message box, while print() leaves it to its caller.
 */
#include "logviewer/ErrorLogView.h"
#include "core/DatabaseCommands.h"
#include "core/DorvGlobal.h"
#include "platform/MessageHost.h"
#include "platform/Paths.h"
#include "platform/Printer.h"
#include "platform/Workgroup.h"
#include <QScopeGuard>

namespace Faultlens {

namespace {

// The order is shared: kHeadings runs parallel to it, and the window addresses Result as column 8.
// A field added or moved here must be changed in those places too.
const char* const kFields[] = {"Application Name", "TimeStamp", "Module/Procedure", "Line Number", "Error Number",
                               "Application Message", "VB Error Message", "UserID", "Result"};
const char* const kHeadings[] = {"App", "TimeStamp", "Module/Procedure", "Line#", "Err#",
                                 "Application Message", "VB Error Message", "UserID", "Result"};

// Rows of the same second keep the order they were written in.
const QString kOrder = QStringLiteral(" ORDER BY \"TimeStamp\" DESC, \"Key\" DESC");

// The names contain blanks and a slash, so SQL accepts them only in double quotes.
QString selectList()
{
    QStringList quoted;
    for (const char* f : kFields) quoted << QStringLiteral("\"%1\"").arg(QString::fromLatin1(f));
    return quoted.join(QStringLiteral(", "));
}

// Turns a field into the text to print. Null becomes an empty string, and a date with time is
// written like "3/1/2026 9:00:00 AM".
QString textOf(const db::RowValues& row, const QString& field)
{
    const QVariant v = row.value(field);
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("M/d/yyyy"));
    return v.toString();
}

}  // namespace

QStringList columnFields()
{
    QStringList fields;
    for (const char* f : kFields) fields << QString::fromLatin1(f);
    return fields;
}

QStringList columnHeadings()
{
    QStringList headings;
    for (const char* h : kHeadings) headings << QString::fromLatin1(h);
    return headings;
}

// The first matching argument wins. One with nothing after the option gives an empty name, which
// load() answers with Closed.
QString accountFrom(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (argument.startsWith(DatabaseCommands::ErrorLogAccountOption))
            return argument.mid(DatabaseCommands::ErrorLogAccountOption.size());
    return Startup::systemUserName();
}

// The codes start at 1 and the array at 0, so 6 reads names[5], "YES". Codes such as 0 or -1 give
// an empty string, never an index outside the array.
QString resultName(qint64 result)
{
    static const char* const names[] = {"OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};
    return result >= 1 && result <= 7 ? QString::fromLatin1(names[result - 1]) : QString();
}

// The order of the lines is relied on: print() sets the lines at index 1 and 3 in bold and counts
// the list's size against the page. A negative page width gives an empty closing line.
QStringList entryLines(const LogRow& row, int pageChars)
{
    using DorvGlobal::lpad;
    return {
        row.application + QStringLiteral("  ") + row.timeStamp,
        QStringLiteral("APP MSG: ") + DorvGlobal::noNulls(row.message),
        QStringLiteral("VB MSG:  ") + DorvGlobal::noNulls(row.engineMessage),
        QStringLiteral("Line: ") + lpad(row.lineNumber, 4) + QStringLiteral(" / Error: ") + lpad(row.errorNumber, 4) +
            QStringLiteral(" / User: ") + lpad(row.userId, 8) + QStringLiteral(" / Response: ") +
            lpad(resultName(row.result), 6) + QStringLiteral(" / Location: ") + row.procedure,
        QString(std::max(0, pageChars), QLatin1Char('=')),
    };
}

// Throws an AppError instead of dereferencing a null pointer, so a caller's ordinary error
// handling covers a database that is not open.
db::Database& ErrorLogView::database() const
{
    if (!isOpen()) throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    return *m_hestraDb;
}

void ErrorLogView::report(const AppError& e) const
{
    MsgBox(e.description(), Msg::OKOnly, Title);
}

// Works in a fixed order: find the account, sign in, insist on an administrator's own password,
// and only then open the database. Closed is returned before anything is opened; an AppError on
// the way ends as Failed.
ErrorLogView::Opened ErrorLogView::load(const QString& loginName, const Startup::PasswordPrompt& askPassword,
                                        const Startup::NewPasswordPrompt& askNewPassword)
{
    const QString user = loginName.trimmed();
    if (user.isEmpty()) return Opened::Closed;
    try {
        const Startup::DatabasePaths paths = Startup::readPaths();
        const QString workgroupFile = paths.workgroupTarget();
        // A server's accounts are read only once signed in: there the server refuses a stranger.
        if (!paths.onServer() && !Workgroup::open(workgroupFile).hasUser(user)) {
            MessageHost::current().msgBox(
                QStringLiteral("The account '%1' is not in the workgroup, so the error log cannot be shown.").arg(user),
                Msg::OKOnly | Msg::Exclamation, Title);
            return Opened::Closed;
        }
        QString password;   // on a server, until Hestra's tables are open as the account
        // Runs on each way out of the block, by return or by exception, so the variable is blanked
        // in both cases.
        const auto forget = qScopeGuard([&password] { password.fill(QLatin1Char(' ')); });
        Workgroup wg = Startup::signInTo(workgroupFile, user, askPassword, paths.onServer() ? &password : nullptr);
        if (!Startup::requireOwnPassword(wg, askNewPassword)) return Opened::Closed;
        m_admin = wg.session()->isAdmin();
        if (paths.onServer()) {
            // The server connection is opened with the account's own password. A local file is
            // opened first and gets the account's rights from enforce() afterwards.
            m_hestraDb = db::Database::open(paths.server, wg.serverOptions(Workgroup::HestraSchema, password));
        } else {
            m_hestraDb = db::Database::open(Paths::toLocal(paths.hestraDb));
            wg.enforce(*m_hestraDb, *wg.session());
        }
    } catch (const AppError& e) {
        // If enforce() throws, the database is already open but without the account's rights. It
        // is closed and dropped, and m_admin taken back, so that nothing can be read or cleared
        // through it.
        if (m_hestraDb) m_hestraDb->close();
        m_hestraDb.reset();
        m_admin = false;
        report(e);
        return Opened::Failed;
    }
    refresh(false);
    // The rows present at the start count as known, so the alert beeps only for later changes.
    m_remembered = m_shownCount;
    return isOpen() ? Opened::Loaded : Opened::Failed;
}

QString ErrorLogView::rowsSql() const
{
    return QStringLiteral("SELECT %1 FROM \"Error Log\" WHERE \"Key\" <= ?").arg(selectList()) + kOrder;
}

// Count and newest key come from one SELECT and so describe the same moment. The return value is
// true only when the alert went off; false covers no change, alert off, a closed database and a
// failure alike.
bool ErrorLogView::refresh(bool alertOn)
{
    if (!isOpen()) return false;
    try {
        db::Query q = m_hestraDb->query(
            QStringLiteral("SELECT COUNT(*) AS n, MAX(\"Key\") AS newest FROM \"Error Log\""));
        q.next();
        m_shownCount = int(q.integer(QStringLiteral("n")));
        m_shownUpTo = q.integer(QStringLiteral("newest"));
    } catch (const AppError& e) {
        report(e);
        return false;
    }
    // Any difference counts, a smaller number too. With the alert off the remembered count stays,
    // so with 3 remembered and a fourth row added meanwhile, the next refresh with the alert on
    // beeps.
    if (alertOn && m_shownCount != m_remembered) {
        for (int i = 0; i < 3; ++i) MessageHost::current().beep();
        m_remembered = m_shownCount;
        return true;
    }
    return false;
}

int ErrorLogView::clear()
{
    if (MsgBox(QStringLiteral("Clear Error Log?"), Msg::YesNo, Title) != Msg::Yes) return 0;
    // A key of 0 or less means that nothing is listed, so no DELETE is sent.
    if (!isOpen() || m_shownUpTo <= 0) return 0;
    try {
        // Uses the same key limit as rowsSql(), so a row that arrived while the question was open
        // is kept. The count and key stay as they were until the caller refreshes.
        const int deleted = m_hestraDb->execute(QStringLiteral("DELETE FROM \"Error Log\" WHERE \"Key\" <= ?"),
                                                {m_shownUpTo});
        return deleted;
    } catch (const AppError& e) {
        report(e);
        return 0;
    }
}

void ErrorLogView::print(Printer& printer) const
{
    printer.setDocumentName(Caption);
    printer.setFontName(QStringLiteral("Courier New"));
    printer.setFontSize(8);
    printer.setFontBold(false);
    // Letter paper whatever the device's own; the other programs' documents keep theirs.
    const int paper = printer.PaperSize();
    printer.setPaperSize(1);
    // The destructor puts the old paper size back on an exception too, and in the normal case only
    // after EndDoc().
    struct RestorePaper {
        Printer& p;
        int size;
        ~RestorePaper() { p.setPaperSize(size); }
    } restore{printer, paper};
    // Courier's characters are 0.6 of the point size wide.
    const double charTwips = printer.FontSize() * 20 * 0.6;
    const int pageChars = int(printer.ScaleWidth() / charTwips);
    // The 15 lines held back leave room at the foot. A page break is tested only before an entry,
    // so the last entry may run 4 lines past the limit, and the footer takes 2 more.
    const int linesPerPage = int(printer.ScaleHeight() / printer.TextHeight(QStringLiteral("line"))) - 15;
    int onPage = 0, page = 0;
    const auto footer = [&] {
        printer.EndLine();
        printer.Tab(int(pageChars / 2.0 - 2));
        printer.PrintLine(QStringLiteral("Page ") + QString::number(++page));
    };
    if (isOpen()) {
        db::Query q = m_hestraDb->query(rowsSql(), rowsParams());
        while (q.next()) {
            // Tested when another row is at hand, so an entry is never split by this break and no
            // empty page follows the last row.
            if (onPage >= linesPerPage) {
                footer();
                printer.NewPage();
                onPage = 0;
            }
            LogRow row;
            row.application = textOf(q, QStringLiteral("Application Name"));
            row.timeStamp = textOf(q, QStringLiteral("TimeStamp"));
            row.procedure = textOf(q, QStringLiteral("Module/Procedure"));
            row.lineNumber = textOf(q, QStringLiteral("Line Number"));
            row.errorNumber = textOf(q, QStringLiteral("Error Number"));
            row.message = textOf(q, QStringLiteral("Application Message"));
            row.engineMessage = textOf(q, QStringLiteral("VB Error Message"));
            row.userId = textOf(q, QStringLiteral("UserID"));
            row.result = q.integer(QStringLiteral("Result"));
            const QStringList lines = entryLines(row, pageChars);
            for (int i = 0; i < lines.size(); ++i) {
                printer.setFontBold(i == 1 || i == 3);
                printer.PrintLine(lines[i]);
            }
            printer.setFontBold(false);
            onPage += int(lines.size());
        }
    }
    // The last page still lacks its footer here. With no rows printed there is none, and the
    // document ends empty.
    if (onPage > 0) footer();
    printer.EndDoc();
}

}  // namespace Faultlens
