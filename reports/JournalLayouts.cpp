/*
 * Stores journal report layouts as rows of the Journals table, one per used grid row, keyed by
 * layout name and grid position. That position is also the section number in AccountRanges, which
 * ties each column to its accounts. A negative field marks an unused grid row: save skips it, and
 * load gives it back as a gap. Only save creates the Journals table, so the functions that list,
 * load or remove layouts need it to exist already. Functions that change several rows do so in one
 * transaction.
 */
#include "reports/JournalLayouts.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "ledger/AccountRanges.h"
#include "platform/VbRuntime.h"
#include <algorithm>

namespace JournalLayouts {

namespace {

QString rangeName(const QString& layout) { return AccountRanges::reportName(RangeOwner, layout); }

bool hasRanges(db::Database& d, const QString& layout, int section)
{
    // A database without the ranges table simply has no ranges; querying it regardless would raise
    // an error.
    if (!d.tableExists(AccountRanges::TableName)) return false;
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM AccountRanges WHERE ReportName = ? AND ReportSection = ?"),
                    {rangeName(layout), section})
               .toLongLong()
           > 0;
}

}  // namespace

// A field's number is its place in this list, and that number is what Journals stores. Reordering
// the texts would change the meaning of saved layouts, and the number in parentheses is read by
// defaultSize.
const QStringList& fieldTexts()
{
    static const QStringList texts = {
        QStringLiteral("Transaction Date (8)"),        QStringLiteral("Account Name (50)"),
        QStringLiteral("Transaction Amount (11)"),     QStringLiteral("Transaction Description (50)"),
        QStringLiteral("Check Number (6)"),            QStringLiteral("Source (32)"),
        QStringLiteral("Department (50)"),
    };
    return texts;
}

int defaultSize(int field)
{
    if (field < 0 || field >= fieldTexts().size()) return 0;
    const QString& text = fieldTexts()[field];
    // The last parenthesis is taken, and Val stops at the closing one: "Transaction Amount (11)"
    // gives 11. A field outside the list, such as the -1 of an unused row, gives 0.
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    return int(Vb::Val(text.mid(open + 1)));
}

void ensureTable(db::Database& d)
{
    if (d.tableExists(TableName)) return;
    db::TableDef t;
    t.name = TableName;
    db::FieldDef heading{QStringLiteral("Heading"), db::FieldType::Text, HeadingWidth};
    // A column may be saved with no heading text, which the table would otherwise be free to
    // refuse.
    heading.allowZeroLength = true;
    t.fields = {{QStringLiteral("Layout"), db::FieldType::Text, NameWidth},
                {QStringLiteral("Column"), db::FieldType::Integer},
                {QStringLiteral("Field"), db::FieldType::Integer},
                {QStringLiteral("Range"), db::FieldType::Boolean},
                {QStringLiteral("Type"), db::FieldType::Integer},
                heading,
                {QStringLiteral("PrintFlag"), db::FieldType::Boolean},
                {QStringLiteral("Size"), db::FieldType::Integer},
                TavrelGlobal::rowOrderCounter()};
    db::IndexDef key;
    key.name = QStringLiteral("PrimaryKey");
    // Layout and column together are unique, so a layout holds at most one row per grid position;
    // save therefore deletes the old rows before inserting.
    key.fields = {QStringLiteral("Layout"), QStringLiteral("Column")};
    key.primary = true;
    key.unique = true;
    t.indexes = {key};
    d.createTable(t);
}

