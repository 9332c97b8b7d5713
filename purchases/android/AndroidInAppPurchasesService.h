#pragma once

#include "core/Core.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "purchases/InAppPurchasesService.h"
#include "purchases/SubscriptionInfo.h"
#include "purchases/android/AndroidInAppPurchasesNativeProxy.h"
#include "purchases/android/IAndroidInAppPurchasesService.h"
#include "runtime/routines/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::InAppPurchases::Android {

namespace Detail {
// Finalizes a purchase that the store has nothing to do for, one frame later.
Runtime::Routine FinalizeLocally(std::weak_ptr<const void> lifetime, IPlatformInAppPurchasesService& service,
                                 std::shared_ptr<InAppPurchases::Purchase> purchase);
} // namespace Detail

// The layer common to Android stores: the store operations become calls of the store bridge. The
// inventory query splits the catalogue into one-time products and subscriptions (products without
// a type are never asked about); a buy of a subscription replaces the group's active one; a
// consumable is consumed, any other product finalized locally on the next frame (a store may
// acknowledge instead). The concrete store supplies its node and the bridge.
template <typename TPurchase, typename TFailedPurchase, typename TProduct>
class AndroidInAppPurchasesService : public InAppPurchasesService<TPurchase, TFailedPurchase, TProduct>,
                                     public IAndroidInAppPurchasesService {
    using Base = InAppPurchasesService<TPurchase, TFailedPurchase, TProduct>;

public:
    using InAppPurchasesServiceCore::Finalize;
    using InAppPurchasesServiceCore::RestorePurchases;

    [[nodiscard]] std::shared_ptr<InAppPurchases::Configuration::InAppPurchasesConfigNode>
    ConfigNode() const override {
        return AndroidConfigNode();
    }
    [[nodiscard]] std::shared_ptr<InAppPurchases::Purchase>
    CreateAndroidPurchase(const NativePlugins::NativeObject& javaPurchase) override {
        return std::make_shared<TPurchase>(*this, javaPurchase);
    }
    [[nodiscard]] IPlatformInAppPurchasesService& Platform() override { return *this; }
    [[nodiscard]] IInAppPurchasesService& Service() override { return *this; }
    [[nodiscard]] std::shared_ptr<InAppPurchases::Purchase>
    CreateAndroidFailedPurchase(const std::string& productId, PurchaseFailureReason reason) override {
        return this->CreateFailedPurchase(productId, reason);
    }
    [[nodiscard]] std::weak_ptr<const void> Lifetime() const override { return lifetime_; }

    void RestorePurchases(bool shouldConsume) override {
        Base::RestorePurchases(shouldConsume);
        if (auto* proxy = NativeProxy())
            proxy->QueryPurchases();
    }

    void Purchase(const std::string& productId) override {
        Base::Purchase(productId);
        const auto product = this->GetProduct(productId);
        if (product == nullptr) {
            Log::ErrorFormat("{0}::Purchase Product not initialized: {1}", this->ClassName(), productId);
            this->InvokePurchaseUpdated(
                this->CreateFailedPurchase(productId, PurchaseFailureReason::ProductNotConfigured));
            return;
        }
        auto* proxy = NativeProxy();
        if (proxy == nullptr)
            return;
        if (const auto* group = this->SubscriptionCache().Find(productId);
            group != nullptr && *group != nullptr)
            for (const auto& memberId : **group)
                if (const auto replaced = LatestActiveSubscription(memberId)) {
                    proxy->Purchase(product->StoreId(), replaced->Product()->StoreId(), replaced->Token());
                    return;
                }
        proxy->Purchase(product->StoreId());
    }

    void Finalize(const std::shared_ptr<IPurchase>& purchase) override {
        if (!this->PreflightFinalization(purchase))
            return;
        if (purchase->Product()->Type() == ProductType::Consumable) {
            if (auto* proxy = NativeProxy())
                proxy->Consume(purchase->Product()->StoreId(), purchase->Token());
            return;
        }
        FinalizeWithoutStore(purchase);
    }

    void ConsumeAll() override {
        Base::ConsumeAll();
        auto* proxy = NativeProxy();
        if (proxy == nullptr)
            return;
        for (const auto& [token, purchase] : this->Purchases())
            if (purchase != nullptr && purchase->Product() != nullptr &&
                purchase->Product()->Type() != ProductType::Subscription && !purchase->Finalized())
                proxy->Consume(purchase->Product()->StoreId(), purchase->Token());
    }

protected:
    [[nodiscard]] bool ShouldAutomaticallyRestorePurchases() const override {
        const auto node = AndroidConfigNode();
        return node != nullptr && node->enableAutomaticPurchaseRestoration;
    }

    void QueryInventory() override {
        Base::QueryInventory();
        std::vector<std::string> oneTime, subscriptions;
        for (const auto& [id, product] : this->Products()) {
            if (product == nullptr)
                continue;
            if (product->Type() == ProductType::Consumable || product->Type() == ProductType::NonConsumable)
                oneTime.push_back(product->StoreId());
            else if (product->Type() == ProductType::Subscription)
                subscriptions.push_back(product->StoreId());
        }
        if (auto* proxy = NativeProxy())
            proxy->QueryInventory(oneTime, subscriptions);
    }

    // The local finalization of a product the store keeps no state for.
    void FinalizeWithoutStore(const std::shared_ptr<IPurchase>& purchase) {
        auto own = std::dynamic_pointer_cast<InAppPurchases::Purchase>(purchase);
        auto* host = Core::BehaviourHost();
        if (own == nullptr || host == nullptr)
            return;
        host->StartRoutine(Detail::FinalizeLocally(lifetime_, *this, std::move(own)));
    }

    [[nodiscard]] virtual AndroidInAppPurchasesNativeProxy* NativeProxy() const = 0;

    // Ends what the bridge may still reach; a new one for a later start.
    void RenewLifetime() { lifetime_ = std::make_shared<int>(0); }

private:
    // Of the cached subscriptions of that product id with an active state, the latest bought (the
    // first in cache order among equal dates).
    [[nodiscard]] std::shared_ptr<IPurchase> LatestActiveSubscription(const std::string& productId) const {
        std::shared_ptr<IPurchase> latest;
        for (const auto& [token, purchase] : this->Purchases()) {
            const auto product = purchase != nullptr ? purchase->Product() : nullptr;
            const auto info = purchase != nullptr ? purchase->SubscriptionInfo() : nullptr;
            if (product == nullptr || product->Type() != ProductType::Subscription ||
                product->Id() != productId || info == nullptr || !info->Active())
                continue;
            if (latest == nullptr || purchase->Date().ticks > latest->Date().ticks)
                latest = purchase;
        }
        return latest;
    }

    std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

} // namespace Velmora::InAppPurchases::Android
