/*
 * Turns property trees into live objects by walking the tree and the registered type information
 * together. ReadNew settles the type, creates the instance and hands it to Fill, which picks
 * custom, list, dictionary or field-by-field reading. Sub-trees come back through ReadInto, which
 * may call ReadNew or Fill again, so nesting in the data becomes recursion here. Scalars end in
 * SetElement, and fields pass through SetField first because a JSON null empties them. The static
 * functions at the end each wrap one step of a short-lived Reader, whose field cache lives in the
 * caller's DeserializationArgs.
 */
#include "core/json/JsonDeserializer.h"

#include "core/diagnostics/Exceptions.h"
#include "core/json/ICustomJsonSerialization.h"
#include "core/json/JsonAttributes.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScalar.h"
#include "core/json/JsonSerializer.h"
#include "core/logging/Log.h"

#include <unordered_map>

namespace Velmora::Serialization::Json {
namespace {

using DeserializationArgs = JsonDeserializer::DeserializationArgs;

// Works for one read and owns neither the registry nor the arguments, so both must outlive it.
class Reader {
public:
    // The three types with special treatment are looked up once here. Each pointer is null when
    // its type is not registered, and the checks that use it then do not apply.
    Reader(const TypeRegistry& types, DeserializationArgs& args)
        : types_(types), args_(args), custom_(types.Find<ICustomJsonSerialization>()),
          callback_(types.Find<IDeserializationCallback>()), tree_(types.Find<PropertyTree>()) {}

    Instance ReadNew(const TypeInfo* requested, const std::shared_ptr<PropertyTree>& tree) {
        if (!tree) {
            Exceptions::Throw(ArgumentException("Property tree cannot be null", "propertyTree"));
            return {};
        }
        const TypeInfo* type = InstanceType(requested, *tree);
        // A caller who asks for a tree gets the passed tree itself, not a copy. This holds even
        // when the data names another type, so "core_InstanceType" stays in it as plain data.
        if (requested != nullptr && requested == tree_ && type != tree_)
            return Instance{tree, tree_};
        // Reached with null when no type was requested and the data names no registered one.
        // Testing it before the comparison below also keeps a null type from matching an
        // unregistered PropertyTree.
        if (type == nullptr) {
            Exceptions::Throw(ArgumentException("Type cannot be null when deserializing object", "type"));
            return {};
        }
        if (type == tree_)
            return Instance{tree, tree_};
        Instance instance = types_.CreateInstance(type);
        if (!instance) {
            Log::ErrorFormat("Can't create an instance of type {0}", type->FullName());
            return {};
        }
        // Fill changes only what the tree mentions, so the remaining fields keep what creation
        // gave them.
        Fill(instance.object.get(), *type, *tree);
        return instance;
    }

    // The value at `target`, declared as `declared`, from a sub-tree.
    void ReadInto(void* target, const TypeInfo& declared, const std::shared_ptr<PropertyTree>& tree,
                  std::string_view name) {
        switch (declared.Kind()) {
        case TypeKind::Pointer: {
            const Instance instance = ReadNew(declared.ElementType(), tree);
            // A failed read or an instance the pointer type does not accept empties the pointer,
            // so the target does not go on holding an older object.
            if (!instance || !declared.Pointer().assign(types_, target, instance))
                declared.Pointer().reset(target);
            return;
        }
        case TypeKind::Record:
        case TypeKind::List:
        case TypeKind::Dictionary:
            if (declared.CppType() == typeid(PropertyTree))
                return; // trees are held by pointer
            // Starts from the type's default because FillList and FillDictionary only add. Were a
            // list already holding 1 and 2, the data [3] would otherwise give 1, 2, 3. For a
            // record this also drops values its owner had set, even those the data does not
            // mention.
            declared.ResetToDefault(target);
            Fill(target, declared, *tree);
            return;
        default:
            // The data has a container where the type wants a scalar; the target keeps the value
            // it had.
            Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", name,
                             JsonParser::GetJsonFromPropertyTree(*tree));
            return;
        }
    }

private:
    // The type named by "core_InstanceType" when it is registered and a `requested`; else `requested`.
    const TypeInfo* InstanceType(const TypeInfo* requested, const PropertyTree& tree) const {
        const auto* named = tree.Properties().Find(JsonSerializer::EncodedTypeKey);
        if (named == nullptr || !*named || (*named)->Value().empty())
            return requested;
        // Former names are looked up too, so data written before a type was renamed still
        // resolves.
        const TypeInfo* resolved = types_.GetTypeIncludingFormerNames((*named)->Value());
        if (resolved == nullptr || resolved == requested)
            return requested;
        // With no requested type, or a request for a tree, there is nothing to check the name
        // against, so a registered type is accepted as it is. ReadNew deals with both cases.
        if (requested == nullptr || requested == tree_)
            return resolved;
        // The name comes from the data, so it may only narrow the request to a type that can be
        // created and stands in for the requested one. Otherwise the object would later be used
        // through a type it does not have.
        if (resolved->CanCreate() && TypeRegistry::InheritsOrImplements(*resolved, *requested))
            return resolved;
        Log::WarningFormat("The type '{0}' named in the data is not a registered '{1}'; it is read as '{1}'.",
                           (*named)->Value(), requested->FullName());
        return requested;
    }

