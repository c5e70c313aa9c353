// Invoice posting: the rows one paid invoice becomes, invoices sharing a check, the refusals and
// failures that roll an invoice back whole, partial payments, and two workstations at once.
#include "PayablesFixture.h"
#include "payables/InvoicePosting.h"
#include "platform/TextFiles.h"
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace TavrelGlobal;

namespace {

// SetUp stores this as the cash account in Control, and tests that call Post_Invoice directly pass
// it themselves. The test lines use other accounts, so a row for 900 is the balancing cash line.
constexpr qint32 kCash = 900;

// Runs work in a child process on its own connection to the ledger at path, as another
// workstation would, while the caller goes on; wait() gives the work's exit code (1 when it threw).
class OtherWorkstation {
public:
    // After the fork both processes continue here. The parent holds the child's id, or -1 when the
    // fork failed, and returns at once; the child sees 0 and goes on to the work.
    OtherWorkstation(const QString& path, const std::function<int()>& work) : m_child(fork())
    {
        if (m_child != 0) return;
        testsupport::endChild([&] {
            // The child inherits the parent's open connections. These extra references keep them
            // from being closed in the child when the globals are replaced below.
            static std::shared_ptr<db::Database> keep = gLedgerDb;
            static std::shared_ptr<db::Database> keepHestra = gHestraDb;
            // Opened after the fork, so that the two processes do not share a connection and their
            // locks work against each other as on two machines.
            gLedgerDb = db::Database::open(path);
            gHestraDb.reset();   // its error log goes with Hestra's database: what fails shows in its code
            return work();
        });
    }
    // False when the fork failed. Check it before wait(), because waitpid with -1 would wait for
    // any child.
    bool started() const { return m_child > 0; }
    // Call it once, as the child is gone afterwards. A child that did not exit normally, for
    // instance one ended by a signal, gives -1, which no expected exit code equals.
    int wait()
    {
        int status = 0;
        waitpid(m_child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
private:
    pid_t m_child;
};

// Tests add invoices and lines, then either run postInvoices over the whole ledger or hand one
// payment to Post_Invoice. They judge the outcome by the tables, the text log and the error log
// together, since a posting has to be complete in all of them or leave the tables untouched.
class InvoicePosting : public PayablesTest {
protected:
    void SetUp() override
    {
        PayablesTest::SetUp();
        // The last used batch number is 40, so the first run takes 41; direct calls of
        // Post_Invoice pass 41 as well.
        ledger().execute(QStringLiteral("UPDATE Control SET GLCashAccount = ?, GLBatchNumber = 40"), {kCash});
    }

    // Amounts are text that cur() parses. A toPay of 0 pays whatever is still open, and another
    // value makes it a part payment. Invoices share check 1234 unless a test names another number.
    struct Inv {
        qint32 vendor;
        const char* number;
        const char* amount;
        const char* discount = "0";
        qint32 check = 1234;
        const char* toPay = "0";
    };
    // The row is ready for posting: it has a check number, a check date of 20 March 2026 and
    // PayFlag 1. Company and department can be changed because a check number is told apart within
    // them.
    qint32 addInvoice(const Inv& i, qint32 company = 1, qint32 department = 10)
    {
        ledger().execute(QStringLiteral("INSERT INTO Invoices (VendorNumber, InvoiceNumber, \"Date\", PayDueDate, Amount, Discount, "
                                        "DiscountAmount, AmountToPay, PayFlag, CheckNumber, CheckDate, AllocationFlag, Company, "
                                        "Department) VALUES (?, ?, '2026-03-01', '2026-03-31', ?, 2, ?, ?, 1, ?, '2026-03-20', -1, ?, ?)"),
                         {i.vendor, QString::fromLatin1(i.number), QVariant::fromValue(cur(i.amount)),
                          QVariant::fromValue(cur(i.discount)), QVariant::fromValue(cur(i.toPay)), i.check, company, department});
        return qint32(ledger().lastInsertId());
    }
    // The lines are not checked against the invoice amount, so a test must make them add up
    // itself, or leave them out to provoke a failure.
    void addLine(qint32 key, qint32 account, const char* amount, const QString& journal = QString(), qint32 department = 10)
    {
        ledger().execute(QStringLiteral("INSERT INTO InvoiceDistributions (InvoiceKey, Company, Department, Account, Amount, "
                                        "Journal) VALUES (?, 1, ?, ?, ?, ?)"),
                         {key, department, account, QVariant::fromValue(cur(amount)), journal});
    }
    // What the run hands Post_Invoice for an invoice row.
    PaymentRecord payment(const char* number, qint32 vendor, const char* paid, qint32 check = 1234)
    {
        PaymentRecord p;
        // Padded to 20 characters, the width that also shows in the error log: "C-2" is followed
        // by 17 blanks.
        p.InvoiceNumber = QString::fromLatin1(number).leftJustified(20);
        p.Company = 1;
        p.VendorNumber = vendor;
        p.AmountPaid = cur(paid);
        p.CheckNumber = check;
        p.PostingDate = p.CheckDate = QDate(2026, 3, 20);
        // 4 marks the payment as paid. RefusedPaymentsWriteNothing shows that 3 is turned away.
        p.PayFlag = 4;
        return p;
    }
    // Turns a result into one string per row with the fields joined by "|", so that a whole table
    // can be compared at once. NULL becomes an empty field, as in "25|||false".
    QStringList rows(const QString& sql)
    {
        QStringList out;
        for (db::Query q(ledger(), sql); q.next();) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.value(i);
                // Amounts go through Currency's own text form, which drops trailing zeros: 95.00
                // is expected as "95". The exact type test keeps plain numbers, which might also
                // convert to Currency, in their own form.
                fields << (v.canConvert<Currency>() && v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toString()
                                                                                               : v.toString());
            }
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    // A log file that was not written reads as an empty list, so tests can ask for isEmpty()
    // without looking for the file first.
    QStringList logLines() { return readTextLines(folder.file(PostingLogName)).value_or(QStringList()); }
    // The error log is in the other database, so it survives when the ledger's transaction is
    // rolled back.
    QStringList errorLog()
    {
        QStringList out;
        for (db::Query q(*gHestraDb, QStringLiteral("SELECT \"Module/Procedure\", \"Application Message\", Result FROM \"Error Log\""));
             q.next();)
            out << q.text(QStringLiteral("Module/Procedure")) + QLatin1Char('|') + q.text(QStringLiteral("Application Message")) +
                       QLatin1Char('|') + QString::number(q.integer(QStringLiteral("Result")));
        return out;
    }
    qint64 rowsOf(const char* table) { return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))); }
};

