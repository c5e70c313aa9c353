// main() of every test program: a QApplication on the offscreen platform, settings in a
// folder of the run's own, a fixed clock left to each test, and a scripted message host.
#include "platform/MessageHost.h"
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
