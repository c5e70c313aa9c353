#pragma once
// The vendor list: every vendor with its names, address, telephone, fax, e-mail, tax ids and
// type ("P" payroll, "C" corporation), by name. A report without options: creating it shows it.
#include "core/ReportObject.h"
#include <memory>

class clsReport;

class clsVendorList : public ReportObject {
public:
    static inline const QString ReportName = QStringLiteral("VendorList");

    // Makes the list and runs it once into a new preview; the preview keeps it.
    static std::shared_ptr<clsVendorList> create();

    void print_report(clsReport& report) override;

private:
    void heading(clsReport& report);
    qint16 m_page = 1;
    qint16 m_lines = 0;
};
