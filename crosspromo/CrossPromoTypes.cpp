/*
 * Fills the type registry with the records, enumerations and contracts of cross-promotion, so that
 * objects can be created and fields read or written by name instead of through compiled code.
 * `RegisterCrossPromoTypes` runs five helpers in turn. Each binds a registry name to a C++ type,
 * and field names to member pointers. The helpers share no state but the registry passed in, and
 * contracts are registered ahead of the types that implement them. The service finds its targets,
 * filter and source through these entries, so a new one takes part only once it has a record here.
 */
#include "crosspromo/CrossPromoTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "core/services/CoreService.h"
#include "core/services/ServiceAttributes.h"
#include "crosspromo/CrossPromoConfigNode.h"
#include "crosspromo/CrossPromoService.h"
#include "crosspromo/IAdFilter.h"
#include "crosspromo/IAdSignature.h"
#include "crosspromo/IClickTarget.h"
#include "crosspromo/IImpressionTarget.h"
#include "crosspromo/IWaterfallsSource.h"
#include "crosspromo/targets/ClickTargets.h"
#include "crosspromo/targets/DefaultImpressionTarget.h"
#include "crosspromo/targets/LocalAdFilter.h"
#include "crosspromo/targets/StoreLinks.h"
#include "crosspromo/vuxo/QueueRecords.h"
#include "crosspromo/vuxo/VuxoConfigNode.h"
#include "crosspromo/vuxo/VuxoImpressionTarget.h"
#include "crosspromo/vuxo/VuxoWaterfallSource.h"

#include <map>
#include <string>