TEST_F(InvoicePosting, OneInvoiceWithADiscountAndTwoLines)
{
    // The blanks around the name must be gone in the posted description.
    ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorNumber, VendorName) VALUES (25, '  Harbor Supply ')"));
    const qint32 key = addInvoice({25, "A-100", "100.00", "5.00"});
    // The discount of 5.00 turns 60.00 into 55.00 while the second line keeps its 40.00. The cash
    // line is then -(55 + 40) = -95, and the three rows add up to 0.
    addLine(key, 401, "60.00", QStringLiteral("Utilities"));
    // A blank journal is posted as "*", while a named one is padded to 20 characters.
    addLine(key, 402, "40.00", QStringLiteral("   "));
    // Read before the run, because posting takes the row out of Invoices.
    const QStringList before = rows(QStringLiteral("SELECT * FROM Invoices"));

    const InvoicePostingRun run = postInvoices(ledger());
    EXPECT_EQ(run.batch, 41);
    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), 41);

    const QString d = QStringLiteral("Harbor Supply, Invoice# A-100");
    const QString j = QStringLiteral("Utilities           ");
    EXPECT_EQ(rows(QStringLiteral("SELECT BatchNumber, Company, Department, Account, \"Date\", Amount, Description, Journal, "
                                  "CheckNumber FROM ApTrans ORDER BY Seq")),
              (QStringList{QStringLiteral("41|1|10|401|2026-03-20|55|%1|%2|1234").arg(d, j),
                           QStringLiteral("41|1|10|402|2026-03-20|40|%1|*|1234").arg(d),
                           QStringLiteral("41|1|10|900|2026-03-20|-95|%1|*|1234").arg(d)}))
        << "the discount comes off the first line; the cash line balances and takes the last line's journal";
    EXPECT_EQ(rows(QStringLiteral("SELECT Company, Department, CheckNumber, Sequence, \"Date\", Amount, \"Vendor/Account\", "
                                  "DistCompany, DistDepartment, ReconFlag FROM ApChecks ORDER BY Sequence")),
              (QStringList{QStringLiteral("1|10|1234|0|2026-03-20|95|25|||false"),
                           QStringLiteral("1|10|1234|1|2026-03-20|55|401|1|10|false"),
                           QStringLiteral("1|10|1234|2|2026-03-20|40|402|1|10|false")}));
    // Purchases grow by what was paid, 95.00, and not by the invoice's 100.00.
    EXPECT_EQ(money(QStringLiteral("SELECT CurrentPurchases FROM Vendors WHERE VendorNumber = 25")), cur("95.00"));

    EXPECT_EQ(rowsOf("Invoices"), 0);
    EXPECT_EQ(rowsOf("InvoiceDistributions"), 0);
    const QStringList history = rows(QStringLiteral("SELECT * FROM InvoiceHistory"));
    ASSERT_EQ(history.size(), 1);
    // History must equal the old invoice row except for four fields, addressed by their position.
    // A column added in front of them in Invoices shifts these indexes.
    QStringList expected = before[0].split(QLatin1Char('|'));
    expected[10] = QStringLiteral("95");   // AmountPaid
    expected[11] = QStringLiteral("4");    // PayFlag
    expected[18] = QStringLiteral("41");   // Batch
    expected[19] = QStringLiteral("2026-03-20");   // DateLastPaid
    EXPECT_EQ(history[0], expected.join(QLatin1Char('|'))) << "every field copied by position";

    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], QStringLiteral("Commit=   cmp:   1 vnd:   25 inv: A-100                chk:  1234          95.00"));
    // Log lines have a fixed width, so a field that grew would push the later columns out of
    // place.
    EXPECT_EQ(log[0].size(), 80);
    EXPECT_TRUE(errorLog().isEmpty());
    EXPECT_EQ(shownTexts(), QStringList{}) << "the headless run shows nothing";
}

