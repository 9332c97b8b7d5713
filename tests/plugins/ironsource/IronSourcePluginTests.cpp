/*
 * Drives the simulated advert mediation through scripted answers and checks the callbacks it
 * sends, their order and their thread. Each answer gives an outcome and a delay; the test host
 * moves time forward with RunFor, and the listener writes down what arrives. The scenario and the
 * call log belong to a shared simulation, which the fixture resets around each test. Adverts can
 * be shown once initialisation and availability have been played, which is what Initialized does.
 * The last test loads the shipped scenario file instead of scripting its own answers.
 */
#include "plugins/ironsource/IronSourcePlugin.h"

#include "plugins/PluginsSetup.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace NativePlugins {
namespace {

// Writes down each callback and whether it came on the thread the test runs on.
class RecordingListener final : public IIronSourceListener {
public:
    struct Heard {
        std::string name;
        std::string argument;
        bool onMain = true;
    };
    // Returns a copy made under the lock, because the impression callback comes on another thread
    // and may add an entry while a test reads.
    std::vector<Heard> Names() {
        const std::scoped_lock lock(mutex);
        return heard;
    }
    std::vector<std::string> Sequence() {
        std::vector<std::string> names;
        // Names takes the lock; taking it here as well would block, since std::mutex cannot be
        // locked twice by one thread.
        for (const auto& entry : Names())
            names.push_back(entry.name);
        return names;
    }

    void onSdkInitializationCompleted() override { Add("init"); }
    void onImpressionDataReady(const ImpressionData& data) override {
        // std::to_string writes six decimals, so a revenue of 0.012 is recorded as "0.012000".
        Add("impression", data.adUnit + "/" + data.placement + "/" + std::to_string(data.revenue));
    }
    void onSegmentReceived(const std::string& name) override { Add("segment", name); }
    void onRewardedVideoAdOpened() override { Add("rvOpened"); }
    void onRewardedVideoAdRewarded(const std::string& placement) override { Add("rvRewarded", placement); }
    void onRewardedVideoAdClosed() override { Add("rvClosed"); }
    void onRewardedVideoAvailabilityChanged(bool available) override { Add("rvAvailable", available ? "True" : "False"); }
    void onRewardedVideoAdStarted() override { Add("rvStarted"); }
    void onRewardedVideoAdEnded() override { Add("rvEnded"); }
    void onRewardedVideoAdShowFailed(const std::string& error) override { Add("rvShowFailed", error); }
    void onInterstitialAdReady() override { Add("isReady"); }
    void onInterstitialAdLoadFailed(const std::string& error) override { Add("isLoadFailed", error); }
    void onInterstitialAdOpened() override { Add("isOpened"); }
    void onInterstitialAdShowSucceeded() override { Add("isShown"); }
    void onInterstitialAdShowFailed(const std::string& error) override { Add("isShowFailed", error); }
    void onInterstitialAdClicked() override { Add("isClicked"); }
    void onInterstitialAdClosed() override { Add("isClosed"); }
    void onBannerAdLoaded() override { Add("bannerLoaded"); }
    void onBannerAdLoadFailed(const std::string& error) override { Add("bannerLoadFailed", error); }
    void onBannerAdClicked() override { Add("bannerClicked"); }
    // These three are not recorded, so the expected sequences say nothing about them.
    void onBannerAdScreenPresented() override {}
    void onBannerAdScreenDismissed() override {}
    void onBannerAdLeftApplication() override {}

    // Set when the listener is built, so it has to be created on the test's own thread, as the
    // fixture does.
    std::thread::id mainThread = std::this_thread::get_id();

private:
    void Add(std::string name, std::string argument = {}) {
        const std::scoped_lock lock(mutex);
        heard.push_back({std::move(name), std::move(argument), std::this_thread::get_id() == mainThread});
    }
    std::mutex mutex;
    std::vector<Heard> heard;
};

// Builds one answer. Values are given as JSON and read by the scenario parser itself, wrapped as
// the answer of a made-up class "c" and method "m", which are registered first so that the parser
// knows them. valuesJson must be a valid object such as {"error": "No fill"}, as the parsed
// scenario is used without a check.
PluginAnswer Scripted(std::string outcome, double delay, std::string valuesJson = {}) {
    PluginAnswer answer;
    answer.outcome = std::move(outcome);
    answer.delay = delay;
    if (!valuesJson.empty()) {
        PluginCatalogue catalogue;
        catalogue.Register("c", {"m"});
        auto parsed = PluginScenario::Parse(R"({"c":{"m":{"values":)" + valuesJson + "}}}", "inline.json", catalogue);
        answer.values = (*parsed.scenario->Answers("c", "m"))[0].values;
    }
    return answer;
}

class IronSourcePluginTest : public testing::Test {
protected:
    void SetUp() override {
        // The simulation outlives a single test, so scripts and logged calls of an earlier one are
        // cleared before the listener is attached.
        simulation.Reset();
        mediation.setListener(listener);
    }
    void TearDown() override { simulation.Reset(); }

