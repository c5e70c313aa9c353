/*
 * Shows message boxes, text prompts and file dialogs with Qt, translating Msg flags into buttons
 * and icons and the button pressed back into a Msg answer. For a message, buildBox sets up the
 * box, msgBox runs it and answerOf reads the result. Each dialog takes the window active at the
 * call as its parent and blocks the caller until it is closed. A cancelled prompt gives nullopt, a
 * cancelled file dialog an empty string.
 */
#include "platform/ui/QtMessageHost.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

namespace {
using SB = QMessageBox::StandardButton;

QList<SB> buttonsOf(int flags)
{
    // The low three bits are one number, not separate flags, so they are compared whole. The order
    // within each list matters, as buildBox finds the default button by position.
    switch (flags & 7) {
    case Msg::OKCancel: return {SB::Ok, SB::Cancel};
    case Msg::AbortRetryIgnore: return {SB::Abort, SB::Retry, SB::Ignore};
    case Msg::YesNoCancel: return {SB::Yes, SB::No, SB::Cancel};
    case Msg::YesNo: return {SB::Yes, SB::No};
    case Msg::RetryCancel: return {SB::Retry, SB::Cancel};
    default: return {SB::Ok};
    }
}

QMessageBox::Icon iconOf(int flags)
{
    // The icon is likewise one value within its mask; an unknown one shows no icon.
    switch (flags & 0x70) {
    case Msg::Critical: return QMessageBox::Critical;
    case Msg::Question: return QMessageBox::Question;
    case Msg::Exclamation: return QMessageBox::Warning;
    case Msg::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int answerOfButton(SB button)
{
    switch (button) {
    case SB::Ok: return Msg::OK;
    case SB::Cancel: return Msg::Cancel;
    case SB::Abort: return Msg::Abort;
    case SB::Retry: return Msg::Retry;
    case SB::Ignore: return Msg::Ignore;
    case SB::Yes: return Msg::Yes;
    case SB::No: return Msg::No;
    default: return Msg::Cancel;
    }
}

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

QString titleOrAppName(const QString& title)
{
    // Windows puts the program's name on a box without a title.
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}
}

// The caller must delete the box once the answer is read; otherwise it lives on until its parent
// window goes.
QMessageBox* QtMessageHost::buildBox(const QString& text, int flags, const QString& title)
{
    auto* box = new QMessageBox(dialogParent());
    box->setWindowTitle(titleOrAppName(title));
    // Left to detect the format, Qt could take a message containing tags for rich text and swallow
    // them.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(iconOf(flags));
    const QList<SB> buttons = buttonsOf(flags);
    for (SB b : buttons) box->addButton(b);
    const int defaultIndex = (flags & Msg::DefaultButton3) ? 2 : (flags & Msg::DefaultButton2) ? 1 : 0;
    // A position past the end falls back to the first button: YesNo with DefaultButton3 asks for
    // index 2 of two and gets Yes.
    box->setDefaultButton(buttons.value(defaultIndex, buttons.front()));
    // Esc answers Cancel where there is one, OK on a lone OK; otherwise Qt's choice (No, Abort).
    if (buttons.contains(SB::Cancel)) box->setEscapeButton(SB::Cancel);
    else if (buttons.size() == 1) box->setEscapeButton(SB::Ok);
    return box;
}

int QtMessageHost::answerOf(const QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    // Without a click the escape button counts as the answer, and Cancel where there is none.
    if (!clicked) clicked = box.escapeButton();
    if (!clicked) return Msg::Cancel;
    return answerOfButton(box.standardButton(clicked));
}

int QtMessageHost::msgBox(const QString& text, int flags, const QString& title)
{
    std::unique_ptr<QMessageBox> box(buildBox(text, flags, title));
    box->exec();
    return answerOf(*box);
}

std::optional<QString> QtMessageHost::inputBox(const QString& prompt, const QString& title,
                                               const QString& defaultText)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(titleOrAppName(title));
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    // nullopt keeps Cancel apart from an empty text confirmed with OK.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

QString QtMessageHost::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(dialogParent(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

QString QtMessageHost::saveFileName(const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(dialogParent(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name need not exist yet, unlike in openFileName.
    dialog.setFileMode(QFileDialog::AnyFile);
    static const QRegularExpression firstSuffix(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const auto m = firstSuffix.match(filter);
    // The first plain suffix in the filter completes a name typed without one: with "Text
    // (*.txt)", "report" becomes "report.txt". "*.*" does not match the pattern, so it adds
    // nothing.
    if (m.hasMatch()) dialog.setDefaultSuffix(m.captured(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

void QtMessageHost::beep() { QApplication::beep(); }
