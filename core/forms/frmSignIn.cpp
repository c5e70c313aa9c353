/*
 * Builds a modal box with the user's name and a masked password field, and returns what was typed.
 * ask() is the whole round trip: it creates the box, runs it and reads the password after OK; the
 * caller tells a cancel from an entry by the optional.
 */
#include "core/forms/frmSignIn.h"
#include "core/TavrelGlobal.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSignIn::frmSignIn(const QString& user, QWidget* parent, const QString& program) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSignIn"));
    setWindowTitle(QStringLiteral("Sign In - %1").arg(program.isEmpty() ? TavrelGlobal::AppTitle : program));
    setModal(true);

    m_user = new QLabel(user, this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User:"), m_user);
    form->addRow(QStringLiteral("&Password:"), m_password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The workgroup account needs its password."), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    // sizeHint is right only once the layout holds its rows, so the size is fixed last.
    setFixedSize(sizeHint());
    m_password->setFocus();
}

frmSignIn::~frmSignIn()
{
    m_password->clear();
}

QString frmSignIn::password() const { return m_password->text(); }

// OK with an empty field gives an empty string, not nullopt. The result is taken before box is
// destroyed, so the clear() in the destructor does not affect it.
std::optional<QString> frmSignIn::ask(const QString& user, QWidget* parent, const QString& program)
{
    frmSignIn box(user, parent, program);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.password();
}
