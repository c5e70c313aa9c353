#pragma once
// The invoice payment selection list (the invoices marked for payment, with the discount and
// the net each check pays) and, in mode "A", the invoice distribution list (every invoice
// without a check): grouped by company, department, vendor and check group, each invoice with
// its memo and distribution lines, totals at every level. In the preview each invoice line
// ends with its key, "  (*000123*)", and carries it for the double-click that opens it.
#include "core/ReportObject.h"
#include "platform/Currency.h"
#include <QString>
#include <memory>

class clsReport;
namespace db { class RowValues; }

class clsInvoiceSelection : public ReportObject {
public:
    static inline const QString ReportName = QStringLiteral("InvoiceSelectionList");

    QString Mode() const { return m_mode; }
    void setMode(const QString& mode) { m_mode = mode; }

    // Runs the list into a new preview (the preview keeps the object).
    void InvoiceSelection();
    void print_report(clsReport& report) override;

private:
    struct Totals {
        Currency gross, allowance, discount, net;
        void add(const Totals& o)
        {
            gross += o.gross;
            allowance += o.allowance;
            discount += o.discount;
            net += o.net;
        }
    };
    enum Level { Group, Vendor, Department, Company, Report, Levels };

    bool distributionList() const { return m_mode == QLatin1String("A"); }
    QString listQuery(const QString& columns) const;
    void pageCheck(clsReport& r, int margin);
    void report_header(clsReport& r);
    void company_header(clsReport& r);
    void department_header(clsReport& r);
    void vendor_header(clsReport& r);
    void group_header(clsReport& r);
    void get_allocations(clsReport& r, qint64 invoiceKey, Currency discount);
    void totalsRow(clsReport& r, const QString& label, Level level);
    void group_totals(clsReport& r);
    void vendor_totals(clsReport& r);
    void department_totals(clsReport& r);
    void company_totals(clsReport& r);
    void report_totals(clsReport& r);

    QString m_mode;
    qint16 m_page = 0;
    qint16 m_lines = 0;
    qint32 m_company = 0, m_department = 0, m_vendor = 0;
    qint16 m_group = -1;
    Totals m_totals[Levels];
};