TEST_F(InvoicePosting, TwoInvoicesOfOneVendorShareTheCheck)
{
    const qint32 first = addInvoice({acme, "S-1", "100.00"});
    addLine(first, 401, "70.00");
    addLine(first, 402, "30.00");
    // 50.00 less the discount of 1.00 leaves 49.00, and with the first invoice's 100.00 the shared
    // header carries 149.
    const qint32 second = addInvoice({acme, "S-2", "50.00", "1.00"});
    addLine(second, 403, "50.00");
    // Gives the invoices of one check different dates. The header takes the later one while the
    // detail rows keep the date of their own invoice.
    ledger().execute(QStringLiteral("UPDATE Invoices SET CheckDate = '2026-03-21' WHERE InvoiceKey = ?"), {second});
    EXPECT_EQ(postInvoices(ledger()).posted, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT Sequence, \"Date\", Amount, \"Vendor/Account\" FROM ApChecks ORDER BY Sequence")),
              (QStringList{QStringLiteral("0|2026-03-21|149|%1").arg(acme), QStringLiteral("1|2026-03-20|70|401"),
                           QStringLiteral("2|2026-03-20|30|402"), QStringLiteral("3|2026-03-21|49|403")}))
        << "one header with both payments and the later check date; detail rows numbered on";
    EXPECT_EQ(count(QStringLiteral("SELECT sum(Amount) FROM ApTrans")), 0) << "each invoice balances";
}

