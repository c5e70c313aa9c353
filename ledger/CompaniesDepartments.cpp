#include "ledger/CompaniesDepartments.h"
#include "core/LogError.h"
#include "ledger/FiscalCalendar.h"
#include "platform/VbRuntime.h"
#include <algorithm>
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
    if (!Vb::IsNumeric(text)) return std::nullopt;
    const double value = Vb::Val(text.trimmed().remove(QLatin1Char(',')));
    if (value != std::floor(value) || value < lo || value > hi) return std::nullopt;
    return int(value);
}

QVariant textOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

}  // namespace

QString ListLine::text() const
{
    return Vb::Format(qint64(number), QStringLiteral("00#")) + QLatin1Char(' ') + name;
}

std::vector<ListLine> companyLines(db::Database& d)
{
    std::vector<ListLine> lines;
    for (db::Query q(d, QStringLiteral("SELECT \"CompanyNumber\", \"Name\" FROM \"Company\"")); q.next();)
        lines.push_back({qint32(q.integer(QStringLiteral("CompanyNumber"))), q.text(QStringLiteral("Name"))});
    // The list is sorted by its text, as the list control sorts it.
    std::stable_sort(lines.begin(), lines.end(), [](const ListLine& a, const ListLine& b) {
        return a.text().compare(b.text(), Qt::CaseInsensitive) < 0;
    });
    return lines;
}

std::vector<ListLine> departmentLines(db::Database& d, qint32 company)
{
    std::vector<ListLine> lines;
    for (db::Query q(d, QStringLiteral("SELECT \"Department Number\", \"Name\" FROM \"Department\" "
                                       "WHERE \"Company Number\" = ? ORDER BY rowid"), {company});
         q.next();)
        lines.push_back({qint32(q.integer(QStringLiteral("Department Number"))), q.text(QStringLiteral("Name"))});
    return lines;
}

CompanyFields readCompany(const db::RowValues& row)
{
    auto number = [&](const char* name) {
        return row.isNull(QString::fromLatin1(name)) ? QString() : QString::number(row.integer(QString::fromLatin1(name)));
    };
    return {number("CompanyNumber"), row.text(QStringLiteral("Name")), row.text(QStringLiteral("StreetAddress")),
            row.text(QStringLiteral("City")), row.text(QStringLiteral("State")), row.text(QStringLiteral("Zip")),
            row.text(QStringLiteral("FederalID")), row.text(QStringLiteral("StateID")), number("FiscalYearEnd"),
            number("CurrentFiscalYear")};
}

DepartmentFields readDepartment(const db::RowValues& row)
{
    auto number = [&](const char* name) {
        return row.isNull(QString::fromLatin1(name)) ? QString() : QString::number(row.integer(QString::fromLatin1(name)));
    };
    return {number("Department Number"), row.text(QStringLiteral("Name")), row.text(QStringLiteral("Street Address")),
            row.text(QStringLiteral("City")), row.text(QStringLiteral("State")), row.text(QStringLiteral("Zip")),
            number("Company Number")};
}

bool checkFiscalYearEnd(const QString& text)
{
    if (wholeNumber(text, 0, 12)) return true;
    say(QStringLiteral("Invalid Fiscal Year End value.  Must be between 0 and 12"), Msg::OKOnly, QString());
    return false;
}

bool checkCurrentFiscalYear(const QString& text)
{
    if (wholeNumber(text, 0, 2999)) return true;
    say(QStringLiteral("Invalid Current Fiscal Year"), Msg::OKOnly, QString());
    return false;
}

