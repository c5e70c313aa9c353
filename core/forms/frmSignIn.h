#pragma once
// The sign-in box: asks for the workgroup account's password when the account has one.
// The password lives only in the box and in the call that signs in; it is never stored.
#include <QDialog>
#include <optional>

class QLineEdit;
class QLabel;

class frmSignIn : public QDialog {
    Q_OBJECT
public:
    // program names the program signing in, in the box's title ("Tavrel" when empty).
    explicit frmSignIn(const QString& user, QWidget* parent = nullptr, const QString& program = QString());
    ~frmSignIn() override;

    // nullopt when cancelled.
    static std::optional<QString> ask(const QString& user, QWidget* parent = nullptr,
                                      const QString& program = QString());

    QString password() const;

private:
    QLabel* m_user;
    QLineEdit* m_password;
};
