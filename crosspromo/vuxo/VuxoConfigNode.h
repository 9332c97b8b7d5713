/*
 * Holds the settings of the cross-promotion client: the server address, the banner container page
 * and one switch per ad unit. The defaults apply as they stand when no stored node is found.
 */
#pragma once

#include "core/config/ConfigNode.h"
#include "core/config/IVersionedConfigNode.h"

#include <string>

namespace Velmora::CrossPromo::Vuxo {

class VuxoConfigNode : public Config::ConfigNode, public Config::IVersionedConfigNode {
public:
    static constexpr const char* ConfigKey = "CrossPromo.Vuxo";
    static constexpr const char* DefaultNodeFileName = "Vuxo Config Node";
    static constexpr const char* DefaultServiceUrl = "https://vuxo-dev.rovanto.invalid/";
    // The same server as first shipped, before it moved to HTTPS.
    static constexpr const char* FormerDefaultServiceUrl = "http://vuxo-dev.rovanto.invalid/";
    static constexpr const char* DefaultBannerHtmlContainer = "https://vuxo-dev.rovanto.invalid/static/banner.html";

    // Only the scheme, host and port count: ReplacePath swaps the rest for the path of each
    // request.
    std::string serviceUrl = DefaultServiceUrl;
    std::string appStoreId;
    bool useDifferentAppIdInEditor = false;
    // Obsolete: the store identifier comes from the application metadata.
    std::string applicationIdentifier;
    std::string editorIdfa = "11122233-0000-0000-0000-000000000000";
    std::string bannerHtmlContainer = DefaultBannerHtmlContainer;
    // These four switches choose the units the queue request names; with all four off none is
    // sent.
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    bool UpgradeVersion() override;
};

} // namespace Velmora::CrossPromo::Vuxo
