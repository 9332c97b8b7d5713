/*
 * Turns sub-trees of the configuration document into typed objects and keeps the objects it has
 * handed out in step with later patches. A request looks up the sub-tree of its key, then returns
 * a live cached object, converts a new one or builds the class defaults. Both caches hold weak
 * references only: converted objects are found by the address of their tree, defaults by their
 * key. Update merges a patch into the tree first and then writes the same values into the live
 * objects through the type registry, going down through fields, list elements and dictionary
 * values.
 */
#include "core/config/Config.h"

#include "core/config/ConfigNode.h"
#include "core/config/ExternalUpdates.h"
#include "core/diagnostics/Exceptions.h"
#include "core/json/JsonDeserializer.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScalar.h"
#include "core/logging/Log.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace Velmora::Config {
namespace {

using Serialization::Json::JsonDeserializer;
using Serialization::Json::JsonParser;

constexpr std::string_view InstanceTypeKey = "core_InstanceType";

// Folds ASCII letters by hand, so "NULL" and "Null" match too, whatever the locale. The length
// test has to come first, because std::equal reads as many characters of "null" as the text has.
bool IsNullText(std::string_view text) {
    return text.size() == 4 && std::equal(text.begin(), text.end(), "null", [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

template <typename I> I* Interface(const TypeRegistry& types, void* object, const TypeInfo& type) {
    const TypeInfo* target = types.Find<I>();
    return target != nullptr ? static_cast<I*>(TypeRegistry::Upcast(object, type, *target)) : nullptr;
}

// The whole key must be a decimal number: "12" gives 12, while "", "-1", "1a" and a number too
// large for size_t give nothing.
std::optional<std::size_t> ParseIndex(std::string_view key) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (error != std::errc() || end != key.data() + key.size() || key.empty())
        return std::nullopt;
    return index;
}

} // namespace

// Only a reference to the registry is kept, so it must outlive this config.
Config::Config(const TypeRegistry& types) : types_(types) {}

Config::Config(const PropertyTree& tree, const TypeRegistry& types) : types_(types) {
    Properties(tree.Properties());
    PropertyTrees(tree.PropertyTrees());
    HasSequentialLayout(tree.HasSequentialLayout());
}

std::string Config::GetConfigKey(const TypeInfo& type) {
    return TypeRegistry::StripAssemblyFullyQualifiedTypeName(type.StoredName());
}

// An empty result means that no key can be derived: the type is null, JsonConfigNode is not
// registered, or the type does not derive from it. GetConfigNode relies on this to refuse the
// request.
std::string Config::GetConfigNodeKey(const TypeInfo* type) const {
    const TypeInfo* jsonNode = types_.Find<JsonConfigNode>();
    if (type == nullptr || jsonNode == nullptr || !TypeRegistry::InheritsOrImplements(*type, *jsonNode))
        return {};
    return GetConfigKey(*type);
}

Instance Config::GetConfigNode(const TypeInfo* type) {
    const std::string key = GetConfigNodeKey(type);
    if (key.empty()) {
        Log::ErrorFormat(
            "Unable to retrieve config node key for config node of type '{0}'. Please provide config "
            "node explicitly for this type.",
            type != nullptr ? type->FullName() : std::string());
        return {};
    }
    return GetDeserializedPropertyTree(type, key);
}

// A missing sub-tree is an ordinary case and gives the defaults. An exception from the path lookup
// or the conversion is logged and ends in the same defaults, so the caller gets a usable object
// either way. Only a null type, or one the registry cannot create, gives an empty Instance.
Instance Config::GetDeserializedPropertyTree(const TypeInfo* type, std::string_view key) {
    if (type == nullptr)
        return {};
    Instance node;
    try {
        const auto subTree = GetPropertyTree(key);
        node = subTree ? DeserializePropertyTree(subTree, type) : CreateDefaultConfigInstance(type, key);
    } catch (const std::exception& error) {
        Log::ErrorFormat("Error while deserializing config for key {0}:\n{1}\n{2}\n{3}. Defaulting values",
                         key, ErrorClassName(error), error.what(), InnerErrorText(error));
        node = CreateDefaultConfigInstance(type, key);
    }
    return node;
}

// Finds the object converted from this very tree, or nothing. Entries whose tree or object has
// died stay in the map and count as a miss until they are overwritten or ClearWeakReferences runs.
Instance Config::LiveNode(const PropertyTree* tree) const {
    const auto found = deserializedObjectsReferences_.find(tree);
    if (found == deserializedObjectsReferences_.end())
        return {};
    const auto owner = found->second.tree.lock();
    auto object = found->second.object.lock();
    // A dead tree locks to null, which differs from the address asked for. So when a new tree is
    // allocated where an old one stood, the old entry is not mistaken for its object.
    if (owner.get() != tree || !object)
        return {};
    return Instance{std::move(object), found->second.type};
}

Instance Config::DeserializePropertyTree(const std::shared_ptr<PropertyTree>& tree, const TypeInfo* type) {
    // A cached object also serves a request for one of its base types or interfaces. With an
    // unrelated type the error is logged, and the tree is converted again as the requested type.
    if (Instance cached = LiveNode(tree.get())) {
        if (TypeRegistry::InheritsOrImplements(*cached.type, *type))
            return cached;
        Log::ErrorFormat(
            "Requested property tree as type '{0}' is incompatible with instance cache (type '{1}'). "
            "This error might be caused because an incorrect type or property tree key was selected "
            "for getting a deserialized property tree from Config.",
            type->FullName(), cached.type->FullName());
    }
    Instance node = DeserializeFromPropertyTree(tree, type);
    if (!node)
        return {};
    // Assignment replaces an expired or incompatible entry. From here on Update reaches the object
    // stored here and no longer one that the entry held before.
    deserializedObjectsReferences_[tree.get()] = CachedNode{tree, node.object, node.type};
    return node;
}

// Treats an empty result and an exception alike: the reason is logged and an object with class
// defaults is returned. DeserializePropertyTree then caches that object under the tree like a
// converted one, so patches reach it too.
Instance Config::DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& tree,
                                             const TypeInfo* type) {
    std::string failure;
    try {
        if (Instance node = JsonDeserializer::DeserializeFromPropertyTree(type, tree, types_))
            return node;
        failure = "the tree does not convert to " + type->FullName();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Log::ErrorFormat("Json deserialization exception.\n{0}", failure);
    // A node is never left empty: the class defaults stand in for content that does not convert.
    Instance defaults = types_.CreateInstance(type);
    return defaults;
}

// While someone holds the default object, a request with the same key and exactly the same type
// gets that object again, without a second log line. Another type under the key replaces the
// entry.
Instance Config::CreateDefaultConfigInstance(const TypeInfo* type, std::string_view key) {
    if (const auto found = defaultObjectsReferences_.find(key); found != defaultObjectsReferences_.end())
        if (auto object = found->second.object.lock(); object && found->second.type == type)
            return Instance{std::move(object), found->second.type};
    Log::InfoFormat("Could not find property tree data under {0}. Defaulting values!", key);
    Instance node = types_.CreateInstance(type);
    if (node)
        defaultObjectsReferences_.insert_or_assign(std::string(key), CachedNode{{}, node.object, node.type});
    return node;
}

// Objects that callers hold stay alive, but they are cut off: the next request makes a new object,
// and later patches no longer reach the old ones.
void Config::ClearWeakReferences() {
    deserializedObjectsReferences_.clear();
    defaultObjectsReferences_.clear();
}

void Config::Update(const PropertyTree& patch) {
    // The tree is merged before the objects, so that own below is the sub-tree as it stands after
    // the merge and a handler raised by an object's update already reads the new document.
    PropertyTree::Update(patch);
    for (const auto& [key, patchTree] : patch.PropertyTrees()) {
        const TreePtr* own = PropertyTrees().Find(key);
        if (own == nullptr || !*own)
            continue;
        if (const Instance node = LiveNode(own->get()))
            UpdateContents(node.object.get(), *node.type, *patchTree);
    }
}

void Config::OnObjectChanged() {
    PropertyTree::OnObjectChanged();
    // Concerns an object converted from the whole document, whose cache key is this config itself.
    // The container interface takes precedence: an object with both interfaces gets only
    // OwnerContainerUpdated.
    if (const Instance node = LiveNode(this)) {
        if (auto* watcher = Interface<IContainerUpdateWatcher>(types_, node.object.get(), *node.type))
            watcher->OwnerContainerUpdated();
        else if (auto* treeWatcher =
                     Interface<IPropertyTreeUpdateWatcher>(types_, node.object.get(), *node.type))
            treeWatcher->OwnerPropertyTreeUpdated();
    }
}

// --- in-place update --------------------------------------------------------------------------

void Config::UpdateContents(void* target, const TypeInfo& type, const PropertyTree& patch) const {
    if (target == nullptr)
        return;
    // A pointer is followed to its object, and the update goes on with the runtime type, so that
    // fields of a derived class are found as well. A null pointer is left alone here; UpdateValue
    // is what fills one.
    if (type.Kind() == TypeKind::Pointer) {
        const auto [object, runtimeType] = type.Pointer().get(types_, target);
        if (object != nullptr && runtimeType != nullptr)
            UpdateContents(object, *runtimeType, patch);
        return;
    }
    if (type.IsScalar())
        return;
    // The object is asked before anything is written, so a refusal leaves it and everything below
    // it unchanged. Types without this interface are always updated.
    if (const auto* controller = Interface<IExternalUpdateController>(types_, target, type))
        if (!controller->WantsExternalUpdates())
            return;
    bool complete = true;
    if (type.IsListOrArray())
        complete = UpdateContentsOfList(target, type, patch);
    else if (type.IsDictionary())
        complete = UpdateContentsOfDictionary(target, type, patch);
    else
        UpdateContentsOfComplexObject(target, type, patch);
    // The notice comes after the contents are written, and nested objects are notified before the
    // one that contains them. A dictionary whose key type was refused gets no notice.
    if (complete)
        if (auto* notifier = Interface<IExternalUpdateNotifier>(types_, target, type))
            notifier->UpdatedExternally();
}

// Takes either a sub-tree or a cell; the callers pass null for the other one, and the sub-tree
// wins if both are given.
void Config::UpdateValue(void* value, const TypeInfo& type, const std::shared_ptr<PropertyTree>& subTree,
                         const PropertyTree::Cell* cell) const {
    if (subTree) {
        // There is no object to update in place behind a null pointer, so one is converted from
        // the sub-tree as the pointer's declared target type and assigned.
        if (type.Kind() == TypeKind::Pointer && type.Pointer().get(types_, value).first == nullptr) {
            if (const Instance made =
                    JsonDeserializer::DeserializeFromPropertyTree(&type.Target(), subTree, types_))
                (void)type.Pointer().assign(types_, value, made);
            return;
        }
        UpdateContents(value, type, *subTree);
        return;
    }
    if (cell == nullptr)
        return;
    // For a pointer the only meaningful text is null, which empties it. Any other text, such as
    // "5", leaves the pointer as it was.
    if (type.Kind() == TypeKind::Pointer) {
        if (IsNullText(cell->Value()))
            type.Pointer().reset(value);
        return;
    }
    if (!type.IsScalar())
        return;
    // Converted aside first, so that a value that does not convert leaves the field as it was.
    const Instance converted = types_.CreateInstance(&type);
    if (converted && JsonDeserializer::TryParseValueType(type, cell->Value(), converted.object.get(),
                                                         JsonParser::KindOf(*cell)))
        type.MoveAssign(value, converted.object.get());
}

void Config::UpdateContentsOfComplexObject(void* target, const TypeInfo& type,
                                           const PropertyTree& patch) const {
    // A patch that carries this key as a property changes none of the object's fields.
    if (patch.Properties().Contains(InstanceTypeKey))
        return;
    const auto fields = TypeRegistry::GetAllFieldsForType(&type);
    // An unknown name is logged and skipped, so one wrong key does not stop the rest of the patch.
    const auto field = [&](const std::string& name) -> const FieldRef* {
        const auto found = std::find_if(fields.begin(), fields.end(),
                                        [&](const FieldRef& ref) { return ref.field->name == name; });
        if (found != fields.end())
            return &*found;
        Log::ErrorFormat("Could not find field `{0}` for object of type <{1}>", name, type.FullName());
        return nullptr;
    };
    for (const auto& [name, subTree] : patch.PropertyTrees())
        if (const FieldRef* ref = field(name))
            UpdateValue(TypeRegistry::FieldAddress(target, type, *ref), *ref->field->type, subTree, nullptr);
    for (const auto& [name, cell] : patch.Properties())
        if (const FieldRef* ref = field(name))
            UpdateValue(TypeRegistry::FieldAddress(target, type, *ref), *ref->field->type, nullptr,
                        cell.get());
}

// Grows the list to the highest index in the patch before any element is written, so that each
// index is in range when its address is taken. With 2 elements and the patch keys "0" and "4",
// needed becomes 5 and three elements are appended; 2 and 3 keep what append gave them. The list
// never shrinks, and keys that are not numbers are ignored.
bool Config::UpdateContentsOfList(void* target, const TypeInfo& type, const PropertyTree& patch) const {
    const ListOps& list = type.List();
    std::size_t needed = 0;
    const auto grow = [&](const std::string& key) {
        if (const auto index = ParseIndex(key))
            needed = std::max(needed, *index + 1);
    };
    for (const auto& entry : patch.Properties())
        grow(entry.first);
    for (const auto& entry : patch.PropertyTrees())
        grow(entry.first);
    while (list.size(target) < needed)
        (void)list.append(target);
    const TypeInfo& element = *type.ElementType();
    for (const auto& [key, subTree] : patch.PropertyTrees())
        if (const auto index = ParseIndex(key))
            UpdateValue(list.element(target, *index), element, subTree, nullptr);
    for (const auto& [key, cell] : patch.Properties())
        if (const auto index = ParseIndex(key))
            UpdateValue(list.element(target, *index), element, nullptr, cell.get());
    return true;
}

bool Config::UpdateContentsOfDictionary(void* target, const TypeInfo& type, const PropertyTree& patch) const {
    const TypeInfo& keyType = *type.KeyType();
    // Dates and time spans are scalars but are not accepted as keys. The false result keeps
    // UpdateContents from sending its notice.
    if (!keyType.IsScalar() || keyType.Kind() == TypeKind::DateTime || keyType.Kind() == TypeKind::TimeSpan) {
        Log::ErrorFormat("Can't update contents in dictionary of type <{0}>. The key needs to be a string, "
                         "enum, or a primitive",
                         type.FullName());
        return false;
    }
    const DictionaryOps& dictionary = type.Dictionary();
    // Gives the address of the value to update. An existing key is matched by either of its two
    // text forms, so its value is changed in place and not inserted a second time. Otherwise the
    // key text is converted and a new entry inserted for UpdateValue to fill. Null means that the
    // key does not convert, and the caller skips that entry.
    const auto entry = [&](const std::string& key) -> void* {
        void* value = nullptr;
        dictionary.forEach(target, [&](const void* existing, void* existingValue) {
            if (value == nullptr && (Serialization::Json::ScalarText(existing, keyType, false) == key ||
                                     Serialization::Json::ScalarText(existing, keyType, true) == key))
                value = existingValue;
        });
        if (value != nullptr)
            return value;
        const Instance converted = types_.CreateInstance(&keyType);
        if (!converted || !JsonDeserializer::TryParseValueType(keyType, key, converted.object.get(),
                                                               Serialization::Json::JsonObjectType::String))
            return nullptr;
        return dictionary.insert(target, converted.object.get());
    };
    const TypeInfo& valueType = *type.ElementType();
    for (const auto& [key, subTree] : patch.PropertyTrees())
        if (void* value = entry(key))
            UpdateValue(value, valueType, subTree, nullptr);
    for (const auto& [key, cell] : patch.Properties())
        if (void* value = entry(key))
            UpdateValue(value, valueType, nullptr, cell.get());
    return true;
}

} // namespace Velmora::Config
