/*
 * Drives the company and department windows through their controls and checks the lists, the
 * messages and the ledger rows that result. Tests that need rows add them before open(), which
 * builds the window and fills the fixture's list pointers. A numbered button then leads either to
 * a detail window, fetched with topWindow(), or to a modal dialog, which has to be worked from a
 * zero-delay timer queued before the press. Message texts collect in the base fixture and are
 * compared after the step that caused them, while answers to questions are queued before it.
 */
#include "ledger/testsupport/LedgerFixture.h"
#include "platform/testsupport/WindowSupport.h"
#include "ledger/forms/CompanyDepartment.h"
#include "textentry/Tessary.h"
#include <QDialog>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTimer>
#include <memory>

namespace {

// The fixture owns the window. The two list pointers are borrowed from it: null until open() runs,
// and not to be used after TearDown() has reset the window.
class CompaniesWindow : public LedgerTest {
protected:
    // Called by the test itself rather than from a SetUp, so rows added beforehand are already in
    // the ledger when the window is built.
    void open()
    {
        window = std::make_unique<CompanyDepartment>();
        window->show();
        companies = control<QListWidget>(window.get(), QStringLiteral("lstCompanies"));
        departments = control<QListWidget>(window.get(), QStringLiteral("lstDepartments"));
    }
    void TearDown() override
    {
        // The window is null when a test ended before open(). It is destroyed and the events
        // settled before the base TearDown, so it never outlives the ledger fixture it works on.
        if (window) window->close();
        window.reset();
        settle();
        LedgerTest::TearDown();
    }
    // The index is the suffix of the control's name. In these tests 0 adds, 7 edits and 1 removes
    // a company; 2 adds, 6 edits, 3 moves and 4 removes a department.
    void button(int index) { press(window.get(), QStringLiteral("cmdCompanyDepartment_%1").arg(index)); }
    // Keeps the row order, so comparing the result checks the sorting as well as the texts.
    static QStringList lines(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    void selectLine(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        // Guards found[0]. A failed ASSERT returns from this helper alone; the calling test goes
        // on with whatever was selected before.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found[0]);
    }
    static void type(QWidget* detail, const QString& tag, const QString& text)
    {
        if (auto* f = control<Tessary>(detail, tag)) f->letText(text);
    }
    std::unique_ptr<CompanyDepartment> window;
    QListWidget* companies = nullptr;
    QListWidget* departments = nullptr;
};

TEST_F(CompaniesWindow, AddAndEditCompany)
{
    addCompany(2, 12, 2026, QStringLiteral("Bayview"));
    open();
    // The number is padded to three digits in the list, so later look-ups must use the padded
    // text.
    EXPECT_EQ(lines(companies), QStringList{"002 Bayview"});

    button(0);
    QWidget* detail = topWindow(QStringLiteral("CompanyDetail"));
    ASSERT_NE(detail, nullptr);
    // Bayview already has number 2, so the first save has to be refused.
    type(detail, QStringLiteral("CompanyNumber"), QStringLiteral("2"));
    type(detail, QStringLiteral("Name"), QStringLiteral("Harbor"));
    type(detail, QStringLiteral("FiscalYearEnd"), QStringLiteral("6"));
    type(detail, QStringLiteral("CurrentFiscalYear"), QStringLiteral("2025"));
    press(detail, QStringLiteral("Cmd_0"));
    EXPECT_EQ(shownTexts(), QStringList{"Duplicate Company Number... Re-enter."});
    ASSERT_NE(topWindow(QStringLiteral("CompanyDetail")), nullptr);          // still open with the typed values
    // Just the number is typed again. The save can give Harbor with its year end and year only if
    // the refusal left the other fields alone.
    type(detail, QStringLiteral("CompanyNumber"), QStringLiteral("1"));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(topWindow(QStringLiteral("CompanyDetail")), nullptr);
    EXPECT_EQ(lines(companies), (QStringList{"001 Harbor", "002 Bayview"}));
    // A year end of 6 starts the fiscal year in month 7, so the stored 2025 gives 1 July 2025.
    // This shows that both numbers reached the table.
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(1), QDate(2025, 7, 1));

