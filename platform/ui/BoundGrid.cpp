/*
 * Shows a table or query in a table view and writes cell edits back to the database. A bind call
 * builds a source model, one of Qt's SQL models for SQLite or a RecordsetModel for a server, and
 * attach puts a fresh BoundModel over it. The source holds stored forms; BoundModel turns them
 * into shown text, turns typed text back and passes the edit to setValue, which writes through
 * whichever source is bound. One appended row at a time may wait unwritten, its index in
 * m_pendingRow. refresh reads the rows again and returns to the current cell if its row still
 * exists.
 */
#include "platform/ui/BoundGrid.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/Statement.h"
#include "platform/VbRuntime.h"
#include "platform/ui/DecimalText.h"
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {
// How a column is stored (Db.h): Currency as ten-thousandths, dates as ISO text, yes/no as -1/0.
enum class Kind { Plain, Money, Date, YesNo };

// Goes by the start of the declared type, ignoring case, so CURRENCY(19,4) is Money too. DATE has
// to match whole, and a type that matches nothing is Plain.
Kind kindOfDeclared(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(u"CURRENCY")) return Kind::Money;
    if (t.startsWith(u"DATETIME") || t == u"DATE") return Kind::Date;
    if (t.startsWith(u"YESNO") || t.startsWith(u"BOOL")) return Kind::YesNo;
    return Kind::Plain;
}

const QString ShownDate = QStringLiteral("MM/dd/yyyy");
const QString ShownDateTime = QStringLiteral("MM/dd/yyyy hh:mm:ss");

// Turns a stored value into the type callers work with: 125000 in a Money column becomes a
// Currency of 12.5, and -1 in a yes/no column becomes true. Null stays null for each kind.
QVariant typedOf(Kind kind, const QVariant& stored)
{
    if (stored.isNull()) return QVariant();
    switch (kind) {
    case Kind::Money: return QVariant::fromValue(Currency::fromRaw(stored.toLongLong()));
    case Kind::YesNo: return stored.toLongLong() != 0;
    case Kind::Date: {
        const QString s = stored.toString();
        // An ISO date such as 2024-01-31 has ten characters; a longer text carries a time.
        if (s.size() > 10) return Vb::parseDateTime(s);
        return Vb::parseDate(s);
    }
    case Kind::Plain: break;
    }
    return stored;
}

// Stored the way a recordset stores it.
QVariant storedOf(const QVariant& v) { return db::toStored(v); }

// Text typed into a cell, in the stored form of its column; nullopt when it does not fit.
std::optional<QVariant> storedOfTyped(Kind kind, const QString& typed)
{
    const QString t = typed.trimmed();
    // Clearing a cell stores null, except in a Plain column, where it stores the text as typed.
    // This null QVariant is a value to write, unlike nullopt, which makes setData refuse the edit.
    if (t.isEmpty() && kind != Kind::Plain) return QVariant();
    switch (kind) {
    case Kind::Money: {
        // 12.5 becomes 125000. Text that either step turns down is refused.
        const auto c = decimaltext::canonical(t);
        const auto raw = c ? decimaltext::toRaw4(*c) : std::nullopt;
        if (!raw) return std::nullopt;
        return QVariant::fromValue<qint64>(*raw);
    }
    case Kind::Date: {
        const QDateTime dt = Vb::parseDateTime(t);
        if (!dt.isValid()) return std::nullopt;
        return storedOf(dt);
    }
    default:
        return QVariant(typed);
    }
}
}

