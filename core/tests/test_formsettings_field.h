#pragma once
#include <QLineEdit>

// Stands in for the formatted entry field, which hosts reach late-bound through its "Text"
// member: an upper-case field, so a value that bypassed the member would show as typed.
class UpperField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE letText)
public:
    using QLineEdit::QLineEdit;
    QString Text() const { return text(); }
    void letText(const QString& value) { setText(value.toUpper()); }
};
