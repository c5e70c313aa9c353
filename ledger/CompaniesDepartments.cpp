/*
 * Lists, looks up, saves, removes and moves companies and departments. For a save, the caller
 * opens a record with companyRecord or departmentRecord and passes it to saveCompany or
 * saveDepartment, which check the typed fields before writeRow touches the record. The saves,
 * removals and moves show their own messages and answer true or false, while the look-ups and
 * record openers let an AppError through. Stored or removed companies also clear the shared
 * company cache.
 */
#include "ledger/CompaniesDepartments.h"
#include "core/LogError.h"
#include "ledger/FiscalCalendar.h"
#include "platform/VbRuntime.h"
#include <cmath>

namespace CompaniesDepartments {

namespace {

const QString kCompanyTitle = QStringLiteral("Company Detail");
const QString kDepartmentTitle = QStringLiteral("Department Detail");

int say(const QString& text, int flags = Msg::OKOnly, const QString& title = ListTitle)
{
    return LogError::ErrMsgBox(text, flags, title);
}

// A whole number from lo to hi as typed; nullopt otherwise (blank included).
std::optional<int> wholeNumber(const QString& text, int lo, int hi)
{
    // Blank text is not numeric, so an empty field is refused here instead of being read as 0 by
    // Val.
    if (!Vb::IsNumeric(text)) return std::nullopt;
    // Val stops at a comma, so "1,250" would be read as 1; without the comma it gives 1250.
    const double value = Vb::Val(text.trimmed().remove(QLatin1Char(',')));
    // Both limits are included. "12.5" is refused because it differs from its floor, and the range
    // test comes before the cast, so the value fits an int.
    if (value != std::floor(value) || value < lo || value > hi) return std::nullopt;
    return int(value);
}

// The binder fills text fields with blanks to their widths; they are stored as typed, so the
// list lines and look-ups by name see what the user sees.
void trimTexts(db::Recordset& record, const QStringList& fields, const QString& nullWhenBlank = QString())
{
    // Null fields stay null. A blank text is stored as an empty string, except in the one field
    // named by nullWhenBlank, which becomes null; with the default no field name matches.
    for (const QString& field : fields) {
        const QVariant value = record.value(field);
        if (value.isNull()) continue;
        const QString text = value.toString().trimmed();
        record.setValue(field, text.isEmpty() && field == nullWhenBlank ? QVariant() : QVariant(text));
    }
}

// Adds or edits the row, lets fill copy the fields in, tidies it and writes it. A refused
// fill or write leaves the record as before, so SAVE can be pressed again; false when refused.
bool writeRow(db::Recordset& record, bool addMode, const FillRecord& fill, const std::function<void()>& tidy)
{
    // The record must be in add or edit state before fill and tidy set its fields. From here on,
    // each way out has to end in update or cancelUpdate.
    if (addMode) record.addNew();
    else record.edit();
    try {
        // An empty fill is allowed and leaves just the values set by tidy. A fill that returns
        // false ends the save without a message from here.
        if (fill && !fill(record)) {
            record.cancelUpdate();
            return false;
        }
        // Tidy runs after fill, so it sees the values as they will be stored and its changes are
        // not overwritten.
        tidy();
        record.update();
    } catch (...) {
        // Catches errors of any type, as fill is the caller's code, and also a failed update. The
        // error goes on to the save function, which picks the message.
        record.cancelUpdate();
        throw;
    }
    return true;
}

}  // namespace

QString ListLine::text() const
{
    return Vb::Format(qint64(number), QStringLiteral("00#")) + QLatin1Char(' ') + name;
}

// An empty list means the company has no departments, or that there is no such company; the query
// does not tell them apart.
std::vector<ListLine> departmentLines(db::Database& d, qint32 company)
{
    std::vector<ListLine> lines;
    for (db::Query q(d, QStringLiteral("SELECT \"Department Number\", \"Name\" FROM \"Department\" "
                                       "WHERE \"Company Number\" = ? ORDER BY \"Department Number\""), {company});
         q.next();)
        lines.push_back({qint32(q.integer(QStringLiteral("Department Number"))), q.text(QStringLiteral("Name"))});
    return lines;
}

namespace {
// The statement must take the number as its single parameter and select "Name". The number in the
// result is the one passed in, not one read back.
std::optional<ListLine> findLine(db::Database& d, const QString& sql, qint32 number)
{
    db::Query q(d, sql, {number});
    if (!q.next()) return std::nullopt;
    return ListLine{number, q.text(QStringLiteral("Name"))};
}

// Without a number the table is opened for adding; with one, just the matching row is opened for
// editing. The choice must agree with the addMode given later to the save, since edit() works on
// the current row. A row that has gone throws here, before the window shows anything.
db::Recordset recordOf(db::Database& d, const QString& table, const QString& numberField, std::optional<qint32> number)
{
    if (!number) return d.openTable(table);
    db::Recordset record = d.openTable(table, QLatin1Char('"') + numberField + QStringLiteral("\" = ?"), {*number});
    if (record.eof()) throw AppError::noCurrentRecord();
    return record;
}
}  // namespace

std::optional<ListLine> findCompany(db::Database& d, qint32 company)
{
    return findLine(d, QStringLiteral("SELECT \"Name\" FROM \"Company\" WHERE \"CompanyNumber\" = ?"), company);
}

// The company is not part of the search: a department is identified by its number alone, here as
// well as in removal and moving.
std::optional<ListLine> findDepartment(db::Database& d, qint32 department)
{
    return findLine(d, QStringLiteral("SELECT \"Name\" FROM \"Department\" WHERE \"Department Number\" = ?"), department);
}

db::Recordset companyRecord(db::Database& d, std::optional<qint32> company)
{
    return recordOf(d, QStringLiteral("Company"), QStringLiteral("CompanyNumber"), company);
}

db::Recordset departmentRecord(db::Database& d, std::optional<qint32> department)
{
    return recordOf(d, QStringLiteral("Department"), QStringLiteral("Department Number"), department);
}

bool checkFiscalYearEnd(const QString& text)
{
    // Tests whether there is a number, not its value, so "0" passes although it is zero.
    if (wholeNumber(text, 0, 12)) return true;
    say(QStringLiteral("Invalid Fiscal Year End value.  Must be between 0 and 12"), Msg::OKOnly, QString());
    return false;
}

bool checkCurrentFiscalYear(const QString& text)
{
    // A typed "2,024" passes as 2024, and 0 is allowed, but a blank field is refused.
    if (wholeNumber(text, 0, 2999)) return true;
    say(QStringLiteral("Invalid Current Fiscal Year"), Msg::OKOnly, QString());
    return false;
}

// The checks come before the record is put into add or edit state, so a refusal here needs no
// cancel. False can also mean that fill refused, in which case no message is shown here.
bool saveCompany(db::Recordset& record, bool addMode, const CompanyFields& typed, const FillRecord& fill)
{
    const Proc proc("CompanyDetail_Save");
    // The number is typed only when adding; an edited company keeps its own.
    if (addMode && !wholeNumber(typed.CompanyNumber, 1, MaxNumber)) {
        say(QStringLiteral("Company Number must be between 1 and 999."), Msg::OKOnly, kCompanyTitle);
        return false;
    }
    // A field never visited is checked here, so no company is stored without a fiscal year.
    if (!checkFiscalYearEnd(typed.FiscalYearEnd) || !checkCurrentFiscalYear(typed.CurrentFiscalYear)) return false;
    try {
        const bool written = writeRow(record, addMode, fill, [&record] {
            // A blank StateID is stored as null, while the other blank texts in this list become
            // empty strings.
            trimTexts(record, {QStringLiteral("Name"), QStringLiteral("StreetAddress"), QStringLiteral("City"),
                               QStringLiteral("State"), QStringLiteral("Zip"), QStringLiteral("FederalID"),
                               QStringLiteral("StateID")},
                      QStringLiteral("StateID"));
        });
        // Company data cached elsewhere would be out of date after a write; a refused fill changed
        // nothing, so the cache stays.
        if (written) TavrelGlobal::InvalidateCompanyCache();
        return written;
    } catch (const AppError& e) {
        // The number is not looked up beforehand; the failed write itself reveals a duplicate,
        // which gets a plain message instead of an error report.
        if (e.number() == JetError::DuplicateKey) say(QStringLiteral("Duplicate Company Number... Re-enter."), Msg::OKOnly, kCompanyTitle);
        else LogError::ReportError(e, e.description(), Msg::Critical, kCompanyTitle);
        return false;
    }
}

// Works like saveCompany, with the company number checked in both modes because it is written into
// the record on each save.
bool saveDepartment(db::Recordset& record, bool addMode, const DepartmentFields& typed, const FillRecord& fill)
{
    const Proc proc("DepartmentDetail_Save");
    if (addMode && !wholeNumber(typed.DepartmentNumber, 1, MaxNumber)) {
        say(QStringLiteral("Department Number must be between 1 and 999."), Msg::OKOnly, kDepartmentTitle);
        return false;
    }
    const std::optional<int> company = wholeNumber(typed.CompanyNumber, 1, MaxNumber);
    if (!company) {
        say(QStringLiteral("Company Number must be between 1 and 999."), Msg::OKOnly, kDepartmentTitle);
        return false;
    }
    try {
        // Company Number is set after fill, so the checked value wins over whatever fill left in
        // that field.
        const bool written = writeRow(record, addMode, fill, [&record, &company] {
            // The company-number field is disabled, so the binder leaves it to us.
            record.setValue(QStringLiteral("Company Number"), *company);
            trimTexts(record, {QStringLiteral("Name"), QStringLiteral("Street Address"), QStringLiteral("City"),
                               QStringLiteral("State"), QStringLiteral("Zip")});
            // Runs after the trimming, so the stored state is both trimmed and in capitals: " tx "
            // becomes "TX". A null state stays null.
            const QVariant state = record.value(QStringLiteral("State"));
            if (!state.isNull()) record.setValue(QStringLiteral("State"), state.toString().toUpper());
        });
        return written;
    } catch (const AppError& e) {
        if (e.number() == JetError::DuplicateKey)
            say(QStringLiteral("Duplicate Department Number... Re-enter."), Msg::OKOnly, kDepartmentTitle);
        else LogError::ReportError(e, e.description(), Msg::Critical, kDepartmentTitle);
        return false;
    }
}

// The departments are counted before the question, so the user is not asked about a company that
// cannot go yet.
bool removeCompany(db::Database& d, std::optional<qint32> selected)
{
    const Proc proc("CompanyDepartment_RemoveCompany");
    if (!selected) {
        say(QStringLiteral("You must select an Company to remove."));
        return false;
    }
    // A count that cannot be made is taken as "has departments": they would be left without a company.
    qint64 departments = 1;
    try {
        departments = d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Department\" WHERE \"Company Number\" = ?"),
                               {*selected}).toLongLong();
    } catch (const AppError&) {
        // The failure is logged and the count stays at 1, so the code goes on to the refusal below
        // and the company is kept.
        LogError::LogCaught(QStringLiteral("The departments of the company could not be counted."));
    }
    if (departments > 0) {
        say(QStringLiteral("You must Move or Remove all Departments for this Company before you can Remove the Company record."));
        return false;
    }
    if (say(QStringLiteral("Do you really want to remove Company #%1?").arg(*selected), Msg::YesNo | Msg::Critical,
            QStringLiteral("Company Table")) != Msg::Yes)
        return false;
    try {
        d.execute(QStringLiteral("DELETE FROM \"Company\" WHERE \"CompanyNumber\" = ?"), {*selected});
        TavrelGlobal::InvalidateCompanyCache();
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while removing Company: "), Msg::Critical, ListTitle);
        return false;
    }
}

