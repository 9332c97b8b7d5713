#include "crosspromo/CrossPromoTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "crosspromo/CrossPromoConfigNode.h"
#include "crosspromo/IAdFilter.h"
#include "crosspromo/IAdSignature.h"
#include "crosspromo/IClickTarget.h"
#include "crosspromo/IImpressionTarget.h"
#include "crosspromo/IWaterfallsSource.h"

namespace Velmora::CrossPromo {

namespace {

constexpr const char* Module = "Velmora.CrossPromo";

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

void RegisterContracts(TypeRegistry& types) {
    types.Record<IWaterfallsSource>("Velmora.CrossPromo.IWaterfallsSource", Module).Interface();
    types.Record<IImpressionTarget>("Velmora.CrossPromo.IImpressionTarget", Module).Interface();
    types.Record<IClickTarget>("Velmora.CrossPromo.IClickTarget", Module).Interface();
    types.Record<IAdFilter>("Velmora.CrossPromo.IAdFilter", Module).Interface();
    types.Record<IAdSignature>("Velmora.CrossPromo.IAdSignature", Module).Interface();
}

} // namespace

void RegisterCrossPromoTypes(TypeRegistry& types) {
    RegisterEnumerations(types);
    RegisterConfiguration(types);
    RegisterContracts(types);
}

} // namespace Velmora::CrossPromo
