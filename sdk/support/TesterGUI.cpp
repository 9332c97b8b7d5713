/*
 * Logs advert events and opens a panel of test actions after a secret order of corner touches.
 * Initialize has to come first: it checks the order, subscribes to the events and to pointer
 * input, and builds the panel hidden. OnPointer then gathers corner codes in entered_ until they
 * equal sequence_ and calls Unlock; the panel's last button calls Lock, after which the order can
 * be entered again. OnDestroy drops the subscriptions and the overlay.
 */
#include "sdk/support/TesterGUI.h"

#include "core/Core.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "plugins/support/OverlayUi.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/base/Log.h"
#include "runtime/input/Input.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "sdk/QVSDK.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseRemoteConfig.h"

#include <functional>
#include <regex>
#include <stdexcept>
#include <tuple>

namespace Tarnwick::Oxbrel {

using namespace Runtime::UI;

namespace {

void Info(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Info, line); }

// Every advert event of the SDK, by the name the log gives it.
std::vector<std::pair<const char*, Velmora::Event<>*>> AdvertEvents() {
    // Initialize subscribes to exactly this list, so an event that is not in it stays out of the
    // tester's log.
    return {{"VideoSuccessEvent", &QVSDK::VideoSuccessEvent},
            {"VideoFailEvent", &QVSDK::VideoFailEvent},
            {"VideoCancelEvent", &QVSDK::VideoCancelEvent},
            {"VideoDisplayEvent", &QVSDK::VideoDisplayEvent},
            {"VideoClickEvent", &QVSDK::VideoClickEvent},
            {"InterstitialCloseEvent", &QVSDK::InterstitialCloseEvent},
            {"InterstitialDisplayEvent", &QVSDK::InterstitialDisplayEvent},
            {"InterstitialClickEvent", &QVSDK::InterstitialClickEvent},
            {"InterstitialFailEvent", &QVSDK::InterstitialFailEvent},
            {"BannerDisplayEvent", &QVSDK::BannerDisplayEvent},
            {"InitializationStartEvent", &QVSDK::InitializationStartEvent}};
}

NativePlugins::IIronSourceMediation* Mediation() {
    return NativePlugins::PluginBridges::Get<NativePlugins::IIronSourceMediation>();
}

// The crash-report path is checked without ending the run: the exception is thrown, caught and
// handed to the crash-report service as a non-fatal report.
void TestCrash() {
    try {
        throw std::runtime_error(TesterGUI::TestCrashMessage);
    } catch (const std::exception& error) {
        Runtime::WriteLog(Runtime::LogLevel::Error, std::string("TesterGUI :: ") + error.what());
        // A service set on QVSDK goes before the registered one. With neither, the error line
        // above is the only trace of the test.
        auto* crashReports = QVSDK::services.crashReports != nullptr
                                 ? QVSDK::services.crashReports
                                 : Velmora::Core::GetService<Velmora::Firebase::IFirebaseCrashlyticsService>();
        if (crashReports != nullptr)
            crashReports->LogException(error);
    }
}

} // namespace

// Only the base is copied. The new object starts locked, with no sequence, overlay or
// subscriptions, and needs an Initialize of its own; a copied overlay_ would let two objects
// destroy the same overlay.
TesterGUI::TesterGUI(const TesterGUI& other) : Runtime::Cloneable<TesterGUI>(other) {}

// problem is written only when nothing is returned. "TL;TR" becomes "TL;TR;" and passes; "tl;" and
// "TL; TR;" fail, as the pattern allows neither small letters nor spaces. Corners may repeat, and
// one is enough.
std::optional<std::string> TesterGUI::ReadSequence(const std::string& text, std::string& problem) {
    if (text.empty()) {
        problem = "Sequence is empty! You must enter a sequence!";
        return std::nullopt;
    }
    std::string sequence = text;
    if (sequence.back() != ';')
        sequence += ';';
    static const std::regex corners("(TL;|TR;|BL;|BR;)+");
    if (!std::regex_match(sequence, corners)) {
        problem = "Sequence is invalid. Not possible to unlock screen with this sequence.";
        return std::nullopt;
    }
    return sequence;
}

void TesterGUI::Initialize(const std::string& sequence) {
    // Subscriptions from an earlier call go first, or each event would be logged twice and each
    // touch counted twice.
    connections_.clear();
    std::string problem;
    sequence_ = ReadSequence(sequence, problem);
    // A bad sequence does not stop the setup: the events are still logged and the panel is still
    // built, but OnPointer ignores touches, which leaves a direct call of Unlock as the way in.
    if (!sequence_)
        Runtime::WriteLog(Runtime::LogLevel::Error, problem);
    for (const auto& [name, event] : AdvertEvents())
        connections_.emplace_back(event->Add([name = std::string(name)] { Info("TestQVSDK :: " + name); }));
    connections_.emplace_back(Runtime::Input::pointerEvents().Add([this](const Runtime::PointerEvent& event) { OnPointer(event); }));
    // Without a world there is no overlay; ShowPanel then changes only the unlocked_ flag.
    if (auto* world = Runtime::World::TryCurrent()) {
        auto& root = NativePlugins::CreateOverlayCanvas(*world, OverlayName, SortingOrder);
        overlay_ = Runtime::Ref<Runtime::GameObject>(&root);
        BuildPanel();
    }
    Info("TesterGUI :: ready; touch the corners in the configured order to unlock");
}

void TesterGUI::OnDestroy() {
    // The pointer handler holds this, so it has to be gone before the object is.
    connections_.clear();
    if (auto* overlay = overlay_.Get())
        overlay->world().Destroy(*overlay);
    overlay_ = {};
}