// Two separate questions must both be answered Yes; any other answer leaves the table untouched.
bool removeDepartment(db::Database& d, std::optional<qint32> selected)
{
    const Proc proc("CompanyDepartment_RemoveDepartment");
    if (!selected) {
        say(QStringLiteral("You must select a Department to remove."));
        return false;
    }
    const QString title = QStringLiteral("Department Table");
    if (say(QStringLiteral("Do you really want to remove Department #%1?").arg(*selected), Msg::YesNo | Msg::Critical, title) != Msg::Yes)
        return false;
    if (say(QStringLiteral("Are you absolutely certain you want to Remove this Department?"), Msg::YesNo | Msg::Critical, title) != Msg::Yes)
        return false;
    try {
        d.execute(QStringLiteral("DELETE FROM \"Department\" WHERE \"Department Number\" = ?"), {*selected});
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while removing Department: "), Msg::Critical, ListTitle);
        return false;
    }
}

// Changes the company of one department and nothing else in its row; its number stays the same.
bool moveDepartment(db::Database& d, qint32 department, std::optional<qint32> company)
{
    const Proc proc("MoveDpt_Save");
    if (!company) {
        say(QStringLiteral("You must select and Company."), Msg::OKOnly, QString());
        return false;
    }
    try {
        // No changed row means the department no longer exists. That is not an error to the
        // database, so it is raised here and reported like one.
        if (d.execute(QStringLiteral("UPDATE \"Department\" SET \"Company Number\" = ? WHERE \"Department Number\" = ?"),
                      {*company, department}) == 0)
            throw AppError::noCurrentRecord();
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, ListTitle);
        return false;
    }
}

}  // namespace CompaniesDepartments
