#pragma once
// The company list: every company that has departments, one block per company with its
// address, telephone, fax, e-mail, tax ids and, from column 97, its departments. No options:
// creating the list runs it at once into a new preview.
#include "core/ReportObject.h"
#include <memory>

class clsReport;

class clsCompany : public ReportObject {
public:
    // Makes the list and runs it once into a new preview, which keeps it alive.
    static std::shared_ptr<clsCompany> create();

    void print_report(clsReport& report) override;
};
