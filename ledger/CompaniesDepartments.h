#pragma once
// The rules of the Company and Department tables as their windows apply them: list lines,
// field checks, saving, removing and moving a department to another company.
#include "platform/Db.h"
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace CompaniesDepartments {

// Title of the list window's own messages.
inline const QString ListTitle = QStringLiteral("Hestra");

// Company and department numbers run 1 to 999: 0 means "all" wherever a number is chosen.
constexpr int MaxNumber = 999;

// A department line: Format(number, "00#") & " " & name. The company lists are filled by the
// shared loader (GetCompanies); a department list keeps the stored order and three digits.
struct ListLine {
    qint32 number = 0;
    QString name;
    QString text() const;
};
std::vector<ListLine> departmentLines(db::Database& d, qint32 company);   // in stored order
// One company's or department's number and name; nullopt when there is no such row.
std::optional<ListLine> findCompany(db::Database& d, qint32 company);
std::optional<ListLine> findDepartment(db::Database& d, qint32 department);

// The record a detail window edits: the row of the number, or (nullopt) the table, to add to.
// A number with no row raises 3021.
db::Recordset companyRecord(db::Database& d, std::optional<qint32> company);
db::Recordset departmentRecord(db::Database& d, std::optional<qint32> department);

// Fields as typed in the detail windows, for the checks made before anything is written.
struct CompanyFields {
    QString CompanyNumber, Name, StreetAddress, City, State, Zip, FederalID, StateID, FiscalYearEnd, CurrentFiscalYear;
};
struct DepartmentFields {
    QString DepartmentNumber, Name, StreetAddress, City, State, Zip, CompanyNumber;
};

// Leaving the fiscal fields: false (with the message) for text that is not a number in range.
bool checkFiscalYearEnd(const QString& text);        // 0 to 12
bool checkCurrentFiscalYear(const QString& text);    // 0 to 2999

// SAVE of the detail windows. The typed texts are checked first; then a row is added to the
// record (addMode) or its current row edited, fill copies the window's fields into it (the
// binder) and the row is written. True when written. Refusals and errors are shown and leave
// the table as it was; a fill that returns false (a value refused) writes nothing. Every
// write of a company drops the cached company record.
using FillRecord = std::function<bool(db::Recordset&)>;
bool saveCompany(db::Recordset& record, bool addMode, const CompanyFields& typed, const FillRecord& fill);
bool saveDepartment(db::Recordset& record, bool addMode, const DepartmentFields& typed, const FillRecord& fill);

// The remove buttons; selected is empty when no line is chosen. True when removed.
bool removeCompany(db::Database& d, std::optional<qint32> selected);
bool removeDepartment(db::Database& d, std::optional<qint32> selected);
// SAVE of "Move Department to Another Company". True when written.
bool moveDepartment(db::Database& d, qint32 department, std::optional<qint32> company);

}  // namespace CompaniesDepartments