// The layer the view talks to. It changes how cells look and how they are typed in, but not which
// rows and columns there are, so BoundGrid can use the same row and column numbers here and in the
// source model.
class BoundModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // One entry for each source column, filled by BoundGrid; kindOf treats a column without an
    // entry as Plain.
    std::vector<Kind> kinds;
    // By column, then by stored number: the text shown in place of that number.
    QMap<int, QMap<qint64, QString>> names;
    QMap<int, QString> headings;
    bool editable = false;
    // Set by attach to call BoundGrid::setValue. While it is empty, or editable is off, setData
    // refuses edits.
    std::function<bool(const QModelIndex& source, const QVariant& stored)> write;

    Kind kindOf(int col) const { return col >= 0 && col < int(kinds.size()) ? kinds[size_t(col)] : Kind::Plain; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const Kind kind = kindOf(index.column());
        // Fetched as EditRole whatever role was asked for, since check state and text are both
        // worked out from the stored form.
        const QVariant stored = QIdentityProxyModel::data(index, Qt::EditRole);
        // A null yes/no has no check state, so no box is drawn; a number other than 0 counts as
        // checked.
        if (role == Qt::CheckStateRole && kind == Kind::YesNo)
            return stored.isNull() ? QVariant() : QVariant(stored.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked);
        if (role == Qt::TextAlignmentRole && kind == Kind::Money) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole) return QIdentityProxyModel::data(index, role);
        if (stored.isNull()) return QString();
        const auto named = names.constFind(index.column());
        // A name wins over the formatting by kind, but for display only: an editor still opens on
        // the stored number.
        if (role == Qt::DisplayRole && named != names.constEnd() && named->contains(stored.toLongLong()))
            return named->value(stored.toLongLong());
        switch (kind) {
        case Kind::Money: {
            // Raw 123456 is 12.3456. The cell shows two decimals, while the editor gets the exact
            // amount, so an edit does not start from a shortened one.
            const QString exact = decimaltext::fromRaw4(stored.toLongLong());
            return role == Qt::DisplayRole ? decimaltext::fixed(exact, 2) : exact;
        }
        case Kind::Date: {
            const QVariant t = typedOf(kind, stored);
            return t.typeId() == QMetaType::QDateTime ? t.toDateTime().toString(ShownDateTime)
                                                      : t.toDate().toString(ShownDate);
        }
        // The check box alone shows the value; text would appear beside it.
        case Kind::YesNo: return QVariant();
        case Kind::Plain: break;
        }
        return stored;
    }

    // Changes nothing in the model itself: the value is brought into stored form and handed to
    // write, and the source model then supplies what is shown. Input that does not fit the column
    // returns false before a write is tried.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!editable || !write) return false;
        const Kind kind = kindOf(index.column());
        std::optional<QVariant> stored;
        if (kind == Kind::YesNo && role == Qt::CheckStateRole) stored = QVariant(value.toInt() == Qt::Checked ? -1 : 0);
        else if (role == Qt::EditRole) stored = storedOfTyped(kind, value.toString());
        if (!stored) return false;
        return write(mapToSource(index), *stored);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The source's own editing flags are taken off first, so editable alone decides. A yes/no
        // cell is switched by its box and gets no text editor.
        Qt::ItemFlags f = QIdentityProxyModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        if (editable) f |= kindOf(index.column()) == Kind::YesNo ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && headings.contains(section))
            return headings.value(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The server's counterpart of kindOfDeclared: the recordset reports field types, so no declaration
// has to be parsed.
Kind kindOfField(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Currency: return Kind::Money;
    case db::FieldType::Date: return Kind::Date;
    case db::FieldType::Boolean: return Kind::YesNo;
    default: return Kind::Plain;
    }
}

// The rows of a table or query read through the database layer, for a database on a server,
// which Qt's models cannot reach. Cells hold the stored forms, as Qt's SQLite models give them;
// writes go through the table's recordset and are read back at once.
class RecordsetModel : public QAbstractTableModel {
public:
    RecordsetModel(db::Database& database, QString table, QString sql, QVariantList params, QString orderBy, QObject* parent)
        : QAbstractTableModel(parent), m_db(database), m_table(std::move(table)), m_sql(std::move(sql)),
          m_params(std::move(params)), m_orderBy(std::move(orderBy))
    {
    }

    std::vector<Kind> kinds;
    int pendingRow = -1;              // an appended row not yet written

