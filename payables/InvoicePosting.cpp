#include "payables/InvoicePosting.h"
#include "core/ControlTable.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/BatchedTransaction.h"
#include "platform/Connection.h"
#include "platform/Db.h"
#include "platform/Paths.h"
#include "platform/Statement.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <optional>
#include <vector>

namespace TavrelGlobal {

namespace {

const QString kTitle = QStringLiteral("Post Invoices");
constexpr int kNumberWidth = 20;
constexpr int kDescriptionWidth = 60;
// A run of many invoices keeps this much of the database in memory.
constexpr int kRunCacheKib = 32768;

// The invoice as posting reads it, inside its transaction.
struct InvoiceRow {
    qint32 vendor = 0;
    QString number;
    qint32 company = 0;
    qint32 department = 0;
    Currency amount, discount, paid;
    // Compared with the payment's check number under the lock, to notice an invoice that changed
    // after it was listed.
    qint32 checkNumber = 0;
};

struct Line {
    qint64 seq = 0;
    qint32 company = 0, department = 0, account = 0;
    Currency amount;
    QString journal;
};

// An invoice without distribution lines: rolled back, status -1.
struct NoLines {};

// The check's net spread over the lines in proportion to their amounts, to the cent; the last
// line takes what rounding leaves, so the shares add up to the net exactly.
std::vector<Currency> spread(Currency net, const std::vector<Line>& lines)
{
    std::vector<Currency> shares(lines.size());
    Currency total;
    for (const Line& l : lines) total += l.amount;
    Currency given;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (total.isZero()) break;
        // Exact, then to the cent in one rounding.
        shares[i] = Currency::mulDiv(net, lines[i].amount, total, 2);
        given += shares[i];
    }
    if (!lines.empty()) shares.back() = net - given;
    return shares;
}

// The statements of one posting run, prepared once.
class InvoicePoster {
public:
    explicit InvoicePoster(db::Database& d)
        : m_db(d),
          // Held until the invoice's commit: another workstation posting it waits, then finds it
          // gone or no longer carrying the check.
          m_readInvoice(d, d.lockingRead(QStringLiteral("SELECT VendorNumber, InvoiceNumber, Company, Department, Amount, "
                                                        "DiscountAmount, AmountPaid, CheckNumber FROM Invoices WHERE InvoiceKey = ?"))),
          m_readVendor(d, QStringLiteral("SELECT VendorName FROM Vendors WHERE VendorNumber = ?")),
          m_addPurchases(d, QStringLiteral("UPDATE Vendors SET CurrentPurchases = COALESCE(CurrentPurchases, 0) + ? "
                                           "WHERE VendorNumber = ?")),
          m_readLines(d, QStringLiteral("SELECT Seq, Company, Department, Account, Amount, Journal "
                                        "FROM InvoiceDistributions WHERE InvoiceKey = ? ORDER BY Seq")),
          m_addCheckRow(d, QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, \"Date\", "
                                          "Amount, \"Vendor/Account\", DistCompany, DistDepartment) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_readHeader(d, QStringLiteral("SELECT \"Vendor/Account\" FROM ApChecks WHERE Company = ? AND "
                                         "Department = ? AND CheckNumber = ? AND Sequence = 0")),
          m_mergeHeader(d, QStringLiteral("UPDATE ApChecks SET Amount = COALESCE(Amount, 0) + ?, \"Date\" = ? WHERE Company = ? AND "
                                          "Department = ? AND CheckNumber = ? AND Sequence = 0")),
          // The first sequence at or after ? that the check has free: what raising the
          // sequence by one until the insert succeeds arrives at, in one read.
          m_freeSequence(d, QStringLiteral(
              "SELECT MIN(a.Sequence + 1) FROM ApChecks a WHERE a.Company = ? AND a.Department = ? AND "
              "a.CheckNumber = ? AND a.Sequence >= ? AND NOT EXISTS (SELECT 1 FROM ApChecks b WHERE "
              "b.Company = a.Company AND b.Department = a.Department AND b.CheckNumber = a.CheckNumber AND "
              "b.Sequence = a.Sequence + 1)")),
          m_addLine(d, QStringLiteral("INSERT INTO ApTrans (BatchNumber, Company, Department, Account, \"Date\", Amount, "
                                      "Description, Journal, CheckNumber) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_deleteLine(d, QStringLiteral("DELETE FROM InvoiceDistributions WHERE Seq = ?")),
          m_updateInvoice(d, QStringLiteral("UPDATE Invoices SET AmountPaid = ?, AmountToPay = ?, Batch = ?, "
                                            "CheckNumber = ?, CheckDate = ?, PayFlag = ?, DateLastPaid = ? "
                                            "WHERE InvoiceKey = ?")),
          // The two tables have the same fields in the same order: the copy goes by position.
          m_copyToHistory(d, QStringLiteral("INSERT INTO InvoiceHistory SELECT * FROM Invoices WHERE InvoiceKey = ?")),
          m_deleteInvoice(d, QStringLiteral("DELETE FROM Invoices WHERE InvoiceKey = ?"))
    {
    }

    // Status 0 covers both a posted and a skipped invoice; the flag tells them apart, which the
    // run's counts need.
    struct Outcome {
        qint16 status = PostedOrSkipped;
        bool posted = false;
    };

    // Posts one invoice or leaves the tables as they were. The default outcome means skipped:
    // status 0, nothing posted and no log line. AppError and NoLines raised while posting end here
    // as a status, so a caller can go on with the next invoice.
    Outcome post(qint32 key, qint32 batch, qint32 cashAccount, const PaymentRecord& payment)
    {
        if (payment.PayFlag != 4 || payment.CheckNumber < 1) return {};
        // The log is opened by the first invoice that gets this far and then stays open. This
        // comes before any table is touched, so an invoice is not posted when its log cannot be
        // opened.
        if (!m_log.isOpen() && !m_log.open(postingLogPath(), TextFileWriter::Mode::Append)) {
            LogError::clearPendingError();
            LogError::WriteErrorLog(errorText(payment, QStringLiteral(" NOT POSTED (the posting log \"%1\" cannot be written)")
                                                           .arg(postingLogPath())),
                                    -1, PostInvoiceProc);
            return {PostingFailed, false};
        }
        try {
            db::Transaction txn(m_db);
            // Read again under the write lock: an invoice another workstation has posted meanwhile
            // is gone, or back among the unpaid ones without this check.
            const std::optional<InvoiceRow> invoice = readInvoice(key);
            // Returns without a commit, and nothing has been written yet; the invoice counts as
            // skipped, not as failed.
            if (!invoice || invoice->checkNumber != payment.CheckNumber) return {};
            write(key, *invoice, batch, cashAccount, payment);
            txn.commit();
        } catch (const NoLines&) {
            // The transaction object has already gone out of scope when a handler runs, so the
            // rollback comes before the line that reports it.
            log(false, payment);
            LogError::clearPendingError();
            LogError::WriteErrorLog(errorText(payment, QStringLiteral(" NOT POSTED (no distribution records)")), -1,
                                    PostInvoiceProc);
            return {NoDistributionLines, false};
        } catch (const AppError& e) {
            log(false, payment);
            // Here a real error exists and is kept as the pending one; the handler above clears it
            // instead, because missing lines are a finding of this code and carry no AppError.
            LogError::setPendingError(e);
            LogError::WriteErrorLog(errorText(payment, QStringLiteral(" NOT POSTED (%1)").arg(e.description())), -1,
                                    PostInvoiceProc);
            return {PostingFailed, false};
        }
        log(true, payment);
        return {PostedOrSkipped, true};
    }

    static QString errorText(const PaymentRecord& p, const QString& ending)
    {
        return QStringLiteral("Invoice# ") + p.InvoiceNumber + QStringLiteral(", Vendor# ") + QString::number(p.VendorNumber) +
               QStringLiteral(" Check# ") + QString::number(p.CheckNumber) + ending;
    }

    // A run that commits several invoices at once keeps their lines until the commit, so the
    // log never names an invoice as committed that a crash took back.
    void deferLog(bool on) { m_defer = on; }
    // Writes the waiting lines in the order they were logged. The list is emptied even when a
    // write fails, so the remaining lines are given up rather than repeated with the next commit.
    void writeLog()
    {
        try {
            for (const QString& line : std::as_const(m_pending)) m_log.writeLine(line);
        } catch (const AppError&) {
            // The posting itself stands; the error log has every failure.
        }
        m_pending.clear();
    }
    // For a commit that failed: its invoices went back with it, so "Commit=" lines for them would
    // be untrue.
    void dropLog() { m_pending.clear(); }

private:
    // Builds the line at once but writes it now only when not deferred; otherwise it waits for
    // writeLog or dropLog.
    void log(bool committed, const PaymentRecord& payment)
    {
        m_pending << postingLogLine(committed, payment);
        if (!m_defer) writeLog();
    }

    // Empty when the key is no longer in Invoices. The values are copied out and the statement
    // reset before returning, so it is free for the next invoice.
    std::optional<InvoiceRow> readInvoice(qint32 key)
    {
        m_readInvoice.bind(1, qint64(key));
        std::optional<InvoiceRow> row;
        if (m_readInvoice.step()) {
            row.emplace();
            row->vendor = qint32(m_readInvoice.integer(0));
            row->number = m_readInvoice.text(1);
            row->company = qint32(m_readInvoice.integer(2));
            row->department = qint32(m_readInvoice.integer(3));
            row->amount = m_readInvoice.currency(4);
            row->discount = m_readInvoice.currency(5);
            row->paid = m_readInvoice.currency(6);
            row->checkNumber = qint32(m_readInvoice.integer(7));
        }
        m_readInvoice.reset();
        return row;
    }

    std::vector<Line> readLines(qint32 key)
    {
        std::vector<Line> lines;
        m_readLines.bind(1, qint64(key));
        while (m_readLines.step()) {
            Line l;
            l.seq = m_readLines.integer(0);
            l.company = qint32(m_readLines.integer(1));
            l.department = qint32(m_readLines.integer(2));
            l.account = qint32(m_readLines.integer(3));
            l.amount = m_readLines.currency(4);
            l.journal = m_readLines.text(5);
            lines.push_back(l);
        }
        m_readLines.reset();
        return lines;
    }

    // Does more than look up a name: when the vendor exists, the payment is also added to its
    // CurrentPurchases. A deleted vendor gives a text such as "Vendor# 12" and no purchases are
    // counted. Call it once per payment, inside the transaction.
    QString vendorName(const InvoiceRow& invoice, Currency paid)
    {
        m_readVendor.bind(1, qint64(invoice.vendor));
        std::optional<QString> name;
        if (m_readVendor.step()) name = Vb::Trim(m_readVendor.text(0));
        m_readVendor.reset();
        if (!name) return QStringLiteral("Vendor# ") + QString::number(invoice.vendor);
        m_addPurchases.bind(1, paid).bind(2, qint64(invoice.vendor)).run();
        return *name;
    }

    // Adds the check's header, or adds this payment to the header another invoice of the same
    // vendor wrote; a header of another vendor under the same number is a clash.
    void addHeader(const InvoiceRow& invoice, const PaymentRecord& payment)
    {
        try {
            m_addCheckRow.bind(1, qint64(invoice.company)).bind(2, qint64(invoice.department))
                .bind(3, qint64(payment.CheckNumber)).bind(4, qint64(0)).bind(5, payment.CheckDate)
                .bind(6, payment.AmountPaid).bind(7, qint64(invoice.vendor)).bindNull(8).bindNull(9).run();
            return;
        } catch (const AppError& e) {
            if (e.number() != JetError::DuplicateKey) throw;
        }
        m_readHeader.bind(1, qint64(invoice.company)).bind(2, qint64(invoice.department)).bind(3, qint64(payment.CheckNumber));
        std::optional<qint64> vendor;
        if (m_readHeader.step()) vendor = m_readHeader.integer(0);
        m_readHeader.reset();
        if (!vendor) return;
        if (*vendor != invoice.vendor)
            throw AppError(JetError::DuplicateKey,
                           QStringLiteral("Check# %1 of company %2, department %3 was written to Vendor# %4")
                               .arg(payment.CheckNumber).arg(invoice.company).arg(invoice.department).arg(*vendor));
        m_mergeHeader.bind(1, payment.AmountPaid).bind(2, payment.CheckDate).bind(3, qint64(invoice.company))
            .bind(4, qint64(invoice.department)).bind(5, qint64(payment.CheckNumber)).run();
    }

    // Inserts at the wanted sequence and moves on only when that number is taken, so the usual
    // case costs no extra read. If an earlier invoice of the same check used 1 and 2, the insert
    // at 1 fails, the query gives 3 and the second try succeeds.
    void addDetail(const InvoiceRow& invoice, const Line& line, qint64 sequence, Currency amount, const PaymentRecord& payment)
    {
        for (;;) {
            try {
                m_addCheckRow.bind(1, qint64(invoice.company)).bind(2, qint64(invoice.department))
                    .bind(3, qint64(payment.CheckNumber)).bind(4, sequence).bind(5, payment.PostingDate).bind(6, amount)
                    .bind(7, qint64(line.account)).bind(8, qint64(line.company)).bind(9, qint64(line.department)).run();
                return;
            } catch (const AppError& e) {
                if (e.number() != JetError::DuplicateKey) throw;
            }
            m_freeSequence.bind(1, qint64(invoice.company)).bind(2, qint64(invoice.department))
                .bind(3, qint64(payment.CheckNumber)).bind(4, sequence);
            const qint64 free = m_freeSequence.step() ? m_freeSequence.integer(0) : sequence + 1;
            m_freeSequence.reset();
            // Makes the number rise on each round whatever the query gave, so the loop cannot
            // retry the same sequence.
            sequence = std::max(free, sequence + 1);
        }
    }

    // The amount is signed: distribution lines go in with their own sign and the cash line with
    // the opposite one.
    void addLine(qint32 batch, qint32 company, qint32 department, qint32 account, Currency amount,
                 const QString& description, const QString& journal, const PaymentRecord& payment)
    {
        m_addLine.bind(1, qint64(batch)).bind(2, qint64(company)).bind(3, qint64(department)).bind(4, qint64(account))
            .bind(5, payment.PostingDate).bind(6, amount).bind(7, description).bind(8, journal)
            .bind(9, qint64(payment.CheckNumber)).run();
    }

    void write(qint32 key, const InvoiceRow& invoice, qint32 batch, qint32 cashAccount, const PaymentRecord& payment)
    {
        const QString description =
            Vb::Left(vendorName(invoice, payment.AmountPaid) + QStringLiteral(", Invoice# ") + invoice.number, kDescriptionWidth);
        const std::vector<Line> lines = readLines(key);
        if (lines.empty()) throw NoLines{};
        addHeader(invoice, payment);

        const Currency paid = invoice.paid + payment.AmountPaid;
        // A credit (a negative amount) is used up when what was taken reaches it from below.
        const bool fullyPaid = invoice.amount < Currency() ? paid + invoice.discount <= invoice.amount
                                                           : paid + invoice.discount >= invoice.amount;
        // The one payment of the whole invoice posts its lines, the discount off the first;
        // any other payment posts its share of each line, so the lines add up to the check.
        std::vector<Currency> amounts;
        if (invoice.paid.isZero() && fullyPaid) {
            Currency d = invoice.discount;
            for (const Line& l : lines) {
                amounts.push_back(l.amount - d);
                d = Currency();
            }
        } else {
            amounts = spread(payment.AmountPaid, lines);
        }

        qint64 sequence = 1;
        Currency net;
        QString journal;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            journal = payablesJournal(l.journal);
            addLine(batch, l.company, l.department, l.account, amounts[i], description, journal, payment);
            addDetail(invoice, l, sequence, amounts[i], payment);
            ++sequence;
            net += amounts[i];
            if (fullyPaid) m_deleteLine.bind(1, l.seq).run();
        }
        addLine(batch, invoice.company, invoice.department, cashAccount, -net, description, journal, payment);

        // Not yet fully paid: back among the unpaid invoices, to be selected for the rest.
        m_updateInvoice.bind(1, paid).bind(2, payment.AmountToPay).bind(3, qint64(batch))
            .bind(4, qint64(fullyPaid ? payment.CheckNumber : 0)).bind(5, fullyPaid ? payment.CheckDate : QDate())
            .bind(6, qint64(payment.PayFlag)).bind(7, payment.PostingDate).bind(8, qint64(key)).run();
        if (fullyPaid) {
            if (m_copyToHistory.bind(1, qint64(key)).run() != 1)
                throw AppError::noCurrentRecord();
            m_deleteInvoice.bind(1, qint64(key)).run();
        }
    }

    db::Database& m_db;
    db::Statement m_readInvoice, m_readVendor, m_addPurchases, m_readLines, m_addCheckRow, m_readHeader, m_mergeHeader,
        m_freeSequence, m_addLine, m_deleteLine, m_updateInvoice, m_copyToHistory, m_deleteInvoice;
    TextFileWriter m_log;
    QStringList m_pending;
    bool m_defer = false;
};

}  // namespace

