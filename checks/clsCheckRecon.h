#pragma once
// The reconciliation report: bank errors, outstanding items, statement balance reconciled to
// book balance, then the cleared items on pages of their own. It prints what the open
// reconciliation window holds, handed over as a snapshot each time the report runs.
#include "checks/BankRec.h"
#include "core/ReportObject.h"
#include <QDate>
#include <functional>
#include <memory>
#include <optional>

class clsReport;

class clsCheckRecon : public ReportObject {
public:
    static inline const QString ReportName = QStringLiteral("CheckRecon");

    // What the report reads of the window.
    struct Window {
        BankRec::Rows rows;
        Currency statementBalance;   // txtStatement
        Currency bookBalance;        // txtBook(0)
    };
    // The open window's state; nullopt when no reconciliation window is open.
    std::function<std::optional<Window>()> window;
    // Runs once the preview has released the report, from the event loop: the window takes
    // control back (shows itself, posts a successful reconciliation). Never run from inside
    // the release itself.
    std::function<void()> whenClosed;

    qint32 Company = 0;
    qint32 Department = 0;
    QString CompanyName;
    QString DepartmentName;
    QDate StatementDate;

    // Entry method: prints nothing when no window is open or its grid is empty; otherwise a
    // run into the preview. The batch flag is not used.
    void CheckRecon(bool batch);
    void print_report(clsReport& report) override;

protected:
    void onRelease() override;

private:
    void heading(clsReport& r);
    void newPageIfFull(clsReport& r);
    qint16 m_page = 1;
    qint16 m_lines = 0;
    bool m_clearedPages = false;
};
