/*
 * Checks how QtMessageHost turns message flags, input prompts and file filters into Qt dialogs,
 * and what it returns for the user's answer. The host's calls block until their dialog closes, so
 * each test first queues an action with whenModal and then makes the call. The action runs inside
 * the dialog's event loop, notes what is shown and closes the dialog. The values it noted are
 * compared after the call has returned.
 */
#include "platform/ui/QtMessageHost.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Runs `act` on the modal dialog once it is up; the dialog's own exec() is what waits.
void whenModal(std::function<void(QWidget*)> act, int triesLeft = 200)
{
    // Looks every 10 ms for a modal widget, the first look plus 200 more, so about two seconds
    // before the test is marked as failed.
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) { act(w); return; }
        if (triesLeft > 0) whenModal(std::move(act), triesLeft - 1);
        else ADD_FAILURE() << "no modal dialog appeared";
    });
}

using SB = QMessageBox::StandardButton;
}

TEST(QtMessageHostBox, FlagsGiveButtonsIconDefaultAndAnswer)
{
    // Each case gives the flags, the buttons, icon and default button they should produce, the
    // button to click and the code expected back. Flags without an icon show none, and without a
    // default flag the first button is the default.
    const struct {
        int flags; QList<SB> buttons; QMessageBox::Icon icon; SB defaultButton; SB click; int answer;
    } cases[] = {
        {Msg::OKOnly, {SB::Ok}, QMessageBox::NoIcon, SB::Ok, SB::Ok, Msg::OK},
        {Msg::OKCancel | Msg::Question, {SB::Ok, SB::Cancel}, QMessageBox::Question, SB::Ok, SB::Cancel, Msg::Cancel},
        {Msg::AbortRetryIgnore | Msg::Critical, {SB::Abort, SB::Retry, SB::Ignore}, QMessageBox::Critical, SB::Abort, SB::Ignore, Msg::Ignore},
        {Msg::YesNoCancel | Msg::Exclamation | Msg::DefaultButton3, {SB::Yes, SB::No, SB::Cancel}, QMessageBox::Warning, SB::Cancel, SB::No, Msg::No},
        {Msg::YesNo | Msg::Information | Msg::DefaultButton2, {SB::Yes, SB::No}, QMessageBox::Information, SB::No, SB::Yes, Msg::Yes},
        {Msg::YesNo | Msg::Critical, {SB::Yes, SB::No}, QMessageBox::Critical, SB::Yes, SB::No, Msg::No},
        {Msg::RetryCancel, {SB::Retry, SB::Cancel}, QMessageBox::NoIcon, SB::Retry, SB::Retry, Msg::Retry},
    };
    QtMessageHost host;
    for (const auto& c : cases) {
        QList<SB> shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        SB defaultButton = SB::NoButton;
        // Capturing locals by reference works because msgBox() returns only after this action has
        // clicked a button, while the locals are still alive.
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons()) shown << box->standardButton(b);
            icon = box->icon();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(c.click)->click();
        });
        EXPECT_EQ(host.msgBox(QStringLiteral("Go on?"), c.flags, QStringLiteral("Test")), c.answer) << c.flags;
        // The order of buttons in a box depends on the platform's layout, so both lists are sorted
        // and only the set is compared.
        std::sort(shown.begin(), shown.end());
        QList<SB> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << c.flags;
        EXPECT_EQ(icon, c.icon) << c.flags;
        EXPECT_EQ(defaultButton, c.defaultButton) << c.flags;
    }
}

TEST(QtMessageHostBox, EscapeAnswersCancelAndTextStaysPlain)
{
    QtMessageHost host;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        // The box has Yes, No and Cancel, so Escape has a Cancel button to stand for.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The tags and the entity must show as typed. Rich text would make part of the name bold and
    // turn the entity into a plain ampersand.
    EXPECT_EQ(host.msgBox(QStringLiteral("Vendor <b>&amp; Sons</b>"), Msg::YesNoCancel, QString()), Msg::Cancel);
    EXPECT_EQ(text, QStringLiteral("Vendor <b>&amp; Sons</b>"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());    // no title: the program's name
}

TEST(QtMessageHostInput, TypedTextOrNothingOnCancel)
{
    QtMessageHost host;
    QString defaultShown;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        defaultShown = dialog->textValue();
        // The answer is handled as text, so its leading zeros must survive.
        dialog->setTextValue(QStringLiteral("000123"));
        dialog->accept();
    });
    EXPECT_EQ(host.inputBox(QStringLiteral("Invoice number?"), QStringLiteral("Batch"), QStringLiteral("1")),
              std::optional<QString>(QStringLiteral("000123")));
    EXPECT_EQ(defaultShown, QStringLiteral("1"));

    // Cancel gives no value at all, which keeps it apart from an empty text confirmed with OK.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(host.inputBox(QStringLiteral("Invoice number?"), QString(), QString()), std::nullopt);
}

TEST(QtMessageHostFiles, SaveTakesSuffixFromFilterAndCancelGivesEmpty)
{
    QtMessageHost host;
    QString suffix;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Read before the dialog is rejected. The suffix comes from the filter "*.SS3", without
        // the star and the dot.
        suffix = dialog->defaultSuffix();
        dialog->reject();
    });
    EXPECT_EQ(host.saveFileName(QStringLiteral("Save a Reconciliation"), QString(), QStringLiteral("*.SS3")), QString());
    EXPECT_EQ(suffix, QStringLiteral("SS3"));
}
