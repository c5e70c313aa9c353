#pragma once
// The check run of "Print A/P Checks": pays the invoices that payment selection marked (PayFlag
// 1 or 2, no check number yet) with one check per company, department, vendor and check group,
// numbered from CheckNumbers, and hands the checks to the check file of the blank-check program
// or prints them on continuous forms. "aplaser.log" records the run.
//
// The run is worked out whole before anything is written: every check, its number, its stub
// lines and the invoices it pays. Anything that would make a wrong check (a missing date, a
// printer that is gone, an amount that does not fit the check) is refused then, before a check
// number is consumed or an invoice stamped. A payee text longer than its field is cut to it, and
// an invoice whose vendor is not on file is left unpaid; the log names both. The checks then
// stamp their invoices with their numbers (a group's invoices all carry the number of the check
// that bears their amount, after any VOID pages of its overflowing stub), remove the groups'
// memos and raise CheckNumbers, all in one transaction committed only once the check file is
// complete or the printed document handed over whole. A run lock keeps a second run from paying
// the same invoices, and a stamp only takes an invoice that is still unpaid.
#include "checks/CheckFiles.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace db { class Database; }

namespace CheckRun {

using CheckFiles::CheckFormat;
enum class VoucherStyle { BuildingAddress = 0, FirstLineOfAllocations = 1, PayrollFormat = 2 };

inline const QString WindowTitle = QStringLiteral("Print A/P Checks");
inline const QString LogName = QStringLiteral("aplaser.log");
inline const QString CopyName = QStringLiteral("printer.txt");
inline const QString LockName = QStringLiteral("aplaser.lck");

struct Choices {
    CheckFormat format = CheckFormat::Continuous;
    VoucherStyle voucher = VoucherStyle::BuildingAddress;
    bool changeEachAccount = false;    // "Change Check # or Date for each Account"
    QDate checkDate;
    QString printer;                   // continuous checks; empty: the current printer
};

// A company and department as the number dialog and the progress window show it.
struct Account {
    qint32 company = 0;
    QString companyName;
    qint32 department = 0;
    QString departmentName;
    qint32 checkNumber = 0;            // the next number; 0 when none is stored yet
    QDate checkDate;
};

struct Hooks {
    // The starting-number dialog: may change the number and the date. Shown for every account
    // with the tick set, and for an account without a stored number (a check is never 0).
    std::function<void(Account&)> askNumber;
    // The progress window, before the first check of each account is written.
    std::function<void(const Account&)> showProgress;
};

enum class Outcome { NothingToPay, Printed, Refused, Failed };
struct Result {
    Outcome outcome = Outcome::NothingToPay;
    int checks = 0;                    // checks finished, VOID pages included
    int voidPages = 0;
    int invoicesPaid = 0;
    QString output;                    // the check file or the printer
    QStringList notices;               // also in the log: invoices left unpaid, payee texts cut
};

// The run. Reports through the message routine ("No Checks to Print.", a refusal, an error).
Result Process_Checks(db::Database& ledger, const Choices& choices, const Hooks& hooks = {});

// PRINT: the run, then the posting question when it did not fail or was not refused.
Result printChecks(const Choices& choices, const Hooks& hooks = {});

// "Post Invoices", set by the program where invoice posting is built; without it the run does
// not offer to post.
void setPostInvoices(std::function<void()> post);

// The window's choices kept in Control: CheckVoucher and CheckChange.
struct StoredChoices {
    VoucherStyle voucher = VoucherStyle::BuildingAddress;
    bool changeEachAccount = false;
};
// Reads them as the window opens, and raises Control.GLBatchNumber by one.
StoredChoices openChoices(db::Database& ledger);
void saveChoices(db::Database& ledger, const StoredChoices& choices);

}  // namespace CheckRun
