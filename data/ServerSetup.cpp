/*
 * Makes a new data set on a database server and obtains the Admin password that this needs, from
 * an owner-only file or from the terminal. Each source returns the password, or nullopt with the
 * reason in problem, so a caller must test the result before using it. The length rule sits in one
 * function that both the terminal prompt and the server setup apply; a password from a file is
 * first measured during the setup. An AppError raised while the data set is made ends up in the
 * report instead of reaching the caller.
 */
#include "data/ServerSetup.h"
#include "platform/Db.h"
#include "platform/DbServer.h"
#include "platform/Error.h"
#include "platform/Workgroup.h"
#include <QFile>
#include <cstdio>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace DataFolder {

SetupReport setupServer(const QString& connection, const QString& adminPassword)
{
    SetupReport report;
    try {
        // Database::open takes file paths too, so a plain path has to be turned away before the
        // open.
        if (!db::isServerConnection(connection))
            throw AppError(JetError::ConnectionFailed,
                           QStringLiteral("'%1' is not a connection string (for example \"host=server dbname=tavrel\").").arg(connection));
        // Passing the password as its own confirmation leaves the length rule as the one that can
        // fail here.
        const QString problem = adminPasswordProblem(adminPassword, adminPassword);
        if (!problem.isEmpty()) throw AppError(JetError::InvalidPassword, problem);
        const std::shared_ptr<db::Database> server = db::Database::open(connection);
        // The ledger's tables and its base chart go in as one script; the newline keeps the end of
        // one from running into the start of the other.
        Workgroup::createOnServer(server, adminPassword, ledgerSql() + QLatin1Char('\n') + ledgerChartSql(), hestraSql(),
                                  [](Workgroup& admin) { grantDefaultRights(admin); });
        // For a database named Tavrel the prefix is "tavrel_", and the report names tavrel_admin,
        // tavrel_admins, tavrel_users and tavrel_.
        const QString prefix = server->server()->databaseName().toCaseFolded() + QLatin1Char('_');
        report.lines << QStringLiteral("Created the ledger (schema %1) on %2").arg(Workgroup::LedgerSchema, server->server()->name())
                     << QStringLiteral("Created Hestra's tables (schema %1)").arg(Workgroup::HestraSchema)
                     << QStringLiteral("Created the workgroup (schema %1): roles %2admin, %2admins, %2users and %2")
                            .arg(Workgroup::WorkgroupSchema, prefix)
                     << QStringLiteral("Point each workstation's setting Server at this database: its host, port and dbname, "
                                       "without a user or password");
    } catch (const AppError& e) {
        report.ok = false;
        report.error = e.description();
    }
    return report;
}

QString adminPasswordProblem(const QString& password, const QString& confirmation)
{
    if (password.size() < Workgroup::MinPasswordLength)
        return QStringLiteral("The password must have at least %1 characters.").arg(Workgroup::MinPasswordLength);
    // Length is tested first, so a short password typed in two different ways is reported as
    // short.
    if (password != confirmation) return QStringLiteral("The two passwords do not agree.");
    return QString();
}

std::optional<QString> readPasswordFile(const QString& path, QString& problem)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = QStringLiteral("The password file %1 does not exist or is not a file.").arg(path);
        return std::nullopt;
    }
    // The effective user counts: run through sudo, the file has to belong to root.
    if (st.st_uid != geteuid()) {
        problem = QStringLiteral("The password file %1 belongs to another user; it must be yours alone.").arg(path);
        return std::nullopt;
    }
    // One bit for group or others is enough to refuse: 0640 and 0601 fail, 0600 and 0400 pass.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = QStringLiteral("The password file %1 may be read or changed by others (mode %2); make it owner-only "
                                 "(chmod 600 %1) and try again.").arg(path).arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("The password file %1 cannot be read.").arg(path);
        return std::nullopt;
    }
    // Only line ends are cut, "\r\n" included; spaces around the password belong to it.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    const QString password = QString::fromUtf8(line);
    line.fill('\0');
    if (password.isEmpty()) {
        problem = QStringLiteral("The password file %1 holds no password on its first line.").arg(path);
        return std::nullopt;
    }
    return password;
}

namespace {

// One line from the terminal with its echo off; nullopt at the end of input.
std::optional<QString> readHidden(FILE* tty, const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old {};
    const int fd = fileno(tty);
    const bool terminal = tcgetattr(fd, &old) == 0;
    if (terminal) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed before the prompt, so it cannot become part of the
        // password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    char buffer[512];
    const bool got = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // Restored before the result is looked at, so that echo comes back at the end of input too.
    if (terminal) tcsetattr(fd, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    if (!got) return std::nullopt;
    QByteArray line(buffer);
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    const QString text = QString::fromUtf8(line);
    line.fill('\0');
    return text;
}

}  // namespace

std::optional<QString> askPasswordOnTerminal(QString& problem)
{
    if (!isatty(STDIN_FILENO)) {
        problem = QStringLiteral("No terminal to ask Admin's password on; give it with --admin-password-file FILE.");
        return std::nullopt;
    }
    std::optional<QString> first = readHidden(stdin, "Password for Admin: ");
    std::optional<QString> second = first ? readHidden(stdin, "The same password again: ") : std::nullopt;
    if (!first || !second) {
        problem = QStringLiteral("No password was typed.");
        return std::nullopt;
    }
    problem = adminPasswordProblem(*first, *second);
    second->fill(QLatin1Char(' '));
    if (!problem.isEmpty()) {
        first->fill(QLatin1Char(' '));
        return std::nullopt;
    }
    return first;
}

}  // namespace DataFolder
