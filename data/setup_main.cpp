// tavrel-setup [folder]: fills a data folder with Hestra's database, the workgroup file and a
// new ledger database, and points Hestra's setting at it. Existing files are kept as they are.
// tavrel-setup --server "<connection string>" --copy-from <folder>: moves that folder's rows
// to the data set on the server.
#include "data/Schema.h"
#include "data/ServerCopy.h"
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-setup"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (const std::optional<int> copied = copyFromFolder(args, out, err)) return *copied;
    if (args.size() > 1 || (args.size() == 1 && (args.first() == QLatin1String("-h") || args.first() == QLatin1String("--help")))) {
        (args.size() > 1 ? err : out)
            << "Usage: tavrel-setup [folder]\n"
               "Creates Hestra's database, the workgroup file and a new ledger database in the folder\n"
               "(default: the folder of Hestra's setting DefaultDataBase, or ~/hestrasys), keeping any\n"
               "that already exist, and sets Hestra's DefaultDataBase when it is not set.\n"
               "       tavrel-setup --server \"<connection string>\" --copy-from <data folder>\n"
               "Moves the data folder's ledger and Hestra's tables to the data set on the server, which\n"
               "must be new (made by tavrel-setup --server), printing each table's row counts.\n";
        return args.size() > 1 ? 2 : 0;
    }

    const QString folder = args.isEmpty() ? DataFolder::defaultFolder() : args.first();
    const DataFolder::SetupReport report = DataFolder::setupDataFolder(folder);
    for (const QString& line : report.lines) out << line << '\n';
    out.flush();
    if (!report.ok) {
        err << "tavrel-setup: " << report.error << '\n';
        return 1;
    }
    return 0;
}
