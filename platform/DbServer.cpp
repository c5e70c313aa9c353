// The server engine: connecting, our SQL in the server's dialect, typed answers and Jet's errors.
#include "platform/DbServer.h"
#include "platform/DbInternal.h"
#include <QRegularExpression>
#include <QSet>
#include <libpq-fe.h>
#include <charconv>

namespace db {

namespace {

// Type OIDs of the server's built-in types that answers arrive in.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// Every open takes this advisory lock shared; an exclusive open takes it alone.
constexpr qint64 kOpenLock = 0x54617672656cLL;

// Words of SQL itself: never a table or field name of ours when written without quotes.
const QSet<QString>& keywords()
{
    // The set is built once, on the first call, and holds lower-case words, so a caller must
    // lower-case a word before asking. translate() copies a word found here as it stands, before
    // it looks among the stored names, so a field called Order has to be written in quotes or
    // brackets.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"select", "from", "where", "and", "or", "not", "null", "is", "in", "as", "on", "join", "left",
                              "right", "inner", "outer", "cross", "full", "union", "all", "distinct", "insert", "into", "values",
                              "update", "set", "delete", "create", "table", "index", "unique", "primary", "default", "check",
                              "case", "when", "then", "else", "end", "between", "like", "ilike", "escape", "exists", "asc",
                              "desc", "limit", "offset", "collate", "group", "order", "by", "having", "cast", "true", "false",
                              "alter", "add", "column", "drop", "if", "references", "foreign", "constraint", "returning", "with",
                              "recursive", "except", "intersect", "any", "some", "view", "trigger", "begin", "commit",
                              "rollback", "savepoint", "release", "to", "transaction", "nocase", "autoincrement", "database",
                              "schema", "cascade", "generated", "identity", "always", "current_date", "current_timestamp",
                              "localtimestamp", "for", "of", "nulls", "first", "last", "using", "natural", "lateral", "over",
                              "partition", "filter", "within", "interval", "exclusive", "immediate", "deferred", "vacuum",
                              "precision"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Functions of standard SQL, which a field may share a name with ("Count").
const QSet<QString>& functionNames()
{
    // translate() asks here when an opening parenthesis follows the word: Count(*) stays a
    // function, while Count on its own is looked up among the stored names.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"count", "sum", "min", "max", "avg", "coalesce", "nullif", "lower", "upper", "trim", "length",
                              "substr", "substring", "round", "abs", "replace", "extract", "now"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Type names: SQL after AS (a cast) and in schema statements; elsewhere a field may be called so ("Date").
const QSet<QString>& typeNames()
{
    // A word such as date is ambiguous, so translate() consults this set in two places: in a
    // schema statement, and straight after AS, as in CAST(x AS integer). In other positions the
    // word is tried as a stored name.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"integer", "bigint", "smallint", "text", "varchar", "double", "real", "numeric", "timestamp",
                              "date", "boolean", "currency", "yesno", "byte", "short", "long", "single", "datetime",
                              "longtext", "blob", "bytea", "tid"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// The argument list of SQLite's datetime('now') or datetime('now', 'localtime').
const QRegularExpression& nowDefault()
{
    // The group around 'localtime' carries the choice: its captured length is 0 for ('now') and
    // above 0 for ('now', 'localtime'). The pattern has no anchor of its own, so translate()
    // anchors the match at the parenthesis behind the word.
    static const QRegularExpression re(QStringLiteral("\\(\\s*'now'\\s*(,\\s*'localtime'\\s*)?\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QString quotedName(const QString& name)
{
    // replace() changes the string in place, hence the copy. A quote inside the name is doubled,
    // so a"b becomes "a""b".
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString errorField(const PGresult* r, int field)
{
    // A null result gives an empty string, as does a field the server left out. fail() relies on
    // this when it is called with no result at all.
    const char* v = r ? PQresultErrorField(r, field) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// The Jet type of a column declared with the server type (domain) typname and typmod.
QString jetType(const QString& typname, int typmod)
{
    // The first entries are the domains that prepareSchema() creates, the rest are built-in types
    // under their catalog names. A type that is neither listed nor varchar gives an empty string.
    static const QHash<QString, QString> names = {
        {QStringLiteral("currency"), QStringLiteral("CURRENCY")}, {QStringLiteral("yesno"), QStringLiteral("YESNO")},
        {QStringLiteral("byte"), QStringLiteral("BYTE")},         {QStringLiteral("short"), QStringLiteral("SHORT")},
        {QStringLiteral("long"), QStringLiteral("LONG")},         {QStringLiteral("single"), QStringLiteral("SINGLE")},
        {QStringLiteral("datetime"), QStringLiteral("DATETIME")}, {QStringLiteral("longtext"), QStringLiteral("LONGTEXT")},
        {QStringLiteral("int8"), QStringLiteral("INTEGER")},      {QStringLiteral("int4"), QStringLiteral("LONG")},
        {QStringLiteral("int2"), QStringLiteral("SHORT")},        {QStringLiteral("float8"), QStringLiteral("DOUBLE")},
        {QStringLiteral("float4"), QStringLiteral("SINGLE")},     {QStringLiteral("bytea"), QStringLiteral("BLOB")},
        {QStringLiteral("text"), QStringLiteral("LONGTEXT")},     {QStringLiteral("timestamp"), QStringLiteral("DATETIME")},
        {QStringLiteral("date"), QStringLiteral("DATETIME")},
    };
    // The server stores a varchar's width with 4 added: varchar(50) has typmod 54 and reads
    // TEXT(50). Without a width typmod is -1, which gives plain TEXT.
    if (typname == QLatin1String("varchar")) return typmod > 4 ? QStringLiteral("TEXT(%1)").arg(typmod - 4) : QStringLiteral("TEXT");
    return names.value(typname);
}

// A value of an answer in the form SQLite would have given it.
QVariant answerValue(const PGresult* r, int row, int col)
{
    // This must come first: libpq returns an empty string for a null, which would otherwise read
    // as 0 or as an empty text.
    if (PQgetisnull(r, row, col)) return QVariant();
    const char* raw = PQgetvalue(r, row, col);
    const int length = PQgetlength(r, row, col);
    // For a column declared with a domain the server reports the base type here, so a currency
    // column arrives as kInt8. The declared type is found separately, by declaredType().
    switch (PQftype(r, col)) {
    case kBool: return qint64(raw[0] == 't' ? 1 : 0);
    // Answers come in text form. fromRawData() wraps libpq's buffer without copying it, which
    // holds because answerRows() clears the result after the values are converted.
    case kInt2: case kInt4: case kInt8: return QByteArray::fromRawData(raw, length).toLongLong();
    case kFloat4: case kFloat8: return QByteArray::fromRawData(raw, length).toDouble();
    case kNumeric: {
        const QByteArray n = QByteArray::fromRawData(raw, length);
        bool ok = false;
        const qint64 whole = n.toLongLong(&ok);   // sums of integer columns come as numeric
        // A numeric of 12 comes back as the integer 12. For 12.50 the whole-number conversion
        // fails and the value becomes the double 12.5.
        return ok ? QVariant(whole) : QVariant(n.toDouble());
    }
    case kTimestamp: case kTimestampTz: {
        QString s = QString::fromLatin1(raw, length);
        // The form yyyy-mm-dd hh:mm:ss is 19 characters long. The cut depends on the ISO DateStyle
        // that connect() sets.
        if (s.size() > 19) s.truncate(19);   // fractions and zone: the ledger keeps whole seconds
        // A time of exactly midnight is dropped, which leaves the 10 characters of the date. This
        // runs after the cut above, since fractions or a zone would hide the midnight ending.
        if (s.endsWith(QLatin1String(" 00:00:00"))) s.truncate(10);
        return s;
    }
    case kDate: return QString::fromLatin1(raw, length);
    case kBytea: {
        size_t size = 0;
        // The decoded bytes are allocated by libpq, so they are copied into the QByteArray and
        // then released with PQfreemem() rather than free().
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return b;
    }
    default: return QString::fromUtf8(raw, length);
    }
}

// Whether a "+" that follows the text written so far is a sign rather than an addition.
bool unaryPlus(const QString& written)
{
    // The decision is made on the output already written, skipping spaces at its end. Nothing
    // before the plus means a sign.
    qsizetype j = written.size() - 1;
    while (j >= 0 && written[j].isSpace()) --j;
    if (j < 0) return true;
    const QChar last = written[j];
    // A closing quote, a closing parenthesis or a digit ends an operand, so the plus adds, as in
    // "Price" + 1 or $1 + 2.
    if (last == QLatin1Char('"') || last == QLatin1Char('\'') || last == QLatin1Char(')') || last.isDigit()) return false;
    if (!isWordChar(last)) return true;
    qsizetype start = j;
    while (start > 0 && isWordChar(written[start - 1])) --start;
    // The whole last word is cut out and checked. After a keyword an operand is still due, so the
    // plus in ORDER BY +x is a sign; after another word, as in total + 1, it adds.
    return keywords().contains(written.mid(start, j + 1 - start).toLower());
}

}  // namespace

bool isServerConnection(const QString& target)
{
    // Besides the two URL forms, a text that begins with a word and an equals sign counts, such as
    // host=... or dbname =.... A path starting with a drive letter and a colon does not match.
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    return target.startsWith(QLatin1String("postgresql://")) || target.startsWith(QLatin1String("postgres://"))
        || keyValue.match(target).hasMatch();
}

std::unique_ptr<ServerLink> ServerLink::connect(const QString& conninfo, const OpenOptions& options)
{
    // The link is owned from the start, so each throw below destroys it, and its destructor closes
    // the connection and with it the session's locks and settings.
    std::unique_ptr<ServerLink> link(new ServerLink);
    const QByteArray info = conninfo.toUtf8();
    // The connection string is a setting, shown and kept in the clear: a password never goes in it.
    char* parseError = nullptr;
    // Parsing needs no server. It reports what the string itself holds, without libpq's defaults,
    // so a password from the environment or the password file does not trip the check below. An
    // invalid string gives null, and the loop is then skipped.
    PQconninfoOption* parsed = PQconninfoParse(info.constData(), &parseError);
    bool hasPassword = false;
    for (PQconninfoOption* o = parsed; o && o->keyword; ++o)
        hasPassword = hasPassword || (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val);
    // The reason is copied before parseError is released. Both frees accept null.
    const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
    const bool valid = parsed != nullptr;
    PQconninfoFree(parsed);
    PQfreemem(parseError);
    if (!valid)
        throw AppError(JetError::ConnectionFailed, QStringLiteral("The database server's connection string is not valid. (%1)").arg(why));
    if (hasPassword)
        throw AppError(JetError::ConnectionFailed,
                       QStringLiteral("The database server's connection string holds a password. Remove it: the password "
                                      "comes from signing in or the user's own password file, never from the setting."));
    // The setting's string first, then the signed-in account over it: later keywords win.
    const QByteArray user = options.user.toUtf8();
    QByteArray password = options.password.toUtf8();
    // The whole setting is passed as dbname, which libpq expands into its parts because the last
    // argument of PQconnectdbParams() is 1. The arrays hold bare pointers, so info, user and
    // password must live until that call returns.
    std::vector<const char*> keys = {"dbname"}, values = {info.constData()};
    // An empty user or password is left out, so that what the setting or libpq's defaults supply
    // stays in force.
    if (!options.user.isEmpty()) { keys.push_back("user"); values.push_back(user.constData()); }
    if (!options.password.isEmpty()) { keys.push_back("password"); values.push_back(password.constData()); }
    // libpq finds the end of both arrays by this null entry.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    link->m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    // values still points into this buffer, so the arrays must not be used for connecting again
    // after this line.
    password.fill('\0');   // used for connecting only
    // Built from what libpq settled on, defaults included, rather than from the setting. It may
    // run only once m_conn is known to be non-null.
    const auto named = [&] {
        const char* host = PQhost(link->m_conn);
        const char* port = PQport(link->m_conn);
        const char* dbname = PQdb(link->m_conn);
        return QStringLiteral("%1:%2, database %3")
            .arg(QString::fromUtf8(host ? host : ""), QString::fromUtf8(port ? port : ""), QString::fromUtf8(dbname ? dbname : ""));
    };
    // libpq returns null here only when it cannot allocate the connection object. A refused or
    // unreachable server gives an object with a bad status, handled next.
    if (!link->m_conn) throw AppError(JetError::ConnectionFailed, QStringLiteral("Could not connect to the database server."));
    link->m_name = named();
    if (PQstatus(link->m_conn) != CONNECTION_OK) {
        // A failed connection has no result to take an SQLSTATE from, so the cause is read from
        // the message text. When an account was given, a wrong password, an unknown role and a
        // missing right to log in all get the same answer, which does not tell the user which of
        // them it was.
        const QString why = QString::fromUtf8(PQerrorMessage(link->m_conn)).trimmed();
        if (!options.user.isEmpty() && (why.contains(QLatin1String("password authentication failed"))
                                        || why.contains(QLatin1String("no password supplied"))
                                        || why.contains(QLatin1String("is not permitted to log in"))
                                        || why.contains(QLatin1String("permission denied for database"))
                                        || (why.contains(QLatin1String("role")) && why.contains(QLatin1String("does not exist")))))
            throw AppError(JetError::NotLoggedIn, QStringLiteral("Not a valid account name or password."));
        // This follows the account test, whose role check also looks for "does not exist". What is
        // left here with that phrase and the word database is a missing database, reported like a
        // missing file.
        if (why.contains(QLatin1String("does not exist")) && why.contains(QLatin1String("database")))
            throw AppError(JetError::FileNotFound,
                           QStringLiteral("The database server %1 has no such database. (%2)").arg(link->m_name, why));
        throw AppError(JetError::ConnectionFailed,
                       QStringLiteral("The database server %1 cannot be reached. (%2)").arg(link->m_name, why));
    }
    // Other methods depend on these settings. Texts are converted as UTF-8 in both directions, and
    // answerValue() cuts timestamps by their ISO layout. lock_timeout is in milliseconds and 0
    // would mean waiting without end, so at least 1 is sent; when it runs out, fail() reports the
    // record as locked.
    QStringList settings = {QStringLiteral("SET client_encoding = 'UTF8'"), QStringLiteral("SET DateStyle = 'ISO, MDY'"),
                            QStringLiteral("SET client_min_messages = warning"),
                            QStringLiteral("SET lock_timeout = %1").arg(qMax(1, options.busyTimeoutMs))};
    // A write is then refused by the server with state 25006, which fail() turns into the
    // read-only message.
    if (options.readOnly) settings << QStringLiteral("SET default_transaction_read_only = on");
    if (!options.schema.isEmpty()) {
        const QByteArray quoted = options.schema.toUtf8();
        // The escaped name already carries its quotes. It is copied into the settings before
        // libpq's buffer is released.
        char* escaped = PQescapeIdentifier(link->m_conn, quoted.constData(), size_t(quoted.size()));
        if (!escaped) throw AppError(JetError::ConnectionFailed, QStringLiteral("The schema name %1 is not valid.").arg(options.schema));
        settings << QStringLiteral("SET search_path = %1").arg(QString::fromUtf8(escaped));
        PQfreemem(escaped);
    }
    if (!options.role.isEmpty()) settings << QStringLiteral("SET ROLE %1").arg(link->quoteIdentifier(options.role));
    // The settings go as one text, which the server runs as a single transaction: if one is
    // refused, none stays and control() throws.
    link->control(settings.join(QStringLiteral("; ")));
    // This comes after options.role was applied, so the schema's owner replaces that role when
    // both are asked for. If the schema has no catalog row, the role stays as it was.
    if (options.asSchemaOwner && !options.schema.isEmpty()) {
        const ServerRows owner = link->runNative(QStringLiteral("SELECT r.rolname::text FROM pg_namespace n JOIN pg_roles r "
                                                                "ON r.oid = n.nspowner WHERE n.nspname = $1"), {options.schema});
        if (!owner.rows.empty()) link->control(QStringLiteral("SET ROLE %1").arg(link->quoteIdentifier(owner.rows[0][0].toString())));
    }
    // The try forms answer at once instead of waiting. Shared holders coexist, while an exclusive
    // request fails as long as another session holds the lock in either form. The lock belongs to
    // the session and is not tied to a transaction, so it lasts as long as this link's connection.
    const QString lock = options.exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kOpenLock)
                                           : QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(kOpenLock);
    if (link->runNative(lock).rows.at(0).at(0).toLongLong() == 0)
        throw AppError(JetError::InUse, QStringLiteral("The database %1 is already in use by another user.").arg(link->m_name));
    return link;
}

PGconn* ServerLink::connectAlike(const QString& application) const
{
    // The live session's own settings (libpq keeps them, the password included, to reconnect).
    PQconninfoOption* const options = PQconninfo(m_conn);
    if (!options) throw AppError(JetError::ConnectionFailed, QStringLiteral("Out of memory while connecting to %1.").arg(m_name));
    // The server keeps 63 bytes of a name in its usual build.
    const QByteArray name = application.toUtf8().left(63);
    std::vector<const char*> keys, values;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // Unset options are skipped so that libpq fills in its defaults, and the old application
        // name is left out so that the one added below is the only one.
        if (!o->val || qstrcmp(o->keyword, "application_name") == 0) continue;
        keys.push_back(o->keyword);
        values.push_back(o->val);
    }
    keys.push_back("application_name");
    values.push_back(name.constData());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument is 0 because dbname is by now a plain database name and must not be
    // expanded as a connection string. The values point into options, which is why it is freed
    // after this call.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    PQconninfoFree(options);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
        // PQerrorMessage() points into the connection, so the text was copied before the
        // connection is finished.
        if (conn) PQfinish(conn);
        throw AppError(JetError::ConnectionFailed, QStringLiteral("The database server %1 cannot be reached. (%2)").arg(m_name, why));
    }
    return conn;
}

QString ServerLink::databaseOf(const QString& conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    // This reads the setting without connecting. An invalid string gives a null list and so an
    // empty name, and no error is raised.
    PQconninfoOption* parsed = PQconninfoParse(info.constData(), nullptr);
    QString name, user;
    for (PQconninfoOption* o = parsed; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, "dbname") == 0 && o->val) name = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "user") == 0 && o->val) user = QString::fromUtf8(o->val);
    }
    PQconninfoFree(parsed);
    return name.isEmpty() ? user : name;   // libpq's own default
}

QString ServerLink::databaseName() const
{
    const char* name = PQdb(m_conn);
    return QString::fromUtf8(name ? name : "");
}

ServerLink::~ServerLink()
{
    // A failure kept by readSent() is still here if collect() was not called after it. PQclear()
    // accepts null.
    PQclear(m_sentFailure);
    if (m_conn) PQfinish(m_conn);
}

QString ServerLink::name() const { return m_name; }

void ServerLink::forgetSchema()
{
    // This sends nothing itself: the server's copies are dropped before the next statement is
    // prepared.
    dropPrepared();   // a prepared statement keeps the columns it was prepared with
    // m_neverNull is not cleared here, because loadNames() empties and refills it before it is
    // next relied on.
    m_namesLoaded = false;
    m_names.clear();
    // Translated texts have stored names written into them, so they go stale together with the
    // names. Clearing also ends any reference translate() returned earlier, so a caller that may
    // reach this point must hold a copy.
    m_translated.clear();
    m_declared.clear();
    m_tablesRead.clear();
    m_counters.clear();
}

namespace {

// Parameter values in the forms libpq sends: text, or bytes for a blob.
struct Bound {
    // The vectors get their full size here and do not grow later, because values points into texts
    // and numbers. For the same reason a copied Bound would still point into the original. A
    // parameter whose pointer stays null is sent as SQL null.
    explicit Bound(const QVariantList& params)
        : texts(size_t(params.size())), values(size_t(params.size()), nullptr), lengths(size_t(params.size()), 0),
          formats(size_t(params.size()), 0), numbers(size_t(params.size()) * kDigits)
    {
        for (qsizetype i = 0; i < params.size(); ++i) {
            // Whole numbers, most values of a long list, are written in one buffer of fixed slots.
            const QVariant& p = params[i];
            // A Currency is sent as its raw whole number, which fits the bigint behind the
            // currency domain.
            const bool whole = p.typeId() == QMetaType::LongLong || p.typeId() == qMetaTypeId<Currency>();
            if (whole && !p.isNull()) {
                char* at = numbers.data() + size_t(i) * kDigits;
                const qint64 n = p.typeId() == QMetaType::LongLong ? p.toLongLong() : p.value<Currency>().raw();
                // to_chars() writes no terminator. The longest value, with its sign, takes 20
                // characters, which leaves the last of the 21 for the zero that libpq needs to
                // find the end.
                const auto written = std::to_chars(at, at + kDigits, n);
                values[size_t(i)] = at;
                lengths[size_t(i)] = int(written.ptr - at);
                *written.ptr = '\0';
                continue;
            }
            const QVariant v = toStored(params[i]);
            // The entry keeps its null pointer, which is how libpq is told of a null. An empty
            // text differs: it has a pointer and length 0.
            if (v.isNull()) continue;
            QByteArray& t = texts[size_t(i)];
            // A double is written with 17 significant digits, enough to read back the same value:
            // 0.1 goes as 0.10000000000000001. A blob sets its format to 1, so its bytes go
            // unescaped and its length counts, as they may contain zeros.
            if (v.typeId() == QMetaType::LongLong) t = QByteArray::number(v.toLongLong());
            else if (v.typeId() == QMetaType::Double) t = QByteArray::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::QByteArray) { t = v.toByteArray(); formats[size_t(i)] = 1; }
            else t = v.toString().toUtf8();
            values[size_t(i)] = t.constData();
            lengths[size_t(i)] = int(t.size());
        }
    }
    int count() const { return int(values.size()); }
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    static constexpr size_t kDigits = 21;   // "-9223372036854775808" and its end
    std::vector<char> numbers;
};

// A session keeps no more prepared statements than this (texts with values spliced in differ each time).
constexpr int kMostPrepared = 1000;

// One statement only: the extended protocol refuses several in one text.
bool singleStatement(const QByteArray& sql)
{
    // Blanks after a final semicolon are allowed. The search does not look at quotes, so a
    // semicolon inside a text value followed by more characters also counts as several statements;
    // runTranslated() then takes the direct way.
    const qsizetype semicolon = sql.indexOf(';');
    return semicolon < 0 || sql.mid(semicolon + 1).trimmed().isEmpty();
}

}  // namespace

PGresult* ServerLink::exec(const QByteArray& sql, const QVariantList& params, int parameters)
{
    // More values than placeholders are refused with the same error as fewer, before anything is
    // sent.
    if (params.size() != parameters)
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(parameters));
    // PQexec() accepts several statements in one text, while PQexecParams() accepts one, so a
    // script of more than one statement works only without parameters. The final 0 below asks for
    // answers as text, which answerValue() expects.
    if (params.isEmpty()) return PQexec(m_conn, sql.constData());
    const Bound b(params);
    return PQexecParams(m_conn, sql.constData(), b.count(), nullptr, b.values.data(), b.lengths.data(), b.formats.data(), 0);
}