    // Reads every row again; an appended row not yet written is dropped.
    void load()
    {
        db::Recordset rs = m_table.isEmpty() ? m_db.openRecordset(m_sql, m_params)
                                             : m_db.openTable(m_table, QString(), {}, m_orderBy);
        // Rows are collected here before the reset begins, so a read that throws leaves the model
        // with the rows and the recordset it had.
        std::vector<std::vector<QVariant>> rows;
        rows.reserve(size_t(rs.recordCount()));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            std::vector<QVariant> row;
            row.reserve(size_t(rs.fieldCount()));
            for (int c = 0; c < rs.fieldCount(); ++c) row.push_back(db::toStored(rs.value(c)));
            rows.push_back(std::move(row));
        }
        beginResetModel();
        m_names.clear();
        kinds.clear();
        for (int c = 0; c < rs.fieldCount(); ++c) {
            m_names << rs.fieldName(c);
            kinds.push_back(kindOfField(rs.fieldType(c)));
        }
        m_rows = std::move(rows);
        // Kept open for write and remove, which find a record by its row number. m_rows must
        // therefore stay in the recordset's order.
        m_rs = std::move(rs);
        pendingRow = -1;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QString fieldName(int col) const { return m_names.value(col); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
        const auto& row = m_rows[size_t(index.row())];
        return size_t(index.column()) < row.size() ? row[size_t(index.column())] : QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_names.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // An empty row at the end, held here until a write of it succeeds.
    int appendRow()
    {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        // One null value per column; write leaves out those still null.
        m_rows.emplace_back(size_t(columnCount()));
        endInsertRows();
        pendingRow = row;
        return row;
    }

    // Writes one field (the value typed as its column); the failure's text, empty when written. A
    // new row that still lacks a required field keeps the value and waits for the rest.
    QString write(int row, int col, const QVariant& typed)
    {
        try {
            if (row == pendingRow) {
                // The value is kept first, then a new record is tried with what the row holds so
                // far. With two required fields the first write fails with RequiredNull and keeps
                // its value; the second sends both and succeeds.
                m_rows[size_t(row)][size_t(col)] = db::toStored(typed);
                m_rs.addNew();
                for (int c = 0; c < columnCount(); ++c)
                    if (const QVariant& v = m_rows[size_t(row)][size_t(c)]; !v.isNull()) m_rs.setValue(m_names[c], typedValue(c, v));
            } else {
                m_rs.setBookmark(row);
                m_rs.edit();
                m_rs.setValue(m_names[col], typed);
            }
            m_rs.update();
        } catch (const AppError& e) {
            // The unfinished edit is given up here, so it does not carry over into the next write.
            if (m_rs.editing()) m_rs.cancelUpdate();
            // The row stays pending, and the empty text tells the caller that nothing has to be
            // reported.
            if (row == pendingRow && e.number() == JetError::RequiredNull) {
                emit dataChanged(index(row, col), index(row, col));
                return QString();
            }
            // Reading again drops the refused value, and a pending row with it. load also clears
            // pendingRow, which setValue copies afterwards.
            load();
            return e.description();
        }
        // Shows the row as the database now holds it and at its place in the sort order. The model
        // is reset by this, so the view loses its current cell and setValue has to restore it.
        load();
        return QString();
    }

    // Returns the failure's text, empty when the record is gone. The rows are read again in both
    // cases, because the row numbers must match the recordset.
    QString remove(int row)
    {
        try {
            m_rs.setBookmark(row);
            m_rs.deleteRecord();
        } catch (const AppError& e) {
            load();
            return e.description();
        }
        load();
        return QString();
    }

private:
    QVariant typedValue(int col, const QVariant& stored) const;

    db::Database& m_db;
    QString m_table, m_sql;
    QVariantList m_params;
    QString m_orderBy;
    db::Recordset m_rs;
    QStringList m_names;
    std::vector<std::vector<QVariant>> m_rows;
};

QVariant RecordsetModel::typedValue(int col, const QVariant& stored) const
{
    return typedOf(col < int(kinds.size()) ? kinds[size_t(col)] : Kind::Plain, stored);
}

BoundGrid::BoundGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

BoundGrid::~BoundGrid() = default;

// Takes over the new source and deletes the models bound before, the proxy ahead of the source it
// refers to. The new BoundModel has no kinds, headings or value names, so setColumnHeader and
// setValueNames must be called again after each bind. m_table is left to the caller, which must
// set it straight away since the model it pointed to may be gone.
void BoundGrid::attach(QAbstractItemModel* source)
{
    delete m_shown;
    delete m_rows;
    m_rows = source;
    // QSqlTableModel is a QSqlQueryModel, so m_source is set for both SQLite bindings and null for
    // a RecordsetModel. With m_records it is the other way round.
    m_source = qobject_cast<QSqlQueryModel*>(source);
    m_records = dynamic_cast<RecordsetModel*>(source);
    m_shown = new BoundModel(this);
    m_shown->setSourceModel(source);
    m_shown->write = [this](const QModelIndex& index, const QVariant& stored) {
        return setValue(index.row(), index.column(), stored.isNull() ? QVariant() : stored) ;
    };
    setModel(m_shown);
}

void BoundGrid::readTypes(const QSqlDatabase& connection, const QString& table)
{
    m_shown->kinds.clear();
    QSqlQuery info(connection);
    // SQLite's table_info lists the columns in table order with the declared type as third field,
    // so kinds lines up with the model's columns. When the query fails kinds stays empty and the
    // columns count as Plain.
    const QString name = connection.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name))) return;
    while (info.next()) m_shown->kinds.push_back(kindOfDeclared(info.value(2).toString()));
}

