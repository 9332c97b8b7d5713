#pragma once

#include <memory>
#include <string>

namespace NativePlugins {

// The listener interface of the cross-promotion web-view classes; called on the plug-in's thread.
class IWebViewAdEventListener {
public:
    static constexpr const char* InterfaceName = "com.tarnwick.crosspromotion.WebViewAdEventListener";
    static constexpr const char* OnAdEventReceivedMethod = "OnAdEventReceived";

    virtual ~IWebViewAdEventListener() = default;
    virtual void OnAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) = 0;
};

using WebViewAdEventListenerRef = std::shared_ptr<IWebViewAdEventListener>;

// The three web-view classes: each shows one creative, the host page at `hostPagePath` with the
// content description (a JSON object naming the content file under "$asset_path_0$"), and
// reports "shown" (data: whether it showed), "click", "hidden" (rewarded data: whether to grant
// the reward) and, for banners, "override" and "unloaded" to the last listener set.
class IWebViewBanner {
public:
    static constexpr const char* ClassName = "com.tarnwick.crosspromotion.WebViewBanner";
    static constexpr const char* SetAdEventListenerMethod = "SetAdEventListener";
    static constexpr const char* ShowBannerMethod = "ShowBanner";
    static constexpr const char* HideBannerMethod = "HideBanner";
    static constexpr const char* UnloadBannerMethod = "UnloadBanner";

    virtual ~IWebViewBanner() = default;
    virtual void SetAdEventListener(WebViewAdEventListenerRef listener) = 0;
    virtual void ShowBanner(const std::string& adId, const std::string& hostPagePath,
                            const std::string& contentDescription) = 0;
    virtual void HideBanner() = 0;
    virtual void UnloadBanner() = 0;
};

class IWebViewInterstitial {
public:
    static constexpr const char* ClassName = "com.tarnwick.crosspromotion.WebViewInterstitial";
    static constexpr const char* SetAdEventListenerMethod = "SetAdEventListener";
    static constexpr const char* ShowInterstitialMethod = "ShowInterstitial";

    virtual ~IWebViewInterstitial() = default;
    virtual void ShowInterstitial(const std::string& adId, const std::string& hostPagePath,
                                  const std::string& contentDescription) = 0;
    virtual void SetAdEventListener(WebViewAdEventListenerRef listener) = 0;
};

class IWebViewRewarded {
public:
    static constexpr const char* ClassName = "com.tarnwick.crosspromotion.WebViewRewarded";
    static constexpr const char* SetAdEventListenerMethod = "SetAdEventListener";
    static constexpr const char* ShowRewardedMethod = "ShowRewarded";

    virtual ~IWebViewRewarded() = default;
    virtual void ShowRewarded(const std::string& adId, const std::string& hostPagePath,
                              const std::string& contentDescription) = 0;
    virtual void SetAdEventListener(WebViewAdEventListenerRef listener) = 0;
};

} // namespace NativePlugins