void ServerLink::dropPrepared()
{
    // Only our list is emptied here and the rest is noted for later, since this may run while a
    // batch or an answer is being dealt with. m_preparedSerial keeps counting, so a new name does
    // not collide with one the server still holds.
    m_prepared.clear();
    m_deallocate = true;
}

void ServerLink::dropPreparedWhenDue()
{
    // This must run outside pipeline mode, where PQexec() is refused. At 1000 statements the whole
    // set is dropped rather than the oldest, and texts still in use are prepared again when they
    // next come.
    if (!m_deallocate && m_prepared.size() < kMostPrepared) return;
    PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
    m_prepared.clear();
    m_deallocate = false;
}

PGresult* ServerLink::execPrepared(const QByteArray& sql, const QVariantList& params, int parameters, bool guarded,
                                   PGresult*& failure, bool planEachRun)
{
    // The result is either the statement's answer or null. With null, failure holds the server's
    // error, or is null as well when the connection is gone. The caller owns whichever it gets,
    // and fail() accepts both cases. When guarded, a savepoint keeps the surrounding transaction
    // usable after an error.
    if (params.size() != parameters)
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(parameters));
    failure = nullptr;
    dropPreparedWhenDue();
    const Bound b(params);
    // The list is keyed by the translated text, so two spellings that translate alike share one
    // prepared statement. An empty name means either not prepared yet or, with planEachRun, the
    // unnamed statement.
    QByteArray name = planEachRun ? QByteArray() : m_prepared.value(sql);
    const bool prepare = !planEachRun && name.isEmpty();
    if (prepare) name = "tavrel_q" + QByteArray::number(++m_preparedSerial);
    // Savepoint, preparation, statement and release go to the server together; its answers
    // come back in the same order, those after a failure as aborted.
    if (PQenterPipelineMode(m_conn) != 1) return nullptr;   // not idle: the connection is gone
    // Each step is queued only if the one before it was. A false at the end counts as a lost
    // connection below.
    bool sent = true;
    if (guarded) sent = PQsendQueryParams(m_conn, "SAVEPOINT tavrel_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (sent && prepare) sent = PQsendPrepare(m_conn, name.constData(), sql.constData(), b.count(), nullptr) == 1;
    if (sent && planEachRun)   // the unnamed statement: parsed and planned with these values
        sent = PQsendQueryParams(m_conn, sql.constData(), b.count(), nullptr, b.values.data(), b.lengths.data(), b.formats.data(), 0) == 1;
    else if (sent)
        sent = PQsendQueryPrepared(m_conn, name.constData(), b.count(), b.values.data(), b.lengths.data(), b.formats.data(), 0) == 1;
    if (sent && guarded) sent = PQsendQueryParams(m_conn, "RELEASE tavrel_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    // The sync marks the end of the group: after an error the server skips everything up to it,
    // and its own answer closes the series.
    if (sent) sent = PQpipelineSync(m_conn) == 1;
    // A guarded statement not yet prepared gives 2 + 1 + 1 = 4 answers: savepoint, preparation,
    // statement, release. The statement is then step 4 - 2 = 2. Unguarded and already prepared, it
    // is the single step 0.
    const int expected = (guarded ? 2 : 0) + (prepare ? 1 : 0) + 1;
    PGresult* answer = nullptr;
    bool savepointTaken = !guarded, prepared = !prepare, lost = !sent;
    for (int step = 0; step < expected && !lost; ++step) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) { lost = true; break; }
        while (PGresult* extra = PQgetResult(m_conn)) PQclear(extra);   // the null that ends each answer
        const ExecStatusType status = PQresultStatus(r);
        const bool good = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        const bool isSavepoint = guarded && step == 0;
        const bool isPrepare = prepare && step == (guarded ? 1 : 0);
        const bool isStatement = step == expected - (guarded ? 2 : 1);
        if (isSavepoint) savepointTaken = good;
        if (isPrepare) prepared = good;
        // Every result ends in exactly one place: kept as the answer, kept as the failure, or
        // cleared. Aborted steps only follow from an earlier error, so they must not take the
        // place of the error that caused them.
        if (isStatement && good) answer = r;
        else if (!good && !failure && status != PGRES_PIPELINE_ABORTED) failure = r;
        else PQclear(r);
    }
    if (!lost) {
        // The sync's answer has to be read too, or PQexitPipelineMode() would refuse to leave the
        // mode.
        PGresult* sync = PQgetResult(m_conn);
        lost = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
        PQclear(sync);
    }
    if (lost || PQexitPipelineMode(m_conn) != 1) {
        PQclear(answer);
        PQclear(failure);
        failure = nullptr;
        return nullptr;   // the connection is gone; fail() says so
    }
    // The name is kept once the server accepted the preparation, even if the statement itself then
    // failed, because a prepared statement is not undone by a rollback.
    if (prepare && prepared) m_prepared.insert(sql, name);
    // The caller takes two nulls for a lost connection, so a failure without a result of its own
    // gets one here. For an error status libpq copies the connection's message into it.
    if (!answer && !failure) failure = PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR);
    if (answer && guarded && failure) {
        // The statement ran but its release did not: not expected, yet then nothing of it stays.
        PQclear(answer);
        answer = nullptr;
    }
    // ROLLBACK TO undoes the work but leaves the savepoint standing, so it is released as well.
    // This waits until pipeline mode has been left, and is skipped if the savepoint was not taken.
    if (!answer && guarded && savepointTaken) PQclear(PQexec(m_conn, "ROLLBACK TO tavrel_stmt; RELEASE tavrel_stmt"));
    return answer;
}

