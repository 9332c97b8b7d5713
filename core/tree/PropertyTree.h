#pragma once

#include "core/base/Event.h"
#include "core/tree/OrderedMap.h"
#include "core/values/SmartProperty.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora {

// The in-memory form of a JSON document: leaves are observable text cells, inner nodes further
// trees, both addressed by key and, across levels, by paths joined with "/". A key is a property or
// a sub-tree of one level, never both. Every value is text. Not synchronized: main thread.
//
// Path rule: a key is first looked up exactly at this level; only when that fails and it holds
// "/" is it cut at the first "/", the head resolved as a sub-tree and the rest inside it.
class PropertyTree {
public:
    using Cell = SmartProperty<std::string>;
    using CellPtr = std::shared_ptr<Cell>;
    using TreePtr = std::shared_ptr<PropertyTree>;

    static constexpr char ConfigTreeSeparatorChar = '/';

    PropertyTree() = default;
    PropertyTree(const PropertyTree&) = delete;
    PropertyTree& operator=(const PropertyTree&) = delete;
    virtual ~PropertyTree() = default;

    [[nodiscard]] const OrderedMap<CellPtr>& Properties() const { return properties_; }
    void Properties(OrderedMap<CellPtr> properties) { properties_ = std::move(properties); }
    [[nodiscard]] const OrderedMap<TreePtr>& PropertyTrees() const { return propertyTrees_; }
    void PropertyTrees(OrderedMap<TreePtr> trees) { propertyTrees_ = std::move(trees); }

    // The tree stands for a JSON array; its keys are the positions "0", "1", ...
    [[nodiscard]] bool HasSequentialLayout() const { return hasSequentialLayout_; }
    void HasSequentialLayout(bool value) { hasSequentialLayout_ = value; }

    Event<> ObjectChanged;

    // Lookup.
    [[nodiscard]] CellPtr GetProperty(std::string_view key) const;
    // Gets or creates the cell, creating missing sub-trees along a path.
    CellPtr GetProperty(std::string_view key, std::string_view defaultValue);
    // Logs a warning when a head of the path is missing.
    [[nodiscard]] TreePtr GetPropertyTree(std::string_view key) const;
    [[nodiscard]] bool ContainsKey(std::string_view key) const;
    // These two walk a path level by level without trying the whole key first.
    [[nodiscard]] bool ContainsPropertyKey(std::string_view key) const;
    [[nodiscard]] bool ContainsPropertyTreeKey(std::string_view key) const;

    // Changes. Each raises ObjectChanged when it changes something. A clash with an existing key is
    // an error for Exceptions::Throw; when only logged nothing is added and null is returned.
    CellPtr AddProperty(std::string_view key, std::string_view value);
    CellPtr AddProperty(std::string_view key, CellPtr cell);
    void AddOrUpdateProperty(std::string_view key, std::string_view value);
    bool RemoveProperty(std::string_view key);
    bool RemovePropertyTree(std::string_view key);
    TreePtr AddPropertyTree(std::string_view key, TreePtr tree);

    // Merges the patch into this tree in place: adds and changes values, replaces a value by a
    // sub-tree and a sub-tree by the value "null". Adopted sub-trees and cells are shared with the
    // patch. Changed cells raise their events after the whole merge, then ObjectChanged once.
    virtual void Update(const PropertyTree& patch);

protected:
    virtual void OnObjectChanged();

private:
    void Changed();

    OrderedMap<CellPtr> properties_;
    OrderedMap<TreePtr> propertyTrees_;
    bool hasSequentialLayout_ = false;
    bool disableEvents_ = false;
};

} // namespace Velmora
