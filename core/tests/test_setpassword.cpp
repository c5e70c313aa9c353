// "Set Password": hidden fields, Tab from one to the other, OK as the default button, and a
// password refused with the box left open.
#include "core/forms/frmSetPassword.h"
#include "platform/MessageHost.h"
#include "platform/testsupport/WindowSupport.h"
#include <QLineEdit>

namespace {

// Each test gets a new box. The order of the members matters: the scripted host is in place before
// the box is built, and the fields are looked up in a box that already exists.
struct SetPasswordBox : ::testing::Test {
    ScriptedMessageHost host;
    ScopedMessageHost scoped{host};
    frmSetPassword box{QStringLiteral("Admin")};
    QLineEdit* newField = box.findChild<QLineEdit*>(QStringLiteral("txtNewPassword"));
    QLineEdit* confirm = box.findChild<QLineEdit*>(QStringLiteral("txtConfirm"));

    void SetUp() override
    {
        // findChild gives null when no child has that name and type. A fatal failure in SetUp
        // keeps the test body from running, so the tests can use both pointers unchecked.
        ASSERT_TRUE(newField && confirm);
        box.show();
        box.activateWindow();
        // Keyboard focus needs an active window; without the wait the Tab checks could run too
        // early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        newField->setFocus();
    }
    // Types both fields as a user would: the first, Tab, the second, Enter.
    void type(const QString& first, const QString& second)
    {
        // Both fields are emptied first, or text left by a refused attempt would be joined to the
        // new typing.
        newField->clear();
        confirm->clear();
        newField->setFocus();
        QTest::keyClicks(newField, first);
        QTest::keyClick(newField, Qt::Key_Tab);
        QApplication::processEvents();
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(box.focusWidget(), confirm);
        QTest::keyClicks(confirm, second);
        // Return in a line edit passes on to the dialog, which presses its default button, so this
        // depends on cmdOK being the default.
        QTest::keyClick(confirm, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(SetPasswordBox, HiddenAndTabbedFromOneFieldToTheOther)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Set Password"));
    EXPECT_EQ(newField->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control<QPushButton>(&box, QStringLiteral("cmdOK"))->isDefault());
    EXPECT_EQ(box.findChild<QLineEdit*>(QStringLiteral("txtOldPassword")), nullptr);
    newField->setFocus();
    QTest::keyClick(newField, Qt::Key_Tab);
    EXPECT_EQ(box.focusWidget(), confirm);
}

TEST_F(SetPasswordBox, ShortOrDifferingPasswordsKeepTheBoxOpen)
{
    // The first pair matches but has only 5 characters; the second is long enough and differs only
    // in the case of its last letter.
    const struct { const char* first; const char* second; } refused[] = {{"short", "short"}, {"longenough", "longenougH"}};
    for (const auto& c : refused) {
        type(QString::fromLatin1(c.first), QString::fromLatin1(c.second));
        EXPECT_TRUE(box.isVisible()) << c.first;
        // Rejected is also the result of a dialog that was never closed, so the visibility check
        // is what shows that the box stayed open.
        EXPECT_EQ(box.result(), QDialog::Rejected);
    }
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[0].title, QStringLiteral("Set Password"));
    EXPECT_TRUE(confirm->text().isEmpty());   // typed again after a refusal

    // The same box accepts a good pair after two refusals.
    type(QStringLiteral("longenough"), QStringLiteral("longenough"));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.newPassword(), QStringLiteral("longenough"));
}

TEST_F(SetPasswordBox, CancelGivesNoPassword)
{
    QTest::keyClicks(newField, QStringLiteral("longenough"));
    press(&box, QStringLiteral("cmdCancel"));
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