void ServerLink::send(const QString& sql, const QVariantList& params)
{
    // Statements sent this way get no savepoint and nobody waits for their answers. An error shows
    // up in collect() and leaves the transaction fit only for a rollback, so a transaction must be
    // open.
    if (!m_inTransaction) throw AppError::noTransaction();
    // Translating a new text may read the catalog, which cannot wait behind what was sent.
    if (!m_sent.empty() && !m_translated.contains(sql)) readSent();
    // The reference points into m_translated and stays valid because nothing below adds to that
    // table or clears it.
    const ServerSql& translated = translate(sql);
    const QByteArray text = translated.text.toUtf8();
    if (translated.changesSchema || !singleStatement(text)) throw AppError::invalidCall();
    if (params.size() != translated.parameters)
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(translated.parameters));
    // The call returns without an error on purpose: the first failure is kept for collect(), which
    // raises it with the SQL it belongs to.
    if (m_sentFailure || m_sentLost) return;   // the server refuses the rest until the rollback
    if (m_sent.empty()) {
        // This is done only when nothing is waiting, since DEALLOCATE cannot run inside the
        // pipeline and statements already sent may rely on the prepared names.
        dropPreparedWhenDue();
        if (PQenterPipelineMode(m_conn) != 1) {   // not idle: the connection is gone
            m_sentLost = true;
            m_sentFailedSql = sql;
            return;
        }
    }
    // A local object is enough, because the libpq send functions copy the values into the
    // connection's own buffer before they return.
    const Bound b(params);
    QByteArray name = translated.planEachRun ? QByteArray() : m_prepared.value(text);
    const bool prepare = !translated.planEachRun && name.isEmpty();
    bool sent = true;
    if (prepare) {
        name = "tavrel_q" + QByteArray::number(++m_preparedSerial);
        sent = PQsendPrepare(m_conn, name.constData(), text.constData(), b.count(), nullptr) == 1;
        // Known from now on, so the same text sent again before the answers uses it; forgotten
        // again if it was refused.
        m_prepared.insert(text, name);
    }
    if (sent && translated.planEachRun)
        sent = PQsendQueryParams(m_conn, text.constData(), b.count(), nullptr, b.values.data(), b.lengths.data(), b.formats.data(), 0) == 1;
    else if (sent)
        sent = PQsendQueryPrepared(m_conn, name.constData(), b.count(), b.values.data(), b.lengths.data(), b.formats.data(), 0) == 1;
    // The second field tells readSent() how many answers to expect: two when the statement was
    // prepared here, one when it was prepared earlier or runs unnamed.
    m_sent.push_back({text, prepare, sql});
    // Goes now, to run while the caller makes the next one ready.
    if (!sent || PQflush(m_conn) != 0) {
        m_sentLost = true;
        m_sentFailedSql = sql;
    }
}

