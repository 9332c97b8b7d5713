#pragma once

#include <string>

namespace NativePlugins {

// The maker's native privacy pop-up: the privacy policy and terms of service with one accept
// button. When it closes it sends "NativePopupClosed" to the object "core_default_pp_tos_view".
class IPrivacyPopup {
public:
    static constexpr const char* ClassName = "com.tarnwick.privacy.PrivacyPopup";
    static constexpr const char* ConfigureMethod = "ConfigureTosAndPrivacyPolicyPopup";
    static constexpr const char* ShowMethod = "ShowTosAndPrivacyPolicyPopup";
    static constexpr const char* ReceiverObjectName = "core_default_pp_tos_view";
    static constexpr const char* ClosedMessage = "NativePopupClosed";

    virtual ~IPrivacyPopup() = default;
    virtual void ConfigureTosAndPrivacyPolicyPopup(bool pauseEngine) = 0;
    virtual void ShowTosAndPrivacyPolicyPopup(const std::string& title, const std::string& description,
                                              const std::string& tosButton, const std::string& ppButton,
                                              const std::string& acknowledgeButton, const std::string& tosUrl,
                                              const std::string& ppUrl, const std::string& cancelMessage) = 0;
};

} // namespace NativePlugins
