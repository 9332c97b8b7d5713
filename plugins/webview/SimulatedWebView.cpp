/*
 * Draws the first frame of an ad's content on an overlay canvas and reports what happens to the ad
 * as events for a listener. The public classes are thin: their show calls all end in ShowAd, which
 * takes the scripted answer, decodes the content, swaps the overlay through Remove and Build, and
 * reports through Send. Send queues each event for the plug-in worker instead of calling the
 * listener directly. Full-screen ads end in Close, reached from the close button or from a
 * scripted delivery on the main thread. Overlay, texture and ad id belong to the object, so each
 * object shows one ad at a time.
 */
#include "plugins/webview/SimulatedWebView.h"

#include "core/json/Json.h"
#include "core/tree/PropertyTree.h"
#include "plugins/support/OverlayUi.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/render/DynamicTextures.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Selectable.h"
#include "runtime/video/VideoClip.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace NativePlugins {

using namespace Runtime::UI;

namespace {

constexpr int OverlaySortingOrder = 900;

// The content file's path from the description, or empty.
std::string ContentPath(const std::string& description) {
    // A description that doesn't parse counts as one without a path, so the show call answers
    // "shown" with "false" instead of throwing into game code.
    try {
        const auto tree = Velmora::Serialization::Json::Json::GetPropertyTreeFromJson(description);
        const auto cell = tree ? tree->GetProperty("$asset_path_0$") : nullptr;
        return cell ? cell->Value() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// Lists each class's methods in the catalogue and then installs one shared instance per interface
// as its bridge; that instance keeps its listener and overlay between calls.
void RegisterSimulatedWebViews(PluginCatalogue& catalogue) {
    catalogue.Register(IWebViewBanner::ClassName,
                       {IWebViewBanner::SetAdEventListenerMethod, IWebViewBanner::ShowBannerMethod,
                        IWebViewBanner::HideBannerMethod, IWebViewBanner::UnloadBannerMethod});
    catalogue.Register(IWebViewInterstitial::ClassName,
                       {IWebViewInterstitial::ShowInterstitialMethod, IWebViewInterstitial::SetAdEventListenerMethod});
    catalogue.Register(IWebViewRewarded::ClassName,
                       {IWebViewRewarded::ShowRewardedMethod, IWebViewRewarded::SetAdEventListenerMethod});
    PluginBridges::Set<IWebViewBanner>(std::make_shared<SimulatedWebViewBanner>());
    PluginBridges::Set<IWebViewInterstitial>(std::make_shared<SimulatedWebViewInterstitial>());
    PluginBridges::Set<IWebViewRewarded>(std::make_shared<SimulatedWebViewRewarded>());
}

// The texture outlives the overlay that displayed it, so the last one is released here; 0 means
// none was ever created.
SimulatedWebViewAd::~SimulatedWebViewAd() {
    if (texture_ != 0)
        Runtime::DynamicTextures::Current().Release(texture_);
}

bool SimulatedWebViewAd::HasOverlay() const {
    return overlay_.Get() != nullptr;
}

Runtime::GameObject* SimulatedWebViewAd::Overlay() const {
    return overlay_.Get();
}

void SimulatedWebViewAd::SetListener(WebViewAdEventListenerRef listener) {
    PluginSimulation::Current().RecordCall(className_, "SetAdEventListener", {Plain(listener ? "listener" : "null")});
    listener_ = std::move(listener);
}

// Queues one event with no delay. The record entry is made even when no listener is set, so tests
// can still see the event.
void SimulatedWebViewAd::Send(const std::string& adId, const std::string& eventId, const std::string& data) {
    auto& simulation = PluginSimulation::Current();
    // Class name, listener and strings are captured by value: a listener set after this point
    // doesn't receive this event, and the worker never reads this object's members.
    const auto listener = listener_;
    simulation.DeliverAfter(0.0, AnswerThread::Worker, [className = className_, listener, adId, eventId, data] {
        PluginSimulation::Current().RecordAnswer(className, ListenerMethod, eventId, {Plain(adId), Plain(data)});
        if (listener)
            listener->OnAdEventReceived(adId, eventId, data);
    });
}

// Tries to replace the current ad with a new one. Everything that can fail is checked before the
// old overlay is touched, so a failed show leaves the previous ad on screen. For a banner, showing
// "b" over "a" queues "override" for "a" before adId_ changes, then "shown" for "b"; showing "a"
// again rebuilds it without an "override".
void SimulatedWebViewAd::ShowAd(const char* method, const std::string& adId, const std::string& hostPagePath,
                                const std::string& contentDescription) {
    auto& simulation = PluginSimulation::Current();
    simulation.RecordCall(className_, method, {Plain(adId), Plain(hostPagePath), Plain(contentDescription)});
    const auto answer = simulation.NextAnswer(className_, method).value_or(PluginAnswer{});
    std::string why;
    const std::string path = ContentPath(contentDescription);
    const auto clip = path.empty() ? std::nullopt : Runtime::ReadVideoClip(path, 1.0, &why);
    // The host page only has to exist; its contents are not read here. The note below names the
    // first cause that applies, in the order script, content, host page.
    if (answer.outcome == "failure" || !clip || !std::filesystem::exists(hostPagePath)) {
        PluginSimulation::Note(className_, "cannot show " + adId + ": " +
                                               (answer.outcome == "failure" ? std::string("scripted failure")
                                                : !clip ? "content " + path + " " + why
                                                        : "no host page " + hostPagePath));
        Send(adId, "shown", "false");
        return;
    }
    // The real banner replaces the one it shows; the ad that was there hears of it.
    if (!fullScreen_ && HasOverlay() && adId_ != adId)
        Send(adId_, "override", "");
    // The old overlay goes before its texture is released, since its image refers to that texture.
    Remove();
    const Runtime::Image& first = clip->frames.front();
    auto& textures = Runtime::DynamicTextures::Current();
    if (texture_ != 0)
        textures.Release(texture_);
    texture_ = textures.Create(first.width, first.height);
    (void)textures.Set(texture_, first);
    adId_ = adId;
    // Only a rewarded ad has a default wait; the value is compared with shownAt_ when the close
    // button is clicked.
    watchSeconds_ = answer.Number("watchSeconds", rewarded_ ? 5.0 : 0.0);
    shownAt_ = Runtime::Time::realtimeSinceStartup();
    Build(adId, texture_, first.width, first.height);
    Send(adId, "shown", "true");
    // Numbers this showing so that a delayed close can't hit a later ad. If showing 1 is closed by
    // hand and showing 2 starts before the delay ends, the delivery for 1 finds showing_ at 2 and
    // does nothing. The callback holds `this`, so the object must live until it runs or is
    // dropped.
    const std::uint64_t showing = ++showing_;
    if (fullScreen_ && (answer.outcome == "watched" || answer.outcome == "closed"))
        simulation.Deliver(answer, AnswerThread::Main, [this, showing, granted = answer.outcome == "watched"] {
            if (showing == showing_ && HasOverlay())
                Close(granted);
        });
}

// Builds the overlay for the ad's kind and keeps its root in overlay_. The click handlers copy
// adId, so a click names the ad the overlay was built for.
void SimulatedWebViewAd::Build(const std::string& adId, std::uint32_t texture, int width, int height) {
    auto* world = Runtime::World::TryCurrent();
    if (world == nullptr)
        return;
    Sprite sprite;
    sprite.name = adId;
    sprite.texture = texture;
    sprite.size = {static_cast<float>(width), static_cast<float>(height)};
    if (!fullScreen_) {
        // A banner covers only its strip: the game below keeps its touches.
        auto& root = CreateOverlayCanvas(*world, SimulatedWebViewBanner::CanvasObjectName, OverlaySortingOrder);
        auto& banner = CreateUiObject(root, "Banner");
        RectOf(banner).layout = {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {320, 50}};
        auto& image = banner.AddComponent<Image>();
        image.sprite = sprite;
        (void)banner.AddComponent<Button>().onClick.Add([this, adId] { Send(adId, "click", ""); });
        overlay_ = Runtime::Ref<Runtime::GameObject>(&root);
        return;
    }
    auto& root = CreateOverlay(*world, std::string("[sim] ") + className_, OverlaySortingOrder, 0.85f);
    auto& content = CreateUiObject(root, "Content");
    // Fitted into the screen's width with its proportions.
    const float shownWidth = 680.0f;
    // A 320 x 480 frame becomes 680 x 1020; a 1080 x 1920 one would need about 1209 and is capped
    // at 1100. The lower bound on width prevents a division by zero.
    const float shownHeight = std::min(1100.0f, shownWidth * static_cast<float>(height) / std::max(width, 1));
    RectOf(content).layout = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {shownWidth, shownHeight}};
    content.AddComponent<Image>().sprite = sprite;
    (void)content.AddComponent<Button>().onClick.Add([this, adId] { Send(adId, "click", ""); });
    auto& close = CreateUiObject(root, "Close");
    RectOf(close).layout = {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {90, 90}};
    close.AddComponent<Image>().colour = {0.15f, 0.15f, 0.15f, 0.9f};
    (void)close.AddComponent<Button>().onClick.Add([this] {
        // An interstitial passes true, which Close ignores. For a rewarded ad with a 5 second
        // wait, a click after 3 seconds closes it with "false" and one after 5 or more with
        // "true".
        Close(!rewarded_ || Runtime::Time::realtimeSinceStartup() - shownAt_ >= watchSeconds_);
    });
    AddOverlayLabel(close, "Label", "X", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 48, {1, 1, 1, 1});
    overlay_ = Runtime::Ref<Runtime::GameObject>(&root);
}

// Takes the overlay down before queuing "hidden". The data is the reward decision for rewarded ads
// and empty for the others.
void SimulatedWebViewAd::Close(bool grantReward) {
    const std::string adId = adId_;
    Remove();
    Send(adId, "hidden", rewarded_ ? (grantReward ? "true" : "false") : "");
}

// Leaves texture_ and adId_ alone: the texture is released by the next successful show or the
// destructor, and callers can still name the ad in the event that follows. Harmless to repeat, as
// an empty overlay_ is skipped.
void SimulatedWebViewAd::Remove() {
    if (auto* overlay = overlay_.Get())
        if (auto* world = Runtime::World::TryCurrent())
            world->Destroy(*overlay);
    overlay_ = {};
}

void SimulatedWebViewBanner::SetAdEventListener(WebViewAdEventListenerRef listener) {
    SetListener(std::move(listener));
}

void SimulatedWebViewBanner::ShowBanner(const std::string& adId, const std::string& hostPagePath,
                                        const std::string& contentDescription) {
    ShowAd(ShowBannerMethod, adId, hostPagePath, contentDescription);
}

// Deactivates the overlay but keeps it, so HasOverlay stays true and showing a different ad
// afterwards still queues "override" for the hidden one.
void SimulatedWebViewBanner::HideBanner() {
    PluginSimulation::Current().RecordCall(className_, HideBannerMethod, {});
    if (auto* overlay = Overlay())
        overlay->SetActive(false);
    Send(ShownAdId(), "hidden", "");
}

// Unlike HideBanner, this destroys the overlay, so the next ShowBanner finds nothing to override.
void SimulatedWebViewBanner::UnloadBanner() {
    PluginSimulation::Current().RecordCall(className_, UnloadBannerMethod, {});
    const std::string adId = ShownAdId();
    Remove();
    Send(adId, "unloaded", "");
}

void SimulatedWebViewInterstitial::ShowInterstitial(const std::string& adId, const std::string& hostPagePath,
                                                    const std::string& contentDescription) {
    ShowAd(ShowInterstitialMethod, adId, hostPagePath, contentDescription);
}

void SimulatedWebViewInterstitial::SetAdEventListener(WebViewAdEventListenerRef listener) {
    SetListener(std::move(listener));
}

void SimulatedWebViewRewarded::ShowRewarded(const std::string& adId, const std::string& hostPagePath,
                                            const std::string& contentDescription) {
    ShowAd(ShowRewardedMethod, adId, hostPagePath, contentDescription);
}

void SimulatedWebViewRewarded::SetAdEventListener(WebViewAdEventListenerRef listener) {
    SetListener(std::move(listener));
}

} // namespace NativePlugins
