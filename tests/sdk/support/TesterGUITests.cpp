/*
 * Runs the SDK with its on-screen tester panel in a headless renderer and checks it by object
 * names, log lines, plug-in call counts and single pixels. The fixture resets the SDK, scripts the
 * mediation plug-in, hands in the fakes and shrinks the device to kSize; a test then starts the
 * SDK, loads remote configuration and lets frames run. Tap and Click run a few frames themselves,
 * so the effect is there for the next check. Screen positions count y upwards: the top left corner
 * is tapped at {10, 470}. The sequence reader and the frame-rate counter are also checked
 * directly, without a started SDK.
 */
#include "sdk/support/TesterGUI.h"

#include "core/utility/ThreadUtility.h"
#include "plugins/appsflyer/AppsFlyerPlugin.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/image/Image.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDrawList.h"
#include "runtime/ui/UiDriver.h"
#include "sdk/QVSDK.h"
#include "sdk/support/FPSCounter.h"
#include "services/privacy/ScriptedConsentService.h"
#include "tests/sdk/support/SdkFakes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

namespace Tarnwick::Oxbrel {
namespace {

using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;

constexpr const char* Mediation = NativePlugins::IIronSourceMediation::ClassName;

// A missing last semicolon is added, so "TL;BR" comes back as "TL;BR;". Codes are case-sensitive,
// and an unknown code, lower case and a lone ";" share one message, while empty text has its own.
TEST(TesterGUISequenceTest, TheUnlockSequenceIsCornerCodesWithItsFinalSemicolonAdded) {
    const struct {
        const char* text;
        const char* sequence; // none: refused with `problem`
        const char* problem;
    } cases[] = {
        {"TL;TR;BL;BR;", "TL;TR;BL;BR;", ""},
        {"TL;BR", "TL;BR;", ""},
        {"BR", "BR;", ""},
        {"", nullptr, "Sequence is empty! You must enter a sequence!"},
        {"TL;XX;", nullptr, "Sequence is invalid. Not possible to unlock screen with this sequence."},
        {"tl;tr;", nullptr, "Sequence is invalid. Not possible to unlock screen with this sequence."},
        {";", nullptr, "Sequence is invalid. Not possible to unlock screen with this sequence."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so a message cannot be left over from the one before.
        std::string problem;
        const auto sequence = TesterGUI::ReadSequence(c.text, problem);
        if (c.sequence == nullptr) {
            EXPECT_FALSE(sequence);
            EXPECT_EQ(problem, c.problem);
        } else {
            EXPECT_EQ(sequence, c.sequence);
        }
    }
}

// The SDK with "TESTER_GUI_ON" "TRUE" in remote configuration and the simulated mediation SDK (a
// rewarded video of 5 s that pays, a banner), drawn headless at a quarter of the phone's size.
class TesterGUITest : public testing::Test {
protected:
    static constexpr glm::ivec2 kSize{270, 480};

    void SetUp() override {
        std::string error;
        // Without a renderer the test is skipped here, before any shared state is touched.
        renderer = Runtime::CreateHeadlessRenderer(kSize, &error);
        if (!renderer)
            GTEST_SKIP() << "no headless renderer: " << error;
        // Has to come before the scripts and bridges below, which it would otherwise clear.
        Testing::BeginSdkRun();
        auto& simulation = NativePlugins::PluginSimulation::Current();
        auto& scenario = simulation.Scenario();
        // The waits in the tests follow from these delays: a banner answers after 0.2 s, so 0.5 s
        // of frames is enough for it, and a rewarded video needs more than 5 s.
        scenario.Set(Mediation, "init", {Testing::Answer("success", 0.1)});
        scenario.Set(Mediation, "onRewardedVideoAvailabilityChanged", {Testing::Answer("available", 0.5)});
        scenario.Set(Mediation, "showRewardedVideo", {Testing::Answer("rewarded", 5.0)});
        scenario.Set(Mediation, "loadBanner", {Testing::Answer("success", 0.2)});
        NativePlugins::PluginBridges::Set<NativePlugins::IIronSourceMediation>(
            std::make_shared<NativePlugins::SimulatedIronSourceMediation>());
        NativePlugins::PluginBridges::Set<NativePlugins::IAppsFlyer>(std::make_shared<NativePlugins::SimulatedAppsFlyer>());
        QVSDK::services.consent = &consent;
        QVSDK::services.remoteConfig = &remote;
        QVSDK::services.crashReports = &crashReports;
        QVSDK::services.coreInitialized = [] { return true; };
        // The sequence is given without its last semicolon, which ReadSequence adds: top left,
        // then bottom right unlocks the panel.
        Testing::UseConfiguration(resources.Path(),
                                  {{"IronSource_id", "app-key"}, {TesterGUI::SequenceSetting, "TL;BR"}});
        // Kept so that TearDown can put it back. The copy changes only the screen size, to match
        // the renderer and the layout.
        device = Runtime::CurrentDevice();
        auto small = device;
        small.screenWidth = kSize.x;
        small.screenHeight = kSize.y;
        Runtime::SetCurrentDevice(small);
        events = &host.world().CreateGameObject("EventSystem").AddComponent<Runtime::UI::EventSystem>();
        driver = std::make_unique<Runtime::UI::UiDriver>(*events);
    }
    // GoogleTest calls this even when SetUp skipped. `device` has not been read then, and
    // restoring it would install a default device.
    void TearDown() override {
        if (!renderer)
            return;
        Runtime::SetCurrentDevice(device);
        Testing::EndSdkRun();
    }
    // Lays the canvases out again after the run, at the size that Frame draws, so objects made or
    // changed in the last frame are in place for the next tap or picture.
    void Frames(double seconds) {
        host.RunFor(seconds);
        Runtime::UI::Canvas::LayoutAll(host.world(), glm::vec2(kSize));
    }
    void Tap(glm::vec2 position) {
        host.PointerDown(position);
        host.PointerUp(position);
        Frames(0.05);
    }
    // Set ROVANTO_SHOTS to a folder to keep the frames as PNG files.
    Runtime::Image Frame(const std::string& name) {
        Runtime::UI::UiDrawList list;
        Runtime::UI::Canvas::DrawAll(host.world(), glm::vec2(kSize), list);
        Runtime::SceneRenderer scene(*renderer);
        scene.Render(host.world(), &list);
        auto pixels = renderer->ReadPixels();
        // An EXPECT because ASSERT needs a function that returns void. If reading fails, the
        // caller gets an empty image and the test is marked as failed.
        EXPECT_TRUE(pixels.has_value());
        if (const char* folder = std::getenv("ROVANTO_SHOTS"); folder != nullptr && pixels)
            (void)Runtime::WritePng(*pixels, std::filesystem::path(folder) / (name + ".png"));
        return pixels ? *pixels : Runtime::Image{};
    }
    void Click(const char* path) {
        const auto clicked = driver->Click(path);
        // On a failed click ASSERT leaves only this helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(clicked) << path << ": " << clicked.message;
        Frames(0.05);
    }

    std::unique_ptr<Runtime::IRenderer> renderer;
    Runtime::TestHost host;
    ::Testing::TempDir resources;
    Velmora::Privacy::ScriptedConsentService consent{{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                      {ConsentType::Analytics, ConsentStatus::Granted},
                                                      {ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}};
    Testing::FakeRemoteConfig remote;
    Testing::FakeCrashReports crashReports;
    Runtime::Device device;
    // The world owns the component; the driver works through it, and being declared after the host
    // it is destroyed first.
    Runtime::UI::EventSystem* events = nullptr;
    std::unique_ptr<Runtime::UI::UiDriver> driver;
};

TEST_F(TesterGUITest, UnlockedByTheCornersItShowsARewardedVideoAndTheBannerAndLogsTheSdksEvents) {
    ::Testing::LogCapture log;
    QVSDK::StartQVSDK();
    Frames(0.5);
    EXPECT_EQ(host.world().Find(TesterGUI::OverlayName), nullptr) << "only after remote configuration";
    remote.Load({{"TESTER_GUI_ON", "TRUE"}});
    Frames(1.0);
    ASSERT_NE(driver->Find(TesterGUI::OverlayName), nullptr);
    EXPECT_FALSE(driver->IsVisible("TesterOverlay/Panel"));

    // The order is top left, then bottom right; a touch in the middle starts it again.
    const glm::vec2 topLeft{10, kSize.y - 10}, bottomRight{kSize.x - 10, 10}, middle{kSize.x / 2, kSize.y / 2};
    // The middle tap drops the top left already entered, so the bottom right after it does not
    // unlock. That stray bottom right does not spoil the next round either: top left and bottom
    // right in a row then open the panel.
    Tap(topLeft);
    Tap(middle);
    Tap(bottomRight);
    EXPECT_FALSE(driver->IsVisible("TesterOverlay/Panel"));
    Tap(topLeft);
    Tap(bottomRight);
    ASSERT_TRUE(driver->IsVisible("TesterOverlay/Panel"));
    // Taken at the centre of the screen as the reference for the later check that the banner does
    // not cover the panel.
    const auto panelColour = ::Testing::PixelAt(Frame("tester_panel"), {kSize.x / 2.0f, kSize.y * 0.5f});

    Click("TesterOverlay/Panel/Rewarded");
    Frames(1.0);
    const auto advert = Frame("tester_rewarded");
    EXPECT_TRUE(::Testing::Near(::Testing::PixelAt(advert, {kSize.x * 0.2f, kSize.y * 0.3f}),
                                ::Testing::ToRgba({0.45f, 0.2f, 0.75f, 1.0f}), 12))
        << ::Testing::PixelAt(advert, {kSize.x * 0.2f, kSize.y * 0.3f});
    EXPECT_EQ(NativePlugins::PluginSimulation::Current().CallCount(Mediation, "showRewardedVideo"), 1u);
    EXPECT_EQ(driver->ShownText("SimulatedAdvert/Panel/Placement"), TesterGUI::RewardedPlacement);
    EXPECT_TRUE(log.Contains("TestQVSDK :: VideoDisplayEvent"));
    EXPECT_FALSE(log.Contains("TestQVSDK :: VideoSuccessEvent"));
    // With the 0.05 s in Click and the 1.0 s before, this comes to about 6.55 s after the click,
    // past the payment at 6 s.
    Frames(5.5); // closed at 5 s, paid 1 s after the close
    EXPECT_TRUE(log.Contains("TestQVSDK :: VideoSuccessEvent"));
    EXPECT_EQ(driver->Find("SimulatedAdvert"), nullptr);

    Click("TesterOverlay/Panel/ShowBanner");
    Frames(0.5);
    const auto banner = Frame("tester_banner");
    // Sampled 8 pixels above the bottom edge, in the middle, where the banner is drawn.
    EXPECT_TRUE(::Testing::Near(::Testing::PixelAt(banner, {kSize.x / 2.0f, 8.0f}),
                                ::Testing::ToRgba({0.1f, 0.55f, 0.85f, 1.0f}), 12))
        << ::Testing::PixelAt(banner, {kSize.x / 2.0f, 8.0f});
    EXPECT_TRUE(::Testing::Near(::Testing::PixelAt(banner, {kSize.x / 2.0f, kSize.y * 0.5f}), panelColour, 12))
        << "the tester panel stays above the banner";
    Click("TesterOverlay/Panel/HideBanner");
    Frames(0.1);
    EXPECT_EQ(driver->Find("SimulatedBanner"), nullptr);

    // The checks, the test crash (logged, reported, the run goes on) and leaving.
    Click("TesterOverlay/Panel/IntegrationCheck");
    Click("TesterOverlay/Panel/TestSuite");
    EXPECT_EQ(NativePlugins::PluginSimulation::Current().CallCount(Mediation, "validateIntegration"), 1u);
    EXPECT_EQ(NativePlugins::PluginSimulation::Current().CallCount(Mediation, "launchTestSuite"), 1u);
    // Starting the SDK may already have fetched, so only the difference made by the click is
    // checked.
    const int fetches = remote.fetches;
    Click("TesterOverlay/Panel/FetchRemoteConfig");
    EXPECT_EQ(remote.fetches, fetches + 1);
    Click("TesterOverlay/Panel/TestCrash");
    EXPECT_TRUE(log.Contains("TesterGUI :: This is a test crash, ignore."));
    // The crash report gets the bare text, while the log line carries the "TesterGUI :: " prefix.
    // The exact list also shows that it is reported once.
    EXPECT_EQ(crashReports.exceptions, std::vector<std::string>{"This is a test crash, ignore."});
    Click("TesterOverlay/Panel/Exit");
    EXPECT_FALSE(driver->IsVisible("TesterOverlay/Panel"));

    // It goes with the SDK.
    host.world().Destroy(QVSDK::Instance()->gameObject());
    Frames(0.05);
    EXPECT_EQ(host.world().Find(TesterGUI::OverlayName), nullptr);
}

// Lower-case "true" does not switch the tester on: neither the overlay nor the "TesterGUI" object
// is made.
TEST_F(TesterGUITest, TheSwitchIsExact) {
    QVSDK::StartQVSDK();
    Frames(0.5);
    remote.Load({{"TESTER_GUI_ON", "true"}});
    Frames(0.5);
    EXPECT_EQ(host.world().Find(TesterGUI::OverlayName), nullptr);
    EXPECT_EQ(host.world().Find("TesterGUI"), nullptr);
}

TEST_F(TesterGUITest, WithABadSequenceItNeverUnlocksYetLogsTheEvents) {
    // Replaces the settings file written by SetUp, and does so before the SDK starts.
    Testing::UseConfiguration(resources.Path(), {{"IronSource_id", "app-key"}, {TesterGUI::SequenceSetting, "TL;XX"}});
    ::Testing::LogCapture log;
    QVSDK::StartQVSDK();
    Frames(0.5);
    remote.Load({{"TESTER_GUI_ON", "TRUE"}});
    Frames(0.5);
    EXPECT_TRUE(log.Contains("Sequence is invalid. Not possible to unlock screen with this sequence."));
    ASSERT_NE(driver->Find(TesterGUI::OverlayName), nullptr);
    // The corners that unlock the panel with "TL;BR" have no effect here, although the overlay
    // itself exists.
    Tap({10, kSize.y - 10});
    Tap({kSize.x - 10, 10});
    EXPECT_FALSE(driver->IsVisible("TesterOverlay/Panel"));
    QVSDK::VideoFailEvent.Raise();
    EXPECT_TRUE(log.Contains("TestQVSDK :: VideoFailEvent"));
}

// The frame-rate counter: the last frame's rate with both tuning values at 0, smoothed and refreshed
// as tuned, a zero or broken frame time skipped; drawn as a button in the bottom right corner.
TEST_F(TesterGUITest, TheFrameRateCounterCountsAndIsDrawnBottomRight) {
    FPSCounter counter;
    counter.Step(1.0f / 30.0f);
    EXPECT_EQ(counter.fps, 30);
    counter.Step(0.0f);
    // A zero would mean dividing by zero, and a NaN taken into a running average would stay in it
    // for good. Both steps must leave the shown 30 as it is.
    counter.Step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(counter.fps, 30);
    EXPECT_EQ(counter._averageFps, counter._averageFps); // not NaN
    FPSCounter tuned;
    // At 0.02 s a frame the rate is 50, and each step halves the distance to it: from a start of 1
    // the average goes to 0.5 * 50 + 0.5 * 1 = 25.5, then 37.75.
    tuned._expSmoothingFactor = 0.5f;
    tuned._refreshFrequency = 0.05f;
    for (int frame = 0; frame < 3; ++frame) // averages 25.5, 37.75, 43.875; 0.06 s gathered
        tuned.Step(0.02f);
    // Nothing is shown yet although 0.06 s is more than 0.05 s: the refresh comes with the step
    // after the limit has been passed.
    EXPECT_EQ(tuned.fps, 0);
    tuned.Step(0.02f); // the refresh: the average is 46.94
    EXPECT_EQ(tuned.fps, 47);
    tuned.Step(0.02f); // gathering again
    // The average has moved on to about 48.47, which would round to 48, so 47 shows that no
    // refresh took place.
    EXPECT_EQ(tuned.fps, 47);

    QVSDK::StartQVSDK();
    QVSDK::ShowFPSCounter();
    Frames(0.5);
    // With the default tuning the text is the last frame's rate, so the host's frames count as
    // 1/60 s each.
    EXPECT_EQ(driver->ShownText("fpsCounter/Button"), "60");
    const auto frame = Frame("fps_counter");
    EXPECT_TRUE(::Testing::Near(::Testing::PixelAt(frame, {kSize.x * 0.82f, 3.0f}), ::Testing::ToRgba(FPSCounter::ButtonColour)))
        << ::Testing::PixelAt(frame, {kSize.x * 0.82f, 3.0f});
    // The two samples enclose the button's left edge: x = 221 lies on the button and x = 189 does
    // not.
    EXPECT_FALSE(::Testing::Near(::Testing::PixelAt(frame, {kSize.x * 0.7f, 3.0f}), ::Testing::ToRgba(FPSCounter::ButtonColour)));
    QVSDK::HideFPSCounter();
    Frames(0.05);
    EXPECT_EQ(driver->Find("fpsCounter"), nullptr);
}

} // namespace
} // namespace Tarnwick::Oxbrel