    void Fill(void* object, const TypeInfo& type, const PropertyTree& tree) {
        // Tested before the kinds, so a list or dictionary type with its own Deserialize is read
        // by that. Returning here also means that such an object gets no OnDeserialization call
        // from this reader.
        if (custom_ != nullptr && TypeRegistry::InheritsOrImplements(type, *custom_)) {
            // The object arrives as void*, so Upcast must find the interface part before the
            // static_cast; with several bases it can lie at another address.
            static_cast<ICustomJsonSerialization*>(TypeRegistry::Upcast(object, type, *custom_))
                ->Deserialize(tree);
            return;
        }
        if (type.Kind() == TypeKind::List) {
            FillList(object, type, tree);
            return;
        }
        if (type.Kind() == TypeKind::Dictionary) {
            FillDictionary(object, type, tree);
            return;
        }
        // The data drives the loop, so keys without a field fall through. If one object holds both
        // a field's name and its alias as scalars, both set the same field and the later entry
        // stays.
        for (const auto& [key, cell] : tree.Properties())
            if (const FieldRef* field = FieldForKey(key, type); field != nullptr && cell)
                SetField(TypeRegistry::FieldAddress(object, type, *field), *field->field->type, cell->Value(),
                         JsonParser::KindOf(*cell), field->field->name);
        // Runs after all scalars of this object, so fields are not set in the document's order
        // when scalars and containers are mixed.
        for (const auto& [key, sub] : tree.PropertyTrees())
            if (const FieldRef* field = FieldForKey(key, type); field != nullptr && sub)
                ReadInto(TypeRegistry::FieldAddress(object, type, *field), *field->field->type, sub,
                         field->field->name);
        // Must stay last: by now the nested objects have been read and have had their own
        // callbacks, so OnDeserialization sees a filled object.
        if (callback_ != nullptr && TypeRegistry::InheritsOrImplements(type, *callback_))
            static_cast<IDeserializationCallback*>(TypeRegistry::Upcast(object, type, *callback_))
                ->OnDeserialization();
    }

    // Scalars first, then sub-trees, each in the tree's order; the keys are not consulted.
    void FillList(void* list, const TypeInfo& type, const PropertyTree& tree) {
        const TypeInfo& element = *type.ElementType();
        // Counts scalars only and serves the log text, so it is not the position in the document
        // when sub-trees stand in between.
        int counter = 0;
        for (const auto& [key, cell] : tree.Properties()) {
            // Appended before the cell is checked, so an empty cell still takes a place with the
            // default value, while an empty sub-tree below adds nothing. For example, [{"a":1}, 5]
            // is read with 5 as the first element and the object as the second.
            void* item = type.List().append(list);
            if (cell)
                SetElement(item, element, cell->Value(), JsonParser::KindOf(*cell),
                           Format("array[{0}]", counter));
            ++counter;
        }
        for (const auto& [key, sub] : tree.PropertyTrees())
            if (sub)
                ReadInto(type.List().append(list), element, sub, key);
    }

public:
    // Element i from the entry keyed "i": a property converted, a sub-tree read; the others default.
    void FillArray(void* array, const TypeInfo& type, const PropertyTree& tree) {
        const TypeInfo* element = type.Kind() == TypeKind::List ? type.ElementType() : nullptr;
        if (element == nullptr) {
            Log::WarningFormat("Could not fetch array element type from array of type {0}", type.FullName());
            return;
        }
        // Unlike FillList and FillDictionary, this replaces what the array held.
        type.List().clear(array);
        // Scalars and sub-trees share one numbering, so both are counted. Properties "0" and "2"
        // with a sub-tree "1" give length 3 and keep their order. With only the keys "0" and "5"
        // the length is 2: element 1 stays default and "5" is not visited.
        const std::size_t length = tree.Properties().Size() + tree.PropertyTrees().Size();
        for (std::size_t i = 0; i < length; ++i) {
            void* item = type.List().append(array);
            const std::string key = std::to_string(i);
            if (const auto* cell = tree.Properties().Find(key); cell != nullptr && *cell)
                SetElement(item, *element, (*cell)->Value(), JsonParser::KindOf(**cell), "");
            else if (const auto* sub = tree.PropertyTrees().Find(key); sub != nullptr && *sub)
                ReadInto(item, *element, *sub, key);
        }
    }