TEST_F(InvoicePosting, ACheckNumberOfAnotherVendorIsAClash)
{
    // Both invoices use check 1234 of company 1, department 10. The one added first is posted and
    // so claims the number for its vendor.
    const qint32 mine = addInvoice({acme, "C-1", "100.00"});
    addLine(mine, 401, "100.00");
    const qint32 theirs = addInvoice({bolt, "C-2", "20.00"});
    addLine(theirs, 402, "20.00");
    const InvoicePostingRun run = postInvoices(ledger());
    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(run.notPosted, 1);

    // The header still shows 100: the refused 20.00 was not added to the other vendor's check.
    EXPECT_EQ(rows(QStringLiteral("SELECT Sequence, Amount, \"Vendor/Account\" FROM ApChecks ORDER BY Sequence")),
              (QStringList{QStringLiteral("0|100|%1").arg(acme), QStringLiteral("1|100|401")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ApTrans WHERE Account = 402")), 0);
    // The refused invoice keeps its line as well as its row, so it can be posted later under
    // another number.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoiceDistributions WHERE InvoiceKey = ?"), {theirs}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT PayFlag FROM Invoices WHERE InvoiceKey = ?"), {theirs}), 1) << "left as it was";
    EXPECT_EQ(money(QStringLiteral("SELECT CurrentPurchases FROM Vendors WHERE VendorNumber = ?"), {bolt}), Currency());
    EXPECT_EQ(errorLog(), QStringList{QStringLiteral("TavrelGlobal_Post_Invoice|Invoice# %1, Vendor# %2 "
                                                     "Check# 1234 NOT POSTED (Check# 1234 of company 1, department 10 was "
                                                     "written to Vendor# %3)|-1").arg(QStringLiteral("C-2").leftJustified(20)).arg(bolt).arg(acme)});
    // Both attempts are logged, in the order they were tried: the first as a commit, the second as
    // a rollback.
    ASSERT_EQ(logLines().size(), 2);
    EXPECT_TRUE(logLines()[1].startsWith(QStringLiteral("Rollback= cmp:   1 vnd:")));
}

TEST_F(InvoicePosting, RefusedPaymentsWriteNothing)
{
    // This invoice could be posted as it stands, so a refusal below comes from the payment record
    // alone.
    const qint32 key = addInvoice({acme, "R-1", "10.00"});
    addLine(key, 401, "10.00");
    const struct { const char* what; qint32 check; qint16 flag; } cases[] = {
        {"check number 0", 0, 4}, {"check number below 0", -5, 4}, {"not marked paid", 1234, 3}};
    for (const auto& c : cases) {
        PaymentRecord p = payment("R-1", acme, "10.00", c.check);
        p.PayFlag = c.flag;
        // A skipped payment returns the same value as a posted one. The empty tables checked after
        // these calls are what tells the two apart.
        EXPECT_EQ(Post_Invoice(key, 41, kCash, p), PostedOrSkipped) << c.what;
    }
    // The key after the last one added belongs to no invoice, as when another workstation has
    // already posted it.
    EXPECT_EQ(Post_Invoice(key + 1, 41, kCash, payment("R-9", acme, "10.00")), PostedOrSkipped) << "no such invoice";
    // The row carries check 1234 while the payment says 77, so the payment no longer matches the
    // invoice.
    EXPECT_EQ(Post_Invoice(key, 41, kCash, payment("R-1", acme, "10.00", 77)), PostedOrSkipped)
        << "the invoice no longer carries that check";
    // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
    EXPECT_EQ(rowsOf("ApChecks") + rowsOf("ApTrans") + rowsOf("InvoiceHistory"), 0);
    EXPECT_EQ(rowsOf("Invoices"), 1);
    // A skip leaves no trace in either log, unlike a rollback, which writes to both.
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(InvoicePosting, AnInvoiceWithoutLinesIsRolledBack)
{
    const qint32 key = addInvoice({acme, "N-1", "10.00"});
    // Unlike a skip, this has a result of its own, because the posting began and had to be undone.
    EXPECT_EQ(Post_Invoice(key, 41, kCash, payment("N-1", acme, "10.00")), NoDistributionLines);
    EXPECT_EQ(money(QStringLiteral("SELECT CurrentPurchases FROM Vendors WHERE VendorNumber = ?"), {acme}), Currency())
        << "the vendor's purchases go back too";
    EXPECT_EQ(rowsOf("ApChecks") + rowsOf("ApTrans") + rowsOf("InvoiceHistory"), 0);
    EXPECT_EQ(errorLog(), QStringList{QStringLiteral("TavrelGlobal_Post_Invoice|Invoice# %1, Vendor# %2 "
                                                     "Check# 1234 NOT POSTED (no distribution records)|-1")
                                          .arg(QStringLiteral("N-1").leftJustified(20)).arg(acme)});
    // The vendor field is five characters wide, so the four blanks here fit a one-digit vendor
    // key; vendor 25 in the test above has three.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("Rollback= cmp:   1 vnd:    %1 inv: N-1                  chk:  1234"
                                                     "          10.00").arg(acme)});
}

TEST_F(InvoicePosting, AMissingVendorOrAccountStillPosts)
{
    // Neither vendor 99 nor account 31337 exists. The description falls back to the vendor's
    // number, and the line is posted with the account as it stands.
    const qint32 key = addInvoice({99, "V-1", "10.00"});
    addLine(key, 31337, "10.00");
    EXPECT_EQ(Post_Invoice(key, 41, kCash, payment("V-1", 99, "10.00")), PostedOrSkipped);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Description FROM ApTrans")), QStringList{QStringLiteral("Vendor# 99, Invoice# V-1")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ApTrans WHERE Account = 31337")), 1)
        << "the ledger load deals with an account that is gone";
    EXPECT_EQ(rowsOf("InvoiceHistory"), 1);
}

TEST_F(InvoicePosting, AFailingHistoryCopyLeavesEverythingAsItWas)
{
    const qint32 key = addInvoice({acme, "H-1", "10.00"});
    addLine(key, 401, "10.00");
    // Makes the database itself reject the copy into InvoiceHistory, so the failure comes in the
    // middle of a posting and what was already written has to be taken back.
    testsupport::refuseWrites(ledger(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON InvoiceHistory"), QString(),
                              QStringLiteral("disk is full"));
    // Full copies of the rows, so that a changed field would show and not just a missing row.
    const QStringList invoices = rows(QStringLiteral("SELECT * FROM Invoices"));
    const QStringList lines = rows(QStringLiteral("SELECT * FROM InvoiceDistributions"));
    EXPECT_EQ(Post_Invoice(key, 41, kCash, payment("H-1", acme, "10.00")), PostingFailed);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Invoices")), invoices);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM InvoiceDistributions")), lines);
    EXPECT_EQ(rowsOf("ApChecks") + rowsOf("ApTrans") + rowsOf("InvoiceHistory"), 0);
    EXPECT_EQ(money(QStringLiteral("SELECT CurrentPurchases FROM Vendors WHERE VendorNumber = ?"), {acme}), Currency());
    ASSERT_EQ(errorLog().size(), 1);
    // The database's own message must reach the error log, so that the reason for the failure can
    // be read there.
    EXPECT_TRUE(errorLog()[0].contains(QStringLiteral(" NOT POSTED (")) && errorLog()[0].endsWith(QStringLiteral("disk is full)|-1"))) << qPrintable(errorLog()[0]);
}

