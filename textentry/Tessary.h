#pragma once
// The formatted entry field of the data-entry windows: free text, upper-case text, numbers or
// dates, justified when the field is left, with an optional move to the next field when full.
// Hosts reach it late-bound through Qt's property system under the member names below and
// create it by class name through ControlFactory.
#include <QFont>
#include <QLineEdit>
#include <QVariantMap>

class Tessary : public QLineEdit {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Text")
    // Setters are named let<Member> so they do not hide QLineEdit's own setText/setMaxLength.
    Q_PROPERTY(QString Text READ Text WRITE letText)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE letForeColor)
    Q_PROPERTY(int SelStart READ SelStart WRITE letSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE letSelLength)
    Q_PROPERTY(QString SelText READ SelText WRITE letSelText)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE letMaxLength)
    Q_PROPERTY(int Decimals READ Decimals WRITE letDecimals)
    Q_PROPERTY(txtSTYLE STYLE READ STYLE WRITE letSTYLE)
    Q_PROPERTY(txtJustify Justify READ Justify WRITE letJustify)
    Q_PROPERTY(int BorderStyle READ BorderStyle)
    Q_PROPERTY(QFont Font READ Font WRITE letFont)
    Q_PROPERTY(bool Enabled READ Enabled WRITE letEnabled)
    Q_PROPERTY(bool AutoTab READ AutoTab WRITE letAutoTab)

public:
    enum txtSTYLE { txtTEXT = 0, txtNUMERIC = 1, txtDATE = 2, txtTEXTcap = 3 };
    Q_ENUM(txtSTYLE)
    enum txtJustify { txtLeft = 0, txtRight = 1, txtCenter = 2 };
    Q_ENUM(txtJustify)

    static constexpr const char* ClassName = "Quillon.Tessary";
    static const QString DateMask;               // "  /  /    "
    static constexpr uint DefaultForeColor = 0x80000008u;   // system colour: window text

    explicit Tessary(QWidget* parent = nullptr);

    // Makes "Quillon.Tessary" known to ControlFactory; the program calls it once at start.
    static void registerClass();
    // Member ids that hosts use for their late-bound calls (Text is the default member);
    // empty when unknown.
    static QString memberName(quint32 memberId);

    QString Text() const { return text(); }
    void letText(const QString& value);
    uint ForeColor() const { return m_foreColor; }
    void letForeColor(uint colour);
    int SelStart() const;
    void letSelStart(int position);
    int SelLength() const { return selectedText().size(); }
    void letSelLength(int length);
    QString SelText() const { return selectedText(); }
    void letSelText(const QString& value);
    int MaxLength() const;                       // 0 = none
    void letMaxLength(int length);
    int Decimals() const { return m_decimals; }
    void letDecimals(int decimals);
    txtSTYLE STYLE() const { return m_style; }
    void letSTYLE(txtSTYLE style);
    txtJustify Justify() const { return m_justify; }
    void letJustify(txtJustify justify);
    int BorderStyle() const { return hasFrame() ? 1 : 0; }
    QFont Font() const { return font(); }
    void letFont(const QFont& value);
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void letEnabled(bool enabled);
    bool AutoTab() const { return m_autoTab; }
    void letAutoTab(bool autoTab);

    // The form's property store: every saved property by its saved name ("Style" for STYLE).
    QVariantMap saveProperties() const;
    // Restores in the saved order; a name the map lacks takes its default.
    void loadProperties(const QVariantMap& saved);

    // True only for a real calendar date written MM/DD/YYYY.
    Q_INVOKABLE bool Valid_Date(const QString& text) const { return isCalendarDate(text); }
    static bool isCalendarDate(const QString& text);
    // What leaving a numeric field shows for text: its leading number with the field's
    // pattern (limit - 4 "#", "0", then Decimals places).
    static QString formatNumber(const QString& text, int limit, int decimals);

public slots:
    void Refresh() { update(); }

signals:
    // Raised after the field's own key rules; a key the field handled arrives as 0.
    void KeyPress(short& KeyAscii);
    void KeyDown(short& KeyCode, short Shift);
    void KeyUp(short& KeyCode, short Shift);
    // The container's focus events: entering the field, and leaving it for good
    // (not when an invalid date sends the focus back).
    void GotFocus();
    void LostFocus();
    // A property was set, under its saved name.
    void PropertyChanged(const QString& savedName);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int typingLimit() const;                     // MaxLength, or 255 / 10 for text / numbers
    void enterField();
    bool leaveField();                           // false when the focus was sent back
    short applyKeyRules(short keyAscii);
    void putText(const QString& s, int caret);
    void tabToNext();
    void beep();
    void firstChange();

    txtSTYLE m_style = txtTEXT;
    txtJustify m_justify = txtLeft;
    int m_decimals = 0;
    bool m_autoTab = false;
    bool m_firstKey = false;
    bool m_changed = false;                      // the first change was handled; never reset
    bool m_typing = false;                       // the key rules are writing a typed key
    uint m_foreColor = DefaultForeColor;
};
