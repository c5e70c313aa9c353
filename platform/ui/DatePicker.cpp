#include "platform/ui/DatePicker.h"
#include "platform/MessageHost.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

QDate withSection(const QDate& date, QDateTimeEdit::Section section, int value)
{
    switch (section) {
    case QDateTimeEdit::MonthSection: return QDate(date.year(), value, date.day());
    case QDateTimeEdit::DaySection: return QDate(date.year(), date.month(), value);
    case QDateTimeEdit::YearSection: return QDate(value, date.month(), date.day());
    default: return QDate();
    }
}

// A section is full at its width, or sooner when no second digit could follow the first.
bool isFull(QDateTimeEdit::Section section, const QString& typed)
{
    if (section == QDateTimeEdit::YearSection) return typed.size() >= 4;
    if (typed.size() >= 2) return true;
    const char16_t first = typed[0].unicode();
    return section == QDateTimeEdit::MonthSection ? first > u'1' : first > u'3';
}

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    setCalendarPopup(true);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const Section section = currentSection();
    const bool digit = text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!digit || isReadOnly()
        || (section != MonthSection && section != DaySection && section != YearSection)) {
        m_typed.clear();
        QDateEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (section != m_typedSection || m_typed.isEmpty()) {
        m_typedSection = section;
        m_typed.clear();
        m_before = date();
    }
    m_typed += text;
    if (!isFull(section, m_typed)) {
        // Show the first digit where it makes a date already ("3" for the 3rd).
        const QDate partial = withSection(m_before, section, m_typed.toInt());
        if (section != YearSection && partial.isValid()) setDate(partial);
        setSelectedSection(section);
        return;
    }
    const QDate typed = withSection(m_before, section, m_typed.toInt());
    m_typed.clear();
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate()) {
        refuse();
        setSelectedSection(section);
        return;
    }
    setDate(typed);
    // On to the next section, as a date edit moves on when a section is full.
    for (int i = 0; i + 1 < sectionCount(); ++i)
        if (sectionAt(i) == section) {
            setSelectedSection(sectionAt(i + 1));
            return;
        }
    setSelectedSection(section);
}

QString DatePicker::fieldName() const
{
    if (!accessibleName().isEmpty()) return accessibleName();
    if (QWidget* top = window())
        for (const QLabel* label : top->findChildren<QLabel*>())
            if (label->buddy() == this) return label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    return QString();
}

void DatePicker::refuse()
{
    setDate(m_before);
    // Named, so a clerk with two dates in one window knows which one was refused.
    const QString name = fieldName();
    const QString text = name.isEmpty() ? QStringLiteral("Invalid Date") : QStringLiteral("Invalid Date: %1").arg(name);
    MessageHost::current().msgBox(text, Msg::OKOnly, QStringLiteral("Date Entry"));
}

void DatePicker::focusInEvent(QFocusEvent* event)
{
    m_typed.clear();
    QDateEdit::focusInEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    // A section left half typed keeps what it shows; nothing of it waits for the next visit.
    m_typed.clear();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    // A click starts the section it lands in afresh.
    m_typed.clear();
    QDateEdit::mousePressEvent(event);
}