TEST_F(InvoicePosting, ASecondRunPostsNothingAndTheBoxCountsOnlyWhatWasPosted)
{
    const qint32 good = addInvoice({acme, "G-1", "10.00"});
    addLine(good, 401, "10.00");
    // Department 11 keeps its check 1234 apart from Acme's in department 10. The invoice therefore
    // fails for its missing lines and not for a clash.
    addInvoice({bolt, "G-2", "10.00"}, 1, 11);   // no lines
    // No invoice has this key, so the line is an orphan that the run has to clear away.
    addLine(good + 50, 401, "1.00");             // lines of a deleted invoice
    // The variant that reports in a message box, unlike postInvoices, which shows nothing.
    Post_Invoices();
    EXPECT_EQ(rowsOf("InvoiceDistributions"), 0) << "lines without an invoice are removed";
    // G-1 has left Invoices, but G-2 is still there and is tried and counted again, hence 0 posted
    // and 1 not posted.
    Post_Invoices();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("1 Invoices posted.  1 Invoices were not posted: the error log and "
                                                        "\"aplaser.log\" show which and why."),
                                         QStringLiteral("0 Invoices posted.  1 Invoices were not posted: the error log and "
                                                        "\"aplaser.log\" show which and why.")}));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Post Invoices"));
    // The header and the one line of G-1; the second run added nothing to them.
    EXPECT_EQ(rowsOf("ApChecks"), 2);
    // From 40 to 42 in two runs, although the second posted nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), 42) << "every run uses up a batch number";
}

