/*
 * Exercises the Tessary entry field by driving real focus changes and key events, then checking
 * its text, caret, focus, beeps and message boxes. Most cases follow one path: configure the style
 * and limits, enter the field, type, and leave for a second field, which is when numbers are
 * formatted, text is justified and dates are checked. A scripted message host stands in for the
 * user's message boxes and counts beeps, so a refused key or an invalid date can be asserted
 * without blocking. Tests without the form cover number formatting, date validity, the one-time
 * formatting of a field's first value, and access to properties by name.
 */
#include "platform/MessageHost.h"
#include "platform/ui/ControlFactory.h"
#include "textentry/Tessary.h"
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form with the field under test and the control after it in the tab order.
class TessaryForm : public ::testing::Test {
protected:
    // Both fields are children of the form, which deletes them; `field` is created first and so
    // comes before `next` in the tab order.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(form.get());
        field = new Tessary(form.get());
        next = new Tessary(form.get());
        field->setObjectName(QStringLiteral("txtField"));
        next->setObjectName(QStringLiteral("txtNext"));
        layout->addWidget(field);
        layout->addWidget(next);
        form->show();
        QApplication::setActiveWindow(form.get());
        // Focus assertions mean nothing until the window is active, because a widget in an
        // inactive window does not become the application's focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Focus starts on the other field so that the first enter() is a real focus change and
        // triggers the work done on entering.
        next->setFocus(Qt::TabFocusReason);
    }

    // Sets all five properties on every call, so a test can reconfigure the same field without
    // settings left over from an earlier case. AutoTab goes back to off unless asked for; the text
    // is left alone.
    void configure(Tessary::txtSTYLE style, int maxLength, int decimals = 0,
                   Tessary::txtJustify justify = Tessary::txtLeft, bool autoTab = false)
    {
        field->letSTYLE(style);
        field->letMaxLength(maxLength);
        field->letDecimals(decimals);
        field->letJustify(justify);
        field->letAutoTab(autoTab);
    }
    void enter()
    {
        // A field that already has focus gets no new focus event, so calling enter() again leaves
        // its caret and selection as they are. Tests rely on this after an invalid date has kept
        // the focus.
        if (!field->hasFocus()) field->setFocus(Qt::TabFocusReason);
        // A fatal assertion in a helper returns from the helper only; the calling test runs on.
        ASSERT_EQ(QApplication::focusWidget(), field);
    }
    // Asserts nothing about the result, because a date field may take the focus back; callers
    // check where it ended up.
    void leave() { next->setFocus(Qt::TabFocusReason); }
    // Sends the keys to `field` itself, whichever widget has focus. Keys after an automatic tab
    // would therefore still reach `field`, which is why the tests stop typing at the key that
    // moves on.
    void type(const QString& keys) { QTest::keyClicks(field, keys); }
    // The text after the user enters the field holding `text`, types `keys` and tabs away.
    QString afterEditing(const QString& text, const QString& keys)
    {
        field->setText(text);
        enter();
        type(keys);
        leave();
        return field->text();
    }

    // Declared before `installed` and `form`: members are destroyed in reverse order, so the
    // widgets go first, then the installation, and the host last.
    ScriptedMessageHost host;
    ScopedMessageHost installed{host};
    std::unique_ptr<QWidget> form;
    Tessary* field = nullptr;
    Tessary* next = nullptr;
};

// Parsing takes the leading number and stops at the first character that cannot continue it, so
// "1.2.3" gives 1.2 and "abc" gives 0. Neither 5.005 nor 9.995 is exact in binary, so these cases
// pin rounding on the decimal value: -5.01 and 10.00. A negative that rounds to zero loses its
// sign.
TEST(TessaryNumber, LeavingFormatsWithTheFieldPattern)
{
    const struct { const char* text; int limit; int decimals; const char* shown; } cases[] = {
        {"1234.5", 11, 2, "1234.50"},
        {"123", 10, 0, "123"},
        {"", 10, 2, "0.00"},
        {"abc", 10, 2, "0.00"},
        {"   42", 10, 0, "42"},
        {"100-", 10, 2, "100.00"},        // the leading number only
        {"-5.005", 10, 2, "-5.01"},       // halves away from zero
        {"9.995", 10, 2, "10.00"},
        {"-0.001", 10, 2, "0.00"},
        {"1.2.3", 10, 1, "1.2"},
        {"0.5", 3, 1, ".5"},              // below 4 the pattern has no leading "0"
        {"0012.50", 3, 0, "12.5"},        // and with no decimals no pattern at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tessary::formatNumber(QString::fromLatin1(c.text), c.limit, c.decimals),
                  QString::fromLatin1(c.shown)) << c.text << " limit " << c.limit;
}

