// tavrel-setup [folder]: fills a data folder with Hestra's database, the workgroup file and a
// new ledger database, and points Hestra's setting at it. Existing files are kept as they are.
#include "data/Schema.h"
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-setup"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && (args.first() == QLatin1String("-h") || args.first() == QLatin1String("--help")))) {
        (args.size() > 1 ? err : out)
            << "Usage: tavrel-setup [folder]\n"
               "Creates Hestra's database, the workgroup file and a new ledger database in the folder\n"
               "(default: the folder of Hestra's setting DefaultDataBase, or ~/hestrasys), keeping any\n"
               "that already exist, and sets Hestra's DefaultDataBase when it is not set.\n";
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