TEST_F(InvoicePosting, APartPaymentPostsWhatTheCheckCarriedAndKeepsTheInvoice)
{
    // 60.00 of 100.00 is paid, so each line is posted at six tenths: 70.00 gives 42 and 30.00
    // gives 18, balanced by -60 in cash.
    const qint32 key = addInvoice({acme, "P-1", "100.00", "0", 501, "60.00"});
    addLine(key, 401, "70.00");
    addLine(key, 402, "30.00");
    EXPECT_EQ(postInvoices(ledger()).posted, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT Account, Amount FROM ApTrans ORDER BY Seq")),
              (QStringList{QStringLiteral("401|42"), QStringLiteral("402|18"), QStringLiteral("900|-60")}));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM ApChecks WHERE Sequence = 0")), cur("60.00"));
    // Amount to pay, check number and check date are cleared, while AmountPaid keeps the 60 that
    // the next payment has to take into account.
    EXPECT_EQ(rows(QStringLiteral("SELECT AmountPaid, AmountToPay, CheckNumber, CheckDate, PayFlag FROM Invoices")),
              QStringList{QStringLiteral("60|0|0||4")})
        << "back among the unpaid invoices, with what was paid";
    EXPECT_EQ(rowsOf("InvoiceDistributions"), 2);
    EXPECT_EQ(postInvoices(ledger()).handed, 0) << "a second run does not post it again";

    // The rest, by the next check.
    ledger().execute(QStringLiteral("UPDATE Invoices SET CheckNumber = 502, CheckDate = '2026-04-02'"));
    // AmountToPay is 0 now, so the check carries all that is open: 100 - 60 = 40. The shares are
    // four tenths, 28 and 12.
    EXPECT_EQ(postInvoices(ledger()).posted, 1);
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM ApChecks WHERE Sequence = 0 AND CheckNumber = 502")), cur("40.00"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Account, Amount FROM ApTrans WHERE CheckNumber = 502 ORDER BY Seq")),
              (QStringList{QStringLiteral("401|28"), QStringLiteral("402|12"), QStringLiteral("900|-40")}));
    // Fully paid, the invoice and its lines now leave the ledger's open tables, and history shows
    // the sum of both checks.
    EXPECT_EQ(rowsOf("Invoices") + rowsOf("InvoiceDistributions"), 0);
    EXPECT_EQ(money(QStringLiteral("SELECT AmountPaid FROM InvoiceHistory")), cur("100.00"));
}

TEST_F(InvoicePosting, APartPaymentsSharesAreRoundedOnceToTheCent)
{
    // A cent over 1.01 and 0.99: the first line's share is 0.00505, more than half a cent.
    const qint32 key = addInvoice({acme, "P-2", "2.00", "0", 503, "0.01"});
    // The paid part is 0.01 / 2.00 = 0.005. The first share of 0.00505 rounds up to 0.01, which
    // uses up the cent and leaves 0 for the second line. Rounding to four places first could turn
    // it into 0.0050, and the cent could then end up on the other line.
    addLine(key, 401, "1.01");
    addLine(key, 402, "0.99");
    EXPECT_EQ(postInvoices(ledger()).posted, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT Account, Amount FROM ApTrans ORDER BY Seq")),
              (QStringList{QStringLiteral("401|0.01"), QStringLiteral("402|0"), QStringLiteral("900|-0.01")}));
}