QStringList layoutNames(db::Database& d)
{
    // Every layout with a row, also one whose first grid row was saved empty: its rows can
    // still be opened, printed and deleted. Names compare without regard to case, as the key does.
    QStringList names;
    for (db::Query q(d, QStringLiteral("SELECT Layout FROM Journals ORDER BY Seq")); q.next();) {
        const QString name = q.text(QStringLiteral("Layout"));
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

// Both refusals return nullopt, but only the overlong name shows a message; a blank one is passed
// over silently. Length is measured after trimming, so surrounding blanks don't count.
std::optional<QString> checkedName(const QString& typed, const QString& title)
{
    const QString name = Vb::Trim(typed);
    if (name.isEmpty()) return std::nullopt;
    if (name.size() > NameWidth) {
        MsgBox(QStringLiteral("A layout name may have at most %1 characters.").arg(NameWidth), Msg::OKOnly, title);
        return std::nullopt;
    }
    return name;
}

std::vector<Column> newRows() { return std::vector<Column>(NewLayoutRows); }

std::vector<Column> load(db::Database& d, const QString& name)
{
    struct Stored { int column; Column c; };
    std::vector<Stored> stored;
    for (db::Query q(d, QStringLiteral("SELECT * FROM Journals WHERE Layout = ? ORDER BY \"Column\""), {Vb::Trim(name)});
         q.next();) {
        Stored s;
        s.column = int(q.integer(QStringLiteral("Column")));
        // Null must become -1 here, because 0 is a real field, the transaction date.
        s.c.field = q.isNull(QStringLiteral("Field")) ? -1 : int(q.integer(QStringLiteral("Field")));
        s.c.range = q.boolean(QStringLiteral("Range"));
        s.c.type = int(q.integer(QStringLiteral("Type")));
        s.c.heading = q.text(QStringLiteral("Heading"));
        s.c.printFlag = q.boolean(QStringLiteral("PrintFlag"));
        s.c.size = int(q.integer(QStringLiteral("Size")));
        // The column becomes an index into the grid below, so a negative one is dropped.
        if (s.column >= 0) stored.push_back(s);
    }
    // An unknown layout gives an empty vector, unlike newRows, which gives blank rows.
    if (stored.empty()) return {};
    // Room for the highest column and one more to add, so a layout with gaps loses nothing.
    std::vector<Column> rows(size_t(std::max(NewLayoutRows, stored.back().column + 2)));
    for (Stored& s : stored) {
        try {
            // The stored flag is replaced by what AccountRanges holds now, so it cannot be out of
            // date in the grid. If the lookup raises an AppError, the column loads as having no
            // ranges instead of failing the whole layout.
            s.c.range = hasRanges(d, name, s.column);
        } catch (const AppError&) {
            s.c.range = false;
        }
        rows[size_t(s.column)] = s.c;
    }
    return rows;
}

bool checkRows(const std::vector<Column>& rows, const QString& title)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only amount columns have a minimum width. The first one too narrow stops the check, and
        // its row is named counting from 1.
        if (rows[i].field != Amount || rows[i].size >= MinAmountSize) continue;
        MsgBox(QStringLiteral("The amount column in row %1 must be at least %2 characters wide.")
                   .arg(i + 1)
                   .arg(MinAmountSize),
               Msg::OKOnly, title);
        return false;
    }
    return true;
}

void save(db::Database& d, const QString& name, const std::vector<Column>& rows)
{
    const Proc proc("JournalDesign_SaveLayout");
    ensureTable(d);
    // Delete and inserts stand or fall together: if an insert raises before the commit, the
    // layout's earlier rows remain.
    db::Transaction t(d);
    d.execute(QStringLiteral("DELETE FROM Journals WHERE Layout = ?"), {name});
    for (size_t i = 0; i < rows.size(); ++i) {
        const Column& c = rows[i];
        // Skipped rows leave their number unused, so fields in rows 0 and 3 are stored as columns
        // 0 and 3. Closing the gap would part later columns from their range sections.
        if (c.field < 0) continue;
        d.execute(QStringLiteral("INSERT INTO Journals (Layout, \"Column\", Field, \"Range\", \"Type\", Heading, PrintFlag, \"Size\") "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {name, int(i), c.field, c.range, c.type, c.heading.left(HeadingWidth), c.printFlag, c.size});
    }
    t.commit();
}

void remove(db::Database& d, const QString& name)
{
    d.execute(QStringLiteral("DELETE FROM Journals WHERE Layout = ?"), {name});
}

void applyFirstRanges(db::Database& d, const QString& name, const std::vector<Column>& rows, const QString& title)
{
    const Proc proc("JournalDesign_ApplyRanges");
    const QString owner = rangeName(name);
    // The first column's accounts are read before anything is deleted, since section 0 is among
    // the rows cleared below.
    const std::vector<qint32> accounts = AccountRanges::sectionKeys(d, owner, 0);
    // With nothing to copy, the choice is to clear the ranges of the whole layout or leave
    // everything alone. Clearing also resets the stored flags in the same transaction, so the two
    // tables agree.
    if (accounts.empty()) {
        if (MsgBox(QStringLiteral("There are currently no Account Ranges set up for the first field.  Do you "
                                  "want to clear all Account Ranges?"),
                   Msg::YesNo, title)
            == Msg::Yes && d.tableExists(AccountRanges::TableName)) {
            db::Transaction t(d);
            d.execute(QStringLiteral("DELETE FROM AccountRanges WHERE ReportName = ?"), {owner});
            d.execute(QStringLiteral("UPDATE Journals SET \"Range\" = ? WHERE Layout = ?"), {false, name});
            t.commit();
        }
        return;
    }
    db::Transaction t(d);
    d.execute(QStringLiteral("DELETE FROM AccountRanges WHERE ReportName = ?"), {owner});
    // Each used row gets the full set again, row 0 included: 5 accounts and 3 used rows make 15
    // records.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].field < 0) continue;
        for (const qint32 account : accounts)
            d.execute(QStringLiteral("INSERT INTO AccountRanges (ReportName, ReportSection, AccountNumber) VALUES (?, ?, ?)"),
                      {owner, int(i), account});
    }
    // The report reads the stored flag: the columns that now have ranges say so.
    d.execute(QStringLiteral("UPDATE Journals SET \"Range\" = ? WHERE Layout = ?"), {true, name});
    t.commit();
}

}  // namespace JournalLayouts