    void FillDictionary(void* dictionary, const TypeInfo& type, const PropertyTree& tree) {
        const TypeInfo& keyType = *type.KeyType();
        const TypeInfo& valueType = *type.ElementType();
        // Converts the key text and adds an entry, returning the address of its value, or null
        // when there is none to fill. Existing entries are not cleared first, so keys already in
        // the dictionary count as duplicates too.
        const auto insert = [&](const std::string& keyText) -> void* {
            // The key is built in a temporary of the key type, which lives until insert has used
            // it. It is parsed as a String because JSON member names are quoted text, whatever the
            // key type is.
            const Instance key = types_.CreateInstance(&keyType);
            if (!key || !keyType.IsScalar() ||
                !TryParseScalar(key.object.get(), keyType, keyText, JsonObjectType::String)) {
                Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", "key",
                                 keyText);
                return nullptr;
            }
            // Null here means the key is already present. If Throw comes back, the null is passed
            // on and the loops skip the entry, leaving the first value in place.
            void* value = type.Dictionary().insert(dictionary, key.object.get());
            if (value == nullptr)
                Exceptions::Throw(ArgumentException(
                    Format("An item with the same key has already been added. Key: {0}", keyText)));
            return value;
        };
        // The key is inserted before the cell is looked at, so an entry with an empty cell still
        // exists, with a default value.
        for (const auto& [key, cell] : tree.Properties())
            if (void* value = insert(key); value != nullptr && cell)
                SetElement(value, valueType, cell->Value(), JsonParser::KindOf(*cell), "value");
        for (const auto& [key, sub] : tree.PropertyTrees())
            if (void* value = insert(key); value != nullptr && sub)
                ReadInto(value, valueType, sub, "value");
    }

    // A field: null by its JSON kind empties it, so a quoted "null" stays text.
    void SetField(void* target, const TypeInfo& type, std::string_view text, JsonObjectType kind,
                  std::string_view name) {
        // Decided by the kind the parser recorded, not by the text. A null number field goes back
        // to its type's default, and a null pointer field is released.
        if (kind == JsonObjectType::Null) {
            if (type.Kind() == TypeKind::Pointer)
                type.Pointer().reset(target);
            else
                type.ResetToDefault(target);
            return;
        }
        SetElement(target, type, text, kind, name);
    }

    // An element or value: a text that does not convert is logged and leaves the zero value (or,
    // for a target that holds no scalar, the value it had).
    void SetElement(void* target, const TypeInfo& type, std::string_view text, JsonObjectType kind,
                    std::string_view name) {
        // Null is not handled apart for scalars: its text goes to TryParseScalar along with its
        // kind.
        if (type.IsScalar()) {
            if (!TryParseScalar(target, type, text, kind))
                Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", name, text);
            return;
        }
        // A null element is accepted silently, so a null in a list of pointers leaves the element
        // as append made it. Other text cannot fill a pointer, record or container and is logged.
        if (kind != JsonObjectType::Null)
            Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", name, text);
    }