    void Script(const std::string& method, std::vector<PluginAnswer> answers) {
        simulation.Scenario().Set(IIronSourceMediation::ClassName, method, std::move(answers));
    }
    // Initialisation answers after 1.0 seconds and availability 0.5 later, at 1.5, so 1.6 covers
    // both. It leaves "init" and "rvAvailable" in the listener, which is why later tests compare
    // from the third entry on.
    void Initialized() {
        Script("init", {Scripted("success", 1.0)});
        Script("onRewardedVideoAvailabilityChanged", {Scripted("available", 0.5)});
        mediation.init("app-key-123");
        host.RunFor(1.6);
    }

    Runtime::TestHost host;
    PluginSimulation& simulation = PluginSimulation::Current();
    SimulatedIronSourceMediation mediation;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(IronSourcePluginTest, InitialisationThenAvailabilityOnTheMainThread) {
    Script("init", {Scripted("success", 1.0)});
    Script("onRewardedVideoAvailabilityChanged", {Scripted("available", 0.5)});
    mediation.init("app-key-123");
    // Just short of the scripted 1.0, so nothing may have arrived; the next run ends at 1.6, past
    // the availability at 1.5.
    host.RunFor(0.9);
    EXPECT_TRUE(listener->Names().empty());
    EXPECT_FALSE(mediation.isRewardedVideoAvailable());
    host.RunFor(0.7);
    EXPECT_EQ(listener->Sequence(), (std::vector<std::string>{"init", "rvAvailable"}));
    EXPECT_TRUE(mediation.isRewardedVideoAvailable());
    for (const auto& heard : listener->Names())
        EXPECT_TRUE(heard.onMain) << heard.name;
    const auto init = simulation.CallLog(IIronSourceMediation::ClassName, "init");
    ASSERT_EQ(init.size(), 1U);
    // The app key is marked as secret in the call log.
    EXPECT_TRUE(init[0].values[0].secret);
}

TEST_F(IronSourcePluginTest, RewardedVideoPlaysItsCallbacksAndPaysOnThePluginThread) {
    Initialized();
    // The two answers are used in turn, one for each show. The first video runs 5 seconds: at 4.5
    // it has opened, started and reported its impression, and by 5.5 it has ended, paid and
    // closed, and the next video has been announced.
    Script("showRewardedVideo", {Scripted("rewarded", 5.0, R"({"revenue": 0.012, "adNetwork": "net"})"),
                                 Scripted("canceled", 2.0)});
    mediation.showRewardedVideo("FreeCoins");
    EXPECT_FALSE(mediation.isRewardedVideoAvailable());
    host.RunFor(4.5);
    EXPECT_EQ(listener->Sequence(),
              (std::vector<std::string>{"init", "rvAvailable", "rvOpened", "rvStarted", "impression"}));
    host.RunFor(1.0);
    const auto heard = listener->Names();
    ASSERT_EQ(heard.size(), 9U);
    EXPECT_EQ(heard[4].argument, "rewarded_video/FreeCoins/0.012000");
    // The impression is the one callback checked to come off the main thread; a listener that
    // touches game state there needs its own locking.
    EXPECT_FALSE(heard[4].onMain);
    EXPECT_EQ(heard[5].name, "rvEnded");
    EXPECT_EQ(heard[6].name, "rvRewarded");
    EXPECT_EQ(heard[6].argument, "FreeCoins");
    EXPECT_EQ(heard[7].name, "rvClosed");
    EXPECT_EQ(heard[8].name, "rvAvailable"); // the next video is fetched after the close
    EXPECT_TRUE(heard[7].onMain);

    // Nine entries are there already, so the second show is compared from index 9. A canceled
    // video closes after 2.0 seconds without an end or a reward, and the next one is available 0.5
    // later.
    mediation.showRewardedVideo("FreeCoins");
    host.RunFor(2.5);
    const auto second = listener->Sequence();
    EXPECT_EQ(std::vector<std::string>(second.begin() + 9, second.end()),
              (std::vector<std::string>{"rvOpened", "rvStarted", "rvClosed", "rvAvailable"}));
}

// What a person sees: the advert's panel with its kind, placement and countdown, closed on its
// own after the scripted time or early by its close button (no reward then); the banner strip.
TEST_F(IronSourcePluginTest, AdvertsAreAPanelWithACountdownAndABannerIsABottomStrip) {
    auto& events = host.world().CreateGameObject("EventSystem").AddComponent<Runtime::UI::EventSystem>();
    Runtime::UI::UiDriver driver(events);
    Initialized();
    Script("showRewardedVideo", {Scripted("rewarded", 5.0)});
    mediation.showRewardedVideo("FreeCoins");
    host.RunFor(1.1);
    EXPECT_EQ(driver.ShownText("SimulatedAdvert/Panel/Kind"), "Rewarded video");
    EXPECT_EQ(driver.ShownText("SimulatedAdvert/Panel/Placement"), "FreeCoins");
    // After 1.1 of 5 seconds 3.9 are left, and the countdown shows the 4 above it.
    EXPECT_EQ(driver.ShownText("SimulatedAdvert/Panel/Countdown"), "4");
    host.RunFor(4.0);
    EXPECT_EQ(driver.Find("SimulatedAdvert"), nullptr);
    EXPECT_EQ(listener->Sequence().back(), "rvClosed");
    // The video closed at 5.0 and 5.1 seconds have passed. Another 0.6 goes beyond the 0.5 until
    // the next one is available, without which the second show would fail.
    host.RunFor(0.6);

    Script("showRewardedVideo", {Scripted("rewarded", 5.0)});
    const auto before = listener->Names().size();
    mediation.showRewardedVideo("Shop");
    host.RunFor(1.0);
    const auto clicked = driver.Click("SimulatedAdvert/Panel/Close");
    ASSERT_TRUE(clicked) << clicked.message;
    // Runs to 6 seconds after the show, past the scripted end at 5.0. A scripted close still
    // pending would add a second "rvClosed" or a reward to the sequence.
    host.RunFor(5.0); // the scripted close is dropped
    const auto heard = listener->Sequence();
    EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<long>(before), heard.end()),
              (std::vector<std::string>{"rvOpened", "rvStarted", "rvClosed", "rvAvailable"}));
    EXPECT_EQ(driver.Find("SimulatedAdvert"), nullptr);

