// tavrel-setup [folder]: fills a data folder with Hestra's database, the workgroup file and a
// new ledger database, and points Hestra's setting at it. Existing files are kept as they are.
// tavrel-setup --server "<connection string>" [--admin-password-file FILE]: makes a data set on an
// empty database of a server instead.
// tavrel-setup --server "<connection string>" --copy-from <folder>: moves that folder's rows
// to the data set on the server.
#include "data/Schema.h"
#include "data/ServerCopy.h"
#include "data/ServerSetup.h"
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace {

// --server "<...>" --copy-from <folder>: the exit status, or nullopt when the arguments ask for
// something else.
std::optional<int> copyFromFolder(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const qsizetype server = args.indexOf(QStringLiteral("--server"));
    const qsizetype from = args.indexOf(QStringLiteral("--copy-from"));
    if (from < 0) return std::nullopt;
    if (server < 0 || server + 1 >= args.size() || from + 1 >= args.size() || args.size() != 4) {
        err << "Usage: tavrel-setup --server \"<connection string>\" --copy-from <data folder>\n";
        return 2;
    }
    ServerCopy::Options options;
    options.progress = [&](const QString& line) {
        out << line << '\n';
        out.flush();
    };
    const ServerCopy::Report report = ServerCopy::copyDataFolder(args.at(server + 1), args.at(from + 1), options);
    if (!report.ok) {
        err << "tavrel-setup: " << report.error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

namespace {

const char* const kUsage =
    "Usage: tavrel-setup [folder]\n"
    "       tavrel-setup --server \"<connection string>\" [--admin-password-file FILE]\n"
    "       tavrel-setup --server \"<connection string>\" --copy-from <data folder>\n"
    "Creates Hestra's database, the workgroup file and a new ledger database in the folder\n"
    "(default: the folder of Hestra's setting DefaultDataBase, or ~/hestrasys), keeping any\n"
    "that already exist, and sets Hestra's DefaultDataBase when it is not set.\n"
    "With --server: makes the ledger, Hestra's tables and the workgroup's roles on an empty\n"
    "database of a PostgreSQL server (the connection string names host, port and dbname, never a\n"
    "password), run by an account of the server that may create roles. Admin's password is asked\n"
    "on the terminal, or read from the first line of FILE, which must be readable by its owner only.\n";

struct ServerArguments {
    QString connection;
    QString passwordFile;
};

struct Arguments {
    bool help = false;
    QString error;                       // a command line that cannot be used
    QString folder;                      // the data folder form
    std::optional<ServerArguments> server;
};

// --server and its option, taken out of the arguments; what remains is the folder form's.
QString takeServerArguments(QStringList& args, std::optional<ServerArguments>& server)
{
    for (qsizetype i = 0; i < args.size();) {
        const QString a = args[i];
        if (a != QLatin1String("--server") && a != QLatin1String("--admin-password-file")) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value.").arg(a);
        if (!server) server.emplace();
        (a == QLatin1String("--server") ? server->connection : server->passwordFile) = args[i + 1];
        args.remove(i, 2);
    }
    if (server && server->connection.isEmpty()) return QStringLiteral("--admin-password-file goes with --server.");
    return QString();
}

Arguments parseArguments(QStringList args)
{
    Arguments parsed;
    if (args.contains(QLatin1String("-h")) || args.contains(QLatin1String("--help"))) {
        parsed.help = true;
        return parsed;
    }
    parsed.error = takeServerArguments(args, parsed.server);
    if (!parsed.error.isEmpty()) return parsed;
    if (args.size() > 1 || (parsed.server && !args.isEmpty()))
        parsed.error = QStringLiteral("Unexpected arguments: %1").arg(args.join(QLatin1Char(' ')));
    else if (!args.isEmpty())
        parsed.folder = args.first();
    return parsed;
}

DataFolder::SetupReport setUpServer(const ServerArguments& server)
{
    DataFolder::SetupReport report;
    QString problem;
    std::optional<QString> password = server.passwordFile.isEmpty()
                                          ? DataFolder::askPasswordOnTerminal(problem)
                                          : DataFolder::readPasswordFile(server.passwordFile, problem);
    if (!password) {
        report.ok = false;
        report.error = problem;
        return report;
    }
    report = DataFolder::setupServer(server.connection, *password);
    password->fill(QLatin1Char(' '));
    return report;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-setup"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (const std::optional<int> copied = copyFromFolder(arguments, out, err)) return *copied;
    const Arguments args = parseArguments(arguments);
    if (args.help || !args.error.isEmpty()) {
        if (!args.error.isEmpty()) err << "tavrel-setup: " << args.error << '\n';
        (args.help ? out : err) << kUsage;
        return args.help ? 0 : 2;
    }

    const DataFolder::SetupReport report =
        args.server ? setUpServer(*args.server)
                    : DataFolder::setupDataFolder(args.folder.isEmpty() ? DataFolder::defaultFolder() : args.folder);
    for (const QString& line : report.lines) out << line << '\n';
    out.flush();
    if (!report.ok) {
        err << "tavrel-setup: " << report.error << '\n';
        return 1;
    }
    return 0;
}
