/*
 * Plays banner, interstitial and rewarded adverts through the bridge interfaces and compares the
 * events a listener receives. A show call takes an ad id, a host page and a JSON description
 * naming a creative file; the simulated view builds its screen in the test world and reports from
 * another thread. Tests run frames so that events arrive, then press buttons found by their object
 * path or let a scripted answer close the advert.
 */
#include "plugins/webview/SimulatedWebView.h"

#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/Selectable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace NativePlugins {
namespace {

const std::filesystem::path Fixtures = std::filesystem::path(ROVANTO_FIXTURES_DIR) / "crosspromo";

// The path goes into the JSON text unescaped, so it must hold no quotes or backslashes.
std::string Description(const std::string& file) {
    return R"({"$asset_path_0$":")" + (Fixtures / file).string() + R"("})";
}

// Keeps every event and whether it came off the main thread.
class RecordingListener final : public IWebViewAdEventListener {
public:
    void OnAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) override {
        const std::lock_guard lock(mutex_);
        // One string for each event: ad a, event shown and data true give a:shown:true, and an
        // event without data ends in a colon.
        events_.push_back(adId + ":" + eventId + ":" + data);
        // One event on the main thread turns the flag false for good. It starts true, so it means
        // something only when events have arrived.
        offMain_ = offMain_ && std::this_thread::get_id() != main_;
    }
    // Returns a copy taken under the lock, since the worker may add events while the caller
    // compares.
    std::vector<std::string> Events() {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    bool OffMain() {
        const std::lock_guard lock(mutex_);
        return offMain_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
    bool offMain_ = true;
    // Taken at construction, so the listener has to be created on the main thread, as the fixture
    // does.
    const std::thread::id main_ = std::this_thread::get_id();
};

class SimulatedWebViewTest : public ::testing::Test {
protected:
    SimulatedWebViewTest() {
        // The type registry is global, so the static local registers the core types once for the
        // whole process, however many fixtures are built.
        static const bool registered = [] {
            Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        simulation.Reset();
        // Fills the catalogue that Script later checks class and method names against.
        RegisterSimulatedWebViews(catalogue);
        banner = PluginBridges::Share<IWebViewBanner>();
        interstitial = PluginBridges::Share<IWebViewInterstitial>();
        rewarded = PluginBridges::Share<IWebViewRewarded>();
    }
    ~SimulatedWebViewTest() override {
        simulation.Reset();
        // The bridges are reached through static calls and outlive the fixture, so they are
        // emptied to keep these views out of the next test.
        PluginBridges::Set<IWebViewBanner>(nullptr);
        PluginBridges::Set<IWebViewInterstitial>(nullptr);
        PluginBridges::Set<IWebViewRewarded>(nullptr);
    }
    // The assertion returns from this helper only: on a bad script the test is marked failed but
    // goes on without the scenario.
    void Script(const std::string& json) {
        auto parsed = PluginScenario::Parse(json, "test", catalogue);
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        simulation.SetScenario(std::move(*parsed.scenario));
    }
    const std::string host = (Fixtures / "host.html").string();

    // Declared before the views and so destroyed after them, which keeps the world alive while
    // they go.
    Runtime::TestHost testHost;
    PluginCatalogue catalogue;
    PluginSimulation& simulation = PluginSimulation::Current();
    std::shared_ptr<IWebViewBanner> banner;
    std::shared_ptr<IWebViewInterstitial> interstitial;
    std::shared_ptr<IWebViewRewarded> rewarded;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(SimulatedWebViewTest, BannersReportShownOverrideHiddenAndUnloadedFromTheWorker) {
    banner->SetAdEventListener(listener);
    banner->ShowBanner("a", host, Description("banner.png"));
    testHost.RunFrames(2);
    EXPECT_NE(testHost.world().Find(std::string(SimulatedWebViewBanner::CanvasObjectName) + "/Banner"), nullptr);
    // No frame runs between this call and the last show, yet the events must keep call order.
    // Showing b while a is up first reports the override of a.
    banner->ShowBanner("b", host, Description("banner.png"));
    banner->HideBanner();
    banner->UnloadBanner();
    // Two unusable creatives, a file that is absent and one that is a web page; both report shown
    // with false.
    banner->ShowBanner("c", host, Description("missing.png"));
    banner->ShowBanner("d", host, Description("host.html"));
    testHost.RunFrames(2);
    EXPECT_EQ(listener->Events(), (std::vector<std::string>{"a:shown:true", "a:override:", "b:shown:true", "b:hidden:",
                                                            "b:unloaded:", "c:shown:false", "d:shown:false"}));
    EXPECT_TRUE(listener->OffMain());
    // Failed shows count as calls too: a, b, c and d.
    EXPECT_EQ(simulation.CallCount(IWebViewBanner::ClassName, IWebViewBanner::ShowBannerMethod), 4u);
    EXPECT_EQ(testHost.world().Find(SimulatedWebViewBanner::CanvasObjectName), nullptr) << "unloaded";
}

TEST_F(SimulatedWebViewTest, AClickOnTheCreativeIsReported) {
    interstitial->SetAdEventListener(listener);
    interstitial->ShowInterstitial("i", host, Description("fullscreen.png"));
    testHost.RunFrames(1);
    auto* content = testHost.world().Find(std::string("[sim] ") + IWebViewInterstitial::ClassName + "/Content");
    ASSERT_NE(content, nullptr);
    // Raising the button's event directly skips pointer input, so no event system is needed.
    content->GetComponent<Runtime::UI::Button>()->onClick.Raise();
    testHost.RunFrames(2);
    EXPECT_EQ(listener->Events(), (std::vector<std::string>{"i:shown:true", "i:click:"}));
}

TEST_F(SimulatedWebViewTest, TheRewardFollowsTheWatchTime) {
    rewarded->SetAdEventListener(listener);
    // One second of watching is too short and closes with hidden:false; six seconds earn the
    // reward and close with hidden:true.
    for (const double watched : {1.0, 6.0}) {
        rewarded->ShowRewarded("r", host, Description("fullscreen.png"));
        testHost.RunFor(watched);
        auto* close = testHost.world().Find(std::string("[sim] ") + IWebViewRewarded::ClassName + "/Close");
        ASSERT_NE(close, nullptr);
        close->GetComponent<Runtime::UI::Button>()->onClick.Raise();
        testHost.RunFrames(2);
    }
    EXPECT_EQ(listener->Events(),
              (std::vector<std::string>{"r:shown:true", "r:hidden:false", "r:shown:true", "r:hidden:true"}));
}

TEST_F(SimulatedWebViewTest, AScriptedWatchClosesByItself) {
    Script(R"({"com.tarnwick.crosspromotion.WebViewRewarded": {"ShowRewarded": [{"outcome": "watched", "delay": 2}]},
               "com.tarnwick.crosspromotion.WebViewInterstitial": {"ShowInterstitial": [{"outcome": "failure"}]}})");
    rewarded->SetAdEventListener(listener);
    rewarded->ShowRewarded("r", host, Description("fullscreen.png"));
    interstitial->SetAdEventListener(listener);
    interstitial->ShowInterstitial("i", host, Description("fullscreen.png"));
    testHost.RunFor(2.5);
    // The interstitial fails while the rewarded advert is still up, so its event lands between the
    // other two. The watch ends at 2 s, inside the 2.5 s run, with no click.
    EXPECT_EQ(listener->Events(), (std::vector<std::string>{"r:shown:true", "i:shown:false", "r:hidden:true"}));
}

} // namespace
} // namespace NativePlugins
