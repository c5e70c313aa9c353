// main() of every test program: a QApplication on the offscreen platform, settings and user
// data in folders of the run's own, a fixed clock left to each test, and a scripted message host.
#include "platform/MessageHost.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
// Under the sanitizers any report, a leak included, stops the test with a failing exit code,
// however the test is started. Options set in the environment still come on top.
extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:exitcode=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
#endif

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
