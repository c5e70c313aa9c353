// faultlens: lists Hestra's error log newest first, refreshes it with an alert, prints and clears it.
#include "core/forms/GuardedApplication.h"
#include "core/Startup.h"
#include "core/forms/frmSetPassword.h"
#include "core/forms/frmSignIn.h"
#include "logviewer/forms/frmError.h"
#include "platform/MessageHost.h"
#include "platform/ui/QtMessageHost.h"

// Installs the message host before the window exists, because sign-in can already show messages.
// When Form_Load() declines, the event loop is never entered and the exit code stays 0.
int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(Faultlens::Caption);
    QtMessageHost messages;
    MessageHost::install(&messages);

    int code = 0;
    {
        // The inner block destroys the window before the message host is taken away, so the window
        // never outlives the host it reports to.
        frmError window;
        if (window.Form_Load(
                Faultlens::accountFrom(QApplication::arguments().mid(1)),
                [](const QString& user) { return frmSignIn::ask(user, nullptr, Faultlens::Caption); },
                [](const QString& user) { return frmSetPassword::ask(user); })) {
            window.show();
            code = QApplication::exec();
        }
    }
    MessageHost::install(nullptr);
    return code;
}
