/*
 * Checks the wait that holds back the consent store until its data container is loaded. The wait
 * listens to a success and a failure event and has a time limit; whichever comes first for its own
 * container ends it, once. Failure and time-out also count as ready, with a warning, so start-up
 * can go on.
 */
#include "services/privacy/data/IConsentStatusData.h"

#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::Privacy::Data {
namespace {

TEST(DataServiceConsentStore, TheWaitEndsWithItsOwnContainerItsFailureOrTheTimeOut) {
    const struct {
        const char* name;
        // Raises one of the two events, or neither.
        std::function<void(Event<const std::string&>&, Event<const std::string&>&)> happen;
        // Simulated seconds to run after that: 0 where the event itself must end the wait, 10.1 to
        // pass the 10 s limit.
        double seconds;
        bool ready;
        const char* warning;
    } cases[] = {
        {"another container loads", [](auto& ok, auto&) { ok.Raise("Cloud"); }, 0.5, false, nullptr},
        {"its own container loads", [](auto& ok, auto&) { ok.Raise("Local"); }, 0.0, true, nullptr},
        {"its container fails", [](auto&, auto& failed) { failed.Raise("Local"); }, 0.0, true,
         "the container 'Local' failed to load"},
        {"nothing happens", [](auto&, auto&) {}, 10.1, true, "the container 'Local' did not load in 10 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::TestHost host;
        Testing::LogCapture log;
        Event<const std::string&> succeeded, failed;
        int ready = 0;
        const auto wait = DataServiceConsentStatusData::WaitForContainer(succeeded, failed, "Local", 10.0f,
                                                                          [&ready] { ++ready; });
        c.happen(succeeded, failed);
        host.RunFor(c.seconds);
        // In the first case "Cloud" loads while the wait is for "Local", so the count is still 0.
        EXPECT_EQ(ready, c.ready ? 1 : 0);
        if (c.warning != nullptr) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
        succeeded.Raise("Local"); // nothing runs twice
        // Runs past the limit as well, so a time-out left active after the wait ended would show
        // up as a second call. For the first case, the event just raised is what ends the wait.
        host.RunFor(11.0);
        EXPECT_EQ(ready, 1);
        int late = 0;
        DataServiceConsentStatusData::AddCallback(*wait, [&late] { ++late; });
        EXPECT_EQ(late, 1); // a wait that is over answers at once
    }
}

} // namespace
} // namespace Velmora::Privacy::Data