namespace Velmora::CrossPromo {

namespace {

// Passed with each record and enumeration below, those of the nested Vuxo namespace included, so
// all of them are filed under one module.
constexpr const char* Module = "Velmora.CrossPromo";

// Each member is listed by hand with its text name. A value added to one of these enumerations
// needs its own line here, as nothing in the code makes the compiler notice a missing one.
void RegisterEnumerations(TypeRegistry& types) {
    types.Enum<AdUnit>("Velmora.CrossPromo.AdUnit", Module)
        .Member("EmbeddedSquare", AdUnit::EmbeddedSquare)
        .Member("Banner", AdUnit::Banner)
        .Member("Interstitial", AdUnit::Interstitial)
        .Member("Rewarded", AdUnit::Rewarded);
    types.Enum<EditorEventBehaviour>("Velmora.CrossPromo.EditorEventBehaviour", Module)
        .Member("SendSuccessEvents", EditorEventBehaviour::SendSuccessEvents)
        .Member("SendFailedEvents", EditorEventBehaviour::SendFailedEvents);
    types.Enum<EmbeddedSquareBehaviourOnClick>("Velmora.CrossPromo.EmbeddedSquareBehaviourOnClick", Module)
        .Member("DoNothing", EmbeddedSquareBehaviourOnClick::DoNothing)
        .Member("ShowNextVideo", EmbeddedSquareBehaviourOnClick::ShowNextVideo)
        .Member("Hide", EmbeddedSquareBehaviourOnClick::Hide);
}

// The settings common to all units sit on the abstract base record, so a concrete unit lists only
// what it adds. Only the embedded square adds a field; the banner, interstitial and rewarded
// records exist to give each unit its own type. Field names here equal the member names, so
// renaming a member means deciding whether the text name should follow.
void RegisterConfiguration(TypeRegistry& types) {
    types.Record<AdUnitConfiguration>("Velmora.CrossPromo.AdUnitConfiguration", Module)
        .Abstract()
        .Field("defaultPlacementIdentifier", &AdUnitConfiguration::defaultPlacementIdentifier)
        .Field("adsDownloadedInAdvance", &AdUnitConfiguration::adsDownloadedInAdvance);
    types.Record<EmbeddedSquareAdUnitConfiguration>("Velmora.CrossPromo.EmbeddedSquareAdUnitConfiguration", Module)
        .Base<AdUnitConfiguration>()
        .Field("behaviourOnClick", &EmbeddedSquareAdUnitConfiguration::behaviourOnClick);
    types.Record<BannerAdUnitConfiguration>("Velmora.CrossPromo.BannerAdUnitConfiguration", Module)
        .Base<AdUnitConfiguration>();
    types.Record<InterstitialConfiguration>("Velmora.CrossPromo.InterstitialConfiguration", Module)
        .Base<AdUnitConfiguration>();
    types.Record<RewardedConfiguration>("Velmora.CrossPromo.RewardedConfiguration", Module)
        .Base<AdUnitConfiguration>();
    // Holds one configuration per unit, each under its own field, next to the settings that
    // concern the service as a whole. A fifth unit would need a field here as well as its own
    // record above.
    types.Record<CrossPromoConfigNode>("Velmora.CrossPromo.CrossPromoConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("waterfallsSource", &CrossPromoConfigNode::waterfallsSource)
        .Field("embeddedSquareConfiguration", &CrossPromoConfigNode::embeddedSquareConfiguration)
        .Field("bannerConfiguration", &CrossPromoConfigNode::bannerConfiguration)
        .Field("interstitialConfiguration", &CrossPromoConfigNode::interstitialConfiguration)
        .Field("rewardedConfiguration", &CrossPromoConfigNode::rewardedConfiguration)
        .Field("iosSchemaTranslationUrl", &CrossPromoConfigNode::iosSchemaTranslationUrl)
        .Field("maximumConcurrentDownloads", &CrossPromoConfigNode::maximumConcurrentDownloads)
        .Field("editorEventBehaviour", &CrossPromoConfigNode::editorEventBehaviour);
}

// Interfaces have no fields, only a name and the interface mark. They are what the `Implements`
// calls further down refer to, which is how a lookup by contract can reach a concrete target,
// filter or source.
void RegisterContracts(TypeRegistry& types) {
    types.Record<IWaterfallsSource>("Velmora.CrossPromo.IWaterfallsSource", Module).Interface();
    types.Record<IImpressionTarget>("Velmora.CrossPromo.IImpressionTarget", Module).Interface();
    types.Record<IClickTarget>("Velmora.CrossPromo.IClickTarget", Module).Interface();
    types.Record<IAdFilter>("Velmora.CrossPromo.IAdFilter", Module).Interface();
    types.Record<IAdSignature>("Velmora.CrossPromo.IAdSignature", Module).Interface();
}

void RegisterService(TypeRegistry& types) {
    types.Record<StoreLinksConfigNode>("Velmora.CrossPromo.StoreLinksConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("storeWebHost", &StoreLinksConfigNode::storeWebHost)
        .Field("storeDetailsPageUrl", &StoreLinksConfigNode::storeDetailsPageUrl);
    // Impression and click targets are told apart by contract alone. The place in this list does
    // not decide the order in which a chain asks them; that comes from each target's `Priority`.
    types.Record<DefaultImpressionTarget>("Velmora.CrossPromo.DefaultImpressionTarget", Module)
        .Implements<IImpressionTarget>();
    types.Record<RedirectAndOpenStoreClickTarget>("Velmora.CrossPromo.RedirectAndOpenStoreClickTarget", Module)
        .Implements<IClickTarget>();
    types.Record<DefaultClickTarget>("Velmora.CrossPromo.DefaultClickTarget", Module).Implements<IClickTarget>();
    // Two records implement the filter contract, while the service holds a single filter.
    // Registration does not choose between them.
    types.Record<LocalAdFilter>("Velmora.CrossPromo.LocalAdFilter", Module).Implements<IAdFilter>();
    types.Record<EditorAdFilter>("Velmora.CrossPromo.EditorAdFilter", Module).Implements<IAdFilter>();
    // The services are named by text, so this code needs none of their headers, but the compiler
    // does not check the names either: a service renamed in the registry must be renamed here by
    // hand. The first list concerns order of start, the second what must be present. The assets
    // service stands only in the second.
    types.Record<CrossPromoService>("Velmora.CrossPromo.CrossPromoService", Module)
        .Base<CoreService>()
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Velmora.Privacy.IConsentService",
                                                                        "Velmora.AdvertisingId.IAdvertisingIdService",
                                                                        "Velmora.Metadata.IApplicationMetadataService"}))
        .With(RequiredServicesAttribute(std::vector<std::string>{"Velmora.Assets.IAssetsService"}));
}

// Registers one unit's queue element. The four element types share these eight fields by name, and
// a template is used because the member pointers, and with them the type of `assets`, depend on
// `Element`. A type lacking one of the members does not compile. The name is completed here:
// "BannerQueueResponseElement" becomes "Velmora.CrossPromo.Vuxo.BannerQueueResponseElement". Note
// that `mediaType` travels as "app_type".
template <typename Element>
void RegisterQueueElement(TypeRegistry& types, const std::string& name) {
    types.Record<Element>("Velmora.CrossPromo.Vuxo." + name, Module)
        .Field("app_id", &Element::appId)
        .Field("app_store_product_page_id", &Element::appStoreProductPageId)
        .Field("alternative_click_url", &Element::alternativeClickUrl)
        .Field("app_name", &Element::appName)
        .Field("click_url", &Element::clickUrl)
        .Field("impression_url", &Element::impressionUrl)
        .Field("app_type", &Element::mediaType)
        .Field("assets", &Element::assets);
}

// The server's records carry the members' wire names as their field names.
void RegisterVuxo(TypeRegistry& types) {
    using namespace Vuxo;
    // A settings node, not a server record, so its field names are the plain member names, unlike
    // the underscored ones below.
    types.Record<VuxoConfigNode>("Velmora.CrossPromo.Vuxo.VuxoConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("serviceUrl", &VuxoConfigNode::serviceUrl)
        .Field("appStoreId", &VuxoConfigNode::appStoreId)
        .Field("useDifferentAppIdInEditor", &VuxoConfigNode::useDifferentAppIdInEditor)
        .Field("applicationIdentifier", &VuxoConfigNode::applicationIdentifier)
        .Field("editorIdfa", &VuxoConfigNode::editorIdfa)
        .Field("bannerHtmlContainer", &VuxoConfigNode::bannerHtmlContainer)
        .Field("queryForBanners", &VuxoConfigNode::queryForBanners)
        .Field("queryForEmbeddedSquare", &VuxoConfigNode::queryForEmbeddedSquare)
        .Field("queryForInterstitials", &VuxoConfigNode::queryForInterstitials)
        .Field("queryForRewarded", &VuxoConfigNode::queryForRewarded);
    types.Record<VuxoWaterfallSource>("Velmora.CrossPromo.Vuxo.VuxoWaterfallSource", Module)
        .Implements<IWaterfallsSource>();
    // Implements the same contract as `DefaultImpressionTarget`, so both are candidates for the
    // one impression chain.
    types.Record<VuxoImpressionTarget>("Velmora.CrossPromo.Vuxo.VuxoImpressionTarget", Module)
        .Implements<IImpressionTarget>();
    // Fields shared by payloads that build on this record. The identifiers are called
    // "tracking_idfa" and "tracking_idfv" here, but plain "idfa" and "idfv" in `QueuePayload`,
    // which therefore repeats them instead of using this base.
    types.Record<PayloadBase>("Velmora.CrossPromo.Vuxo.PayloadBase", Module)
        .Field("tracking_idfa", &PayloadBase::idfa)
        .Field("tracking_idfv", &PayloadBase::idfv)
        .Field("app_id", &PayloadBase::appId);
    // Several wire names differ in meaning from their members: `adUnitType` is sent as
    // "placement_name" and `clickTrackingUrl` as just "url". Change a text name only together with
    // the server; members can be renamed freely.
    types.Record<EventPayload>("Velmora.CrossPromo.Vuxo.EventPayload", Module)
        .Base<PayloadBase>()
        .Field("event_type", &EventPayload::eventType)
        .Field("placement_name", &EventPayload::adUnitType)
        .Field("promoted_app_name", &EventPayload::promotedAppName)
        .Field("promoted_app_id", &EventPayload::promotedAppId)
        .Field("promoted_app_type", &EventPayload::promotedAppType)
        .Field("url", &EventPayload::clickTrackingUrl)
        .Field("asset", &EventPayload::assetUrl);
    types.Record<QueuePayload>("Velmora.CrossPromo.Vuxo.QueuePayload", Module)
        .Field("idfa", &QueuePayload::idfa)
        .Field("idfv", &QueuePayload::idfv)
        .Field("app_id", &QueuePayload::appId)
        .Field("device_region", &QueuePayload::deviceRegion)
        .Field("device_language", &QueuePayload::deviceLanguage)
        .Field("ad_units", &QueuePayload::adUnits);
    // The asset collections differ by unit: the banner has two sizes of address, the embedded
    // square a video alone, and the interstitial and rewarded units an "html" and a "video"
    // address each.
    types.Record<BannerAssetCollection>("Velmora.CrossPromo.Vuxo.BannerAssetCollection", Module)
        .Field("standard", &BannerAssetCollection::standardBannerUrl)
        .Field("ipad", &BannerAssetCollection::ipadBannerUrl);
    types.Record<EmbeddedSquareAssetCollection>("Velmora.CrossPromo.Vuxo.EmbeddedSquareAssetCollection", Module)
        .Field("video", &EmbeddedSquareAssetCollection::videoUrl);
    types.Record<InterstitialAssetCollection>("Velmora.CrossPromo.Vuxo.InterstitialAssetCollection", Module)
        .Field("html", &InterstitialAssetCollection::htmlUrl)
        .Field("video", &InterstitialAssetCollection::videoUrl);
    types.Record<RewardedAssetCollection>("Velmora.CrossPromo.Vuxo.RewardedAssetCollection", Module)
        .Field("html", &RewardedAssetCollection::htmlUrl)
        .Field("video", &RewardedAssetCollection::videoUrl);
    RegisterQueueElement<BannerQueueResponseElement>(types, "BannerQueueResponseElement");
    RegisterQueueElement<EmbeddedSquareQueueResponseElement>(types, "EmbeddedSquareQueueResponseElement");
    RegisterQueueElement<InterstitialQueueResponseElement>(types, "InterstitialQueueResponseElement");
    RegisterQueueElement<RewardedQueueResponseElement>(types, "RewardedQueueResponseElement");
    // The keys are not the names of the `AdUnit` members: there is no key for `EmbeddedSquare` by
    // name, but there is one called "video".
    types.Record<QueueAdUnits>("Velmora.CrossPromo.Vuxo.QueueAdUnits", Module)
        .Field("banner", &QueueAdUnits::banner)
        .Field("interstitial", &QueueAdUnits::interstitial)
        .Field("rewarded", &QueueAdUnits::rewarded)
        .Field("video", &QueueAdUnits::video);
    types.Record<QueueResponse>("Velmora.CrossPromo.Vuxo.QueueResponse", Module)
        .Field("app", &QueueResponse::app)
        .Field("ad_units", &QueueResponse::adUnits);
    // Request and response name the same two apps differently: "promoted_app_id" and
    // "source_app_id" go out, while "promoted_app" and "source_app" come back in the record below.
    types.Record<SignRequest>("Velmora.CrossPromo.Vuxo.SignRequest", Module)
        .Field("promoted_app_id", &SignRequest::promotedAppId)
        .Field("source_app_id", &SignRequest::promotingAppId)
        .Field("ad_unit", &SignRequest::adUnit)
        .Field("api_version", &SignRequest::apiVersion)
        .Field("fidelity_type", &SignRequest::fidelityType);
    // Being an `IAdSignature` itself, a response can be handed to an `AdSignatureCallback` without
    // copying its fields into another object.
    types.Record<SignResponse>("Velmora.CrossPromo.Vuxo.SignResponse", Module)
        .Implements<IAdSignature>()
        .Field("promoted_app", &SignResponse::promotedAppId)
        .Field("source_app", &SignResponse::promotingAppId)
        .Field("nonce", &SignResponse::nonce)
        .Field("signature", &SignResponse::signature)
        .Field("campaign_id", &SignResponse::campaignId)
        .Field("timestamp", &SignResponse::timestamp);
}

} // namespace

// Keep the contracts ahead of the last two steps, whose records name them in `Implements`. Within
// each helper, too, a base registered here comes before the records derived from it.
void RegisterCrossPromoTypes(TypeRegistry& types) {
    RegisterEnumerations(types);
    RegisterConfiguration(types);
    RegisterContracts(types);
    RegisterService(types);
    RegisterVuxo(types);
}

} // namespace Velmora::CrossPromo
