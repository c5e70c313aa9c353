/*
 * Checks that an exception thrown while an event is delivered stays inside the wrapper and ends as
 * one message box and one row in the error log. The fixture supplies both ends: a fresh database
 * in the global gHestraDb for the rows and a scripted host for the boxes. A delivery that throws
 * nothing passes its own answer through.
 */
#include "core/forms/GuardedApplication.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class GuardedDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        TavrelGlobal::gHestraDb = DataFolder::createHestraDb(hestraDb.target());
        MessageHost::install(&messages);
    }
    void TearDown() override
    {
        // The host was installed by address and is a member of the fixture, so it is withdrawn
        // before it is destroyed.
        MessageHost::install(nullptr);
        TavrelGlobal::gHestraDb.reset();
    }
    testsupport::TempFolder folder;
    testsupport::TestDatabase hestraDb{folder, DataFolder::HestraDbName};
    ScriptedMessageHost messages;
};

TEST_F(GuardedDelivery, AFailureInAnEventHandlerIsShownAndLoggedAndTheProgramGoesOn)
{
    const struct { const char* what; std::function<void()> fail; int number; } cases[] = {
        {"an AppError", [] { throw AppError(6, QStringLiteral("Overflow")); }, 6},
        {"a standard exception", [] { throw std::runtime_error("out of room"); }, 0},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        bool handled = false;
        // The callback's own false is never reached, so a true answer can come only from the
        // wrapper's handling of the exception.
        EXPECT_NO_THROW(handled = GuardedApplication::deliverReporting([&] { c.fail(); return false; })) << c.what;
        EXPECT_TRUE(handled) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("The last action could not be completed."))) << c.what;
        if (c.number) {
            EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Overflow"))) << c.what;
        }
    }
    EXPECT_EQ(TavrelGlobal::gHestraDb->scalar(QStringLiteral("SELECT count(*) FROM \"Error Log\"")).toLongLong(), 2);
    // A delivery that succeeds answers as it answered.
    EXPECT_FALSE(GuardedApplication::deliverReporting([] { return false; }));
    // Still the one box of the last case; success adds none.
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
