#pragma once
// "Invoices": the unpaid invoices (in batch mode the templates of one batch), sorted by any
// heading, and the way into the "Invoice" window for new and existing ones.
#include "payables/InvoiceBook.h"
#include <QWidget>

class QCheckBox;
class QTableWidget;

class Invoices : public QWidget {
    Q_OBJECT
public:
    // The list shows, edits and deletes in the book it was opened on, and only there.
    explicit Invoices(const TavrelGlobal::InvoiceBook& book, QWidget* parent = nullptr);
    const TavrelGlobal::InvoiceBook& book() const { return m_book; }

    Q_INVOKABLE void GetInvoices();
    void headingClicked(int column);
    void Cmd_Click(int index);     // 0 EDIT, 1 NEW, 2 DELETE, 3 EXIT
    int sortColumn() const { return m_sortColumn; }

    QTableWidget* ListGrid;
    QCheckBox* chkGridLines;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TavrelGlobal::InvoiceBook m_book;
    bool fillList();
    bool m_opened = false;
    bool m_failed = false;         // opening failed: the window closes once shown
    int m_sortColumn = 1;
    bool m_sorting = false;
};