    Script("loadBanner", {Scripted("success", 0.5)});
    mediation.loadBanner("ADAPTIVE", "BOTTOM");
    host.RunFor(0.6);
    EXPECT_EQ(driver.ShownText("SimulatedBanner/Strip"), "Banner advert");
    mediation.hideBanner();
    // The strip is looked for one frame after hiding, while displayBanner has to bring it back at
    // once.
    host.RunFrames(1);
    EXPECT_EQ(driver.Find("SimulatedBanner"), nullptr);
    mediation.displayBanner();
    EXPECT_NE(driver.Find("SimulatedBanner"), nullptr);
}

// Initialized is not called, so no video is available. The scripted reward is then not played, and
// the failure is the single callback.
TEST_F(IronSourcePluginTest, RewardedShowWithoutAVideoFails) {
    Script("showRewardedVideo", {Scripted("rewarded", 5.0)});
    mediation.showRewardedVideo("FreeCoins");
    host.RunFrames(2);
    ASSERT_EQ(listener->Sequence(), (std::vector<std::string>{"rvShowFailed"}));
}

TEST_F(IronSourcePluginTest, InterstitialLoadsFailsAndShowsAsScripted) {
    Initialized();
    // The first load fails and the second succeeds, each after 0.5 seconds, so a run of 0.6
    // follows each. The capped placements are a list in the answer's values: "LevelEnd" is on it,
    // "Pause" is not.
    Script("loadInterstitial", {Scripted("failure", 0.5, R"({"error": "No fill"})"), Scripted("success", 0.5)});
    Script("showInterstitial", {Scripted("closed", 3.0)});
    Script("isInterstitialPlacementCapped", {Scripted("success", 0.0, R"({"placements": ["LevelEnd"]})")});
    mediation.loadInterstitial();
    host.RunFor(0.6);
    EXPECT_FALSE(mediation.isInterstitialReady());
    mediation.loadInterstitial();
    host.RunFor(0.6);
    EXPECT_TRUE(mediation.isInterstitialReady());
    EXPECT_TRUE(mediation.isInterstitialPlacementCapped("LevelEnd"));
    EXPECT_FALSE(mediation.isInterstitialPlacementCapped("Pause"));
    mediation.showInterstitial("Pause");
    // Showing uses up the loaded advert at once, before it closes, so a new load is needed for the
    // next show.
    EXPECT_FALSE(mediation.isInterstitialReady());
    host.RunFor(3.1);
    const auto heard = listener->Sequence();
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 2, heard.end()),
              (std::vector<std::string>{"isLoadFailed", "isReady", "isOpened", "isShown", "isClosed"}));
    mediation.showInterstitial("Pause"); // nothing is ready any more
    host.RunFrames(2);
    EXPECT_EQ(listener->Sequence().back(), "isShowFailed");
}

