#pragma once
// A grid bound to a table or a query of a database: the whole table, edited in place with
// every change written at once, or the rows of a parameterised query, read-only.
// Columns show values as the windows do, not as stored: Currency columns as amounts, dates
// as mm/dd/yyyy, yes/no fields as ticks; edits go back in the stored form.
// Rows and columns count from 0, as the bound grids' columns are numbered.
#include "platform/Db.h"
#include <QMap>
#include <QSqlDatabase>
#include <QTableView>
#include <QVariant>

class QSqlQueryModel;
class QSqlTableModel;
class BoundModel;
class RecordsetModel;

class BoundGrid : public QTableView {
    Q_OBJECT
public:
    explicit BoundGrid(QWidget* parent = nullptr);
    ~BoundGrid() override;

    // The table's fields in their stored order; sortField (optional) orders the rows.
    // Failures raise AppError.
    void bindTable(const QSqlDatabase& connection, const QString& table, bool editable,
                   const QString& sortField = QString(), Qt::SortOrder order = Qt::AscendingOrder);
    // A database on a server is read through the database layer's recordsets, shown alike;
    // it must stay open while the grid is bound to it.
    void bindTable(db::Database& database, const QString& table, bool editable,
                   const QString& sortField = QString(), Qt::SortOrder order = Qt::AscendingOrder);
    // Values go in as parameters, never into the SQL text.
    void bindQuery(const QSqlDatabase& connection, const QString& sql, const QVariantList& params = {});
    void bindQuery(db::Database& database, const QString& sql, const QVariantList& params = {});

    // Reads the rows again, keeping the current row where it still exists.
    void refresh();
    // A bound query then reads its first rows only and the rest as the view scrolls to them,
    // so a long result shows at once; rowCount counts the rows read so far.
    void setFetchOnDemand(bool onDemand) { m_fetchOnDemand = onDemand; }
    bool isEditable() const { return m_editable; }
    // Only a bound table can be made editable.
    void setEditable(bool editable);

    int rowCount() const;
    int columnCount() const;
    int fieldIndex(const QString& field) const;          // -1 when absent, any case
    QString fieldName(int col) const;
    // Typed as the column's declared type: Currency, QDate/QDateTime, bool, or as stored.
    QVariant value(int row, int col) const;
    QVariant value(int row, const QString& field) const { return value(row, fieldIndex(field)); }
    QString text(int row, int col) const;                // as shown
    // Writes one field of a bound table at once; false (and writeFailed) when refused.
    bool setValue(int row, int col, const QVariant& value);
    // An empty row at the end, written once its first field is set (or, when the table
    // requires more fields, once they are all set); one at a time. -1 when refused.
    int appendRow();
    bool deleteRow(int row);

    // Headings and names hold until the next bind.
    void setColumnHeader(int col, const QString& heading);
    // Names shown for stored codes (1 "OK", 2 "CANCEL", ...); other codes show as stored.
    void setValueNames(int col, const QMap<qint64, QString>& names);

    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentRow(int row);

signals:
    void refreshed(int rowCount);
    // A write the database refused (a duplicate key, a text too wide); the grid shows the
    // stored rows again.
    void writeFailed(const QString& message);

private:
    void fetchAll();
    void attach(QAbstractItemModel* source);
    void readTypes(const QSqlDatabase& connection, const QString& table);
    void bindRecordset(db::Database& database, const QString& table, const QString& sql, const QVariantList& params,
                       const QString& orderBy, bool editable);

    QAbstractItemModel* m_rows = nullptr;    // the rows as stored: m_source or m_records
    QSqlQueryModel* m_source = nullptr;
    RecordsetModel* m_records = nullptr;     // a server database's rows
    QSqlTableModel* m_table = nullptr;
    BoundModel* m_shown = nullptr;
    QSqlDatabase m_connection;
    QString m_sql;
    QVariantList m_params;
    bool m_editable = false;
    bool m_fetchOnDemand = false;
    int m_pendingRow = -1;       // an appended row not yet written
};
