#pragma once

#include "core/base/Event.h"
#include "core/config/ConfigNode.h"
#include "plugins/support/NativeMessages.h"
#include "runtime/objects/Component.h"
#include "services/privacy/IConsentView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Privacy {

struct LocalizedPrivacyUrls {
    std::string isoLanguageCode;
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

class PrivacyPolicyViewConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "core.default_pp_screen";
    static constexpr const char* DefaultNodeFileName = "Privacy Policy View Config Node";

    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyUrls> localizedUrls;
    int companyIndex = 0;
    bool pauseEngineWhenDisplayingPopup = true;
    bool useLocalizationModule = true;
    std::string popupTitleKey = "pp_popup_title";
    std::string popupContentKey = "pp_popup_contents_both";
    std::string privacyPolicyButtonLabelKey = "pp_privacy_policy_button_label";
    std::string termsOfServiceButtonLabelKey = "pp_tos_button_label";
    std::string acknowledgeButtonLabelKey = "pp_ack_button_label";
    std::string cancelMessageKey = "pp_cancel_label";
    std::string popupTitleText = "Important Notice";
    std::string popupContentText = "I confirm I have read and accept the Privacy Policy and Terms of Service.";
    std::string privacyPolicyButtonLabelText = "Privacy Policy";
    std::string termsOfServiceButtonLabelText = "Terms of Service";
    std::string acknowledgeButtonLabelText = "Accept & Continue";
    std::string cancelMessageText = "You need to accept the privacy policy first.";

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

// The receiver of the pop-up's close message on the hidden object "core_default_pp_tos_view".
class PrivacyPolicyViewController final : public Runtime::Cloneable<PrivacyPolicyViewController>,
                                          public NativePlugins::INativeMessageReceiver {
public:
    PrivacyPolicyViewController() = default;
    // A copy has its own listeners.
    PrivacyPolicyViewController(const PrivacyPolicyViewController& other) : Cloneable(other) {}

    Event<> PopupClosed;

    void NativePopupClosed(const std::string& text);
    bool OnNativeMessage(std::string_view methodName, const std::string& argument) override;
};

// The native privacy pop-up with the privacy policy, the terms of service and one accept button.
// Closing it accepts the text, so `PrivacyPolicy` and every type still `Unknown` come back
// `Granted`; a type the player has `Denied` stays `Denied` (only the management view or
// `SetConsentStatus` turns that back), since the pop-up never asked about it.
class PrivacyPolicyView final : public IConsentView {
public:
    static constexpr const char* ProxyObjectName = "core_default_pp_tos_view";

    ~PrivacyPolicyView() override;

    [[nodiscard]] ConsentType SupportedConsentTypes() const override {
        return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
               ConsentType::Over16YearsOld;
    }
    [[nodiscard]] bool SupportsConsentManagement() const override { return false; }
    void Show(const std::vector<ConsentState>& consentsStates, ConsentViewCallback callback) override;

    // The states the pop-up's close answers for the states shown.
    [[nodiscard]] static std::vector<ConsentState> Accepted(const std::vector<ConsentState>& shown);

private:
    struct Open;
    std::shared_ptr<Open> open_;
};

// The identifier consent is the platform's: this view shows nothing and gives the states back.
class AdvertisingIdentifierConsentView final : public IConsentView {
public:
    [[nodiscard]] ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    [[nodiscard]] bool SupportsConsentManagement() const override { return false; }
    void Show(const std::vector<ConsentState>& consentsStates, ConsentViewCallback callback) override {
        if (callback)
            callback(ConsentViewResult(consentsStates));
    }
};

} // namespace Velmora::Privacy