TEST_F(IronSourcePluginTest, BannerLoadAnswersAndDisplayCallsAreRecorded) {
    Initialized();
    Script("loadBanner", {Scripted("failure", 0.5), Scripted("success", 0.5)});
    mediation.loadBanner("ADAPTIVE", "BOTTOM");
    host.RunFor(0.6);
    mediation.destroyBanner();
    mediation.loadBanner("ADAPTIVE", "BOTTOM");
    host.RunFor(0.6);
    mediation.displayBanner();
    mediation.hideBanner();
    const auto heard = listener->Sequence();
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 2, heard.end()),
              (std::vector<std::string>{"bannerLoadFailed", "bannerLoaded"}));
    // Showing and hiding the banner add no entry to the listener's sequence here, so the call log
    // has to prove them. Filtering by kind and name leaves out init and entries that are not
    // calls.
    std::vector<std::string> calls;
    for (const auto& entry : simulation.CallLog(IIronSourceMediation::ClassName))
        if (entry.kind == PluginLogEntry::Kind::Call && entry.methodName.find("Banner") != std::string::npos)
            calls.push_back(entry.methodName);
    EXPECT_EQ(calls, (std::vector<std::string>{"loadBanner", "destroyBanner", "loadBanner", "displayBanner",
                                               "hideBanner"}));
}

TEST(IronSourceScenarioTest, TheShippedScenarioScriptsRewardedInterstitialAndBanner) {
    // The plug-ins are registered before loading, because a scenario is checked against the
    // classes and methods the catalogue knows.
    PluginCatalogue catalogue;
    RegisterSimulatedPlugins(catalogue);
    const auto file = std::filesystem::path(ROVANTO_RESOURCES_DIR) / (std::string(ShippedScenarioPath) + ".json");
    const auto loaded = PluginScenario::Load(file, catalogue);
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    const auto* rewarded = loaded.scenario->Answers(IIronSourceMediation::ClassName, "showRewardedVideo");
    // Answers gives a null pointer for a method without a script, so this has to stop the test
    // before the first answer is read.
    ASSERT_NE(rewarded, nullptr);
    EXPECT_EQ(rewarded->front().outcome, "rewarded");
    EXPECT_EQ(rewarded->front().delay, 5.0);
    const auto* interstitial = loaded.scenario->Answers(IIronSourceMediation::ClassName, "showInterstitial");
    ASSERT_NE(interstitial, nullptr);
    EXPECT_EQ(interstitial->front().delay, 3.0);
    EXPECT_NE(loaded.scenario->Answers(IIronSourceMediation::ClassName, "loadBanner"), nullptr);
    EXPECT_EQ(loaded.scenario->Answers(IIronSourceMediation::ClassName, "onRewardedVideoAvailabilityChanged")
                  ->front()
                  .outcome,
              "available");
}

} // namespace
} // namespace NativePlugins
