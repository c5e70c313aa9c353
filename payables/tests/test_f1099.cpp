// The 1099 report: totals per vendor, department and company in vendor and company order, a
// missing vendor or first line named as such, the chosen vendors, the printed copy's indent.
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "ledger/testsupport/LedgerFixture.h"
#include "payables/clsF1099.h"
#include "payables/forms/frmF1099.h"
#include "platform/ui/MultiColumnList.h"
#include <QTest>
#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace TavrelGlobal;

namespace {

// SetUp writes a small set of checks, report() makes a report object over the first quarter of
// 2026, and run() prints it into a list of text lines. The tests compare those lines with expected
// files or count them, so changing a check in SetUp also changes the expected texts and counts.
class F1099Test : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A process-wide flag, so it is cleared before and after a test to keep a stop from
        // reaching the next report.
        gReportStop = false;
        addCompany(1, 12, 2026, QStringLiteral("Alder Court"));
        addCompany(2, 12, 2026, QStringLiteral("Birch Lane"));
        addDepartment(101, 1, QStringLiteral("North"));
        addDepartment(102, 1, QStringLiteral("South"));
        addDepartment(201, 2, QStringLiteral("Only"));
        ledger().execute(QStringLiteral("INSERT INTO Accounts (Key, Description) VALUES (50, 'Repairs'), (51, 'Cleaning')"));
        // The numbers are given explicitly because the checks below refer to vendors 3 and 4.
        // Number 9 is left out on purpose.
        ledger().execute(QStringLiteral("INSERT INTO Vendors (VendorNumber, VendorName, FederalID, Street, City, State, Zip) "
                                        "VALUES (3, 'Ace Plumbing', '12-3456789', '1 Pipe Rd', 'Albany', 'NY', '12201'), "
                                        "(4, 'Bright Clean', '98-7654321', '2 Soap St', 'Troy', 'NY', '12180')"));
        // In the range, vendor 3 has lines of 125.50, 10 and 40 in company 1 and 75 in company 2,
        // which is 250.50 together; that split is what separates vendor order from company order.
        check(1, 101, 1001, 3, QDate(2026, 1, 10), {{50, "125.50"}, {51, "10"}});
        check(1, 101, 1002, 3, QDate(2026, 2, 10), {{99, "40"}});                 // its account is missing
        check(1, 102, 1003, 4, QDate(2026, 2, 11), {{51, "300"}});
        check(2, 201, 7001, 3, QDate(2026, 3, 1), {{50, "75"}});                  // the same vendor, another company
        check(2, 201, 7002, 9, QDate(2026, 3, 2), {{50, "20"}});                  // a vendor no longer on file
        check(2, 201, 7003, 4, QDate(2026, 3, 3), {});                            // no detail rows
        check(2, 201, 7004, 4, QDate(2026, 3, 4), {{51, "60"}}, 2);               // no first line
        check(1, 101, 1009, 3, QDate(2026, 4, 1), {{50, "999"}});                 // after the range
    }
    void TearDown() override
    {
        gReportStop = false;
        // The dialog hook is static and would otherwise stay set for later tests.
        clsF1099::setDialog({});
        LedgerTest::TearDown();
    }
    // Writes a check as the report reads it: a header with sequence 0, then a row per line. Check
    // 1001 becomes sequence 0 for vendor 3, sequence 1 for account 50 with 125.50 and sequence 2
    // for account 51 with 10. A firstSequence of 2 leaves sequence 1 out, and an empty list writes
    // the header alone.
    void check(qint32 company, qint32 department, qint32 number, qint64 vendor, const QDate& date,
               std::initializer_list<std::pair<qint64, const char*>> lines, int firstSequence = 1)
    {
        // One column holds the vendor number in the header row and the account number in the
        // detail rows.
        const QString sql = QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Date, Amount, "
                                           "\"Vendor/Account\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The header's own amount is not what the report adds.
        ledger().execute(sql, {company, department, number, 0, date, QVariant::fromValue(Currency::fromUnits(1)), vendor});
        int sequence = firstSequence;
        for (const auto& [account, amount] : lines)
            ledger().execute(sql, {company, department, number, sequence++, date,
                                   QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))), account});
    }
    // The range ends on 31 March, which keeps check 1009 of 1 April and its 999 out. Order 0 goes
    // by vendor and 1 by company.
    std::shared_ptr<clsF1099> report(qint16 order)
    {
        auto f = makeReportObject<clsF1099>();
        f->StartDate = QDate(2026, 1, 1);
        f->EndDate = QDate(2026, 3, 31);
        f->Order = order;
        f->Detail = true;
        f->Address = true;
        return f;
    }
    // A pageSize of 0 leaves the report's own page size in force.
    static QStringList run(clsF1099& f, qint16 target = clsReport::PreviewTarget, qint16 pageSize = 0)
    {
        clsReport r;
        // Switched on before printing, because the text is collected while the report prints.
        r.captureText(true);
        r.setTarget(target);
        if (pageSize > 0) r.setPageSize(pageSize);
        f.print_report(r);
        return r.capturedText();
    }
};

