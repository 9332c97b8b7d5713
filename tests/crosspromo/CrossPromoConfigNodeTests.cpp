/*
 * Checks how the cross-promotion section of the configuration becomes a typed node, once with the
 * section absent and once with it partly filled. Both tests go through one helper that registers
 * the reflected types, parses a document and deserializes the section under the node's own key.
 * Together they show that a missing field, a missing unit and a missing section each fall back to
 * the declared defaults.
 */
#include "core/reflection/TypeRegistry.h"
#include "crosspromo/CrossPromoConfigNode.h"
#include "crosspromo/CrossPromoTypes.h"
#include "tests/support/ConfigDocument.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::CrossPromo;

// The static initializer runs on the first call only, so the global registry gets the types once
// however many tests call this. The document lives just for the call, while the returned node is
// owned by the caller.
std::shared_ptr<CrossPromoConfigNode> ReadNode(std::string_view document) {
    static const bool registered = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        RegisterCrossPromoTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    Testing::ConfigDocument config(document);
    return config.Config().GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigKey);
}

TEST(CrossPromoConfigNode, MissingNodeGivesTheDefaults) {
    // An empty document still yields a node, not null, so callers can read defaults without a
    // check for the section.
    const auto node = ReadNode("{}");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->waterfallsSource, "");
    EXPECT_EQ(node->maximumConcurrentDownloads, 3);
    EXPECT_EQ(node->editorEventBehaviour, EditorEventBehaviour::SendSuccessEvents);
    // The square prepares two adverts ahead, whereas the banner below prepares one, so the
    // defaults differ by unit.
    EXPECT_EQ(node->embeddedSquareConfiguration.adsDownloadedInAdvance, 2);
    EXPECT_EQ(node->embeddedSquareConfiguration.behaviourOnClick, EmbeddedSquareBehaviourOnClick::ShowNextVideo);
    for (const AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
        const AdUnitConfiguration* configuration = node->ConfigurationOf(unit);
        ASSERT_NE(configuration, nullptr) << AdUnitName(unit);
        EXPECT_EQ(configuration->defaultPlacementIdentifier, "default") << AdUnitName(unit);
    }
    EXPECT_EQ(node->bannerConfiguration.adsDownloadedInAdvance, 1);
    // A value outside the four units gives null instead of some other unit's configuration.
    EXPECT_EQ(node->ConfigurationOf(static_cast<AdUnit>(7)), nullptr);
}

TEST(CrossPromoConfigNode, ReadsEveryUnitAndKeepsDefaultsOfMissingFields) {
    const auto node = ReadNode(R"({"CrossPromo": {
        "waterfallsSource": "Velmora.CrossPromo.Vuxo.VuxoWaterfallSource",
        "embeddedSquareConfiguration": {"behaviourOnClick": 2, "defaultPlacementIdentifier": "menu"},
        "bannerConfiguration": {"adsDownloadedInAdvance": 4},
        "rewardedConfiguration": {"defaultPlacementIdentifier": "reward"},
        "maximumConcurrentDownloads": 5,
        "editorEventBehaviour": 1}})");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->waterfallsSource, "Velmora.CrossPromo.Vuxo.VuxoWaterfallSource");
    // Enums are stored as numbers: 2 reads as Hide here, and 1 for editorEventBehaviour as
    // SendFailedEvents.
    EXPECT_EQ(node->embeddedSquareConfiguration.behaviourOnClick, EmbeddedSquareBehaviourOnClick::Hide);
    EXPECT_EQ(node->embeddedSquareConfiguration.defaultPlacementIdentifier, "menu");
    // The square's object is present but lacks this field, so the 2 is the square's own default
    // and not a zero. The interstitial below has no object at all and still gets its 1.
    EXPECT_EQ(node->embeddedSquareConfiguration.adsDownloadedInAdvance, 2);
    EXPECT_EQ(node->bannerConfiguration.adsDownloadedInAdvance, 4);
    EXPECT_EQ(node->bannerConfiguration.defaultPlacementIdentifier, "default");
    EXPECT_EQ(node->interstitialConfiguration.adsDownloadedInAdvance, 1);
    EXPECT_EQ(node->ConfigurationOf(AdUnit::Rewarded)->defaultPlacementIdentifier, "reward");
    EXPECT_EQ(node->maximumConcurrentDownloads, 5);
    EXPECT_EQ(node->editorEventBehaviour, EditorEventBehaviour::SendFailedEvents);
}

} // namespace
