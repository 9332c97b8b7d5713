/*
 * Shows the native privacy pop-up and turns its close message into consent states. `Show` records
 * the request in `open_`, listens on a proxy object, then gathers links, options and texts and
 * opens the pop-up. The close message comes back through the controller's `PopupClosed` event,
 * whose listener clears `open_`, removes the proxy and answers with the accepted states. One view
 * has at most one request open at a time.
 */
#include "services/privacy/PrivacyPolicyView.h"

#include "core/Core.h"
#include "core/facade/ILocalizationService.h"
#include "core/logging/Log.h"
#include "core/metadata/IApplicationMetadataService.h"
#include "core/native/NativeProxyUtility.h"
#include "plugins/privacy/PrivacyPopup.h"
#include "plugins/support/PluginBridges.h"

namespace Velmora::Privacy {

void PrivacyPolicyViewController::NativePopupClosed(const std::string& /*text*/) { PopupClosed.Raise(); }

bool PrivacyPolicyViewController::OnNativeMessage(std::string_view methodName, const std::string& argument) {
    if (methodName != NativePlugins::IPrivacyPopup::ClosedMessage)
        return false;
    NativePopupClosed(argument);
    return true;
}

struct PrivacyPolicyView::Open {
    std::vector<ConsentState> shown;
    ConsentViewCallback callback;
    ScopedConnection closed;
};

PrivacyPolicyView::~PrivacyPolicyView() = default;

// Order and types are kept. For PrivacyPolicy `Denied`, Analytics `Denied` and Profiling
// `Unknown`, the answer is `Granted`, `Denied`, `Granted`.
std::vector<ConsentState> PrivacyPolicyView::Accepted(const std::vector<ConsentState>& shown) {
    std::vector<ConsentState> answered;
    for (const auto& state : shown)
        answered.emplace_back(state.ConsentType,
                              state.ConsentStatus == ConsentStatus::Denied && state.ConsentType != ConsentType::PrivacyPolicy
                                  ? ConsentStatus::Denied
                                  : ConsentStatus::Granted);
    return answered;
}

void PrivacyPolicyView::Show(const std::vector<ConsentState>& consentsStates, ConsentViewCallback callback) {
    // A second call while a request is open gets an error and leaves the first request as it is.
    if (open_) {
        if (callback)
            callback(ConsentViewResult(std::string("Can't show multiple consent screens at once")));
        return;
    }
    auto* popup = NativePlugins::PluginBridges::Get<NativePlugins::IPrivacyPopup>();
    if (popup == nullptr) {
        if (callback)
            callback(ConsentViewResult(std::string("The privacy pop-up plug-in is not available.")));
        return;
    }
    open_ = std::make_shared<Open>();
    open_->shown = consentsStates;
    open_->callback = std::move(callback);
    // The listener is in place before the pop-up is opened, so the close message finds a receiver.
    auto& controller = Native::NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
    // The weak pointer keeps the listener from owning the request that holds its connection; a
    // strong one would keep the request alive through its own listener. It also fails to lock once
    // the view, which owns the request, is gone, and the check then returns before `this` is
    // touched.
    open_->closed = controller.PopupClosed.Add([this, open = std::weak_ptr<Open>(open_)] {
        const auto closing = open.lock();
        if (!closing || closing != open_)
            return;
        // Cleared before the callback runs, so that the callback can call `Show` again. The local
        // `closing` keeps the callback and the shown states alive through the clean-up.
        open_.reset();
        closing->closed = {};
        Native::NativeProxyUtility::RemoveNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
        if (closing->callback)
            closing->callback(ConsentViewResult(Accepted(closing->shown)));
    });

    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
    if (auto* metadata = Core::GetService<Metadata::IApplicationMetadataService>()) {
        privacyPolicyUrl = metadata->GetPrivacyPolicyUrl();
        termsOfServiceUrl = metadata->GetTermsOfServiceUrl();
    }
    std::shared_ptr<PrivacyPolicyViewConfigNode> node;
    if (const auto& config = Core::Config())
        node = config->GetDeserializedPropertyTree<PrivacyPolicyViewConfigNode>(PrivacyPolicyViewConfigNode::ConfigKey);
    if (!node)
        node = std::make_shared<PrivacyPolicyViewConfigNode>();

    popup->ConfigureTosAndPrivacyPolicyPopup(node->pauseEngineWhenDisplayingPopup);

    std::string title = node->popupTitleText;
    std::string content = node->popupContentText;
    std::string tos = node->termsOfServiceButtonLabelText;
    std::string pp = node->privacyPolicyButtonLabelText;
    std::string acknowledge = node->acknowledgeButtonLabelText;
    std::string cancel = node->cancelMessageText;
    auto* localization = Core::Localization();
    // The node's fixed texts, read above, stay in use when localization is switched off or its
    // service is absent; the absence is logged only when localization was asked for.
    if (localization == nullptr) {
        if (node->useLocalizationModule)
            Log::Error("There is no Localization module in the project. Check your Privacy Policy View Config Node.");
    } else if (node->useLocalizationModule) {
        title = localization->GetString(node->popupTitleKey);
        content = localization->GetString(node->popupContentKey);
        tos = localization->GetString(node->termsOfServiceButtonLabelKey);
        pp = localization->GetString(node->privacyPolicyButtonLabelKey);
        acknowledge = localization->GetString(node->acknowledgeButtonLabelKey);
        cancel = localization->GetString(node->cancelMessageKey);
    }
    popup->ShowTosAndPrivacyPolicyPopup(title, content, tos, pp, acknowledge, termsOfServiceUrl, privacyPolicyUrl,
                                        cancel);
}

} // namespace Velmora::Privacy
