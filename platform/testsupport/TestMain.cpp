// main() of every test program: a QApplication on the offscreen platform, settings and user
// data in folders of the run's own, a fixed clock left to each test, and a scripted message host.
#include "platform/MessageHost.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    Settings::setRoot(settingsDir.path());
    QTemporaryDir dataDir;
    Paths::setUserDataFolder(dataDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
