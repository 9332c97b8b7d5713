/*
 * Tests how the Android advertising id service turns plug-in answers into results, a cached
 * consent status and change events. Script loads timed answers into the process-wide plug-in
 * simulation, a request is made with Collect as its callback, and Run advances time until the
 * answer or the time-out is due. Results and status changes land in separate lists, because a
 * caller gets a result for every request while a change is raised only when the status differs.
 */
#include "services/advertisingid/AndroidAdvertisingIdService.h"

#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/testing/TestHost.h"
#include "tests/services/support/RunPumped.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velmora::AdvertisingId {
namespace {

using NativePlugins::IGoogleAdvertisingId;
using Privacy::ConsentStatus;

// One scripted plug-in answer. The delay of 0.5 s fits inside the usual Run(1.0); without a value
// the script gets null instead of a number.
struct Answer {
    bool limited = false;
    std::string id;
    std::string error;
    std::optional<double> delay = 0.5;
};

class AdvertisingIdServiceTest : public testing::Test {
protected:
    void SetUp() override {
        Utility::ThreadUtility::SetMainThreadId();
        simulation_.Reset();
        NativePlugins::PluginBridges::Set<IGoogleAdvertisingId>(
            std::make_shared<NativePlugins::SimulatedGoogleAdvertisingId>());
        // The listener is connected before Initialize, so a change raised during start-up would be
        // seen too. The thread flag is combined with &&: one call on a wrong thread keeps it false
        // for good.
        changes_ = service_.ConsentStatusChanged().Add([this](ConsentStatus status) {
            changes.push_back(status);
            changedOnMainThread = changedOnMainThread && std::this_thread::get_id() == mainThread_;
        });
        service_.Initialize();
    }
    void TearDown() override {
        NativePlugins::PluginBridges::Clear();
        simulation_.Reset();
    }
    // Builds the scenario as JSON text. {false, "id-1", ""} becomes {"values": {"id": "id-1",
    // "isLimitAdTrackingEnabled": false, "errorMessage": ""}, "delay": 0.500000}. Strings are
    // inserted unescaped, so ids and errors must not hold quotes or backslashes. The address
    // comparison leaves out the comma before the first entry.
    void Script(const std::vector<Answer>& answers) {
        std::string json = R"({"com.velmora.gaid.GoogleAdvertisingId": {"fetchAdvertisingIdInfo": [)";
        for (const auto& answer : answers)
            json += std::string(&answer == &answers.front() ? "" : ",") + R"({"values": {"id": ")" + answer.id +
                    R"(", "isLimitAdTrackingEnabled": )" + (answer.limited ? "true" : "false") +
                    R"(, "errorMessage": ")" + answer.error + R"("}, "delay": )" +
                    (answer.delay ? std::to_string(*answer.delay) : "null") + "}";
        auto parsed = NativePlugins::PluginScenario::Parse(json + "]}}", "test", catalogue_);
        // A failed ASSERT leaves only this helper; the calling test goes on without a scenario.
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        simulation_.SetScenario(std::move(*parsed.scenario));
    }
    void Run(double seconds) { ServicesTesting::RunPumped(host_, seconds); }
    std::vector<AdvertisingIdInfo> results;
    AdvertisingIdInfoCallback Collect() {
        return [this](const AdvertisingIdInfo& info) { results.push_back(info); };
    }

    NativePlugins::PluginCatalogue catalogue_ = [] {
        NativePlugins::PluginCatalogue made;
        made.Register(IGoogleAdvertisingId::ClassName, {IGoogleAdvertisingId::FetchMethod});
        return made;
    }();
    Runtime::TestHost host_;
    NativePlugins::PluginSimulation& simulation_ = NativePlugins::PluginSimulation::Current();
    Android::AndroidAdvertisingIdService service_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    ScopedConnection changes_;
    std::vector<ConsentStatus> changes;
    // Starts true, so it proves something only together with a check that `changes` is not empty.
    bool changedOnMainThread = true;
};

