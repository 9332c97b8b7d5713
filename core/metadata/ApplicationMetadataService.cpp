/*
 * Builds the privacy policy and terms addresses from the metadata node that OnInitialize loads.
 * Both getters go through Url, passing member pointers that pick which field of a language entry
 * and which default of the node to read. The device language is looked up at each call, so a
 * changed culture shows in the next answer.
 */
#include "core/metadata/ApplicationMetadataService.h"

#include "core/config/Config.h"
#include "core/config/ConfigTools.h"
#include "core/metadata/SystemLocaleProvider.h"

#include <algorithm>
#include <string_view>

namespace Velmora::Metadata {
namespace {

[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // The size test must come first, since this form of std::equal reads as many characters of b
    // as a has. Only A to Z are folded, whatever the C locale.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

bool ApplicationMetadataConfigNode::UpgradeVersion() {
    // An endpoint set to anything but the former one is kept, and a second call returns false.
    if (advertisingAttributionReportEndpoint != FormerAdvertisingAttributionReportEndpoint)
        return false;
    advertisingAttributionReportEndpoint = DefaultAdvertisingAttributionReportEndpoint;
    return true;
}

void ApplicationMetadataService::OnInitialize() {
    engineApplicationIdentifier_ = EngineApplicationIdentifier;
    configNode_ =
        Config::ConfigTools::LoadConfig()->GetDeserializedPropertyTree<ApplicationMetadataConfigNode>(
            ApplicationMetadataConfigNode::ConfigKey);
    // Without a node in the configuration the class defaults serve, so configNode_ is null only
    // before initialization.
    if (!configNode_)
        configNode_ = std::make_shared<ApplicationMetadataConfigNode>();
}

std::string ApplicationMetadataService::GetPrivacyPolicyUrl(bool shouldGetMobileView) const {
    return Url(&LocalizedPrivacyPolicyUrls::privacyPolicyUrl,
               &ApplicationMetadataConfigNode::privacyPolicyUrl, shouldGetMobileView);
}

std::string ApplicationMetadataService::GetTermsOfServiceUrl(bool shouldGetMobileView) const {
    return Url(&LocalizedPrivacyPolicyUrls::termsOfServiceUrl,
               &ApplicationMetadataConfigNode::termsOfServiceUrl, shouldGetMobileView);
}

std::string ApplicationMetadataService::Url(std::string LocalizedPrivacyPolicyUrls::*localized,
                                            std::string ApplicationMetadataConfigNode::*fallback,
                                            bool mobileView) const {
    if (!configNode_)
        return {};
    std::string url = (*configNode_).*fallback;
    const std::string& language = SystemLocaleProvider::Culture().TwoLetterISOLanguageName;
    const auto& entries = configNode_->localizedUrls;
    const auto match =
        std::find_if(entries.begin(), entries.end(), [&](const LocalizedPrivacyPolicyUrls& entry) {
            return EqualsIgnoringCase(entry.isoLanguageCode, language);
        });
    // The first matching entry wins even when its address is empty; the default is not used then.
    if (match != entries.end())
        url = (*match).*localized;
    if (mobileView && !url.empty())
        url += url.find('?') == std::string::npos ? MobileViewUrlSuffix : "&layout=mobile";
    return url;
}

} // namespace Velmora::Metadata
