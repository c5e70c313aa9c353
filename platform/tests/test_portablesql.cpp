// SQL above platform/ must run on both engines: quoted names instead of [brackets], an order
// by a key instead of the file's row numbers (in no text at all), no functions only SQLite has.
// This scan keeps it so.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct SqlText {
    int line = 0;
    QString text;
};

// The string literals of a C++ source, adjacent ones joined as the compiler joins them;
// comments and character literals are skipped.
std::vector<SqlText> literals(const QString& src)
{
    std::vector<SqlText> out;
    int line = 1;
    bool joining = false;   // only white space since the last literal
    for (qsizetype i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        const QChar next = i + 1 < src.size() ? src[i + 1] : QChar();
        if (c == QLatin1Char('\n')) ++line;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < src.size() && src[i] != QLatin1Char('\n')) ++i;
            --i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = src.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? src.size() : end + 2;
            line += int(QStringView(src).mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            for (++i; i < src.size() && src[i] != QLatin1Char('\''); ++i)
                if (src[i] == QLatin1Char('\\')) ++i;
            joining = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString text;
            for (++i; i < src.size() && src[i] != QLatin1Char('"') && src[i] != QLatin1Char('\n'); ++i) {
                if (src[i] == QLatin1Char('\\') && i + 1 < src.size()) text += src[i++];
                text += src[i];
            }
            if (joining && !out.empty()) out.back().text += text;
            else out.push_back({line, text});
            joining = true;
            continue;
        }
        if (!c.isSpace()) joining = false;
    }
    return out;
}

bool isSql(const QString& text)
{
    static const QRegularExpression start(
        QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|CREATE|WITH|WHERE|ORDER BY)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return start.match(text).hasMatch();
}

// Files that look at the SQLite file itself (storage classes, its schema table) or fill a
// benchmark's data with SQLite's own functions.
const QSet<QString> kSqliteFunctionsAllowed = {
    QStringLiteral("ledger/tests/test_posting.cpp"),
    QStringLiteral("core/tests/test_versioncheck.cpp"),
    QStringLiteral("bench/bench_posting.cpp"),
};

QStringList faults(const QString& path, const QString& src)
{
    static const QRegularExpression bracket(QStringLiteral("\\[[A-Za-z%][^\\]]*\\]"));
    static const QRegularExpression rowNumber(QStringLiteral("\\b(rowid|_rowid_|oid)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sqliteOnly(
        QStringLiteral("\\b(group_concat|ifnull|iif|printf|strftime|julianday|instr|typeof|last_insert_rowid|"
                       "sqlite_\\w+)\\s*\\(|\\bsqlite_master\\b|\\bPRAGMA\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const SqlText& s : literals(src)) {
        const QString at = QStringLiteral("%1:%2: ").arg(path).arg(s.line);
        // The server has no row numbers: not even a piece of a statement may name one.
        if (rowNumber.match(s.text).hasMatch()) found << at + QStringLiteral("row number in ") + s.text;
        if (!isSql(s.text)) continue;
        if (bracket.match(s.text).hasMatch()) found << at + QStringLiteral("bracketed name in ") + s.text;
        if (!kSqliteFunctionsAllowed.contains(path) && sqliteOnly.match(s.text).hasMatch())
            found << at + QStringLiteral("SQLite-only function in ") + s.text;
    }
    return found;
}

}  // namespace

TEST(PortableSql, ScanFindsEngineSpecificsInSqlAndRowNumbersAnywhere)
{
    const QString src = QStringLiteral(
        "q(\"SELECT [Key] FROM \"\n   \"Accounts ORDER BY rowid\");\n"
        "// \"SELECT [Key] FROM Accounts\" in a comment\n"
        "u(\"usage: tool [folder]\"); c('\"'); w(\" WHERE [Company Number] = ?\");\n"
        "ok(\"SELECT \\\"Key\\\" FROM \\\"Accounts\\\" ORDER BY \\\"Key\\\"\");\n"
        "f(\"SELECT group_concat(Name) FROM Owners\"); g(\"SELECT Name || 'x' FROM Owners\");\n"
        "r(\"rowid = ?\"); n(\"Lines kept in order\");\n");
    const QStringList found = faults(QStringLiteral("x/y.cpp"), src);
    ASSERT_EQ(found.size(), 5) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].startsWith(QLatin1String("x/y.cpp:1: row number")));
    EXPECT_TRUE(found[1].startsWith(QLatin1String("x/y.cpp:1: bracketed name")));
    EXPECT_TRUE(found[2].startsWith(QLatin1String("x/y.cpp:4: bracketed name")));
    EXPECT_TRUE(found[3].startsWith(QLatin1String("x/y.cpp:6: SQLite-only function")));
    EXPECT_TRUE(found[4].startsWith(QLatin1String("x/y.cpp:7: row number")));
}

TEST(PortableSql, SqlOutsidePlatformKeepsToWhatBothEnginesAccept)
{
    const QString root = QStringLiteral(TAVREL_SOURCE_DIR);
    QStringList found;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(root.size() + 1);
        const QString top = path.section(QLatin1Char('/'), 0, 0);
        if (top == QLatin1String("platform") || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.')))
            continue;
        QFile f(it.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        found << faults(path, QString::fromUtf8(f.readAll()));
        ++files;
    }
    EXPECT_GT(files, 100);   // the tree was found
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
