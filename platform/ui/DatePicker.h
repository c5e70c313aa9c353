#pragma once
// The date picker of the entry windows: a date edit written MM/DD/YYYY with a calendar that
// drops down. A section typed full is checked at once with the others: a date that does not
// exist (February 30th, month 13, a 31st moved to a month of 30 days) is refused with
// "Invalid Date" and the date stays as it was, where a plain date edit would quietly move the
// day to another one. The refusal names the field when it has a name.
#include <QDate>
#include <QDateEdit>

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // The field's name for a refusal: its accessible name, or the label that is its buddy.
    QString fieldName() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refuse();

    Section m_typedSection = NoSection;
    QString m_typed;                  // digits typed into that section so far
    QDate m_before;                   // the date before they were typed
};