// The text must fill the two, two and four digit layout and also name a day that exists: 2000 is a
// leap year and 2001 is not, so only the first has a 02/29. A half-filled mask such as "01/05/20
// " fails as well. The field needs no date style for this check.
TEST(TessaryDate, OnlyRealCalendarDatesWrittenMonthDayYear)
{
    const struct { const char* text; bool valid; } cases[] = {
        {"01/05/2001", true}, {"12/31/1999", true}, {"02/29/2000", true},
        {"02/29/2001", false}, {"02/30/2001", false}, {"13/45/2001", false}, {"00/10/2001", false},
        {"1/5/2001", false}, {"01/05/01", false}, {"01/05/20  ", false}, {"  /  /    ", false},
        {"2001-01-05", false}, {"", false},
    };
    Tessary t;
    for (const auto& c : cases) EXPECT_EQ(t.Valid_Date(QString::fromLatin1(c.text)), c.valid) << c.text;
}

// The value is formatted first and padded afterwards: 1234.5 becomes the seven characters 1234.50,
// and a limit of 11 adds four blanks on the side away from the justification. Without a maximum,
// right justification pads to 10, while left justification adds nothing.
TEST_F(TessaryForm, NumericLeavingJustifiesToTheLimit)
{
    const struct { int maxLength; int decimals; Tessary::txtJustify justify; const char* text; const char* shown; } cases[] = {
        {11, 2, Tessary::txtRight, "1234.5", "    1234.50"},
        {11, 2, Tessary::txtLeft, "1234.5", "1234.50    "},
        {0, 0, Tessary::txtRight, "42", "        42"},    // no maximum: the limit is 10
        {0, 0, Tessary::txtLeft, " 42", "42"},
    };
    for (const auto& c : cases) {
        configure(Tessary::txtNUMERIC, c.maxLength, c.decimals, c.justify);
        field->setText(QString::fromLatin1(c.text));
        enter();
        leave();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.text;
    }
}

// Outer blanks are trimmed before padding, so " ab " in 6 becomes four blanks and "ab". Centring
// adds blanks in front only: half the free space, with halves rounded to the even number, and none
// when that half is just 1.
TEST_F(TessaryForm, TextJustification)
{
    const struct { int maxLength; Tessary::txtJustify justify; const char* text; const char* shown; } cases[] = {
        {10, Tessary::txtCenter, "abc", "    abc"},       // half of 7 is 3.5, rounded to 4
        {12, Tessary::txtCenter, "abc", "    abc"},       // 4.5 rounds to the even 4
        {5, Tessary::txtCenter, "abc", "abc"},            // half is 1: no room to centre
        {6, Tessary::txtRight, " ab ", "    ab"},
        {6, Tessary::txtLeft, "  ab", "ab    "},
        {0, Tessary::txtLeft, "  ab  ", "ab"},
    };
    for (const auto& c : cases) {
        configure(Tessary::txtTEXT, c.maxLength, 0, c.justify);
        field->setText(QString::fromLatin1(c.text));
        enter();
        leave();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.text << " in " << c.maxLength;
    }
}

