/*
 * Builds purchases from store reports or save text, merges later reports into them and writes them
 * out for storage and logs. A constructor fills in the state, token and flags first, then looks
 * the product up through the service. After that, reports about the same purchase are folded in
 * with Update. What GetSaveData writes is what the data-text constructor reads back. Products and
 * subscription states are shared pointers, so after a merge two purchases can refer to one object.
 */
#include "purchases/Purchase.h"

#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "purchases/IInAppPurchasesService.h"
#include "purchases/Product.h"
#include "purchases/SubscriptionInfo.h"

namespace Velmora::InAppPurchases {

// Pads each part with zeros, so month 3 is written as "03" and the texts sort in date order.
std::string FormatDate(DateTime date) {
    const auto parts = date.ToParts();
    return Format("{0:D4}-{1:D2}-{2:D2} ", parts.year, parts.month, parts.day) +
           Format("{0:D2}:{1:D2}:{2:D2}", parts.hour, parts.minute, parts.second);
}

Purchase::Purchase(std::string className) : className_(std::move(className)) {}

// Starts out as Succeeded; FailedPurchase and PendingPurchase overwrite that in their own bodies,
// which run after this one.
Purchase::Purchase(std::string className, const IInAppPurchasesService& service, const std::string& productId)
    : className_(std::move(className)), state_(PurchaseState::Succeeded) {
    Update(service, productId);
}

Purchase::Purchase(std::string className, const IInAppPurchasesService& service, const Args& args)
    : className_(std::move(className)), state_(PurchaseState::Succeeded), token_(args.second) {
    Update(service, args.first);
}

Purchase::Purchase(std::string className, const IInAppPurchasesService& service, const std::string& productId,
                   std::string_view dataString)
    : className_(std::move(className)), state_(PurchaseState::Succeeded), cached_(true) {
    // The split is at "|" first, and at the first ":" within each piece: "pt:abc|si:ed:500" gives
    // "pt" = "abc" and "si" = "ed:500", which SubscriptionInfo then splits again. The class name
    // is qualified because the member function SubscriptionInfo hides it here.
    const auto elements = InAppPurchases::SubscriptionInfo::ParseElements(dataString, '|');
    if (const auto found = elements.find(KeyPurchaseToken); found != elements.end())
        token_ = found->second;
    if (const auto found = elements.find(KeySubscriptionInfo); found != elements.end())
        subscriptionInfo_ = std::make_shared<InAppPurchases::SubscriptionInfo>(found->second);
    Update(service, productId);
}

// An empty id skips the lookup but is still logged as not found. On failure product_ keeps what it
// had, which is null during construction.
void Purchase::Update(const IInAppPurchasesService& service, const std::string& productId) {
    const auto* found = productId.empty() ? nullptr : service.Products().Find(productId);
    if (found == nullptr || *found == nullptr) {
        Log::ErrorFormat("{0}::Update No initialized products found with Id={1}, please check the config!",
                         className_, productId);
        return;
    }
    product_ = *found;
}

std::string Purchase::GetSaveData() const {
    // Without a SubscriptionInfo the text ends in "si:" with nothing after it.
    const auto* info = dynamic_cast<const InAppPurchases::SubscriptionInfo*>(subscriptionInfo_.get());
    return std::string(KeyPurchaseToken) + ":" + token_ + "|" + std::string(KeySubscriptionInfo) + ":" +
           (info != nullptr ? info->GetDataString() : std::string());
}

void Purchase::Update(const Purchase& other) {
    state_ = other.state_;
    if (other.product_ != nullptr) {
        auto* mine = dynamic_cast<InAppPurchases::Product*>(product_.get());
        // A missing product is shared from the other purchase; an existing one is updated in
        // place, unless both already point to the same object.
        if (product_ == nullptr)
            product_ = other.product_;
        else if (mine != nullptr && product_ != other.product_)
            mine->Update(*other.product_);
    }
    if (!other.token_.empty())
        token_ = other.token_;
    if (other.date_.ticks != 0)
        date_ = other.date_;
    // The flags are copied even when false, unlike the texts and the date, so a merge can clear
    // finalized_. Callers that must keep it set it again themselves.
    restored_ = other.restored_;
    if (!other.baseCost_.empty())
        baseCost_ = other.baseCost_;
    sandboxed_ = other.sandboxed_;
    finalized_ = other.finalized_;
    if (other.subscriptionInfo_ != nullptr) {
        auto* mine = dynamic_cast<InAppPurchases::SubscriptionInfo*>(subscriptionInfo_.get());
        // A report without subscription state leaves the present one alone, so
        // SubscriptionInfo::Update never gets a null from here.
        if (subscriptionInfo_ == nullptr)
            subscriptionInfo_ = other.subscriptionInfo_;
        else if (mine != nullptr)
            mine->Update(other.subscriptionInfo_.get());
    }
    cached_ = other.cached_;
}

std::string Purchase::ToString() const {
    std::string text = TypeFullName() + ":\n";
    text += Format("Product={0}\n", product_ != nullptr ? product_->ToString() : std::string());
    text += Format("State={0}\n", InAppPurchases::ToString(state_));
    text += "Token=" + Diagnostics::Redaction::Redact(token_) + "\n";
    text += Format("Date={0}\n", FormatDate(date_));
    text += Format("Restored={0}\n", restored_);
    text += "BaseCost=" + baseCost_ + "\n";
    text += Format("Sandboxed={0}\n", sandboxed_);
    text += Format("Finalized={0}\n", finalized_);
    text += Format("Cached={0}", cached_);
    return text;
}

FailedPurchase::FailedPurchase(std::string className, const IInAppPurchasesService& service,
                               const std::string& productId, PurchaseFailureReason reason)
    : Purchase(std::move(className), service, productId) {
    state_ = PurchaseState::Failed;
    failureReason_ = reason;
    // The base constructor has already resolved the product, so a failure still names what was
    // being bought.
    restored_ = reason == PurchaseFailureReason::AlreadyOwned;
}

PendingPurchase::PendingPurchase(const IInAppPurchasesService& service, const std::string& productId)
    : Purchase("PendingPurchase", service, productId) {
    state_ = PurchaseState::Pending;
}

std::string PendingPurchase::TypeFullName() const { return "Velmora.InAppPurchases.PendingPurchase"; }

} // namespace Velmora::InAppPurchases
