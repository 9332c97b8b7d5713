#include "sdk/AnalyticsTracker.h"

#include "core/services/CoreService.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/objects/GameObject.h"
#include "runtime/testing/TestHost.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace Tarnwick::Oxbrel {
namespace {

// Records what the tracker sends, as "name {key=value, ...}".
class RecordingAnalytics final : public Velmora::CoreService, public Velmora::Firebase::IFirebaseService {
public:
    void LogEvent(const std::string& name) override { events.push_back(name); }
    void LogEvent(const std::string& name, const Velmora::Firebase::AnalyticsParameters& parameters) override {
        std::string text = name + " {";
        for (const auto& [key, value] : parameters)
            text += (text.back() == '{' ? "" : ", ") + key + "=" + std::any_cast<std::string>(value);
        events.push_back(text + "}");
    }
    void LogEventOnce(const std::string& name) override { events.push_back("once " + name); }
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    void SetUserPropertyString(const std::string&, const std::string&) override {}
    [[nodiscard]] std::string AppInstanceId() const override { return {}; }
    void AppInstanceId(std::string) override {}
    std::vector<std::string> events;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

class AnalyticsTrackerTest : public testing::Test {
protected:
    void SetUp() override {
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        tracker = &host.world().CreateGameObject("Tracker").AddComponent<AnalyticsTracker>();
        tracker->analyticsService = &analytics;
    }
    // Frames until the report has settled (the probe answers on the network thread), 3 s at most.
    void Settle(const std::function<bool()>& settled) {
        for (int i = 0; i < 600 && !settled(); ++i) {
            host.RunFrames(1);
            Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    Runtime::TestHost host;
    RecordingAnalytics analytics;
    AnalyticsTracker* tracker = nullptr;
};

TEST_F(AnalyticsTrackerTest, DisplaysAndFillsAreReportedAndBannersAreNot) {
    tracker->TrackDisplay(AdType::rewarded, "double_reward");
    tracker->TrackDisplay(AdType::interstitial, "afterGame");
    tracker->TrackFill(AdType::rewarded);
    tracker->TrackDisplay(AdType::banner, "x");
    tracker->TrackFill(AdType::banner);
    tracker->TrackAdFail(AdType::banner, "x");
    host.RunFrames(2);
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"ad {ad_location=double_reward, ad_type=rewarded}", "ad_video {ad_location=double_reward}",
                                        "ad {ad_location=afterGame, ad_type=interstitial}", "ad_fill {ad_type=rewarded}"}));
}

TEST_F(AnalyticsTrackerTest, AFailureIsReportedOnlyWhenTheProbeAnswersBelow400) {
    Testing::LoopbackServer server;
    server.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    server.AddStall("/stalled");
    server.Start();
    const struct {
        const char* path;
        bool reported;
    } cases[] = {{"/ok", true}, {"/missing", false}, {"/stalled", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Testing::LogCapture log;
        analytics.events.clear();
        tracker->connectivityProbeUrl = server.Url(c.path);
        tracker->probeTimeoutSeconds = 0.3f;
        tracker->TrackAdFail(AdType::interstitial, "afterGame");
        Settle([&] { return !analytics.events.empty() || log.Contains("No internet connection"); });
        host.RunFrames(2);
        EXPECT_EQ(analytics.events, c.reported ? std::vector<std::string>{"ad_fail {ad_location=afterGame, ad_type=interstitial}"}
                                               : std::vector<std::string>{});
        EXPECT_EQ(log.Contains("No internet connection"), !c.reported);
    }
}

TEST_F(AnalyticsTrackerTest, ADiagonalOfSevenInchesIsATablet) {
    EXPECT_TRUE(AnalyticsTracker::IsTablet(0, 1400, 200.0f, 200.0f));  // 7.0 inches
    EXPECT_FALSE(AnalyticsTracker::IsTablet(0, 1398, 200.0f, 200.0f)); // 6.99 inches
    EXPECT_TRUE(AnalyticsTracker::IsTablet(1600, 2560, 240.0f, 240.0f));
    EXPECT_FALSE(AnalyticsTracker::IsTablet(1080, 1920, 0.0f, 0.0f));   // no density: not a tablet
}

} // namespace
} // namespace Tarnwick::Oxbrel
