#pragma once

#include "crosspromo/CrossPromoService.h"
#include "crosspromo/controllers/AdUnitControllerBase.h"
#include "crosspromo/data/AdData.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velmora::CrossPromo {

// The controllers of the three units the web-view plug-in draws: each ad handed out is kept
// under a random identifier until the plug-in reports it gone, so that the plug-in's events
// (which name the identifier) reach it. The registry is filled on the main thread; its lock also
// covers lookups from elsewhere. The class-wide `controller` is the one started instance, which
// the plug-in's static entry point dispatches to.
template <typename Ad, typename Self> class WebViewAdController : public AdUnitControllerBase {
public:
    using AdUnitControllerBase::AdUnitControllerBase;

    void Initialize() override { SetController(static_cast<Self*>(this)); }
    void Deinitialize() override {
        if (Controller() == this)
            SetController(nullptr);
    }

    [[nodiscard]] std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override {
        const auto creative = NextReady(placement, true, true);
        if (!creative)
            return nullptr;
        auto ad = std::make_shared<Ad>(NewAdIdentifier(), creative->LocalHostAssetUrl(), creative->LocalContentAssetUrl(),
                                       InfoOf(*creative, placement), service_.weak_from_this());
        const std::lock_guard lock(registryLock_);
        registry_.emplace(ad->Identifier(), ad);
        return ad;
    }

    [[nodiscard]] std::shared_ptr<Ad> Registered(const std::string& adId) const {
        const std::lock_guard lock(registryLock_);
        const auto found = registry_.find(adId);
        return found == registry_.end() ? nullptr : found->second;
    }
    void Unregister(const std::string& adId) {
        const std::lock_guard lock(registryLock_);
        registry_.erase(adId);
    }
    [[nodiscard]] std::size_t RegisteredCount() const {
        const std::lock_guard lock(registryLock_);
        return registry_.size();
    }

    [[nodiscard]] static Self* Controller() {
        const std::lock_guard lock(ControllerLock());
        return ControllerSlot();
    }
    // Removes the ad from the started controller's registry, when there is one.
    static void Forget(const std::string& adId) {
        if (Self* controller = Controller())
            controller->Unregister(adId);
    }

private:
    static void SetController(Self* controller) {
        const std::lock_guard lock(ControllerLock());
        ControllerSlot() = controller;
    }
    static std::mutex& ControllerLock() {
        static std::mutex lock;
        return lock;
    }
    static Self*& ControllerSlot() {
        static Self* controller = nullptr;
        return controller;
    }

    mutable std::mutex registryLock_;
    std::map<std::string, std::shared_ptr<Ad>> registry_;
};

} // namespace Velmora::CrossPromo
