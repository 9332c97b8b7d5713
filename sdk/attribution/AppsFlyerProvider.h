#pragma once

#include "core/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "runtime/ui/UiBehaviour.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NativePlugins {
class IAppsFlyer;
}
namespace Velmora::InAppPurchases {
class IPurchase;
}
namespace Velmora::Firebase {
class IFirebaseMessagingService;
class IFirebaseService;
}

namespace Tarnwick::Oxbrel {

// The install-attribution SDK: started with the game's keys only while the Analytics consent is
// granted, it reports the install's conversion data (organic or paid, campaign) as analytics user
// properties and the stored advert source, takes ad revenue and the push token for uninstall
// measurement. Without the consent, the keys or the SDK it starts nothing and reports the
// conversion data failed at once, so that adverts still start; the data otherwise counts as
// failed after 10 s. Keys and ids never reach the log in the clear. Main thread.
class AppsFlyerProvider : public Runtime::Cloneable<AppsFlyerProvider> {
public:
    static constexpr float ConversionTimeout = 10.0f;
    static constexpr const char* AdSourceKey = "QVSDK_ad_source";

    using Dictionary = std::map<std::string, std::string>;

    // Raised each time `HasConversionData` is set: on data, on failure and on the time-out.
    Runtime::UI::UiEvent<> ReceivedConversionData;
    std::optional<Dictionary> ConversionData;
    bool HasConversionData = false;
    // Whether the Analytics consent is granted; the SDK runs only while it is.
    bool hasGdprConsent = false;
    // What the provider reads outside the SDK; each left empty is the framework's (or the facade's).
    struct Services {
        Velmora::Firebase::IFirebaseService* analytics = nullptr;
        Velmora::Firebase::IFirebaseMessagingService* messaging = nullptr;
        Velmora::Event<std::shared_ptr<Velmora::InAppPurchases::IPurchase>>* purchaseUpdated = nullptr;
        // The SDK parameters ("QVSDK_Test_Purchase").
        std::function<std::string(const std::string&)> getParameter;
    };
    Services services;

    AppsFlyerProvider() = default;
    AppsFlyerProvider(const AppsFlyerProvider& other);
    ~AppsFlyerProvider() override;

    void Initialize(const std::string& appId, const std::string& devKey);
    [[nodiscard]] bool Started() const { return sdk_ != nullptr; }
    // The SDK's id of this install; "" unless it runs.
    [[nodiscard]] std::string AppsFlyerId() const;
    // An ad revenue report; nothing unless the SDK runs with the consent.
    void ReportAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork, double revenue,
                         const std::string& currency, const std::map<std::string, std::string>& parameters);
    // An in-app event; nothing unless the SDK runs with the consent.
    void SendEvent(const std::string& name);
    // A grant after `Initialize` starts the SDK then; a withdrawal stops every report to it.
    void SetConsent(bool granted);

    void onConversionDataSuccess(const std::string& text);
    void onConversionDataFail(const std::string& error);
    // A purchase the store reported: a succeeded one (a sandboxed one only with the parameter
    // "QVSDK_Test_Purchase" "TRUE") goes to the conversion reporter while the SDK runs.
    void TrackPurchase(const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& purchase);
    [[nodiscard]] bool PurchaseEventsBound() const { return purchaseEventsBound_; }

private:
    class Listener;
    void Arrived();
    void SendAdditionalData();
    void UpdateUninstallToken(const std::string& token);
    void StartPurchaseConnector();
    [[nodiscard]] Velmora::Firebase::IFirebaseService* Analytics() const;
    void SetUserProperty(const char* name, const std::string& value) const;
    void BindPurchaseEvents();
    [[nodiscard]] bool TestPurchases() const;
    Runtime::Routine TimeOut();

    NativePlugins::IAppsFlyer* sdk_ = nullptr;
    std::string appId_, devKey_;
    bool initializeCalled_ = false;
    std::shared_ptr<Listener> listener_;
    std::vector<Runtime::ScopedConnection> connections_;
    Runtime::ScopedConnection purchaseUpdated_;
    bool purchaseEventsBound_ = false;
};

} // namespace Tarnwick::Oxbrel