TEST_F(F1099Test, VendorOrderWithDetailAndAddresses)
{
    testsupport::expectLines(run(*report(0)), QStringLiteral("payables/tests/expected/f1099_vendor.txt"));
}

TEST_F(F1099Test, CompanyOrderWithoutDetail)
{
    auto f = report(1);
    f->Detail = false;
    f->Address = false;
    testsupport::expectLines(run(*f), QStringLiteral("payables/tests/expected/f1099_company.txt"));
}

TEST_F(F1099Test, ChosenVendorsAreParsedAsNumbers)
{
    // The number is what follows the tab, with blanks around it allowed. Text such as "3 OR 1=1"
    // is no number and must select nothing, and a list without one valid number must not turn into
    // a report on every vendor. Vendor 4 has three checks in the range but two detail lines;
    // vendor 3 adds three, which makes 5.
    const struct { QStringList vendors; int checks; } cases[] = {
        {{QStringLiteral("Bright Clean\t4")}, 2},
        {{QStringLiteral("Bright Clean\t 4 "), QStringLiteral("Ace Plumbing\t3")}, 5},
        {{QStringLiteral("Ace\t3 OR 1=1"), QStringLiteral("no tab")}, 0},
    };
    for (const auto& c : cases) {
        auto f = report(0);
        f->Vendors = c.vendors;
        const QStringList lines = run(*f);
        // A detail line is recognised by its year followed by two blanks, so this depends on the
        // column layout of the report.
        const auto detail = [](const QString& line) { return line.contains(QStringLiteral("/2026  ")); };
        // The vendor list is added to the message because the loop runs several cases through the
        // same line.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), detail), c.checks) << c.vendors.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(F1099Test, PrintedCopyIsIndentedByFive)
{
    // The printer adds its own top margin: compare the lines that hold text.
    const auto text = [](QStringList lines) {
        // The list is passed by value, so removing lines here leaves the caller's copy alone.
        lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
        return lines;
    };
    // Both targets get the same page size, so that the two copies can be compared line by line.
    const QStringList preview = text(run(*report(0), clsReport::PreviewTarget, 200));
    const QStringList printed = text(run(*report(0), clsReport::PrinterTarget, 200));
    // Has to stop the test on a difference, since the loop below uses one index for both lists.
    ASSERT_EQ(printed.size(), preview.size());
    for (int i = 0; i < preview.size(); ++i) EXPECT_EQ(printed[i], QString(5, QLatin1Char(' ')) + preview[i]);
}

TEST_F(F1099Test, DialogListsOnlyTheChosenVendorsWhileThePanelIsOpen)
{
    // The dialog holds a plain pointer to this object. Declared first, it is destroyed after the
    // dialog.
    auto f = makeReportObject<clsF1099>();
    frmF1099 dialog;
    dialog.clas = f.get();
    dialog.Form_Load();
    EXPECT_EQ(dialog.dtDate[0]->date(), QDate(2026, 1, 1));
    EXPECT_TRUE(dialog.optOrder[0]->isChecked());   // nothing stored: by vendor
    // Opens the vendor panel, which makes the print list count; its button text turns round to
    // show that it now closes.
    dialog.Command1_Click(1);
    ASSERT_TRUE(dialog.wide());
    EXPECT_EQ(dialog.Command1[1]->text(), QStringLiteral("<< VENDORS"));
    // DISPLAY with an empty print list and Remove without a selection are refused, each with its
    // message. The dialog stays usable, and the second DISPLAY goes through.
    dialog.Command1_Click(0);
    dialog.Remove_Click();
    // Row 1 is Bright Clean, which is why vendor 4 is the one expected in vendorNumbers().
    dialog.lstVendors->setCurrentRow(1);
    dialog.AddVendor_Click();
    dialog.Command1_Click(0);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("There are no vendors in the print list."),
                                         QStringLiteral("You must select a Vendor from the list.")}));
    EXPECT_EQ(f->vendorNumbers(), QList<qint64>{4});

    // A double-click in the vendor list is ADD.
    dialog.show();
    // The button toggles the panel, so it is pressed only when the panel is closed; pressing it
    // blindly could close an open one.
    if (!dialog.wide()) dialog.Command1_Click(1);
    const int before = dialog.lstVendPrint->count();
    QTreeWidgetItem* item = dialog.lstVendors->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    const QRect cell = dialog.lstVendors->visualItemRect(item);
    QTest::mouseClick(dialog.lstVendors->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());   // the first click
    QTest::mouseDClick(dialog.lstVendors->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Exactly one more entry: the first click must not add the vendor as well.
    ASSERT_EQ(dialog.lstVendPrint->count(), before + 1);
    // An entry is name, tab, number, such as "Ace Plumbing\t3", the form in which the report
    // expects its Vendors list.
    EXPECT_EQ(dialog.lstVendPrint->item(before)->text(), dialog.lstVendors->text(0, 0) + QLatin1Char('\t') + dialog.lstVendors->text(0, 1));
}

}  // namespace
