#include "data/ServerCopy.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/TextFiles.h"
#include "platform/Workgroup.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace ServerCopy {
namespace {

using db::Database;

// The rows of a query as stored, so every value reaches the server exactly as the file holds it.
class StoredRows : public db::Query {
public:
    using db::Query::Query;
    QVariant stored(int pos) const { return rawValue(pos); }
};

QString quotedName(const QString& name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString rowsText(qint64 n) { return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n); }

qint64 rowCount(Database& d, const QString& table)
{
    return d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(table))).toLongLong();
}

// One database of the folder, the schema it goes to, and a new one of its kind to compare with.
struct Move {
    QString what;
    QString file;
    QString schema;
    std::shared_ptr<Database> source, target, fresh;
};

// A digest of a table's rows over the given fields that does not depend on their order.
struct RowsDigest {
    qint64 rows = 0;
    quint64 sum = 0, other = 0;
    bool operator==(const RowsDigest&) const = default;
};

RowsDigest digestOf(Database& d, const QString& table, const QStringList& fields)
{
    QStringList columns;
    for (const QString& f : fields) columns << quotedName(f);
    RowsDigest digest;
    for (StoredRows q(d, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), quotedName(table))); q.next();) {
        QByteArray text;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QVariant v = q.stored(i);
            text += v.isNull() ? QByteArray("\x01") : v.toString().toUtf8();
            text += '\x1f';
        }
        ++digest.rows;
        digest.sum += quint64(qHash(text, 0));
        digest.other += quint64(qHash(text, 0x5bd1e995));
    }
    return digest;
}

// True when the server's table holds exactly the rows the reference database holds in its table of
// that name, over the reference's fields.
bool holdsSameRows(Database& reference, Database& target, const QString& table, qint64 serverRows)
{
    if (!reference.tableExists(table) || rowCount(reference, table) != serverRows) return false;
    QStringList fields;
    for (const db::FieldDef& f : reference.fields(table)) fields << f.name;
    try {
        return digestOf(reference, table, fields) == digestOf(target, table, fields);
    } catch (const AppError& e) {
        if (e.number() != JetError::TooFewParameters) throw;
        return false;   // the server's table lacks one of those fields: not the same rows
    }
}

bool sameFields(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

// Gives the server's table the file's layout: a table or field that the file's upgrades added and
// the new data set lacks, and its indexes, so every row fits and keys are refused as in the file.
void matchLayout(Database& source, Database& target, const QString& table)
{
    const QList<db::FieldDef> fields = source.fields(table);
    if (!target.tableExists(table)) {
        target.createTable({table, fields, source.indexes(table)});
        return;
    }
    const QList<db::FieldDef> have = target.fields(table);
    for (const db::FieldDef& f : fields) {
        const bool present = std::any_of(have.begin(), have.end(),
                                         [&](const db::FieldDef& h) { return h.name.compare(f.name, Qt::CaseInsensitive) == 0; });
        if (!present) target.addField(table, f);
    }
    const QList<db::IndexDef> haveIndexes = target.indexes(table);
    for (const db::IndexDef& idx : source.indexes(table)) {
        if (idx.primary) continue;   // a counter's key comes with its table
        bool covered = false, replace = false;
        for (const db::IndexDef& h : haveIndexes) {
            const bool same = h.unique == idx.unique && sameFields(h.fields, idx.fields);
            if (h.name.compare(idx.name, Qt::CaseInsensitive) == 0) {
                if (same) covered = true;
                else replace = !h.primary;
            } else if (same) {
                covered = true;
            }
        }
        if (covered) continue;
        if (replace) target.deleteIndex(table, idx.name);
        target.createIndex(table, idx);
    }
}

// Sends the table's rows in statements of a few hundred; the number sent.
qint64 copyRows(Move& m, const QString& table, qint64 total, const Options& options)
{
    StoredRows rows(*m.source, QStringLiteral("SELECT * FROM %1").arg(quotedName(table)));
    const int columns = rows.fieldCount();
    QStringList names;
    for (int i = 0; i < columns; ++i) names << quotedName(rows.fieldName(i));
    // The server takes at most 65535 parameters in one statement.
    const int perStatement = std::clamp(options.rowsPerStatement, 1, std::max(1, 30000 / std::max(1, columns)));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quotedName(table), names.join(QStringLiteral(", ")));
    const QString tuple = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    constexpr qint64 kProgressEvery = 10000;
    QVariantList params;
    int pending = 0;
    qint64 sent = 0, nextProgress = kProgressEvery;
    const auto flush = [&] {
        if (pending == 0) return;
        m.target->execute(head + QStringList(pending, tuple).join(QStringLiteral(", ")), params);
        sent += pending;
        params.clear();
        pending = 0;
        if (sent >= nextProgress && sent < total) {
            if (options.progress) options.progress(QStringLiteral("%1: %2 of %3 rows sent").arg(table).arg(sent).arg(total));
            nextProgress = sent + kProgressEvery;
        }
    };
    while (rows.next()) {
        for (int i = 0; i < columns; ++i) params << rows.stored(i);
        if (++pending == perStatement) flush();
    }
    flush();
    return sent;
}

