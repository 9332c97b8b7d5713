/*
 * Supplies the build's values from a node cached for the process, and completes a configuration
 * document that lacks them from the compiled-in defines. The first ConfigNode call loads, fills
 * in, deserializes and initialises the node; later calls return the cached pointer until Reset
 * empties it.
 */
#include "core/buildinfo/BuildInfo.h"

#include "core/buildinfo/BuildDefines.h"
#include "core/config/Config.h"
#include "core/config/ConfigTools.h"
#include "core/text/Format.h"

namespace Velmora {
namespace {

std::shared_ptr<BuildInfoConfigNode>& LoadedNode() {
    static std::shared_ptr<BuildInfoConfigNode> node;
    return node;
}

// Writes this build's values as the document's "BuildInfo" sub-tree.
void AddBuildValues(Config::Config& document) {
    const auto values = BuildInfo::FromBuildDefines();
    const auto tree =
        document.AddPropertyTree(BuildInfoConfigNode::ConfigKey, std::make_shared<PropertyTree>());
    // Without a tree nothing is written, and ConfigNode works with whatever the document then
    // yields.
    if (!tree)
        return;
    tree->AddOrUpdateProperty("infoString", values->infoString);
    tree->AddOrUpdateProperty("version", values->version);
    tree->AddOrUpdateProperty("build", Format("{0}", values->build));
    tree->AddOrUpdateProperty("dateTimeText", values->dateTimeText);
}

} // namespace

const std::shared_ptr<BuildInfoConfigNode>& BuildInfo::ConfigNode() {
    auto& node = LoadedNode();
    if (node)
        return node;
    const auto document = Config::ConfigTools::LoadConfig();
    if (!document->ContainsPropertyTreeKey(BuildInfoConfigNode::ConfigKey))
        AddBuildValues(*document);
    node = document->GetDeserializedPropertyTree<BuildInfoConfigNode>(BuildInfoConfigNode::ConfigKey);
    // A failed read gives a default node, so the accessors can dereference the result.
    if (!node)
        node = std::make_shared<BuildInfoConfigNode>();
    node->Init();
    return node;
}

std::shared_ptr<BuildInfoConfigNode> BuildInfo::FromBuildDefines() {
    // Seconds are scaled to ticks and shifted by this offset: a UnixTime of 0 gives 1970-01-01
    // 00:00:00.
    constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000; // 1970-01-01 in ticks
    auto node = std::make_shared<BuildInfoConfigNode>();
    node->UpdateBuildInfo(BuildDefines::ProductName, BuildDefines::Version, BuildDefines::Number,
                          BuildDefines::Date,
                          DateTime{UnixEpochTicks + BuildDefines::UnixTime * TimeSpan::TicksPerSecond});
    node->Init();
    return node;
}

void BuildInfo::Reset() {
    LoadedNode().reset();
}

} // namespace Velmora
