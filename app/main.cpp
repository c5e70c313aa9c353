// tavrel: the main program. Installs the window-system pieces that the logic reaches through
// hooks (message boxes, the entry-field class), lets each layer register its menu entries, then
// runs start-up.
#include "core/MenuRegistry.h"
#include "core/TavrelGlobal.h"
#include "ledger/forms/Categories.h"
#include "ledger/forms/CompanyDepartment.h"
#include "core/forms/frmMain.h"
#include "platform/MessageHost.h"
#include "platform/ui/QtMessageHost.h"
#include "textentry/Tessary.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TavrelGlobal::AppTitle);
    QApplication::setApplicationVersion(TavrelGlobal::ProgramVersion);

    QtMessageHost messages;
    MessageHost::install(&messages);
    Tessary::registerClass();

    // Each later layer's entries; what is not registered stays disabled.
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_categories"), [] { return new Categories; });
    MenuRegistry::registerWindow(QStringLiteral("mnutaskstasks_company"), [] { return new CompanyDepartment; });

    const int code = TavrelGlobal::Main(QApplication::arguments().mid(1));
    MessageHost::install(nullptr);
    return code;
}
