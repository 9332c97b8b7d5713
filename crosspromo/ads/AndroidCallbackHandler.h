#pragma once

#include "plugins/webview/WebViewPlugin.h"

#include <functional>
#include <string>

namespace Velmora::CrossPromo {

// The web-view plug-in's listener: hands the three strings of each event to its callback (a unit
// controller's class-wide entry), on the plug-in's thread.
class AndroidCallbackHandler final : public NativePlugins::IWebViewAdEventListener {
public:
    using Callback = std::function<void(const std::string& adId, const std::string& eventId, const std::string& data)>;

    explicit AndroidCallbackHandler(Callback callback) : callback_(std::move(callback)) {}

    void OnAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) override {
        if (callback_)
            callback_(adId, eventId, data);
    }

private:
    Callback callback_;
};

} // namespace Velmora::CrossPromo
