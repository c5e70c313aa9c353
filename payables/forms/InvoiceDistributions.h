#pragma once
// "Invoice Distributions": splits one invoice over companies, departments, accounts and
// journals. Always modal, from the "Invoice" window, which stores the lines SAVE chose.
#include "payables/DistributionEntry.h"
#include <QDialog>

class QLabel;
class SpreadGrid;
class Tessary;

class InvoiceDistributions : public QDialog {
    Q_OBJECT
public:
    enum Column { CompanyCol = 1, DepartmentCol = 2, AccountCol = 3, AmountCol = 4, JournalCol = 5 };
    InvoiceDistributions(QWidget* parent, const DistributionEntry::Invoice& invoice,
                         const std::vector<DistributionEntry::Line>& lines, const QString& vendorText,
                         const QString& invoiceNumber, const QString& invoiceDate);
    ~InvoiceDistributions() override;
    // What SAVE chose (the window is then accepted).
    const std::vector<DistributionEntry::Line>& chosenLines() const { return m_chosen; }

    std::vector<DistributionEntry::Row> rows() const;
    void recomputeTotal();
    void Cmd_Click(int index);   // 0 SAVE, 1 DELETE, 2 EXIT

    Tessary* txtVendor;
    Tessary* txtInvoiceNumber;
    Tessary* txtDate;
    Tessary* txtAmount;
    SpreadGrid* grdDist;
    Tessary* txtTotal;

private:
    void companyChosen(int row);
    DistributionEntry::Invoice m_invoice;
    std::vector<DistributionEntry::Line> m_chosen;
    Currency m_remainder;
    bool m_cmpDptMatch = false;
};
