/*
 * Maps Hestra's source rows onto ledger fields through a Layout chosen by mode, so one copy loop
 * serves both imports. getRecords asks, opens Hestra and calls copyRecords, which reads the whole
 * source into memory, then runs copyRow on one row after another inside an outer transaction. A
 * row's refusal or AppError becomes a status line and the loop goes on; an AppError raised outside
 * copyRow ends the run and is shown by getRecords.
 */
#include "ledger/HestraImport.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "ledger/CompaniesDepartments.h"
#include "ledger/FiscalCalendar.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include <memory>
#include <vector>

namespace TavrelGlobal {
qint16 gMaintenanceMode = 0;
}

namespace HestraImport {

namespace {

// One source row: its number and the ledger fields it fills, in the target's names.
struct SourceRow {
    // Kept as read, because copyRow treats Null apart from a number when it words the status line.
    QVariant number;
    std::vector<std::pair<QString, QVariant>> fields;
};

// What differs between the two imports; the copying code itself does not look at the mode for
// field names.
struct Layout {
    QString sourceTable;       // "Owner", "Building"
    QString targetTable;       // "Company", "Department"
    QString noun;              // the status lines' "Company", "Department"
    QString numberField;       // the target's number
    // The column order is bound to read, which takes values by position: change both together.
    QString select;            // fixed SQL reading the source in table order
    std::function<SourceRow(const db::Query&)> read;
};

Layout layoutOf(Mode mode)
{
    if (mode == Mode::Companies) {
        return {QStringLiteral("Owner"), QStringLiteral("Company"), QStringLiteral("Company"),
                QStringLiteral("CompanyNumber"),
                QStringLiteral("SELECT \"Owner Number\", \"Owner Name\", \"Address 1\", \"Address 2\", \"FederalID\" "
                               "FROM \"Owner\""),
                [](const db::Query& q) {
                    return SourceRow{q.value(0),
                                     {{QStringLiteral("Name"), q.value(1)},
                                      {QStringLiteral("StreetAddress"), q.value(2)},
                                      {QStringLiteral("City"), q.value(3)},
                                      {QStringLiteral("FederalID"), q.value(4)}}};
                }};
    }
    return {QStringLiteral("Building"), QStringLiteral("Department"), QStringLiteral("Department"),
            QStringLiteral("Department Number"),
            QStringLiteral("SELECT \"Building Number\", \"Address 1\", \"Address 2\", \"Owner Number\" FROM \"Building\""),
            [](const db::Query& q) {
                // Address 1 fills both Name and Street Address, since the select brings no
                // separate building name. Department's field names have blanks where Company's
                // have none.
                return SourceRow{q.value(0),
                                 {{QStringLiteral("Name"), q.value(1)},
                                  {QStringLiteral("Street Address"), q.value(1)},
                                  {QStringLiteral("City"), q.value(2)},
                                  {QStringLiteral("Company Number"), q.value(3)}}};
            }};
}

// Raises before the ledger's transaction begins, so a missing table cannot cost the target its
// rows. Holding all rows also gives the total for progress.
std::vector<SourceRow> readSource(db::Database& hestra, const Layout& layout)
{
    if (!hestra.tableExists(layout.sourceTable))
        throw AppError(JetError::TableNotFound,
                       QStringLiteral("The database engine cannot find the input table or query '%1'.")
                           .arg(layout.sourceTable));
    std::vector<SourceRow> rows;
    db::Query q(hestra, layout.select);
    while (q.next()) rows.push_back(layout.read(q));
    return rows;
}

void setFields(db::Recordset& rs, const SourceRow& row)
{
    for (const auto& [name, value] : row.fields) rs.setValue(name, value);
}

// Writes the record's pending row, or leaves the record as it was and raises.
void write(db::Recordset& rs, const SourceRow& row)
{
    // A half-filled pending row is dropped before the error goes on to copyRow, which turns an
    // AppError into a status line.
    try {
        setFields(rs, row);
        rs.update();
    } catch (...) {
        rs.cancelUpdate();
        throw;
    }
}

// Copies one row in its own savepoint; the status line, empty when it was simply added.
QString copyRow(db::Database& ledger, const Layout& layout, const SourceRow& row, const Options& options)
{
    // A Null number becomes 0 and so fails the range check below, with an empty pair of brackets
    // in its line: "Company () not added." A number of 1000 is refused the same way, showing
    // "(1000)".
    const qint64 number = row.number.isNull() ? 0 : row.number.toLongLong();
    const QString shown = row.number.isNull() ? QString() : QString::number(number);
    const QString noun = layout.noun + QStringLiteral(" (") + shown + QLatin1Char(')');
    // 0 stands for "all" wherever a number is chosen, and lists show three digits.
    if (number < 1 || number > CompaniesDepartments::MaxNumber)
        return noun + QStringLiteral(" not added.  Its number must be from 1 to %1.").arg(CompaniesDepartments::MaxNumber);

    db::Transaction txn(ledger);
    try {
        // The condition matches no row: this record is opened only to add to.
        db::Recordset rs = ledger.openTable(layout.targetTable, QStringLiteral("1 = 0"));
        rs.addNew();
        rs.setValue(layout.numberField, number);
        write(rs, row);
        txn.commit();
        return QString();
    } catch (const AppError& e) {
        // Only a duplicate key goes on to the replace step; another error ends this row here,
        // without a commit.
        if (e.number() != JetError::DuplicateKey)
            return QStringLiteral("Could not add ") + noun + QStringLiteral(". ") + e.description();
    }
    // Numbers repeated within the source come here too, even after clearAll. For two rows numbered
    // 5 the first stays, or with replaceExisting the second overwrites its fields.
    if (!options.replaceExisting) return noun + QStringLiteral(" not added.  Would have been a duplicate.");
    try {
        db::Recordset rs = ledger.openTable(layout.targetTable, QLatin1Char('"') + layout.numberField +
                                                                    QStringLiteral("\" = ?"), {number});
        // The duplicate may have been in a key other than the number; then no row has this number
        // and there is nothing to edit.
        if (rs.eof()) throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
        // Only the fields in row.fields are set, so a replaced company's Telephone, for example,
        // is not touched.
        rs.edit();
        write(rs, row);
        txn.commit();
        return noun + QStringLiteral(" updated");
    } catch (const AppError& e) {
        return QStringLiteral("Could not update ") + noun + QStringLiteral(". ") + e.description();
    }
}

std::shared_ptr<db::Database> openHestra(const QString& setting)
{
    // On a server Hestra's tables lie in the data set, open since start-up as the signed-in
    // account; its password is not kept for a second connection.
    if (Startup::readPaths().onServer()) {
        // Checked here so that the caller can dereference the result without a null test.
        if (!TavrelGlobal::gHestraDb)
            throw AppError(JetError::ObjectNotSet, QStringLiteral("Hestra's tables on the database server are not open."));
        return TavrelGlobal::gHestraDb;
    }
    db::OpenOptions options;
    options.readOnly = true;
    auto hestra = db::Database::open(Paths::toLocal(setting), options);
    // Read under the account signed in at start-up, as every other use of Hestra's data is.
    if (const auto& session = Startup::session())
        Workgroup::open(Paths::toLocal(Startup::readPaths().workgroup)).enforce(*hestra, *session);
    return hestra;
}

}  // namespace

QString caption(Mode mode)
{
    return mode == Mode::Companies ? QStringLiteral("Get Companies From Hestra")
                                   : QStringLiteral("Get Departments From Hestra");
}

QStringList copyRecords(db::Database& hestra, db::Database& ledger, Mode mode, const Options& options,
                        const Progress& progress)
{
    const Proc proc("frmMaintenance_copyRecords");
    const Layout layout = layoutOf(mode);
    const std::vector<SourceRow> rows = readSource(hestra, layout);
    const int total = int(rows.size());
    if (progress) progress(0, total);

    QStringList status;
    // Clearing and copying are committed together, but refused rows do not undo the clearing: with
    // clearAll and three source rows, one numbered 0, the table ends with two rows and one status
    // line is returned.
    db::Transaction txn(ledger);
    if (options.clearAll) ledger.execute(QStringLiteral("DELETE FROM \"%1\"").arg(layout.targetTable));
    for (int i = 0; i < total; ++i) {
        const QString line = copyRow(ledger, layout, rows[size_t(i)], options);
        if (!line.isEmpty()) status << line;
        // Three rows report (0,3), (1,3), (2,3) and (3,3); refused rows count as done.
        if (progress) progress(i + 1, total);
    }
    txn.commit();
    // gCompany may hold a row just replaced or deleted, and Get_Company would go on answering from
    // it. Departments are not part of that record.
    if (mode == Mode::Companies) TavrelGlobal::InvalidateCompanyCache();
    return status;
}

QStringList getRecords(Mode mode, const Options& options, const Progress& progress)
{
    const Proc proc("frmMaintenance_Cmd_Click");
    if (progress) progress(0, 0);
    // An empty list is returned for a declined question and for a failure, as well as for a run
    // that added every row, so callers cannot tell these apart by the result.
    if (MsgBox(QStringLiteral("Continue?"), Msg::YesNo, Title) != Msg::Yes) return {};
    const QString setting = Settings::GetSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey);
    // On a server the setting may be blank, since openHestra then uses the connection already
    // open.
    if (setting.trimmed().isEmpty() && !Startup::readPaths().onServer()) {
        LogError::ErrMsgBox(QStringLiteral("Invalid Input Database"), Msg::OKOnly, Title);
        return {};
    }
    try {
        const std::shared_ptr<db::Database> hestra = openHestra(setting);
        return copyRecords(*hestra, TavrelGlobal::ledgerDb(), mode, options, progress);
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, Title);
        return {};
    }
}

}  // namespace HestraImport
