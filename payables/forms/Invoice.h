#pragma once
// "Invoice": one invoice (or, in batch mode, one recurring template) typed in or changed. The
// opener runs the entry loop: after SAVE or NEW the next blank invoice starts with the same
// vendor, company, department and dates.
#include "payables/InvoiceEntry.h"
#include <QDialog>
#include <array>
#include <optional>

class MultiColumnCombo;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Tessary;

class Invoice : public QDialog {
    Q_OBJECT
public:
    // The window works on the book it is opened on, whatever the shared mode becomes meanwhile.
    explicit Invoice(const TavrelGlobal::InvoiceBook& book, QWidget* parent = nullptr);
    ~Invoice() override;

    // The entry loop of an opener: shows the window modally until it ends with no company
    // remembered. Tag "Report" (the preview): closing does not refresh the invoice list.
    static void runEntryLoop(QWidget* parent, const TavrelGlobal::InvoiceBook& book, const QString& tag = QString());
    // Opens the invoice with the key for editing (the preview's double-click); false when it is gone.
    static bool editInvoice(QWidget* parent, const TavrelGlobal::InvoiceBook& book, qint64 key, const QString& tag);
    const TavrelGlobal::InvoiceBook& book() const { return m_book; }

    InvoiceEntry::Form form() const;
    void Cmd_Click(int index);     // 0 NEW, 1 SAVE, 2 EXIT
    void showSplits();
    void vendorChosen();
    void numberChosen();
    void companyChosen();
    void reloadMemo();
    void unpack();                 // gInvoiceRs into the window
    void clearWindow(bool withNumber);
    bool loaded() const { return m_loadedKey.has_value(); }

    MultiColumnCombo* lstVendors;
    QComboBox* lstInvoices;
    std::array<Tessary*, 3> dtVendors{};      // invoice date, due date, check date
    std::array<Tessary*, 6> txtInvoice{};     // amount, allowance, discount, check number, to pay, paid
    MultiColumnCombo* lstCompanies;
    MultiColumnCombo* lstDepartments;
    QComboBox* lstChkGrp;
    QLineEdit* txtMemo;
    MultiColumnCombo* lstAccounts;
    MultiColumnCombo* lstJournals;
    QCheckBox* chkSplit;
    QPushButton* cmdDist;
    std::array<QRadioButton*, 3> Option1{};
    QComboBox* lstPayFlag;
    QComboBox* lstFrequency;
    QLabel* lblComment;
    QLabel* lblLastPaid = nullptr;           // batch mode: beside the invoice-date picker
    std::array<QPushButton*, 3> Cmd{};

signals:
    void invoiceSaved();

private:
    // How this window saves: its mode, the invoice shown and the distribution window to open.
    InvoiceEntry::Context context(const InvoiceEntry::Form& f);
    void fillAccounts(int order);
    void showComment();
    void readLines();
    void remember();
    void showLastPaid(bool shown);
    bool fillNumbers(qint32 vendor);
    void numberSaved(const QString& number);
    qint32 loadedBatch() const;
    TavrelGlobal::InvoiceBook m_book;
    std::optional<qint64> m_loadedKey;
    std::optional<qint32> m_loadedVendor;   // the vendor of the invoice opened, also when it is no longer on file
    bool m_splitsOpen = false;
    bool m_filling = false;
    QMetaObject::Connection m_focusWatch;
};