    // The result points into the cache in args_. Nested reads may add other types while it is in
    // use, which is fine because an unordered_map keeps its elements in place when it grows.
    const FieldRef* FieldForKey(std::string_view key, const TypeInfo& type) {
        auto& fields =
            args_.fieldCache.try_emplace(&type, JsonSerializer::GetSerializableFields(type)).first->second;
        // Names are tried on all fields before aliases, so a real name wins whatever the field
        // order. If field "a" has the alias "b" and there is also a field "b", the key "b" sets
        // field "b".
        for (const FieldRef& field : fields)
            if (field.field->name == key)
                return &field;
        for (const FieldRef& field : fields)
            if (const auto* alias = field.field->Get<SerializeToJsonAsAttribute>();
                alias != nullptr && alias->Alias == key)
                return &field;
        return nullptr;
    }

private:
    const TypeRegistry& types_;
    DeserializationArgs& args_;
    // These three may be null and are compared by address, which relies on the registry handing
    // out one TypeInfo per type.
    const TypeInfo* custom_;
    const TypeInfo* callback_;
    const TypeInfo* tree_;
};

} // namespace

Instance JsonDeserializer::DeserializeFromPropertyTree(const TypeInfo* type,
                                                       const std::shared_ptr<PropertyTree>& propertyTree,
                                                       const TypeRegistry& types) {
    // The cache lasts for this one read; callers with several reads can pass their own arguments
    // to the other overload and share it.
    DeserializationArgs args;
    return Reader(types, args).ReadNew(type, propertyTree);
}

Instance JsonDeserializer::DeserializeFromPropertyTree(const TypeInfo* type,
                                                       const std::shared_ptr<PropertyTree>& propertyTree,
                                                       const TypeRegistry& types, DeserializationArgs& args) {
    return Reader(types, args).ReadNew(type, propertyTree);
}

void JsonDeserializer::GetSerializedValue(const TypeInfo& type, std::string_view text,
                                          std::string_view fieldName, JsonObjectType jsonObjectType,
                                          void* target) {
    DeserializationArgs args;
    // Goes straight to SetElement, so a null is not turned into an emptied target as it is for a
    // field. Names resolve in the global registry, as no other is passed in.
    Reader(TypeRegistry::Global(), args).SetElement(target, type, text, jsonObjectType, fieldName);
}

void JsonDeserializer::ParseAndSetFieldValue(const FieldRef& field, void* object, const TypeInfo& objectType,
                                             std::string_view text, JsonObjectType jsonObjectType) {
    DeserializationArgs args;
    // The field's address is worked out from objectType, so `object` must point to the start of an
    // object of exactly that type, not to one of its bases.
    Reader(TypeRegistry::Global(), args)
        .SetField(TypeRegistry::FieldAddress(object, objectType, field), *field.field->type, text,
                  jsonObjectType, field.field->name);
}

void JsonDeserializer::DeserializeArrayFromPropertyTree(const TypeInfo& arrayType, const PropertyTree& tree,
                                                        void* array, const TypeRegistry& types,
                                                        DeserializationArgs& args) {
    // This placement by index belongs to this entry point; lists met while reading an object go
    // through FillList, which ignores the keys.
    Reader(types, args).FillArray(array, arrayType, tree);
}

void JsonDeserializer::DeserializeDictionaryFromPropertyTree(const PropertyTree& tree,
                                                             const TypeInfo& dictionaryType, void* dictionary,
                                                             const TypeRegistry& types,
                                                             DeserializationArgs& args) {
    // FillDictionary dereferences the key and element types without a check, so other kinds are
    // turned away here, without a log entry.
    if (dictionaryType.Kind() != TypeKind::Dictionary)
        return;
    Reader(types, args).FillDictionary(dictionary, dictionaryType, tree);
}

const FieldRef* JsonDeserializer::GetFieldForKey(std::string_view key, const TypeInfo& type,
                                                 DeserializationArgs& args) {
    // The Reader is gone on return, but the pointer refers to args.fieldCache and stays valid
    // while that entry does.
    return Reader(TypeRegistry::Global(), args).FieldForKey(key, type);
}

bool JsonDeserializer::TryParseValueType(const TypeInfo& type, std::string_view text, void* target,
                                         JsonObjectType jsonObjectType) {
    // Needs no Reader and logs nothing, so the caller must act on the result.
    return TryParseScalar(target, type, text, jsonObjectType);
}

} // namespace Velmora::Serialization::Json
