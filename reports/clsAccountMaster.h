#pragma once
// The account master list: the chart of accounts as an indented tree, every top-level category
// with its accounts and, recursively, its sub-categories with theirs. No options: creating the
// list runs it at once into a new preview; the preview's print button re-runs it on paper,
// where it has headings, page breaks and deeper indentation.
#include "core/ReportObject.h"
#include <memory>

class clsReport;

class clsAccountMaster : public ReportObject {
public:
    // Makes the list and runs it once into a new preview, which keeps it alive.
    static std::shared_ptr<clsAccountMaster> create();

    void print_report(clsReport& report) override;

private:
    friend struct AccountMasterRun;
};
