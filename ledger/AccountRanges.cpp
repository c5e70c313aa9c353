/*
 * Keeps which accounts a report section covers, and turns that choice into the lines of a
 * selection grid and back. The path is load, then setTick or setAll on the lines in memory, then
 * save; sectionKeys reads the stored keys, for load as well as for outside callers. Nothing is
 * held between calls except the table itself, where the report name and section number together
 * pick out a choice.
 */
#include "ledger/AccountRanges.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "platform/VbRuntime.h"
#include <QSet>

namespace AccountRanges {

// The other functions compare the name exactly as given, so saving and reading must both use the
// form built here.
QString reportName(const QString& owner, const QString& name)
{
    return Vb::Trim(owner) + QLatin1Char(':') + Vb::Trim(name);
}

// A stored width of 0 leaves the default in place. With 50 characters, "Journals" leaves 50 - 8 -
// 1 = 41, the 1 being the colon. A column narrower than the prefix gives zero or less.
int maxNameLength(db::Database& d, const QString& owner)
{
    int width = ReportNameWidth;
    if (d.tableExists(TableName))
        for (const db::FieldDef& f : d.fields(TableName))
            if (f.name.compare(QLatin1String("ReportName"), Qt::CaseInsensitive) == 0 && f.size > 0) width = f.size;
    return width - int(Vb::Trim(owner).size()) - 1;
}

void ensureTable(db::Database& d)
{
    // An existing table is left as it is, with its own column width, which is why maxNameLength
    // asks the table.
    if (d.tableExists(TableName)) return;
    db::TableDef t;
    t.name = TableName;
    // The last field is the row counter; sectionKeys relies on it to return rows in the order they
    // were inserted.
    t.fields = {{QStringLiteral("ReportName"), db::FieldType::Text, ReportNameWidth},
                {QStringLiteral("ReportSection"), db::FieldType::Long},
                {QStringLiteral("AccountNumber"), db::FieldType::Long},
                TavrelGlobal::rowOrderCounter()};
    d.createTable(t);
}

std::vector<Line> load(db::Database& d, const QString& reportName, qint32 section, const QString& firstCategory,
                       const QString& secondCategory)
{
    const Proc proc("AcctSelection_AccountSelection");
    QSet<qint64> stored;
    for (const qint32 key : sectionKeys(d, reportName, section)) stored.insert(key);

    QStringList categories;
    for (const QString& c : {firstCategory, secondCategory})
        if (!Vb::Trim(c).isEmpty()) categories << Vb::Trim(c);
    // The left join keeps accounts whose category has no row in Category; they are listed without
    // a heading.
    QString sql = QStringLiteral("SELECT a.MajorCategory, a.Description, a.Key, c.CategoryDescription "
                                 "FROM Accounts a LEFT JOIN Category c ON c.Key = a.MajorCategory");
    QVariantList params;
    if (!categories.isEmpty()) {
        sql += categories.size() == 1 ? QStringLiteral(" WHERE a.MajorCategory = ?")
                                      : QStringLiteral(" WHERE a.MajorCategory = ? OR a.MajorCategory = ?");
        for (const QString& c : categories) params << c;
    }
    // Headings are made where the category changes from one row to the next, so the rows must
    // arrive grouped by category.
    sql += QStringLiteral(" ORDER BY a.MajorCategory, a.Description");

    std::vector<Line> lines;
    QString previous;
    // Without this flag, a first account with an empty category would equal the empty "previous"
    // and get no heading.
    bool first = true;
    for (db::Query q(d, sql, params); q.next();) {
        const QString major = q.text(QStringLiteral("MajorCategory"));
        if ((first || major.compare(previous, Qt::CaseInsensitive) != 0) && !q.isNull(QStringLiteral("CategoryDescription"))) {
            Line h;
            h.heading = true;
            // Taken before the heading is added, so it is the heading's own row: after a heading
            // and three accounts, the next one gets -4.
            h.key = -qint32(lines.size());
            h.text = Vb::Space(21) + QStringLiteral("<<") + Vb::Trim(q.text(QStringLiteral("CategoryDescription")))
                     + QStringLiteral(">>");
            h.ticked = stored.contains(h.key);
            lines.push_back(h);
        }
        first = false;
        previous = major;
        Line a;
        a.text = q.text(QStringLiteral("Description"));
        a.key = qint32(q.integer(QStringLiteral("Key")));
        a.ticked = stored.contains(a.key);
        lines.push_back(a);
    }
    return lines;
}

void setTick(std::vector<Line>& lines, size_t row, bool ticked)
{
    if (row >= lines.size()) return;
    lines[row].ticked = ticked;
    if (!lines[row].heading) return;
    // Stops at the next heading or the end of the list. Ticking a single account leaves its
    // heading as it was.
    for (size_t i = row + 1; i < lines.size() && !lines[i].heading; ++i) lines[i].ticked = ticked;
}

void setAll(std::vector<Line>& lines, bool ticked)
{
    for (Line& l : lines) l.ticked = ticked;
}

void save(db::Database& d, const QString& reportName, qint32 section, const std::vector<Line>& lines)
{
    const Proc proc("AcctSelection_Save");
    ensureTable(d);
    db::Transaction t(d);
    // Runs even when no line is ticked, so saving an empty choice clears the section.
    d.execute(QStringLiteral("DELETE FROM AccountRanges WHERE ReportName = ? AND ReportSection = ?"),
              {reportName, section});
    for (const Line& l : lines)
        if (l.ticked)
            d.execute(QStringLiteral("INSERT INTO AccountRanges (ReportName, ReportSection, AccountNumber) VALUES (?, ?, ?)"),
                      {reportName, section, l.key});
    t.commit();
}

std::vector<qint32> sectionKeys(db::Database& d, const QString& reportName, qint32 section)
{
    std::vector<qint32> keys;
    // Reading does not create the table, so load on a new database simply shows nothing ticked.
    if (!d.tableExists(TableName)) return keys;
    for (db::Query q(d, QStringLiteral("SELECT AccountNumber FROM AccountRanges WHERE ReportName = ? AND ReportSection = ? "
                                       "ORDER BY \"Seq\""),
                     {reportName, section});
         q.next();)
        keys.push_back(qint32(q.integer(QStringLiteral("AccountNumber"))));
    return keys;
}

}  // namespace AccountRanges
