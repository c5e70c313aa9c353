// The option dialogs' memory: every kind of control saved when the dialog closes and put back
// when it opens, under "Forms_" & the window's name.
#include "test_formsettings_field.h"
#include "core/FormSettings.h"
#include "core/TavrelGlobal.h"
#include "core/forms/StoreForm.h"
#include "core/forms/WindowRoom.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnList.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A dialog with one control of each kind, the option buttons as an array in a frame.
struct Dialog {
    // Both StoreForm and RecallForm are handed only the form, so a control's object name is what
    // ties it to its stored value. The checks below spell those names out, and a rename here has
    // to be carried into them.
    Dialog()
    {
        // Gives the section "Forms_frmLedger", which stored() and the tests that plant values
        // write out in full.
        form.setObjectName(QStringLiteral("frmLedger"));
        auto* layout = new QVBoxLayout(&form);
        txtTitle = new QLineEdit(&form);
        txtTitle->setObjectName(QStringLiteral("txtTitle"));
        // Not an array element, though its name ends as one does.
        txtLine = new QLineEdit(&form);
        // The expected key is "txtLine_2_", with the closing underscore of a control that has no
        // index. Element 2 of an array named txtLine would get "txtLine_2" instead.
        txtLine->setObjectName(QStringLiteral("txtLine_2"));
        txtCode = new UpperField(&form);
        txtCode->setObjectName(QStringLiteral("txtCode"));
        cboMonth = new QComboBox(&form);
        cboMonth->setObjectName(QStringLiteral("cboMonth"));
        cboMonth->addItems({QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar")});
        // Qt makes the first item current when items go into an empty combo box, so "nothing
        // chosen" has to be set after addItems.
        cboMonth->setCurrentIndex(-1);
        lstCompanies = new MultiColumnList(&form);
        lstCompanies->setObjectName(QStringLiteral("lstCompanies"));
        lstCompanies->setColumns({QString(), QString()});
        // Four rows make 3 the last row that can be restored; the stored 9 of a later test lies
        // beyond the list.
        for (int i = 0; i < 4; ++i) lstCompanies->addRow({QStringLiteral("Company %1").arg(i), QString::number(i)}, i);
        lstPlain = new QListWidget(&form);
        lstPlain->setObjectName(QStringLiteral("lstPlain"));
        lstPlain->addItems({QStringLiteral("a"), QStringLiteral("b")});
        chkDetail = new QCheckBox(&form);
        chkDetail->setObjectName(QStringLiteral("chkDetail"));
        chkTotals = new QCheckBox(&form);
        chkTotals->setObjectName(QStringLiteral("chkTotals"));
        auto* frame = new QGroupBox(&form);
        auto* frameLayout = new QVBoxLayout(frame);
        // The three buttons share the frame as parent, which makes them mutually exclusive in Qt:
        // checking one unchecks the others.
        for (int i = 0; i < 3; ++i) {
            optRange[i] = new QRadioButton(frame);
            ControlArray::place(optRange[i], QStringLiteral("optRange"), i);
            frameLayout->addWidget(optRange[i]);
        }
        dtStart = new QDateEdit(&form);
        dtStart->setObjectName(QStringLiteral("dtStart"));
        auto* label = new QLabel(QStringLiteral("not stored"), &form);
        label->setObjectName(QStringLiteral("lblNote"));
        // txtLine is not put in the layout, but it is still a child of the form, and its value is
        // stored all the same.
        for (QWidget* w : std::initializer_list<QWidget*>{txtTitle, txtCode, cboMonth, lstCompanies, lstPlain, chkDetail, chkTotals,
                                                          frame, dtStart, label})
            layout->addWidget(w);
    }
    // Owns the controls through Qt's parent link, so the raw pointers below are valid just as long
    // as the Dialog.
    QWidget form;
    QLineEdit* txtTitle;
    QLineEdit* txtLine;
    UpperField* txtCode;
    QComboBox* cboMonth;
    MultiColumnList* lstCompanies;
    QListWidget* lstPlain;
    QCheckBox* chkDetail;
    QCheckBox* chkTotals;
    QRadioButton* optRange[3];
    QDateEdit* dtStart;
};

// Settings root and clock are global to the process. The fixture turns both to test values and
// puts them back, so no test depends on the user's own settings or on the day it runs.
class FormSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the root is replaced, or TearDown would have nothing to go back to.
        m_previousRoot = Settings::root();
        Settings::setRoot(m_tmp.file(QStringLiteral("settings")));
        // This is the date a date field is expected to show when nothing is stored for it.
        Clock::set(QDateTime(QDate(2026, 4, 30), QTime(8, 0)));
    }
    void TearDown() override
    {
        Clock::reset();
        Settings::setRoot(m_previousRoot);
    }
    static QString stored(const QString& key)
    {
        return Settings::GetSetting(TavrelGlobal::AppTitle, QStringLiteral("Forms_frmLedger"), key, QStringLiteral("<none>"));
    }

private:
    testsupport::TempFolder m_tmp;
    QString m_previousRoot;
};

}  // namespace