QString postingLogPath()
{
    // The database folder may be written the Windows way ("\hestrasys\").
    return Paths::toLocal(gDataFolder + PostingLogName);
}

// Both openings are 14 characters long, so the columns line up: with the number fields at 4, 5,
// 20, 6 and 15 and the labels between them, the line comes to 80.
QString postingLogLine(bool committed, const PaymentRecord& p)
{
    using DorvGlobal::lpad;
    return (committed ? QStringLiteral("Commit=   cmp:") : QStringLiteral("Rollback= cmp:")) +
           lpad(Vb::Format(qint64(p.Company), QStringLiteral("###0")), 4) + QStringLiteral(" vnd:") +
           lpad(Vb::Format(qint64(p.VendorNumber), QStringLiteral("####0")), 5) + QStringLiteral(" inv: ") +
           Vb::Left(p.InvoiceNumber + Vb::Space(kNumberWidth), kNumberWidth) + QStringLiteral(" chk:") +
           lpad(Vb::Format(qint64(p.CheckNumber), QStringLiteral("######")), 6) +
           lpad(Vb::Format(p.AmountPaid, QStringLiteral(" ###,###,##0.00")), 15);
}

QString payablesJournal(const QString& journal)
{
    if (Vb::Trim(journal).isEmpty()) return QStringLiteral("*");
    return journal.leftJustified(TavrelGlobal::JournalWidth);
}

