#include "textentry/Tessary.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/ControlFactory.h"
#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QScopeGuard>

const QString Tessary::DateMask = QStringLiteral("  /  /    ");

namespace {
constexpr int NoMaxLength = 32767;               // QLineEdit's "unlimited"
constexpr int TextLimit = 255;
constexpr int NumberLimit = 10;
constexpr int DateLength = 10;

// An invalid date box is up or the focus is being sent back: no field runs its leave rules,
// so the box cannot be raised again from inside itself.
bool g_sendingFocusBack = false;

// Trim blanks only; tabs and other white space stay, as the hosts' Trim leaves them.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Windows key codes, which the hosts' KeyDown/KeyUp handlers compare against.
short windowsKeyCode(const QKeyEvent* e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return short(keypad ? 96 + (k - Qt::Key_0) : k);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return short(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return short(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

short windowsShift(Qt::KeyboardModifiers m)
{
    return short(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0)
                 | ((m & Qt::AltModifier) ? 4 : 0));
}

// The character a key types, as KeyPress sees it; 0 for keys that type nothing.
short typedCharacter(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Delete: return 0;
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty() || t[0] == QChar(0x7f)) return 0;
    return short(t[0].unicode());
}

// Round a plain decimal (digits, optional point) to `places`, half away from zero.
// Returns the integer digits and the fraction digits separately.
std::pair<QString, QString> roundDecimal(QString whole, QString fraction, int places)
{
    if (fraction.size() <= places) {
        fraction = fraction.leftJustified(places, u'0');
        return {whole, fraction};
    }
    const bool up = fraction[places] >= u'5';
    QString digits = whole + fraction.left(places);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == u'9') digits[i--] = u'0';
        if (i < 0) digits.prepend(u'1'); else digits[i] = QChar(digits[i].unicode() + 1);
    }
    return {digits.left(digits.size() - places), digits.right(places)};
}
}

Tessary::Tessary(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(NoMaxLength);
    setFont(QFont(QStringLiteral("Courier New"), 9));
    connect(this, &QLineEdit::textChanged, this, &Tessary::firstChange);
}

void Tessary::registerClass()
{
    ControlFactory::registerClass(QString::fromLatin1(ClassName),
                                  [](QWidget* parent) { return new Tessary(parent); });
}

QString Tessary::memberName(quint32 memberId)
{
    switch (memberId) {
    case 0x6803000Bu: return QStringLiteral("Text");
    case 0x68030004u: return QStringLiteral("MaxLength");
    case 0x6803000Au: return QStringLiteral("Enabled");
    default: return QString();
    }
}

// --- properties -------------------------------------------------------------------------

void Tessary::letText(const QString& value)
{
    // Assigning the text puts the caret at the start, so a padded value shows its beginning.
    setText(value);
    setCursorPosition(0);
    emit PropertyChanged(QStringLiteral("Text"));
}

void Tessary::letForeColor(uint colour)
{
    m_foreColor = colour;
    QPalette p = palette();
    if (colour & 0x80000000u) {
        // A system colour: the palette already follows the desktop's window text.
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
    } else {
        p.setColor(QPalette::Text, QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff));
    }
    setPalette(p);
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

int Tessary::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void Tessary::letSelStart(int position)
{
    setCursorPosition(qBound(0, position, int(text().size())));
    emit PropertyChanged(QStringLiteral("SelStart"));
}

void Tessary::letSelLength(int length)
{
    const int start = SelStart();
    if (length > 0) setSelection(start, length); else setCursorPosition(start);
    emit PropertyChanged(QStringLiteral("SelLength"));
}

void Tessary::letSelText(const QString& value)
{
    insert(value);
    emit PropertyChanged(QStringLiteral("SelText"));
}

int Tessary::MaxLength() const
{
    return maxLength() >= NoMaxLength ? 0 : maxLength();
}

void Tessary::letMaxLength(int length)
{
    setMaxLength(length > 0 ? length : NoMaxLength);
    emit PropertyChanged(QStringLiteral("MaxLength"));
}

void Tessary::letDecimals(int decimals)
{
    m_decimals = decimals;
    emit PropertyChanged(QStringLiteral("Decimals"));
}

void Tessary::letSTYLE(txtSTYLE style)
{
    m_style = style;
    emit PropertyChanged(QStringLiteral("Style"));
}

void Tessary::letJustify(txtJustify justify)
{
    m_justify = justify;
    emit PropertyChanged(QStringLiteral("Justify"));
}

