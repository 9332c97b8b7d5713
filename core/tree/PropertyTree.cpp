/*
 * Looks up, changes and merges a tree of text cells in which a key may be a path through
 * sub-trees. Lookups try the exact key first and then recurse through the head, while the Contains
 * methods walk the levels in a loop. Single changes edit one of the two maps and then call
 * Changed, which stays silent while disableEvents_ is set. Update edits the maps directly,
 * collects the changed cells and raises their events once its own merge is done.
 */
#include "core/tree/PropertyTree.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"

#include <utility>
#include <vector>

namespace Velmora {
namespace {

// Both parts are views into the key that was cut, so they are valid only as long as its text.
struct Path {
    std::string_view head;
    std::string_view rest;
};

// Cuts a key at its first separator; no separator gives an empty head.
[[nodiscard]] bool Split(std::string_view key, Path& path) {
    const auto at = key.find(PropertyTree::ConfigTreeSeparatorChar);
    if (at == std::string_view::npos)
        return false;
    path = {key.substr(0, at), key.substr(at + 1)};
    return true;
}

} // namespace

PropertyTree::CellPtr PropertyTree::GetProperty(std::string_view key) const {
    if (const auto* cell = properties_.Find(key))
        return *cell;
    Path path;
    if (!Split(key, path))
        return nullptr;
    // The head holds no separator, so this is one exact lookup, and a missing tree gives null
    // without a warning.
    const auto tree = GetPropertyTree(path.head);
    return tree ? tree->GetProperty(path.rest) : nullptr;
}

PropertyTree::CellPtr PropertyTree::GetProperty(std::string_view key, std::string_view defaultValue) {
    if (const auto* cell = properties_.Find(key))
        return *cell;
    Path path;
    if (Split(key, path)) {
        auto tree = GetPropertyTree(path.head);
        // Each level reports its own addition: creating "a/b" in an empty tree raises
        // ObjectChanged here for "a", then on the new sub-tree for "b". If "a" is already a
        // property, AddPropertyTree refuses it and no cell is made.
        if (!tree)
            tree = AddPropertyTree(path.head, std::make_shared<PropertyTree>());
        return tree ? tree->GetProperty(path.rest, defaultValue) : nullptr;
    }
    return AddProperty(key, defaultValue);
}

PropertyTree::TreePtr PropertyTree::GetPropertyTree(std::string_view key) const {
    if (const auto* tree = propertyTrees_.Find(key))
        return *tree;
    Path path;
    if (!Split(key, path))
        return nullptr;
    const auto head = GetPropertyTree(path.head);
    if (!head) {
        Log::WarningFormat("Requested path {0} cannot be resolved in property tree ", key);
        return nullptr;
    }
    return head->GetPropertyTree(path.rest);
}

bool PropertyTree::ContainsKey(std::string_view key) const {
    return ContainsPropertyKey(key) || ContainsPropertyTreeKey(key);
}

bool PropertyTree::ContainsPropertyKey(std::string_view key) const {
    const PropertyTree* level = this;
    Path path;
    while (Split(key, path)) {
        const auto* next = level->propertyTrees_.Find(path.head);
        if (next == nullptr)
            return false;
        level = next->get();
        key = path.rest;
    }
    return level->properties_.Contains(key);
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view key) const {
    const PropertyTree* level = this;
    Path path;
    for (;;) {
        // A shortcut for levels that hold only properties, as the lookup below would fail anyway.
        // AddProperty runs this check for each new key.
        if (level->propertyTrees_.Empty())
            return false;
        if (!Split(key, path))
            return level->propertyTrees_.Contains(key);
        const auto* next = level->propertyTrees_.Find(path.head);
        if (next == nullptr)
            return false;
        level = next->get();
        key = path.rest;
    }
}

PropertyTree::CellPtr PropertyTree::AddProperty(std::string_view key, std::string_view value) {
    return AddProperty(key, std::make_shared<Cell>(std::string(value)));
}

PropertyTree::CellPtr PropertyTree::AddProperty(std::string_view key, CellPtr cell) {
    // Both maps are checked because a key may name a property or a sub-tree, not both, and
    // OrderedMap::Add does not look for duplicates itself.
    if (ContainsPropertyTreeKey(key) || properties_.Contains(key)) {
        Exceptions::Throw(
            ArgumentException(Format("A property with the same key '{0}' already exists in the property "
                                     "tree. Consider using AddOrUpdateProperty method if you want "
                                     "different behaviour.",
                                     key)));
        return nullptr;
    }
    // The key is stored whole at this level, even with a "/" in it; only GetProperty with a
    // default value creates sub-trees along a path.
    properties_.Add(std::string(key), cell);
    Changed();
    return cell;
}

PropertyTree::TreePtr PropertyTree::AddPropertyTree(std::string_view key, TreePtr tree) {
    if (ContainsPropertyKey(key) || propertyTrees_.Contains(key)) {
        Exceptions::Throw(ArgumentException(
            Format("A property tree with the same key '{0}' already exists in the property tree.", key)));
        return nullptr;
    }
    propertyTrees_.Add(std::string(key), tree);
    Changed();
    return tree;
}

void PropertyTree::AddOrUpdateProperty(std::string_view key, std::string_view value) {
    // Writes into the existing cell, so everyone who holds it sees the new value. ObjectChanged is
    // raised on this tree even if the cell was found in a sub-tree.
    if (const auto cell = GetProperty(key)) {
        cell->Value(std::string(value));
        Changed();
        return;
    }
    AddProperty(key, value);
}

bool PropertyTree::RemoveProperty(std::string_view key) {
    // Only an exact key of this level is removed; paths are not followed.
    if (!properties_.Remove(key))
        return false;
    Changed();
    return true;
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
    if (!propertyTrees_.Remove(key))
        return false;
    Changed();
    return true;
}

void PropertyTree::Update(const PropertyTree& patch) {
    // Holds back Changed on this tree while it is half merged. The flag covers this level only: a
    // nested Update sets that of its own tree.
    disableEvents_ = true;
    for (const auto& [key, tree] : patch.propertyTrees_) {
        if (auto* mine = propertyTrees_.Find(key)) {
            (*mine)->Update(*tree);
            continue;
        }
        // A value gives way to the patch's sub-tree, so the key never stays in both maps.
        properties_.Remove(key);
        propertyTrees_.Add(key, tree);
    }
    std::vector<std::pair<CellPtr, std::string>> changed;
    for (const auto& [key, cell] : patch.properties_) {
        if (propertyTrees_.Contains(key)) {
            // Only the text "null" may replace a sub-tree; with another value the sub-tree stays
            // and a warning is logged.
            if (cell->Value() == "null") {
                propertyTrees_.Remove(key);
                properties_.Add(key, cell);
            } else {
                Log::Warning("The change from PropertyTree to Property is not supported for values other "
                             "than 'null'!");
            }
            continue;
        }
        if (auto* mine = properties_.Find(key)) {
            // The old text must be copied before Update overwrites it, since the event sent later
            // reports it.
            std::string previous = (*mine)->Value();
            if ((*mine)->Update(cell->Value()))
                changed.emplace_back(*mine, std::move(previous));
            continue;
        }
        properties_.Add(key, cell);
    }
    disableEvents_ = false;
    // Listeners run only now, so they see this level fully merged and their own changes raise
    // events again. The list shares ownership of the cells, so one that a listener removes stays
    // alive until its event is sent.
    for (const auto& [cell, previous] : changed)
        cell->SendUpdateEvent(previous);
    OnObjectChanged();
}

void PropertyTree::OnObjectChanged() {
    ObjectChanged.Raise();
}

void PropertyTree::Changed() {
    if (!disableEvents_)
        OnObjectChanged();
}

} // namespace Velmora
