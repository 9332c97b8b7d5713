/*
 * Checks which events the tracker reports for ads and tablets, using an analytics service that
 * only writes down what it is sent. Displays and fills are compared after a few frames. An ad
 * failure first goes through a connectivity probe, answered by a local server on another thread,
 * so that test has to keep running frames and callbacks until an outcome appears. The tablet test
 * instead steers a simulated display and the current device, both shared by the whole process, and
 * puts them back at the end.
 */
#include "sdk/AnalyticsTracker.h"

#include "core/services/CoreService.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/display/ActivityDisplay.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/platform/Device.h"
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
        // An opening brace at the end of the text marks the first pair, which takes no comma. The
        // cast throws if a value is not a std::string, so a parameter sent with another type fails
        // the test.
        for (const auto& [key, value] : parameters)
            text += (text.back() == '{' ? "" : ", ") + key + "=" + std::any_cast<std::string>(value);
        events.push_back(text + "}");
    }
    // The prefix lets a test tell an event sent once from the same name sent through LogEvent.
    void LogEventOnce(const std::string& name) override { events.push_back("once " + name); }
    // The interface requires the remaining methods, but nothing they receive is recorded.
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
        // The calling thread is registered as the main one before the tracker exists.
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        tracker = &host.world().CreateGameObject("Tracker").AddComponent<AnalyticsTracker>();
        // The recorder is put in before any frame runs, so nothing the tracker sends from then on
        // goes elsewhere.
        tracker->analyticsService = &analytics;
    }
    // Frames until the report has settled (the probe answers on the network thread), 3 s at most.
    void Settle(const std::function<bool()>& settled) {
        // 600 rounds of 5 ms make the 3 s. Running out of time is not reported here; the caller's
        // own expectations have to notice it.
        for (int i = 0; i < 600 && !settled(); ++i) {
            host.RunFrames(1);
            // Work handed over by the network thread waits until this thread runs it, so without
            // this call the probe's answer would never reach the tracker.
            Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
            // Simulated frames pass almost at once; the sleep gives the network thread real time
            // to answer.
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
    // The banner calls cover display, fill and failure, and none of them may add to the list
    // expected below. A rewarded display gives two events, an interstitial one.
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
        // A new capture for each case, so the message logged for one path cannot end the wait or
        // satisfy the check for the next.
        Testing::LogCapture log;
        analytics.events.clear();
        tracker->connectivityProbeUrl = server.Url(c.path);
        // Short enough for the stalled path to time out well within the 3 s that Settle allows.
        tracker->probeTimeoutSeconds = 0.3f;
        tracker->TrackAdFail(AdType::interstitial, "afterGame");
        // Either outcome ends the wait. Waiting for the event alone would make every unreported
        // case run to the limit.
        Settle([&] { return !analytics.events.empty() || log.Contains("No internet connection"); });
        // Two more frames let a second or late report show up before the comparison.
        host.RunFrames(2);
        EXPECT_EQ(analytics.events, c.reported ? std::vector<std::string>{"ad_fail {ad_location=afterGame, ad_type=interstitial}"}
                                               : std::vector<std::string>{});
        // The outcomes exclude each other: a reported failure logs no missing connection, and an
        // unreported one has to log it.
        EXPECT_EQ(log.Contains("No internet connection"), !c.reported);
    }
}

TEST_F(AnalyticsTrackerTest, ADiagonalOfSevenInchesIsATablet) {
    // With a width of 0 the diagonal is just the height: 1400 / 200 = 7.0, and the limit itself
    // counts as a tablet.
    EXPECT_TRUE(AnalyticsTracker::IsTablet(0, 1400, 200.0f, 200.0f));  // 7.0 inches
    EXPECT_FALSE(AnalyticsTracker::IsTablet(0, 1398, 200.0f, 200.0f)); // 6.99 inches
    EXPECT_TRUE(AnalyticsTracker::IsTablet(1600, 2560, 240.0f, 240.0f));
    // Dividing by a density of zero would give an infinite diagonal and so a tablet; the expected
    // answer is false.
    EXPECT_FALSE(AnalyticsTracker::IsTablet(1080, 1920, 0.0f, 0.0f));   // no density: not a tablet
}

