/*
 * Decides which reflected fields can be stored and turns values into property trees for
 * configuration nodes. SetGenericData is the entry for storing: it finds the parent node, has
 * ToGenericData build the tree and hangs it under the last part of the path. ToGenericData
 * recurses through pointers, lists, dictionaries and records down to scalars, taking a record's
 * fields from GetCorePropertySourceFieldsForType.
 */
#include "core/json/JsonUtility.h"

#include "core/json/JsonScalar.h"
#include "core/json/JsonSerializer.h"
#include "core/logging/Log.h"

#include <tuple>

namespace Velmora::Serialization::Json {

std::vector<FieldRef>
JsonUtility::GetSerializableFields(const TypeInfo& type,
                                   const std::vector<std::type_index>& ignoreFieldAttributesTypes) {
    return JsonSerializer::GetSerializableFields(type, ignoreFieldAttributesTypes);
}

bool JsonUtility::IsNotSupportedInGenericObjects(const TypeInfo& type) {
    return type.Kind() == TypeKind::Record && type.GenericDefinition() != nullptr;
}

// Looks one level into a list: a list of integers qualifies, a list of lists does not, because its
// element is neither a scalar nor a record.
bool JsonUtility::IsEngineYamlSerializable(const TypeInfo& type) {
    const auto plain = [](const TypeInfo& candidate) {
        return candidate.IsScalar() || (candidate.Kind() == TypeKind::Record && !candidate.IsAbstract() &&
                                        !candidate.IsInterface() && candidate.GenericDefinition() == nullptr);
    };
    if (type.Kind() == TypeKind::List)
        return plain(*type.ElementType());
    return plain(type);
}

SerializationSupport JsonUtility::GetSerializationSupportForField(const FieldInfo& field) {
    // The null test has to come first, as the checks after it dereference the type. A dictionary
    // or pointer field passes here and ends up as CoreGeneric.
    if (field.type == nullptr || IsNotSupportedInGenericObjects(*field.type))
        return SerializationSupport::None;
    return IsEngineYamlSerializable(*field.type) ? SerializationSupport::Engine
                                                 : SerializationSupport::CoreGeneric;
}

// Keeps the order of GetSerializableFields. Fields without a type are dropped here, which lets
// ToGenericData dereference the type of each field it gets.
std::vector<FieldRef> JsonUtility::GetCorePropertySourceFieldsForType(const TypeInfo& type) {
    std::vector<FieldRef> fields;
    for (const FieldRef& field : GetSerializableFields(type))
        if (GetSerializationSupportForField(*field.field) != SerializationSupport::None)
            fields.push_back(field);
    return fields;
}

// The recursion follows pointers to their targets, so a value must not lead back to itself.
std::shared_ptr<PropertyTree> JsonUtility::ToGenericData(const void* value, const TypeInfo& type,
                                                         const TypeRegistry& types) {
    auto node = std::make_shared<PropertyTree>();
    if (type.IsScalar()) {
        node->AddProperty(JsonSerializer::EncodedValueKey, ScalarText(value, type, false));
        return node;
    }
    void* object = const_cast<void*>(value);
    const TypeInfo* runtime = &type;
    if (type.Kind() == TypeKind::Pointer) {
        // From here on the target's runtime type counts, not the declared one, so an object held
        // through a base pointer is stored with its own type name and fields.
        std::tie(object, runtime) = type.Pointer().get(types, value);
        if (object == nullptr)
            return nullptr;
    }
    if (runtime->Kind() == TypeKind::List) {
        const ListOps& list = runtime->List();
        for (std::size_t i = 0; i < list.size(object); ++i) {
            auto element = ToGenericData(list.element(object, i), *runtime->ElementType(), types);
            // The key is the original index, so a skipped element leaves a gap: with the second of
            // three null, the keys are "0" and "2".
            if (element)
                node->AddPropertyTree(std::to_string(i), std::move(element));
            else
                Log::Warning("Array element is null");
        }
        return node;
    }
    if (runtime->Kind() == TypeKind::Dictionary) {
        const TypeInfo& key = *runtime->KeyType();
        runtime->Dictionary().forEach(object, [&](const void* k, void* v) {
            if (auto entry = ToGenericData(v, *runtime->ElementType(), types))
                node->AddPropertyTree(ScalarText(k, key, true), std::move(entry));
        });
        return node;
    }
    node->AddProperty(JsonSerializer::EncodedTypeKey, runtime->StoredName());
    for (const FieldRef& field : GetCorePropertySourceFieldsForType(*runtime))
        if (auto sub =
                ToGenericData(TypeRegistry::FieldAddress(object, *runtime, field), *field.field->type, types))
            node->AddPropertyTree(field.field->name, std::move(sub));
    return node;
}

void JsonUtility::SetGenericData(IGenericDataProvider& provider, std::string_view path, const void* value,
                                 const TypeInfo& type, const TypeRegistry& types) {
    // "a/b/c" splits into the parent "a/b" and the key "c"; without a separator the whole path is
    // a key in the provider's root data.
    const auto cut = path.rfind(PropertyTree::ConfigTreeSeparatorChar);
    const std::string_view key = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const auto parent = cut == std::string_view::npos ? provider.GenericData()
                                                      : provider.GetOrCreateGenericData(path.substr(0, cut));
    if (!parent || key.empty())
        return;
    // The old tree goes before the new one is built, so storing a null pointer clears the key, and
    // the provider is still marked dirty.
    parent->RemovePropertyTree(key);
    if (auto node = ToGenericData(value, type, types))
        parent->AddPropertyTree(key, std::move(node));
    provider.MarkDirty();
}

} // namespace Velmora::Serialization::Json