void ServerLink::readSent()
{
    // With nothing waiting this costs nothing, so methods that use PQexec() or start their own
    // pipeline call it first. They could not run while the connection is still in pipeline mode.
    if (m_sent.empty()) return;
    // One sync serves the whole batch. It is not sent when sending has already failed, and the
    // loop below then reads nothing.
    bool lost = m_sentLost || PQpipelineSync(m_conn) != 1;
    for (const Sent& item : m_sent) {
        // Step 0 is the answer to the preparation and step 1 that of the statement; a statement
        // prepared earlier starts at step 1. Two sends of one new text thus give three answers.
        for (int step = item.prepares ? 0 : 1; step < 2 && !lost; ++step) {
            PGresult* r = PQgetResult(m_conn);
            if (!r) {
                lost = true;
                break;
            }
            while (PGresult* extra = PQgetResult(m_conn)) PQclear(extra);   // the null that ends each answer
            const ExecStatusType status = PQresultStatus(r);
            const bool good = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
            // A refused or skipped preparation does not exist on the server. Left in the list, its
            // name would make later uses of the same text fail.
            if (step == 0 && !good) m_prepared.remove(item.text);
            if (step == 1 && good) {
                const char* changed = PQcmdTuples(r);
                // Counts are appended in sending order. A command without a row count gives an
                // empty string and is entered as 0, so the positions still match the statements
                // sent.
                m_sentCounts.push_back(changed && *changed ? atoi(changed) : 0);
            }
            // The first real error is the one kept. Those marked aborted are its consequences and
            // are cleared.
            if (!good && status != PGRES_PIPELINE_ABORTED && !m_sentFailure) {
                m_sentFailure = r;
                m_sentFailedSql = item.sql;
            } else {
                PQclear(r);
            }
        }
        // After a lost connection it is unknown whether the preparation arrived, so the text is
        // forgotten.
        if (lost) m_prepared.remove(item.text);
    }
    if (!lost) {
        PGresult* sync = PQgetResult(m_conn);
        lost = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
        PQclear(sync);
    }
    if (lost || PQexitPipelineMode(m_conn) != 1) {
        // When the loss shows only now, the last statement sent stands in as the one to report.
        if (!m_sentLost && m_sentFailedSql.isEmpty()) m_sentFailedSql = m_sent.back().sql;
        m_sentLost = true;
    }
    // Emptied in every case, so the same answers are not awaited twice.
    m_sent.clear();
}

