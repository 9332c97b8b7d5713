#pragma once

#include <memory>
#include <string>

namespace NativePlugins {

// "com.velmora.gaid.engineproxy.EngineProxyListener": the identifier plug-in's answer, called on
// the plug-in's own thread.
class IGoogleAdvertisingIdListener {
public:
    static constexpr const char* InterfaceName = "com.velmora.gaid.engineproxy.EngineProxyListener";
    static constexpr const char* ReceivedMethod = "AdvertisingIdInfoReceived";

    virtual ~IGoogleAdvertisingIdListener() = default;
    virtual void AdvertisingIdInfoReceived(bool isLimitAdTrackingEnabled, const std::string& id,
                                           const std::string& errorMessage) = 0;
};

// The advertising-identifier plug-in: asks the platform for the identifier and the tracking limit.
class IGoogleAdvertisingId {
public:
    static constexpr const char* ClassName = "com.velmora.gaid.GoogleAdvertisingId";
    static constexpr const char* FetchMethod = "fetchAdvertisingIdInfo";

    virtual ~IGoogleAdvertisingId() = default;
    virtual void fetchAdvertisingIdInfo(std::shared_ptr<IGoogleAdvertisingIdListener> listener) = 0;
};

// Answers "fetchAdvertisingIdInfo" from the scenario: values "id", "isLimitAdTrackingEnabled" and
// "errorMessage", on the plug-in thread after the answer's delay.
class SimulatedGoogleAdvertisingId final : public IGoogleAdvertisingId {
public:
    void fetchAdvertisingIdInfo(std::shared_ptr<IGoogleAdvertisingIdListener> listener) override;
};

// "com.velmora.advertisements.engineproxy.EngineProxyListener", called on the plug-in's thread.
class INativeAdvertisementsListener {
public:
    static constexpr const char* InterfaceName = "com.velmora.advertisements.engineproxy.EngineProxyListener";
    static constexpr const char* ReceivedMethod = "onAdvertisingIdentifierStatusReceived";

    virtual ~INativeAdvertisementsListener() = default;
    virtual void onAdvertisingIdentifierStatusReceived(const std::string& adId, const std::string& errorMessage,
                                                       bool isLimitTrackingEnabled) = 0;
};

// The older advertisements plug-in: "getInstance" gives the object that the other two are called on.
class INativeAdvertisements {
public:
    static constexpr const char* ClassName = "com.velmora.advertisements.NativeAdvertisements";
    static constexpr const char* GetInstanceMethod = "getInstance";
    static constexpr const char* SetListenerMethod = "setEngineProxyListener";
    static constexpr const char* DetermineMethod = "determineAdvertisingInfo";

    virtual ~INativeAdvertisements() = default;
    virtual INativeAdvertisements& getInstance() = 0;
    virtual void setEngineProxyListener(std::shared_ptr<INativeAdvertisementsListener> listener) = 0;
    virtual void determineAdvertisingInfo() = 0;
};

// Answers "determineAdvertisingInfo" from the scenario (values "adId", "errorMessage",
// "isLimitTrackingEnabled") to the listener set last; without a listener nobody hears it.
class SimulatedNativeAdvertisements final : public INativeAdvertisements {
public:
    INativeAdvertisements& getInstance() override;
    void setEngineProxyListener(std::shared_ptr<INativeAdvertisementsListener> listener) override;
    void determineAdvertisingInfo() override;

private:
    std::shared_ptr<INativeAdvertisementsListener> listener_;
};

} // namespace NativePlugins