TEST_F(AdvertisingIdServiceTest, TheFirstAnswerRaisesTheChangeOnTheMainThreadAndTwoCallersShareOneRequest) {
    Script({{false, "id-1", ""}});
    service_.GetAdvertisingIdInfoAsync(Collect());
    // The second request comes before the 0.5 s answer, so it joins the pending one: a single
    // plug-in call has to serve both callbacks.
    service_.GetAdvertisingIdInfoAsync(Collect());
    Run(1.0);
    EXPECT_EQ(simulation_.CallLog(IGoogleAdvertisingId::ClassName, IGoogleAdvertisingId::FetchMethod).size(), 1U);
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].Id, "id-1");
    EXPECT_EQ(results[1].Id, "id-1");
    EXPECT_EQ(results[0].ConsentStatus, ConsentStatus::Granted);
    EXPECT_EQ(changes, std::vector<ConsentStatus>{ConsentStatus::Granted});
    EXPECT_TRUE(changedOnMainThread);
    EXPECT_EQ(service_.GetCachedConsentStatus(), ConsentStatus::Granted);
}

// Each case asks twice, one simulated second apart, so the second request starts a new plug-in
// call. The first answer is always "id-1", Granted. A second Granted answer leaves "id-1" cached
// and raises nothing; Denied or an error replaces the cached entry and raises a change.
TEST_F(AdvertisingIdServiceTest, AnswersBecomeStatusesAndOnlyChangedStatusesReplaceTheCache) {
    const struct {
        Answer second;
        ConsentStatus status;
        std::string cachedId;
        std::vector<ConsentStatus> changes;
    } cases[] = {
        {{false, "id-2", ""}, ConsentStatus::Granted, "id-1", {ConsentStatus::Granted}},
        {{true, "id-2", ""}, ConsentStatus::Denied, "id-2", {ConsentStatus::Granted, ConsentStatus::Denied}},
        {{false, "", "no play services"}, ConsentStatus::Unknown, "", {ConsentStatus::Granted, ConsentStatus::Unknown}},
    };
    for (const auto& c : cases) {
        SetUp();
        // A new service per case starts with an empty cache. The fixture's listener belongs to
        // service_, so this one needs its own.
        Android::AndroidAdvertisingIdService fresh;
        changes.clear();
        results.clear();
        auto connection = fresh.ConsentStatusChanged().Add([this](ConsentStatus status) { changes.push_back(status); });
        Script({{false, "id-1", ""}, c.second});
        fresh.GetAdvertisingIdInfoAsync(Collect());
        Run(1.0);
        fresh.GetAdvertisingIdInfoAsync(Collect());
        Run(1.0);
        ASSERT_EQ(results.size(), 2U);
        EXPECT_EQ(results[1].ConsentStatus, c.status);
        EXPECT_EQ(results[1].ErrorMessage, c.second.error);
        EXPECT_EQ(fresh.GetCachedConsentStatus(), c.status);
        EXPECT_EQ(fresh.CachedAdvertisingIdInfo()->Id, c.cachedId);
        EXPECT_EQ(changes, c.changes);
        TearDown();
    }
}

TEST_F(AdvertisingIdServiceTest, NoAnswerEndsInATimeOutAndALateAnswerStillCounts) {
    Testing::LogCapture log;
    // The answer is due at 8 s, beyond the 5 s limit. The runs stop at 4.9 s, just before the
    // time-out, at 5.1 s, just after it, and at 8.1 s, after the late answer.
    Script({{false, "late-id", "", 8.0}});
    service_.GetAdvertisingIdInfoAsync(Collect());
    Run(4.9);
    EXPECT_TRUE(results.empty());
    Run(0.2);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_FALSE(results[0].IsSupported);
    EXPECT_EQ(results[0].ConsentStatus, ConsentStatus::Unknown);
    EXPECT_EQ(results[0].ErrorMessage, "timeout");
    EXPECT_TRUE(log.Contains("AndroidAdvertisingIdService::GetAdvertisingIdInfo got no answer in 5 s."));
    // The time-out reports Unknown to the caller but is not a change of status.
    EXPECT_TRUE(changes.empty());
    Run(3.0);
    // The late answer updates the cache and raises the change, but the callback that already got
    // the time-out is not called again.
    EXPECT_EQ(results.size(), 1U);
    EXPECT_EQ(service_.GetCachedConsentStatus(), ConsentStatus::Granted);
    EXPECT_EQ(changes, std::vector<ConsentStatus>{ConsentStatus::Granted});
    // The advertising id itself must stay out of the log.
    EXPECT_FALSE(log.Contains("late-id"));
}

} // namespace
} // namespace Velmora::AdvertisingId