std::vector<int> ServerLink::collect()
{
    readSent();
    // Counts, failure, SQL and the lost flag are all taken out before anything can throw, so the
    // next batch starts clean even after an error.
    std::vector<int> counts = std::exchange(m_sentCounts, {});
    PGresult* failure = std::exchange(m_sentFailure, nullptr);
    const QString sql = std::exchange(m_sentFailedSql, {});
    if (std::exchange(m_sentLost, false)) {
        // A lost connection outranks an earlier statement error. The stored result is freed here
        // because fail() is given null instead.
        PQclear(failure);
        fail(nullptr, sql);   // says the connection was lost, when it was
    }
    if (failure) fail(failure, sql);
    return counts;
}

void ServerLink::fail(PGresult* result, const QString& sql)
{
    // fail() takes ownership of result and ends every path with a throw. A null result is allowed:
    // the state is then empty and the message comes from the connection.
    const QString state = errorField(result, PG_DIAG_SQLSTATE);
    // run() reads this state in its catch block to decide whether a second try makes sense.
    m_lastState = state;
    const QString message = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed()
                                   : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    const QString column = errorField(result, PG_DIAG_COLUMN_NAME);
    const QString table = errorField(result, PG_DIAG_TABLE_NAME);
    const QString primary = errorField(result, PG_DIAG_MESSAGE_PRIMARY);
    // The result is released here because each branch below throws. Everything needed from it has
    // been copied above.
    PQclear(result);
    // This is tested before the states below, as a dead connection makes them meaningless. Class
    // 08 covers connection errors, and the three 57P states mean that the server is shutting down,
    // has crashed or is not accepting connections yet.
    if (PQstatus(m_conn) != CONNECTION_OK || state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
        || state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        throw AppError(JetError::ConnectionFailed,
                       QStringLiteral("The connection to the database server %1 was lost; the last change was not saved. "
                                      "Try again when the server is back. (%2)").arg(m_name, message));
    // A schema in front of the name is dropped: relation "sales.Orders" gives Orders.
    static const QRegularExpression relation(QStringLiteral("relation \"(?:[^\"]*\\.)?([^\"]+)\" does not exist"));
    static const QRegularExpression exists(QStringLiteral("relation \"([^\"]+)\" already exists"));
    static const QRegularExpression index(QStringLiteral("index \"([^\"]+)\" does not exist"));
    if (state == QLatin1String("23505"))
        throw AppError(JetError::DuplicateKey,
                       QStringLiteral("The changes you requested to the table were not successful because they would create "
                                      "duplicate values in the index, primary key, or relationship. Change the data in the field "
                                      "or fields that contain duplicate data, remove the index, or redefine the index to permit "
                                      "duplicate entries and try again."));
    // Our schema's only checks are text widths (the column type refuses first, 22001).
    if (state == QLatin1String("22001") || state == QLatin1String("23514")) throw AppError::fieldTooSmall();
    if (state == QLatin1String("23502"))
        throw AppError(JetError::RequiredNull,
                       QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field "
                                      "is set to True. Enter a value in this field.").arg(table.isEmpty() ? column : table + QLatin1Char('.') + column));
    if (state == QLatin1String("42501")) {
        // The server's own words without its "ERROR:" heading, as a clerk reads them.
        const QString said = primary.isEmpty() ? message : primary;
        // The first word of our own SQL decides which of the two errors is raised. A statement
        // that starts otherwise, an INSERT that reads from a table for instance, counts as
        // writing.
        const bool reading = sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
        if (reading)
            throw AppError(JetError::NoReadPermission, QStringLiteral("Record(s) cannot be read; no read permission. (%1)").arg(said));
        throw AppError(JetError::NoPermission,
                       QStringLiteral("You do not have the necessary permissions to use this object. Have your system "
                                      "administrator establish the appropriate permissions for you. (%1)").arg(said));
    }
    // A lock timeout, a serialization failure, a deadlock and a cancelled statement all look the
    // same to the caller: a lock that may be gone on another try. The first is what the
    // lock_timeout set in connect() produces.
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01")
        || state == QLatin1String("57014"))
        throw AppError::locked();
    if (state == QLatin1String("25006"))
        throw AppError::writesRefused(m_name, QStringLiteral("it is open for reading only"));
    if (state == QLatin1String("22003")) throw AppError::overflow();
    // These cover unreadable numbers, dates and times, and also mismatched types. 42883 belongs
    // here because comparing two types that have no common operator is reported as a missing
    // function or operator.
    if (state == QLatin1String("22P02") || state == QLatin1String("22007") || state == QLatin1String("22008")
        || state == QLatin1String("42804") || state == QLatin1String("42883"))
        throw AppError::conversionError();
    if (state.startsWith(QLatin1String("53"))) throw AppError(JetError::ResourceExceeded, QStringLiteral("System resource exceeded."));
    if (state == QLatin1String("42P01")) {
        // If the message does not have the expected form, the whole message takes the place of the
        // name.
        const auto m = relation.match(message);
        throw AppError::tableNotFound(m.hasMatch() ? m.captured(1) : message);
    }
    if (state == QLatin1String("42P07")) {
        const auto m = exists.match(message);
        throw AppError::tableExists(m.hasMatch() ? m.captured(1) : message);
    }
    if (state == QLatin1String("42701")) throw AppError::fieldExists();
    // 42704 is raised for other kinds of missing objects too, so the message must name an index.
    // Otherwise the error falls through to the general one at the end.
    if (state == QLatin1String("42704") && index.match(message).hasMatch()) throw AppError::notAnIndex(index.match(message).captured(1));
    // Jet takes a name it does not know for a parameter without a value, hence this error number
    // for an unknown column.
    if (state == QLatin1String("42703"))
        throw AppError(JetError::TooFewParameters, QStringLiteral("Too few parameters. Expected 1. (%1)").arg(message));
    if (state == QLatin1String("42601"))
        throw AppError(JetError::SyntaxError, QStringLiteral("Syntax error in query expression '%1'. (%2)").arg(sql.left(200), message));
    // An error a trigger raised reads as SQLite gives it: its own words only.
    if (state == QLatin1String("P0001")) throw AppError(JetError::EngineError, QStringLiteral("Database error: %1").arg(primary));
    throw AppError(JetError::EngineError, QStringLiteral("Database error: %1").arg(message));
}

ServerRows ServerLink::run(const QString& sql, const QVariantList& params)
{
    readSent();
    // A copy is needed, not the reference: the retry and answerRows() can both call
    // forgetSchema(), which empties the table the reference points into.
    const ServerSql translated = translate(sql);
    try {
        return runTranslated(translated, params, sql);
    } catch (const AppError&) {
        // Another workstation may have added the table or field since we read the names, or
        // changed a table under a prepared statement.
        const bool changedTable = m_lastState == QLatin1String("0A000");
        // 42703 is an unknown column, 42P01 an unknown table, and 0A000 is raised among other
        // things when a prepared statement's columns have changed. Other errors would only repeat,
        // so they go straight to the caller.
        if (m_lastState != QLatin1String("42703") && m_lastState != QLatin1String("42P01") && !changedTable) throw;
        forgetSchema();
        const ServerSql again = translate(sql);
        // The same text again means the fresh names changed nothing, so the first error stands.
        // For a changed table the text may well be equal, but it is prepared anew. Inside a
        // transaction the retry works because the failed attempt was rolled back to its savepoint.
        // A second failure is not caught.
        if (again.text == translated.text && !changedTable) throw;
        return runTranslated(again, params, sql);
    }
}

ServerRows ServerLink::runNative(const QString& sql, const QVariantList& params)
{
    readSent();
    // The text skips translate(), so it must be in the server's own dialect with $1 for
    // placeholders and exactly spelled names. The count is taken from the list itself, and
    // changesSchema is not set here, so the cached names stay.
    ServerSql native;
    native.text = sql;
    native.parameters = int(params.size());
    return runTranslated(native, params, sql);
}