void Tessary::letFont(const QFont& value)
{
    setFont(value);
    emit PropertyChanged(QStringLiteral("Font"));
}

void Tessary::letEnabled(bool enabled)
{
    setEnabled(enabled);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void Tessary::letAutoTab(bool autoTab)
{
    m_autoTab = autoTab;
    emit PropertyChanged(QStringLiteral("AutoTab"));
}

QVariantMap Tessary::saveProperties() const
{
    return {
        {QStringLiteral("Text"), Text()},
        {QStringLiteral("ForeColor"), ForeColor()},
        {QStringLiteral("SelLength"), SelLength()},
        {QStringLiteral("SelStart"), SelStart()},
        {QStringLiteral("SelText"), SelText()},
        {QStringLiteral("MaxLength"), MaxLength()},
        {QStringLiteral("Decimals"), Decimals()},
        {QStringLiteral("Style"), int(STYLE())},
        {QStringLiteral("Justify"), int(Justify())},
        {QStringLiteral("Font"), Font()},
        {QStringLiteral("AutoTab"), AutoTab()},
        {QStringLiteral("Enabled"), Enabled()},
    };
}

void Tessary::loadProperties(const QVariantMap& saved)
{
    const auto value = [&](const char* name, const QVariant& fallback) {
        return saved.value(QString::fromLatin1(name), fallback);
    };
    // MaxLength first: setting it assigns the text again, which would move the caret.
    letMaxLength(value("MaxLength", 0).toInt());
    letText(value("Text", QString()).toString());
    letForeColor(value("ForeColor", DefaultForeColor).toUInt());
    letSelLength(value("SelLength", 0).toInt());
    letSelStart(value("SelStart", 0).toInt());
    // SelText is the selected part of Text, which is already back; putting it in again
    // would double it.
    letDecimals(value("Decimals", 0).toInt());
    letSTYLE(txtSTYLE(value("Style", 0).toInt()));
    letJustify(txtJustify(value("Justify", 0).toInt()));
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    const QVariant font = value("Font", ambient);
    QFont restored = ambient;
    if (font.typeId() == QMetaType::QFont) restored = font.value<QFont>();
    else if (!font.toString().isEmpty()) restored.fromString(font.toString());
    letFont(restored);
    letAutoTab(value("AutoTab", false).toBool());
    letEnabled(value("Enabled", true).toBool());
}

// --- helpers ----------------------------------------------------------------------------

bool Tessary::isCalendarDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = shape.match(text);
    if (!m.hasMatch()) return false;
    const int year = m.captured(3).toInt();
    return year >= 100 && QDate(year, m.captured(1).toInt(), m.captured(2).toInt()).isValid();
}

QString Tessary::formatNumber(const QString& text, int limit, int decimals)
{
    // The leading number, read as the runtime's Val reads it: blanks anywhere are skipped.
    QString s = text;
    s.remove(u' ').remove(u'\t').remove(u'\n').remove(u'\r');
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    QString whole, fraction;
    while (i < s.size() && isDigit(s[i].unicode())) whole += s[i++];
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && isDigit(s[i].unicode())) fraction += s[i++];
    }
    while (whole.startsWith(u'0')) whole.remove(0, 1);
    const int places = qMax(0, decimals);
    const bool wholeDigitShown = limit >= 4;      // the pattern's "0" before the point

    QString shown;
    if (!wholeDigitShown && places == 0) {
        // No picture at all: the number's plain text.
        while (fraction.endsWith(u'0')) fraction.chop(1);
        shown = (whole.isEmpty() ? QStringLiteral("0") : whole)
                + (fraction.isEmpty() ? QString() : u'.' + fraction);
    } else {
        auto [w, f] = roundDecimal(whole, fraction, places);
        while (w.startsWith(u'0')) w.remove(0, 1);
        if (w.isEmpty() && wholeDigitShown) w = QStringLiteral("0");
        shown = places > 0 ? w + u'.' + f : w;
    }
    const bool zero = !std::any_of(shown.begin(), shown.end(),
                                   [](QChar c) { return c >= u'1' && c <= u'9'; });
    return negative && !zero ? u'-' + shown : shown;
}

int Tessary::typingLimit() const
{
    if (MaxLength() > 0) return MaxLength();
    switch (m_style) {
    case txtNUMERIC: return NumberLimit;
    case txtDATE: return DateLength;
    default: return TextLimit;
    }
}

