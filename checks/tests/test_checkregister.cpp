// The check register: its lines against expected text, the key kept with each check's first
// line, and the check total that starts again with every check.
#include "CheckFixture.h"
#include "checks/clsCheckRegister.h"
#include "core/clsReport.h"
#include "checks/forms/frmCheckRegister.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/forms/ReportDialogs.h"

namespace {

class CheckRegisterTest : public CheckTest {
protected:
    QStringList run(clsCheckRegister& cr, qint16 target, QList<QVariant>* keys = nullptr)
    {
        clsReport r;
        r.captureText(true);
        r.setTarget(target);
        cr.print_report(r);
        if (keys) *keys = r.capturedKeys();
        QStringList lines = r.capturedText();
        if (target == clsReport::PrinterTarget) lines = lines.mid(5);
        return lines;
    }
};

TEST_F(CheckRegisterTest, LinesKeysAndTotals)
{
    postedCheck();
    const QDate date(2026, 3, 12);
    checkRow(1, 10, 124, 0, date, "0", 2, QVariant(), QVariant(), true);          // no rows: closes 123 only
    checkRow(1, 10, 125, 0, date, "75.5", 9, QVariant(), QVariant(), true);       // vendor not on file
    checkRow(1, 10, 125, 1, date, "75.5", 77, 1, 10, true);                      // account not on file
    checkRow(1, 10, 200000, 0, date, "5", 1);                                     // past the range
    checkRow(2, 20, 130, 0, date, "9", 1);                                        // another company

    auto cr = makeReportObject<clsCheckRegister>();
    cr->Company = 1;
    cr->StartCheck = 100;
    cr->EndCheck = 199999;
    cr->StartDate = QDate(2026, 3, 1);
    cr->EndDate = QDate(2026, 3, 31);
    QList<QVariant> keys;
    const QStringList preview = run(*cr, clsReport::PreviewTarget, &keys);
    testsupport::expectLines(preview, QStringLiteral("checks/tests/expected/checkregister_preview.txt"));
    ASSERT_EQ(keys.size(), preview.size());
    QStringList kept;
    for (const QVariant& k : keys)
        if (!k.isNull()) kept << k.toString();
    EXPECT_EQ(kept, (QStringList{"000123(*001/0010*)", "000125(*001/0010*)"}));

    // On paper the same lines without the keys.
    const QStringList printed = run(*cr, clsReport::PrinterTarget);
    ASSERT_GE(printed.size(), 10);
    for (const QString& line : printed) EXPECT_FALSE(line.contains(QStringLiteral("(*"))) << line.toStdString();

    cr->Department = 99;   // no check of that department
    EXPECT_TRUE(run(*cr, clsReport::PreviewTarget).isEmpty());
}

// A batch job of code "CR" keeps every choice of the dialog in the record's fixed order.
TEST_F(CheckRegisterTest, BatchRecordRoundTrip)
{
    auto cr = makeReportObject<clsCheckRegister>();
    cr->Company = 123;
    cr->Department = 4567;
    cr->StartCheck = 100000;
    cr->EndCheck = 999999;
    cr->StartDate = QDate(2026, 1, 1);
    cr->EndDate = QDate(2026, 12, 31);
    cr->CompanyName = QStringLiteral("Cedar Court");
    cr->DepartmentName = QStringLiteral("Garden");
    QVariantList record;
    cr->Serialize(record);
    EXPECT_EQ(record, (QVariantList{QStringLiteral("CR"), 123, 4567, 100000, 999999, QDate(2026, 1, 1), QDate(2026, 12, 31),
                                    QStringLiteral("Cedar Court"), QStringLiteral("Garden")}));

    auto back = makeReportObject<clsCheckRegister>();
    back->Unserialize(record);
    EXPECT_EQ(back->Company, 123);
    EXPECT_EQ(back->Department, 4567);
    EXPECT_EQ(back->StartCheck, 100000);
    EXPECT_EQ(back->EndCheck, 999999);
    EXPECT_EQ(back->StartDate, QDate(2026, 1, 1));
    EXPECT_EQ(back->EndDate, QDate(2026, 12, 31));
    EXPECT_EQ(back->CompanyName, QStringLiteral("Cedar Court"));
    EXPECT_EQ(back->DepartmentName, QStringLiteral("Garden"));
    back->setDates(QDate(2027, 2, 1), QDate(2027, 2, 28));
    EXPECT_EQ(back->StartDate, QDate(2027, 2, 1));
    EXPECT_EQ(back->EndDate, QDate(2027, 2, 28));
    EXPECT_EQ(back->StartCheck, 100000);   // only the dates follow the batch

    // "All departments" (0) stays all departments.
    cr->Department = 0;
    cr->Serialize(record);
    back->Unserialize(record);
    EXPECT_EQ(back->Department, 0);
}

// Choosing a company fills its departments and selects the first of them, so DISPLAY prints
// that department until the user chooses another.
TEST_F(CheckRegisterTest, ChoosingACompanySelectsItsFirstDepartment)
{
    addDepartment(11, 1, QStringLiteral("Annex"));
    auto cr = makeReportObject<clsCheckRegister>();
    frmCheckRegister dialog;
    dialog.clas = cr.get();
    dialog.Form_Load();
    dialog.lstCompanies->setCurrentRow(ReportDialogs::rowOfKey(dialog.lstCompanies, 1));
    dialog.lstCompanies_Click();
    ASSERT_EQ(dialog.lstDepartments->rowCount(), 2);
    EXPECT_EQ(dialog.lstDepartments->currentRow(), 0);
    dialog.Cmd_Click(0);
    EXPECT_EQ(cr->Company, 1);
    EXPECT_EQ(cr->Department, dialog.lstDepartments->text(0, 1).toLongLong());
    EXPECT_EQ(cr->DepartmentName, dialog.lstDepartments->text(0, 0));
}

}  // namespace