TEST_F(TessaryForm, NumericKeysRejectWhatCannotBeANumber)
{
    configure(Tessary::txtNUMERIC, 0, 2);
    enter();
    type(QStringLiteral("12.5"));
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    EXPECT_EQ(host.beeps, 0);

    const char* rejected[] = {".", "a", "-"};           // second point, a letter, a trailing minus
    for (const char* key : rejected) {
        // Taken afresh for each key, so the check is one beep per refused key and a failure on one
        // does not spoil the next.
        const int beeps = host.beeps;
        type(QString::fromLatin1(key));
        EXPECT_EQ(field->text(), QStringLiteral("12.5")) << key;
        EXPECT_EQ(host.beeps, beeps + 1) << key;
    }
    QApplication::clipboard()->setText(QStringLiteral("1,234x"));
    // Ctrl+V is sent as a full event, with its control character 0x16 as text, so it takes the
    // same route as a typed key. The clipboard text is no number and none of it may arrive, not
    // even its leading digit.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("12.50"));
}

TEST_F(TessaryForm, MinusOnlyLeadsTheNumber)
{
    configure(Tessary::txtNUMERIC, 0, 2);
    // The sign is accepted because the field is still empty, and it must not beep: the single beep
    // counted below belongs to the trailing minus of "100-".
    EXPECT_EQ(afterEditing(QString(), QStringLiteral("-100")), QStringLiteral("-100.00"));
    EXPECT_EQ(afterEditing(QString(), QStringLiteral("100-")), QStringLiteral("100.00"));
    EXPECT_EQ(host.beeps, 1);
    // The refused minus does not end the typing; the 0 after it still lands, giving 10.
    EXPECT_EQ(afterEditing(QString(), QStringLiteral("1-0")), QStringLiteral("10.00"));
}

