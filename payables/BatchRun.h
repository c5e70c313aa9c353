#pragma once
// Processing one recurring batch into invoices: every template of the batch becomes an invoice
// with its lines and memo, numbered by the batch's numbering option, with the check number of a
// pre-paid template and the automatic check number of an automatic-check template. Where the
// option or a pre-paid template needs input the numbering prompt asks, one invoice at a time.
//
// Each template is one transaction: the invoice, its lines, its memo and the counters it took
// are stored together or not at all. The prompt is asked before that transaction opens, and the
// transaction checks again what another workstation may have changed meanwhile (the number
// taken, the template removed).
#include "platform/Db.h"
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace BatchRun {

// How many numbers with a suffix are tried before a template is given up.
constexpr int MaxNumberTries = 99;

// The run state the batch window keeps while it is open (between templates and runs).
struct State {
    QDate runDate;
    QString manualText;
    qint32 checkNumber = 0;       // the running check number of pre-paid invoices
    QDate checkDate;
    bool invDateFlag = false;     // "Use DATE for all Invoices" was ticked
    bool invCheckFlag = false;    // "Keep DATE && Increment Check Number" was ticked
    bool invDistFlag = false;     // "Edit Invoice" was pressed
};

// What the numbering prompt shows.
struct PromptRequest {
    int entryType = 0;            // the numbering option
    bool prePaid = false;         // the check row is shown
    QString checkText;            // the running check number
    QDate checkDate;
    QString invoiceLabel;         // lblInvoice; empty for an option outside 0 to 9
    QString departmentLabel;      // lblDepartment
    QString label1, label2;
    QDate invoiceDate;            // dtInvoice
};
// What the user answered. Skip always skips; Edit makes the invoice and opens it afterwards.
struct PromptReply {
    enum Answer { Accept, Skip, Edit } answer = Skip;
    QString manual;               // txtManual
    QDate invoiceDate;            // dtInvoice
    QString checkText;            // txtCheck
    QDate checkDate;              // dtCheck
    bool useDateForAll = false;   // chkDate
    bool keepCheck = false;       // chkCheck
};
using Prompt = std::function<PromptReply(const PromptRequest&)>;
// Opens the new invoice in the invoice window (after its transaction is committed).
using EditInvoice = std::function<void(qint64 invoiceKey)>;

// Whether the option asks: P = pre-paid and the check number is not counted on; first = the
// first number tried for the template.
bool promptWanted(int option, bool prePaid, bool first, bool invDateFlag);
// Why the reply cannot be taken as it stands (a manual entry left empty), nullopt when it can.
std::optional<QString> replyProblem(int option, const PromptReply& reply);
// The new invoice number. n is the attempt (1 first); from 2 on the number ends in "-n", and
// the options that are cut to width cut their base so that the suffix stays.
QString invoiceNumber(int option, const QString& description, const QString& manual, qint32 department,
                      const QDate& runDate, int n, int width);

// Copies the template memo of a template (vendor negated, the batch's key) to the live vendor;
// a memo already there takes the template's text.
void MemoLine(db::Database& d, const db::RowValues& tmpl, qint32 batchKey);
// The next automatic batch check number of the company and department (see RecurringBatches).
qint32 GetCheckNumber(db::Database& d, qint32 company, qint32 department);

struct Batch {
    qint32 key = 0;
    QString name;
    QVariant option;              // the batch's InvoiceOption
};
struct Options {
    std::optional<QDate> invoiceDate;   // "Assign Invoice Date" ticked
    std::optional<QDate> dueDate;       // "Assign Payment Due Date" ticked
};
struct Outcome {
    enum Status { Processed, NoTemplates, Failed } status = Failed;
    int count = 0;
};
// ProcessInvoices for one batch. Messages go through the message routine: "No invoices found
// in batch: ", a skipped template, the closing count, or the error that ended the run.
Outcome ProcessInvoices(db::Database& d, const Batch& batch, const Options& options, State& state,
                        const Prompt& prompt, const EditInvoice& edit = {});

}  // namespace BatchRun