void TesterGUI::OnPointer(const Runtime::PointerEvent& event) {
    // Only the moment of touching down counts, so a drag or a release adds no corner. While the
    // panel is open, touches on it are not read as a sequence.
    if (event.phase != Runtime::PointerPhase::Down || unlocked_ || !sequence_)
        return;
    glm::vec2 screen{0.0f};
    if (auto* overlay = overlay_.Get())
        if (const auto* canvas = overlay->GetComponent<Canvas>())
            screen = canvas->ScreenSize();
    // Without an overlay canvas, or with one that has no size yet, the device's screen size is
    // used, as the position is divided by it next.
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        const auto& device = Runtime::CurrentDevice();
        screen = {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
    }
    // On a screen 1000 wide, x = 120 gives 0.12 and counts as left, x = 900 gives 0.9 and counts
    // as right, and x = 500 is neither.
    const glm::vec2 share = event.position / screen;
    const bool left = share.x <= CornerShare, right = share.x >= 1.0f - CornerShare;
    const bool bottom = share.y <= CornerShare, top = share.y >= 1.0f - CornerShare;
    // A corner needs both a side and a top or bottom; a touch halfway along an edge also clears
    // the progress.
    if (!(left || right) || !(top || bottom)) {
        entered_.clear();
        return;
    }
    // Each code is three characters long, so entered_ can be compared with the start of the
    // sequence as plain text. With "TL;TR;", touching TL twice makes "TL;TL;", which does not fit;
    // the second touch is itself a valid first corner, so entered_ becomes "TL;" and TR can still
    // finish. A wrong corner that is not the first one leaves entered_ empty.
    const std::string code = std::string(top ? "T" : "B") + (left ? "L" : "R") + ";";
    entered_ += code;
    if (sequence_->compare(0, entered_.size(), entered_) != 0)
        entered_ = sequence_->compare(0, code.size(), code) == 0 ? code : std::string();
    if (entered_ == *sequence_)
        Unlock();
}

void TesterGUI::Unlock() {
    entered_.clear();
    ShowPanel(true);
    Info("TesterGUI :: unlocked");
}

void TesterGUI::Lock() {
    ShowPanel(false);
    Info("TesterGUI :: tester mode left");
}

// Unlock and Lock both come through here, which keeps the flag and the panel in step. The panel is
// found by the name that BuildPanel gives it, so the two strings must stay the same.
void TesterGUI::ShowPanel(bool shown) {
    unlocked_ = shown;
    if (auto* overlay = overlay_.Get())
        if (auto* panel = overlay->transform().Find("Panel"))
            panel->gameObject().SetActive(shown);
}

void TesterGUI::BuildPanel() {
    auto& panel = CreateUiObject(*overlay_.Get(), "Panel");
    RectOf(panel).layout = {{0.08f, 0.14f}, {0.92f, 0.94f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    panel.AddComponent<Image>().colour = {0.12f, 0.13f, 0.16f, 0.96f};
    const std::vector<std::tuple<const char*, const char*, std::function<void()>>> buttons = {
        {"Interstitial", "Show interstitial", [] { QVSDK::ShowInterstitial(InterstitialPlacement); }},
        {"Rewarded", "Show rewarded video", [] { QVSDK::ShowRewarded(RewardedPlacement); }},
        {"ShowBanner", "Show banner", [] { QVSDK::ShowBanner(); }},
        {"HideBanner", "Hide banner", [] { QVSDK::HideBanner(); }},
        {"IntegrationCheck", "Integration check",
         [] {
             if (auto* mediation = Mediation())
                 mediation->validateIntegration();
         }},
        {"TestSuite", "Test suite",
         [] {
             if (auto* mediation = Mediation())
                 mediation->launchTestSuite();
         }},
        {"AnalyticsEvent", "Analytics test event",
         [] {
             if (auto* analytics = Velmora::Core::GetService<Velmora::Firebase::IFirebaseService>())
                 analytics->LogEvent("tester_test_event");
             Info("TesterGUI :: test analytics event");
         }},
        {"FetchRemoteConfig", "Fetch remote config",
         [] {
             auto* remote = QVSDK::services.remoteConfig != nullptr
                                ? QVSDK::services.remoteConfig
                                : Velmora::Core::GetService<Velmora::Firebase::IFirebaseRemoteConfigService>();
             if (remote != nullptr)
                 remote->FetchRemoteConfig();
         }},
        {"TestCrash", "Test crash", [] { TestCrash(); }},
        {"Exit", "Leave tester mode", [this] { Lock(); }},
    };
    // The rows share the panel's height, counted from the top. With the ten buttons here a row is
    // 0.1 high; the second one has its top at 0.9 and, with a gap of 0.01 on both sides, fills
    // 0.81 to 0.89. A further entry in the list makes all rows lower.
    const float row = 1.0f / static_cast<float>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const char* name = std::get<0>(buttons[i]);
        const char* label = std::get<1>(buttons[i]);
        auto& object = CreateUiObject(panel, name);
        const float top = 1.0f - static_cast<float>(i) * row;
        RectOf(object).layout = {{0.05f, top - row + 0.01f}, {0.95f, top - 0.01f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        object.AddComponent<Image>().colour = {0.2f, 0.55f, 0.4f, 1.0f};
        // The handler gets its own copies of the name and the action, because the list of buttons
        // ends with this method while the handler lives on.
        auto& button = object.AddComponent<Button>();
        (void)button.onClick.Add([name = std::string(name), action = std::get<2>(buttons[i])] {
            Info("TesterGUI :: " + name);
            action();
        });
        (void)NativePlugins::AddOverlayLabel(object, "Label", label, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 34,
                                             {1, 1, 1, 1});
    }
    // Hidden only after it is filled, to match unlocked_, which starts as false.
    panel.SetActive(false);
}

} // namespace Tarnwick::Oxbrel
