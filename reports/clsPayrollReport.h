#pragma once
// The payroll report: the checks paid to payroll payees over a date range, one line per check
// with its distribution amounts spread over nine payroll columns by the accounts chosen for
// them (the one-row table PRaccounts), an "Other" column and the net, with totals per payee and
// optionally year-to-date totals.
#include "core/ReportObject.h"
#include <QDate>
#include <array>
#include <functional>

class clsReport;

namespace PRaccounts {
constexpr int SlotCount = 18;             // two keys per payroll column
constexpr int ColumnCount = 10;           // nine payroll columns and "Other"
using Slots = std::array<qint64, SlotCount>;

QString fieldName(int slot);              // "Account00" .. "Account17"
// Creates the table with its one row, every slot -1, when it is missing.
void ensureTable();
// The row's keys; every slot -1 when there is no table or no row.
Slots read();
// Writes the row, adding it when the table holds none.
void write(const Slots& keys);
// The column an account is reported in: that of the first slot holding it, else 9 ("Other").
int columnOf(const Slots& keys, qint64 account);
}  // namespace PRaccounts

class clsPayrollReport : public ReportObject {
public:
    QDate StartDate, EndDate;
    bool YTD = false;

    // The option dialog, then the preview. It shows the dialog without testing gReportStop.
    void PayrollReport();
    void print_report(clsReport& report) override;

    using Dialog = std::function<void(clsPayrollReport& clas)>;
    static void setDialog(Dialog dialog);

protected:
    void onRelease() override;
};
