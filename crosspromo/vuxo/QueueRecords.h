#pragma once

#include "crosspromo/IAdSignature.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::CrossPromo::Vuxo {

// What "api/queue" is sent.
struct QueuePayload {
    std::string idfa;
    // Never known on this platform: written empty.
    std::string idfv;
    std::string appId;
    std::string deviceRegion;
    std::string deviceLanguage;
    std::vector<std::string> adUnits;
};

struct BannerAssetCollection {
    std::string standardBannerUrl;
    std::string ipadBannerUrl;
};
struct EmbeddedSquareAssetCollection {
    std::string videoUrl;
};
struct InterstitialAssetCollection {
    std::string htmlUrl;
    std::string videoUrl;
};
struct RewardedAssetCollection {
    std::string htmlUrl;
    std::string videoUrl;
};

// One element of a unit's answer; every unit has the same members but its own assets.
template <typename Assets> struct QueueResponseElement {
    std::string appId;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
    std::string appName;
    std::string clickUrl;
    std::string impressionUrl;
    std::string mediaType;
    Assets assets;
};
using BannerQueueResponseElement = QueueResponseElement<BannerAssetCollection>;
using EmbeddedSquareQueueResponseElement = QueueResponseElement<EmbeddedSquareAssetCollection>;
using InterstitialQueueResponseElement = QueueResponseElement<InterstitialAssetCollection>;
using RewardedQueueResponseElement = QueueResponseElement<RewardedAssetCollection>;

struct QueueAdUnits {
    std::vector<BannerQueueResponseElement> banner;
    std::vector<InterstitialQueueResponseElement> interstitial;
    std::vector<RewardedQueueResponseElement> rewarded;
    std::vector<EmbeddedSquareQueueResponseElement> video;
};

// What "api/queue" answers.
struct QueueResponse {
    std::string app;
    std::shared_ptr<QueueAdUnits> adUnits;
};

struct SignRequest {
    std::string promotedAppId;
    std::string promotingAppId;
    std::string adUnit;
    std::string apiVersion = "2.1";
    std::uint16_t fidelityType = 0;
};

class SignResponse : public IAdSignature {
public:
    std::string promotedAppId;
    std::string promotingAppId;
    std::string nonce;
    std::string signature;
    std::uint16_t campaignId = 0;
    std::int64_t timestamp = 0;

    [[nodiscard]] std::string Signature() const override { return signature; }
    [[nodiscard]] std::string Nonce() const override { return nonce; }
    [[nodiscard]] std::int64_t Timestamp() const override { return timestamp; }
    [[nodiscard]] std::uint16_t CampaignId() const override { return campaignId; }
    [[nodiscard]] std::string PromotedAppId() const override { return promotedAppId; }
    [[nodiscard]] std::string PromotingAppId() const override { return promotingAppId; }
};

} // namespace Velmora::CrossPromo::Vuxo

namespace Velmora::CrossPromo::Vuxo {

// What every event to the server carries about the sending device and app.
struct PayloadBase {
    std::string idfa;
    // Never known on this platform: written empty.
    std::string idfv;
    std::string appId;
};

// One "api/event": a display of an ad that has no tracking address of its own.
struct EventPayload : PayloadBase {
    std::string eventType = "display";
    std::string adUnitType;
    std::string promotedAppName;
    std::string promotedAppId;
    std::string promotedAppType;
    std::string clickTrackingUrl;
    std::string assetUrl;
};

} // namespace Velmora::CrossPromo::Vuxo
