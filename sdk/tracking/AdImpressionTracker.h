#pragma once

#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "sdk/ads/IronSourceProvider.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Firebase {
class IFirebaseService;
class IFirebaseRemoteConfigService;
} // namespace Velmora::Firebase

namespace Tarnwick::Oxbrel {

// Adds every paid impression to the player's lifetime advert revenue ("QV_LIFETIME_REVENUE"),
// fires the revenue-threshold events (analytics once per install; attribution and social SDK by
// remote switch), and uploads each impression record to the impression collection server through
// a queue kept in the preferences store ("MP_IMP_LIST"), oldest first, that survives restarts.
// A record leaves the queue only after the server answered 200 with a JSON object holding
// "status" (anything else, a portal's page included, is retried after `failCount`³ seconds of game
// time, at most 300). Uploads go over https only (plain http to 127.0.0.1 for tests). Main thread.
class AdImpressionTracker final : public Runtime::Cloneable<AdImpressionTracker>, public IImpressionTracker {
public:
    static constexpr const char* ServerVersion = "v1";
    static constexpr int MaxFbEventFloor = 11;
    static constexpr const char* RevenueKey = "QV_LIFETIME_REVENUE";
    static constexpr const char* QueueKey = "MP_IMP_LIST";
    // The collection server; the local configuration's "impression_server_address" replaces it.
    static constexpr const char* DefaultServerAddress = "https://impressions.tarnwick.com/";
    static constexpr const char* IronSourceServerApi = "send-data/ironsource/";
    static constexpr const char* MoPubServerApi = "send-data/";
    static constexpr float MaxRetryDelay = 300.0f;
    static constexpr float RequestTimeout = 30.0f;

    static constexpr std::array<double, 7> revenueFloors = {0.1, 0.2, 0.3, 0.4, 0.5, 1, 2};
    static constexpr std::array<double, 6> revenueAppsFlyerFloors = {0.3, 0.4, 0.5, 0.7, 1, 2};
    static constexpr std::array<double, 22> fbImpressionFloors = {0,   0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7,
                                                                  0.8, 0.9, 1,   1.5, 2,   2.5, 3,   3.5,
                                                                  4,   4.5, 5,   10,  20,  50};

    using Record = std::map<std::string, std::string>;

    // What the tracker reports to outside itself; each may be left empty (nothing is sent there).
    struct Dependencies {
        std::function<std::string()> appsFlyerId;
        std::function<void(const std::string&)> attributionEvent;
        std::function<void(const std::string&)> socialAppEvent;
        std::function<void(double, const std::string&)> socialPurchase;
        std::function<bool()> socialInitialized;
        std::function<std::string(const std::string&)> getLocalParameter;
        std::function<void(double)> updateConversionValue;
        // None: the framework's.
        Velmora::Firebase::IFirebaseService* analytics = nullptr;
        Velmora::Firebase::IFirebaseRemoteConfigService* remoteConfig = nullptr;
        // Whole seconds since 1970 UTC; none: the wall clock.
        std::function<long long()> unixSeconds;
    };
    Dependencies dependencies;

    AdImpressionTracker() = default;
    AdImpressionTracker(const AdImpressionTracker& other);

    void Initialize() override;
    void TrackImpression(const std::map<std::string, std::string>& impression, const std::string& adMediation,
                         double revenue) override;
    // The same without a revenue.
    void TrackImpression(const std::map<std::string, std::string>& impression, const std::string& adMediation);

    [[nodiscard]] double LifetimeRevenue() const { return lifetimeRevenue; }
    [[nodiscard]] const std::vector<Record>& ImpressionList() const { return impressionList; }
    [[nodiscard]] bool ImpressionSending() const { return impressionSending; }
    [[nodiscard]] float FailCount() const { return failCount; }
    // An upload is on its way and its answer has not come back yet.
    [[nodiscard]] bool AwaitingAnswer() const { return awaitingAnswer_; }
    [[nodiscard]] int ActualFloor() const { return actualFloor; }
    [[nodiscard]] int ActualAppsFlyerFloor() const { return actualAppsFlyerFloor; }
    [[nodiscard]] int ActualFbFloor() const { return actualFbFloor; }
    // The upload address of a record.
    [[nodiscard]] std::string UploadAddress(const Record& record) const;

    // Threshold names: "ad_revenue_over_0_1", "ad_revenue_0_10_usd".
    [[nodiscard]] static std::string ThresholdName(double threshold);
    [[nodiscard]] static std::string SocialEventName(double threshold);
    // The stored queue's JSON text, and back (non-object entries are skipped).
    [[nodiscard]] static std::string SerializeImpressions(const std::vector<Record>& records);
    [[nodiscard]] static std::vector<Record> DeserializeImpressions(const std::string& text, std::string& error);

private:
    void Track(const Record& impression, const std::string& adMediation, std::optional<double> revenue);
    void IncreaseRevenue(std::optional<double> revenue);
    void CheckSocialThresholds();
    void StoreQueue(bool flush);
    [[nodiscard]] std::string RemoteValue(const std::string& key) const;
    [[nodiscard]] long long Now() const;
    Runtime::Routine SendingImpressionData();

    double lifetimeRevenue = 0.0;
    std::vector<Record> impressionList;
    bool impressionSending = false;
    float failCount = 0.0f;
    bool awaitingAnswer_ = false;
    int actualFloor = 0;
    int actualAppsFlyerFloor = 0;
    int actualFbFloor = 0;
};

} // namespace Tarnwick::Oxbrel
