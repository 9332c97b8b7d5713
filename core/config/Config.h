#pragma once

#include "core/reflection/TypeRegistry.h"
#include "core/tree/PropertyTree.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Velmora::Config {

// The configuration document: a property tree that also hands out typed nodes of its sub-trees.
// A node is converted once per sub-tree and served from a weak cache while someone holds it; a
// key missing from the document gives a node with its class defaults (cached weakly by key, not
// added to the document). A patch merged with Update also updates, in place, the nodes already
// handed out for its top-level keys. Main thread only.
class Config : public PropertyTree {
public:
    explicit Config(const TypeRegistry& types = TypeRegistry::Global());
    // Shares the content of `tree`.
    explicit Config(const PropertyTree& tree, const TypeRegistry& types = TypeRegistry::Global());

    [[nodiscard]] const TypeRegistry& Types() const { return types_; }

    // The node of `key` (a path) as T; null only when T is not registered.
    template <typename T> [[nodiscard]] std::shared_ptr<T> GetDeserializedPropertyTree(std::string_view key) {
        return As<T>(GetDeserializedPropertyTree(types_.Find<T>(), key));
    }
    [[nodiscard]] Instance GetDeserializedPropertyTree(const TypeInfo* type, std::string_view key);
    template <typename T> [[nodiscard]] std::shared_ptr<T> GetConfigNode(std::string_view key) {
        return GetDeserializedPropertyTree<T>(key);
    }
    // For JsonConfigNode classes: the key is the class's stored name without version parts.
    template <typename T> [[nodiscard]] std::shared_ptr<T> GetConfigNode() {
        return As<T>(GetConfigNode(types_.Find<T>()));
    }
    [[nodiscard]] Instance GetConfigNode(const TypeInfo* type);
    // The key of a JsonConfigNode class; empty for other classes.
    [[nodiscard]] std::string GetConfigNodeKey(const TypeInfo* type) const;
    [[nodiscard]] static std::string GetConfigKey(const TypeInfo& type);
    [[nodiscard]] static std::string GetConfigKey(std::string_view key) { return std::string(key); }

    // The node converted from this sub-tree, from the cache while it lives.
    [[nodiscard]] Instance DeserializePropertyTree(const std::shared_ptr<PropertyTree>& tree,
                                                   const TypeInfo* type);

    void Update(const PropertyTree& patch) override;
    void ClearWeakReferences();

    // Updates an object already handed out with the values of a patch sub-tree: fields by name,
    // lists by index, dictionaries by key; errors are logged and the offending part skipped.
    void UpdateContents(void* target, const TypeInfo& type, const PropertyTree& patch) const;

protected:
    void OnObjectChanged() override;

private:
    struct CachedNode {
        std::weak_ptr<PropertyTree> tree; // guards against a new tree at a reused address
        std::weak_ptr<void> object;
        const TypeInfo* type = nullptr;
    };

    template <typename T> std::shared_ptr<T> As(const Instance& instance) const {
        const TypeInfo* type = types_.Find<T>();
        if (!instance || type == nullptr)
            return nullptr;
        void* object = TypeRegistry::Upcast(instance.object.get(), *instance.type, *type);
        return object != nullptr ? std::shared_ptr<T>(instance.object, static_cast<T*>(object)) : nullptr;
    }

    Instance DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& tree, const TypeInfo* type);
    Instance CreateDefaultConfigInstance(const TypeInfo* type, std::string_view key);
    [[nodiscard]] Instance LiveNode(const PropertyTree* tree) const;

    bool UpdateContentsOfList(void* target, const TypeInfo& type, const PropertyTree& patch) const;
    bool UpdateContentsOfDictionary(void* target, const TypeInfo& type, const PropertyTree& patch) const;
    void UpdateContentsOfComplexObject(void* target, const TypeInfo& type, const PropertyTree& patch) const;
    // One value (a field, element or entry) from a sub-tree or a text cell of the patch.
    void UpdateValue(void* value, const TypeInfo& type, const std::shared_ptr<PropertyTree>& subTree,
                     const PropertyTree::Cell* cell) const;

    const TypeRegistry& types_;
    std::unordered_map<const PropertyTree*, CachedNode> deserializedObjectsReferences_;
    std::map<std::string, CachedNode, std::less<>> defaultObjectsReferences_;
};

} // namespace Velmora::Config