// Prepares a poster for this one call, with logging not deferred, so the log line is written
// before it returns. Status 0 does not tell a posted invoice from a skipped one.
qint16 Post_Invoice(qint32 invoiceKey, qint32 batch, qint32 cashAccount, const PaymentRecord& payment)
{
    const Proc proc(PostInvoiceProc);
    InvoicePoster poster(ledgerDb());
    return poster.post(invoiceKey, batch, cashAccount, payment).status;
}

InvoicePostingRun postInvoices(db::Database& d)
{
    const Proc proc("TavrelGlobal_Post_Invoices");
    InvoicePostingRun run;
    // The batch number is used up at once, outside any transaction, whatever is posted.
    run.batch = qint32(ControlTable::takeNext(d, ControlTable::Counter::GLBatchNumber).value_or(1));
    gGLCashAccount = qint32(d.scalar(QStringLiteral("SELECT GLCashAccount FROM Control")).toLongLong());

    struct Paid { qint32 key; PaymentRecord payment; };
    std::vector<Paid> paid;
    {
        db::Query q(d, QStringLiteral("SELECT * FROM Invoices WHERE AllocationFlag <> 0 AND CheckDate IS NOT NULL "
                                      "AND CheckNumber > 0 ORDER BY InvoiceKey"));
        while (q.next()) {
            PaymentRecord p;
            p.InvoiceNumber = Vb::Left(q.text(QStringLiteral("InvoiceNumber")) + Vb::Space(kNumberWidth), kNumberWidth);
            p.Company = qint32(q.integer(QStringLiteral("Company")));
            p.VendorNumber = qint32(q.integer(QStringLiteral("VendorNumber")));
            p.AmountPaid = invoicePayment(q).net;
            p.Batch = run.batch;
            p.CheckNumber = qint32(q.integer(QStringLiteral("CheckNumber")));
            p.PostingDate = p.CheckDate = q.date(QStringLiteral("CheckDate"));
            p.PayFlag = 4;
            paid.push_back({qint32(q.integer(QStringLiteral("InvoiceKey"))), p});
        }
    }
    {
        // Each invoice is whole or not at all (its own savepoint); several share a commit, and
        // a commit comes before the write lock has been held long enough to keep another
        // workstation waiting. The log names an invoice once its commit is done.
        const db::LongWriteRun longRun(d, kRunCacheKib);
        InvoicePoster poster(d);
        poster.deferLog(true);
        InvoicePostingRun inBatch;
        db::BatchedTransaction batch(d, db::budgets::kInvoicePosting);
        batch.afterCommit([&] {
            poster.writeLog();
            run.handed += inBatch.handed;
            run.posted += inBatch.posted;
            run.notPosted += inBatch.notPosted;
            inBatch = {};
        });
        batch.afterRollback([&] {
            poster.dropLog();
            inBatch = {};
        });
        for (const Paid& p : paid) {
            batch.run([&] {
                const auto outcome = poster.post(p.key, run.batch, gGLCashAccount, p.payment);
                ++inBatch.handed;
                if (outcome.posted) ++inBatch.posted;
                else if (outcome.status != PostedOrSkipped) ++inBatch.notPosted;
            });
        }
        batch.commit();
    }
    // Deleting an invoice leaves its lines; they go here.
    d.execute(QStringLiteral("DELETE FROM InvoiceDistributions WHERE NOT EXISTS "
                             "(SELECT 1 FROM Invoices i WHERE i.InvoiceKey = InvoiceDistributions.InvoiceKey)"));
    return run;
}

// The run itself shows no box; its result is put into words here. An error that ends the run
// passes through, and then no summary appears.
void Post_Invoices()
{
    const Proc proc("TavrelGlobal_Post_Invoices");
    const InvoicePostingRun run = postInvoices(ledgerDb());
    QString text = QString::number(run.posted) + QStringLiteral(" Invoices posted.");
    if (run.notPosted > 0)
        text += QStringLiteral("  %1 Invoices were not posted: the error log and \"%2\" show which and why.")
                    .arg(run.notPosted)
                    .arg(PostingLogName);
    LogError::ErrMsgBox(text, Msg::OKOnly, kTitle);
}

}  // namespace TavrelGlobal
