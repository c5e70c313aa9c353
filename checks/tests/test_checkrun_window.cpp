// "Print A/P Checks" driven as the user drives it: the date, the format and the printer chosen,
// PRINT, and the starting-number dialog when no number is stored.
#include "checks/forms/APLaser.h"
#include "checks/forms/LaserChk.h"
#include "checks/tests/CheckRunFixture.h"
#include "platform/ui/DatePicker.h"
#include "textentry/Tessary.h"
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

class CheckRunWindow : public CheckRunTest {
protected:
    // Opens the window, picks the date, the format and (for continuous checks) the printer, and
    // presses PRINT; the window closes when the run is done.
    void print(const QString& format, const QString& printer = QString())
    {
        QPointer<APLaser> window = new APLaser;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->findChild<DatePicker*>(QStringLiteral("dtCheck"))->setDate(QDate(2026, 3, 20));
        auto* version = window->findChild<QComboBox*>(QStringLiteral("lstVersion"));
        version->setCurrentIndex(version->findText(format));
        ASSERT_GE(version->currentIndex(), 0) << format.toStdString();
        auto* printers = window->findChild<QComboBox*>(QStringLiteral("lstPrinters"));
        EXPECT_EQ(printers->isEnabled(), format == QStringLiteral("Continuous"));
        if (!printer.isEmpty()) {
            printers->setCurrentIndex(printers->findText(printer));
            ASSERT_GE(printers->currentIndex(), 0) << printer.toStdString();
        }
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Cmd_0")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window closes after the run";
    }

    // Works the starting-number dialog once it is up (it opens from within PRINT).
    static void whenDialogOpens(std::function<void(LaserChk&)> work)
    {
        QTimer::singleShot(10, [work = std::move(work)]() mutable {
            if (auto* dialog = qobject_cast<LaserChk*>(QApplication::activeModalWidget())) work(*dialog);
            else whenDialogOpens(std::move(work));
        });
    }
};

TEST_F(CheckRunWindow, ContinuousChecksOnThePdfDeviceStampTheInvoices)
{
    setNextNumber(1, 10, 301);
    const qint32 first = invoice(acme, QStringLiteral("A-1"), "125.50");
    const qint32 second = invoice(bolt, QStringLiteral("B-1"), "80");

    print(QStringLiteral("Continuous"), Printer::PdfDeviceName);
    EXPECT_EQ(stampOf(first), 301) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(stampOf(second), 302);
    EXPECT_EQ(nextNumber(1, 10), 303);
    EXPECT_TRUE(QFile::exists(Printer::instance().lastPdfFile()));
    EXPECT_TRUE(QFile::exists(dataFile(CheckRun::CopyName)));
}

// No stored number: the dialog refuses 0 with a message and stays open, then takes 42; the
// check carries 42 and the next number stored is 43.
TEST_F(CheckRunWindow, StartingNumberDialogRefusesZeroAndTakesANumberOfAtLeastOne)
{
    ledger().execute(QStringLiteral("UPDATE Company SET Name = 'Harborview Residential Property Management Group' "
                                    "WHERE CompanyNumber = 1"));
    const qint32 key = invoice(acme, QStringLiteral("A-1"), "10");
    messages.answer(Msg::Yes);   // the note that no blank-check program is set
    bool answered = false;
    whenDialogOpens([&](LaserChk& dialog) {
        auto* company = dialog.findChild<Tessary*>(QStringLiteral("Company"));
        EXPECT_GE(company->contentsRect().width(), company->fontMetrics().horizontalAdvance(company->Text()))
            << "the company's name in full";
        auto* number = dialog.findChild<Tessary*>(QStringLiteral("CheckNumber"));
        auto* go = dialog.findChild<QPushButton*>(QStringLiteral("Command1"));
        EXPECT_EQ(number->Text(), QString());
        number->letText(QStringLiteral("0"));
        QTest::mouseClick(go, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Enter a starting check number of at least 1.")));
        number->letText(QStringLiteral("42"));
        QTest::mouseClick(go, Qt::LeftButton);
        answered = true;
    });

    print(QStringLiteral("Blankchk V 1"));
    EXPECT_TRUE(answered);
    EXPECT_EQ(stampOf(key), 42) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(nextNumber(1, 10), 43);
    EXPECT_EQ(bytes(dataFile(QStringLiteral("laser.chk"))).size(), 1100);
}

}  // namespace

namespace {

// Opening the window closes every other window of the workspace.
TEST_F(CheckRunWindow, OpeningClosesTheOtherWindows)
{
    QMdiArea area;
    area.show();
    QPointer<QMdiSubWindow> other = area.addSubWindow(new QWidget);
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    QMdiSubWindow* own = area.addSubWindow(new APLaser);
    own->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(area.subWindowList().size(), 1);
}

}  // namespace
