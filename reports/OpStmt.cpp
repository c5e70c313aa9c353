/*
 * Keeps saved operating statement definitions as rows of one table, keyed by report name. The
 * first add creates the table; the readers and remove treat a missing table as holding nothing,
 * while update expects it to exist. The private helpers turn a row into a definition and a
 * definition into bound values, so both have to agree with the columns created here.
 */
#include "reports/OpStmt.h"
#include "core/LedgerDb.h"
#include "ledger/AccountRanges.h"
#include "platform/VbRuntime.h"
#include <algorithm>

namespace OpStmt {

namespace {

Definition read(db::Query& q)
{
    Definition def;
    def.ReportName = q.text(QStringLiteral("ReportName"));
    def.Detail = qint16(q.integer(QStringLiteral("Detail")));
    def.Current = qint16(q.integer(QStringLiteral("Current")));
    def.Prior = q.integer(QStringLiteral("Prior")) != 0;
    def.Percent = q.integer(QStringLiteral("Percent")) != 0;
    def.YTD = q.integer(QStringLiteral("YTD")) != 0;
    def.Zero = q.integer(QStringLiteral("Zero")) != 0;
    return def;
}

// The order must match the column lists in both add and update, since values bind to the ? marks
// by position. The name is left out because add binds it first and update binds it last.
QVariantList options(const Definition& def)
{
    return {def.Detail, def.Current, int(def.Prior), int(def.Percent), int(def.YTD), int(def.Zero)};
}

}  // namespace

void ensureTable(db::Database& d)
{
    if (d.tableExists(TableName)) return;
    db::TableDef t;
    t.name = TableName;
    t.fields = {{QStringLiteral("ReportName"), db::FieldType::Text, NameWidth}};
    for (const char* field : {"Detail", "Current", "Prior", "Percent", "YTD", "Zero"})
        t.fields.append({QString::fromLatin1(field), db::FieldType::Integer});
    // names() sorts on "Seq", which none of the fields above provides; it comes from this counter.
    t.fields.append(TavrelGlobal::rowOrderCounter());
    t.indexes = {{QStringLiteral("PrimaryKey"), {QStringLiteral("ReportName")}, true, true}};
    d.createTable(t);
}

QStringList names(db::Database& d)
{
    QStringList list;
    if (!d.tableExists(TableName)) return list;
    for (db::Query q(d, QStringLiteral("SELECT \"ReportName\" FROM \"OpStmt\" ORDER BY \"Seq\"")); q.next();)
        list << q.text(QStringLiteral("ReportName"));
    return list;
}

std::optional<Definition> find(db::Database& d, const QString& name)
{
    if (!d.tableExists(TableName)) return std::nullopt;
    db::Query q(d, QStringLiteral("SELECT * FROM \"OpStmt\" WHERE \"ReportName\" = ?"), {Vb::Trim(name)});
    if (!q.next()) return std::nullopt;
    return read(q);
}

void add(db::Database& d, const Definition& definition)
{
    ensureTable(d);
    d.execute(QStringLiteral("INSERT INTO \"OpStmt\" (\"ReportName\", \"Detail\", \"Current\", \"Prior\", \"Percent\", "
                             "\"YTD\", \"Zero\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
              QVariantList{Vb::Trim(definition.ReportName)} + options(definition));
}

// The name column is not rewritten, so definition.ReportName is ignored here. storedName is bound
// as given, without trimming, so pass the name as it was stored.
void update(db::Database& d, const QString& storedName, const Definition& definition)
{
    d.execute(QStringLiteral("UPDATE \"OpStmt\" SET \"Detail\" = ?, \"Current\" = ?, \"Prior\" = ?, \"Percent\" = ?, "
                             "\"YTD\" = ?, \"Zero\" = ? WHERE \"ReportName\" = ?"),
              options(definition) + QVariantList{storedName});
}

void remove(db::Database& d, const QString& name)
{
    if (!d.tableExists(TableName)) return;
    d.execute(QStringLiteral("DELETE FROM \"OpStmt\" WHERE \"ReportName\" = ?"), {Vb::Trim(name)});
}

int maxNameLength(db::Database& d)
{
    // The smaller limit wins: a range table limit of 25 gives 25, one of 40 gives NameWidth, 32.
    return std::min(NameWidth, AccountRanges::maxNameLength(d, RangeOwner));
}

QString rangeName(const QString& name) { return AccountRanges::reportName(RangeOwner, name); }

}  // namespace OpStmt
