/*
 * Ties the window name "check_laser" to a factory that makes a new APLaser on each call.
 */
#include "checks/forms/CheckRunWindows.h"
#include "checks/forms/APLaser.h"
#include "core/MenuRegistry.h"

namespace CheckRunWindows {

void install()
{
    MenuRegistry::registerWindow(QStringLiteral("check_laser"), [] { return new APLaser; });
}

}  // namespace CheckRunWindows
