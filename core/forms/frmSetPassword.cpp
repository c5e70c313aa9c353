/*
 * Builds a modal password box and hands back what was typed once the user confirms it. OK runs
 * accept(), which asks Startup::newPasswordProblem for an objection and closes the box when there
 * is none. ask and askChange keep the box on the stack and read its fields between exec() and the
 * destructor, which empties them. m_old stays null in Mode::New, so code that uses it tests it
 * first.
 */
#include "core/forms/frmSetPassword.h"
#include "core/Startup.h"
#include "platform/MessageHost.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* hiddenField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setEchoMode(QLineEdit::Password);
    return field;
}
}

frmSetPassword::frmSetPassword(const QString& user, Mode mode, QWidget* parent, const QString& title) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetPassword"));
    setWindowTitle(title);
    setModal(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User:"), new QLabel(user, this));
    if (mode == Mode::Change) {
        m_old = hiddenField("txtOldPassword", this);
        form->addRow(QStringLiteral("&Old password:"), m_old);
    }
    m_new = hiddenField("txtNewPassword", this);
    m_confirm = hiddenField("txtConfirm", this);
    form->addRow(QStringLiteral("&New password:"), m_new);
    form->addRow(QStringLiteral("&Confirm:"), m_confirm);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSetPassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(mode == Mode::Change
                                     ? QStringLiteral("Type the old password, then the new one twice.")
                                     : QStringLiteral("Choose a password for this account: at least %1 characters, typed twice.")
                                           .arg(Startup::MinPasswordLength),
                                 this));
    layout->addLayout(form);
    layout->addWidget(buttons);

    if (m_old) setTabOrder(m_old, m_new);
    setTabOrder(m_new, m_confirm);
    setTabOrder(m_confirm, ok);
    // The size is fixed after the layout holds its rows, because sizeHint() is worked out from
    // them; the old-password row makes the box taller in Mode::Change.
    setFixedSize(sizeHint());
    (m_old ? m_old : m_new)->setFocus();
}

frmSetPassword::~frmSetPassword()
{
    // The fields are child widgets and still exist here, since ~QWidget deletes them after this
    // body has run. m_old is null for a new password.
    for (QLineEdit* field : {m_old, m_new, m_confirm})
        if (field) field->clear();
}

QString frmSetPassword::oldPassword() const { return m_old ? m_old->text() : QString(); }
QString frmSetPassword::newPassword() const { return m_new->text(); }

void frmSetPassword::accept()
{
    // An empty text means there is no objection.
    const QString problem = Startup::newPasswordProblem(m_new->text(), m_confirm->text());
    if (problem.isEmpty()) {
        QDialog::accept();
        return;
    }
    MessageHost::current().msgBox(problem, Msg::OKOnly | Msg::Exclamation, windowTitle());
    // The box stays open with the confirmation emptied and the new password selected, so the next
    // keystroke replaces it; m_old keeps its text.
    m_confirm->clear();
    m_new->selectAll();
    m_new->setFocus();
}

std::optional<QString> frmSetPassword::ask(const QString& user, QWidget* parent, const QString& title)
{
    frmSetPassword box(user, Mode::New, parent, title);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.newPassword();
}

std::optional<Startup::PasswordChange> frmSetPassword::askChange(const QString& user, QWidget* parent)
{
    frmSetPassword box(user, Mode::Change, parent, QStringLiteral("Change Password"));
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    // The old password is passed on as typed; nothing in this box compares it with the account's.
    return Startup::PasswordChange{box.oldPassword(), box.newPassword()};
}