    selectLine(companies, QStringLiteral("001 Harbor"));
    button(7);
    detail = topWindow(QStringLiteral("CompanyDetail"));
    ASSERT_NE(detail, nullptr);
    auto* number = control<Tessary>(detail, QStringLiteral("CompanyNumber"));
    EXPECT_EQ(number->Text(), QStringLiteral("1"));
    // The number identifies the row being edited, so it is shown but can't be changed.
    EXPECT_FALSE(number->isEnabled());
    EXPECT_EQ(control<Tessary>(detail, QStringLiteral("FiscalYearEnd"))->Text(), QStringLiteral("6"));
    type(detail, QStringLiteral("CurrentFiscalYear"), QStringLiteral("2026"));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    // The check after adding already read company 1, and that row may be held in memory. Seeing
    // 2026 here means the edit did not leave an outdated copy behind.
    EXPECT_EQ(TavrelGlobal::CurrentFiscalYear(1), QDate(2026, 7, 1));
}

TEST_F(CompaniesWindow, EnterAndEscapeCloseTheDetailWindowsWithoutSaving)
{
    // EXIT is the default and the cancel button of both detail windows.
    addCompany(1, 12, 2026, QStringLiteral("Harbor"));
    open();
    // The department cases need a chosen company; without one, button 2 shows a refusal and opens
    // no window.
    selectLine(companies, QStringLiteral("001 Harbor"));
    // Qt reports the main Return key and the keypad's Enter as different keys, so the table uses
    // one of them for each window, next to Escape.
    const struct { int button; const char* window; const char* numberTag; Qt::Key key; } cases[] = {
        {0, "CompanyDetail", "CompanyNumber", Qt::Key_Return},
        {0, "CompanyDetail", "CompanyNumber", Qt::Key_Escape},
        {2, "DepartmentDetail", "Department Number", Qt::Key_Enter},
        {2, "DepartmentDetail", "Department Number", Qt::Key_Escape},
    };
    for (const auto& c : cases) {
        button(c.button);
        QWidget* detail = topWindow(QString::fromLatin1(c.window));
        ASSERT_NE(detail, nullptr) << c.window;
        // The number 7 is free and the fields are filled in, so a missing row at the end comes
        // from the key and not from a refused entry.
        type(detail, QString::fromLatin1(c.numberTag), QStringLiteral("7"));
        type(detail, QStringLiteral("Name"), QStringLiteral("Typed"));
        if (c.button == 0) {
            type(detail, QStringLiteral("FiscalYearEnd"), QStringLiteral("12"));
            type(detail, QStringLiteral("CurrentFiscalYear"), QStringLiteral("2026"));
        }
        // The key goes to a text field, not to the button, so it has to reach the window's default
        // or cancel handling from there.
        pressKey(control<Tessary>(detail, QStringLiteral("Name")), c.key);
        settle();
        EXPECT_EQ(topWindow(QString::fromLatin1(c.window)), nullptr) << c.window << " " << c.key;
    }
    // Four rounds of typing leave just the company added at the start, and no department.
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(), 1);
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT COUNT(*) FROM Department")).toInt(), 0);
}

TEST_F(CompaniesWindow, CompanyListsAreSortedByLine)
{
    // Number 12 is added first and has the earlier name, so neither insertion order nor name order
    // would put 003 on top.
    addCompany(12, 12, 2026, QStringLiteral("Alpha"));
    addCompany(3, 12, 2026, QStringLiteral("Zeta"));
    addDepartment(10, 3);
    open();
    EXPECT_EQ(lines(companies), (QStringList{"003 Zeta", "012 Alpha"}));
    selectLine(companies, QStringLiteral("003 Zeta"));
    selectLine(departments, QStringLiteral("010 Department"));
    QStringList moveLines;
    // The press of button 3 does not return while the modal dialog is open. The callback is
    // therefore queued first and runs in the dialog's own event loop; its captured locals are
    // still alive then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        moveLines = lines(control<QListWidget>(dialog, QStringLiteral("lstCompanies")));
        // Closes the dialog without moving anything, which lets the press of button 3 return.
        press(dialog, QStringLiteral("Command1_1"));
    });
    button(3);
    EXPECT_EQ(moveLines, (QStringList{"003 Zeta", "012 Alpha"}));
}

TEST_F(CompaniesWindow, FiscalYearEndIsCheckedWhenLeft)
{
    open();
    button(0);
    QWidget* detail = topWindow(QStringLiteral("CompanyDetail"));
    ASSERT_NE(detail, nullptr);
    auto* yearEnd = control<Tessary>(detail, QStringLiteral("FiscalYearEnd"));
    // Of the four texts 13 and the empty one are refused, while 0 and 12, the two ends of the
    // range, pass. That makes two messages.
    for (const char* text : {"13", "", "0", "12"}) {
        yearEnd->letText(QString::fromLatin1(text));
        // The signal is emitted by hand, so the check does not depend on the window really having
        // the focus.
        emit yearEnd->LostFocus();
    }
    EXPECT_EQ(shownTexts(), (QStringList{"Invalid Fiscal Year End value.  Must be between 0 and 12",
                                         "Invalid Fiscal Year End value.  Must be between 0 and 12"}));
    detail->close();
}

TEST_F(CompaniesWindow, RefusalsWithoutSelection)
{
    open();
    // The order of the presses is the order of the expected messages: edit and remove company, add
    // department, then edit, move and remove department.
    for (int index : {7, 1, 2, 6, 3, 4}) button(index);
    EXPECT_EQ(shownTexts(), (QStringList{"You must select an Company to edit.", "You must select an Company to remove.",
                                         "You must select an Company to which to add a Department.",
                                         "You must select a Department to edit.", "You must select a Department to move.",
                                         "You must select a Department to remove."}));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Hestra"));
}

