#pragma once

#include "plugins/advertisingid/GoogleAdvertisingId.h"
#include "services/advertisingid/AdvertisingIdService.h"

namespace Velmora::AdvertisingId::Android {

// The identifier from the plug-in "com.velmora.gaid.GoogleAdvertisingId". A missing plug-in (no
// bridge) never answers, so the request ends by its time-out.
class AndroidAdvertisingIdService final : public AdvertisingIdService {
public:
    static constexpr const char* NativeClassName = NativePlugins::IGoogleAdvertisingId::ClassName;

protected:
    void FetchAdvertisingIdInfo() override;
    [[nodiscard]] std::string TypeName() const override { return "AndroidAdvertisingIdService"; }
};

// The listener. The plug-in calls it on its own thread; the answer is brought to the main thread
// before it touches the service.
class AndroidAdvertisingIdNativeProxy final : public NativePlugins::IGoogleAdvertisingIdListener {
public:
    static constexpr const char* NativeListenerInterfaceName = InterfaceName;

    AndroidAdvertisingIdNativeProxy(AdvertisingIdService& service, std::weak_ptr<int> alive)
        : service_(service), alive_(std::move(alive)) {}
    void AdvertisingIdInfoReceived(bool isLimitAdTrackingEnabled, const std::string& id,
                                   const std::string& errorMessage) override;

    // The record of an answer: an answer with an error says nothing about the tracking limit.
    [[nodiscard]] static AdvertisingIdInfo ToInfo(bool isLimitAdTrackingEnabled, const std::string& id,
                                                  const std::string& errorMessage);

private:
    AdvertisingIdService& service_;
    std::weak_ptr<int> alive_;
};

} // namespace Velmora::AdvertisingId::Android