void Tessary::putText(const QString& s, int caret)
{
    setText(s);                                   // QLineEdit cuts at MaxLength, as the text styles expect
    setCursorPosition(qBound(0, caret, int(text().size())));
}

// The field's first change, once in its life: a number takes the field's pattern, a date of two
// or more characters is written MM/DD/YYYY when it reads as one, a shorter one becomes the
// mask. A restore of saved text made before the style is set is that change, and formats
// nothing. A key being typed is no value to format: it stays as typed until the field is left
// (a number formatted under the caret would have its next digit written over the point).
void Tessary::firstChange()
{
    if (m_changed) return;
    m_changed = true;
    if (m_typing) return;
    QString f = text();
    switch (m_style) {
    case txtNUMERIC:
        f = formatNumber(f, MaxLength() > 0 ? MaxLength() : NumberLimit, m_decimals);
        break;
    case txtDATE:
        if (f.size() < 2) {
            f = DateMask;
        } else if (const QDate date = Vb::parseDate(trimBlanks(f)); date.isValid()) {
            f = Vb::dateText(date);
        }
        break;
    default:
        return;
    }
    if (f != text()) setText(f);
}

void Tessary::tabToNext()
{
    focusNextPrevChild(true);
}

void Tessary::beep()
{
    MessageHost::current().beep();
}

// --- keys -------------------------------------------------------------------------------

void Tessary::keyPressEvent(QKeyEvent* event)
{
    short keyCode = windowsKeyCode(event);
    if (keyCode != 0) {
        if (m_style == txtDATE && keyCode == 46) {
            putText(DateMask, 0);
            keyCode = 0;
        }
        const short shift = windowsShift(event->modifiers());
        short raised = keyCode;
        emit KeyDown(raised, shift);
        if (keyCode == 0 || raised == 0) { event->accept(); return; }
    }

    // Pasting or cutting would bypass the key rules and break a number or the date mask.
    if ((m_style == txtNUMERIC || m_style == txtDATE)
        && (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))) {
        beep();
        event->accept();
        return;
    }
    const short typed = typedCharacter(event);
    if (typed == 0) { QLineEdit::keyPressEvent(event); return; }

    short keyAscii = typed;
    // Control characters (Enter, Escape, Ctrl+C ...) are no text: the host sees them and the
    // line edit acts on them; only printable characters and the date field's Backspace are ruled.
    const bool ruled = typed >= 32 || (typed == 8 && m_style == txtDATE);
    if (typed == 8 && m_style != txtDATE) {
        // Backspace outside dates: the first key may still clear the selection, the rest is
        // the line edit's own.
        applyKeyRules(typed);
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (ruled) keyAscii = applyKeyRules(typed);
    emit KeyPress(keyAscii);
    if (keyAscii == 0) { event->accept(); return; }
    if (keyAscii == typed) { QLineEdit::keyPressEvent(event); return; }
    insert(QString(QChar(char16_t(keyAscii))));   // the host turned the key into another character
}

void Tessary::keyReleaseEvent(QKeyEvent* event)
{
    short keyCode = windowsKeyCode(event);
    if (keyCode != 0) emit KeyUp(keyCode, windowsShift(event->modifiers()));
    QLineEdit::keyReleaseEvent(event);
}