TEST_F(InvoicePosting, ACreditUsedInPartStaysForTheRest)
{
    // Credits are negative, and the part used has the same sign: six tenths of -70 and -30 are -42
    // and -18, with +60 in cash.
    const qint32 part = addInvoice({acme, "C-1", "-100.00", "0", 501, "-60.00"});
    addLine(part, 401, "-70.00");
    addLine(part, 402, "-30.00");
    // A credit with no amount to pay is used whole, so C-2 goes to history while C-1 stays open.
    const qint32 whole = addInvoice({bolt, "C-2", "-50.00", "0", 502});
    addLine(whole, 403, "-50.00");
    EXPECT_EQ(postInvoices(ledger()).posted, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT Account, Amount FROM ApTrans WHERE CheckNumber = 501 ORDER BY Seq")),
              (QStringList{QStringLiteral("401|-42"), QStringLiteral("402|-18"), QStringLiteral("900|60")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT InvoiceNumber, AmountPaid, CheckNumber FROM Invoices")),
              QStringList{QStringLiteral("C-1|-60|0")})
        << "the rest of the credit is still to be used";
    EXPECT_EQ(rows(QStringLiteral("SELECT InvoiceNumber, AmountPaid FROM InvoiceHistory")), QStringList{QStringLiteral("C-2|-50")});
}

TEST_F(InvoicePosting, TwoWorkstationsPostingAtOncePostEachInvoiceOnce)
{
    // Enough invoices to keep both processes posting for a while, so that their transactions
    // really meet.
    constexpr int invoices = 300;
    for (int i = 0; i < invoices; ++i) {
        // Even numbers belong to Bolt and odd ones to Acme, and i % 40 is even or odd along with
        // i, so no check number is shared by two vendors. Each of the 40 checks gets 7 or 8
        // invoices, which lets both workstations add to the same header. The temporary text behind
        // constData() lives until addInvoice returns.
        const qint32 key = addInvoice({i % 2 ? acme : bolt, QStringLiteral("W-%1").arg(i).toLatin1().constData(), "30.00", "0",
                                       1000 + i % 40});
        addLine(key, 401, "10.00");
        addLine(key, 402, "20.00");
    }
    // An invoice the other workstation could not post says so by its exit code.
    OtherWorkstation other(ledger().path(), [] { return postInvoices(*gLedgerDb).notPosted != 0 ? 2 : 0; });
    ASSERT_TRUE(other.started());
    InvoicePostingRun mine;
    // Having to wait for the other process's lock must not surface as an exception.
    EXPECT_NO_THROW(mine = postInvoices(ledger()));
    // The wait comes before the tables are read, since the child may still be posting after this
    // run has ended.
    EXPECT_EQ(other.wait(), 0) << "the other workstation failed, or found invoices it could not post";
    EXPECT_EQ(mine.notPosted, 0);

    EXPECT_EQ(rowsOf("Invoices"), 0);
    EXPECT_EQ(rowsOf("InvoiceHistory"), invoices);
    // Three rows per invoice: its two lines and the cash line. A doubled posting would raise the
    // count.
    EXPECT_EQ(rowsOf("ApTrans"), invoices * 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ApChecks WHERE Sequence > 0")), invoices * 2);
    // 300 invoices of 30.00 make 9000.00. A header update lost between the two processes would
    // make the sum too small. The SQL sum comes back in Currency's raw units, hence raw().
    EXPECT_EQ(count(QStringLiteral("SELECT sum(Amount) FROM ApChecks WHERE Sequence = 0")), cur("9000.00").raw());
    // Both processes write to the same log file, so this also shows that neither overwrote the
    // other's lines.
    EXPECT_EQ(logLines().filter(QStringLiteral("Commit=")).size(), invoices);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().join(QLatin1Char('\n')).toStdString();
}


TEST_F(InvoicePosting, TwoWorkstationsEachTakeTheirOwnBatchNumber)
{
    // No invoices are added, so the runs do little more than take batch numbers, which makes them
    // compete for exactly that. As a constexpr the value can be used in the lambda without a
    // capture.
    constexpr int runs = 60;
    const qint64 before = count(QStringLiteral("SELECT GLBatchNumber FROM Control"));
    OtherWorkstation other(ledger().path(), [] {
        for (int i = 0; i < runs; ++i) postInvoices(*gLedgerDb);
        return 0;
    });
    ASSERT_TRUE(other.started());
    for (int i = 0; i < runs; ++i) EXPECT_NO_THROW(postInvoices(ledger()));
    // The final number may be read only after the child has finished its runs.
    EXPECT_EQ(other.wait(), 0);
    // Every run used up a number of its own: none was taken twice.
    EXPECT_EQ(count(QStringLiteral("SELECT GLBatchNumber FROM Control")), before + 2 * runs);
}

}  // namespace
