#pragma once

#include "plugins/webview/WebViewPlugin.h"
#include "runtime/objects/Ref.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Runtime {
class GameObject;
}

namespace NativePlugins {

class PluginCatalogue;

// The web-view classes on Linux. The content file the description names (PNG, JPEG, or a GIF's
// first frame) is drawn on an overlay canvas above the game: a banner of 320 x 50 at the bottom
// of the screen; an interstitial or rewarded ad over the whole screen with a close button (the
// reward once the watch time has passed). Events go to the listener from the plug-in worker:
// "shown" (false when the file is missing or undecodable), "click", "hidden" (rewarded: whether
// the reward is granted), and for banners "override" and "unloaded". Every call is recorded.
//
// Scenario answers of the show methods: outcome "success" (the default: shown, then a person
// closes it), "failure" (shown false), "watched" or "closed" (rewarded and interstitial: hidden by
// themselves after the answer's delay, with or without the reward); the value "watchSeconds" sets
// the rewarded watch time (default 5).
void RegisterSimulatedWebViews(PluginCatalogue& catalogue);

class SimulatedWebViewAd {
public:
    static constexpr const char* ListenerMethod = IWebViewAdEventListener::OnAdEventReceivedMethod;

protected:
    SimulatedWebViewAd(const char* className, bool fullScreen, bool rewarded)
        : className_(className), fullScreen_(fullScreen), rewarded_(rewarded) {}
    ~SimulatedWebViewAd();

    void SetListener(WebViewAdEventListenerRef listener);
    void ShowAd(const char* method, const std::string& adId, const std::string& hostPagePath,
                const std::string& contentDescription);
    // Sends one event from the worker.
    void Send(const std::string& adId, const std::string& eventId, const std::string& data);
    void Close(bool grantReward);
    void Remove();
    [[nodiscard]] const std::string& ShownAdId() const { return adId_; }
    [[nodiscard]] bool HasOverlay() const;
    [[nodiscard]] Runtime::GameObject* Overlay() const;

    const char* const className_;

private:
    void Build(const std::string& adId, std::uint32_t texture, int width, int height);

    const bool fullScreen_;
    const bool rewarded_;
    WebViewAdEventListenerRef listener_;
    std::string adId_;
    Runtime::Ref<Runtime::GameObject> overlay_;
    std::uint32_t texture_ = 0;
    double shownAt_ = 0.0;
    double watchSeconds_ = 5.0;
    std::uint64_t showing_ = 0;
};

class SimulatedWebViewBanner final : public IWebViewBanner, private SimulatedWebViewAd {
public:
    static constexpr const char* CanvasObjectName = "[sim] WebViewBanner";
    SimulatedWebViewBanner() : SimulatedWebViewAd(ClassName, false, false) {}
    void SetAdEventListener(WebViewAdEventListenerRef listener) override;
    void ShowBanner(const std::string& adId, const std::string& hostPagePath, const std::string& contentDescription) override;
    void HideBanner() override;
    void UnloadBanner() override;
};

class SimulatedWebViewInterstitial final : public IWebViewInterstitial, private SimulatedWebViewAd {
public:
    SimulatedWebViewInterstitial() : SimulatedWebViewAd(ClassName, true, false) {}
    void ShowInterstitial(const std::string& adId, const std::string& hostPagePath,
                          const std::string& contentDescription) override;
    void SetAdEventListener(WebViewAdEventListenerRef listener) override;
};

class SimulatedWebViewRewarded final : public IWebViewRewarded, private SimulatedWebViewAd {
public:
    SimulatedWebViewRewarded() : SimulatedWebViewAd(ClassName, true, true) {}
    void ShowRewarded(const std::string& adId, const std::string& hostPagePath,
                      const std::string& contentDescription) override;
    void SetAdEventListener(WebViewAdEventListenerRef listener) override;
};

} // namespace NativePlugins