bool saveCompany(db::Database& d, bool addMode, const CompanyFields& f)
{
    const Proc proc("CompanyDetail_Save");
    const std::optional<int> number = wholeNumber(f.CompanyNumber, 1, MaxNumber);
    if (!number) {
        say(QStringLiteral("Company Number must be between 1 and 999."), Msg::OKOnly, kCompanyTitle);
        return false;
    }
    // A field never visited is checked here, so no company is stored without a fiscal year.
    if (!checkFiscalYearEnd(f.FiscalYearEnd) || !checkCurrentFiscalYear(f.CurrentFiscalYear)) return false;
    const QVariantList values{f.Name.trimmed(), f.StreetAddress.trimmed(), f.City.trimmed(), f.State.trimmed(),
                              f.Zip.trimmed(), f.FederalID.trimmed(), textOrNull(f.StateID),
                              *wholeNumber(f.FiscalYearEnd, 0, 12), *wholeNumber(f.CurrentFiscalYear, 0, 2999), *number};
    try {
        if (addMode) {
            d.execute(QStringLiteral("INSERT INTO \"Company\" (\"Name\", \"StreetAddress\", \"City\", \"State\", \"Zip\", "
                                     "\"FederalID\", \"StateID\", \"FiscalYearEnd\", \"CurrentFiscalYear\", \"CompanyNumber\") "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
        } else if (d.execute(QStringLiteral("UPDATE \"Company\" SET \"Name\" = ?, \"StreetAddress\" = ?, \"City\" = ?, "
                                            "\"State\" = ?, \"Zip\" = ?, \"FederalID\" = ?, \"StateID\" = ?, "
                                            "\"FiscalYearEnd\" = ?, \"CurrentFiscalYear\" = ? WHERE \"CompanyNumber\" = ?"),
                             values) == 0) {
            throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
        }
        TavrelGlobal::InvalidateCompanyCache();
        return true;
    } catch (const AppError& e) {
        if (e.number() == JetError::DuplicateKey) say(QStringLiteral("Duplicate Company Number... Re-enter."), Msg::OKOnly, kCompanyTitle);
        else LogError::ReportError(e, e.description(), Msg::Critical, kCompanyTitle);
        return false;
    }
}

bool saveDepartment(db::Database& d, bool addMode, const DepartmentFields& f)
{
    const Proc proc("DepartmentDetail_Save");
    const std::optional<int> number = wholeNumber(f.DepartmentNumber, 1, MaxNumber);
    if (!number) {
        say(QStringLiteral("Department Number must be between 1 and 999."), Msg::OKOnly, kDepartmentTitle);
        return false;
    }
    const std::optional<int> company = wholeNumber(f.CompanyNumber, 1, MaxNumber);
    if (!company) {
        say(QStringLiteral("Company Number must be between 1 and 999."), Msg::OKOnly, kDepartmentTitle);
        return false;
    }
    const QVariantList values{f.Name.trimmed(), f.StreetAddress.trimmed(), f.City.trimmed(), f.State.trimmed().toUpper(),
                              f.Zip.trimmed(), *company, *number};
    try {
        if (addMode) {
            d.execute(QStringLiteral("INSERT INTO \"Department\" (\"Name\", \"Street Address\", \"City\", \"State\", \"Zip\", "
                                     "\"Company Number\", \"Department Number\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      values);
        } else if (d.execute(QStringLiteral("UPDATE \"Department\" SET \"Name\" = ?, \"Street Address\" = ?, \"City\" = ?, "
                                            "\"State\" = ?, \"Zip\" = ?, \"Company Number\" = ? WHERE \"Department Number\" = ?"),
                             values) == 0) {
            throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
        }
        return true;
    } catch (const AppError& e) {
        if (e.number() == JetError::DuplicateKey)
            say(QStringLiteral("Duplicate Department Number... Re-enter."), Msg::OKOnly, kDepartmentTitle);
        else LogError::ReportError(e, e.description(), Msg::Critical, kDepartmentTitle);
        return false;
    }
}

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

bool moveDepartment(db::Database& d, qint32 department, std::optional<qint32> company)
{
    const Proc proc("MoveDpt_Save");
    if (!company) {
        say(QStringLiteral("You must select and Company."), Msg::OKOnly, QString());
        return false;
    }
    try {
        if (d.execute(QStringLiteral("UPDATE \"Department\" SET \"Company Number\" = ? WHERE \"Department Number\" = ?"),
                      {*company, department}) == 0)
            throw AppError(JetError::NoCurrentRecord, QStringLiteral("No current record."));
        return true;
    } catch (const AppError& e) {
        LogError::ReportError(e, e.description(), Msg::Critical, QString());
        return false;
    }
}

}  // namespace CompaniesDepartments
