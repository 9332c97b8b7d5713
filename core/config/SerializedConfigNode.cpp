/*
 * Keeps a node's free-form data in two forms, the JSON text and a property tree built from it on
 * demand and then cached. Path lookups walk that one shared tree from its root. Nothing here
 * notices an edit to the tree, so whoever changes it must call MarkDirty; otherwise UpdateIfDirty
 * returns early and the text stays as it was.
 */
#include "core/config/SerializedConfigNode.h"

#include "core/json/InvalidJsonFormatException.h"
#include "core/json/JsonParser.h"
#include "core/logging/Log.h"

namespace Velmora::Config {

std::shared_ptr<PropertyTree> SerializedConfigNode::GenericData() {
    if (!genericData_) {
        try {
            genericData_ = Serialization::Json::JsonParser::ParseJsonToPropertyTree(serializedGenericData);
        } catch (const Serialization::Json::InvalidJsonFormatException& error) {
            Log::ErrorFormat("Could not read the generic data of the node {0}: {1}", Key(), error.what());
        }
        // Covers a failed parse and a null result alike, so callers always get a tree.
        if (!genericData_)
            genericData_ = std::make_shared<PropertyTree>();
    }
    return genericData_;
}

void SerializedConfigNode::MarkDirty() {
    isDirty = true;
    isUpToDateWithConfig = false;
}

void SerializedConfigNode::UpdateIfDirty() {
    if (!isDirty)
        return;
    // GenericData() parses the text first if no one has yet, so a node marked dirty before any
    // read keeps its parsed content.
    serializedGenericData = Serialization::Json::JsonParser::GetJsonFromPropertyTree(*GenericData());
    isDirty = false;
}

std::shared_ptr<PropertyTree> SerializedConfigNode::GetGenericData(std::string_view path) {
    return Walk(path, false);
}

std::shared_ptr<PropertyTree> SerializedConfigNode::GetOrCreateGenericData(std::string_view path) {
    return Walk(path, true);
}

// Segment by segment through sub-trees only, so a key holding "/" is never taken whole.
std::shared_ptr<PropertyTree> SerializedConfigNode::Walk(std::string_view path, bool create) {
    auto level = GenericData();
    while (level && !path.empty()) {
        const auto cut = path.find(PropertyTree::ConfigTreeSeparatorChar);
        const std::string_view key = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        // Empty segments are skipped: "a//b/" walks "a" then "b", and an empty path yields the
        // root.
        if (key.empty())
            continue;
        if (const auto* next = level->PropertyTrees().Find(key))
            level = *next;
        else if (create)
            level = level->AddPropertyTree(key, std::make_shared<PropertyTree>());
        else
            level = nullptr;
    }
    return level;
}

} // namespace Velmora::Config
