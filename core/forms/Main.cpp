#include "core/forms/Main.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/frmMain.h"
#include "core/forms/frmSetPassword.h"
#include "core/forms/frmSignIn.h"
#include "core/forms/frmSplash.h"
#include "core/forms/rptMaster.h"
#include <QApplication>

namespace TavrelGlobal {

int Main(const QStringList& arguments)
{
    const Proc proc("TavrelGlobal_Main");
    auto* splash = new frmSplash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        gDaysInMonth[m][0] = days[m];
        gDaysInMonth[m][1] = m == 1 ? 29 : days[m];
    }

    auto* main = new frmMain;
    gMainForm = main;
    main->setAttribute(Qt::WA_DeleteOnClose);
    rptMaster::installReportWindows([main](QWidget* preview) { main->showChild(preview, frmMain::Placing::Maximized); });
    const Startup::LoadResult loaded = main->MDIForm_Load(
        arguments,
        [splash](const QString& user) {
            splash->hide();
            return frmSignIn::ask(user);
        },
        [splash](const QString& user) {
            splash->hide();
            return frmSetPassword::ask(user);
        });
    splash->close();
    delete splash;
    if (loaded.endProgram) {
        delete main;
        return 1;
    }
    main->showRestored();
    return QApplication::exec();
}

}  // namespace TavrelGlobal
