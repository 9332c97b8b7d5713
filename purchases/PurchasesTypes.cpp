/*
 * Describes the purchase types to the type registry under dotted text names, so they can be found
 * by name. Enumerations come first, then the catalogue records and the configuration nodes from
 * base to derived, and last the service interface with its Google implementation. The texts are
 * separate from the C++ identifiers: renaming a member in code leaves its registered name as it
 * was.
 */
#include "purchases/PurchasesTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"
#include "purchases/google/GoogleInAppPurchasesService.h"

namespace Velmora::InAppPurchases {

namespace {

// Shared by all registrations below, so they are filed under one module name.
constexpr const char* Module = "Velmora.InAppPurchases";

} // namespace

// A member or field added to one of these types is not picked up by itself; it needs its own line
// here. The name texts are plain strings that the compiler does not compare with the identifiers
// beside them.
void RegisterPurchasesTypes(TypeRegistry& types) {
    types.Enum<ProductType>("Velmora.InAppPurchases.ProductType", Module)
        .Member("None", ProductType::None)
        .Member("Consumable", ProductType::Consumable)
        .Member("NonConsumable", ProductType::NonConsumable)
        .Member("Subscription", ProductType::Subscription);
    // The members are passed as enumerators, not as numbers, so the values stay those of the enum
    // declaration.
    types.Enum<PurchaseState>("Velmora.InAppPurchases.PurchaseState", Module)
        .Member("Unspecified", PurchaseState::Unspecified)
        .Member("Succeeded", PurchaseState::Succeeded)
        .Member("Failed", PurchaseState::Failed)
        .Member("Pending", PurchaseState::Pending);
    // The values run 0 to 4 and then 6; the reserved 5 gets no name here, just as ToString has
    // none for it.
    types.Enum<PurchaseFailureReason>("Velmora.InAppPurchases.PurchaseFailureReason", Module)
        .Member("None", PurchaseFailureReason::None)
        .Member("PurchasingUnavailable", PurchaseFailureReason::PurchasingUnavailable)
        .Member("ProductNotConfigured", PurchaseFailureReason::ProductNotConfigured)
        .Member("AlreadyOwned", PurchaseFailureReason::AlreadyOwned)
        .Member("UserCancelled", PurchaseFailureReason::UserCancelled)
        .Member("ConsumeFailed", PurchaseFailureReason::ConsumeFailed);
    types.Enum<SubscriptionState>("Velmora.InAppPurchases.SubscriptionState", Module)
        .Member("Inactive", SubscriptionState::Inactive)
        .Member("Active", SubscriptionState::Active)
        .Member("FreeTrial", SubscriptionState::FreeTrial)
        .Member("OnHold", SubscriptionState::OnHold)
        .Member("GracePeriod", SubscriptionState::GracePeriod);

    using namespace Configuration;
    // Fields are bound through member pointers, so a field removed or renamed in the struct stops
    // this from compiling, while its text name has to be kept in step by hand.
    types.Record<ProductDefinition>("Velmora.InAppPurchases.Configuration.ProductDefinition", Module)
        .Field("productId", &ProductDefinition::productId)
        .Field("storeProductId", &ProductDefinition::storeProductId)
        .Field("productType", &ProductDefinition::productType);
    types.Record<SubscriptionGroupDefinition>("Velmora.InAppPurchases.Configuration.SubscriptionGroupDefinition", Module)
        .Field("productIds", &SubscriptionGroupDefinition::productIds);
    // Holds the settings shared by the stores. The two nodes below build on it through Base and do
    // not list these five fields again.
    types.Record<InAppPurchasesConfigNode>("Velmora.InAppPurchases.Configuration.InAppPurchasesConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("plistImportSupportingData", &InAppPurchasesConfigNode::plistImportSupportingData)
        .Field("products", &InAppPurchasesConfigNode::products)
        .Field("subscriptionGroups", &InAppPurchasesConfigNode::subscriptionGroups)
        .Field("enableLocalSubscriptionStorage", &InAppPurchasesConfigNode::enableLocalSubscriptionStorage)
        .Field("shouldFinalizePurchasesAutomatically", &InAppPurchasesConfigNode::shouldFinalizePurchasesAutomatically);
    using Android::Configuration::AndroidInAppPurchasesConfigNode;
    // Lists just the two fields that the Android node adds to the common ones.
    types.Record<AndroidInAppPurchasesConfigNode>(
             "Velmora.InAppPurchases.Android.Configuration.AndroidInAppPurchasesConfigNode", Module)
        .Base<InAppPurchasesConfigNode>()
        .Field("enableAutomaticPurchaseRestoration", &AndroidInAppPurchasesConfigNode::enableAutomaticPurchaseRestoration)
        .Field("publicKey", &AndroidInAppPurchasesConfigNode::publicKey);
    using Android::GooglePlayStore::Configuration::GooglePlayStoreConfigNode;
    // Registers no fields of its own, but gives the Google Play node a name and a place under the
    // Android node.
    types.Record<GooglePlayStoreConfigNode>(
             "Velmora.InAppPurchases.Android.GooglePlayStore.Configuration.GooglePlayStoreConfigNode", Module)
        .Base<AndroidInAppPurchasesConfigNode>();

    // The one store service of this build; its failure does not stop the start-up.
    types.Record<IInAppPurchasesService>("Velmora.InAppPurchases.IInAppPurchasesService", Module)
        .Interface()
        .Implements<IAsyncCoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    using Android::GooglePlayStore::GoogleInAppPurchasesService;
    // The false passed to the attribute is what makes a failed initialization of this service
    // tolerable at start-up.
    types.Record<GoogleInAppPurchasesService>(
             "Velmora.InAppPurchases.Android.GooglePlayStore.GoogleInAppPurchasesService", Module)
        .Implements<IInAppPurchasesService>()
        .With(ServiceInitializationConfigurationAttribute(false));
}

} // namespace Velmora::InAppPurchases