TEST_F(CompaniesWindow, MoveWithOnlyTheFocusHighlightIsRefused)
{
    addCompany(1, 12, 2026, QStringLiteral("Harbor"));
    addCompany(2, 12, 2026, QStringLiteral("Bayview"));
    addDepartment(10, 1, QStringLiteral("Pier 9"));
    open();
    selectLine(companies, QStringLiteral("001 Harbor"));
    selectLine(departments, QStringLiteral("010 Pier 9"));
    // Recorded inside the callback, because the dialog is closed by the time button(3) returns.
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = control<QListWidget>(dialog, QStringLiteral("lstCompanies"));
        // What taking the focus does: the first row becomes current without being chosen.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        // The choice must be taken from the selected row, not from the current one; here a row is
        // current but none is selected.
        press(dialog, QStringLiteral("Command1_0"));
        stayedOpen = dialog->isVisible();
        press(dialog, QStringLiteral("Command1_1"));
    });
    button(3);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("You must select and Company."));
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT \"Company Number\" FROM Department")).toInt(), 1);
}

// One chain in which each stage builds on the rows and selections left by the stage before, so the
// stages can't be reordered.
TEST_F(CompaniesWindow, DepartmentAddEditMoveAndCompanyRemove)
{
    addCompany(1, 12, 2026, QStringLiteral("Harbor"));
    addCompany(2, 12, 2026, QStringLiteral("Bayview"));
    open();
    selectLine(companies, QStringLiteral("001 Harbor"));
    button(2);
    QWidget* detail = topWindow(QStringLiteral("DepartmentDetail"));
    ASSERT_NE(detail, nullptr);
    // The new department takes its company from the line selected in the main window.
    EXPECT_EQ(control<Tessary>(detail, QStringLiteral("Company Number"))->Text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLabel>(detail, QStringLiteral("lblCompanyName"))->text(), QStringLiteral("Harbor"));
    type(detail, QStringLiteral("Department Number"), QStringLiteral("10"));
    type(detail, QStringLiteral("Name"), QStringLiteral("Pier 9"));
    type(detail, QStringLiteral("Zip"), QStringLiteral("02134-0001"));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(lines(departments), QStringList{"010 Pier 9"});
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT Zip FROM Department")).toString(), QStringLiteral("02134-0001"));

    selectLine(departments, QStringLiteral("010 Pier 9"));
    button(6);
    detail = topWindow(QStringLiteral("DepartmentDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(control<Tessary>(detail, QStringLiteral("Department Number"))->isEnabled());
    type(detail, QStringLiteral("Name"), QStringLiteral("Pier Nine"));
    press(detail, QStringLiteral("Cmd_0"));
    settle();
    EXPECT_EQ(lines(departments), QStringList{"010 Pier Nine"});

    // Harbor still has a department and stays.
    button(1);
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("You must Move or Remove all Departments for this Company before you can Remove the Company record."));

    selectLine(departments, QStringLiteral("010 Pier Nine"));
    QString label;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        label = control<QLabel>(dialog, QStringLiteral("lblDepartment"))->text();
        press(dialog, QStringLiteral("Command1_0"));                 // no company chosen: stays open
        auto* list = control<QListWidget>(dialog, QStringLiteral("lstCompanies"));
        // Unlike a bare change of the current index, setCurrentItem also selects the row, so the
        // second press has a company to move to.
        list->setCurrentItem(list->findItems(QStringLiteral("002 Bayview"), Qt::MatchExactly).value(0));
        press(dialog, QStringLiteral("Command1_0"));
    });
    button(3);
    // The dialog shows the plain number, 10, where the list pads it to 010.
    EXPECT_EQ(label, QStringLiteral("10:Pier Nine"));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("You must select and Company."));
    // Harbor is still the chosen company, and its only department now belongs to company 2.
    EXPECT_TRUE(lines(departments).isEmpty());
    EXPECT_EQ(ledger().scalar(QStringLiteral("SELECT \"Company Number\" FROM Department")).toInt(), 2);

    // The answer is queued first because the question comes up during the press. With its
    // department gone, Harbor now gets as far as that question.
    messages.answer(Msg::Yes);
    button(1);
    EXPECT_EQ(lines(companies), QStringList{"002 Bayview"});
    selectLine(companies, QStringLiteral("002 Bayview"));
    EXPECT_EQ(lines(departments), QStringList{"010 Pier Nine"});

    selectLine(departments, QStringLiteral("010 Pier Nine"));
    // Two answers are queued for the single press that removes a department.
    messages.answer(Msg::Yes);
    messages.answer(Msg::Yes);
    button(4);
    EXPECT_TRUE(lines(departments).isEmpty());
}

}  // namespace