// With no maximum a numeric field stops at 10 characters. The eleventh digit is dropped with one
// beep, and without AutoTab the focus stays.
TEST_F(TessaryForm, DigitsStopAtTheLimitWithoutMaximumLength)
{
    configure(Tessary::txtNUMERIC, 0);
    enter();
    type(QStringLiteral("12345678901"));
    EXPECT_EQ(field->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Here the limit of 10 is passed by one: the eleventh digit is stored before the focus moves, with
// no beep. This differs from a field with a set maximum, where the extra digit is lost.
TEST_F(TessaryForm, WithoutMaximumLengthAutoTabKeepsTheEleventhDigitThenMovesOn)
{
    configure(Tessary::txtNUMERIC, 0, 0, Tessary::txtLeft, true);
    enter();
    type(QStringLiteral("1234567890"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    type(QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(field->text(), QStringLiteral("12345678901"));
    EXPECT_EQ(host.beeps, 0);
}

// Filling the field does not move the focus; the next digit does, and it is dropped. With a
// maximum of 6, the 7 only triggers the tab. A text field instead moves on with the character that
// fills it.
TEST_F(TessaryForm, FullNumericFieldMovesOnWithAutoTab)
{
    configure(Tessary::txtNUMERIC, 6, 0, Tessary::txtLeft, true);
    enter();
    type(QStringLiteral("123456"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    type(QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(field->text(), QStringLiteral("123456"));
}

TEST_F(TessaryForm, FirstKeyReplacesTheSelectionExceptInDates)
{
    configure(Tessary::txtTEXT, 10);
    field->setText(QStringLiteral("old text"));
    enter();
    // Entering selects the whole text when a maximum is set, here the eight characters of "old
    // text", so "n" replaces them all.
    EXPECT_EQ(field->SelLength(), 8);
    type(QStringLiteral("ne"));
    EXPECT_EQ(field->text(), QStringLiteral("ne"));
    leave();

    configure(Tessary::txtNUMERIC, 9, 2, Tessary::txtRight);
    // The 7 replaces the old number entirely; leaving then formats it to 7.00 and pads it with
    // five blanks to 9.
    EXPECT_EQ(afterEditing(QStringLiteral("  1234.50"), QStringLiteral("7")), QStringLiteral("     7.00"));

    configure(Tessary::txtDATE, 10);
    // A date is overwritten in place: the 1 takes the position of the first 0 and the rest of the
    // date stays.
    EXPECT_EQ(afterEditing(QStringLiteral("01/05/2001"), QStringLiteral("1")), QStringLiteral("11/05/2001"));

    // Without a maximum length nothing is selected, so the first key is typed in front.
    configure(Tessary::txtTEXT, 0);
    EXPECT_EQ(afterEditing(QStringLiteral("old"), QStringLiteral("x")), QStringLiteral("xold"));
}

TEST_F(TessaryForm, DateDigitsSkipTheSlashesAndAutoTab)
{
    // Entering an empty date field puts in the mask with the caret at 0. The digits are written
    // over its blanks and the caret jumps the slashes at positions 2 and 5, so eight keys fill ten
    // characters.
    configure(Tessary::txtDATE, 10);
    enter();
    EXPECT_EQ(field->text(), Tessary::DateMask);
    EXPECT_EQ(field->SelStart(), 0);
    type(QStringLiteral("01052001"));
    EXPECT_EQ(field->text(), QStringLiteral("01/05/2001"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("01/05/2001"));
    EXPECT_TRUE(host.shown.empty());

    field->setText(QString());
    field->letAutoTab(true);
    enter();
    type(QStringLiteral("0105200"));
    // Seven digits leave one blank. The move comes with the eighth digit itself, not with a
    // further key as in a full numeric field.
    EXPECT_EQ(QApplication::focusWidget(), field);
    type(QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(field->text(), QStringLiteral("01/05/2001"));
}

TEST_F(TessaryForm, DateEditingKeys)
{
    configure(Tessary::txtDATE, 10);
    enter();
    type(QStringLiteral("0105"));
    // After four digits the caret has already passed the second slash, at position 5, and waits at
    // the first year position.
    EXPECT_EQ(field->SelStart(), 6);
    QTest::keyClick(field, Qt::Key_Backspace);          // moves left, deletes nothing
    EXPECT_EQ(field->SelStart(), 5);
    EXPECT_EQ(field->text(), QStringLiteral("01/05/    "));
    type(QStringLiteral("9"));                           // written past the slash
    EXPECT_EQ(field->text(), QStringLiteral("01/05/9   "));
    type(QStringLiteral("x"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(field->text(), QStringLiteral("01/05/9   "));

    // Delete clears the whole date back to the mask, not one character. The point typed below does
    // the same and returns the caret to 0, discarding the 12 before it.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), Tessary::DateMask);
    type(QStringLiteral("12."));
    EXPECT_EQ(field->text(), Tessary::DateMask);
    EXPECT_EQ(field->SelStart(), 0);
}

TEST_F(TessaryForm, LeavingADateChecksIt)
{
    // Right justification is set to show that it does not touch a date: the invalid texts below
    // must come back exactly as they were put in.
    configure(Tessary::txtDATE, 10, 0, Tessary::txtRight);
    enter();
    leave();                                             // the bare mask
    EXPECT_EQ(QApplication::focusWidget(), next);
    field->setText(QString());
    enter();
    field->setText(QString());                           // emptied while in the field
    leave();
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_TRUE(host.shown.empty());

    const char* invalid[] = {"13/45/2001", "02/30/2001", "01/05/20  "};
    for (const char* text : invalid) {
        host.shown.clear();
        // From the second round on the field still has the focus, because the previous invalid
        // date kept it, so this call changes nothing.
        enter();
        field->setText(QString::fromLatin1(text));
        leave();
        // Fatal, because the lines below index the first box.
        ASSERT_EQ(host.shown.size(), 1u) << text;
        EXPECT_EQ(host.shown[0].text, QStringLiteral("Invalid Date"));
        EXPECT_EQ(host.shown[0].title, QStringLiteral("Date Entry"));
        EXPECT_EQ(host.shown[0].flags, Msg::OKOnly);
        EXPECT_EQ(QApplication::focusWidget(), field) << text;
        EXPECT_EQ(field->text(), QString::fromLatin1(text));
    }
}

// The mask starts and ends with blanks, so trimming and padding it like text would shift its
// slashes: left-justified in 10 they would stand at positions 0 and 3 rather than 2 and 5. The
// digits typed on the second visit show that the positions survived.
TEST_F(TessaryForm, AnEmptyDateKeepsItsMaskWhateverTheJustification)
{
    const Tessary::txtJustify justifications[] = {Tessary::txtRight, Tessary::txtCenter, Tessary::txtLeft};
    for (int maxLength : {0, 10})
        for (auto justify : justifications) {
            configure(Tessary::txtDATE, maxLength, 0, justify);
            field->setText(QString());
            enter();
            leave();
            EXPECT_EQ(field->text(), Tessary::DateMask) << maxLength << " " << justify;
            // The next visit types into the mask as into a new one.
            enter();
            type(QStringLiteral("01052001"));
            EXPECT_EQ(field->text(), QStringLiteral("01/05/2001")) << maxLength << " " << justify;
            leave();
        }
}

TEST_F(TessaryForm, InvalidDateBoxIsShownOncePerLeaving)
{
    // The next field holds a bad date too: sending the focus back must not let it complain.
    configure(Tessary::txtDATE, 10);
    field->setText(QStringLiteral("13/45/2001"));
    enter();
    // Set up only after enter() has taken the focus away from `next`; with the bad date already in
    // place, that first move would have raised a box of its own.
    next->letSTYLE(Tessary::txtDATE);
    next->setText(QStringLiteral("99/99/9999"));
    leave();
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The check is repeated on each attempt to leave, so a second try adds exactly one more box.
    leave();
    EXPECT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), field);

    type(QStringLiteral("."));                           // start over: the bare mask may be left
    leave();
    EXPECT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// Without AutoTab the beep comes with the character that fills the field, which is still stored;
// the next one is dropped with another beep. With AutoTab the filling character moves the focus
// silently, so the count stays at 2.
TEST_F(TessaryForm, TextFieldAtItsLimit)
{
    configure(Tessary::txtTEXT, 5);
    enter();
    type(QStringLiteral("abcd"));
    EXPECT_EQ(host.beeps, 0);
    type(QStringLiteral("e"));
    EXPECT_EQ(host.beeps, 1);
    type(QStringLiteral("f"));
    EXPECT_EQ(field->text(), QStringLiteral("abcde"));   // never more than MaxLength
    EXPECT_EQ(host.beeps, 2);

    field->setText(QString());
    field->letAutoTab(true);
    enter();
    type(QStringLiteral("abcde"));
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(field->text(), QStringLiteral("abcde"));
    EXPECT_EQ(host.beeps, 2);
}

TEST_F(TessaryForm, PaddedTextShowsItsStart)
{
    // A name padded to its 50 characters is wider than the field: the field must show its
    // beginning, not the blanks at its end.
    configure(Tessary::txtTEXT, 50);
    // Narrow enough that 50 characters do not fit and the visible part depends on the caret.
    field->setFixedWidth(120);
    enter();
    type(QStringLiteral("Alder Court"));
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("Alder Court").leftJustified(50));
    // The field scrolls to keep its caret in view, so a caret at 0 means that the beginning shows.
    EXPECT_EQ(field->cursorPosition(), 0);

    field->letText(QStringLiteral("Birch Lane").leftJustified(50));   // a record loaded into the form
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(TessaryForm, UpperCaseAndPointOverwrite)
{
    // AutoTab is on but there is no maximum, so the field is never full and the focus must stay.
    configure(Tessary::txtTEXTcap, 0, 0, Tessary::txtLeft, true);
    enter();
    type(QStringLiteral("ab c"));
    EXPECT_EQ(field->text(), QStringLiteral("AB C"));
    EXPECT_EQ(QApplication::focusWidget(), field);       // no maximum: nothing to tab at
    leave();

    const Tessary::txtSTYLE styles[] = {Tessary::txtTEXT, Tessary::txtTEXTcap};
    for (auto style : styles) {
        configure(style, 0);
        field->setText(QStringLiteral("abc"));
        enter();
        type(QStringLiteral("x"));                       // first key, nothing selected
        // The text is now "xabc", and position 2 holds the b. The point is written over it, giving
        // "xa.c", where a letter would be inserted. In the upper-case style only the typed x is
        // raised; letters assigned by setText() keep their case.
        field->letSelStart(2);
        type(QStringLiteral("."));
        EXPECT_EQ(field->text(), style == Tessary::txtTEXT ? QStringLiteral("xa.c") : QStringLiteral("Xa.c"));
        leave();
    }
}

TEST_F(TessaryForm, KeyEventsReachTheHost)
{
    configure(Tessary::txtNUMERIC, 0);
    QList<int> pressed, down, up;
    // The signals pass the key code by reference, so field and host can change it. A 0 means that
    // the key has been dealt with.
    QObject::connect(field, &Tessary::KeyPress, [&](short& k) { pressed << k; });
    QObject::connect(field, &Tessary::KeyDown, [&](short& k, short) { down << k; });
    QObject::connect(field, &Tessary::KeyUp, [&](short& k, short) { up << k; });
    field->setText(QStringLiteral("12"));
    enter();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pressed, QList<int>{13});                  // Enter passes unchanged
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    type(QStringLiteral("5"));
    EXPECT_EQ(pressed.last(), 0);                        // handled by the field
    EXPECT_EQ(down, (QList<int>{13, 53}));
    EXPECT_EQ(up, (QList<int>{13, 53}));

    // A host that swallows a key in KeyDown keeps it out of the field.
    QObject::connect(field, &Tessary::KeyDown, [](short& k, short) { if (k == 54) k = 0; });
    type(QStringLiteral("6"));
    // The 5 was written over the 1 at the caret, turning "12" into "52"; the swallowed 6 adds
    // nothing.
    EXPECT_EQ(field->text(), QStringLiteral("52"));

    configure(Tessary::txtDATE, 10);
    down.clear();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(down, QList<int>{0});                      // the field used the Delete key itself
}

// Style, maximum and decimals are set before the text because the first assignment is formatted by
// what is in force at that moment. Dates are padded and completed, so "12-31-26" becomes
// 12/31/2026, and text is left alone.
TEST(TessaryFirstChange, FormatsTheFieldsFirstValueOnly)
{
    const struct { Tessary::txtSTYLE style; int maxLength; int decimals; const char* first; const char* shown; } cases[] = {
        {Tessary::txtNUMERIC, 11, 2, "1234.5", "1234.50"},
        {Tessary::txtNUMERIC, 0, 0, "  42abc", "42"},
        {Tessary::txtDATE, 10, 0, "1/5/2001", "01/05/2001"},
        {Tessary::txtDATE, 10, 0, "12-31-26", "12/31/2026"},
        {Tessary::txtDATE, 10, 0, "7", "  /  /    "},          // too short to be a date: the mask
        {Tessary::txtDATE, 10, 0, "ab/cd", "ab/cd"},            // not a date: left as it is
        {Tessary::txtTEXT, 0, 2, " 1.5 ", " 1.5 "},
    };
    for (const auto& c : cases) {
        Tessary t;
        t.letSTYLE(c.style);
        t.letMaxLength(c.maxLength);
        t.letDecimals(c.decimals);
        t.letText(QString::fromLatin1(c.first));
        EXPECT_EQ(t.Text(), QString::fromLatin1(c.shown)) << c.first;
        // The same value again now stays raw, subject only to the length cut. None of these values
        // exceeds its limit, so each comes back whole.
        t.letText(QString::fromLatin1(c.first));              // once only
        EXPECT_EQ(t.Text(), QString::fromLatin1(c.first).left(c.maxLength > 0 ? c.maxLength : 255)) << c.first;
    }

    // Restored from the form with the blank a placed field keeps: that restore, made before
    // the style, was the first change, so what the host assigns later stays as assigned.
    Tessary placed;
    placed.loadProperties({{QStringLiteral("Text"), QStringLiteral(" ")}, {QStringLiteral("Style"), 1},
                           {QStringLiteral("MaxLength"), 11}, {QStringLiteral("Decimals"), 2}});
    // The same value, maximum and decimals gave 1234.50 in the first case of the table; here the
    // restored blank has already used up the one formatting.
    placed.letText(QStringLiteral("1234.5"));
    EXPECT_EQ(placed.Text(), QStringLiteral("1234.5"));
}

TEST_F(TessaryForm, FirstChangeTypedOrMaskedIsNotFormattedUnderTheCaret)
{
    // A number typed into a new field stays as typed (50, not 5.00 with the 0 written over the
    // point) and takes its pattern when the field is left.
    configure(Tessary::txtNUMERIC, 0, 2);
    enter();
    type(QStringLiteral("50"));
    EXPECT_EQ(field->text(), QStringLiteral("50"));
    leave();
    EXPECT_EQ(field->text(), QStringLiteral("50.00"));
    field->letText(QStringLiteral("7"));                   // the first change is spent
    EXPECT_EQ(field->text(), QStringLiteral("7"));

    // A new date field's first change is the mask put in on entering; it is no date, so it stays.
    next->letSTYLE(Tessary::txtDATE);
    next->letMaxLength(10);
    // `next` has had the focus since leave(), so it must lose it and get it back before the mask
    // is put in.
    enter();
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(next->text(), Tessary::DateMask);
    // Typed straight into `next`, since type() always sends to `field`.
    QTest::keyClicks(next, QStringLiteral("02292028"));
    EXPECT_EQ(next->text(), QStringLiteral("02/29/2028"));
}

TEST(TessaryProperties, ReachableByNameAndSavedByName)
{
    // Must come before create(), which finds the class by its registered name and returns null for
    // an unknown one.
    Tessary::registerClass();
    std::unique_ptr<QWidget> w(ControlFactory::create(QStringLiteral("Quillon.Tessary"), nullptr));
    ASSERT_NE(qobject_cast<Tessary*>(w.get()), nullptr);
    EXPECT_EQ(ControlFactory::create(QStringLiteral("Quillon.Unknown"), nullptr), nullptr);

    QObject& o = *w;
    // setProperty() returns true only for a declared, writable property, so these checks also
    // prove that the names exist.
    EXPECT_TRUE(o.setProperty("STYLE", 1));
    EXPECT_TRUE(o.setProperty("MaxLength", 6));
    EXPECT_TRUE(o.setProperty("Decimals", 2));
    EXPECT_TRUE(o.setProperty("Justify", 1));
    // memberName() turns a numeric member id into a property name. The names found for these two
    // ids reach the same values as Text and MaxLength.
    EXPECT_TRUE(o.setProperty(Tessary::memberName(0x6803000B).toLatin1(), QStringLiteral("12345678")));
    EXPECT_EQ(o.property("Text").toString(), QStringLiteral("123456"));   // cut at MaxLength
    EXPECT_EQ(o.property(Tessary::memberName(0x68030004).toLatin1()).toInt(), 6);
    EXPECT_TRUE(o.setProperty("Enabled", false));
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(o.setProperty("BorderStyle", 0));                        // read only

    QStringList changed;
    auto* t = static_cast<Tessary*>(w.get());
    // Connected after the assignments above, so the list holds just the one change below. The name
    // reported is "Style", the key used when saving, although the property was set as "STYLE".
    QObject::connect(t, &Tessary::PropertyChanged, [&](const QString& n) { changed << n; });
    o.setProperty("STYLE", 2);
    EXPECT_EQ(changed, QStringList{QStringLiteral("Style")});

    const QVariantMap saved = t->saveProperties();
    EXPECT_EQ(saved.value(QStringLiteral("Style")).toInt(), 2);
    Tessary copy;
    copy.loadProperties(saved);
    // Comparing the whole maps catches a property that is saved but not restored, provided its
    // value differs from the default.
    EXPECT_EQ(copy.saveProperties(), saved);

    Tessary fresh;
    // An empty map must give every property its default rather than fail on missing keys.
    fresh.loadProperties({});
    EXPECT_EQ(fresh.Text(), QString());
    EXPECT_EQ(fresh.ForeColor(), 0x80000008u);
    EXPECT_EQ(fresh.MaxLength(), 0);
    EXPECT_EQ(fresh.STYLE(), Tessary::txtTEXT);
    EXPECT_FALSE(fresh.AutoTab());
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_EQ(fresh.Font(), QApplication::font());
}

}  // namespace
