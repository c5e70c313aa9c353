// The reconciliation report against its expected text, and how it hands control back.
#include "ReconFixture.h"
#include "checks/clsCheckRecon.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include <QCoreApplication>

using namespace BankRec;

namespace {

// Both text comparisons go through run(), so they share the same company, department and statement
// date, and the expected files contain those values.
class ReconReport : public ReconTest {
protected:
    QStringList run(const clsCheckRecon::Window& w)
    {
        auto report = makeReportObject<clsCheckRecon>();
        // The lambda holds its own copy of w and hands out a fresh optional on each call, so the
        // report does not refer to the caller's object.
        report->window = [w] { return std::optional(w); };
        report->CompanyName = QStringLiteral("Harbor Rentals");
        report->DepartmentName = QStringLiteral("Pier 9");
        report->StatementDate = QDate(2026, 2, 28);
        clsReport r;
        // Capturing is switched on before print_report(), because capturedText() is what the test
        // compares afterwards.
        r.captureText(true);
        r.setTarget(clsReport::PrinterTarget);
        report->print_report(r);
        return r.capturedText();
    }
    // The row is taken by value, so the date and description are set on a copy and the calls can
    // be nested inside an initializer list.
    static RecRow at(RecRow r, const QDate& date, const char* description)
    {
        r.date = date;
        r.description = QString::fromLatin1(description);
        return r;
    }
};

TEST_F(ReconReport, EverySectionWithBankErrorsAdjustmentsAndClearedItems)
{
    // The rows mix both bank errors, two adjustments with negative account keys, and ordinary
    // items in both states. Check 501 differs by 45 between book 250 and statement 205, so a
    // report that used the wrong amount would not match the expected text.
    const clsCheckRecon::Window w{{
        at(row(BankErrorInFavor, "4", "4", false, true), QDate(2026, 2, 28), "Bank Error In Favor"),
        at(row(BankErrorAgainst, "3", "3", false, true), QDate(2026, 2, 28), "Bank Error Against"),
        at(row(Debit, "12", "12", true, true, -Charges), QDate(2026, 2, 28), "Service charge"),
        at(row(Deposit, "50", "50", true, true, -Income), QDate(2026, 2, 28), "Interest"),
        at(row(Deposit, "500", "500", true, false, 31), QDate(2026, 2, 1), "Rent Feb"),
        at(row(Deposit, "80", "80", false, false, 32), QDate(2026, 2, 27), "Rent late"),
        at(row(Debit, "-75", "-75", false, false, 33), QDate(2026, 2, 20), "Transfer"),
        at(row(QStringLiteral("501"), "250", "205", true), QDate(2026, 2, 10), "Acme Plumbing"),
        at(row(QStringLiteral("502"), "60", "60", false), QDate(2026, 2, 12), "Bolt Electric"),
    }, money("1234.56"), money("1000")};
    testsupport::expectLines(run(w), QStringLiteral("checks/tests/expected/reconreport_full.txt"));
}

TEST_F(ReconReport, WithoutBankErrorsBothOutstandingSectionsStillPrintWithZeroTotals)
{
    // The single cleared check of 10 accounts for the whole step between the amounts 100 and 90.
    const clsCheckRecon::Window w{{at(row(QStringLiteral("501"), "10", "10", true), QDate(2026, 2, 10), "Acme Plumbing")},
                                  money("90"), money("100")};
    testsupport::expectLines(run(w), QStringLiteral("checks/tests/expected/reconreport_plain.txt"));
}

TEST_F(ReconReport, PrintsNothingWithoutAWindowAndHandsControlBackAfterTheRelease)
{
    // Declared outside the block because whenClosed captures it by reference and runs after both
    // report objects are gone.
    int handedBack = 0;
    {
        auto closed = makeReportObject<clsCheckRecon>();
        // An empty optional stands for a window that is no longer there, and report() answers it
        // with false.
        closed->window = [] { return std::optional<clsCheckRecon::Window>(); };
        closed->CheckRecon(false);
        EXPECT_FALSE(closed->report());
        auto open = makeReportObject<clsCheckRecon>();
        open->window = [] {
            return std::optional(clsCheckRecon::Window{{row(QStringLiteral("501"), "10", "10", false)}, {}, {}});
        };
        open->whenClosed = [&] { ++handedBack; };
        open->report();
    }
    // Released without a run: control still returns, but only from the event loop.
    EXPECT_EQ(handedBack, 0);
    // Runs the pending events. The count moves from 0 to 1 here, which shows that the callback was
    // queued and not called during the release.
    QCoreApplication::processEvents();
    EXPECT_EQ(handedBack, 1);
}

}  // namespace
