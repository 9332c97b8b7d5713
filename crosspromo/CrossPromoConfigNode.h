#pragma once

#include "core/config/ConfigNode.h"
#include "crosspromo/AdUnitConfiguration.h"

#include <string>

namespace Velmora::CrossPromo {

class CrossPromoConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "CrossPromo";
    static constexpr const char* DefaultNodeFileName = "Cross Promo Config Node";

    // Stored type name of the waterfall source to create.
    std::string waterfallsSource;
    EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
    BannerAdUnitConfiguration bannerConfiguration;
    InterstitialConfiguration interstitialConfiguration;
    RewardedConfiguration rewardedConfiguration;
    // Store address schemes of another platform; carried, read by nothing.
    std::string iosSchemaTranslationUrl = "https://files.rovanto.invalid/crosspromo/store-schemas.csv";
    int maximumConcurrentDownloads = 3;
    EditorEventBehaviour editorEventBehaviour = EditorEventBehaviour::SendSuccessEvents;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }

    // The unit's record; null for a value outside the enumeration.
    [[nodiscard]] const AdUnitConfiguration* ConfigurationOf(AdUnit unit) const;
};

} // namespace Velmora::CrossPromo