void BoundGrid::bindTable(const QSqlDatabase& connection, const QString& table, bool editable,
                          const QString& sortField, Qt::SortOrder order)
{
    auto* model = new QSqlTableModel(this, connection);
    // Changes wait in the model until submitAll, which lets a new row collect several fields
    // before it is written.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(table);
    // A table that does not exist has no columns. This is checked before attach, so the grid keeps
    // its former binding when the call throws.
    if (model->record().isEmpty()) {
        delete model;
        throw AppError::tableNotFound(table);
    }
    if (!sortField.isEmpty()) model->setSort(model->fieldIndex(sortField), order);
    attach(model);
    m_table = model;
    m_pendingRow = -1;
    m_connection = connection;
    m_sql.clear();
    m_params.clear();
    // Has to follow attach, which makes the BoundModel whose kinds are filled here. setEditable
    // likewise needs m_table to be set already.
    readTypes(connection, table);
    setEditable(editable);
    refresh();
}

void BoundGrid::bindTable(db::Database& database, const QString& table, bool editable, const QString& sortField,
                          Qt::SortOrder order)
{
    if (!database.isServer()) {
        bindTable(database.sqlDatabase(), table, editable, sortField, order);
        return;
    }
    if (!database.tableExists(table)) throw AppError::tableNotFound(table);
    // Without a sort field the rows keep the order they were added in, as SQLite's rowid gives
    // them, rather than the server's storage order, which changes with every edit.
    QString sortBy = sortField;
    Qt::SortOrder sortOrder = order;
    // The counter field stands in for the order of adding, ascending whatever order was passed. A
    // table without a counter gets no ORDER BY.
    if (sortBy.isEmpty()) {
        for (const db::FieldDef& f : database.fields(table))
            if (f.type == db::FieldType::Counter) sortBy = f.name;
        sortOrder = Qt::AscendingOrder;
    }
    QString orderBy;
    if (!sortBy.isEmpty()) {
        // PayDueDate in descending order gives "PayDueDate" DESC. The quotes keep the server from
        // folding the name to lower case.
        QString name = sortBy;
        orderBy = QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                + (sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    }
    bindRecordset(database, table, QString(), {}, orderBy, editable);
}

void BoundGrid::bindQuery(db::Database& database, const QString& sql, const QVariantList& params)
{
    if (!database.isServer()) {
        bindQuery(database.sqlDatabase(), sql, params);
        return;
    }
    bindRecordset(database, QString(), sql, params, QString(), false);
}

void BoundGrid::bindRecordset(db::Database& database, const QString& table, const QString& sql, const QVariantList& params,
                              const QString& orderBy, bool editable)
{
    attach(new RecordsetModel(database, table, sql, params, orderBy, this));
    // A former table model was deleted in attach, so the pointer must not survive it.
    m_table = nullptr;
    m_connection = QSqlDatabase();
    m_sql = sql;
    m_params = params;
    m_pendingRow = -1;
    // Off until the rows are read, so setValue, appendRow and deleteRow refuse if refresh throws.
    // setEditable comes last and goes by m_sql, which is empty for a table.
    m_editable = false;
    refresh();
    setEditable(editable && !table.isEmpty());
}

void BoundGrid::bindQuery(const QSqlDatabase& connection, const QString& sql, const QVariantList& params)
{
    attach(new QSqlQueryModel(this));
    m_table = nullptr;
    m_connection = connection;
    m_sql = sql;
    m_params = params;
    setEditable(false);
    refresh();
}

void BoundGrid::refresh()
{
    if (!m_rows) return;
    // Taken before the read, because resetting the model clears the view's current cell.
    const int row = currentRow(), col = currentIndex().isValid() ? currentIndex().column() : 0;
    if (m_records) {
        m_records->load();
        // load works out the kinds anew, and BoundModel formats by its own copy.
        m_shown->kinds = m_records->kinds;
    } else if (m_table) {
        // Edits still waiting, such as a new row that lacks a field, get one more try, because
        // select would discard them. If the database refuses, they are reported and dropped, and
        // the refresh goes on.
        if (m_table->isDirty() && !m_table->submitAll()) {
            emit writeFailed(m_table->lastError().text());
            m_table->revertAll();
        }
        m_pendingRow = -1;
        if (!m_table->select())
            throw AppError(JetError::QueryError, m_table->lastError().text());
    } else {
        QSqlQuery query(m_connection);
        // QSqlQueryModel moves back and forth in its result and cannot use a forward-only query.
        query.setForwardOnly(false);
        if (!query.prepare(m_sql)) throw AppError(JetError::QueryError, query.lastError().text());
        for (const QVariant& p : m_params) query.addBindValue(storedOf(p));
        if (!query.exec()) throw AppError(JetError::QueryError, query.lastError().text());
        // The declared types of the result's columns tell amounts and dates from plain values.
        m_shown->kinds.clear();
        // Read before the query is moved into the model below.
        for (const QString& declared : db::Statement::declaredTypes(query))
            m_shown->kinds.push_back(kindOfDeclared(declared));
        m_source->setQuery(std::move(query));
    }
    // Fetching on demand applies to queries only. A table is read to its end, because appendRow
    // adds at rowCount(), which counts just the rows fetched so far.
    if (!m_fetchOnDemand || m_table) fetchAll();
    if (row >= 0 && row < rowCount()) setCurrentIndex(m_shown->index(row, col));
    emit refreshed(rowCount());
}

// Qt's SQL models load a long SQLite result in batches. A RecordsetModel holds its rows from the
// start, and with m_source null the loop does nothing.
void BoundGrid::fetchAll()
{
    while (m_source && m_source->canFetchMore()) m_source->fetchMore();
}

void BoundGrid::setEditable(bool editable)
{
    // Editing needs a table behind the rows: m_table on SQLite, or a RecordsetModel bound without
    // SQL text. For a query the request is dropped without an error.
    m_editable = editable && (m_table || (m_records && m_sql.isEmpty()));
    if (m_shown) m_shown->editable = m_editable;
    setEditTriggers(m_editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

int BoundGrid::rowCount() const { return m_rows ? m_rows->rowCount() : 0; }
int BoundGrid::columnCount() const { return m_rows ? m_rows->columnCount() : 0; }

// The first match counts, ignoring case. A missing field gives -1, which value and setValue turn
// down as out of range.
int BoundGrid::fieldIndex(const QString& field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (fieldName(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QString BoundGrid::fieldName(int col) const
{
    if (m_records) return m_records->fieldName(col);
    return m_source ? m_source->record().fieldName(col) : QString();
}

// Reads the source model directly, past the names and formats of BoundModel, so an amount comes
// back as a Currency and not as text. A cell out of range gives a null QVariant.
QVariant BoundGrid::value(int row, int col) const
{
    if (!m_rows || row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return QVariant();
    return typedOf(m_shown->kindOf(col), m_rows->data(m_rows->index(row, col), Qt::EditRole));
}

// The text as the cell shows it, value names included. A yes/no column without names gives empty
// text, because its state is shown as a box.
QString BoundGrid::text(int row, int col) const
{
    if (!m_shown) return QString();
    return m_shown->data(m_shown->index(row, col), Qt::DisplayRole).toString();
}

// Writes one cell at once. True can also mean that a new row keeps the value and still waits for
// required fields. When the database refuses the write, writeFailed is emitted before false is
// returned; a grid that is not editable or a cell out of range gives false alone.
bool BoundGrid::setValue(int row, int col, const QVariant& value)
{
    if (!m_editable || row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return false;
    const bool inserting = row == m_pendingRow;
    const int keepCol = currentIndex().isValid() ? currentIndex().column() : col;
    if (m_records) {
        // The recordset takes typed values, while setData passes stored ones: raw 125000 in a
        // Money column goes on as a Currency of 12.5.
        const QString failure = m_records->write(row, col, typedOf(m_shown->kindOf(col), storedOf(value)));
        m_pendingRow = m_records->pendingRow;
        // The current cell is restored by row number, so after a sorted reload it can be another
        // record. The limit matters when a pending row was dropped: row 5 of six becomes row 4 of
        // five.
        if (rowCount() > 0) setCurrentIndex(m_shown->index(qMin(row, rowCount() - 1), keepCol));
        if (failure.isEmpty()) return true;
        emit writeFailed(failure);
        return false;
    }
    if (!m_table->setData(m_table->index(row, col), storedOf(value), Qt::EditRole)) return false;
    if (m_table->submitAll()) {
        m_pendingRow = -1;
        // A successful submitAll selects the table again, which may load only the first batch of
        // rows.
        fetchAll();
        setCurrentIndex(m_shown->index(qMin(row, rowCount() - 1), keepCol));
        return true;
    }
    // SQLite names the broken rule in its message. For a new row a NOT NULL failure just means
    // that fields are missing: the values stay in the model and go out with the next submitAll.
    const QString message = m_table->lastError().text();
    // A new row waits for its required fields; anything else the database refused is undone.
    if (inserting && message.contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive)) return true;
    m_table->revertAll();
    m_pendingRow = -1;
    fetchAll();
    emit writeFailed(message);
    return false;
}

// Returns the new row's index, or -1 when the grid is not editable, a row is already waiting or
// the model refuses. Nothing reaches the database until setValue writes a cell of it.
int BoundGrid::appendRow()
{
    if (!m_editable) return -1;
    const int row = rowCount();
    if (m_pendingRow >= 0) return -1;
    if (m_records) {
        m_pendingRow = m_records->appendRow();
        setCurrentIndex(m_shown->index(row, 0));
        return row;
    }
    if (!m_table->insertRow(row)) return -1;
    m_pendingRow = row;
    setCurrentIndex(m_shown->index(row, 0));
    return row;
}

// Deletes in the database at once. A refusal by the database is reported through writeFailed, and
// the rows are shown again as they stand there.
bool BoundGrid::deleteRow(int row)
{
    if (!m_editable || row < 0 || row >= rowCount()) return false;
    if (m_records) {
        const QString failure = m_records->remove(row);
        m_pendingRow = -1;
        if (failure.isEmpty()) return true;
        emit writeFailed(failure);
        return false;
    }
    // removeRow only marks the row under manual submit; submitAll carries out the delete, and
    // revertAll takes the mark off after a failure.
    if (!m_table->removeRow(row) || !m_table->submitAll()) {
        const QString message = m_table->lastError().text();
        m_table->revertAll();
        fetchAll();
        emit writeFailed(message);
        return false;
    }
    fetchAll();
    return true;
}

void BoundGrid::setColumnHeader(int col, const QString& heading)
{
    if (!m_shown) return;
    m_shown->headings[col] = heading;
    // The view draws a heading again when it receives this signal.
    emit m_shown->headerDataChanged(Qt::Horizontal, col, col);
}

void BoundGrid::setValueNames(int col, const QMap<qint64, QString>& names)
{
    if (!m_shown) return;
    m_shown->names[col] = names;
    // The stored values are unchanged, so repainting the visible cells is enough.
    viewport()->update();
}

// A row out of range leaves the current cell where it is.
void BoundGrid::setCurrentRow(int row)
{
    if (m_shown && row >= 0 && row < rowCount()) setCurrentIndex(m_shown->index(row, 0));
}
