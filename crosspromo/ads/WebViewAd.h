#pragma once

#include "crosspromo/AdUnit.h"
#include "crosspromo/DisplayedAdInfo.h"
#include "crosspromo/IAd.h"

#include <atomic>
#include <memory>
#include <string>

namespace Velmora::CrossPromo {

class CrossPromoService;

// What the three ads that the web-view plug-in draws share: their creative's files and info, the
// click and impression runs, and the plug-in's "shown" report. Created by their unit's controller,
// shown and hidden by the game on the main thread; the controller hands the plug-in's events to
// them on the main thread too, so every event of these ads is raised there.
class WebViewAd : public IAd, public std::enable_shared_from_this<WebViewAd> {
public:
    WebViewAd(AdUnit unit, std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
              DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service);

    [[nodiscard]] Event<>& Shown() final { return shown_; }
    [[nodiscard]] Event<>& Hidden() final { return hidden_; }
    [[nodiscard]] Event<>& ShowFailed() final { return showFailed_; }
    [[nodiscard]] Event<>& Clicked() final { return clicked_; }

    // Runs the click chain, then raises `Clicked` (on the main thread) whether a target took it or not.
    void Click() final;
    // The impression, once per object; it also moves the placement's rotation on.
    void Impress() final;

    [[nodiscard]] const std::string& Identifier() const { return identifier_; }
    [[nodiscard]] const std::string& LocalHostAssetUrl() const { return localHostAssetUrl_; }
    [[nodiscard]] const std::string& LocalContentAssetUrl() const { return localContentAssetUrl_; }
    [[nodiscard]] const DisplayedAdInfo& CurrentlyDisplayedAdInfo() const { return currentlyDisplayedAdInfo_; }
    [[nodiscard]] bool IsDestroyed() const { return isDestroyed_.load(); }
    [[nodiscard]] bool ImpressionTracked() const { return impressionTracked_.load(); }
    // {"$asset_path_0$": local content path}: where the host page finds its content file.
    [[nodiscard]] std::string ContentDescription() const;

    // The plug-in's "shown": success runs the impression and raises `Shown`, failure `ShowFailed`.
    void OnAdExecuted(bool success);
    // Marks the ad destroyed without telling the plug-in (its "override").
    void MarkDestroyed() { isDestroyed_ = true; }

protected:
    // False (after reporting the disposed ad) when the ad was destroyed.
    [[nodiscard]] bool CanBeUsed() const;
    void LogShow(const char* unitWord) const;

    Event<> shown_;
    Event<> hidden_;
    Event<> showFailed_;
    Event<> clicked_;

private:
    const AdUnit unit_;
    const std::string identifier_;
    const std::string localHostAssetUrl_;
    const std::string localContentAssetUrl_;
    const DisplayedAdInfo currentlyDisplayedAdInfo_;
    const std::weak_ptr<CrossPromoService> service_;
    std::atomic<bool> impressionTracked_{false};
    std::atomic<bool> isDestroyed_{false};
};

} // namespace Velmora::CrossPromo