void ServerLink::control(const QString& sql)
{
    readSent();
    const QByteArray text = sql.toUtf8();
    PGresult* r = PQexec(m_conn, text.constData());
    // PQexec() returns the last command's result, and only a command without rows is accepted, so
    // a SELECT here would be treated as a failure. No savepoint is taken: an error inside a
    // transaction leaves it aborted.
    if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, sql);
    PQclear(r);
}

ServerRows ServerLink::runTranslated(const ServerSql& translated, const QVariantList& params, const QString& sql)
{
    const bool inTransaction = m_inTransaction;
    const QByteArray text = translated.text.toUtf8();
    PGresult* r = nullptr;
    // Schema statements and scripts go as they are; everything else is prepared once.
    if (!translated.changesSchema && singleStatement(text)) {
        PGresult* failure = nullptr;
        // The savepoint is asked for only inside a transaction, as SAVEPOINT is an error outside
        // one. There a failed statement undoes itself.
        r = execPrepared(text, params, translated.parameters, inTransaction, failure, translated.planEachRun);
        if (!r) fail(failure, sql);
    } else {
        r = execDirect(text, params, translated, sql);
    }
    return answerRows(r, translated);
}

PGresult* ServerLink::execDirect(const QByteArray& text, const QVariantList& params, const ServerSql& translated, const QString& sql)
{
    const bool inTransaction = m_inTransaction;
    if (inTransaction) {
        // Here each step is its own round trip, since a text of several statements cannot go
        // through the pipeline.
        PGresult* sp = PQexec(m_conn, "SAVEPOINT tavrel_stmt");
        if (PQresultStatus(sp) != PGRES_COMMAND_OK) fail(sp, sql);
        PQclear(sp);
    }
    PGresult* r = nullptr;
    try {
        r = exec(text, params, translated.parameters);
    } catch (...) {
        // exec() throws on a wrong parameter count before anything reaches the server, so there is
        // nothing to roll back and the savepoint is simply released.
        if (inTransaction) PQclear(PQexec(m_conn, "RELEASE tavrel_stmt"));
        throw;
    }
    // A null result counts as a fatal error in PQresultStatus(), so it needs no test of its own.
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The rollback has to come before fail(), which throws. r is separate from the connection
        // and keeps its error details meanwhile.
        if (inTransaction) PQclear(PQexec(m_conn, "ROLLBACK TO tavrel_stmt; RELEASE tavrel_stmt"));
        fail(r, sql);
    }
    if (inTransaction) {
        PGresult* rel = PQexec(m_conn, "RELEASE tavrel_stmt");
        if (PQresultStatus(rel) != PGRES_COMMAND_OK) {
            PQclear(r);
            fail(rel, sql);
        }
        PQclear(rel);
    }
    return r;
}

ServerRows ServerLink::answerRows(PGresult* r, const ServerSql& translated)
{
    ServerRows rows;
    const int columns = PQnfields(r);
    for (int c = 0; c < columns; ++c) {
        rows.names << QString::fromUtf8(PQfname(r, c));
        // declaredType() may run a query of its own here. That does not disturb r, because a
        // finished result is independent of the connection. A column that is an expression has no
        // table and gets an empty type.
        rows.types << declaredType(PQftable(r, c), PQftablecol(r, c));
    }
    const int count = PQntuples(r);
    rows.rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) row.push_back(answerValue(r, i, c));
        rows.rows.push_back(std::move(row));
    }
    const char* changed = PQcmdTuples(r);
    // PQcmdTuples() gives an empty string for commands without a count, and the number of rows
    // returned for a SELECT.
    rows.changed = changed && *changed ? atoi(changed) : 0;
    PQclear(r);
    // This is the last use of translated. If it were a reference into m_translated, this call
    // would destroy it, which is why run() passes a copy.
    if (translated.changesSchema) forgetSchema();
    return rows;
}

void ServerLink::runScript(const QString& script)
{
    readSent();
    const bool inTransaction = m_inTransaction;
    const ServerSql translated = translate(script);
    QByteArray text = translated.text.toUtf8();
    // The savepoint travels in the same text as the script. The server stops at the first error,
    // so the release is not reached then and the savepoint is still there to roll back to.
    if (inTransaction) text = "SAVEPOINT tavrel_stmt; " + text + "; RELEASE tavrel_stmt";
    PGresult* r = PQexec(m_conn, text.constData());
    const ExecStatusType status = PQresultStatus(r);
    // An empty script is accepted. The status is that of the last statement, or of the one that
    // failed.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
        if (inTransaction) PQclear(PQexec(m_conn, "ROLLBACK TO tavrel_stmt; RELEASE tavrel_stmt"));
        fail(r, script.left(200));
    }
    PQclear(r);
    if (translated.changesSchema) forgetSchema();
}

void ServerLink::loadNames()
{
    // The names are emptied before the query, while m_namesLoaded is set at the very end, so a
    // failure leaves them to be read again next time.
    m_names.clear();
    m_neverNull.clear();
    // There is one row for each column of a table, view or index in the current schema. The left
    // join keeps relations without columns, whose column name is then null. PQexec() is used
    // directly, so the pipeline must be empty; send() sees to that before it translates a new
    // text.
    PGresult* r = PQexec(m_conn,
                         "SELECT c.relname, a.attname, a.attnotnull, c.relkind FROM pg_class c "
                         "JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                         "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p', 'i')");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) fail(r, QStringLiteral("names"));
    QSet<QString> nullable;
    for (int i = 0; i < PQntuples(r); ++i) {
        for (int c = 0; c < 2; ++c) {
            if (PQgetisnull(r, i, c)) continue;
            const QString n = QString::fromUtf8(PQgetvalue(r, i, c));
            // The key is the lower-case name and the value its stored spelling: orderdate leads to
            // OrderDate. If spellings differ between tables, the first one met stays.
            if (!m_names.contains(n.toLower())) m_names.insert(n.toLower(), n);
        }
        // A column name counts as never null when no table or view has a column of that name that may be.
        if (PQgetisnull(r, i, 1) || *PQgetvalue(r, i, 3) == 'i') continue;
        const QString column = QString::fromUtf8(PQgetvalue(r, i, 1)).toLower();
        // A view's column counts as nullable whatever the catalog says.
        if (*PQgetvalue(r, i, 2) == 't' && *PQgetvalue(r, i, 3) != 'v') m_neverNull.insert(column);
        else nullable.insert(column);
    }
    // The exceptions are removed after all rows are read, so their order does not matter: an ID
    // that is required in two tables and optional in a third ends up nullable.
    for (const QString& column : nullable) m_neverNull.remove(column);
    PQclear(r);
    m_namesLoaded = true;
}

bool ServerLink::isStoredName(const QString& name)
{
    if (!m_namesLoaded) loadNames();
    // translate() quotes an unquoted word only if it is found here. Others go as written and the
    // server folds them to lower case.
    return m_names.contains(name.toLower());
}

QString ServerLink::resolve(const QString& name)
{
    if (!m_namesLoaded) loadNames();
    // An unknown name comes back unchanged, so the server raises the error and run() gets its
    // chance to read the names again.
    return m_names.value(name.toLower(), name);
}

QString ServerLink::declaredType(unsigned table, int column)
{
    // The server reports table 0 for a computed column, and system columns have negative numbers.
    // Neither has a declared type of ours.
    if (table == InvalidOid || column <= 0) return QString();
    // The first question about a table reads all its columns, so a wide answer costs one query per
    // table rather than one per column.
    if (!m_tablesRead.contains(table)) {
        const QByteArray sql = "SELECT a.attnum, t.typname, a.atttypmod FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                               "WHERE a.attnum > 0 AND a.attrelid = " + QByteArray::number(table);
        PGresult* r = PQexec(m_conn, sql.constData());
        // A column number fits in 16 bits, so shifting the table's number by 16 keeps the keys
        // apart: table 5, column 3 gives 5 * 65536 + 3 = 327683. A failed query is not raised; the
        // table is marked as read and its types stay empty until forgetSchema().
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i)
                m_declared.insert((quint64(table) << 16) | quint64(atoi(PQgetvalue(r, i, 0))),
                                  jetType(QString::fromUtf8(PQgetvalue(r, i, 1)), atoi(PQgetvalue(r, i, 2))));
        PQclear(r);
        m_tablesRead.insert(table, true);
    }
    return m_declared.value((quint64(table) << 16) | quint64(column));
}

