#pragma once
// "Bank Reconciliation": the open items of a company's and department's cash account ticked
// against a bank statement, adjustments added, both sides compared; ACCEPT offers the report
// and the posting. Work in progress is saved to and reloaded from the data folder.
#include "checks/BankRec.h"
#include "checks/BankRecFile.h"
#include <QWidget>
#include <functional>

class DatePicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpreadGrid;
class Tessary;

class CheckRecon : public QWidget {
    Q_OBJECT
public:
    explicit CheckRecon(QWidget* parent = nullptr);
    ~CheckRecon() override;

    void get_CheckData();
    void get_BookBalance();
    void Reload(const QString& path);
    void Post_Recon();
    void recompute();

    // ACCEPT, SAVE, RELOAD, EXPORT, REPORT, EXIT.
    void accept();
    void save();
    void reload();
    void exportGrid();
    void report();
    void exit();
    void addAdjustment(BankRec::AdjustmentKind kind);
    void clearAll();

    // Opens check entry on a check key; the check entry window registers itself here.
    static inline std::function<void(QWidget* owner, const QString& checkKey)> openCheckEntry;

    const BankRec::Rows& rows() const { return m_rows; }
    qint32 company() const { return m_company; }
    qint32 department() const { return m_department; }

    bool success = false;
    BankRec::JournalState journal;      // JournalSet, chkJournal

    QComboBox* lstCompanies;
    QComboBox* lstDepartments;
    QPushButton* cmdChecks;
    Tessary* txtBook[3];
    Tessary* txtStatement;
    DatePicker* dtStatement;
    SpreadGrid* grdChecks;
    QLineEdit* txtTotal[7];
    QPushButton* cmdAdj[4];
    QComboBox* lstAccounts;
    QLabel* lblHint;
    QPushButton* cmdClear;
    DatePicker* dtClear;
    QPushButton* cmdFinish[6];

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void companyChosen();
    void cellChanged(int row, int col);
    void rowEntered(int row);
    void accountChosen(int index);
    void rowButton(int row, int col);
    void setRows(BankRec::Rows rows);
    void refreshFromGrid();
    bool abandonOk();
    void emptyAfterPosting();
    void selectCompany(qint32 company, qint32 department);

    BankRec::Rows m_rows;
    qint32 m_company = 0;
    qint32 m_department = 0;
    Currency m_book, m_statement;
    bool m_loading = false;
    bool m_activated = false;
    int m_accountRow = 0;               // the row the account list serves
    // The reconciliation's identity, new with every reconciliation started on an empty grid and
    // kept in every file it is saved to (empty for one reloaded from an older file), and the
    // name of the file it was last saved to or reloaded from.
    QString m_reconId;
    QString m_fileName;
};
