#pragma once
// "Vendor Categories": a vendor's default distribution lines in a grid of company, department,
// account, amount and journal.
#include <QList>
#include <QVariant>
#include <QWidget>

class SpreadGrid;
class QLineEdit;

class VendorCategories : public QWidget {
    Q_OBJECT
public:
    enum Column { CompanyCol = 1, DepartmentCol = 2, AccountCol = 3, AmountCol = 4, JournalCol = 5 };
    VendorCategories(QWidget* owner, qint32 vendor);
    void open(const QPoint& topLeft);
    void companyChosen(int row);
    void save();

    SpreadGrid* grdCategories;
    QLineEdit* txtVendor;

private:
    qint32 m_vendor;
};