std::shared_ptr<Database> openSource(const QString& what, const QString& path)
{
    try {
        // Held alone while it is read: no workstation can post into it meanwhile and be lost.
        db::OpenOptions alone;
        alone.exclusive = true;
        return Database::open(path, alone);
    } catch (const AppError& e) {
        if (e.number() == JetError::InUse)
            throw AppError(e.number(), QStringLiteral("The %1 %2 is in use. Close Tavrel, Faultlens and Wardrel on every "
                                                      "workstation that uses this data folder, then copy again.")
                                           .arg(what, path));
        throw;
    }
}

std::shared_ptr<Database> openTarget(const QString& conninfo, const QString& what, const QString& schema)
{
    db::OpenOptions options;
    options.schema = schema;
    options.asSchemaOwner = true;   // what the copy adds belongs to the data set, as the rest does
    auto target = Database::open(conninfo, options);
    if (target->tableNames().isEmpty())
        throw AppError(JetError::TableNotFound,
                       QStringLiteral("The server's database has no %1 tables in the schema \"%2\". Make the data set first "
                                      "with tavrel-setup --server, then copy into it.").arg(what, schema));
    return target;
}

}  // namespace

Report copyDataFolder(const QString& conninfo, const QString& folder, const Options& options)
{
    Report report;
    const auto say = [&](const QString& line) {
        report.lines << line;
        if (options.progress) options.progress(line);
    };
    try {
        if (!db::isServerConnection(conninfo))
            throw AppError(JetError::ConnectionFailed,
                           QStringLiteral("\"%1\" is not a connection string of a database server (such as \"host=office-server "
                                          "dbname=ledger\").").arg(conninfo));
        const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
        if (!QFileInfo(dir).isDir()) throw AppError(JetError::FileNotFound, QStringLiteral("The data folder %1 does not exist.").arg(dir));
        const auto fileIn = [&](const QString& what, const QString& path) {
            const QString found = QFileInfo::exists(path) ? path : findFileNoCase(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
            if (found.isEmpty()) throw AppError(JetError::FileNotFound, QStringLiteral("The data folder %1 has no %2 %3.").arg(dir, what, path));
            return found;
        };

        QTemporaryDir scratch;
        if (!scratch.isValid()) throw AppError(JetError::CannotOpen, QStringLiteral("No temporary folder could be made."));
        std::vector<Move> moves(2);
        moves[0].what = QStringLiteral("ledger");
        moves[0].file = fileIn(QStringLiteral("ledger database"), QDir(dir).filePath(DataFolder::LedgerDbName));
        moves[0].schema = Workgroup::LedgerSchema;
        moves[0].fresh = DataFolder::createLedgerDb(scratch.filePath(QStringLiteral("new-ledger")), DataFolder::Chart::BaseCategories);
        moves[1].what = QStringLiteral("Hestra");
        moves[1].file = fileIn(QStringLiteral("Hestra database"), DataFolder::hestraDbIn(dir));
        moves[1].schema = Workgroup::HestraSchema;
        moves[1].fresh = DataFolder::createHestraDb(scratch.filePath(QStringLiteral("new-hestra")));
        for (Move& m : moves) {
            m.source = openSource(m.what + QStringLiteral(" database"), m.file);
            m.target = openTarget(conninfo, m.what, m.schema);
        }

        // Refused before anything is written: a copy never mixes with rows already on the server.
        QStringList holding;
        std::vector<QStringList> copiedBefore(moves.size());
        for (size_t i = 0; i < moves.size(); ++i)
            for (const QString& table : moves[i].target->tableNames()) {
                const qint64 n = rowCount(*moves[i].target, table);
                // Nothing, or only what a new data set starts with (the one Control row, the base
                // categories): the copy replaces it with the file's rows.
                if (n == 0 || holdsSameRows(*moves[i].fresh, *moves[i].target, table, n)) continue;
                // Exactly the file's rows: an earlier run that stopped had copied the table whole.
                if (holdsSameRows(*moves[i].source, *moves[i].target, table, n)) copiedBefore[i] << table.toLower();
                else holding << QStringLiteral("%1.%2 (%3)").arg(moves[i].schema, table, rowsText(n));
            }
        if (!holding.isEmpty())
            throw AppError(JetError::CannotPerform,
                           QStringLiteral("The data set on the server is not empty: %1. Nothing was copied. Copy a data folder "
                                          "only into a new data set, made by tavrel-setup --server.")
                               .arg(holding.join(QStringLiteral(", "))));

        for (size_t i = 0; i < moves.size(); ++i) {
            Move& m = moves[i];
            say(QStringLiteral("%1 to the schema %2:").arg(m.file, m.schema));
            for (const QString& table : m.source->tableNames()) {
                const qint64 total = rowCount(*m.source, table);
                if (copiedBefore[i].contains(table.toLower())) {
                    say(QStringLiteral("%1: %2 on the server already, the same as in the file").arg(table, rowsText(total)));
                    continue;
                }
                qint64 sent = 0;
                try {
                    db::Transaction txn(*m.target);
                    matchLayout(*m.source, *m.target, table);
                    m.target->execute(QStringLiteral("DELETE FROM %1").arg(quotedName(table)));   // a new data set's own rows
                    sent = copyRows(m, table, total, options);
                    // A row added after the copy gets a counter above every one the file handed out.
                    if (const qint64 high = m.source->counterHighWater(table); high > 0) m.target->raiseCounter(table, high);
                    txn.commit();
                } catch (const AppError& e) {
                    throw AppError(e.number(), QStringLiteral("%1: not copied; none of its rows are on the server. The tables "
                                                              "listed before it were copied, it and the ones after it were not. (%2)")
                                                   .arg(table, e.description()));
                }
                const qint64 onServer = rowCount(*m.target, table);
                say(QStringLiteral("%1: %2 copied, %3 on the server").arg(table, rowsText(sent)).arg(onServer));
                if (sent != total || onServer != total)
                    throw AppError(JetError::EngineError,
                                   QStringLiteral("%1: the file holds %2, but %3 on the server. The copy stopped here.")
                                       .arg(table, rowsText(total)).arg(onServer));
            }
        }

        const QString workgroup = findFileNoCase(dir, DataFolder::WorkgroupName);
        if (!workgroup.isEmpty()) {
            if (options.copyWorkgroup) {
                for (const QString& line : options.copyWorkgroup(workgroup, conninfo)) say(line);
            } else {
                say(QStringLiteral("The accounts and groups of the workgroup file %1 were not moved; set them up on the "
                                   "server with Wardrel.").arg(workgroup));
            }
        }
    } catch (const AppError& e) {
        report.ok = false;
        report.error = e.description();
    }
    return report;
}

}  // namespace ServerCopy
