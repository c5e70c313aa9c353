#pragma once
// "Set Password": a new password typed twice, hidden, for an account; with the old password
// first when an account changes its own. The box refuses a short or mistyped password and stays
// open; the passwords live only in the box and in the call that stores the hash.
#include "core/Startup.h"
#include <QDialog>
#include <optional>

class QLineEdit;

class frmSetPassword : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Change };
    explicit frmSetPassword(const QString& user, Mode mode = Mode::New, QWidget* parent = nullptr,
                            const QString& title = QStringLiteral("Set Password"));
    ~frmSetPassword() override;

    // The new password; nullopt when cancelled.
    static std::optional<QString> ask(const QString& user, QWidget* parent = nullptr,
                                      const QString& title = QStringLiteral("Set Password"));
    static std::optional<Startup::PasswordChange> askChange(const QString& user, QWidget* parent = nullptr);

    QString oldPassword() const;
    QString newPassword() const;

    // OK: closes only when the new password may be used; otherwise says why.
    void accept() override;

private:
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};