// Our SQL in the server's dialect. Names are matched to the stored ones without regard to case
// (the server would fold unquoted ones to lower case), "?" becomes $n, SQLite's BINARY collation
// the server's "C", and in schema statements Jet's column types become the server's.
const ServerSql& ServerLink::translate(const QString& sql)
{
    // The cache is keyed by the exact SQL text. The returned reference points into it and holds
    // only until the next insertion or clearing.
    if (const auto it = m_translated.constFind(sql); it != m_translated.cend()) return *it;
    if (m_translated.size() > 4000) m_translated.clear();   // statements with their values spliced in
    ServerSql out;
    QString& o = out.text;
    o.reserve(sql.size() + 16);
    // ddl and reading describe the current statement, whereas out.changesSchema, once set, stays
    // set for the whole text, so one CREATE in a script is enough to drop the cached names.
    bool ddl = false, statementStart = true, reading = false;
    QString previous;                   // the last word, lower case
    // Open ORDER BY lists, by the depth of parentheses each stands at. SQLite (and Jet) sort nulls
    // first going up and last going down; the server the other way round unless told.
    // An item that is one column that is never null needs no such words, and so may follow an
    // index (a counter, a key), which an order with them cannot.
    struct OrderBy {
        // Words and commas count towards the list only at this same depth, so those inside a
        // function call or a subquery do not disturb it.
        int depth;
        bool descending = false;
        bool nullsGiven = false;
        bool oneName = true;     // names and dots only, so far
        QString name;            // the last name, lower case
    };
    std::vector<OrderBy> orders;
    QSet<QString> aliases;       // names given with AS, which an order may mean instead of a column
    bool mayAddNulls = false;
    int depth = 0;
    // This runs before the comma, parenthesis or clause that follows is written, so the words land
    // behind the item. With Total nullable and ID never null, ORDER BY Total DESC, ID becomes
    // ORDER BY "Total" DESC NULLS LAST, "ID". An alias is not trusted to be non-null, even if a
    // column of that name is. The reset prepares for the next item.
    const auto endItem = [&] {
        OrderBy& item = orders.back();
        // m_neverNull is filled by loadNames(), and the text may have contained no name that
        // triggered it so far.
        if (item.oneName && !m_namesLoaded) loadNames();
        const bool neverNull = item.oneName && !item.name.isEmpty() && !mayAddNulls && m_neverNull.contains(item.name)
                               && !aliases.contains(item.name);
        if (!item.nullsGiven && !neverNull) o += item.descending ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST");
        item.descending = item.nullsGiven = false;
        item.oneName = true;
        item.name.clear();
    };
    // What the current item of the innermost open order list is made of.
    const auto inItem = [&] { return !orders.empty() && orders.back().depth == depth; };
    const auto itemName = [&](const QString& name) {
        if (inItem()) orders.back().name = name.toLower();
    };
    const auto itemOther = [&] {
        if (inItem()) orders.back().oneName = false;
    };
    const auto endOrders = [&](int atDepth) {
        // Lists at the given depth or deeper are closed, innermost first. Depth 0 closes all that
        // are still open.
        while (!orders.empty() && orders.back().depth >= atDepth) {
            endItem();
            orders.pop_back();
        }
    };
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // A text value is copied unchanged, so a question mark or keyword inside it is left
            // alone. A doubled quote is stepped over as a pair, so 'it''s' is read as one value.
            const qsizetype start = i++;
            while (i < n && !(sql[i] == QLatin1Char('\'') && (i + 1 >= n || sql[i + 1] != QLatin1Char('\'')))) i += sql[i] == QLatin1Char('\'') ? 2 : 1;
            o += sql.mid(start, ++i - start);
            previous.clear();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // Jet's [Order Date] and the standard "Order Date" both end up in double quotes with
            // the stored spelling. Only within double quotes does a doubled closing sign stand for
            // the sign itself.
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            QString name;
            for (++i; i < n; ++i) {
                if (sql[i] == close) {
                    if (close == QLatin1Char('"') && i + 1 < n && sql[i + 1] == close) { name += close; ++i; continue; }
                    break;
                }
                name += sql[i];
            }
            ++i;
            o += quotedName(resolve(name));
            if (previous == QLatin1String("as")) aliases.insert(name.toLower());
            itemName(name);
            // The marker stands for a quoted name, so that a field called "By" or "As" is not
            // taken for the keyword when the next word is read.
            previous = QStringLiteral("\"");
            statementStart = false;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) o += sql[i++];
        } else if (c == QLatin1Char('?')) {
            itemOther();
            // Numbering runs through the whole text and does not restart at a semicolon: a = ? AND
            // b = ? becomes a = $1 AND b = $2. The final count is what the parameter checks
            // compare with.
            o += QLatin1Char('$') + QString::number(++out.parameters);
            ++i;
            previous.clear();
        } else if (c == QLatin1Char(';')) {
            // Open lists must be closed before the semicolon is written, or their NULLS words
            // would land in the next statement.
            endOrders(0);
            depth = 0;
            o += c;
            ++i;
            aliases.clear();
            mayAddNulls = false;
            statementStart = true;
            ddl = false;
            previous.clear();
        } else if (c.isDigit()) {
            // The loop below takes letters and dots along with the digits, so 1.5e3 stays one
            // piece and its e is not read as a name.
            itemOther();
            while (i < n && (isWordChar(sql[i]) || sql[i] == QLatin1Char('.'))) o += sql[i++];
            previous.clear();
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i])) ++i;
            const QString word = sql.mid(start, i - start);
            const QString lower = word.toLower();
            // Rows an outer join or a set operation adds may hold nulls in any column.
            if (lower == QLatin1String("left") || lower == QLatin1String("right") || lower == QLatin1String("full")
                || lower == QLatin1String("union") || lower == QLatin1String("except") || lower == QLatin1String("intersect"))
                mayAddNulls = true;
            if (inItem()) {
                if (lower == QLatin1String("desc")) orders.back().descending = true;
                else if (lower == QLatin1String("asc")) orders.back().descending = false;
                else if (lower == QLatin1String("nulls")) orders.back().nullsGiven = true;
                else if (lower == QLatin1String("limit") || lower == QLatin1String("offset") || lower == QLatin1String("for")
                         || lower == QLatin1String("union") || lower == QLatin1String("except")
                         || lower == QLatin1String("intersect") || lower == QLatin1String("fetch")) {
                    // These words start the next clause, so the list is closed before they are
                    // written. The added space keeps NULLS FIRST from running into the word: ORDER
                    // BY a LIMIT 5 gets NULLS FIRST LIMIT 5 behind the column.
                    endOrders(depth);
                    o += QLatin1Char(' ');
                } else if (!keywords().contains(lower)) {
                    // For T.ID this runs twice and the last name, id, remains. A keyword such as
                    // CASE or COLLATE makes the item more than a plain column, except FIRST and
                    // LAST, which belong to NULLS.
                    itemName(word);
                } else if (lower != QLatin1String("first") && lower != QLatin1String("last")) {
                    itemOther();
                }
            }
            if (statementStart) {
                // The first word decides the kind of statement. The type replacements below apply
                // only when ddl is set, so a field called Double in a query is not touched by
                // them.
                ddl = lower == QLatin1String("create") || lower == QLatin1String("alter") || lower == QLatin1String("drop");
                out.changesSchema = out.changesSchema || ddl;
                reading = lower == QLatin1String("select");
                statementStart = false;
            }
            qsizetype next = i;
            while (next < n && sql[next].isSpace()) ++next;
            // Looking past blanks for a parenthesis separates a call or a sized type from a plain
            // name, so Count (x) with a space is still a call.
            const bool call = next < n && sql[next] == QLatin1Char('(');
            // TEXT(50) becomes varchar(50), while TEXT without a width is kept as text. INTEGER
            // becomes bigint because SQLite's integers hold 64 bits. The order of these tests
            // matters, since the words are also in typeNames() and would be copied unchanged
            // further down.
            if (ddl && lower == QLatin1String("text") && call) o += QLatin1String("varchar");
            else if (ddl && lower == QLatin1String("integer")) o += QLatin1String("bigint");
            else if (ddl && (lower == QLatin1String("double") || lower == QLatin1String("real")))
                o += QLatin1String("double precision");
            else if (ddl && lower == QLatin1String("blob")) o += QLatin1String("bytea");
            else if (ddl && lower == QLatin1String("autoincrement")) o += QLatin1String("GENERATED BY DEFAULT AS IDENTITY");
            else if (const auto now = ddl && lower == QLatin1String("datetime") && call
                                          ? nowDefault().match(sql, next, QRegularExpression::NormalMatch,
                                                               QRegularExpression::AnchorAtOffsetMatchOption)
                                          : QRegularExpressionMatch();
                     now.hasMatch()) {
                // SQLite's clock defaults: UTC, or the local time when asked for it.
                o += now.capturedLength(1) > 0 ? QLatin1String("localtimestamp(0)")
                                               : QLatin1String("(now() AT TIME ZONE 'UTC')::timestamp(0)");
                // Reading goes on behind the closing parenthesis, so the consumed pair is not
                // counted in depth.
                i = now.capturedEnd(0);
            } else if (lower == QLatin1String("key") && (previous == QLatin1String("primary") || previous == QLatin1String("foreign")))
                o += word;
            else if (previous == QLatin1String("collate") && lower == QLatin1String("binary")) o += QLatin1String("\"C\"");
            else if (keywords().contains(lower) || (call && functionNames().contains(lower))) o += word;
            else if (typeNames().contains(lower) && (ddl || previous == QLatin1String("as"))) o += word;
            else if (previous == QLatin1String("as")) {
                // Unquoted, the server would fold the alias to lower case and the caller would
                // find the answer's column under another name. The lookup of stored names is
                // skipped, so their spelling does not replace the one given here.
                o += quotedName(word);   // an alias keeps its case
                aliases.insert(lower);
            }
            else if (isStoredName(word)) o += quotedName(resolve(word));
            else o += word;
            // The list is recorded with the depth it stands at, so an ORDER BY in a subquery gets
            // an entry of its own on top of the outer one.
            if (lower == QLatin1String("by") && previous == QLatin1String("order")) orders.push_back({depth});
            // A grouped SELECT is to be planned with its actual values. execPrepared() and send()
            // then use the unnamed statement and keep nothing for the next run.
            if (lower == QLatin1String("by") && previous == QLatin1String("group") && reading) out.planEachRun = true;
            previous = lower;
        } else if (c == QLatin1Char('+') && unaryPlus(o)) {
            // The plus is left out, yet the item no longer counts as a plain column and so gets
            // its NULLS words even if the column is never null.
            itemOther();
            ++i;   // SQLite's hint that keeps a column out of an index; the server has no unary plus for dates
        } else {
            // Blanks, dots, commas and closing parentheses may stand around a plain column;
            // another sign makes the item an expression. The test comes before depth changes, so
            // the parenthesis of lower(Name) is charged to the item it belongs to.
            if (!c.isSpace() && c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char(')')) itemOther();
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                // A list inside the parentheses ends with them, and its last item must be
                // completed before the parenthesis is written and the depth goes down.
                endOrders(depth);
                --depth;
            } else if (c == QLatin1Char(',') && !orders.empty() && orders.back().depth == depth) {
                endItem();
            }
            o += c;
            ++i;
        }
    }
    // The last item of an order list at the end of the text has no sign after it to close it.
    endOrders(0);
    return *m_translated.insert(sql, out);
}

