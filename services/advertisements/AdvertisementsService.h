#pragma once

#include "core/config/ConfigNode.h"
#include "core/facade/IAdvertsService.h"
#include "core/services/CoreService.h"
#include "plugins/advertisingid/GoogleAdvertisingId.h"
#include "runtime/time/Delay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Advertisements {

class IAdvertisingIdentifierStatus {
public:
    virtual ~IAdvertisingIdentifierStatus() = default;
    [[nodiscard]] virtual bool IsSupported() const = 0;
    [[nodiscard]] virtual const std::string& AdvertisingIdentifier() const = 0;
    [[nodiscard]] virtual const std::string& ErrorMessage() const = 0;
};

struct AdvertisingIdentifierStatus final : IAdvertisingIdentifierStatus {
    bool isSupported = false;
    std::string advertisingIdentifier;
    std::string errorMessage;

    AdvertisingIdentifierStatus() = default;
    AdvertisingIdentifierStatus(bool supported, std::string identifier, std::string error)
        : isSupported(supported), advertisingIdentifier(std::move(identifier)), errorMessage(std::move(error)) {}
    [[nodiscard]] bool IsSupported() const override { return isSupported; }
    [[nodiscard]] const std::string& AdvertisingIdentifier() const override { return advertisingIdentifier; }
    [[nodiscard]] const std::string& ErrorMessage() const override { return errorMessage; }
};

// Called once with the status, or with null when there is no provider.
using AdvertisingIdentifierStatusCallback = std::function<void(std::shared_ptr<const IAdvertisingIdentifierStatus>)>;

class AdvertisementsConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "ads";
    static constexpr const char* DefaultNodeFileName = "Advertisements Config Node";

    AdvertisingIdentifierStatus editorAdvertisementIdentifierStatus{true, {}, {}};
    // Seconds a request waits for the plug-in before it answers "timeout"; 0 waits for ever.
    float fetchTimeout = 5.0f;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

// The older identifier service; nothing in the game calls it.
class IAdvertisementsService : public IAdvertsService {
public:
    virtual void GetAdvertisingIdentifierStatusAsync(AdvertisingIdentifierStatusCallback callback) = 0;
};

// Asks one platform plug-in for the status; one request in flight is shared by its callers. A
// request without an answer within the "ads" node's `fetchTimeout` ends as unsupported with the
// error "timeout".
class AdvertisingIdentifierStatusProvider {
public:
    virtual ~AdvertisingIdentifierStatusProvider();
    void GetAdvertisingIdentifierStatusAsync(AdvertisingIdentifierStatusCallback callback);
    void SetFetchTimeout(float seconds) { fetchTimeout_ = seconds; }
    [[nodiscard]] bool IsGettingAdvertisingIdentifierStatus() const { return isGettingAdvertisingIdentifierStatus_; }

protected:
    virtual void RequestStatus() = 0;
    // Main thread.
    void OnStatusReceived(std::shared_ptr<const IAdvertisingIdentifierStatus> status);
    [[nodiscard]] std::weak_ptr<int> AliveToken() const { return alive_; }

private:
    bool isGettingAdvertisingIdentifierStatus_ = false;
    std::vector<AdvertisingIdentifierStatusCallback> waiting_;
    float fetchTimeout_ = 5.0f;
    Runtime::CancellationSource timeout_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

namespace Android {

class AndroidAdvertisingIdentifierStatusProvider final : public AdvertisingIdentifierStatusProvider {
public:
    static constexpr const char* AdvertisementsJavaClass = NativePlugins::INativeAdvertisements::ClassName;

protected:
    void RequestStatus() override;
};

// The listener, called on the plug-in's thread; the answer goes to the main thread first.
class AndroidAdvertisementsNativeProxy final : public NativePlugins::INativeAdvertisementsListener {
public:
    using Receiver = std::function<void(std::shared_ptr<const IAdvertisingIdentifierStatus>)>;
    explicit AndroidAdvertisementsNativeProxy(Receiver receiver) : receiver_(std::move(receiver)) {}
    void onAdvertisingIdentifierStatusReceived(const std::string& adId, const std::string& errorMessage,
                                               bool isLimitTrackingEnabled) override;

private:
    Receiver receiver_;
};

} // namespace Android

class AdvertisementsService final : public CoreService, public IAdvertisementsService {
public:
    // The first registered provider class of `types` is created.
    explicit AdvertisementsService(const TypeRegistry& types);
    AdvertisementsService();

    void GetAdvertisingIdentifierStatusAsync(AdvertisingIdentifierStatusCallback callback) override;
    [[nodiscard]] AdvertisingIdentifierStatusProvider* Provider() const { return advertisingIdentifierStatusProvider_.get(); }

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

private:
    std::shared_ptr<AdvertisingIdentifierStatusProvider> advertisingIdentifierStatusProvider_;
};

} // namespace Velmora::Advertisements
