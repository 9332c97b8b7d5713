#pragma once

#include "core/json/JsonObjectType.h"
#include "core/tree/PropertyTree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Serialization::Json {

// Between JSON text and property trees. The reader is lenient: it follows any text whose brackets,
// quotes and separators it can track and keeps every scalar as text with its JSON kind. Text it
// cannot follow raises InvalidJsonFormatException with the position and an excerpt.
class JsonParser {
public:
    // Containers nested deeper than this are a format error.
    static constexpr int MaxDepth = 256;

    // The tree of the first container of the text; an empty tree for empty text.
    [[nodiscard]] static std::shared_ptr<PropertyTree> ParseJsonToPropertyTree(std::string_view json);
    // The contents of one container from `start` (just after its opening bracket, or 0 for the
    // whole text); `end` is the index where parsing stopped (the closing bracket).
    [[nodiscard]] static std::shared_ptr<PropertyTree>
    ParseJsonToPropertyTree(std::string_view json, std::size_t start, std::size_t& end);

    // The whole text through the lenient reader alone, skipping the strict one-pass reading that
    // ParseJsonToPropertyTree tries first: for checks that both read strict text alike.
    [[nodiscard]] static std::shared_ptr<PropertyTree> ParseWithLenientReader(std::string_view json);

    // Compact text: scalars first, then sub-trees, each in insertion order; sequences as arrays.
    [[nodiscard]] static std::string GetJsonFromPropertyTree(const PropertyTree& tree);
    static void AppendJson(std::string& out, const PropertyTree& tree);

    // The kind of a cell: its JSON kind for a parsed leaf, String for a plain cell.
    [[nodiscard]] static JsonObjectType KindOf(const PropertyTree::Cell& cell);
};

} // namespace Velmora::Serialization::Json