void ServerLink::prepareSchema()
{
    // Only what is missing gets created, so this can be run again on a schema that is already set
    // up.
    const ServerRows have = runNative(QStringLiteral("SELECT typname FROM pg_type WHERE typnamespace = current_schema()::regnamespace"));
    QSet<QString> present;
    for (const auto& row : have.rows) present.insert(row[0].toString());
    // The collation is added to the script ahead of the domains because longtext is defined with
    // it. deterministic = false is what makes equality and unique keys ignore case too, and not
    // just the sort order; level 2 ignores case but still tells accents apart.
    const ServerRows collations = runNative(QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname = 'nocase' "
                                                           "AND collnamespace = current_schema()::regnamespace"));
    QStringList script;
    // Jet compares text without regard to case: equality, order and unique keys alike.
    if (collations.rows.at(0).at(0).toLongLong() == 0)
        script << QStringLiteral("CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
    // answerValue() sees these base types, while jetType() maps the domain names back to Jet's.
    // The two lists must agree: a domain added here without an entry there would have an empty
    // declared type.
    const struct { const char* name; const char* base; } domains[] = {
        {"yesno", "smallint"}, {"byte", "smallint"}, {"short", "smallint"}, {"long", "integer"}, {"currency", "bigint"},
        {"single", "real"}, {"datetime", "timestamp(0)"}, {"longtext", "text COLLATE nocase"}};
    for (const auto& d : domains)
        if (!present.contains(QLatin1String(d.name)))
            script << QStringLiteral("CREATE DOMAIN %1 AS %2").arg(QLatin1String(d.name), QLatin1String(d.base));
    if (!script.isEmpty()) {
        const QByteArray text = script.join(QStringLiteral("; ")).toUtf8();
        // Sent as one text, the statements succeed or fail together.
        PGresult* r = PQexec(m_conn, text.constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, QStringLiteral("CREATE DOMAIN"));
        PQclear(r);
    }
    forgetSchema();
}

bool ServerLink::hasTables()
{
    // Views are not listed in pg_tables, so a schema holding nothing else counts as having no
    // tables.
    return runNative(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"))
               .rows.at(0).at(0).toLongLong() > 0;
}

qint64 ServerLink::lastInsertId()
{
    try {
        // lastval() belongs to this session, so inserts from other connections do not affect it.
        // It returns the last number drawn from whichever sequence was used last, including one
        // drawn by a trigger.
        const ServerRows rows = runNative(QStringLiteral("SELECT lastval()"));
        return rows.rows.empty() ? 0 : rows.rows[0][0].toLongLong();
    } catch (const AppError& e) {
        // lastval() is an error when no number has been drawn yet. Inside a transaction the
        // savepoint in runNative() keeps that error from spoiling it. A lost connection must not
        // pass for "no number", so it is raised again.
        if (e.number() == JetError::ConnectionFailed) throw;
        return 0;   // no counter was drawn on this connection yet
    }
}

QString ServerLink::quoteIdentifier(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    // libpq needs the live connection because escaping follows its encoding; it returns null for a
    // text that is not valid in it. The result includes the surrounding quotes, so callers must
    // not add their own.
    char* escaped = PQescapeIdentifier(m_conn, bytes.constData(), size_t(bytes.size()));
    if (!escaped) throw AppError(JetError::InvalidCall, QStringLiteral("The name %1 cannot be used on the database server.").arg(name));
    const QString quoted = QString::fromUtf8(escaped);
    PQfreemem(escaped);
    return quoted;
}

QString ServerLink::quoteLiteral(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The result carries its own quotes, and a text with a backslash comes back in the E'' form,
    // so it has to be spliced in exactly as returned.
    char* escaped = PQescapeLiteral(m_conn, bytes.constData(), size_t(bytes.size()));
    if (!escaped) throw AppError(JetError::InvalidCall, QStringLiteral("The text cannot be used on the database server."));
    const QString quoted = QString::fromUtf8(escaped);
    PQfreemem(escaped);
    return quoted;
}

QString ServerLink::passwordVerifier(const QString& role, const QString& password)
{
    QByteArray user = role.toUtf8(), secret = password.toUtf8();
    // The verifier is computed on this side, so the statement that later sets it does not have to
    // carry the password itself.
    char* verifier = PQencryptPasswordConn(m_conn, secret.constData(), user.constData(), "scram-sha-256");
    // The local copy is overwritten before the error check, so that it is also gone when the
    // function throws. The caller's string is not touched.
    secret.fill('\0');
    if (!verifier)
        throw AppError(JetError::CannotPerform, QStringLiteral("The password could not be protected. (%1)")
                                                      .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}

QString ServerLink::counterColumn(const QString& table)
{
    // Tables without a counter are remembered too, with an empty name, so they are not queried
    // again until forgetSchema().
    if (const auto it = m_counters.constFind(table.toLower()); it != m_counters.cend()) return *it;
    // An identity column is what translate() makes of AUTOINCREMENT. The catalog compares names
    // exactly, which is why the table goes through resolve() first.
    const ServerRows rows = runNative(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                                     "WHERE c.relname = $1 AND c.relnamespace = current_schema()::regnamespace "
                                                     "AND a.attidentity <> '' AND a.attnum > 0"),
                                      {resolve(table)});
    const QString column = rows.rows.empty() ? QString() : rows.rows[0][0].toString();
    m_counters.insert(table.toLower(), column);
    return column;
}

}  // namespace db