// The field's own key rules; returns the code left for the host (0 when handled).
short Tessary::applyKeyRules(short keyAscii)
{
    m_typing = true;
    const auto typed = qScopeGuard([this] { m_typing = false; });
    const int start = SelStart();
    if (m_firstKey && start == 0 && SelLength() > 0 && m_style != txtDATE) {
        del();
        setCursorPosition(0);
    }
    m_firstKey = false;

    if (keyAscii == 8 && m_style != txtDATE) return keyAscii;
    const int a = SelStart();
    QString s = text();
    // Characters written over the one at the caret need a place there; an insertion does not,
    // so a character typed at the end leaves no trailing blank behind.
    const auto overwrite = [&](QChar c) {
        if (s.size() < a + 1) s = s.leftJustified(a + 1, u' ');
        s[a] = c;
    };

    const QChar ch{char16_t(keyAscii)};
    switch (m_style) {
    case txtTEXT:
    case txtTEXTcap: {
        const QChar c = m_style == txtTEXTcap ? ch.toUpper() : ch;
        if (c == u'.') overwrite(c); else s.insert(a, c);
        putText(s, a + 1);
        if (SelStart() >= typingLimit()) {
            if (m_autoTab) tabToNext();
            else if (m_style == txtTEXT) beep();
        }
        break;
    }
    case txtNUMERIC: {
        const int limit = typingLimit();
        const QString current = text();
        const bool allowed = isDigit(ch.unicode()) || ch == u'.' || ch == u'-';
        // A minus only leads the number: nothing but blanks before it, and no other one.
        const bool minusLeads = trimBlanks(s.left(a)).isEmpty() && !s.mid(a + 1).contains(u'-');
        if (!allowed || current.size() > limit || (ch == u'.' && current.contains(u'.'))
            || (ch == u'-' && !minusLeads)) {
            beep();
            break;
        }
        overwrite(ch);                            // numbers are typed in overwrite mode
        // With no maximum length and AutoTab the digit past the limit is kept and the field
        // moves on; otherwise it would run past the field, which is full.
        if (s.size() > limit && !(m_autoTab && MaxLength() == 0)) {
            if (m_autoTab) tabToNext(); else beep();
            break;
        }
        putText(s, a + 1);
        if (m_autoTab && a >= limit) tabToNext();
        break;
    }
    case txtDATE: {
        if (keyAscii == 8 || keyAscii == 37) {
            if (a > 0) setCursorPosition(a - 1);
        } else if (keyAscii == 39) {
            if (a < DateLength) setCursorPosition(a + 1 + ((a == 2 || a == 5) ? 1 : 0));
        } else if (isDigit(ch.unicode())) {
            const int at = (a == 2 || a == 5) ? a + 1 : a;
            if (at >= DateLength) {
                beep();
            } else {
                if (s.size() < at + 1) s = s.leftJustified(at + 1, u' ');
                s[at] = ch;
                int caret = at + 1;
                if (caret == 2 || caret == 5) ++caret;
                putText(s, caret);
            }
        } else if (ch == u'.') {
            putText(DateMask, 0);
            update();
        } else {
            beep();
        }
        if (m_autoTab && SelStart() == DateLength) tabToNext();
        break;
    }
    }
    return 0;
}

// --- focus ------------------------------------------------------------------------------

void Tessary::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from another window or a popup is not entering the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    enterField();
}

void Tessary::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (g_sendingFocusBack) return;
    if (leaveField()) emit LostFocus();
}

void Tessary::enterField()
{
    if (m_style == txtDATE && trimBlanks(text()).isEmpty()) setText(DateMask);
    if (MaxLength() > 0) setSelection(0, MaxLength());
    else setCursorPosition(0);
    m_firstKey = true;
    emit GotFocus();
}

bool Tessary::leaveField()
{
    const int limit = m_style == txtDATE ? MaxLength() : typingLimit();
    QString f = text();
    if (m_style == txtNUMERIC) {
        f = formatNumber(text(), limit, m_decimals);
    } else if (m_style == txtDATE) {
        const QString bare = trimBlanks(text());
        if (!isCalendarDate(text()) && !bare.isEmpty() && bare != QStringLiteral("/  /")) {
            g_sendingFocusBack = true;
            MessageHost::current().msgBox(QStringLiteral("Invalid Date"), Msg::OKOnly,
                                          QStringLiteral("Date Entry"));
            setFocus(Qt::OtherFocusReason);
            g_sendingFocusBack = false;
            return false;
        }
        setText(f);
    }

    const QString trimmed = trimBlanks(f);
    // A date left empty keeps its mask: justified, it would lose its shape ("/  /").
    if (m_style == txtDATE && trimmed == QStringLiteral("/  /")) {
        setText(DateMask);
        setCursorPosition(0);
        m_firstKey = false;
        return true;
    }
    const int spare = limit - int(trimmed.size());
    switch (m_justify) {
    case txtLeft:
        if (m_style != txtDATE) setText(trimmed.leftJustified(MaxLength(), u' '));
        break;
    case txtRight:
        setText(QString(qMax(0, spare), u' ') + trimmed);
        break;
    case txtCenter: {
        // half of the spare room, halves rounded to the even side
        int half = spare / 2;
        if (spare % 2 != 0 && half % 2 != 0) ++half;
        setText(spare > 2 ? QString(half, u' ') + trimmed : trimmed);
        break;
    }
    }
    // The text was assigned again: show it from its start, not its trailing blanks.
    setCursorPosition(0);
    m_firstKey = false;
    return true;
}
