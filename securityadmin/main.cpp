// wardrel: keeps the workgroup's users, groups and membership and the table permissions of
// Hestra's database.
#include "core/forms/GuardedApplication.h"
#include "core/forms/frmSetPassword.h"
#include "core/forms/frmSignIn.h"
#include "platform/MessageHost.h"
#include "platform/ui/QtMessageHost.h"
#include "securityadmin/forms/HestraDbSec.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(Wardrel::AppName);
    QtMessageHost messages;
    // Installed before the sign-in, which may already have to show a message.
    MessageHost::install(&messages);

    int code = 0;
    {
        // The inner block destroys the window and then admin while the message host is still
        // installed.
        Wardrel::SecurityAdmin admin;
        if (admin.start([](const QString& user) { return frmSignIn::ask(user, nullptr, Wardrel::AppName); },
                        [](const QString& user) { return frmSetPassword::ask(user); })) {
            HestraDbSec window(admin);
            window.show();
            code = QApplication::exec();
        }
    }
    // Taken out before messages goes out of scope. The exit code stays 0 when start returns false.
    MessageHost::install(nullptr);
    return code;
}