// A control without an index keeps the underscore with nothing after it, as in "txtTitle_", while
// index 1 gives "optRange_1".
TEST(FormSettingsKeys, NameUnderscoreIndex)
{
    EXPECT_EQ(FormSettings::section(QStringLiteral("frmLedger")), QStringLiteral("Forms_frmLedger"));
    EXPECT_EQ(FormSettings::keyFor(QStringLiteral("txtTitle"), std::nullopt), QStringLiteral("txtTitle_"));
    EXPECT_EQ(FormSettings::keyFor(QStringLiteral("optRange"), 1), QStringLiteral("optRange_1"));
}

// The first dialog is stored and destroyed in its own block before the second is built, so the
// values can pass from one to the other only through the settings.
TEST_F(FormSettingsTest, EveryKindRoundTrips)
{
    {
        Dialog d;
        d.txtTitle->setText(QStringLiteral("Year to date"));
        // setText goes round the field's Text member, so "ab1" is stored in lower case. Only the
        // recall, which writes through letText, turns it into "AB1".
        d.txtCode->setText(QStringLiteral("ab1"));
        d.txtLine->setText(QStringLiteral("line"));
        d.cboMonth->setCurrentIndex(2);
        d.lstCompanies->setCurrentRow(3);
        d.lstPlain->setCurrentRow(1);
        d.chkDetail->setChecked(true);
        d.chkTotals->setTristate(true);
        // Stored as 2, Qt's number for the partial state, where a checked box gives 1. The second
        // dialog never makes its box tristate itself, yet must come back partly checked.
        d.chkTotals->setCheckState(Qt::PartiallyChecked);
        d.optRange[1]->setChecked(true);
        d.dtStart->setDate(QDate(2025, 12, 31));
        TavrelGlobal::StoreForm(&d.form);
    }
    EXPECT_EQ(stored(QStringLiteral("txtTitle_")), QStringLiteral("Year to date"));
    EXPECT_EQ(stored(QStringLiteral("txtCode_")), QStringLiteral("ab1"));
    EXPECT_EQ(stored(QStringLiteral("txtLine_2_")), QStringLiteral("line"));
    EXPECT_EQ(stored(QStringLiteral("cboMonth_")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("chkDetail_")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("chkTotals_")), QStringLiteral("2"));
    // Option buttons are stored as the words True and False, one key for each element, unlike
    // check boxes, which are stored as numbers.
    EXPECT_EQ(stored(QStringLiteral("optRange_0")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("optRange_1")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("dtStart_")), QStringLiteral("2025-12-31"));
    // A label holds nothing the user entered, so no key is written for it.
    EXPECT_EQ(stored(QStringLiteral("lblNote_")), QStringLiteral("<none>"));

    Dialog back;
    back.optRange[0]->setChecked(true);     // the form's own choice gives way to the stored one
    TavrelGlobal::RecallForm(&back.form);
    EXPECT_EQ(back.txtTitle->text(), QStringLiteral("Year to date"));
    EXPECT_EQ(back.txtCode->text(), QStringLiteral("AB1"));   // through the field's own member
    EXPECT_EQ(back.cboMonth->currentIndex(), 2);
    EXPECT_EQ(back.lstCompanies->currentRow(), 3);
    EXPECT_EQ(back.lstPlain->currentRow(), 1);
    EXPECT_EQ(back.chkDetail->checkState(), Qt::Checked);
    EXPECT_EQ(back.chkTotals->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(back.optRange[0]->isChecked());
    EXPECT_TRUE(back.optRange[1]->isChecked());
    EXPECT_FALSE(back.optRange[2]->isChecked());
    EXPECT_EQ(back.dtStart->date(), QDate(2025, 12, 31));
}

// With nothing stored, recalling does not keep the values set here: text goes empty, lists lose
// their choice, buttons are cleared and the date becomes the clock's day.
TEST_F(FormSettingsTest, FirstOpeningShowsTheDefaults)
{
    Dialog d;
    d.txtTitle->setText(QStringLiteral("design text"));
    d.chkDetail->setChecked(true);
    d.dtStart->setDate(QDate(2001, 1, 1));
    TavrelGlobal::RecallForm(&d.form);
    EXPECT_TRUE(d.txtTitle->text().isEmpty());
    EXPECT_EQ(d.cboMonth->currentIndex(), -1);
    EXPECT_EQ(d.lstCompanies->currentRow(), -1);
    EXPECT_FALSE(d.chkDetail->isChecked());
    for (QRadioButton* r : d.optRange) EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(d.dtStart->date(), QDate(2026, 4, 30));
}

// The three planted values fail in different ways: row 9 in a list of four, a row number that is
// no number, and a date in day/month order. The controls are first given values other than the
// defaults, so "left alone" can be told from "reset".
TEST_F(FormSettingsTest, AValueTheControlCannotTakeLeavesItAsItWas)
{
    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Forms_frmLedger"), QStringLiteral("lstCompanies_"), QStringLiteral("9"));
    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Forms_frmLedger"), QStringLiteral("cboMonth_"), QStringLiteral("x"));
    // Not taken as 31 December: the form is neither year-month-day nor month/day/year, since there
    // is no month 31.
    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Forms_frmLedger"), QStringLiteral("dtStart_"), QStringLiteral("31/12/2025"));
    Dialog d;
    d.lstCompanies->setCurrentRow(1);
    d.cboMonth->setCurrentIndex(0);
    d.dtStart->setDate(QDate(2024, 2, 29));
    TavrelGlobal::RecallForm(&d.form);
    EXPECT_EQ(d.lstCompanies->currentRow(), 1);     // fewer rows than when it was saved
    EXPECT_EQ(d.cboMonth->currentIndex(), 0);
    EXPECT_EQ(d.dtStart->date(), QDate(2024, 2, 29));
}

// A date kept as the windows write it (month/day/year) reads back as that date.
TEST_F(FormSettingsTest, ADateKeptAsMonthDayYearIsRestored)
{
    // 15 can't be a month, so only the month-first reading gives a date, 15 March.
    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Forms_frmLedger"), QStringLiteral("dtStart_"), QStringLiteral("3/15/2025"));
    Dialog d;
    TavrelGlobal::RecallForm(&d.form);
    EXPECT_EQ(d.dtStart->date(), QDate(2025, 3, 15));
}

namespace {

// Content that asks for much room and can make do with little, as a grid does.
class WideContent : public QWidget {
public:
    using QWidget::QWidget;
    // The layout holds a window to the minimum size only, so one of 200 would be allowed to stay
    // that narrow. Growing to the 700 asked for has to come from the fitting.
    QSize sizeHint() const override { return QSize(700, 120); }
    QSize minimumSizeHint() const override { return QSize(50, 50); }
};

// A window whose content asks for more room than the size it gives itself.
QWidget* wideWindow()
{
    // Returned without a parent, so the caller must take it over: the tests use a unique_ptr or
    // hand it to an MDI area.
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmLedger"));
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(new WideContent(form));
    // Narrower than the content's 700 but higher than its 120, so one opening shows that the width
    // grows and the height is kept.
    form->resize(200, 150);
    WindowRoom::fitWhenShown(form);
    return form;
}

// Sizes are read right after this call, so the events that showing has queued are worked off
// first.
void showAndSettle(QWidget& w)
{
    w.show();
    QCoreApplication::processEvents();
}

}  // namespace

TEST_F(FormSettingsTest, AWindowOpensAsLargeAsItsContentAndReopensAtTheSizeItWasLeft)
{
    QSize first;
    {
        std::unique_ptr<QWidget> w(wideWindow());
        showAndSettle(*w);
        first = w->size();
        EXPECT_GE(first.width(), w->sizeHint().width());
        EXPECT_GE(first.height(), 150);                      // never smaller than it made itself
        // Neither the window's own size nor the one fitted to its content, so the second window
        // can only get it from the settings.
        w->resize(first.width() - 10, 400);
        w->close();
    }
    // Kept as "width,height": a first width of 720 would be stored as "710,400".
    EXPECT_EQ(stored(QStringLiteral("WindowSize_")), QStringLiteral("%1,400").arg(first.width() - 10));
    std::unique_ptr<QWidget> again(wideWindow());
    showAndSettle(*again);
    EXPECT_EQ(again->size(), QSize(first.width() - 10, 400));
}

TEST_F(FormSettingsTest, AWindowNeverOpensLargerThanItsScreenOrWorkspace)
{
    // Both windows below carry the name frmLedger and so read this one size, which is beyond the
    // screen and the workspace alike.
    Settings::SaveSetting(TavrelGlobal::AppTitle, QStringLiteral("Forms_frmLedger"), QStringLiteral("WindowSize_"), QStringLiteral("90000,90000"));
    std::unique_ptr<QWidget> alone(wideWindow());
    showAndSettle(*alone);
    const QSize room = alone->screen()->availableSize();
    EXPECT_LE(alone->width(), room.width());
    EXPECT_LE(alone->height(), room.height());

    QMdiArea area;
    area.resize(400, 300);
    area.show();
    // The area wraps the window in a frame and takes ownership, so no unique_ptr holds it here.
    QMdiSubWindow* frame = area.addSubWindow(wideWindow());
    // From this corner at most 150 by 150 of the 400 by 300 area remains, so position counts in
    // the fit as well as size.
    frame->move(250, 150);
    showAndSettle(*frame);
    // A subwindow's geometry is relative to the viewport, so the room it must lie in starts at
    // 0,0.
    EXPECT_TRUE(QRect(QPoint(0, 0), area.viewport()->size()).contains(frame->geometry())) << frame->x() << "," << frame->y();
}