// The tablet test asks the activity's display for its densities, call by call as on a device, and
// takes the pixel size from the screen. A call that throws, or no display plug-in, counts as a phone.
TEST_F(AnalyticsTrackerTest, TheTabletTestReadsTheDefaultDisplaysDensities) {
    using NativePlugins::IActivityDisplay;
    struct Case {
        const char* name;
        int width, height;
        float dpi;
        const char* scenario; // JSON of the display's classes
        bool bridge;
        bool reportsNoTablet;
    };
    // 1080 x 1920 at 420 is about 5.25 inches. With a vertical density of 150 the height alone
    // becomes 12.8 inches, which makes it a tablet. The throwing and missing cases use the size of
    // a tablet, so only the failure can explain a phone result.
    const Case cases[] = {
        {"phone", 1080, 1920, 420.0f, "{}", true, true},
        {"tablet", 1600, 2560, 240.0f, "{}", true, false},
        {"a lower vertical density makes it a tablet", 1080, 1920, 420.0f,
         R"({"android.view.Display": {"getMetrics": {"values": {"ydpi": 150}}}})", true, false},
        {"the window manager throws", 1600, 2560, 240.0f,
         R"({"android.app.Activity": {"getWindowManager": {"outcome": "throws"}}})", true, true},
        {"the metrics throw", 1600, 2560, 240.0f,
         R"({"android.view.Display": {"getMetrics": {"outcome": "throws"}}})", true, true},
        {"no display plug-in", 1600, 2560, 240.0f, "{}", false, true},
    };
    // Names the classes and methods the scenarios can refer to; each scenario is parsed against
    // it.
    NativePlugins::PluginCatalogue catalogue;
    catalogue.Register(IActivityDisplay::ActivityClass, {IActivityDisplay::GetWindowManagerMethod});
    catalogue.Register(IActivityDisplay::WindowManagerClass, {IActivityDisplay::GetDefaultDisplayMethod});
    catalogue.Register(IActivityDisplay::DisplayClass, {IActivityDisplay::GetMetricsMethod});
    const auto saved = Runtime::CurrentDevice();
    auto& simulation = NativePlugins::PluginSimulation::Current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the saved device, so values set by one do not carry over to the
        // next.
        auto device = saved;
        device.screenWidth = c.width;
        device.screenHeight = c.height;
        device.dpi = c.dpi;
        Runtime::SetCurrentDevice(device);
        // Clearing the simulation first leaves the log with this case's calls only, which the
        // exact count below depends on.
        simulation.Reset();
        auto parsed = NativePlugins::PluginScenario::Parse(c.scenario, "display.json", catalogue);
        // Checked before the scenario is moved out, since dereferencing an empty result would be
        // undefined.
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        simulation.SetScenario(std::move(*parsed.scenario));
        // A null bridge stands for a device without the display plug-in.
        NativePlugins::PluginBridges::Set<IActivityDisplay>(
            c.bridge ? std::make_shared<NativePlugins::SimulatedActivityDisplay>() : nullptr);
        analytics.events.clear();

        tracker->TrackNoTablet();

        // No frame runs in between, so the report has to be made within the call itself.
        EXPECT_EQ(analytics.events,
                  c.reportsNoTablet ? std::vector<std::string>{"once no_tablet"} : std::vector<std::string>{});
        // A throwing call cuts the chain short, and without a bridge nothing is called, so the
        // full sequence is expected only in the other cases.
        if (c.bridge && std::string_view(c.scenario).find("throws") == std::string_view::npos) {
            const auto calls = simulation.CallLog();
            ASSERT_EQ(calls.size(), 4u); // the three calls, then the filled metrics
            EXPECT_EQ(calls[0].methodName, "getWindowManager");
            EXPECT_EQ(calls[1].methodName, "getDefaultDisplay");
            EXPECT_EQ(calls[2].methodName, "getMetrics");
            EXPECT_EQ(calls[3].kind, NativePlugins::PluginLogEntry::Kind::Answer);
        }
    }
    // The bridge, the simulation and the device outlive this test, so they are reset for whatever
    // runs next in the process.
    NativePlugins::PluginBridges::Set<IActivityDisplay>(nullptr);
    simulation.Reset();
    Runtime::SetCurrentDevice(saved);
}

} // namespace
} // namespace Tarnwick::Oxbrel
